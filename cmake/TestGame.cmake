# The game as the test harnesses run it (the end-to-end and robustness tests, the frame
# benchmark, scripts/valgrind-run.sh): the shipped game's own sources and two files more,
# which keep the single-copy lock where the harness says and let it play on a display-less
# video driver where the harness asks. The shipped game itself has no such setting. Included from whichever of tests/, bench/ and the top level comes first.
include_guard(GLOBAL)
add_executable(quillmoor_test_game
  ${QUILLMOOR_SOURCE_DIR}/main.cpp
  ${PROJECT_SOURCE_DIR}/tests/test_game/lock_from_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/test_game/windowless_video_from_environment.cpp
)
target_link_libraries(quillmoor_test_game PRIVATE quillmoor_game quillmoor_platform_sdl)
set_target_properties(quillmoor_test_game PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
