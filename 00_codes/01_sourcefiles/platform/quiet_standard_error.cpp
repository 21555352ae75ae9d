// Sends the standard error stream to the null device and back.
#include "platform/quiet_standard_error.h"

#include <fcntl.h>

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace platform {
namespace {

// Points descriptor 2 at the null device while an active object lives; the destructor restores it
// from a saved duplicate. Swapping the descriptor also silences code that writes to it without
// going through stdio.
constexpr int kStandardError = 2;

#ifdef _WIN32
int openNullDevice() {
  return _open("NUL", _O_WRONLY);
}
int duplicate(int descriptor) {
  return _dup(descriptor);
}
void redirect(int from, int to) {
  _dup2(from, to);
}
void closeDescriptor(int descriptor) {
  _close(descriptor);
}
#else
int openNullDevice() {
  return open("/dev/null", O_WRONLY | O_CLOEXEC);
}
int duplicate(int descriptor) {
  return fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
}
// The copy dup2 makes lacks close-on-exec, so child programs still inherit a standard error
// stream.
void redirect(int from, int to) {
  dup2(from, to);
}
void closeDescriptor(int descriptor) {
  close(descriptor);
}
#endif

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
  // On failure this stays negative: nothing is redirected and the destructor returns early.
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
  // Text still buffered must drain into the null device before the real stream returns.
  std::fflush(stderr);
  redirect(savedDescriptor_, kStandardError);
  closeDescriptor(savedDescriptor_);
}

}  // namespace platform
