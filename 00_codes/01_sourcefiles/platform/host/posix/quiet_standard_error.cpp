// Sends the standard error stream to the null device and back, through POSIX descriptors.
#include "platform/host/quiet_standard_error.h"

#include <fcntl.h>

#include <unistd.h>

#include <cstdio>

namespace platform {
namespace {

constexpr int kStandardError = 2;

int openNullDevice() {
  return open("/dev/null", O_WRONLY | O_CLOEXEC);
}
int duplicate(int descriptor) {
  return fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
}
void redirect(int from, int to) {
  dup2(from, to);
}
void closeDescriptor(int descriptor) {
  close(descriptor);
}

}  // namespace

QuietStandardError::QuietStandardError(bool active) {
  if (!active) {
    return;
  }
  std::fflush(stderr);
  const int nullDevice = openNullDevice();
  if (nullDevice < 0) {
    return;
  }
  savedDescriptor_ = duplicate(kStandardError);
  if (savedDescriptor_ >= 0) {
    redirect(nullDevice, kStandardError);
  }
  closeDescriptor(nullDevice);
}

QuietStandardError::~QuietStandardError() {
  if (savedDescriptor_ < 0) {
    return;
  }
  std::fflush(stderr);
  redirect(savedDescriptor_, kStandardError);
  closeDescriptor(savedDescriptor_);
}

}  // namespace platform
