// Linux host; may use POSIX and SDL's error string.
// The single-copy lock on Linux: an flock on a file in each directory only this user can
// write to, found from the user's id (and, in the home, the machine's name) alone, so that
// copies started from different environments (with or without XDG_RUNTIME_DIR, another TMPDIR
// or cache directory) still find each other.
#include "platform/host/single_instance.h"

#include <SDL_error.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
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

// Makes one directory for this user alone. mkdir's mode is cut by the umask, and a strict
// one (0177, say) would leave the owner unable to enter it or write in it, and so would every
// later start find it: the mode is set again once it is made. 0, or what kept it from being
// made.
int makeOneForUserAlone(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0) {
    return errno;
  }
  return chmod(path.c_str(), 0700) == 0 ? 0 : errno;
}

// Makes the directory for this user alone, and whatever is missing above it (as with a fresh
// home's cache directory). 0, or what kept it from being made.
int makeForUserAlone(const std::string& path) {
  const int error = makeOneForUserAlone(path);
  if (error != ENOENT) {
    return error;
  }
  const int parentError = makeForUserAlone(parentOf(path));
  if (parentError != 0 && parentError != EEXIST) {
    return parentError;
  }
  return makeOneForUserAlone(path);
}

// A directory of this user's that nobody else may enter but whose owner lacks some of read,
// write and search (left so by a start under a strict umask) is given them back when it is the
// game's own (the login manager's runtime directory is not): nobody else can have put anything
// in it. What counts is the directory `directory` holds: the path's mode is changed, then the
// descriptor's is read again. An empty string, or why it cannot be used.
std::string giveTheOwnerEveryRight(int directory, const LockPlace& place, struct stat& info) {
  if ((info.st_mode & S_IRWXU) == S_IRWXU) {
    return "";
  }
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 0777));
  if (!place.madeWhenMissing) {
    return std::string("mode ") + mode + ", not the game's to mend";
  }
  if (chmod(place.directory.c_str(), 0700) != 0 || fstat(directory, &info) != 0) {
    return std::string("mode ") + mode + ", which cannot be mended: " + std::strerror(errno);
  }
  return (info.st_mode & 0777) == 0700 ? "" : std::string("mode ") + mode + ", which stayed";
}

// Opens the place's directory without following a symlink at its last component, first
// making it when it is the game's to make. It is kept only when it is a real directory of
// this user's that nobody else can write to. -1 with `why` filled otherwise.
int openPrivateDirectory(const LockPlace& place, std::string& why) {
  // What kept the directory from being made, if anything did: no permission or a read-only
  // file system says more than the "no such directory" that opening it would then say.
  const int makeError = place.madeWhenMissing ? makeForUserAlone(place.directory) : 0;
  if (makeError != 0 && makeError != EEXIST) {
    why = std::string("cannot be made: ") + std::strerror(makeError);
    return -1;
  }
  // O_PATH: a directory its owner may not read (mode 0000) is still opened, to be mended.
  const int directory =
      open(place.directory.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (directory < 0) {
    why = std::strerror(errno);
    return -1;
  }
  struct stat info {};
  if (fstat(directory, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
      (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    close(directory);
    why = "not a directory of this user's alone";
    return -1;
  }
  why = giveTheOwnerEveryRight(directory, place, info);
  if (!why.empty()) {
    close(directory);
    return -1;
  }
  return directory;
}

// How taking the lock in one place of the user's own went.
enum class PlaceOutcome {
  kTaken,
  kHeldByAnother,
  // No copy can hold a lock here: the lock file is missing and cannot be made (a read-only
  // home, a full disk), or the file system has no locks (NFS without its lock daemon).
  kUnusable,
  // Something is wrong in a directory only this user can write to (a symlink as lock file):
  // running without it would let a second copy run beside one that locked it.
  kBroken,
};

bool lockFileIsMissing(int directory) {
  struct stat info {};
  return fstatat(directory, kLockFileName, &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

// Opens the lock file, made when missing, and gives it mode 0600 whatever the umask: one made
// under a strict umask (0477, say) would keep every later start from opening it. One left so
// by an earlier start is mended too: in a directory of this user's alone nobody else can have
// put it there.
int openLockFile(int directory) {
  constexpr int kFlags = O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
  int lockFile = openat(directory, kLockFileName, kFlags, 0600);
  if (lockFile < 0 && errno == EACCES) {
    if (fchmodat(directory, kLockFileName, 0600, 0) != 0) {
      errno = EACCES;  // what kept the file from opening, not what kept it from being mended
      return -1;
    }
    lockFile = openat(directory, kLockFileName, kFlags, 0600);
  }
  struct stat info {};
  if (lockFile >= 0 && fstat(lockFile, &info) == 0 && (info.st_mode & 0777) != 0600) {
    // On a read-only file system the mode stays as it is: the file opened, so the lock serves.
    static_cast<void>(fchmod(lockFile, 0600));
  }
  return lockFile;
}

// The file is opened for reading, since flock needs no more, so a lock file that is there
// serves on a read-only file system too. It is never unlinked: removing it while another copy
// waits to open it would let two copies lock two different files of the same name.
PlaceOutcome lockFileIn(int directory, int& heldDescriptor, std::string& why) {
  const int lockFile = openLockFile(directory);
  if (lockFile < 0) {
    const int error = errno;
    why = std::string(kLockFileName) + ": " + std::strerror(error);
    // A lock file that is not there is held by nobody, whatever kept it from being made.
    return lockFileIsMissing(directory) ? PlaceOutcome::kUnusable : PlaceOutcome::kBroken;
  }
  if (flock(lockFile, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(lockFile);
    if (error == EWOULDBLOCK) {
      return PlaceOutcome::kHeldByAnother;
    }
    why = std::string(kLockFileName) + ": " + std::strerror(error);
    return error == ENOLCK ? PlaceOutcome::kUnusable : PlaceOutcome::kBroken;
  }
  heldDescriptor = lockFile;
  return PlaceOutcome::kTaken;
}

void closeAll(std::vector<int>& descriptors) {
  for (const int descriptor : descriptors) {
    close(descriptor);
  }
  descriptors.clear();
}

// A host name as one directory's name: nothing that could leave the directory or hide it.
std::string directoryNameFor(const char* hostName) {
  std::string name = hostName != nullptr ? hostName : "";
  for (char& character : name) {
    const bool safe = (character >= 'a' && character <= 'z') ||
                      (character >= 'A' && character <= 'Z') ||
                      (character >= '0' && character <= '9') || character == '-' ||
                      character == '_' || character == '.';
    character = safe ? character : '_';
  }
  if (name.empty() || name[0] == '.') {
    name.insert(0, "_");
  }
  return name;
}

}  // namespace

// /tmp, not $TMPDIR: the temporary directory every session of the user shares. Anyone may
// create the name there first; the login manager's runtime directory and the home
// directory's cache, which nobody else can make or reach, are then the places both copies
// still share. The home may be shared by several machines (NFS), where a lock would hold
// across them or not be had at all: its lock is this machine's, named by its host.
std::vector<LockPlace> lockPlacesFor(uid_t user, const char* accountHome, const char* hostName) {
  std::vector<LockPlace> places{{"/tmp/quillmoor-" + std::to_string(user), true},
                                {"/run/user/" + std::to_string(user), false}};
  if (accountHome != nullptr && accountHome[0] == '/') {
    places.push_back(
        {std::string(accountHome) + "/.cache/quillmoor/" + directoryNameFor(hostName), true});
  }
  return places;
}

LockOutcome lockInEveryPrivateDirectory(const std::vector<LockPlace>& places,
                                        std::vector<int>& heldDescriptors) {
  std::string failures;
  for (const LockPlace& place : places) {
    std::string why;
    const int directory = openPrivateDirectory(place, why);
    PlaceOutcome outcome = PlaceOutcome::kUnusable;
    if (directory >= 0) {
      int lockFile = -1;
      outcome = lockFileIn(directory, lockFile, why);
      close(directory);
      if (outcome == PlaceOutcome::kTaken) {
        heldDescriptors.push_back(lockFile);
        continue;
      }
    }
    if (outcome == PlaceOutcome::kHeldByAnother) {
      closeAll(heldDescriptors);
      return LockOutcome::kAnotherCopyRuns;
    }
    failures.append(failures.empty() ? "" : "; ").append(place.directory).append(": ").append(why);
    if (outcome == PlaceOutcome::kBroken) {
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
    const std::vector<std::string>& chosen = placesChosenForTests();
    std::vector<LockPlace> places(chosen.size());
    std::transform(chosen.begin(), chosen.end(), places.begin(), [](const std::string& directory) {
      return LockPlace{directory, true};
    });
    return lockInEveryPrivateDirectory(places, heldLockDescriptors);
  }
  const passwd* account = getpwuid(geteuid());
  utsname machine{};
  return lockInEveryPrivateDirectory(
      lockPlacesFor(geteuid(), account != nullptr ? account->pw_dir : nullptr,
                    uname(&machine) == 0 ? machine.nodename : nullptr),
      heldLockDescriptors);
}

void releaseSingleInstanceLock() {
  closeAll(heldLockDescriptors);
}

}  // namespace platform
