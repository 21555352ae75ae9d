// POSIX hosts (Linux, the browser); may use POSIX file descriptors.
// The standard error stream sent to the null device and back, through POSIX descriptors.
#include <fcntl.h>

#include <unistd.h>

#include <cstdio>

#include "platform/host/standard_error.h"

namespace platform {
namespace {

constexpr int kStandardError = 2;

}  // namespace

int silenceStandardError() {
  std::fflush(stderr);
  const int nullDevice = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nullDevice < 0) {
    return -1;
  }
  const int saved = fcntl(kStandardError, F_DUPFD_CLOEXEC, 0);
  if (saved >= 0) {
    dup2(nullDevice, kStandardError);
  }
  close(nullDevice);
  return saved;
}

void restoreStandardError(int saved) {
  std::fflush(stderr);
  dup2(saved, kStandardError);
  close(saved);
}

}  // namespace platform
