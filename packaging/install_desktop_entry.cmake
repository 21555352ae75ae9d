# Install step for the menu entry: written once the final prefix is known, so that it names
# the launcher and the game's working directory where they really end up.
set(QUILLMOOR_LAUNCHER "${CMAKE_INSTALL_PREFIX}/${QUILLMOOR_LAUNCHER_DIR}/quillmoor")
set(QUILLMOOR_DATA_DIR "${CMAKE_INSTALL_PREFIX}/${QUILLMOOR_DATADIR}/quillmoor")
# Exec= is parsed like a command line: refuse paths that would need quoting there rather
# than write an entry that starts nothing.
if(NOT QUILLMOOR_LAUNCHER MATCHES "^/[A-Za-z0-9_./+-]+$")
  message(FATAL_ERROR "The menu entry needs an absolute install prefix made of letters, "
                      "digits and _./+- only; got ${CMAKE_INSTALL_PREFIX}")
endif()

set(entry
    "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${QUILLMOOR_DATADIR}/applications/quillmoor.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${QUILLMOOR_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
