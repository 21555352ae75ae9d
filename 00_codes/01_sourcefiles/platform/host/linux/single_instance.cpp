// The single-copy lock on Linux and other POSIX systems: an flock on a file in a directory
// only this user can write to (the session's runtime directory, a private one under the
// temporary directory, or one in the user's cache directory, in that order).
#include "platform/host/host.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace platform {
namespace {

constexpr const char* kLockFileName = "quillmoor.lock";

// The descriptor that holds the lock; kept open until the process ends.
int heldLockDescriptor = -1;

bool isAbsolute(const char* path) {
  return path != nullptr && path[0] == '/';
}

// Opens a directory without following a symlink at its last component, and keeps it only
// when it belongs to this user and, when asked, nobody else can write into it.
int openOwnedDirectory(const std::string& path, bool requirePrivateMode) {
  const int directory = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (directory < 0) {
    return -1;
  }
  struct stat info {};
  const bool trusted = fstat(directory, &info) == 0 && S_ISDIR(info.st_mode) &&
                       info.st_uid == geteuid() &&
                       (!requirePrivateMode || (info.st_mode & (S_IRWXG | S_IRWXO)) == 0);
  if (!trusted) {
    close(directory);
    return -1;
  }
  return directory;
}

// The session's runtime directory is made by the login manager for this user alone, and is
// the place meant for such locks.
int openRuntimeDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!isAbsolute(runtime)) {
    return -1;
  }
  return openOwnedDirectory(runtime, false);
}

// Makes (when missing) and opens a directory only this user may use: one that already
// exists is used only if it is a real directory of ours that nobody else can write to.
int openPrivateDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    return -1;
  }
  return openOwnedDirectory(path, true);
}

// Without a runtime directory the lock lives in a directory of our own under the temporary
// directory. Anyone may create that name first, so it is used only if it turns out ours:
// otherwise another user could swap the lock file for a symlink or hold it to keep the
// game from starting.
int openPrivateTemporaryDirectory() {
  const char* temporary = std::getenv("TMPDIR");
  const std::string base = isAbsolute(temporary) ? temporary : "/tmp";
  return openPrivateDirectory(base + "/quillmoor-" + std::to_string(geteuid()));
}

// When someone else has taken that name, the user's cache directory is the place nobody
// else can get at: the game then still starts, and copies of it still see one another.
int openPrivateCacheDirectory() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  std::string base;
  if (isAbsolute(cache)) {
    base = cache;
  } else {
    const char* home = std::getenv("HOME");
    if (!isAbsolute(home)) {
      const passwd* account = getpwuid(geteuid());
      home = account != nullptr ? account->pw_dir : nullptr;
    }
    if (!isAbsolute(home)) {
      return -1;
    }
    base = std::string(home) + "/.cache";
  }
  if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) {
    return -1;
  }
  return openPrivateDirectory(base + "/quillmoor");
}

}  // namespace

bool acquireSingleInstanceLock() {
  if (heldLockDescriptor >= 0) {
    return true;
  }
  int directory = openRuntimeDirectory();
  if (directory < 0) {
    directory = openPrivateTemporaryDirectory();
  }
  if (directory < 0) {
    directory = openPrivateCacheDirectory();
  }
  if (directory < 0) {
    return false;
  }
  // The file is never unlinked: removing it while another copy waits to open it would let
  // two copies lock two different files of the same name.
  const int lockFile =
      openat(directory, kLockFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  close(directory);
  if (lockFile < 0) {
    return false;
  }
  if (flock(lockFile, LOCK_EX | LOCK_NB) != 0) {
    close(lockFile);
    return false;
  }
  heldLockDescriptor = lockFile;
  return true;
}

void releaseSingleInstanceLock() {
  if (heldLockDescriptor >= 0) {
    close(heldLockDescriptor);
    heldLockDescriptor = -1;
  }
}

}  // namespace platform
