// A private directory under the system's temporary directory, removed with its content.
#pragma once

#include <string>

namespace e2e {

class TemporaryDirectory {
 public:
  TemporaryDirectory();  // mode 0700; throws when it cannot be made
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace e2e
