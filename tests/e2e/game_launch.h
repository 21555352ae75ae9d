// How the suite starts the game, taken from its environment, so that the same cases play every
// build a player can get: the built binary (the default), the installed .deb as its menu entry
// starts it, the tarball's launcher, the Windows .exe under Wine, any of them under valgrind.
//
//   QUILLMOOR_E2E_COMMAND    the command, its words split at spaces (default: the built game)
//   QUILLMOOR_E2E_DIRECTORY  where it starts (default: the repository root, with 01_Images)
//   QUILLMOOR_E2E_RESET      a command run to the end before a copy starts while no other copy
//                            of the case runs, so that each starts from a known state (under
//                            Wine: `wineserver -k`, a fresh wineserver for every lone copy)
//   QUILLMOOR_E2E_LIMITS     what the build started this way cannot do, as words from the
//                            list below; a case that needs one of them skips with its reason
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace e2e {

enum class Limit {
  // "no-present-shim": SDL is linked into the program (the .exe), so the present shim
  // preloaded into it sees nothing; frames are counted from the window's X damage instead.
  kNoPresentShim,
  // "own-directory": the command changes to the game's data directory itself (a launcher).
  kOwnDirectory,
  // "wine-keys-at-launch": Wine does not always pass a key already down at launch on to the
  // game before the frame that would act on it.
  kWineKeysAtLaunch,
};

struct GameLaunch {
  std::vector<std::string> command;
  std::string directory;
  std::vector<std::string> resetCommand;  // empty: none
  std::set<Limit> limits;

  bool has(Limit limit) const { return limits.count(limit) > 0; }
  // Why a case that needs what `limit` takes away cannot apply to this build; nothing when it
  // can.
  std::optional<std::string> whyNot(Limit limit) const;
};

// Read once; throws std::invalid_argument on a limit the suite does not know.
const GameLaunch& gameLaunch();

}  // namespace e2e
