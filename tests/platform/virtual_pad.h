// A game controller that exists only in the test process, steered by the test.
#pragma once

#include <SDL.h>

namespace platform::testing {

// SDL's virtual pad with every button and axis a game controller has, plugged in at
// construction; SDL's controller support must be running. The layer hears of it, and of
// every change, at its next pumpEvents(). SDL's shut-down unplugs it for good.
class VirtualPad {
 public:
  VirtualPad();
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool isPlugged() const { return joystick_ != nullptr; }
  SDL_JoystickID id() const { return SDL_JoystickInstanceID(joystick_); }

  void press(SDL_GameControllerButton button) { setButton(button, SDL_PRESSED); }
  void release(SDL_GameControllerButton button) { setButton(button, SDL_RELEASED); }
  void tilt(SDL_GameControllerAxis axis, int value);
  void unplug();

 private:
  void setButton(SDL_GameControllerButton button, Uint8 state);

  SDL_Joystick* joystick_ = nullptr;  // the test's own handle to steer the pad by
};

}  // namespace platform::testing
