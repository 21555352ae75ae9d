// The game as the test harnesses run it is the shipped game and this one file: it keeps the
// single-copy lock in the directory QUILLMOOR_TEST_LOCK_DIR names, so that copies under test
// meet each other and never a player's game. The shipped game reads no variable of its own.
#include <cstdlib>

#include "platform/host/linux/lock_places.h"

namespace {

// Made before main() runs, so before the game takes the lock.
struct LockPlacedFromEnvironment {
  LockPlacedFromEnvironment() {
    const char* directory = std::getenv("QUILLMOOR_TEST_LOCK_DIR");
    if (directory != nullptr && directory[0] != '\0') {
      platform::placeLockInForTests({directory});
    }
  }
} const lockPlaced;

}  // namespace
