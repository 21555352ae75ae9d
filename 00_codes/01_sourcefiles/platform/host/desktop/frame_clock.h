// Desktop host (Linux, Windows); each implements it in its own folder (linux/, windows/).
// The clock the frame pacer keeps time on, and its sleep to a deadline.
#pragma once

#include "platform/host/desktop/frame_pacer.h"

namespace platform {

// The system's own high-resolution clock and the most punctual sleep it offers, set up for
// the calling thread (the one whose frames are paced).
FramePacer::Clock frameClock();

}  // namespace platform
