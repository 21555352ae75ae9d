// mkdtemp and a recursive removal for TemporaryDirectory.
#include "temporary_directory.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace e2e {

TemporaryDirectory::TemporaryDirectory() {
  const std::string pattern = (std::filesystem::temp_directory_path() / "quillmoor-e2e-XXXXXX");
  // mkdtemp writes the chosen name over the six X's in place, so it needs a writable,
  // null-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary directory from " + pattern);
  }
  path_ = name.data();
}

TemporaryDirectory::~TemporaryDirectory() {
  // With an error_code, a failed removal is reported there instead of thrown; an exception leaving
  // a destructor would terminate the test program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace e2e
