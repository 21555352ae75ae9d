// Who holds each game key code: the one table every input source (the keyboard, each pad, the
// page's touch controls) presses and releases in, and the game reads.
#pragma once

#include <vector>

#include "platform/platform.h"

namespace platform {

// One thing that can hold a code: a key, a pad's button or stick, a finger on a control.
struct InputSource {
  int device;  // the keyboard, one pad, the touch screen: what is let go of as a whole
  int part;    // the key, button, stick or finger within that device
};

// A code is down while any source holds it. Each source holds at most one code at a time,
// so a source's release never lets go of a code another source still holds (both Enter keys
// are Return; a pad's D-pad and stick both give the arrows).
class HeldInputs {
 public:
  HeldInputs();

  // A device number no other device of this table has been given.
  int newDevice();

  // `source` holds `code` from now on, and only it (a stick moved from Up to Left gives up
  // Up). Pressing what it already holds is the same press; a press the source marks as a
  // repeat (a key's auto-repeat) changes nothing. Pressing a code outside the table (0, the
  // code of every key the game does not know) holds nothing.
  void press(InputSource source, int code, bool isRepeat = false);
  void release(InputSource source);
  // Lets go of everything the device's sources hold: focus lost, a pad pulled out.
  void releaseDevice(int device);

  bool holds(InputSource source) const;
  bool isDown(int code) const;
  // Fills every entry: 1 for a code that is down, 0 for one that is up.
  void fill(KeySnapshot& snapshot) const;

 private:
  struct Hold {
    InputSource source;
    int code;
  };

  std::vector<Hold>::iterator holdOf(InputSource source);

  std::vector<Hold> holds_;
  int devicesGiven_ = 0;
};

}  // namespace platform
