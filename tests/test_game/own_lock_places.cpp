// Test-side only; Linux: mount namespaces and /proc/locks.
#include "own_lock_places.h"

#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace ownlockplaces {

namespace {

// Makes the directory, and whatever is missing above it, for the user alone.
void makeForUserAlone(const std::string& directory) {
  for (std::size_t slash = directory.find('/', 1); slash != std::string::npos;
       slash = directory.find('/', slash + 1)) {
    mkdir(directory.substr(0, slash).c_str(), 0700);
  }
  mkdir(directory.c_str(), 0700);
}

// What stands at a place the game may lock in: a directory of this user's is covered (a
// missing one the game would make is made first); anything else the game passes over, and
// so would a copy of the player's: nothing to cover.
bool isOursToCover(const platform::LockPlace& place) {
  struct stat info {};
  if (lstat(place.directory.c_str(), &info) != 0) {
    if (!place.madeWhenMissing) {
      return false;  // the login manager made none: the game finds none either
    }
    makeForUserAlone(place.directory);
    return lstat(place.directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

// The command line of process `pid`, its arguments joined by spaces.
std::string commandLineOf(const std::string& pid) {
  std::ifstream file("/proc/" + pid + "/cmdline", std::ios::binary);
  std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  while (!line.empty() && line.back() == '\0') {
    line.pop_back();
  }
  for (char& character : line) {
    character = character == '\0' ? ' ' : character;
  }
  return line.empty() ? "command line unknown" : line;
}

}  // namespace

std::vector<platform::LockPlace> gamesOwnPlaces() {
  const passwd* account = getpwuid(geteuid());
  utsname machine{};
  return platform::lockPlacesFor(geteuid(), account != nullptr ? account->pw_dir : nullptr,
                                 uname(&machine) == 0 ? machine.nodename : nullptr);
}

bool inMountNamespaceOfItsOwn() {
  return unshare(CLONE_NEWNS) == 0 &&
         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool coverGamesOwnPlaces() {
  const std::vector<platform::LockPlace> places = gamesOwnPlaces();
  if (!inMountNamespaceOfItsOwn()) {
    return false;
  }
  for (const platform::LockPlace& place : places) {
    if (isOursToCover(place) &&
        mount("quillmoor-test", place.directory.c_str(), "tmpfs", 0, "mode=0700") != 0) {
      return false;
    }
  }
  return true;
}

std::vector<std::string> copiesHoldingTheLock() {
  std::vector<std::string> holders;
  for (const platform::LockPlace& place : gamesOwnPlaces()) {
    const std::string lockFile = place.directory + "/quillmoor.lock";
    struct stat file {};
    if (lstat(lockFile.c_str(), &file) != 0) {
      continue;
    }
    // "1: FLOCK  ADVISORY  WRITE 4242 08:01:131074 0 EOF"; a waiter's line has "->" after
    // its number.
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
      std::istringstream fields(line);
      std::string number, kind, mode, access, pid, where;
      fields >> number >> kind;
      if (kind == "->") {
        continue;
      }
      fields >> mode >> access >> pid >> where;
      unsigned major = 0, minor = 0;
      unsigned long long inode = 0;
      if (kind == "FLOCK" &&
          std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &inode) == 3 &&
          makedev(major, minor) == file.st_dev && inode == file.st_ino) {
        holders.push_back("pid " + pid + " (" + commandLineOf(pid) + ") holds " + lockFile);
      }
    }
  }
  return holders;
}

}  // namespace ownlockplaces
