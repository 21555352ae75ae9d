// Every host implements these in its own folder; only platform/sdl/ calls them.
// The single-copy lock: linux/ (flock), windows/ (a named mutex), browser/ (a Web Lock).
#pragma once

namespace platform {

enum class LockOutcome {
  kTaken,            // this process holds the lock (also when it already did)
  kAnotherCopyRuns,  // another process holds it
  kCannotLock,       // no lock could be made at all; SDL_GetError() says why
};
// Takes the process-wide "game is running" lock. The operating system frees it when the
// process ends, however it ends, so a crashed copy never blocks the next one.
LockOutcome acquireSingleInstanceLock();
// Gives the lock back: when a start-up fails after taking it, so that a half-started copy
// leaves nothing behind, and when the game stops, since a page outlives its game and another
// tab may then start one.
void releaseSingleInstanceLock();

}  // namespace platform
