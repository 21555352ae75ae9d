# What the browser build adds to the game target: a page (web/shell.html, which takes in the
# page's own scripts, web/*.js, so that it lays itself out before any download), its script
# and WebAssembly, and the six images preloaded into the page's file system at 01_Images/,
# where the game looks for them.

# The images as the download holds them: each packed again (web/pack_image.sh, which checks
# that the pixels stay the same) whenever it changes, and the game linked again with them,
# since the link is what bundles them.
file(GLOB QUILLMOOR_IMAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/01_Images/*.png)
set(QUILLMOOR_WEB_IMAGES_DIR ${CMAKE_BINARY_DIR}/web-images)
set(QUILLMOOR_WEB_IMAGES)
foreach(image ${QUILLMOOR_IMAGES})
  get_filename_component(name ${image} NAME)
  set(packed ${QUILLMOOR_WEB_IMAGES_DIR}/${name})
  add_custom_command(OUTPUT ${packed}
                     COMMAND ${CMAKE_SOURCE_DIR}/web/pack_image.sh ${image} ${packed}
                     DEPENDS ${image} ${CMAKE_SOURCE_DIR}/web/pack_image.sh VERBATIM)
  list(APPEND QUILLMOOR_WEB_IMAGES ${packed})
  # Each by name, so that an image no longer in 01_Images/ is no longer bundled either. The
  # title screen's picture is not: the page carries it as its first picture
  # (web/first_picture.py) and hands its file to the game.
  if(NOT name STREQUAL "title_back.png")
    target_link_options(quillmoor PRIVATE "SHELL:--preload-file ${packed}@/01_Images/${name}")
  endif()
endforeach()
add_custom_target(quillmoor_web_images DEPENDS ${QUILLMOOR_WEB_IMAGES})
add_dependencies(quillmoor quillmoor_web_images)
set_target_properties(quillmoor PROPERTIES SUFFIX ".html")
set(QUILLMOOR_WEB_DIR ${CMAKE_SOURCE_DIR}/web)
target_link_options(quillmoor PRIVATE
  # Every byte is downloaded before the first frame: the smallest code, not the fastest (the
  # game's own work per frame is tiny next to the browser's).
  -Oz
  # The frame loop stays a loop: it sleeps through the browser's event loop at each frame,
  # while paused, and once at the start for the single-copy lock. Only the functions on those
  # direct call chains are rewritten to sleep, found by the linker's own analysis: no sleep
  # is reached through a function pointer or a virtual call.
  -sASYNCIFY
  -sASYNCIFY_IGNORE_INDIRECT=1
  # SDL's own sleeps (in SDL_Delay and after each present) are turned off by the frame wait's
  # SDL_HINT_EMSCRIPTEN_ASYNCIFY before the first frame, so nothing that calls them needs
  # rewriting: that was most of the program.
  -sASYNCIFY_REMOVE=SDL_Delay,Emscripten_GLES_SwapWindow,Emscripten_UpdateWindowFramebuffer
  # Runs the page's exit handler with the game's status.
  -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  # The page stays as written (its minifier is not part of Debian's emscripten).
  -sMINIFY_HTML=0
  "SHELL:--shell-file ${QUILLMOOR_WEB_DIR}/shell.html")
file(GLOB QUILLMOOR_WEB_PAGE CONFIGURE_DEPENDS ${QUILLMOOR_WEB_DIR}/shell.html
     ${QUILLMOOR_WEB_DIR}/*.js)
set_property(TARGET quillmoor APPEND PROPERTY LINK_DEPENDS ${QUILLMOOR_WEB_PAGE}
                                                         ${QUILLMOOR_WEB_IMAGES})
