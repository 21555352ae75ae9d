# What the Windows build adds to the game target: a GUI program that opens no console and
# ships as one .exe with no DLL beside it.

# The GUI subsystem: Windows starts the game without a console window. mingw's start-up
# code for GUI programs still enters through the game's own main(), so SDL's replacement
# entry (SDL2main) is not needed and main.cpp stays free of SDL.
set_target_properties(quillmoor PROPERTIES WIN32_EXECUTABLE ON)

# libgcc, libstdc++ and winpthread go into the .exe together with SDL; the release .exe
# leaves its symbols behind, which would otherwise be most of its size.
target_link_options(quillmoor PRIVATE -static $<$<CONFIG:Release>:-s>)

# The Windows layer's checks under Wine (scripts/test-windows.sh).
add_subdirectory(${PROJECT_SOURCE_DIR}/tests/windows ${CMAKE_BINARY_DIR}/windows-checks)
