// Makes sure only one copy of the game runs at a time, per user and machine.
#pragma once

namespace platform {

// Takes the process-wide "game is running" lock. True when this process holds it (also when
// it already did), false when another process holds it or it cannot be had at all. The lock
// is never given back by hand: the operating system frees it when the process ends, however
// it ends, so a crashed copy never blocks the next one.
bool acquireSingleInstanceLock();

// Gives the lock back early; only for a start-up that failed after taking it, so that a
// half-started copy leaves nothing behind.
void releaseSingleInstanceLock();

}  // namespace platform
