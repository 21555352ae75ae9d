// The single-copy lock between processes: refused while held, free once the holder dies
// (even by SIGKILL), and never taken in a directory another user could tamper with.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host/host.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Every attempt runs in a child process: the lock belongs to a process, and this test
// process must stay free of it to play both sides.
bool childAcquiresLock() {
  const pid_t child = fork();
  if (child == 0) {
    _exit(acquireSingleInstanceLock() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A child that takes the lock and keeps it until it is killed.
class LockHolder {
 public:
  LockHolder() {
    int ready[2];
    if (pipe(ready) != 0) {
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      const char answer = acquireSingleInstanceLock() ? 'y' : 'n';
      if (write(ready[1], &answer, 1) != 1) {
        _exit(2);
      }
      for (;;) {
        pause();
      }
    }
    close(ready[1]);
    char answer = 'n';
    holds_ = read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]);
  }
  ~LockHolder() { kill(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool holds() const { return holds_; }
  void kill() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
  bool holds_ = false;
};

// Points the lock at fresh directories for one test and puts the environment back after.
class SingleInstanceLock : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRuntime_ = valueOf("XDG_RUNTIME_DIR");
    savedTemporary_ = valueOf("TMPDIR");
    savedCache_ = valueOf("XDG_CACHE_HOME");
    savedHome_ = valueOf("HOME");
    std::string pattern = fs::temp_directory_path() / "quillmoor-lock-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directory(root_ / "runtime");
    fs::create_directory(root_ / "tmp");
    setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
    setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
    setenv("HOME", (root_ / "home").c_str(), 1);
  }
  void TearDown() override {
    restore("XDG_RUNTIME_DIR", savedRuntime_);
    restore("TMPDIR", savedTemporary_);
    restore("XDG_CACHE_HOME", savedCache_);
    restore("HOME", savedHome_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path privateDirectory() const {
    return root_ / "tmp" / ("quillmoor-" + std::to_string(geteuid()));
  }
  fs::path cacheDirectory() const { return root_ / "cache" / "quillmoor"; }

  fs::path root_;

 private:
  std::string savedRuntime_;
  std::string savedTemporary_;
  std::string savedCache_;
  std::string savedHome_;

  static std::string valueOf(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : value;
  }
  static void restore(const char* name, const std::string& value) {
    if (value.empty()) {
      unsetenv(name);
    } else {
      setenv(name, value.c_str(), 1);
    }
  }
};

TEST_F(SingleInstanceLock, SecondHolderIsRefusedUntilTheFirstIsKilled) {
  LockHolder first;
  ASSERT_TRUE(first.holds()) << "the first copy could not take a free lock";
  EXPECT_FALSE(childAcquiresLock()) << "a second copy got the lock while the first runs";
  first.kill();  // SIGKILL: no chance to clean up
  EXPECT_TRUE(childAcquiresLock()) << "the lock stayed taken after its holder died";
}

TEST_F(SingleInstanceLock, LockFileIsPrivateAndStaysAfterUse) {
  ASSERT_TRUE(childAcquiresLock());
  const fs::path lockFile = root_ / "runtime" / "quillmoor.lock";
  struct stat info {};
  ASSERT_EQ(lstat(lockFile.c_str(), &info), 0) << lockFile << " missing";
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "mode " << std::oct << (info.st_mode & 0777);
}

TEST_F(SingleInstanceLock, WithoutAUsableRuntimeDirectoryAPrivateDirectoryIsMade) {
  for (const char* runtime : {"", "relative/dir", "/nonexistent/quillmoor-runtime"}) {
    SCOPED_TRACE(std::string("XDG_RUNTIME_DIR=\"") + runtime + "\"");
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    fs::remove_all(privateDirectory());
    ASSERT_TRUE(childAcquiresLock());
    struct stat info {};
    ASSERT_EQ(lstat(privateDirectory().c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "mode " << std::oct << (info.st_mode & 0777);
    EXPECT_TRUE(fs::exists(privateDirectory() / "quillmoor.lock"));
  }
}

// What stands at a place the lock may go before the game starts.
using Planter = void (*)(const fs::path& place, const fs::path& decoy);

void nothing(const fs::path&, const fs::path&) {}
void ourPrivateDirectory(const fs::path& place, const fs::path&) {
  fs::create_directories(place);
  chmod(place.c_str(), 0700);
}
void symlinkToDecoy(const fs::path& place, const fs::path& decoy) {
  fs::create_directories(place.parent_path());
  fs::create_directory_symlink(decoy, place);
}
void directoryOpenToOthers(const fs::path& place, const fs::path&) {
  fs::create_directories(place);
  chmod(place.c_str(), 0777);
}
void plainFile(const fs::path& place, const fs::path&) {
  fs::create_directories(place.parent_path());
  std::ofstream(place) << "x";
}
void lockFileSymlinkedToDecoy(const fs::path& place, const fs::path& decoy) {
  ourPrivateDirectory(place, decoy);
  std::ofstream(decoy / "target") << "x";
  fs::create_symlink(decoy / "target", place / "quillmoor.lock");
}
constexpr uid_t kStranger = 4242;
void strangersPrivateDirectory(const fs::path& place, const fs::path& decoy) {
  ourPrivateDirectory(place, decoy);
  if (chown(place.c_str(), kStranger, kStranger) != 0) {
    ADD_FAILURE() << "cannot give " << place << " to uid " << kStranger;
  }
}

enum class LockPlace { kTemporary, kCache, kRefused };

const char* nameOf(LockPlace place) {
  switch (place) {
    case LockPlace::kTemporary:
      return "the temporary directory";
    case LockPlace::kCache:
      return "the cache directory";
    case LockPlace::kRefused:
      return "nowhere (refused)";
  }
  return "?";
}

// Without a runtime directory: the private directory under the temporary directory when it
// is ours, else one in the user's cache, and never a place someone else could tamper with.
TEST_F(SingleInstanceLock, WithoutARuntimeDirectoryTheLockGoesWhereOnlyTheUserCanReach) {
  struct Case {
    const char* what;
    Planter temporary;
    Planter cache;
    LockPlace expected;
    bool needsRoot;
  };
  const Case cases[] = {
      {"nothing there yet", nothing, nothing, LockPlace::kTemporary, false},
      {"our private temporary directory", ourPrivateDirectory, nothing, LockPlace::kTemporary,
       false},
      {"temporary name is a symlink", symlinkToDecoy, nothing, LockPlace::kCache, false},
      {"temporary name is open to others", directoryOpenToOthers, nothing, LockPlace::kCache,
       false},
      {"temporary name is a file", plainFile, nothing, LockPlace::kCache, false},
      {"temporary name belongs to another user", strangersPrivateDirectory, nothing,
       LockPlace::kCache, true},
      {"temporary taken, our cache directory exists", symlinkToDecoy, ourPrivateDirectory,
       LockPlace::kCache, false},
      {"temporary and cache names are symlinks", symlinkToDecoy, symlinkToDecoy,
       LockPlace::kRefused, false},
      {"temporary and cache names are open to others", directoryOpenToOthers, directoryOpenToOthers,
       LockPlace::kRefused, false},
      {"temporary and cache names belong to another user", strangersPrivateDirectory,
       strangersPrivateDirectory, LockPlace::kRefused, true},
      {"our temporary directory holds a symlink as lock file", lockFileSymlinkedToDecoy, nothing,
       LockPlace::kRefused, false},
  };
  unsetenv("XDG_RUNTIME_DIR");
  const fs::path decoy = root_ / "decoy";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && geteuid() != 0) {
      continue;  // only root can hand a directory to another user
    }
    fs::remove_all(root_ / "tmp");
    fs::remove_all(root_ / "cache");
    fs::remove_all(decoy);
    fs::create_directory(root_ / "tmp");
    fs::create_directory(decoy);
    c.temporary(privateDirectory(), decoy);
    c.cache(cacheDirectory(), decoy);

    const bool acquired = childAcquiresLock();
    LockPlace got = LockPlace::kRefused;
    if (acquired && fs::is_regular_file(privateDirectory() / "quillmoor.lock")) {
      got = LockPlace::kTemporary;
    } else if (acquired && fs::is_regular_file(cacheDirectory() / "quillmoor.lock")) {
      got = LockPlace::kCache;
    }
    EXPECT_EQ(got, c.expected) << "expected the lock in " << nameOf(c.expected) << ", got "
                               << nameOf(got);
    EXPECT_FALSE(fs::exists(decoy / "quillmoor.lock")) << "lock file made through a symlink";
  }
}

TEST_F(SingleInstanceLock, TheCacheFallbackIsMadePrivateAndFoundFromHomeToo) {
  unsetenv("XDG_RUNTIME_DIR");
  plainFile(privateDirectory(), root_);  // someone else's name in the temporary directory
  for (const char* cacheHome : {"set", "unset", "relative"}) {
    SCOPED_TRACE(std::string("XDG_CACHE_HOME ") + cacheHome);
    fs::path expected = root_ / "cache" / "quillmoor";
    if (std::string(cacheHome) == "set") {
      setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
    } else {
      if (std::string(cacheHome) == "unset") {
        unsetenv("XDG_CACHE_HOME");
      } else {
        setenv("XDG_CACHE_HOME", "relative/cache", 1);
      }
      expected = root_ / "home" / ".cache" / "quillmoor";
    }
    fs::remove_all(root_ / "cache");
    fs::remove_all(root_ / "home");
    fs::create_directory(root_ / "home");
    ASSERT_TRUE(childAcquiresLock());
    for (const fs::path& made : {expected.parent_path(), expected}) {
      struct stat info {};
      ASSERT_EQ(lstat(made.c_str(), &info), 0) << made << " missing";
      EXPECT_TRUE(S_ISDIR(info.st_mode)) << made;
      EXPECT_EQ(info.st_mode & 0777, 0700u)
          << made << " mode " << std::oct << (info.st_mode & 0777);
    }
    EXPECT_TRUE(fs::is_regular_file(expected / "quillmoor.lock"));
    LockHolder holder;
    ASSERT_TRUE(holder.holds());
    EXPECT_FALSE(childAcquiresLock()) << "two copies ran with the lock in the cache directory";
  }
}

TEST_F(SingleInstanceLock, ARuntimeDirectoryOfAnotherUserIsPassedOver) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to hand a directory to another user";
  }
  ASSERT_EQ(chown((root_ / "runtime").c_str(), kStranger, kStranger), 0);
  ASSERT_TRUE(childAcquiresLock());
  EXPECT_FALSE(fs::exists(root_ / "runtime" / "quillmoor.lock"));
  EXPECT_TRUE(fs::is_regular_file(privateDirectory() / "quillmoor.lock"));
}

}  // namespace
}  // namespace platform
