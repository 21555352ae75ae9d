// Linux host; may use POSIX and SDL's error string.
// The single-copy lock on Linux: an flock on a file in each directory only this user can
// write to, found from the user's id alone, so that copies started from different environments
// (with or without a session's runtime directory, another TMPDIR or cache directory) still
// find each other.
#include "platform/host/single_instance.h"

#include <SDL_error.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/host/linux/lock_places.h"

namespace platform {
namespace {

constexpr const char* kLockFileName = "quillmoor.lock";

// The descriptors that hold the lock, one per place; kept open until the process ends.
std::vector<int> heldLockDescriptors;

// Empty in the game: the user's own places.
std::vector<std::string>& placesChosenForTests() {
  static std::vector<std::string> places;
  return places;
}

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Makes the directory (and, when missing, its parent, as with a fresh home's cache
// directory) for this user alone, and opens it without following a symlink at its last
// component. One that already exists is kept only when it is a real directory of this user's
// that nobody else can write to. -1 with `why` filled otherwise.
int openPrivateDirectory(const std::string& path, std::string& why) {
  // What kept the directory from being made, if anything did: no permission or a read-only
  // file system says more than the "no such directory" that opening it would then say.
  int makeError = mkdir(path.c_str(), 0700) == 0 ? 0 : errno;
  if (makeError == ENOENT) {
    if (mkdir(parentOf(path).c_str(), 0700) != 0 && errno != EEXIST) {
      makeError = errno;
    } else {
      makeError = mkdir(path.c_str(), 0700) == 0 ? 0 : errno;
    }
  }
  if (makeError != 0 && makeError != EEXIST) {
    why = std::string("cannot be made: ") + std::strerror(makeError);
    return -1;
  }
  const int directory = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (directory < 0) {
    why = std::strerror(errno);
    return -1;
  }
  struct stat info {};
  if (fstat(directory, &info) != 0 || info.st_uid != geteuid() ||
      (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    close(directory);
    why = "not a directory of this user's alone";
    return -1;
  }
  return directory;
}

// The file is never unlinked: removing it while another copy waits to open it would let two
// copies lock two different files of the same name.
LockOutcome lockFileIn(int directory, int& heldDescriptor, std::string& why) {
  const int lockFile =
      openat(directory, kLockFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lockFile < 0) {
    why = std::string(kLockFileName) + ": " + std::strerror(errno);
    return LockOutcome::kCannotLock;
  }
  if (flock(lockFile, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(lockFile);
    if (error == EWOULDBLOCK) {
      return LockOutcome::kAnotherCopyRuns;
    }
    why = std::string(kLockFileName) + ": " + std::strerror(error);
    return LockOutcome::kCannotLock;
  }
  heldDescriptor = lockFile;
  return LockOutcome::kTaken;
}

void closeAll(std::vector<int>& descriptors) {
  for (const int descriptor : descriptors) {
    close(descriptor);
  }
  descriptors.clear();
}

}  // namespace

// /tmp, not $TMPDIR: the temporary directory every session of the user shares. Anyone may
// create the name there first; the home directory's cache, which nobody else can reach, is
// then the place both copies still share.
std::vector<std::string> lockDirectoriesFor(uid_t user, const char* accountHome) {
  std::vector<std::string> directories{"/tmp/quillmoor-" + std::to_string(user)};
  if (accountHome != nullptr && accountHome[0] == '/') {
    directories.push_back(std::string(accountHome) + "/.cache/quillmoor");
  }
  return directories;
}

LockOutcome lockInEveryPrivateDirectory(const std::vector<std::string>& directories,
                                        std::vector<int>& heldDescriptors) {
  std::string failures;
  for (const std::string& path : directories) {
    std::string why;
    const int directory = openPrivateDirectory(path, why);
    LockOutcome outcome = LockOutcome::kCannotLock;
    if (directory >= 0) {
      int lockFile = -1;
      outcome = lockFileIn(directory, lockFile, why);
      close(directory);
      if (outcome == LockOutcome::kTaken) {
        heldDescriptors.push_back(lockFile);
        continue;
      }
    }
    if (outcome == LockOutcome::kAnotherCopyRuns) {
      closeAll(heldDescriptors);
      return outcome;
    }
    failures.append(failures.empty() ? "" : "; ").append(path).append(": ").append(why);
    // A directory of our own with no usable lock file in it means something is wrong here:
    // running without it would let a second copy run beside one that locked it.
    if (directory >= 0) {
      closeAll(heldDescriptors);
      break;
    }
  }
  if (!heldDescriptors.empty()) {
    return LockOutcome::kTaken;
  }
  SDL_SetError("no private place for the single-copy lock (%s)", failures.c_str());
  return LockOutcome::kCannotLock;
}

std::vector<std::string> placeLockInForTests(std::vector<std::string> directories) {
  return std::exchange(placesChosenForTests(), std::move(directories));
}

LockOutcome acquireSingleInstanceLock() {
  if (!heldLockDescriptors.empty()) {
    return LockOutcome::kTaken;
  }
  if (!placesChosenForTests().empty()) {
    return lockInEveryPrivateDirectory(placesChosenForTests(), heldLockDescriptors);
  }
  const passwd* account = getpwuid(geteuid());
  return lockInEveryPrivateDirectory(
      lockDirectoriesFor(geteuid(), account != nullptr ? account->pw_dir : nullptr),
      heldLockDescriptors);
}

void releaseSingleInstanceLock() {
  closeAll(heldLockDescriptors);
}

}  // namespace platform
