// The only door from the game to the machine: window, frame pacing, keys and images.
// platform_sdl.cpp implements it for the shipped game; the unit tests link a scripted
// stand-in instead. Nothing else in the game talks to SDL.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// Key codes are DirectInput keyboard scan codes: the set-1 scan byte, plus 0x80 for
// E0-extended keys (so Return is 0x1C and the cursor Up key 0xC8).
constexpr int kKeyCodeCount = 256;
using KeySnapshot = std::array<std::uint8_t, kKeyCodeCount>;

// Start-up settings; each is only stored until start() opens the window.
void setWindowTitle(const char* title);  // copied, at most 255 bytes kept
void setWindowed(bool windowed);
void setScreenMode(int width, int height, int colourDepth, int refreshRate);
void setLogging(bool enabled);  // the layer never writes a file, whatever this says

// Opens the window and the renderer. 0 on success; -1 when anything is missing,
// including when another copy of the game already runs. On -1 nothing stays open.
int start();
// Releases every image, the renderer and the window.
void stop();

// All drawing goes to the back buffer; it becomes visible at presentFrame().
void drawToBackBuffer();

// Handles the window's events. 0 while the game may go on, -1 once the window has been
// closed or a quit was asked for. While the window is minimised or out of focus this
// waits (asleep) until it is active again or closed.
int pumpEvents();

// A code is down while the keyboard or any game controller holds it: a pad's D-pad and
// left stick are the arrows, its south face button and Start are Return, Back is Escape.
bool isKeyDown(int keyCode);
// Fills every entry: 1 for a key that is down, 0 for a key that is up.
void readKeyboard(KeySnapshot& snapshot);

void clearScreen();  // whole back buffer to black
// Shows the back buffer and waits for the display's next refresh.
void presentFrame();

// Decodes an image file (PNG among others) at once. A handle >= 0, or -1 on any failure.
int loadImage(const char* path);
// Draws the whole image at its own size with its top-left corner at (x, y).
// transparencyFlag 0: opaque, the alpha channel is ignored. An invalid handle draws nothing.
void drawImage(int x, int y, int handle, int transparencyFlag);

}  // namespace platform
