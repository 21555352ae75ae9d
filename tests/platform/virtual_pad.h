// A game controller that exists only in the test process, steered by the test.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>

namespace platform::testing {

// SDL's virtual pad with as many buttons and axes as a game controller has, plugged in at
// construction; SDL's controller support must be running. As a game controller, SDL lays
// it out with raw button n as controller button n; as any other type, SDL knows no layout
// for it. The layer hears of it, and of every change, at its next pumpEvents(). SDL's
// shut-down unplugs it for good.
class VirtualPad {
 public:
  explicit VirtualPad(SDL_JoystickType type = SDL_JOYSTICK_TYPE_GAMECONTROLLER);
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool isPlugged() const { return joystick_ != nullptr; }
  SDL_JoystickID id() const { return SDL_JoystickInstanceID(joystick_); }
  // How SDL's controller mappings name this kind of pad.
  std::string guid() const;

  void press(int rawButton) { setButton(rawButton, SDL_PRESSED); }
  void release(int rawButton) { setButton(rawButton, SDL_RELEASED); }
  void tilt(SDL_GameControllerAxis axis, int value);
  void unplug();
  // Runs `action` (when set) each time SDL polls the pad, on the thread that pumps SDL's
  // events, before SDL reads the pad's state: a change it makes is seen in that poll.
  void whenPolled(std::function<void()> action) { whenPolled_ = std::move(action); }

 private:
  void setButton(int rawButton, Uint8 state);
  static void polled(void* pad);

  std::function<void()> whenPolled_;

  SDL_Joystick* joystick_ = nullptr;  // the test's own handle to steer the pad by
};

}  // namespace platform::testing
