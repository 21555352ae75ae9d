// Windows host; may use SDL, the Win32 API and its C runtime.
// The standard error stream sent to the null device and back, through the C runtime of
// Windows.
#include <fcntl.h>

#include <io.h>

#include <cstdio>

#include "platform/host/standard_error.h"

namespace platform {
namespace {

constexpr int kStandardError = 2;

}  // namespace

int silenceStandardError() {
  std::fflush(stderr);
  const int nullDevice = _open("NUL", _O_WRONLY);
  if (nullDevice < 0) {
    return -1;
  }
  const int saved = _dup(kStandardError);
  if (saved >= 0) {
    _dup2(nullDevice, kStandardError);
  }
  _close(nullDevice);
  return saved;
}

void restoreStandardError(int saved) {
  std::fflush(stderr);
  _dup2(saved, kStandardError);
  _close(saved);
}

}  // namespace platform
