# Read by CPack once per package kind. The tarball is relocatable: it takes the game and the
# bin/ launcher, and leaves out the menu component, whose entry names absolute paths that
# only the .deb, installed at a fixed prefix, can promise.
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_QUILLMOOR_TARBALL_PROJECTS}")
endif()
