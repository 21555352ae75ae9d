# How Quillmoor is installed and packaged on Linux (tarball and .deb). The game reads 01_Images
# relative to its working directory, so the binary sits out of the way under libexec, the
# images in the data directory, and a launcher on the PATH starts the game from there.
#
# Three install components:
#   game     binary, images, manual page, copyright and changelog: in every package;
#   menu     launcher in games/ (Debian's place for games), menu entry and icons: the
#            .deb and a plain `cmake --install`, both at a fixed prefix;
#   tarball  launcher in bin/: only the relocatable tarball asks for it.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()
include(GNUInstallDirs)

set(QUILLMOOR_PACKAGE_MAINTAINER "Quillmoor developers <quillmoor@example.org>"
    CACHE STRING "Maintainer named in the .deb and its changelog")
set(QUILLMOOR_GAMES_DIR games CACHE STRING "Launcher directory, relative to the prefix")

set(quillmoor_packaging_source ${PROJECT_SOURCE_DIR}/packaging)
set(quillmoor_packaging_build ${PROJECT_BINARY_DIR}/packaging)
set(quillmoor_binary_dir ${CMAKE_INSTALL_LIBEXECDIR}/quillmoor)
set(quillmoor_data_dir ${CMAKE_INSTALL_DATADIR}/quillmoor)
set(quillmoor_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/quillmoor)

install(TARGETS quillmoor RUNTIME DESTINATION ${quillmoor_binary_dir} COMPONENT game)

file(GLOB quillmoor_images CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/01_Images/*.png)
install(FILES ${quillmoor_images} DESTINATION ${quillmoor_data_dir}/01_Images COMPONENT game)

# Debian wants the manual page and the changelog compressed without a timestamp. The
# changelog is dated when CMake configures, or at SOURCE_DATE_EPOCH for a reproducible build.
string(TIMESTAMP QUILLMOOR_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${quillmoor_packaging_source}/quillmoor.6.in
               ${quillmoor_packaging_build}/quillmoor.6 @ONLY)
configure_file(${quillmoor_packaging_source}/changelog.in
               ${quillmoor_packaging_build}/changelog @ONLY)
set(quillmoor_compressed_docs)
foreach(document quillmoor.6 changelog)
  add_custom_command(
    OUTPUT ${quillmoor_packaging_build}/${document}.gz
    COMMAND gzip -9nkf ${document}
    DEPENDS ${quillmoor_packaging_build}/${document}
    WORKING_DIRECTORY ${quillmoor_packaging_build}
    VERBATIM)
  list(APPEND quillmoor_compressed_docs ${quillmoor_packaging_build}/${document}.gz)
endforeach()
install(FILES ${quillmoor_packaging_build}/quillmoor.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
install(FILES ${quillmoor_packaging_build}/changelog.gz ${quillmoor_packaging_source}/copyright
        DESTINATION ${quillmoor_doc_dir} COMPONENT game)

# One launcher per place it can live in, each finding the game relative to itself.
foreach(launcher_place menu tarball)
  if(launcher_place STREQUAL "menu")
    set(launcher_dir ${QUILLMOOR_GAMES_DIR})
    set(exclusion)
  else()
    set(launcher_dir ${CMAKE_INSTALL_BINDIR})
    set(exclusion EXCLUDE_FROM_ALL)
  endif()
  file(RELATIVE_PATH QUILLMOOR_LAUNCHER_TO_DATA /${launcher_dir} /${quillmoor_data_dir})
  file(RELATIVE_PATH QUILLMOOR_LAUNCHER_TO_BINARY
       /${launcher_dir} /${quillmoor_binary_dir}/quillmoor)
  configure_file(${quillmoor_packaging_source}/quillmoor.in
                 ${quillmoor_packaging_build}/${launcher_place}/quillmoor @ONLY)
  install(PROGRAMS ${quillmoor_packaging_build}/${launcher_place}/quillmoor
          DESTINATION ${launcher_dir} COMPONENT ${launcher_place} ${exclusion})
endforeach()

add_executable(quillmoor_icon_maker ${quillmoor_packaging_source}/make_icon.cpp)
target_link_libraries(quillmoor_icon_maker PRIVATE SDL2::SDL2 SDL2_image::SDL2_image)
set(quillmoor_sprite ${PROJECT_SOURCE_DIR}/01_Images/protagonist_front.png)
set(quillmoor_icons)
# The theme sizes that the 60-pixel sprite fills at whole-number enlargements (1, 2 and 4).
foreach(size 64 128 256)
  set(icon ${quillmoor_packaging_build}/quillmoor-${size}.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND quillmoor_icon_maker ${quillmoor_sprite} ${size} ${icon}
    DEPENDS quillmoor_icon_maker ${quillmoor_sprite}
    VERBATIM)
  install(FILES ${icon} RENAME quillmoor.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          COMPONENT menu)
  list(APPEND quillmoor_icons ${icon})
endforeach()
add_custom_target(quillmoor_package_files ALL
                  DEPENDS ${quillmoor_compressed_docs} ${quillmoor_icons})

install(CODE "
  set(QUILLMOOR_DESKTOP_TEMPLATE \"${quillmoor_packaging_source}/quillmoor.desktop.in\")
  set(QUILLMOOR_LAUNCHER_DIR \"${QUILLMOOR_GAMES_DIR}\")
  set(QUILLMOOR_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  include(\"${quillmoor_packaging_source}/install_desktop_entry.cmake\")
" COMPONENT menu)

# The packages, named after the version in project(); scripts/package.sh copies them to dist/.
set(CPACK_PACKAGE_NAME quillmoor)
set(CPACK_PACKAGE_VENDOR "Quillmoor developers")
set(CPACK_PACKAGE_CONTACT "${QUILLMOOR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tile-by-tile conquest game prototype")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${quillmoor_packaging_source}/description.txt)
string(TOLOWER "${CMAKE_SYSTEM_NAME}" quillmoor_system)
set(CPACK_PACKAGE_FILE_NAME
    "quillmoor-${PROJECT_VERSION}-${quillmoor_system}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PROJECT_CONFIG_FILE ${quillmoor_packaging_source}/cpack_per_generator.cmake)
set(CPACK_QUILLMOOR_TARBALL_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};game;/"
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};tarball;/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
