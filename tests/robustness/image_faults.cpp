// Good pictures with a pattern that shows any shift or stretch, the ways of breaking them,
// and the screens the game composes from what is left.
#include "image_faults.h"

#include <fstream>
#include <iterator>

#include "game_facts.h"
#include "png_encoder.h"

namespace imagefaults {
namespace {

namespace fs = std::filesystem;

constexpr int kScreenWidth = platform::testing::kScreenWidth;
constexpr int kScreenHeight = platform::testing::kScreenHeight;
constexpr int kTile = facts::kTile;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;
constexpr std::uint32_t kClaimedSide = 30000;

enum FileIndex { kTitle, kConquest, kTerminal, kMoveArea, kNotMoveArea, kProtagonist };

struct Size {
  int width;
  int height;
};
constexpr std::array<Size, kImageFiles> kLayoutSizes = {{
    {kScreenWidth, kScreenHeight},
    {kScreenWidth, kScreenHeight},
    {kScreenWidth, kScreenHeight},
    {kTile, kTile},
    {kTile, kTile},
    {kTile, kTile},
}};

// Every pixel differs from its neighbours and from the same pixel of another file; alpha
// varies too (some pixels fully transparent), which an opaque draw must ignore.
Picture patterned(int index, int width, int height) {
  Picture picture{width, height, std::vector<std::uint32_t>(width * height)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t red = (x * 3 + index * 40) & 0xFF;
      const std::uint32_t green = (y * 5 + index * 70) & 0xFF;
      const std::uint32_t blue = (x * 7 + y * 11 + index * 100) & 0xFF;
      const std::uint32_t alpha = (x + y) % 4 == 0 ? 0 : 0xFF - ((x * y) & 0x7F);
      picture.pixels[y * width + x] = alpha << 24 | red << 16 | green << 8 | blue;
    }
  }
  return picture;
}

std::vector<char> pngBytes(const Picture& picture) {
  pngfixture::PngImage png;
  png.width = picture.width;
  png.height = picture.height;
  png.colourType = pngfixture::ColourType::kRgba;
  png.samples.resize(picture.pixels.size() * 4);
  std::uint16_t* sample = png.samples.data();
  for (std::uint32_t pixel : picture.pixels) {
    for (int shift : {16, 8, 0, 24}) {
      *sample++ = static_cast<std::uint16_t>((pixel >> shift) & 0xFF);
    }
  }
  const std::vector<std::uint8_t> bytes = pngfixture::encode(png);
  return {bytes.begin(), bytes.end()};
}

// What an opaque draw leaves: the stored colour, fully opaque.
std::uint32_t opaque(std::uint32_t pixel) {
  return pixel | kOpaqueBlack;
}

void drawOpaque(Picture& target, const Picture& picture, int left, int top) {
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const int screenX = left + x;
      const int screenY = top + y;
      if (screenX >= 0 && screenX < target.width && screenY >= 0 && screenY < target.height) {
        target.pixels[screenY * target.width + screenX] = opaque(picture.at(x, y));
      }
    }
  }
}

Picture blackScreen() {
  return Picture{kScreenWidth, kScreenHeight,
                 std::vector<std::uint32_t>(kScreenWidth * kScreenHeight, kOpaqueBlack)};
}

}  // namespace

const char* nameOf(Fault fault) {
  switch (fault) {
    case Fault::kNone:
      return "good";
    case Fault::kMissing:
      return "missing";
    case Fault::kEmpty:
      return "empty";
    case Fault::kTruncated:
      return "truncated";
    case Fault::kNotAPng:
      return "not a PNG";
    case Fault::kDirectory:
      return "a directory";
    case Fault::kLarger:
      return "larger than the layout";
    case Fault::kSmaller:
      return "smaller than the layout";
    case Fault::kHugeHeader:
      return "header claims 30000 x 30000";
  }
  return "?";
}

const std::vector<Fault>& allFaults() {
  static const std::vector<Fault> faults = {
      Fault::kMissing,   Fault::kEmpty,  Fault::kTruncated, Fault::kNotAPng,
      Fault::kDirectory, Fault::kLarger, Fault::kSmaller,   Fault::kHugeHeader,
  };
  return faults;
}

const std::array<std::string, kImageFiles>& fileNames() {
  static const std::array<std::string, kImageFiles> names = {
      "title_back.png", "conquest_back.png", "terminal_back.png",
      "move_area.png",  "not_move_area.png", "protagonist_front.png",
  };
  return names;
}

std::vector<char> readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::vector<char>& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
}

std::optional<Picture> writeImage(const fs::path& directory, int index, Fault fault) {
  const fs::path path = directory / fileNames()[index];
  const Size size = kLayoutSizes[index];
  Picture picture = patterned(index, size.width, size.height);
  switch (fault) {
    case Fault::kNone:
      break;
    case Fault::kMissing:
      return std::nullopt;
    case Fault::kEmpty:
      writeFile(path, {});
      return std::nullopt;
    case Fault::kTruncated: {
      const std::vector<char> good = pngBytes(picture);
      writeFile(path, {good.begin(), good.begin() + static_cast<long>(good.size() / 2)});
      return std::nullopt;
    }
    case Fault::kNotAPng: {
      const std::string text = "This is not a picture.\n";
      writeFile(path, {text.begin(), text.end()});
      return std::nullopt;
    }
    case Fault::kDirectory:
      fs::create_directory(path);
      return std::nullopt;
    case Fault::kLarger:
      picture = patterned(index, size.width + 37, size.height + 23);
      break;
    case Fault::kSmaller:
      picture = patterned(index, size.width / 2 + 1, size.height / 3 + 1);
      break;
    case Fault::kHugeHeader: {
      std::vector<char> bytes = pngBytes(picture);
      // IHDR's width and height, big-endian, right after the signature and chunk header.
      for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = static_cast<char>(kClaimedSide >> (24 - 8 * i));
        bytes[20 + i] = static_cast<char>(kClaimedSide >> (24 - 8 * i));
      }
      writeFile(path, bytes);
      return std::nullopt;
    }
  }
  writeFile(path, pngBytes(picture));
  return picture;
}

Screens expectedScreens(const std::array<std::optional<Picture>, kImageFiles>& pictures) {
  const auto draw = [&](Picture& screen, int index, int x, int y) {
    if (pictures[index]) {
      drawOpaque(screen, *pictures[index], x, y);
    }
  };
  Screens screens{blackScreen(), blackScreen(), blackScreen()};
  draw(screens.title, kTitle, 0, 0);
  draw(screens.terminal, kTerminal, 0, 0);
  draw(screens.conquest, kConquest, 0, 0);
  for (int row = 0; row < facts::kGridRows; ++row) {
    for (int column = 0; column < facts::kGridColumns; ++column) {
      const facts::Position at = facts::cellPosition(row, column);
      draw(screens.conquest, facts::isBlocked(row, column) ? kNotMoveArea : kMoveArea, at.x, at.y);
    }
  }
  draw(screens.conquest, kProtagonist, facts::kStart.x, facts::kStart.y);
  return screens;
}

}  // namespace imagefaults
