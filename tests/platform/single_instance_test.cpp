// The single-copy lock between processes: refused while held, free once the holder dies
// (even by SIGKILL), found by every copy of one user whatever their environments, never
// taken in a directory another user could tamper with nor split by someone who held a place
// for a while, had on a read-only home, beside a full disk or a home with no locks and under a
// strict umask, and a lock that cannot be made told apart from one another copy holds, with the
// reason it could not be made.
#include <SDL_error.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "lock_outcome_name.h"
#include "own_lock_places.h"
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
  std::string error;  // SDL_GetError() after the attempt: why it could not lock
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
    SDL_ClearError();
    const LockOutcome outcome = attempt();
    const std::string error = SDL_GetError();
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
LockOutcome lockIn(const std::vector<LockPlace>& places) {
  std::vector<int> held;
  return lockInEveryPrivateDirectory(places, held);
}

// Places the game makes when they are missing, as the tests' own places are.
LockOutcome lockIn(const std::vector<std::string>& directories) {
  std::vector<LockPlace> places;
  for (const std::string& directory : directories) {
    places.push_back({directory, true});
  }
  return lockIn(places);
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
  pid_t pid() const { return pid_; }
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
  std::vector<LockPlace> placesUnderRoot() const {
    std::vector<LockPlace> places = lockPlacesFor(geteuid(), "/home", "testhost");
    for (LockPlace& place : places) {
      place.directory.insert(0, root_.string());
    }
    return places;
  }
  std::vector<std::string> directoriesUnderRoot() const {
    std::vector<std::string> directories;
    for (const LockPlace& place : placesUnderRoot()) {
      directories.push_back(place.directory);
    }
    return directories;
  }
  fs::path privateDirectory() const { return placesUnderRoot().at(0).directory; }
  fs::path runtimeDirectory() const { return placesUnderRoot().at(1).directory; }
  fs::path cacheDirectory() const { return placesUnderRoot().at(2).directory; }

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

TEST(LockPlaces, DependOnTheUserAndTheMachineAlone) {
  struct Case {
    uid_t user;
    const char* accountHome;
    const char* hostName;
    std::vector<std::string> expected;  // the runtime directory second, never made
  };
  const Case cases[] = {
      {1000,
       "/home/ann",
       "lab-07.example.org",
       {"/tmp/quillmoor-1000", "/run/user/1000", "/home/ann/.cache/quillmoor/lab-07.example.org"}},
      {0,
       "/root",
       "Build_Box",
       {"/tmp/quillmoor-0", "/run/user/0", "/root/.cache/quillmoor/Build_Box"}},
      {1001, nullptr, "lab-07", {"/tmp/quillmoor-1001", "/run/user/1001"}},
      {1002, "relative/home", "lab-07", {"/tmp/quillmoor-1002", "/run/user/1002"}},
      // A host name is whatever was set: nothing of it may leave the directory or hide it.
      {1003,
       "/h",
       "../up",
       {"/tmp/quillmoor-1003", "/run/user/1003", "/h/.cache/quillmoor/_.._up"}},
      {1003, "/h", "..", {"/tmp/quillmoor-1003", "/run/user/1003", "/h/.cache/quillmoor/_.."}},
      {1003,
       "/h",
       "a b/c\\d",
       {"/tmp/quillmoor-1003", "/run/user/1003", "/h/.cache/quillmoor/a_b_c_d"}},
      {1003, "/h", "", {"/tmp/quillmoor-1003", "/run/user/1003", "/h/.cache/quillmoor/_"}},
      {1003, "/h", nullptr, {"/tmp/quillmoor-1003", "/run/user/1003", "/h/.cache/quillmoor/_"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("uid " + std::to_string(c.user) + ", host " +
                 (c.hostName ? c.hostName : "(none)"));
    std::vector<std::string> directories;
    std::vector<bool> made;
    for (const LockPlace& place : lockPlacesFor(c.user, c.accountHome, c.hostName)) {
      directories.push_back(place.directory);
      made.push_back(place.madeWhenMissing);
    }
    EXPECT_EQ(directories, c.expected);
    std::vector<bool> expectedMade(c.expected.size(), true);
    expectedMade.at(1) = false;
    EXPECT_EQ(made, expectedMade) << "the runtime directory is the login manager's to make";
  }
}

// Two copies of one user must meet whatever each one's environment says. These use the
// game's real places for this user; where the test runs as root it covers them for itself, so
// that a copy of the game running elsewhere for the same user (a player's, or another test
// run's packaged game) neither fails this test nor is kept from running by it.
TEST_F(SingleInstanceLock, CopiesStartedFromDifferentEnvironmentsFindEachOther) {
  // Where it can, the test has the game's places to itself.
  if (geteuid() == 0) {
    ASSERT_TRUE(ownlockplaces::coverGamesOwnPlaces()) << std::strerror(errno);
  }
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
    ASSERT_TRUE(first.holds()) << "a free lock refused; held by: "
                               << ::testing::PrintToString(ownlockplaces::copiesHoldingTheLock());
    EXPECT_EQ(childAcquiresLock(environment(c.second)), LockOutcome::kAnotherCopyRuns);
    EXPECT_EQ(childAcquiresLock(environment(c.first)), LockOutcome::kAnotherCopyRuns);
    for (const std::string& place : {runtime, otherRuntime}) {
      EXPECT_FALSE(fs::exists(place + "/quillmoor.lock")) << "a lock file in " << place;
    }
  }
}

// What the suites that play a packaged game run it with (quillmoor_with_own_lock_places): a
// copy started with the game's places set apart runs beside a player's copy that holds them,
// one started without is refused, and the player's copy is named by its pid.
TEST_F(SingleInstanceLock, ASuitesOwnLockPlacesRunItsCopiesBesideAPlayersAndNameIt) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root: the player's copy holds the lock in places covered for the test";
  }
  const Attempt attempt = attemptInChild([] {
    // The machine, as the test sees it: its own places, a player's copy holding the lock.
    if (!ownlockplaces::coverGamesOwnPlaces()) {
      SDL_SetError("cannot cover the game's places: %s", std::strerror(errno));
      return LockOutcome::kCannotLock;
    }
    LockHolder player([] { placeLockInForTests({}); });
    const auto suitesCopy = [](bool placesApart) {
      return childOutcome([placesApart] {
        if (placesApart && !ownlockplaces::coverGamesOwnPlaces()) {
          return LockOutcome::kCannotLock;
        }
        placeLockInForTests({});
        return acquireSingleInstanceLock();
      });
    };
    // The player's copy holds the lock in each place there is; each names it.
    std::size_t placesThere = 0;
    for (const LockPlace& place : ownlockplaces::gamesOwnPlaces()) {
      placesThere += fs::is_directory(place.directory) ? 1 : 0;
    }
    const std::string named = "pid " + std::to_string(player.pid()) + " (";
    std::size_t naming = 0;
    const std::vector<std::string> holders = ownlockplaces::copiesHoldingTheLock();
    for (const std::string& holder : holders) {
      naming += holder.rfind(named, 0) == 0 ? 1 : 0;
    }
    const std::string found =
        std::string("player's copy holds the lock: ") + (player.holds() ? "yes" : "no") +
        "; a copy with places apart: " + lockOutcomeName(suitesCopy(true)) +
        "; one without: " + lockOutcomeName(suitesCopy(false)) +
        "; places naming the player: " + std::to_string(naming) + " of " +
        std::to_string(placesThere) + " (" + ::testing::PrintToString(holders) + ")";
    SDL_SetError("%s", found.c_str());
    return naming == placesThere && holders.size() == placesThere ? LockOutcome::kTaken
                                                                  : LockOutcome::kCannotLock;
  });
  EXPECT_EQ(attempt.outcome, LockOutcome::kTaken) << attempt.error;
  EXPECT_EQ(attempt.error.substr(0, attempt.error.find("; places naming")),
            "player's copy holds the lock: yes; a copy with places apart: taken; one without: "
            "another copy runs");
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
void ourDirectoryWithoutWriteRight(const fs::path& place, const fs::path&) {
  fs::create_directories(place);
  chmod(place.c_str(), 0500);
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

void ourPrivateDirectoryWithALockFile(const fs::path& place, const fs::path& decoy) {
  ourPrivateDirectory(place, decoy);
  std::ofstream(place / "quillmoor.lock").close();
  chmod((place / "quillmoor.lock").c_str(), 0600);
}

// Run in a child: `place`, as it stands, becomes read-only for the child alone.
bool madeReadOnly(const fs::path& place) {
  return ownlockplaces::inMountNamespaceOfItsOwn() &&
         mount(place.c_str(), place.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
         mount(nullptr, place.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// Run in a child: `place` becomes a full file system for the child alone: no file more can be
// made on it.
bool madeFull(const fs::path& place) {
  return ownlockplaces::inMountNamespaceOfItsOwn() &&
         mount("quillmoor-test", place.c_str(), "tmpfs", 0, "nr_inodes=1,mode=0700") == 0;
}

// The file system under this directory refuses every flock with ENOLCK, as a home on NFS
// does with no lock daemon (the flock wrapped below, in this process and its children).
std::string withoutLockDaemon;

bool refusesLocks(const fs::path& place) {
  withoutLockDaemon = place.string();
  return true;
}

// Where a copy that starts holds the lock: the places it locked (bits in the order the game
// tries them), none when it cannot lock.
constexpr unsigned kInTemporary = 1, kInRuntime = 2, kInCache = 4, kRefused = 0;

std::string nameOf(unsigned places) {
  std::string name;
  for (const auto& [place, what] : {std::pair{kInTemporary, "the temporary directory"},
                                    std::pair{kInRuntime, "the runtime directory"},
                                    std::pair{kInCache, "the cache directory"}}) {
    if ((places & place) != 0) {
      name.append(name.empty() ? "" : " and ").append(what);
    }
  }
  return name.empty() ? "nowhere (cannot lock)" : name;
}

// Which of the temporary, runtime and cache places this process holds the lock in: there,
// an flock through a descriptor of its own is refused.
unsigned placesHeld(const std::vector<LockPlace>& places) {
  unsigned held = 0;
  for (std::size_t index = 0; index < places.size(); ++index) {
    const std::string file = places[index].directory + "/quillmoor.lock";
    const int descriptor = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor >= 0 && flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      held |= 1U << index;
    }
    if (descriptor >= 0) {
      close(descriptor);
    }
  }
  return held;
}

// Locks in every place, as a start does, and says through SDL's error which places it holds.
LockOutcome lockAndSayWhere(const std::vector<LockPlace>& places) {
  std::vector<int> held;
  const LockOutcome outcome = lockInEveryPrivateDirectory(places, held);
  if (outcome == LockOutcome::kTaken) {
    SDL_SetError("%u", placesHeld(places));
  }
  return outcome;
}

// The places a child's lockAndSayWhere held the lock in; kRefused where it took none.
unsigned placesSaid(const Attempt& attempt) {
  return attempt.outcome == LockOutcome::kTaken ? std::stoul(attempt.error) : kRefused;
}

// What becomes of a place in the child that takes the lock, before it asks: what only that
// process may see, such as a mount of its own. False when it could not be done.
using Sequel = bool (*)(const fs::path& place);

struct PlantedCase {
  const char* name;  // also the test's name
  Planter temporary;
  Planter runtime;
  Planter cache;
  unsigned expected;
  bool needsRoot;
  Sequel cacheAfterwards = nullptr;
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
  c.runtime(runtimeDirectory(), decoy);
  c.cache(cacheDirectory(), decoy);
  const bool runtimeWasThere = fs::exists(fs::symlink_status(runtimeDirectory()));

  const std::vector<LockPlace> places = placesUnderRoot();
  const fs::path cache = cacheDirectory();
  const Attempt attempt = attemptInChild([&places, &c, &cache] {
    if (c.cacheAfterwards != nullptr && !c.cacheAfterwards(cache)) {
      SDL_SetError("could not prepare %s: %s", cache.c_str(), std::strerror(errno));
      return LockOutcome::kCannotLock;
    }
    return lockAndSayWhere(places);
  });
  const unsigned got = placesSaid(attempt);
  EXPECT_EQ(got, c.expected) << "expected the lock in " << nameOf(c.expected) << ", got "
                             << nameOf(got) << " " << attempt.error;
  if (c.expected == kRefused) {
    EXPECT_EQ(attempt.outcome, LockOutcome::kCannotLock)
        << "got: " << lockOutcomeName(attempt.outcome);
  }
  EXPECT_FALSE(fs::exists(decoy / "quillmoor.lock")) << "lock file made through a symlink";
  EXPECT_EQ(fs::exists(fs::symlink_status(runtimeDirectory())), runtimeWasThere)
      << "the runtime directory is the login manager's to make";
}

INSTANTIATE_TEST_SUITE_P(
    , PlantedLockPlaces,
    ::testing::Values(
        PlantedCase{"NothingThereYet", nothing, nothing, nothing, kInTemporary | kInCache, false},
        PlantedCase{"OurPrivateDirectoriesExist", ourPrivateDirectory, nothing, ourPrivateDirectory,
                    kInTemporary | kInCache, false},
        PlantedCase{"TemporaryNameIsASymlink", symlinkToDecoy, nothing, nothing, kInCache, false},
        PlantedCase{"TemporaryNameIsOpenToOthers", directoryOpenToOthers, nothing, nothing,
                    kInCache, false},
        PlantedCase{"TemporaryNameIsAFile", plainFile, nothing, nothing, kInCache, false},
        PlantedCase{"TemporaryNameBelongsToAnotherUser", strangersPrivateDirectory, nothing,
                    nothing, kInCache, true},
        PlantedCase{"TemporaryTakenOurCacheDirectoryExists", symlinkToDecoy, nothing,
                    ourPrivateDirectory, kInCache, false},
        PlantedCase{"CacheNameIsASymlink", nothing, nothing, symlinkToDecoy, kInTemporary, false},
        PlantedCase{"CacheNameIsOpenToOthers", nothing, nothing, directoryOpenToOthers,
                    kInTemporary, false},
        PlantedCase{"CacheNameBelongsToAnotherUser", nothing, nothing, strangersPrivateDirectory,
                    kInTemporary, true},
        PlantedCase{"TemporaryAndCacheNamesAreSymlinks", symlinkToDecoy, nothing, symlinkToDecoy,
                    kRefused, false},
        PlantedCase{"TemporaryAndCacheNamesAreOpenToOthers", directoryOpenToOthers, nothing,
                    directoryOpenToOthers, kRefused, false},
        PlantedCase{"TemporaryAndCacheNamesBelongToAnotherUser", strangersPrivateDirectory, nothing,
                    strangersPrivateDirectory, kRefused, true},
        PlantedCase{"OurTemporaryDirectoryHoldsASymlinkAsLockFile", lockFileSymlinkedToDecoy,
                    nothing, nothing, kRefused, false},
        PlantedCase{"OurCacheDirectoryHoldsASymlinkAsLockFile", nothing, nothing,
                    lockFileSymlinkedToDecoy, kRefused, false},
        // A read-only home, or a cache on a read-only mount: flock needs no write access.
        PlantedCase{"CacheIsReadOnlyWithItsLockFile", nothing, nothing,
                    ourPrivateDirectoryWithALockFile, kInTemporary | kInCache, true, madeReadOnly},
        PlantedCase{"CacheIsReadOnlyWithoutALockFile", nothing, nothing, ourPrivateDirectory,
                    kInTemporary, true, madeReadOnly},
        PlantedCase{"CacheRefusesLocks", nothing, nothing, nothing, kInTemporary, false,
                    refusesLocks},
        PlantedCase{"CacheIsFull", nothing, nothing, ourPrivateDirectory, kInTemporary, true,
                    madeFull},
        // The login manager's runtime directory: used as it stands, never made.
        PlantedCase{"OurRuntimeDirectoryExists", nothing, ourPrivateDirectory, nothing,
                    kInTemporary | kInRuntime | kInCache, false},
        // Not the game's own: a mode that keeps its owner out is not the game's to mend.
        PlantedCase{"OurRuntimeDirectoryLacksItsOwnersWriteRight", nothing,
                    ourDirectoryWithoutWriteRight, nothing, kInTemporary | kInCache, false},
        PlantedCase{"RuntimeNameIsASymlink", nothing, symlinkToDecoy, nothing,
                    kInTemporary | kInCache, false},
        PlantedCase{"RuntimeNameIsOpenToOthers", nothing, directoryOpenToOthers, nothing,
                    kInTemporary | kInCache, false},
        PlantedCase{"RuntimeNameBelongsToAnotherUser", nothing, strangersPrivateDirectory, nothing,
                    kInTemporary | kInCache, true},
        // Another user made the temporary name first and the home's cache cannot be used
        // (root's, say): the runtime directory still lets the game start.
        PlantedCase{"OnlyTheRuntimeDirectoryIsOurs", strangersPrivateDirectory, ourPrivateDirectory,
                    strangersPrivateDirectory, kInRuntime, true},
        PlantedCase{"OurRuntimeDirectoryHoldsASymlinkAsLockFile", nothing, lockFileSymlinkedToDecoy,
                    nothing, kRefused, false}),
    [](const ::testing::TestParamInfo<PlantedCase>& info) { return std::string(info.param.name); });

TEST_F(SingleInstanceLock, TheCacheFallbackIsMadePrivateAndSeenByASecondCopy) {
  plainFile(privateDirectory(), root_);  // someone else's name in the temporary directory
  const std::vector<LockPlace> places = placesUnderRoot();
  const auto lockThere = [&places] { return lockIn(places); };
  ASSERT_EQ(childOutcome(lockThere), LockOutcome::kTaken);
  for (const fs::path& made : {cacheDirectory().parent_path().parent_path(),
                               cacheDirectory().parent_path(), cacheDirectory()}) {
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
  // The runtime directory left out: it would meet the first copy whatever befell the others.
  placeLockInForTests({privateDirectory().string(), cacheDirectory().string()});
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
  for (const std::string& place : directoriesUnderRoot()) {
    EXPECT_NE(error.find(place), std::string::npos) << place << " not named in: " << error;
  }
  placeLockInForTests({privateDirectory().string()});
  EXPECT_EQ(childAcquiresLock(), LockOutcome::kCannotLock) << "a chosen directory open to others";
}

// Run in a child: makes `directory` a fresh read-only file system for the child alone. False
// when the system refuses.
bool mountReadOnlyOver(const fs::path& directory) {
  return ownlockplaces::inMountNamespaceOfItsOwn() &&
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

// The player a umask row runs as: root searches and writes any directory whatever its mode,
// so a test run as root plays these rows as another user.
uid_t thePlayer() {
  return geteuid() == 0 ? kStranger : geteuid();
}

// Hands `path` to the player the umask rows run as, with this mode.
void leaveForThePlayer(const fs::path& path, mode_t mode) {
  fs::create_directories(path);
  if (chmod(path.c_str(), mode) != 0 || lchown(path.c_str(), thePlayer(), thePlayer()) != 0) {
    ADD_FAILURE() << "cannot hand " << path << " to uid " << thePlayer();
  }
}

// A mode's permission bits; 07777 when nothing is there.
mode_t modeOf(const fs::path& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777;
}

std::string describedMode(const fs::path& path) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(modeOf(path)));
  return modeOf(path) == 07777 ? " not there" : std::string(" mode ") + mode;
}

// mkdir's mode is cut by the umask: under a strict one the game's own folder would lack the
// owner's search and write bits, and every later start would meet it so. Each start here
// ends before the next begins, as a player's starts do.
TEST_F(SingleInstanceLock, AStrictUmaskNeverKeepsTheGameFromStarting) {
  struct Case {
    const char* what;
    int leftInTemporary;         // the mode of the player's folder an earlier start left; -1: none
    int lockFileLeft;            // the mode of the lock file left in it; -1: none
    std::vector<mode_t> umasks;  // one start under each, one after the other
    unsigned expected;           // where each start holds the lock
    bool temporaryReadOnly;      // the folder left is on a read-only mount: it cannot be mended
  };
  // The row needing root comes last: without root the test stops there as skipped.
  const Case cases[] = {
      {"made under umask 0177", -1, -1, {0177}, kInTemporary | kInCache, false},
      {"made under umask 0177, then started under 022",
       -1,
       -1,
       {0177, 022},
       kInTemporary | kInCache,
       false},
      {"made under umask 0777, then started under 022",
       -1,
       -1,
       {0777, 022},
       kInTemporary | kInCache,
       false},
      {"left at 0600 by an earlier start", 0600, -1, {022}, kInTemporary | kInCache, false},
      {"left at 0000 by an earlier start", 0000, -1, {0177}, kInTemporary | kInCache, false},
      {"a lock file left at 0000", 0700, 0000, {022}, kInTemporary | kInCache, false},
      {"left at 0600 on a read-only mount", 0600, -1, {022}, kInCache, true},
  };
  // The player's own tree under the test's directory, which the player may pass through.
  chmod(root_.c_str(), 0711);
  const fs::path playersRoot = root_ / "player";
  std::vector<LockPlace> places = lockPlacesFor(thePlayer(), "/home", "testhost");
  for (LockPlace& place : places) {
    place.directory.insert(0, playersRoot.string());
  }
  const fs::path temporary = places.at(0).directory;
  const fs::path cache = places.at(2).directory;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.temporaryReadOnly && geteuid() != 0) {
      GTEST_SKIP() << "the last row needs root to mount a read-only file system";
    }
    fs::remove_all(playersRoot);
    for (const fs::path& made : {playersRoot, playersRoot / "tmp", playersRoot / "home"}) {
      leaveForThePlayer(made, 0700);
    }
    if (c.lockFileLeft >= 0) {
      leaveForThePlayer(temporary, 0700);
      const fs::path lockFile = temporary / "quillmoor.lock";
      std::ofstream(lockFile).close();
      if (chmod(lockFile.c_str(), static_cast<mode_t>(c.lockFileLeft)) != 0 ||
          lchown(lockFile.c_str(), thePlayer(), thePlayer()) != 0) {
        ADD_FAILURE() << "cannot hand " << lockFile << " to uid " << thePlayer();
      }
    }
    if (c.leftInTemporary >= 0) {
      leaveForThePlayer(temporary, static_cast<mode_t>(c.leftInTemporary));
    }
    for (const mode_t umaskOfThisStart : c.umasks) {
      char umaskName[16];
      std::snprintf(umaskName, sizeof umaskName, "umask %04o",
                    static_cast<unsigned>(umaskOfThisStart));
      SCOPED_TRACE(umaskName);
      const Attempt attempt = attemptInChild([&] {
        if (c.temporaryReadOnly && !madeReadOnly(temporary)) {
          SDL_SetError("could not mount %s read-only: %s", temporary.c_str(), std::strerror(errno));
          return LockOutcome::kCannotLock;
        }
        if (!actAsAStranger()) {
          SDL_SetError("could not become uid %u: %s", kStranger, std::strerror(errno));
          return LockOutcome::kCannotLock;
        }
        umask(umaskOfThisStart);
        return lockAndSayWhere(places);
      });
      const unsigned got = placesSaid(attempt);
      EXPECT_EQ(got, c.expected) << "expected the lock in " << nameOf(c.expected) << ", got "
                                 << nameOf(got) << " " << attempt.error;
    }
    if (!c.temporaryReadOnly) {
      EXPECT_EQ(modeOf(temporary), 0700u) << temporary << describedMode(temporary);
      EXPECT_EQ(modeOf(temporary / "quillmoor.lock"), 0600u)
          << temporary / "quillmoor.lock" << describedMode(temporary / "quillmoor.lock");
    }
    for (const fs::path& made : {cache.parent_path().parent_path(), cache.parent_path(), cache}) {
      EXPECT_EQ(modeOf(made), 0700u) << made << describedMode(made);
    }
  }
}

}  // namespace

// The pass-through of this binary's flock (GNU ld --wrap=flock).
int realFlock(int descriptor, int operation) asm("__real_flock");
int flockOrNoLockDaemon(int descriptor, int operation) asm("__wrap_flock");

int flockOrNoLockDaemon(int descriptor, int operation) {
  if (!withoutLockDaemon.empty()) {
    std::error_code unreadable;
    const fs::path file =
        fs::read_symlink("/proc/self/fd/" + std::to_string(descriptor), unreadable);
    if (!unreadable && file.string().rfind(withoutLockDaemon + "/", 0) == 0) {
      errno = ENOLCK;
      return -1;
    }
  }
  return realFlock(descriptor, operation);
}

void PrintTo(LockOutcome outcome, std::ostream* out) {
  *out << lockOutcomeName(outcome);
}

}  // namespace platform
