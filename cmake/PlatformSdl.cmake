# The SDL2 + SDL2_image implementation of platform/platform.h.
find_package(SDL2 REQUIRED)
find_package(SDL2_image REQUIRED)

add_library(quillmoor_platform_sdl STATIC
  ${QUILLMOOR_SOURCE_DIR}/platform/platform_sdl.cpp
)
target_include_directories(quillmoor_platform_sdl PUBLIC ${QUILLMOOR_SOURCE_DIR})
target_link_libraries(quillmoor_platform_sdl PUBLIC SDL2::SDL2 SDL2_image::SDL2_image)
