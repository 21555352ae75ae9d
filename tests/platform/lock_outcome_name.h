// The single-copy lock's outcomes by name, for the failure messages of the lock's tests on
// every host.
#pragma once

#include "platform/host/single_instance.h"

namespace platform {

inline const char* lockOutcomeName(LockOutcome outcome) {
  switch (outcome) {
    case LockOutcome::kTaken:
      return "taken";
    case LockOutcome::kAnotherCopyRuns:
      return "another copy runs";
    case LockOutcome::kCannotLock:
      return "cannot lock";
  }
  return "?";
}

}  // namespace platform
