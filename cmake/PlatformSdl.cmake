# The SDL2 + SDL2_image implementation of platform/platform.h: the SDL code every host shares
# (platform/sdl/) and, for what differs between hosts, the folders of the host being built
# (platform/host/<host>/), each implementing the hooks declared in platform/host/host.h.
find_package(SDL2 REQUIRED)
find_package(SDL2_image REQUIRED)
# Our own Windows and browser builds of SDL2_image are static only, and its package then
# names only the -static target; the layer links the plain name on every system.
if(NOT TARGET SDL2_image::SDL2_image)
  add_library(SDL2_image::SDL2_image ALIAS SDL2_image::SDL2_image-static)
endif()

set(QUILLMOOR_PLATFORM_DIR ${QUILLMOOR_SOURCE_DIR}/platform)
if(EMSCRIPTEN)
  set(QUILLMOOR_HOSTS browser posix)
elseif(WIN32)
  set(QUILLMOOR_HOSTS desktop windows)
else()
  set(QUILLMOOR_HOSTS desktop linux posix x11)
endif()

file(GLOB QUILLMOOR_PLATFORM_SOURCES CONFIGURE_DEPENDS ${QUILLMOOR_PLATFORM_DIR}/sdl/*.cpp)
foreach(host IN LISTS QUILLMOOR_HOSTS)
  file(GLOB host_sources CONFIGURE_DEPENDS ${QUILLMOOR_PLATFORM_DIR}/host/${host}/*.cpp)
  list(APPEND QUILLMOOR_PLATFORM_SOURCES ${host_sources})
endforeach()

add_library(quillmoor_platform_sdl STATIC ${QUILLMOOR_PLATFORM_SOURCES})
target_include_directories(quillmoor_platform_sdl PUBLIC ${QUILLMOOR_SOURCE_DIR})
target_link_libraries(quillmoor_platform_sdl PUBLIC SDL2::SDL2 SDL2_image::SDL2_image)
if("x11" IN_LIST QUILLMOOR_HOSTS)
  # Keys held while the window was away are read from the X server itself.
  find_package(X11 REQUIRED)
  target_link_libraries(quillmoor_platform_sdl PRIVATE X11::X11)
endif()
