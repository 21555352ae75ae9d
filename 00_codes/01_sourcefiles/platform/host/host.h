// Every host implements these; only platform/sdl/ calls them.
// The hooks every host implements in its own folder, platform/host/<host>/; only the SDL code
// all hosts share (platform/sdl/) calls them. platform/README.md lists the folders each build
// links: desktop + linux + posix + x11 on Linux, desktop + windows on Windows, browser + posix
// in the browser.
#pragma once

#include "platform/sdl/sdl_keyboard.h"

struct SDL_Renderer;
struct SDL_Window;

namespace platform {

// How a shown frame waits for the next: desktop/ (the vertical blank, or the layer's own
// pacer where presenting does not wait), browser/ (the page's next animation frame).

// Decides how frames will wait, once the window and its renderer exist.
void startFrameWait(SDL_Window* window, SDL_Renderer* renderer);
// Shows the back buffer and returns when the next frame may begin.
void presentAndWait(SDL_Renderer* renderer);
// After a pause the next frame is due a whole frame from now, not at once to catch up.
void restartFrameWait();
// Forgets what startFrameWait decided, so that a later start decides afresh.
void stopFrameWait();
// True once the layer holds the frame rate itself instead of trusting presentation to wait.
bool isFrameWaitPacingItself();

// How the paused game sleeps: desktop/ (a minimised, hidden or unfocused window; SDL's event
// wait), browser/ (a hidden page or a canvas without the keyboard; the page's events).

// True while the game may run: its window active on the desktop, its page visible and its
// canvas holding the keyboard in the browser.
bool gameMayRun(SDL_Window* window);
// Sleeps, using no processor time, until something may have changed whether the game may run
// (an event waits in SDL's queue, the page's focus or visibility changed). False when the
// wait itself failed and the game cannot go on.
bool sleepUntilWoken();

// The single-copy lock: linux/ (flock), windows/ (a named mutex), browser/ (a Web Lock).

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

// The keys the system says are down: x11/ (the X server's key map), windows/ (each virtual
// key's state), browser/ (a page cannot ask).

// Fills `held` with the physical keys down at this moment, whichever window has the focus.
// False when this host cannot tell (another video driver than the one the game was built
// for, or a browser); `held` is then untouched.
bool readHeldKeys(SDL_Window* window, HeldScancodes& held);

// On-screen keys: browser/ (the page's touch controls), desktop/ (none).

// Opens the way from whatever shows keys on the screen to the game (pressOnScreenKey and
// liftOnScreenKey), once the layer has started.
void offerOnScreenKeys();

// Quieting the standard error stream: posix/ (descriptors), windows/ (the C runtime's).

// Sends the standard error stream to the null device and gives what restoreStandardError
// needs to undo it; -1 when it stays as it was.
int silenceStandardError();
// Sends the standard error stream back where it went before silenceStandardError().
void restoreStandardError(int saved);

// The entry point is the game's own main.cpp on the desktop; the browser's is
// main_browser.cpp beside it (it calls the game, so it cannot live under platform/).

}  // namespace platform
