// Writing a Canvas as a PNG file that is the same bytes every time it is written.
#pragma once

#include <string>

#include "canvas.h"

enum class PngAlpha { kOpaque, kKeep };

// kOpaque stores RGB only (the picture must be opaque); kKeep stores RGBA. Returns false
// and prints why when the file cannot be written.
bool writePng(const Canvas& canvas, const std::string& path, PngAlpha alpha);
