// Linux host; may use POSIX.
// Where the single-copy lock lives on Linux, and taking it there: apart from the hook, so
// that tests can lay those places out in directories of their own.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/host/host.h"

namespace platform {

// The directories the lock may live in, best first, for the user with this id and the home
// directory their account names (null when it names none). Nothing else goes in, so every
// copy a user starts looks in the same places, whatever its environment says.
std::vector<std::string> lockDirectoriesFor(uid_t user, const char* accountHome);

// Locks the lock file in the first of `directories` that is, or can be made, a directory of
// this user's that nobody else may write to; any other is passed over, so another user can
// neither take the lock nor keep the game from starting. On kTaken, `heldDescriptor` is the
// open lock file; on kCannotLock, SDL_GetError() names each place and why it failed.
LockOutcome lockInFirstPrivateDirectory(const std::vector<std::string>& directories,
                                        int& heldDescriptor);

}  // namespace platform
