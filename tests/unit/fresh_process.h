// Runs a test body in a forked child. The game's managers may be built only once per
// process, as in the real game, so every run of the game gets a process of its own.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// The child leaves through _exit, so that it runs none of the destructors and exit handlers
// it inherited from the test program; that also skips the leak check LeakSanitizer makes at
// exit. So in a sanitizer build the child asks for that check itself, once the body is done:
// whatever the run of the game allocated and never freed counts as a failure of this test.
inline bool childLeaked() {
#if defined(__SANITIZE_ADDRESS__)
  return __lsan_do_recoverable_leak_check() != 0;
#else
  return false;
#endif
}

inline void inFreshProcess(const std::function<void()>& body) {
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_NE(child, -1) << "fork failed";
  if (child == 0) {
    body();
    const bool leaked = childLeaked();
    if (leaked) {
      std::fprintf(stderr, "LeakSanitizer found memory the test body left allocated (above)\n");
    }
    // The child's failures were printed as they happened; its exit status carries them.
    std::fflush(nullptr);
    _exit(::testing::Test::HasFailure() || leaked ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the test body failed in its own process (its messages are above); status " << status;
}
