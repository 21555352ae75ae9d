// Every host; may use SDL.
// The SDL layer's events: closing, focus and pauses, and the keyboard and pads fed into the
// table of held codes.
#include <SDL.h>

#include "platform/host/frame_wait.h"
#include "platform/host/held_keys.h"
#include "platform/host/pause_wait.h"
#include "platform/sdl/sdl_layer.h"

namespace platform {
namespace {

// The window events after which the picture in the window may no longer be the last frame
// presented: part of it uncovered, shown again, its size changed (full screen entered or
// left), or moved to another display.
bool spoilsPicture(Uint8 windowEvent) {
  switch (windowEvent) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      return true;
    default:
      return false;
  }
}

}  // namespace

int SdlLayer::pumpEvents() {
  drainEvents();
  const bool pausing = !closeRequested_ && !gameMayRun(window_);
  if (pausing) {
    sleepWhilePaused();
  }
  if (closeRequested_) {
    return -1;
  }
  if (keysNeedReading_ || keysHeldUnseen_) {
    adoptHeldKeys();
  }
  if (pausing) {
    // The events that came while paused were handled, but the pads were not polled in the
    // sleep and some of their events may never have come: a pad button still held is the
    // press it was, and whatever changed unseen is taken as it stands now.
    gamepads_.syncWithControllers();
    // The pause is not a late frame: the next one is due a full period after resuming.
    restartFrameWait();
    // Whatever the window showed while away, the first frame back is drawn in full.
    spoilPicture();
  }
  return 0;
}

// An inactive game stands still, asleep until it may run again or is closed.
void SdlLayer::sleepWhilePaused() {
  // Key releases now go elsewhere (to another window, or nowhere in a hidden page): the game
  // lets go of every key, and reads the system's keys again when it comes back.
  letGoOfKeyboard();
  while (!closeRequested_ && !gameMayRun(window_)) {
    if (!sleepUntilWoken()) {
      SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Waiting for window events failed: %s",
                   SDL_GetError());
      closeRequested_ = true;
      return;
    }
    drainEvents();
  }
}

void SdlLayer::letGoOfKeyboard() {
  keyboard_.releaseAll();
  stopReadingHeldKeys();
  keysNeedReading_ = true;
}

void SdlLayer::adoptHeldKeys() {
  HeldScancodes held{};
  keysHeldUnseen_ = false;
  if (readHeldKeys(window_, held)) {
    keyboard_.adopt(held);
    keysHeldUnseen_ = keyboard_.holdsKeysUpIn(SDL_GetKeyboardState(nullptr));
  }
  keysNeedReading_ = false;
}

void SdlLayer::handleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closeRequested_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        closeRequested_ = true;
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        letGoOfKeyboard();
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        // The system ties its input method to the window with the keyboard, and SDL gives it
        // the window as it becomes active (on X11 whatever text input says; on Windows
        // turning text input off detaches it only from the window that has the keyboard).
        SDL_StopTextInput();
      } else if (spoilsPicture(event.window.event)) {
        spoilPicture();
        // A paused game draws no next frame: the part uncovered is filled from the last.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED && !gameMayRun(window_)) {
          showLastFrameAgain();
        }
      }
      break;
    // The textures are kept by SDL, but what was drawn with them may be gone.
    case SDL_RENDER_TARGETS_RESET:
      spoilPicture();
      break;
    // The device was made again: the textures made on the old one hold nothing.
    case SDL_RENDER_DEVICE_RESET:
      remakeTextures();
      break;
    case SDL_KEYDOWN:
      keyboard_.press(event.key.keysym.scancode, event.key.repeat != 0);
      break;
    case SDL_KEYUP:
      keyboard_.release(event.key.keysym.scancode);
      break;
    default:
      // Pads keep what they hold when the focus goes: their state is not tied to a window.
      gamepads_.handle(event);
      break;
  }
}

void SdlLayer::drainEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    handleEvent(event);
  }
}

}  // namespace platform
