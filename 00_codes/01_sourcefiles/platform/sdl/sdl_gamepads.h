// Game controllers as input sources: each open pad's buttons and left stick pressed into the
// table of held codes, from SDL's controller events.
#pragma once

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <vector>

#include "platform/sdl/held_inputs.h"
#include "platform/sdl/pad_stick.h"

namespace platform {

// Every pad feeds the keys the game already reads: the D-pad and the left stick are the
// arrows, the south face button (A / Cross) and Start are Return, Back / Select is Escape.
// Each pad is a device of the table, each of its buttons and its stick a source; only the
// current state is kept, so a press and release between two reads is never seen.
class SdlGamepads {
 public:
  explicit SdlGamepads(HeldInputs& inputs);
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

 private:
  struct Pad {
    SDL_GameController* controller;
    SDL_JoystickID id;
    int device;  // in the table of held codes
    int stickX;
    int stickY;
    PadStick stick;
  };

  void open(int deviceIndex);
  void close(SDL_JoystickID id);
  Pad* find(SDL_JoystickID id);  // null for a pad the layer has not opened
  std::vector<Pad>::iterator padWith(SDL_JoystickID id);
  void sync(Pad& pad);
  void setButton(Pad& pad, int button, bool held);
  void moveStick(Pad& pad, int x, int y);

  HeldInputs& inputs_;
  std::vector<Pad> pads_;
};

}  // namespace platform
