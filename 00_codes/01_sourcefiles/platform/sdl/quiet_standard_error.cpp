// Every host; plain C++, through the host hooks of host.h.
// The standard error stream quieted for a scope, through the host's own descriptor calls.
#include "platform/sdl/quiet_standard_error.h"

#include "platform/host/standard_error.h"

namespace platform {

QuietStandardError::QuietStandardError(bool active) {
  if (active) {
    saved_ = silenceStandardError();
  }
}

QuietStandardError::~QuietStandardError() {
  if (saved_ >= 0) {
    restoreStandardError(saved_);
  }
}

}  // namespace platform
