# Fails when the binary given as GAME names an environment variable of the game's own: the
# shipped game has no settings, and test builds move its lock only through the test game.
file(STRINGS "${GAME}" names REGEX "QUILLMOOR_[A-Z_]+")
if(names)
  message(FATAL_ERROR "${GAME} names a variable of the game's own: ${names}")
endif()
