// Entry point of the platform test programs: a display-less video driver unless one was
// chosen (allowed here alone: the game refuses them), and a private runtime directory that
// the single-copy lock is kept in, so it never meets a running game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/host/linux/lock_places.h"
#include "platform/sdl/video_driver.h"

namespace {

class PrivateRuntimeDirectory : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmoor-test-XXXXXX");
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    path_ = pattern;
    setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
    platform::placeLockInForTests({path_.string()});
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  platform::allowWindowlessVideoForTests(true);
  ::testing::AddGlobalTestEnvironment(new PrivateRuntimeDirectory);
  return RUN_ALL_TESTS();
}
