// Linux host; may use POSIX and SDL's error string.
// The single-copy lock on Linux: an flock on a file in a directory only this user can write
// to, found from the user's id alone, so that copies started from different environments
// (with or without a session's runtime directory, another TMPDIR or cache directory) still
// find each other.
#include "platform/host/host.h"

#include <SDL_error.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/host/linux/lock_places.h"

namespace platform {
namespace {

constexpr const char* kLockFileName = "quillmoor.lock";
// Test harnesses run copies of the game side by side, each with a directory of its own named
// here; a player never needs it.
constexpr const char* kLockDirectoryVariable = "QUILLMOOR_LOCK_DIR";

// The descriptor that holds the lock; kept open until the process ends.
int heldLockDescriptor = -1;

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Makes the directory (and, when missing, its parent, as with a fresh home's cache
// directory) for this user alone, and opens it without following a symlink at its last
// component. One that already exists is kept only when it is a real directory of this user's
// that nobody else can write to. -1 with `why` filled otherwise.
int openPrivateDirectory(const std::string& path, std::string& why) {
  if (mkdir(path.c_str(), 0700) != 0 && errno == ENOENT) {
    mkdir(parentOf(path).c_str(), 0700);
    mkdir(path.c_str(), 0700);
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

}  // namespace

// /tmp, not $TMPDIR: the temporary directory every session of the user shares. Anyone may
// create the name there first, and then the home directory's cache, which nobody else can
// reach, takes over; both copies see the same squatter, so they still meet.
std::vector<std::string> lockDirectoriesFor(uid_t user, const char* accountHome) {
  std::vector<std::string> directories{"/tmp/quillmoor-" + std::to_string(user)};
  if (accountHome != nullptr && accountHome[0] == '/') {
    directories.push_back(std::string(accountHome) + "/.cache/quillmoor");
  }
  return directories;
}

LockOutcome lockInFirstPrivateDirectory(const std::vector<std::string>& directories,
                                        int& heldDescriptor) {
  std::string failures;
  for (const std::string& path : directories) {
    std::string why;
    if (!failures.empty()) {
      failures += "; ";
    }
    const int directory = openPrivateDirectory(path, why);
    if (directory >= 0) {
      const LockOutcome outcome = lockFileIn(directory, heldDescriptor, why);
      close(directory);
      if (outcome != LockOutcome::kCannotLock) {
        return outcome;
      }
    }
    failures.append(path).append(": ").append(why);
    // A directory of our own with no usable lock file in it means something is wrong here;
    // another place would let a second copy run beside one that locked this one.
    if (directory >= 0) {
      break;
    }
  }
  SDL_SetError("no private place for the single-copy lock (%s)", failures.c_str());
  return LockOutcome::kCannotLock;
}

LockOutcome acquireSingleInstanceLock() {
  if (heldLockDescriptor >= 0) {
    return LockOutcome::kTaken;
  }
  const char* chosen = std::getenv(kLockDirectoryVariable);
  if (chosen != nullptr && chosen[0] != '\0') {
    return lockInFirstPrivateDirectory({chosen}, heldLockDescriptor);
  }
  const passwd* account = getpwuid(geteuid());
  return lockInFirstPrivateDirectory(
      lockDirectoriesFor(geteuid(), account != nullptr ? account->pw_dir : nullptr),
      heldLockDescriptor);
}

void releaseSingleInstanceLock() {
  if (heldLockDescriptor >= 0) {
    close(heldLockDescriptor);
    heldLockDescriptor = -1;
  }
}

}  // namespace platform
