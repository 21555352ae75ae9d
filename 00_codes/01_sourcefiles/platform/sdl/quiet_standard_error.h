// Keeps libraries from writing to the standard error stream for a while.
#pragma once

namespace platform {

// While it lives, whatever is written to the standard error stream is thrown away. Image
// decoders and GL drivers print their complaints there themselves, past SDL's log; with
// logging off the game must write nothing, so the layer wraps those calls in this.
class QuietStandardError {
 public:
  explicit QuietStandardError(bool active);
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace platform
