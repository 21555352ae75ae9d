// Linux host; may use POSIX.
// Where the single-copy lock lives on Linux, and taking it there: apart from the hook, so
// that tests can lay those places out in directories of their own.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/host/single_instance.h"

namespace platform {

// A directory the lock file may go in.
struct LockPlace {
  std::string directory;
  // Made for the user alone when missing, with whatever is missing above it. A place that
  // is not made is used only when someone the user trusts made it: the login manager's
  // runtime directory, which the game must not make in its stead.
  bool madeWhenMissing;
};

// The places the lock may live in, for the user with this id, the home directory their
// account names (null when it names none) and this machine's host name. Nothing else goes
// in, so every copy a user starts on a machine looks in the same places, whatever its
// environment says.
std::vector<LockPlace> lockPlacesFor(uid_t user, const char* accountHome, const char* hostName);

// Locks the lock file in every one of `places` that is, or can be made, a directory of this
// user's that nobody else may write to, and in which a lock can be had; what it makes gets its
// mode (0700, a lock file 0600) whatever the umask, and one of this user's alone that lacks
// some of its owner's rights gets them back; any other place is passed over, so another user can
// neither take the lock nor keep the game from starting. A copy runs only when no place is held by
// another, so a place someone else held at one start and gave up by the next cannot let two copies
// lock two different places. On kTaken, `heldDescriptors` are the open lock files, one per place
// taken; otherwise it is empty, and on kCannotLock SDL_GetError() names each place and why it
// failed.
LockOutcome lockInEveryPrivateDirectory(const std::vector<LockPlace>& places,
                                        std::vector<int>& heldDescriptors);

// For test programs only; the game never calls it, and reads no setting of its own to move
// the lock. The directories acquireSingleInstanceLock() uses from now on instead of the
// user's own (none: the user's own again), each made when missing, so that copies under test
// meet each other and never a player's game. Returns the ones chosen before.
std::vector<std::string> placeLockInForTests(std::vector<std::string> directories);

}  // namespace platform
