// Every host implements these in its own folder; only platform/sdl/ calls them.
// How a shown frame waits for the next: desktop/ (the vertical blank, or the layer's own
// pacer where presenting does not wait), browser/ (the page's next animation frame).
#pragma once

struct SDL_Renderer;
struct SDL_Window;

namespace platform {

// Tells SDL, before it starts, what it reads of how frames will wait then.
void prepareFrameWait();
// Decides how frames will wait, once the window and its renderer exist.
void startFrameWait(SDL_Window* window, SDL_Renderer* renderer);
// Shows the back buffer and returns when the next frame may begin.
void presentAndWait(SDL_Renderer* renderer);
// Whether a frame that shows nothing new may leave the picture on screen as it is and only
// wait (false while the host still learns how presenting waits, from presents it times).
bool mayWaitWithoutPresenting();
// Returns when the next frame may begin, the picture on screen left as it is.
void waitWithoutPresenting();
// Whether something the layer sees no SDL event for has spoiled the picture on screen since
// the last call (the page's canvas refitted).
bool hostSpoiledPicture();
// After a pause the next frame is due a whole frame from now, not at once to catch up.
void restartFrameWait();
// Forgets what startFrameWait decided, so that a later start decides afresh.
void stopFrameWait();

}  // namespace platform
