// The layer before it has ever been started: a program of its own, so that no other test in
// the same process can have started and stopped SDL first.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "started_platform.h"

namespace platform::testing {
namespace {

namespace fs = std::filesystem;

TEST(UnstartedLayer, NothingLoadsBeforeStartOrAfterStop) {
  ASSERT_EQ(SDL_WasInit(0), 0u) << "something in this program started SDL before the test";
  std::string pattern = fs::temp_directory_path() / "quillmoor-unstarted-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path image = fs::path(pattern) / "good.png";
  writePng(image, Picture{2, 2, std::vector<std::uint32_t>(4, 0xFFFFFFFF)});

  EXPECT_EQ(loadImage(image.c_str()), -1) << "before start";
  setLogging(false);
  ASSERT_EQ(start(), 0);
  EXPECT_GE(loadImage(image.c_str()), 0) << "the same file while started";
  stop();
  EXPECT_EQ(loadImage(image.c_str()), -1) << "after stop";
  fs::remove_all(pattern);
}

}  // namespace
}  // namespace platform::testing
