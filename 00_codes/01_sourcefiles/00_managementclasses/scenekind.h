// The names of the game's screens, as a scene asks for its successor.
#pragma once

#include <cstdint>

// Any value other than the first three asks for no change, like kSceneNone.
enum SceneKind : std::int32_t {
  kSceneTitle = 0,
  kSceneConquest = 1,
  kSceneTerminal = 2,
  kSceneNone = 3,
};
