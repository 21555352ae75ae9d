// Game controllers as the game sees them: the key codes held by each open pad's buttons and
// left stick, kept from SDL's controller events.
#pragma once

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <array>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/pad_stick.h"

namespace platform {

// Every pad feeds the keys the game already reads: the D-pad and the left stick are the
// arrows, the south face button (A / Cross) and Start are Return, Back / Select is Escape.
// A code is held while any button or stick of any pad holds it; only the current state is
// kept, so a press and release between two reads is never seen.
class SdlGamepads {
 public:
  SdlGamepads() = default;
  SdlGamepads(const SdlGamepads&) = delete;
  SdlGamepads& operator=(const SdlGamepads&) = delete;

  // Starts SDL's controller support. A machine without it (or without any pad) plays on the
  // keyboard, so a failure is not reported.
  static void startSubsystem();

  // Takes controller events (a pad plugged in or pulled out, a button, an axis); any other
  // event is left alone.
  void handle(const SDL_Event& event);
  // Makes every open pad's held codes agree with its controller as it is now, for when the
  // window comes back after events may have been missed.
  void syncWithControllers();
  // Closes every pad and lets go of all it held.
  void closeAll();

  bool isDown(int gameKeyCode) const;
  // Sets the entry of every code a pad holds to 1 and leaves the others as they are.
  void addHeldTo(KeySnapshot& snapshot) const;

 private:
  struct Pad {
    SDL_GameController* controller;
    SDL_JoystickID id;
    std::array<bool, SDL_CONTROLLER_BUTTON_MAX> buttonsHeld;
    int stickX;
    int stickY;
    PadStick stick;
  };

  void open(int deviceIndex);
  void close(SDL_JoystickID id);
  Pad* find(SDL_JoystickID id);  // null for a pad the layer has not opened
  std::vector<Pad>::iterator padWith(SDL_JoystickID id);
  void sync(Pad& pad);
  void letGo(Pad& pad);
  void setButton(Pad& pad, int button, bool held);
  void moveStick(Pad& pad, int x, int y);
  // Counts one more (+1) or one fewer (-1) holder of the key's game code.
  void holdKey(SDL_Scancode key, int change);

  std::vector<Pad> pads_;
  std::array<int, kKeyCodeCount> holdersPerCode_{};
};

}  // namespace platform
