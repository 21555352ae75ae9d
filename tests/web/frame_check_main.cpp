// The browser tests' frame checker: compares screenshots of the page's canvas with the frames
// the desktop end-to-end tests compose from the six images, so both suites expect the same.
// Usage: quillmoor_web_frame_check IMAGES_DIRECTORY
// Reads one request a line: SCREENSHOT.png title|terminal|black|conquest [X Y] [play-area]
// ("play-area": only the play area, x 180-660, is compared; the page's touch controls lie
// over the rest.)
// A screenshot of the picture shown at a whole multiple of its size counts as the frame when
// every game pixel is a square of that many screen pixels, all of the same colour.
// Answers one line each: "same", "differ <how>" (the expected frame is then written beside
// the screenshot as SCREENSHOT.expected.png), or "error <why>".
#include <cstdint>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>

#include "expected_screens.h"
#include "frame.h"

namespace {

e2e::Frame expectedFrame(e2e::ExpectedScreens& screens, std::istringstream& request) {
  std::string screen;
  request >> screen;
  if (screen == "title") {
    return screens.title();
  }
  if (screen == "terminal") {
    return screens.terminal();
  }
  if (screen == "black") {
    return e2e::ExpectedScreens::black();
  }
  if (screen == "conquest") {
    int x = 0;
    int y = 0;
    if (request >> x >> y) {
      return screens.conquest(x, y);
    }
    throw std::runtime_error("conquest needs the protagonist's X and Y");
  }
  throw std::runtime_error("no such screen: " + screen);
}

// The part of the picture the game plays in, the grid's columns; the page's touch controls
// lie beside it. (Its coordinates in a difference are counted from its own corner.)
constexpr int kPlayWidth = facts::kGridColumns * facts::kTile;
const e2e::Region kPlayArea{facts::kGridLeft, 0, kPlayWidth, facts::kScreenHeight};

// A pixel no decoded PNG has: its alpha bits are set.
constexpr std::uint32_t kMixedSquare = 0xFF000000u;

// The screenshot brought back to the frame's size where it is a whole multiple of it; each
// square of screen pixels that is not one colour becomes a pixel no frame has.
e2e::Frame backToFrameSize(const e2e::Frame& shot, const e2e::Frame& frame) {
  const int multiple = shot.width / frame.width;
  if (multiple <= 1 || shot.width != frame.width * multiple ||
      shot.height != frame.height * multiple) {
    return shot;
  }
  e2e::Frame shrunk(frame.width, frame.height);
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const std::uint32_t colour = shot.at(x * multiple, y * multiple);
      bool oneColour = true;
      for (int dy = 0; dy < multiple; ++dy) {
        for (int dx = 0; dx < multiple; ++dx) {
          oneColour = oneColour && shot.at(x * multiple + dx, y * multiple + dy) == colour;
        }
      }
      shrunk.at(x, y) = oneColour ? colour : kMixedSquare;
    }
  }
  return shrunk;
}

std::string answer(e2e::ExpectedScreens& screens, const std::string& line) {
  std::istringstream request(line);
  std::string screenshotPath;
  request >> screenshotPath;
  e2e::Frame expected = expectedFrame(screens, request);
  e2e::Frame shot = backToFrameSize(e2e::loadPng(screenshotPath), expected);
  std::string part;
  bool whole = true;
  if (request >> part) {
    if (part != "play-area") {
      throw std::runtime_error("no such part of the picture: " + part);
    }
    // A screenshot of another size is left whole, so that the answer says so.
    if (shot.width == expected.width && shot.height == expected.height) {
      expected = expected.cropped(kPlayArea);
      shot = shot.cropped(kPlayArea);
      whole = false;
    }
  }
  const e2e::FrameDifference difference = e2e::compareFrames(expected, shot);
  if (difference.mismatchedPixels == 0) {
    return "same";
  }
  e2e::savePng(expected, screenshotPath + ".expected.png");
  std::string described = "differ " + difference.describe();
  if (whole && difference.mismatchedPixels > 0 && expected.width == e2e::kScreenWidth) {
    described += " (first " + facts::placeOf(difference.firstX, difference.firstY) + ")";
  }
  return described;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: quillmoor_web_frame_check IMAGES_DIRECTORY\n";
    return 2;
  }
  try {
    e2e::ExpectedScreens screens(argv[1]);
    std::string line;
    while (std::getline(std::cin, line)) {
      try {
        std::cout << answer(screens, line) << std::endl;
      } catch (const std::exception& failure) {
        std::cout << "error " << failure.what() << std::endl;
      }
    }
  } catch (const std::exception& failure) {
    std::cerr << "cannot compose the expected frames: " << failure.what() << '\n';
    return 1;
  }
  return 0;
}
