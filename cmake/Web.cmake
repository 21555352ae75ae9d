# What the browser build adds to the game target: a page (web/shell.html with web/*.js),
# its script and WebAssembly, and the six images preloaded into the page's file system at
# 01_Images/, where the game looks for them.
set_target_properties(quillmoor PROPERTIES SUFFIX ".html")
set(QUILLMOOR_WEB_DIR ${CMAKE_SOURCE_DIR}/web)
target_link_options(quillmoor PRIVATE
  # The frame loop stays a loop: it sleeps through the browser's event loop at each frame.
  -sASYNCIFY
  # Runs the page's exit handler with the game's status.
  -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  # The page stays as written (its minifier is not part of Debian's emscripten).
  -sMINIFY_HTML=0
  "SHELL:--shell-file ${QUILLMOOR_WEB_DIR}/shell.html"
  # The page's scripts: messages and the keyboard, the picture's fit, the touch controls.
  "SHELL:--pre-js ${QUILLMOOR_WEB_DIR}/page.js"
  "SHELL:--pre-js ${QUILLMOOR_WEB_DIR}/fit.js"
  "SHELL:--pre-js ${QUILLMOOR_WEB_DIR}/touch.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/01_Images@/01_Images")
set_property(TARGET quillmoor APPEND PROPERTY LINK_DEPENDS
  ${QUILLMOOR_WEB_DIR}/shell.html ${QUILLMOOR_WEB_DIR}/page.js ${QUILLMOOR_WEB_DIR}/fit.js
  ${QUILLMOOR_WEB_DIR}/touch.js)
