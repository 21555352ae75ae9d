# What the browser build adds to the game target: a page (web/shell.html, which takes in the
# page's own scripts, web/*.js, so that it lays itself out before any download), its script
# and WebAssembly, and the six images preloaded into the page's file system at 01_Images/,
# where the game looks for them.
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
  "SHELL:--shell-file ${QUILLMOOR_WEB_DIR}/shell.html"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/01_Images@/01_Images")
file(GLOB QUILLMOOR_WEB_PAGE CONFIGURE_DEPENDS ${QUILLMOOR_WEB_DIR}/shell.html
     ${QUILLMOOR_WEB_DIR}/*.js)
set_property(TARGET quillmoor APPEND PROPERTY LINK_DEPENDS ${QUILLMOOR_WEB_PAGE})
