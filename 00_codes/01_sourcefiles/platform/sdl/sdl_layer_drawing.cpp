// Every host; may use SDL.
// The SDL layer's drawing: the back buffer, images decoded into textures (and decoded again
// when the drawing device lost them), and presenting.
// A frame that draws just what the picture on screen shows costs no drawing: its draws are
// held back while they repeat the shown frame's, and if the frame ends so, it only waits.
#include <SDL.h>
#include <SDL_image.h>

#include <optional>

#include "platform/host/drawing_device.h"
#include "platform/host/frame_wait.h"
#include "platform/host/start_steps.h"
#include "platform/sdl/png_header.h"
#include "platform/sdl/quiet_standard_error.h"
#include "platform/sdl/sdl_layer.h"

namespace platform {
namespace {

// The software renderer states no texture limit and would take a picture of gigabytes; it
// gets the limit common desktop GPUs have, which is far beyond any picture this game draws.
constexpr int kFallbackMaxTextureSide = 16384;

}  // namespace

void SdlLayer::drawToBackBuffer() {
  SDL_SetRenderTarget(renderer_, nullptr);
}

void SdlLayer::clearScreen() {
  frames_.startFrame();
  if (hostDrawingDeviceCameBack()) {
    remakeRenderer();
  }
  if (hostSpoiledPicture()) {
    spoilPicture();
  }
  holdingDraws_ = !pictureSpoiled_;
  if (!holdingDraws_) {
    paintBlack();
  }
}

void SdlLayer::presentFrame() {
  if (holdingDraws_ && frames_.drawingEqualsShown() && mayWaitWithoutPresenting()) {
    holdingDraws_ = false;
    waitWithoutPresenting();
    return;
  }
  if (holdingDraws_) {
    drawHeldDraws();
  }
  frames_.frameShown();
  presentAndWait(renderer_);
  // A present the device dropped leaves the picture as it was: the next frame tries again.
  pictureSpoiled_ = presentMayNotHaveShown(renderer_);
}

int SdlLayer::loadImage(const char* path, bool quietDecoder) {
  quietDecoder_ = quietDecoder;
  Image image{nullptr, 0, 0, path};
  image.texture = textureFromFile(path, image.width, image.height);
  if (image.texture == nullptr) {
    return -1;
  }
  images_.push_back(image);
  return static_cast<int>(images_.size()) - 1;
}

SDL_Texture* SdlLayer::texture(int handle) const {
  return handle >= 0 && handle < static_cast<int>(images_.size()) ? images_[handle].texture
                                                                  : nullptr;
}

SDL_Texture* SdlLayer::textureFromFile(const char* path, int& width, int& height) const {
  SDL_RWops* file = SDL_RWFromFile(path, "rb");
  if (file == nullptr) {
    return nullptr;
  }
  std::uint8_t prefix[kPngSizePrefixBytes];
  const std::size_t prefixBytes = SDL_RWread(file, prefix, 1, sizeof prefix);
  const std::optional<ImageSize> pngSize = readPngSize(prefix, prefixBytes);
  if ((pngSize && !fitsInTexture(pngSize->width, pngSize->height)) ||
      SDL_RWseek(file, 0, RW_SEEK_SET) != 0) {
    SDL_RWclose(file);
    return nullptr;
  }
  // Each image is decoded in a step of the start of its own.
  betweenStartSteps();
  SDL_Surface* surface = nullptr;
  {
    // The PNG decoder prints its complaints about a broken file itself.
    const QuietStandardError quiet(quietDecoder_);
    surface = IMG_Load_RW(file, 1);
  }
  if (surface == nullptr) {
    return nullptr;
  }
  SDL_Texture* made = nullptr;
  if (fitsInTexture(surface->w, surface->h)) {
    made = SDL_CreateTextureFromSurface(renderer_, surface);
  }
  width = surface->w;
  height = surface->h;
  SDL_FreeSurface(surface);
  if (made != nullptr) {
    // Pixel art: never smooth, even if something scales it one day.
    SDL_SetTextureScaleMode(made, SDL_ScaleModeNearest);
  }
  return made;
}

void SdlLayer::remakeTextures() {
  for (Image& image : images_) {
    if (image.texture != nullptr) {
      SDL_DestroyTexture(image.texture);
    }
    image.texture = textureFromFile(image.path.c_str(), image.width, image.height);
    if (image.texture == nullptr) {
      SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                   "Cannot make the image %s again after the drawing device was reset",
                   image.path.c_str());
    }
  }
  spoilPicture();
}

void SdlLayer::drawImage(int x, int y, int handle, int transparencyFlag) {
  if (handle < 0 || handle >= static_cast<int>(images_.size())) {
    return;
  }
  const RecordedDraw recorded{x, y, handle, transparencyFlag};
  frames_.record(recorded);
  if (!holdingDraws_) {
    draw(recorded);
  } else if (!frames_.drawingBeginsAsShown()) {
    drawHeldDraws();
  }
}

void SdlLayer::readTextureLimits() {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  maxTextureWidth_ = info.max_texture_width > 0 ? info.max_texture_width : kFallbackMaxTextureSide;
  maxTextureHeight_ =
      info.max_texture_height > 0 ? info.max_texture_height : kFallbackMaxTextureSide;
}

bool SdlLayer::fitsInTexture(std::uint32_t width, std::uint32_t height) const {
  return width <= static_cast<std::uint32_t>(maxTextureWidth_) &&
         height <= static_cast<std::uint32_t>(maxTextureHeight_);
}

void SdlLayer::paintBlack() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(renderer_);
}

void SdlLayer::draw(const RecordedDraw& recorded) {
  const Image& image = images_[recorded.handle];
  if (image.texture == nullptr) {
    return;
  }
  // Opaque means the stored colour of every pixel, transparent ones too, replaces the
  // target; RGBA textures blend unless told otherwise.
  SDL_SetTextureBlendMode(
      image.texture, recorded.transparencyFlag == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  const SDL_Rect destination{recorded.x, recorded.y, image.width, image.height};
  SDL_RenderCopy(renderer_, image.texture, nullptr, &destination);
}

// The frame has turned out to differ from the shown one: it is drawn after all, from the
// cleared back buffer up to the draw just made, and the rest as they come.
void SdlLayer::drawHeldDraws() {
  holdingDraws_ = false;
  paintBlack();
  for (const RecordedDraw& recorded : frames_.drawing()) {
    draw(recorded);
  }
}

// A paused game runs no frame, yet a part of its window that another window uncovers must
// show the picture again: the last frame's draws, presented without waiting for a frame time.
void SdlLayer::showLastFrameAgain() {
  paintBlack();
  for (const RecordedDraw& recorded : frames_.shown()) {
    draw(recorded);
  }
  SDL_RenderPresent(renderer_);
}

}  // namespace platform
