// The six images the game loads from 01_Images, checked as the game will use them.
#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct Rgba {
  Uint8 r, g, b, a;
};

std::string imagePath(const std::string& name) {
  return std::string(QUILLMOOR_IMAGE_DIR) + "/" + name;
}

// Decodes the file as the game does (SDL2_image), then converts it to RGBA so every pixel
// can be read the same way whatever the file's own format.
Surface loadRgba(const std::string& name) {
  Surface decoded(IMG_Load(imagePath(name).c_str()));
  if (!decoded) {
    ADD_FAILURE() << name << " does not decode: " << IMG_GetError();
    return nullptr;
  }
  Surface converted(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!converted) {
    ADD_FAILURE() << name << " cannot be converted: " << SDL_GetError();
  }
  return converted;
}

Rgba pixelAt(const SDL_Surface* surface, int x, int y) {
  const Uint8* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
  return Rgba{p[0], p[1], p[2], p[3]};
}

enum class Drawn { kOpaqueEverywhere, kSpriteWithAlpha };

struct ImageCase {
  const char* file;
  int width;
  int height;
  Drawn drawn;
};

// Names the case by its file in test output instead of dumping its bytes.
void PrintTo(const ImageCase& image, std::ostream* out) {
  *out << image.file;
}

// The game's image table: three full-screen backgrounds, two grid cells and the sprite.
const ImageCase kImageTable[] = {
    {"title_back.png", 960, 540, Drawn::kOpaqueEverywhere},
    {"conquest_back.png", 960, 540, Drawn::kOpaqueEverywhere},
    {"terminal_back.png", 960, 540, Drawn::kOpaqueEverywhere},
    {"move_area.png", 60, 60, Drawn::kOpaqueEverywhere},
    {"not_move_area.png", 60, 60, Drawn::kOpaqueEverywhere},
    {"protagonist_front.png", 60, 60, Drawn::kSpriteWithAlpha},
};

std::vector<ImageCase> imagesDrawnOpaque() {
  std::vector<ImageCase> opaque;
  for (const ImageCase& image : kImageTable) {
    if (image.drawn == Drawn::kOpaqueEverywhere) {
      opaque.push_back(image);
    }
  }
  return opaque;
}

std::string caseName(const ::testing::TestParamInfo<ImageCase>& info) {
  const std::string file = info.param.file;
  return file.substr(0, file.find('.'));
}

class EachImage : public ::testing::TestWithParam<ImageCase> {};
class EachOpaqueImage : public ::testing::TestWithParam<ImageCase> {};

TEST_P(EachImage, DecodesAtTheSizeItIsDrawnAt) {
  const ImageCase& image = GetParam();
  Surface decoded(IMG_Load(imagePath(image.file).c_str()));
  ASSERT_TRUE(decoded) << image.file << " does not decode: " << IMG_GetError();
  EXPECT_EQ(decoded->w, image.width)
      << image.file << ": expected width " << image.width << ", got " << decoded->w;
  EXPECT_EQ(decoded->h, image.height)
      << image.file << ": expected height " << image.height << ", got " << decoded->h;
}

TEST_P(EachOpaqueImage, HasNoSeeThroughPixel) {
  const ImageCase& image = GetParam();
  const Surface surface = loadRgba(image.file);
  ASSERT_TRUE(surface);
  int seeThrough = 0;
  for (int y = 0; y < surface->h; ++y) {
    for (int x = 0; x < surface->w; ++x) {
      const Rgba pixel = pixelAt(surface.get(), x, y);
      if (pixel.a != 255 && seeThrough++ == 0) {
        ADD_FAILURE() << image.file << " at (" << x << ", " << y << "): expected alpha 255, got "
                      << int{pixel.a};
      }
    }
  }
  EXPECT_EQ(seeThrough, 0) << image.file << ": pixels that are not fully opaque";
}

INSTANTIATE_TEST_SUITE_P(ImageTable, EachImage, ::testing::ValuesIn(kImageTable), caseName);
INSTANTIATE_TEST_SUITE_P(ImageTable, EachOpaqueImage, ::testing::ValuesIn(imagesDrawnOpaque()),
                         caseName);

// The game draws the sprite opaque, so a transparent pixel shows its stored colour. Storing
// the open cell's colour there makes the figure look cut out when it stands on open ground.
TEST(ProtagonistSprite, TransparentPixelsCarryTheOpenCellColourBeneathThem) {
  Surface decoded(IMG_Load(imagePath("protagonist_front.png").c_str()));
  ASSERT_TRUE(decoded);
  EXPECT_NE(decoded->format->Amask, 0u) << "protagonist_front.png lost its alpha channel";

  const Surface sprite = loadRgba("protagonist_front.png");
  const Surface cell = loadRgba("move_area.png");
  ASSERT_TRUE(sprite && cell);
  ASSERT_EQ(sprite->w, cell->w);
  ASSERT_EQ(sprite->h, cell->h);

  int transparent = 0;
  int opaque = 0;
  int mismatched = 0;
  for (int y = 0; y < sprite->h; ++y) {
    for (int x = 0; x < sprite->w; ++x) {
      const Rgba pixel = pixelAt(sprite.get(), x, y);
      if (pixel.a == 255) {
        ++opaque;
      }
      if (pixel.a != 0) {
        continue;
      }
      ++transparent;
      const Rgba under = pixelAt(cell.get(), x, y);
      if ((pixel.r != under.r || pixel.g != under.g || pixel.b != under.b) && mismatched++ == 0) {
        ADD_FAILURE() << "transparent pixel (" << x << ", " << y << "): expected the open cell's "
                      << int{under.r} << "," << int{under.g} << "," << int{under.b} << ", got "
                      << int{pixel.r} << "," << int{pixel.g} << "," << int{pixel.b};
      }
    }
  }
  EXPECT_EQ(mismatched, 0) << "transparent pixels whose colour is not the open cell's";
  EXPECT_GT(transparent, 0) << "expected transparent pixels around the figure, got none";
  EXPECT_GT(opaque, 0) << "expected an opaque figure, got no opaque pixel";
}

// The open and the blocked cell must be told apart at a glance: their average colours lie
// far apart (the distance is in RGB units, 0 to 441).
TEST(GridCells, OpenAndBlockedCellsDifferClearlyInColour) {
  constexpr double kMinimumDistance = 60;
  const Surface open = loadRgba("move_area.png");
  const Surface blocked = loadRgba("not_move_area.png");
  ASSERT_TRUE(open && blocked);
  auto averageOf = [](const SDL_Surface* surface) {
    double sum[3] = {0, 0, 0};
    for (int y = 0; y < surface->h; ++y) {
      for (int x = 0; x < surface->w; ++x) {
        const Rgba pixel = pixelAt(surface, x, y);
        sum[0] += pixel.r;
        sum[1] += pixel.g;
        sum[2] += pixel.b;
      }
    }
    const double count = surface->w * surface->h;
    return std::array<double, 3>{sum[0] / count, sum[1] / count, sum[2] / count};
  };
  const auto a = averageOf(open.get());
  const auto b = averageOf(blocked.get());
  const double distance = std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
  EXPECT_GE(distance, kMinimumDistance)
      << "expected average colours at least " << kMinimumDistance << " apart, got " << distance;
}

}  // namespace
