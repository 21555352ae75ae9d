// Paints the game's six images and writes them as PNG files into the given folder.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <string>

#include "backgrounds.h"
#include "cells.h"
#include "fonts.h"
#include "pngfile.h"
#include "protagonist.h"

namespace {

// Checks the command line and the font files, starts SDL2_ttf, then paints the pictures in memory
// and saves them as it goes. The font check only opens files, so it can run before the library
// starts. Painting loads fonts, so it has to happen between TTF_Init and TTF_Quit.
bool fontsPresent() {
  for (const char* file : {kDisplayFontFile, kLabelFontFile}) {
    if (std::FILE* font = std::fopen(file, "rb")) {
      std::fclose(font);
    } else {
      std::fprintf(stderr, "imagegen: font %s is missing (Debian: fonts-dejavu-core)\n", file);
      return false;
    }
  }
  return true;
}

bool writeAll(const std::string& folder) {
  // Painted once and shared: the conquest screen and the protagonist take their grass from the
  // same canvas that becomes move_area.png.
  const Canvas moveArea = paintMoveArea();
  const Canvas notMoveArea = paintNotMoveArea();
  // The && chain stops at the first failed write; later pictures are not painted, while files
  // already written stay.
  return writePng(paintTitleBack(), folder + "/title_back.png", PngAlpha::kOpaque) &&
         writePng(paintConquestBack(moveArea, notMoveArea), folder + "/conquest_back.png",
                  PngAlpha::kOpaque) &&
         writePng(paintTerminalBack(), folder + "/terminal_back.png", PngAlpha::kOpaque) &&
         writePng(moveArea, folder + "/move_area.png", PngAlpha::kOpaque) &&
         writePng(notMoveArea, folder + "/not_move_area.png", PngAlpha::kOpaque) &&
         writePng(paintProtagonist(moveArea), folder + "/protagonist_front.png", PngAlpha::kKeep);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  if (!fontsPresent()) {
    return 1;
  }
  if (TTF_Init() != 0) {
    std::fprintf(stderr, "imagegen: cannot start SDL2_ttf: %s\n", TTF_GetError());
    return 1;
  }
  const bool written = writeAll(argv[1]);
  TTF_Quit();
  return written ? 0 : 1;
}
