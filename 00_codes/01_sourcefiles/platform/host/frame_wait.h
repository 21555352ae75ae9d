// How a presented frame waits for the next one, the part of presenting that differs between
// hosts: host/desktop/ (the display's vertical blank, or the layer's own pacer) and
// host/browser/ (the page's next animation frame).
#pragma once

struct SDL_Renderer;
struct SDL_Window;

namespace platform {

// Called once the window and its renderer exist: decides how frames will wait.
void startFrameWait(SDL_Window* window, SDL_Renderer* renderer);
// Shows the back buffer and returns when the next frame may begin.
void presentAndWait(SDL_Renderer* renderer);
// After a pause the next frame is due a whole frame from now, not at once to catch up.
void restartFrameWait();
// Forgets the decision, so that a later start makes it afresh.
void stopFrameWait();
// True once the layer holds the frame rate itself instead of trusting presentation to wait.
bool isFrameWaitPacingItself();

}  // namespace platform
