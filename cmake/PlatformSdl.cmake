# The SDL2 + SDL2_image implementation of platform/platform.h.
find_package(SDL2 REQUIRED)
find_package(SDL2_image REQUIRED)

set(QUILLMOOR_PLATFORM_DIR ${QUILLMOOR_SOURCE_DIR}/platform)
add_library(quillmoor_platform_sdl STATIC
  ${QUILLMOOR_PLATFORM_DIR}/platform_sdl.cpp
  ${QUILLMOOR_PLATFORM_DIR}/frame_pacer.cpp
  ${QUILLMOOR_PLATFORM_DIR}/frame_record.cpp
  ${QUILLMOOR_PLATFORM_DIR}/os_key_codes.cpp
  ${QUILLMOOR_PLATFORM_DIR}/pad_stick.cpp
  ${QUILLMOOR_PLATFORM_DIR}/png_header.cpp
  ${QUILLMOOR_PLATFORM_DIR}/quiet_standard_error.cpp
  ${QUILLMOOR_PLATFORM_DIR}/sdl_gamepads.cpp
  ${QUILLMOOR_PLATFORM_DIR}/sdl_keyboard.cpp
  ${QUILLMOOR_PLATFORM_DIR}/sdl_keymap.cpp
)
if(WIN32)
  target_sources(quillmoor_platform_sdl PRIVATE
    ${QUILLMOOR_PLATFORM_DIR}/single_instance_windows.cpp
    ${QUILLMOOR_PLATFORM_DIR}/held_keys_windows.cpp
  )
else()
  target_sources(quillmoor_platform_sdl PRIVATE
    ${QUILLMOOR_PLATFORM_DIR}/single_instance_posix.cpp
    ${QUILLMOOR_PLATFORM_DIR}/held_keys_x11.cpp
  )
  # Keys held while the window was away are read from the X server itself.
  find_package(X11 REQUIRED)
  target_link_libraries(quillmoor_platform_sdl PRIVATE X11::X11)
endif()
target_include_directories(quillmoor_platform_sdl PUBLIC ${QUILLMOOR_SOURCE_DIR})
target_link_libraries(quillmoor_platform_sdl PUBLIC SDL2::SDL2 SDL2_image::SDL2_image)
