// The typefaces the images are lettered in: DejaVu, from Debian's fonts-dejavu-core
// (Bitstream Vera licence; DejaVu's changes are public domain).
#pragma once

constexpr const char* kDisplayFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
constexpr const char* kLabelFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
