// The shared helpers of the SDL layer tests: start-up, fixtures, read-back and events.
#include "started_platform.h"

#include <SDL_image.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

#include "platform/platform.h"
#include "platform/sdl/sdl_test_access.h"

namespace platform::testing {

// A failed ASSERT returns from this helper only: the calling test is marked as failed but runs on
// unless it checks for that itself.
void writePng(const std::filesystem::path& path, const Picture& picture) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, picture.width, picture.height, 32,
                                                        SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr) << SDL_GetError();
  for (int y = 0; y < picture.height; ++y) {
    // The pitch counts bytes and may be larger than width * 4, so the row is found through a byte
    // pointer before it is treated as pixels.
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                 y * surface->pitch);
    for (int x = 0; x < picture.width; ++x) {
      row[x] = picture.at(x, y);
    }
  }
  // The result is kept so that the surface is freed before the check, which would return early on
  // failure.
  const int saved = IMG_SavePNG(surface, path.c_str());
  SDL_FreeSurface(surface);
  ASSERT_EQ(saved, 0) << "writing " << path << ": " << SDL_GetError();
}

Picture readBackBuffer() {
  Picture frame{kScreenWidth, kScreenHeight,
                std::vector<std::uint32_t>(kScreenWidth * kScreenHeight)};
  const int result =
      SDL_RenderReadPixels(testaccess::renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                           frame.pixels.data(), kScreenWidth * sizeof(std::uint32_t));
  // EXPECT, because ASSERT cannot be used in a function that returns a value. After a failed read
  // the caller still gets a picture of full size.
  EXPECT_EQ(result, 0) << SDL_GetError();
  return frame;
}

namespace {

// Saves both pictures of a failed comparison, named for the test and numbered after any
// saved before (a test's cases may each run in a process of their own); gives the names.
std::string saveBoth(const Picture& expected, const Picture& got) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name()
                                     : std::string("outside-a-test");
  for (char& character : name) {
    if (!std::isalnum(static_cast<unsigned char>(character)) && character != '.') {
      character = '_';
    }
  }
  const std::filesystem::path directory = QUILLMOOR_FAILURE_PICTURES;
  std::filesystem::create_directories(directory);
  int number = 1;
  while (std::filesystem::exists(directory / (name + "-" + std::to_string(number) + "-got.png"))) {
    ++number;
  }
  const std::string stem = (directory / name).string() + "-" + std::to_string(number);
  writePng(stem + "-expected.png", expected);
  writePng(stem + "-got.png", got);
  return stem + "-{expected,got}.png";
}

}  // namespace

::testing::AssertionResult framesEqual(const Picture& expected, const Picture& got) {
  if (expected.width != got.width || expected.height != got.height) {
    return ::testing::AssertionFailure()
           << "size: expected " << expected.width << "x" << expected.height << ", got " << got.width
           << "x" << got.height;
  }
  int mismatches = 0;
  int left = expected.width;
  int right = -1;
  int top = -1;
  int bottom = -1;
  std::ostringstream first;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      if (expected.at(x, y) == got.at(x, y)) {
        continue;
      }
      if (mismatches++ == 0) {
        first << "first at (" << x << ", " << y << "): expected 0x" << std::hex << expected.at(x, y)
              << ", got 0x" << got.at(x, y) << std::dec;
        top = y;
      }
      left = std::min(left, x);
      right = std::max(right, x);
      bottom = y;
    }
  }
  if (mismatches == 0) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << mismatches << " pixels differ, all within (" << left << ", " << top << ")-(" << right
         << ", " << bottom << "); " << first.str() << "; saved as " << saveBoth(expected, got);
}

// Swaps the descriptor, not the stream, so output written straight to descriptor 2 is caught too.
std::string standardErrorWrittenBy(const std::function<void()>& action) {
  // Text buffered earlier would otherwise end up in the capture.
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  std::FILE* capture = std::tmpfile();
  dup2(fileno(capture), STDERR_FILENO);
  action();
  // Must come before the descriptor is put back, or buffered output of the action would go to the
  // real standard error.
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::rewind(capture);
  std::string written;
  for (int c = std::fgetc(capture); c != EOF; c = std::fgetc(capture)) {
    written.push_back(static_cast<char>(c));
  }
  std::fclose(capture);
  return written;
}

void pushKey(Uint32 type, SDL_Scancode scancode, Uint8 repeat) {
  SDL_Event event{};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat;
  event.key.keysym.scancode = scancode;
  // SDL_PushEvent gives 0 when an event filter drops the event and a negative number on error, so
  // only 1 means it was queued.
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void pushWindowEvent(Uint8 windowEvent) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = windowEvent;
  event.window.windowID = SDL_GetWindowID(testaccess::window());
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

KeySnapshot snapshotNow() {
  KeySnapshot snapshot;
  // A value that stands for neither up nor down, so entries readKeyboard() leaves alone stand out.
  snapshot.fill(7);
  readKeyboard(snapshot);
  return snapshot;
}

void StartedPlatform::SetUp() {
  std::string pattern = std::filesystem::temp_directory_path() / "quillmoor-pictures-XXXXXX";
  // mkdtemp replaces the X's within the string itself, so the path is valid only after this call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  directory_ = pattern;
  setWindowTitle("Quillmoor test");
  setWindowed(true);
  setScreenMode(kScreenWidth, kScreenHeight, 32, 60);
  setLogging(false);
  ASSERT_EQ(start(), 0) << "the layer did not start under SDL_VIDEODRIVER="
                        << (SDL_getenv("SDL_VIDEODRIVER") ? SDL_getenv("SDL_VIDEODRIVER") : "");
  drawToBackBuffer();
}

void StartedPlatform::TearDown() {
  // GoogleTest calls this even after a fatal failure in SetUp, so stop() can follow a start() that
  // failed.
  stop();
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

bool pauseHasBegun() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!SDL_GetHintBoolean(SDL_HINT_AUTO_UPDATE_JOYSTICKS, SDL_TRUE)) {
      return true;
    }
    std::this_thread::yield();
  }
  return false;
}

}  // namespace platform::testing
