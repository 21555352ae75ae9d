// The single-copy lock between processes: refused while held, free once the holder dies
// (even by SIGKILL), found by every copy of one user whatever their environments, never
// taken in a directory another user could tamper with nor split by someone who held a place
// for a while, and a lock that cannot be made told apart from one another copy holds, with
// the reason it could not be made.
#include <SDL_error.h>
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "lock_outcome_name.h"
#include "platform/host/linux/lock_places.h"
#include "platform/host/single_instance.h"

namespace platform {

// Outcomes by name in failure messages.
void PrintTo(LockOutcome outcome, std::ostream* out);

namespace {

namespace fs = std::filesystem;

// What a child process does before it asks for the lock: the environment it was started
// with, say.
using Preparation = std::function<void()>;

struct Attempt {
  LockOutcome outcome;
  std::string error;  // SDL_GetError() after an attempt that could not lock
};

// Every attempt runs in a child process: the lock belongs to a process, and this test
// process must stay free of it to play both sides.
Attempt attemptInChild(const std::function<LockOutcome()>& attempt) {
  int report[2];
  if (pipe(report) != 0) {
    return {LockOutcome::kCannotLock, "no pipe to the child"};
  }
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    const LockOutcome outcome = attempt();
    const std::string error = outcome == LockOutcome::kCannotLock ? SDL_GetError() : "";
    const bool told =
        write(report[1], error.data(), error.size()) == static_cast<ssize_t>(error.size());
    _exit(told ? static_cast<int>(outcome) : 2);
  }
  close(report[1]);
  std::string error;
  char buffer[256];
  for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;) {
    error.append(buffer, static_cast<std::size_t>(got));
  }
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return {
      WIFEXITED(status) ? static_cast<LockOutcome>(WEXITSTATUS(status)) : LockOutcome::kCannotLock,
      error};
}

LockOutcome childOutcome(const std::function<LockOutcome()>& attempt) {
  return attemptInChild(attempt).outcome;
}

// Locks in `places` as the game does, holding nothing afterwards (the process ends).
LockOutcome lockIn(const std::vector<std::string>& places) {
  std::vector<int> held;
  return lockInEveryPrivateDirectory(places, held);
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

// A fresh directory per test, the lock pointed into it, and the environment and the lock's
// places put back after.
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
    placesBefore_ = placeLockInForTests({lockDirectory().string()});
  }
  void TearDown() override {
    placeLockInForTests(placesBefore_);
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
  std::vector<std::string> placesBefore_;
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
      // The game has no setting of its own: a variable of its name moves nothing.
      {"a lock directory named in one",
       {{"QUILLMOOR_LOCK_DIR", runtime}},
       {{"QUILLMOOR_LOCK_DIR", ""}},
       false},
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
      placeLockInForTests({});  // the game's own places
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
    ASSERT_EQ(childOutcome([this] { return lockIn({privateDirectory().string()}); }),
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

// Where a copy that starts holds the lock.
enum class LockPlaces { kBoth, kTemporaryOnly, kCacheOnly, kRefused };

const char* nameOf(LockPlaces places) {
  switch (places) {
    case LockPlaces::kBoth:
      return "both the temporary and the cache directory";
    case LockPlaces::kTemporaryOnly:
      return "the temporary directory alone";
    case LockPlaces::kCacheOnly:
      return "the cache directory alone";
    case LockPlaces::kRefused:
      return "nowhere (cannot lock)";
  }
  return "?";
}

struct PlantedCase {
  const char* name;  // also the test's name
  Planter temporary;
  Planter cache;
  LockPlaces expected;
  bool needsRoot;
};

void PrintTo(const PlantedCase& c, std::ostream* out) {
  *out << c.name;
}

class PlantedLockPlaces : public SingleInstanceLock,
                          public ::testing::WithParamInterface<PlantedCase> {};

// Every private place the user can have, and never a place someone else could tamper with.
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
  const LockOutcome outcome = childOutcome([&places] { return lockIn(places); });
  const bool inTemporary = fs::is_regular_file(privateDirectory() / "quillmoor.lock");
  const bool inCache = fs::is_regular_file(cacheDirectory() / "quillmoor.lock");
  LockPlaces got = LockPlaces::kRefused;
  if (outcome == LockOutcome::kTaken && inTemporary && inCache) {
    got = LockPlaces::kBoth;
  } else if (outcome == LockOutcome::kTaken && inTemporary) {
    got = LockPlaces::kTemporaryOnly;
  } else if (outcome == LockOutcome::kTaken && inCache) {
    got = LockPlaces::kCacheOnly;
  }
  EXPECT_EQ(got, c.expected) << "expected the lock in " << nameOf(c.expected) << ", got "
                             << nameOf(got);
  if (c.expected == LockPlaces::kRefused) {
    EXPECT_EQ(outcome, LockOutcome::kCannotLock) << "got: " << lockOutcomeName(outcome);
  }
  EXPECT_FALSE(fs::exists(decoy / "quillmoor.lock")) << "lock file made through a symlink";
}

INSTANTIATE_TEST_SUITE_P(
    , PlantedLockPlaces,
    ::testing::Values(
        PlantedCase{"NothingThereYet", nothing, nothing, LockPlaces::kBoth, false},
        PlantedCase{"OurPrivateDirectoriesExist", ourPrivateDirectory, ourPrivateDirectory,
                    LockPlaces::kBoth, false},
        PlantedCase{"TemporaryNameIsASymlink", symlinkToDecoy, nothing, LockPlaces::kCacheOnly,
                    false},
        PlantedCase{"TemporaryNameIsOpenToOthers", directoryOpenToOthers, nothing,
                    LockPlaces::kCacheOnly, false},
        PlantedCase{"TemporaryNameIsAFile", plainFile, nothing, LockPlaces::kCacheOnly, false},
        PlantedCase{"TemporaryNameBelongsToAnotherUser", strangersPrivateDirectory, nothing,
                    LockPlaces::kCacheOnly, true},
        PlantedCase{"TemporaryTakenOurCacheDirectoryExists", symlinkToDecoy, ourPrivateDirectory,
                    LockPlaces::kCacheOnly, false},
        PlantedCase{"CacheNameIsASymlink", nothing, symlinkToDecoy, LockPlaces::kTemporaryOnly,
                    false},
        PlantedCase{"CacheNameIsOpenToOthers", nothing, directoryOpenToOthers,
                    LockPlaces::kTemporaryOnly, false},
        PlantedCase{"CacheNameBelongsToAnotherUser", nothing, strangersPrivateDirectory,
                    LockPlaces::kTemporaryOnly, true},
        PlantedCase{"TemporaryAndCacheNamesAreSymlinks", symlinkToDecoy, symlinkToDecoy,
                    LockPlaces::kRefused, false},
        PlantedCase{"TemporaryAndCacheNamesAreOpenToOthers", directoryOpenToOthers,
                    directoryOpenToOthers, LockPlaces::kRefused, false},
        PlantedCase{"TemporaryAndCacheNamesBelongToAnotherUser", strangersPrivateDirectory,
                    strangersPrivateDirectory, LockPlaces::kRefused, true},
        PlantedCase{"OurTemporaryDirectoryHoldsASymlinkAsLockFile", lockFileSymlinkedToDecoy,
                    nothing, LockPlaces::kRefused, false},
        PlantedCase{"OurCacheDirectoryHoldsASymlinkAsLockFile", nothing, lockFileSymlinkedToDecoy,
                    LockPlaces::kRefused, false}),
    [](const ::testing::TestParamInfo<PlantedCase>& info) { return std::string(info.param.name); });

TEST_F(SingleInstanceLock, TheCacheFallbackIsMadePrivateAndSeenByASecondCopy) {
  plainFile(privateDirectory(), root_);  // someone else's name in the temporary directory
  const std::vector<std::string> places = placesUnderRoot();
  const auto lockThere = [&places] { return lockIn(places); };
  ASSERT_EQ(childOutcome(lockThere), LockOutcome::kTaken);
  for (const fs::path& made : {cacheDirectory().parent_path(), cacheDirectory()}) {
    struct stat info {};
    ASSERT_EQ(lstat(made.c_str(), &info), 0) << made << " missing";
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << made;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << made << " mode " << std::oct << (info.st_mode & 0777);
  }
  EXPECT_TRUE(fs::is_regular_file(cacheDirectory() / "quillmoor.lock"));
  placeLockInForTests({cacheDirectory().string()});
  LockHolder holder;
  ASSERT_TRUE(holder.holds());
  EXPECT_EQ(childOutcome(lockThere), LockOutcome::kAnotherCopyRuns)
      << "two copies ran with the lock in the cache directory";
}

// Someone else's name stands in one of the places while the first copy starts, and is gone
// when the second starts: the second must still find the first, wherever it looks.
TEST_F(SingleInstanceLock, ASquatterThatLeavesCannotSplitTheLock) {
  struct Case {
    const char* what;
    bool inTemporary;  // else the cache directory
    Planter plant;
    bool needsRoot;
  };
  // The rows needing root come last: without root the test stops there as skipped.
  const Case cases[] = {
      {"a symlink as the temporary directory", true, symlinkToDecoy, false},
      {"a temporary directory open to others", true, directoryOpenToOthers, false},
      {"a file as the temporary directory", true, plainFile, false},
      {"a symlink as the cache directory", false, symlinkToDecoy, false},
      {"a file as the cache directory", false, plainFile, false},
      {"another user's temporary directory", true, strangersPrivateDirectory, true},
      {"another user's cache directory", false, strangersPrivateDirectory, true},
  };
  placeLockInForTests(placesUnderRoot());
  const fs::path decoy = root_ / "decoy";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && geteuid() != 0) {
      GTEST_SKIP() << "the last rows " << kNeedsRoot;  // the rows before them have run
    }
    for (const fs::path& made : {root_ / "tmp", root_ / "home", decoy}) {
      fs::remove_all(made);
      fs::create_directory(made);
    }
    const fs::path planted = c.inTemporary ? privateDirectory() : cacheDirectory();
    c.plant(planted, decoy);
    LockHolder first;
    ASSERT_TRUE(first.holds()) << "the first copy could not take the lock";
    fs::remove_all(planted);  // a symlink goes, not what it points to
    EXPECT_EQ(childAcquiresLock(), LockOutcome::kAnotherCopyRuns)
        << "a second copy ran beside the first once the squatter had left";
  }
}

// Not "another copy runs": the player is told that no lock could be made, and where not.
TEST_F(SingleInstanceLock, ALockThatCannotBeMadeNamesEveryPlaceTried) {
  directoryOpenToOthers(privateDirectory(), root_);
  plainFile(cacheDirectory(), root_);
  std::vector<int> held;
  EXPECT_EQ(lockInEveryPrivateDirectory(placesUnderRoot(), held), LockOutcome::kCannotLock);
  EXPECT_TRUE(held.empty());
  const std::string error = SDL_GetError();
  for (const std::string& place : placesUnderRoot()) {
    EXPECT_NE(error.find(place), std::string::npos) << place << " not named in: " << error;
  }
  placeLockInForTests({privateDirectory().string()});
  EXPECT_EQ(childAcquiresLock(), LockOutcome::kCannotLock) << "a chosen directory open to others";
}

// Run in a child: makes `directory` a read-only file system in a mount namespace of the
// child's own, so nothing of it outlives the child. False when the system refuses.
bool mountReadOnlyOver(const fs::path& directory) {
  return unshare(CLONE_NEWNS) == 0 &&
         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("quillmoor-test", directory.c_str(), "tmpfs", MS_RDONLY, nullptr) == 0;
}

// Run in a child: gives up root, so that the permissions of a directory apply. True when the
// process was not root.
bool actAsAStranger() {
  return geteuid() != 0 || (setgid(kStranger) == 0 && setuid(kStranger) == 0);
}

// A place that cannot be made is reported with the reason mkdir gave, not as a directory that
// is missing.
TEST_F(SingleInstanceLock, APlaceThatCannotBeMadeIsReportedWithMkdirsReason) {
  struct Case {
    const char* what;
    const char* place;  // under the test's directory
    int error;
    bool (*prepare)(const fs::path& root);
    bool needsRoot;
  };
  const auto closed = [](const fs::path& root) {
    return chmod((root / "closed").c_str(), 0555) == 0 && actAsAStranger();
  };
  const auto readOnly = [](const fs::path& root) { return mountReadOnlyOver(root / "read-only"); };
  // The rows needing root come last: without root the test stops there as skipped.
  const Case cases[] = {
      {"a directory it may not write in", "closed/quillmoor", EACCES, closed, false},
      {"its parent missing as well", "closed/cache/quillmoor", EACCES, closed, false},
      {"a read-only file system", "read-only/quillmoor", EROFS, readOnly, true},
      {"its parent missing on a read-only file system", "read-only/cache/quillmoor", EROFS,
       readOnly, true},
  };
  // Searchable by anyone, so that a stranger meets the permissions of the directory itself.
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::create_directory(root_ / "closed");
  fs::create_directory(root_ / "read-only");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && geteuid() != 0) {
      GTEST_SKIP() << "the last rows need root to mount a read-only file system";
    }
    const fs::path root = root_;
    const std::string place = (root_ / c.place).string();
    const Attempt attempt = attemptInChild([&c, &root, &place] {
      if (!c.prepare(root)) {
        SDL_SetError("could not prepare: %s", std::strerror(errno));
        return LockOutcome::kCannotLock;
      }
      return lockIn({place});
    });
    EXPECT_EQ(attempt.outcome, LockOutcome::kCannotLock) << lockOutcomeName(attempt.outcome);
    EXPECT_NE(attempt.error.find(place), std::string::npos) << attempt.error;
    EXPECT_NE(attempt.error.find(std::strerror(c.error)), std::string::npos) << attempt.error;
    EXPECT_EQ(attempt.error.find(std::strerror(ENOENT)), std::string::npos) << attempt.error;
  }
}

}  // namespace

void PrintTo(LockOutcome outcome, std::ostream* out) {
  *out << lockOutcomeName(outcome);
}

}  // namespace platform
