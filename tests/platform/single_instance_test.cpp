// The single-copy lock between processes: refused while held, free once the holder dies
// (even by SIGKILL), found by every copy of one user whatever their environments, never
// taken in a directory another user could tamper with, and a lock that cannot be made told
// apart from one another copy holds.
#include <SDL_error.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/linux/lock_places.h"

namespace platform {

// Outcomes by name in failure messages.
void PrintTo(LockOutcome outcome, std::ostream* out);

namespace {

namespace fs = std::filesystem;

// What a child process does before it asks for the lock: the environment it was started
// with, say.
using Preparation = std::function<void()>;

const char* nameOf(LockOutcome outcome) {
  switch (outcome) {
    case LockOutcome::kTaken:
      return "taken";
    case LockOutcome::kAnotherCopyRuns:
      return "another copy runs";
    case LockOutcome::kCannotLock:
      return "cannot lock";
  }
  return "?";
}

// Every attempt runs in a child process: the lock belongs to a process, and this test
// process must stay free of it to play both sides.
LockOutcome childOutcome(const std::function<LockOutcome()>& attempt) {
  const pid_t child = fork();
  if (child == 0) {
    _exit(static_cast<int>(attempt()));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? static_cast<LockOutcome>(WEXITSTATUS(status))
                           : LockOutcome::kCannotLock;
}

LockOutcome childAcquiresLock(const Preparation& prepare = [] {}) {
  return childOutcome([&prepare] {
    prepare();
    return acquireSingleInstanceLock();
  });
}

// A child that takes the lock and keeps it until it is killed.
class LockHolder {
 public:
  explicit LockHolder(const Preparation& prepare = [] {}) {
    int ready[2];
    if (pipe(ready) != 0) {
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      prepare();
      const char answer = acquireSingleInstanceLock() == LockOutcome::kTaken ? 'y' : 'n';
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

constexpr uid_t kStranger = 4242;
constexpr const char* kNeedsRoot = "needs root to hand a directory to another user";

// A fresh directory per test, the lock pointed into it, and the environment put back after.
class SingleInstanceLock : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name :
         {"QUILLMOOR_LOCK_DIR", "XDG_RUNTIME_DIR", "TMPDIR", "XDG_CACHE_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      saved_.push_back({name, value != nullptr, value != nullptr ? value : ""});
    }
    std::string pattern = fs::temp_directory_path() / "quillmoor-lock-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directory(lockDirectory());
    fs::permissions(lockDirectory(), fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directory(root_ / "home");  // the account's home; its cache may be missing
    setenv("QUILLMOOR_LOCK_DIR", lockDirectory().c_str(), 1);
  }
  void TearDown() override {
    for (const Saved& variable : saved_) {
      if (variable.set) {
        setenv(variable.name, variable.value.c_str(), 1);
      } else {
        unsetenv(variable.name);
      }
    }
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path lockDirectory() const { return root_ / "lock"; }
  // The game's own places for this user, laid out under the test's directory.
  std::vector<std::string> placesUnderRoot() const {
    std::vector<std::string> places;
    for (const std::string& place : lockDirectoriesFor(geteuid(), "/home")) {
      places.push_back(root_.string() + place);
    }
    return places;
  }
  fs::path privateDirectory() const { return placesUnderRoot().at(0); }
  fs::path cacheDirectory() const { return placesUnderRoot().at(1); }

  fs::path root_;

 private:
  struct Saved {
    const char* name;
    bool set;
    std::string value;
  };
  std::vector<Saved> saved_;
};

TEST_F(SingleInstanceLock, SecondHolderIsRefusedUntilTheFirstIsKilled) {
  LockHolder first;
  ASSERT_TRUE(first.holds()) << "the first copy could not take a free lock";
  EXPECT_EQ(childAcquiresLock(), LockOutcome::kAnotherCopyRuns)
      << "a second copy got the lock while the first runs";
  first.kill();  // SIGKILL: no chance to clean up
  EXPECT_EQ(childAcquiresLock(), LockOutcome::kTaken)
      << "the lock stayed taken after its holder died";
}

TEST_F(SingleInstanceLock, LockFileIsPrivateAndStaysAfterUse) {
  ASSERT_EQ(childAcquiresLock(), LockOutcome::kTaken);
  const fs::path lockFile = lockDirectory() / "quillmoor.lock";
  struct stat info {};
  ASSERT_EQ(lstat(lockFile.c_str(), &info), 0) << lockFile << " missing";
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "mode " << std::oct << (info.st_mode & 0777);
}

TEST(LockPlaces, DependOnTheUserAlone) {
  struct Case {
    uid_t user;
    const char* accountHome;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {1000, "/home/ann", {"/tmp/quillmoor-1000", "/home/ann/.cache/quillmoor"}},
      {0, "/root", {"/tmp/quillmoor-0", "/root/.cache/quillmoor"}},
      {1001, nullptr, {"/tmp/quillmoor-1001"}},
      {1002, "relative/home", {"/tmp/quillmoor-1002"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("uid " + std::to_string(c.user));
    EXPECT_EQ(lockDirectoriesFor(c.user, c.accountHome), c.expected);
  }
}

// Two copies of one user must meet whatever each one's environment says. These use the
// game's real places for this user: no copy of the game may run for this user meanwhile.
TEST_F(SingleInstanceLock, CopiesStartedFromDifferentEnvironmentsFindEachOther) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, std::string>> first;  // set; "" for unset
    std::vector<std::pair<const char*, std::string>> second;
    bool runtimeOfAStranger;
  };
  const std::string runtime = (root_ / "runtime").string();
  const std::string otherRuntime = (root_ / "other-runtime").string();
  // The row needing root comes last: without root the test stops there as skipped.
  const Case cases[] = {
      {"runtime directory set in one, unset in the other",
       {{"XDG_RUNTIME_DIR", runtime}},
       {{"XDG_RUNTIME_DIR", ""}},
       false},
      {"two runtime directories",
       {{"XDG_RUNTIME_DIR", runtime}},
       {{"XDG_RUNTIME_DIR", otherRuntime}},
       false},
      {"TMPDIR set in one, unset in the other", {{"TMPDIR", runtime}}, {{"TMPDIR", ""}}, false},
      {"XDG_CACHE_HOME set, unset", {{"XDG_CACHE_HOME", runtime}}, {{"XDG_CACHE_HOME", ""}}, false},
      {"XDG_CACHE_HOME set, relative",
       {{"XDG_CACHE_HOME", runtime}},
       {{"XDG_CACHE_HOME", "relative/cache"}},
       false},
      {"two HOMEs", {{"HOME", runtime}}, {{"HOME", otherRuntime}}, false},
      {"nothing of these set in one",
       {{"XDG_RUNTIME_DIR", runtime},
        {"TMPDIR", runtime},
        {"XDG_CACHE_HOME", runtime},
        {"HOME", runtime}},
       {{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", ""}, {"XDG_CACHE_HOME", ""}, {"HOME", ""}},
       false},
      {"the runtime directory named belongs to another user",
       {{"XDG_RUNTIME_DIR", runtime}},
       {{"XDG_RUNTIME_DIR", ""}},
       true},
  };
  const auto environment = [](const std::vector<std::pair<const char*, std::string>>& values) {
    return [values] {
      unsetenv("QUILLMOOR_LOCK_DIR");
      for (const auto& [name, value] : values) {
        if (value.empty()) {
          unsetenv(name);
        } else {
          setenv(name, value.c_str(), 1);
        }
      }
    };
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(runtime);
    fs::remove_all(otherRuntime);
    fs::create_directory(runtime);
    fs::create_directory(otherRuntime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    fs::permissions(otherRuntime, fs::perms::owner_all, fs::perm_options::replace);
    if (c.runtimeOfAStranger && geteuid() != 0) {
      GTEST_SKIP() << "the last row " << kNeedsRoot;  // the rows before it have run
    }
    if (c.runtimeOfAStranger) {
      ASSERT_EQ(chown(runtime.c_str(), kStranger, kStranger), 0);
    }
    LockHolder first(environment(c.first));
    ASSERT_TRUE(first.holds()) << "a free lock refused (does a copy of the game run?)";
    EXPECT_EQ(childAcquiresLock(environment(c.second)), LockOutcome::kAnotherCopyRuns);
    EXPECT_EQ(childAcquiresLock(environment(c.first)), LockOutcome::kAnotherCopyRuns);
    for (const std::string& place : {runtime, otherRuntime}) {
      EXPECT_FALSE(fs::exists(place + "/quillmoor.lock")) << "a lock file in " << place;
    }
  }
}

TEST_F(SingleInstanceLock, AMissingPrivateDirectoryIsMadeForTheUserAlone) {
  for (const bool parentExists : {true, false}) {
    SCOPED_TRACE(parentExists ? "parent exists" : "parent missing too");
    fs::remove_all(root_ / "tmp");
    if (parentExists) {
      fs::create_directory(root_ / "tmp");
    }
    ASSERT_EQ(childOutcome([this] {
                int held = -1;
                return lockInFirstPrivateDirectory({privateDirectory().string()}, held);
              }),
              LockOutcome::kTaken);
    struct stat info {};
    ASSERT_EQ(lstat(privateDirectory().c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "mode " << std::oct << (info.st_mode & 0777);
    EXPECT_TRUE(fs::is_regular_file(privateDirectory() / "quillmoor.lock"));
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
      return "nowhere (cannot lock)";
  }
  return "?";
}

struct PlantedCase {
  const char* name;  // also the test's name
  Planter temporary;
  Planter cache;
  LockPlace expected;
  bool needsRoot;
};

void PrintTo(const PlantedCase& c, std::ostream* out) {
  *out << c.name;
}

class PlantedLockPlaces : public SingleInstanceLock,
                          public ::testing::WithParamInterface<PlantedCase> {};

// The private directory in /tmp when it is ours, else the one in the home's cache, and never
// a place someone else could tamper with.
TEST_P(PlantedLockPlaces, TheLockGoesWhereOnlyTheUserCanReach) {
  const PlantedCase& c = GetParam();
  if (c.needsRoot && geteuid() != 0) {
    GTEST_SKIP() << kNeedsRoot;
  }
  const fs::path decoy = root_ / "decoy";
  fs::create_directories(privateDirectory().parent_path());
  fs::create_directory(decoy);
  c.temporary(privateDirectory(), decoy);
  c.cache(cacheDirectory(), decoy);

  const std::vector<std::string> places = placesUnderRoot();
  const LockOutcome outcome = childOutcome([&places] {
    int held = -1;
    return lockInFirstPrivateDirectory(places, held);
  });
  LockPlace got = LockPlace::kRefused;
  if (outcome == LockOutcome::kTaken &&
      fs::is_regular_file(privateDirectory() / "quillmoor.lock")) {
    got = LockPlace::kTemporary;
  } else if (outcome == LockOutcome::kTaken &&
             fs::is_regular_file(cacheDirectory() / "quillmoor.lock")) {
    got = LockPlace::kCache;
  }
  EXPECT_EQ(got, c.expected) << "expected the lock in " << nameOf(c.expected) << ", got "
                             << nameOf(got);
  if (c.expected == LockPlace::kRefused) {
    EXPECT_EQ(outcome, LockOutcome::kCannotLock) << "got: " << nameOf(outcome);
  }
  EXPECT_FALSE(fs::exists(decoy / "quillmoor.lock")) << "lock file made through a symlink";
}

INSTANTIATE_TEST_SUITE_P(
    , PlantedLockPlaces,
    ::testing::Values(
        PlantedCase{"NothingThereYet", nothing, nothing, LockPlace::kTemporary, false},
        PlantedCase{"OurPrivateTemporaryDirectory", ourPrivateDirectory, nothing,
                    LockPlace::kTemporary, false},
        PlantedCase{"TemporaryNameIsASymlink", symlinkToDecoy, nothing, LockPlace::kCache, false},
        PlantedCase{"TemporaryNameIsOpenToOthers", directoryOpenToOthers, nothing,
                    LockPlace::kCache, false},
        PlantedCase{"TemporaryNameIsAFile", plainFile, nothing, LockPlace::kCache, false},
        PlantedCase{"TemporaryNameBelongsToAnotherUser", strangersPrivateDirectory, nothing,
                    LockPlace::kCache, true},
        PlantedCase{"TemporaryTakenOurCacheDirectoryExists", symlinkToDecoy, ourPrivateDirectory,
                    LockPlace::kCache, false},
        PlantedCase{"TemporaryAndCacheNamesAreSymlinks", symlinkToDecoy, symlinkToDecoy,
                    LockPlace::kRefused, false},
        PlantedCase{"TemporaryAndCacheNamesAreOpenToOthers", directoryOpenToOthers,
                    directoryOpenToOthers, LockPlace::kRefused, false},
        PlantedCase{"TemporaryAndCacheNamesBelongToAnotherUser", strangersPrivateDirectory,
                    strangersPrivateDirectory, LockPlace::kRefused, true},
        PlantedCase{"OurTemporaryDirectoryHoldsASymlinkAsLockFile", lockFileSymlinkedToDecoy,
                    nothing, LockPlace::kRefused, false}),
    [](const ::testing::TestParamInfo<PlantedCase>& info) { return std::string(info.param.name); });

TEST_F(SingleInstanceLock, TheCacheFallbackIsMadePrivateAndSeenByASecondCopy) {
  plainFile(privateDirectory(), root_);  // someone else's name in the temporary directory
  const std::vector<std::string> places = placesUnderRoot();
  const auto lockThere = [&places] {
    int held = -1;
    return lockInFirstPrivateDirectory(places, held);
  };
  ASSERT_EQ(childOutcome(lockThere), LockOutcome::kTaken);
  for (const fs::path& made : {cacheDirectory().parent_path(), cacheDirectory()}) {
    struct stat info {};
    ASSERT_EQ(lstat(made.c_str(), &info), 0) << made << " missing";
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << made;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << made << " mode " << std::oct << (info.st_mode & 0777);
  }
  EXPECT_TRUE(fs::is_regular_file(cacheDirectory() / "quillmoor.lock"));
  setenv("QUILLMOOR_LOCK_DIR", cacheDirectory().c_str(), 1);
  LockHolder holder;
  ASSERT_TRUE(holder.holds());
  EXPECT_EQ(childOutcome(lockThere), LockOutcome::kAnotherCopyRuns)
      << "two copies ran with the lock in the cache directory";
}

// Not "another copy runs": the player is told that no lock could be made, and where not.
TEST_F(SingleInstanceLock, ALockThatCannotBeMadeNamesEveryPlaceTried) {
  directoryOpenToOthers(privateDirectory(), root_);
  plainFile(cacheDirectory(), root_);
  int held = -1;
  EXPECT_EQ(lockInFirstPrivateDirectory(placesUnderRoot(), held), LockOutcome::kCannotLock);
  EXPECT_EQ(held, -1);
  const std::string error = SDL_GetError();
  for (const std::string& place : placesUnderRoot()) {
    EXPECT_NE(error.find(place), std::string::npos) << place << " not named in: " << error;
  }
  setenv("QUILLMOOR_LOCK_DIR", privateDirectory().c_str(), 1);
  EXPECT_EQ(childAcquiresLock(), LockOutcome::kCannotLock) << "a chosen directory open to others";
}

}  // namespace

void PrintTo(LockOutcome outcome, std::ostream* out) {
  *out << nameOf(outcome);
}

}  // namespace platform
