// Test-side only. The game's own single-copy lock places for the user a test runs as: covered
// for a test process and what it starts, so that a copy of the game the player has open (which
// holds them) neither refuses the test's copies nor is refused by them; or, where they cannot be
// covered, the copies that hold them named.
#pragma once

#include <string>
#include <vector>

#include "platform/host/linux/lock_places.h"

namespace ownlockplaces {

// The places the game locks in for this process's user, as the game itself finds them.
std::vector<platform::LockPlace> gamesOwnPlaces();

// Gives this process a mount namespace of its own (nothing it mounts outlives it or is seen
// elsewhere). Needs root; false, with errno set, when refused.
bool inMountNamespaceOfItsOwn();

// In a mount namespace of this process's own, covers each of the game's places there is (or
// that the game would make) with an empty file system of the user's alone, which only this
// process and what it starts see. Needs root; false, with errno set, when refused.
bool coverGamesOwnPlaces();

// Each process holding the lock in one of the game's places, as "pid N (COMMAND LINE) holds
// PATH"; empty when none does. Read from /proc/locks: nothing is locked to find out.
std::vector<std::string> copiesHoldingTheLock();

}  // namespace ownlockplaces
