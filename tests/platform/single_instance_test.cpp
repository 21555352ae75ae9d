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

#include "platform/single_instance.h"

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
    std::string pattern = fs::temp_directory_path() / "quillmoor-lock-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directory(root_ / "runtime");
    fs::create_directory(root_ / "tmp");
    setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
    setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
  }
  void TearDown() override {
    restore("XDG_RUNTIME_DIR", savedRuntime_);
    restore("TMPDIR", savedTemporary_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path privateDirectory() const {
    return root_ / "tmp" / ("quillmoor-" + std::to_string(geteuid()));
  }

  fs::path root_;

 private:
  std::string savedRuntime_;
  std::string savedTemporary_;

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

TEST_F(SingleInstanceLock, UntrustworthyPlacesAreRefused) {
  unsetenv("XDG_RUNTIME_DIR");
  const fs::path decoy = root_ / "decoy";
  fs::create_directory(decoy);
  struct Case {
    const char* what;
    void (*plant)(const fs::path& place, const fs::path& decoy);
  };
  const Case cases[] = {
      {"the private directory is a symlink",
       [](const fs::path& place, const fs::path& decoy) {
         fs::create_directory_symlink(decoy, place);
       }},
      {"the private directory is open to others",
       [](const fs::path& place, const fs::path&) {
         fs::create_directory(place);
         chmod(place.c_str(), 0777);
       }},
      {"the private directory is not a directory",
       [](const fs::path& place, const fs::path&) { std::ofstream(place) << "x"; }},
      {"the lock file is a symlink",
       [](const fs::path& place, const fs::path& decoy) {
         fs::create_directory(place);
         chmod(place.c_str(), 0700);
         std::ofstream(decoy / "target") << "x";
         fs::create_symlink(decoy / "target", place / "quillmoor.lock");
       }},
  };
  for (const Case& c : cases) {
    fs::remove_all(privateDirectory());
    c.plant(privateDirectory(), decoy);
    EXPECT_FALSE(childAcquiresLock()) << c.what;
  }
}

TEST_F(SingleInstanceLock, DirectoriesOwnedBySomeoneElseAreRefused) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to hand a directory to another user";
  }
  const uid_t stranger = 4242;
  const fs::path runtime = root_ / "runtime";
  ASSERT_EQ(chown(runtime.c_str(), stranger, stranger), 0);
  fs::create_directory(privateDirectory());
  chmod(privateDirectory().c_str(), 0700);
  ASSERT_EQ(chown(privateDirectory().c_str(), stranger, stranger), 0);
  EXPECT_FALSE(childAcquiresLock())
      << "took the lock with both the runtime and the private directory owned by uid " << stranger;
}

}  // namespace
}  // namespace platform
