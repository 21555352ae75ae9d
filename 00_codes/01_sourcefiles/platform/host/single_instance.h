// Makes sure only one copy of the game runs at a time, per user and machine.
#pragma once

namespace platform {

enum class LockOutcome {
  kTaken,            // this process holds the lock (also when it already did)
  kAnotherCopyRuns,  // another process holds it
  kCannotLock,       // no lock could be made at all; SDL_GetError() says why
};

// Takes the process-wide "game is running" lock. The lock is never given back by hand: the
// operating system frees it when the process ends, however it ends, so a crashed copy never
// blocks the next one.
LockOutcome acquireSingleInstanceLock();

// Gives the lock back early; only for a start-up that failed after taking it, so that a
// half-started copy leaves nothing behind.
void releaseSingleInstanceLock();

}  // namespace platform
