// Every host; plain C++, no SDL.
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
//
// A press is never lost between two frames: a code pressed since the last frame's read and
// already let go (a tap quicker than a frame, or one made while the system held the game up)
// still counts as down for the next read, then as up for the one after.
class HeldInputs {
 public:
  HeldInputs();

  // A device number no other device of this table has been given.
  int newDevice();

  // `source` holds `code` from now on, and only it (a stick moved from Up to Left gives up
  // Up, which no frame then sees if none read it yet). Pressing what it already holds is the
  // same press; a press the source marks as a repeat (a key's auto-repeat) changes nothing.
  // Pressing a code outside the table (0, the code of every key the game does not know) lets
  // go of what the source held and holds nothing.
  void press(InputSource source, int code, bool isRepeat = false);
  void release(InputSource source);
  // Lets go of everything the device's sources hold, and forgets the presses they made and
  // let go of since the last read: focus lost, a pad pulled out.
  void releaseDevice(int device);

  // Whether the source holds a code now (a press already let go holds nothing).
  bool holds(InputSource source) const;
  // Down while held, or pressed and let go since the last frame's read.
  bool isDown(int code) const;
  // The frame's read: fills every entry, 1 for a code that is down, 0 for one that is up. The
  // presses let go before it are then spent: the next read sees their codes up.
  void readForFrame(KeySnapshot& snapshot);

 private:
  struct Hold {
    InputSource source;
    int code;
    bool read;  // a frame has read the code down since the source took it up
  };

  std::vector<Hold>::iterator holdOf(InputSource source);
  // The source lets go of its hold; a code no frame read yet is kept for the next read.
  void letGo(std::vector<Hold>::iterator hold);

  std::vector<Hold> holds_;
  // Codes pressed and already let go that no frame has read yet, with the source that made
  // each press.
  std::vector<Hold> unreadPresses_;
  int devicesGiven_ = 0;
};

}  // namespace platform
