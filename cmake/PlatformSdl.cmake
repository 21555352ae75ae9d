# The SDL2 + SDL2_image implementation of platform/platform.h. Where hosts differ (how a frame
# waits, how the paused game sleeps, the single-copy lock, the keys held across activation)
# the build picks that host's file.
find_package(SDL2 REQUIRED)
find_package(SDL2_image REQUIRED)
# Our own Windows and browser builds of SDL2_image are static only, and its package then
# names only the -static target; the layer links the plain name on every system.
if(NOT TARGET SDL2_image::SDL2_image)
  add_library(SDL2_image::SDL2_image ALIAS SDL2_image::SDL2_image-static)
endif()

set(QUILLMOOR_PLATFORM_DIR ${QUILLMOOR_SOURCE_DIR}/platform)
add_library(quillmoor_platform_sdl STATIC
  ${QUILLMOOR_PLATFORM_DIR}/platform_sdl.cpp
  ${QUILLMOOR_PLATFORM_DIR}/frame_record.cpp
  ${QUILLMOOR_PLATFORM_DIR}/os_key_codes.cpp
  ${QUILLMOOR_PLATFORM_DIR}/pad_stick.cpp
  ${QUILLMOOR_PLATFORM_DIR}/png_header.cpp
  ${QUILLMOOR_PLATFORM_DIR}/quiet_standard_error.cpp
  ${QUILLMOOR_PLATFORM_DIR}/sdl_gamepads.cpp
  ${QUILLMOOR_PLATFORM_DIR}/sdl_keyboard.cpp
  ${QUILLMOOR_PLATFORM_DIR}/sdl_keymap.cpp
)
if(EMSCRIPTEN)
  set(QUILLMOOR_HOST_SOURCES frame_wait_browser.cpp pause_wait_browser.cpp
    single_instance_browser.cpp held_keys_browser.cpp)
else()
  set(QUILLMOOR_HOST_SOURCES frame_wait_desktop.cpp frame_pacer.cpp pause_wait_desktop.cpp)
  if(WIN32)
    list(APPEND QUILLMOOR_HOST_SOURCES single_instance_windows.cpp held_keys_windows.cpp)
  else()
    list(APPEND QUILLMOOR_HOST_SOURCES single_instance_posix.cpp held_keys_x11.cpp)
    # Keys held while the window was away are read from the X server itself.
    find_package(X11 REQUIRED)
    target_link_libraries(quillmoor_platform_sdl PRIVATE X11::X11)
  endif()
endif()
list(TRANSFORM QUILLMOOR_HOST_SOURCES PREPEND ${QUILLMOOR_PLATFORM_DIR}/)
target_sources(quillmoor_platform_sdl PRIVATE ${QUILLMOOR_HOST_SOURCES})
target_include_directories(quillmoor_platform_sdl PUBLIC ${QUILLMOOR_SOURCE_DIR})
target_link_libraries(quillmoor_platform_sdl PUBLIC SDL2::SDL2 SDL2_image::SDL2_image)
