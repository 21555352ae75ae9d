// quillmoor_with_own_lock_places COMMAND [ARGUMENT...]: runs COMMAND where the game's own
// single-copy lock places for this user are empty file systems that only COMMAND and what it
// starts see, for the suites that play a build which locks where a player's copy does (the
// .deb, the tarball): a copy the player has open then refuses none of the suite's copies, and
// is refused by none. Needs root for a mount namespace; without one it runs COMMAND only when
// no copy holds the lock, and otherwise stops at once naming each copy that does (exit 1).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "own_lock_places.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s COMMAND [ARGUMENT...]\n", argv[0]);
    return 2;
  }
  if (!ownlockplaces::coverGamesOwnPlaces()) {
    const std::string why = std::strerror(errno);
    const std::vector<std::string> holders = ownlockplaces::copiesHoldingTheLock();
    if (!holders.empty()) {
      std::fprintf(stderr,
                   "The game's single-copy lock places cannot be set apart for the suite (%s: "
                   "that takes a mount namespace, which needs root), and a copy of the game "
                   "holds the lock there: every copy the suite starts would be refused. End "
                   "it first.\n",
                   why.c_str());
      for (const std::string& holder : holders) {
        std::fprintf(stderr, "  %s\n", holder.c_str());
      }
      return 1;
    }
    std::fprintf(stderr,
                 "(the game's single-copy lock places cannot be set apart for the suite: %s; "
                 "no copy of the game holds the lock now, so the suite runs beside them)\n",
                 why.c_str());
  }
  execvp(argv[1], argv + 1);
  std::fprintf(stderr, "%s: cannot run %s: %s\n", argv[0], argv[1], std::strerror(errno));
  return 127;
}
