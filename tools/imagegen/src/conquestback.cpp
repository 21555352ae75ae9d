// The conquest screen behind the grid: a gold frame where the grid stands, a legend of the
// two cells on the left and the controls on the right.
#include <cmath>

#include "backgrounds.h"
#include "fonts.h"
#include "headline.h"
#include "keycaps.h"
#include "layoutconstants.h"
#include "noise.h"
#include "ornament.h"
#include "palette.h"
#include "text.h"

namespace {

constexpr std::uint32_t kBoardSeed = 303;
constexpr int kGridRight = kGridLeft + kGridColumns * kTileSize;  // first pixel past the grid
constexpr int kFrameWidth = 12;
constexpr int kMargin = 14;
constexpr int kPanelBorder = 2;

// `right` is the first column past the panel, so right - left is its width.
struct Panel {
  int left;
  int right;
  int centreX() const { return (left + right) / 2; }
};

// The side panels fill the free space beside the framed grid.
constexpr Panel kLegendPanel = {kMargin, kGridLeft - kFrameWidth - kMargin};
// Mirrors the legend panel: the same margin separates it from the post on one side and from the
// screen edge on the other.
constexpr Panel kControlsPanel = {kGridRight + kFrameWidth + kMargin, kScreenWidth - kMargin};

void paintBoard(Canvas& canvas) {
  canvas.verticalGradient(0, 0, kScreenWidth, kScreenHeight, palette::kBoardTop,
                          palette::kBoardBottom);
  // A faint weave so the board reads as cloth rather than a flat fill.
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // Draws two sets of diagonals, repeating every 16 pixels, that cross into a lattice. Adding
      // kScreenHeight keeps the second sum positive, since y stays below it.
      if ((x + y) % 16 == 0 || (x - y + kScreenHeight) % 16 == 0) {
        canvas.blend(x, y, palette::kPanel, 0.35);
      }
      // The grain is laid over the lattice as well; a noise value of 0.5 gives the ink a coverage
      // of 0.06.
      canvas.blend(x, y, palette::kInk, hashNoise(x, y, kBoardSeed) * 0.12);
    }
  }
}

// Gold posts either side of the grid; the grid covers the full height between them.
void paintGridFrame(Canvas& canvas) {
  // The left post ends at the grid's first column and the right one begins just past its last, so
  // neither covers any of the grid.
  for (const int left : {kGridLeft - kFrameWidth, kGridRight}) {
    canvas.fillRect(left, 0, kFrameWidth, kScreenHeight, palette::kGridFrame);
    canvas.fillRect(left, 0, 1, kScreenHeight, palette::kInk);
    canvas.fillRect(left + kFrameWidth - 1, 0, 1, kScreenHeight, palette::kInk);
    // Within the 12-pixel post, columns 0 and 11 are ink, 2 and 3 are lit and 8 and 9 shaded.
    // These offsets depend on kFrameWidth being wide enough to keep the stripes apart.
    canvas.fillRect(left + 2, 0, 2, kScreenHeight, lighten(palette::kGridFrame, 0.35));
    canvas.fillRect(left + kFrameWidth - 4, 0, 2, kScreenHeight, darken(palette::kGridFrame, 0.3));
    // Studs down each post.
    for (int y = 30; y < kScreenHeight; y += kTileSize) {
      // Studs repeat at the tile height, so their spacing matches the grid's rows. The smaller,
      // lighter dot sits up and to the left as a highlight.
      canvas.fillCircle(left + kFrameWidth / 2.0, y, 3, palette::kGoldDeep);
      canvas.fillCircle(left + kFrameWidth / 2.0 - 0.8, y - 0.8, 1.4, lighten(palette::kGold, 0.4));
    }
  }
}

// Layers go from back to front: a translucent shadow shifted 4 right and 5 down, the edge colour,
// then the face. Contents have to be painted afterwards, because the face covers the whole inside.
void paintPanel(Canvas& canvas, const Panel& panel) {
  const int width = panel.right - panel.left;
  const int height = kScreenHeight - 2 * kMargin;
  canvas.fillRoundedRect(panel.left + 4, kMargin + 5, width, height, 12,
                         withAlpha(palette::kInk, 120));
  canvas.fillRoundedRect(panel.left, kMargin, width, height, 12, palette::kPanelEdge);
  // The corner radius drops from 12 to 10, by the border's 2 pixels, which keeps the border
  // equally thick around the corners.
  canvas.fillRoundedRect(panel.left + kPanelBorder, kMargin + kPanelBorder,
                         width - 2 * kPanelBorder, height - 2 * kPanelBorder, 10, palette::kPanel);
}

// The gold backing reaches 3 pixels past the tile on every side. It is a filled shape, not an
// outline, so the tile must be pasted after it.
void paintFramedTile(Canvas& canvas, const Canvas& tile, int left, int top) {
  canvas.fillRoundedRect(left - 3, top - 3, tile.width() + 6, tile.height() + 6, 3,
                         palette::kGoldDeep);
  canvas.paste(tile, left, top);
}

// A compass rose: the moor is a map, and north is up.
void paintCompass(Canvas& canvas, int centreX, int centreY, const Font& font) {
  constexpr double kRadius = 30;
  canvas.fillCircle(centreX, centreY, kRadius + 2, palette::kGoldDeep);
  canvas.fillCircle(centreX, centreY, kRadius, palette::kPanel);
  const double cx = centreX;
  const double cy = centreY;
  for (int quarter = 0; quarter < 4; ++quarter) {
    // Quarter turns run up, right, down, left. At quarter 0 the sine is 0 and the negated cosine
    // is -1, which points up because y grows downwards.
    const double angle = quarter * 3.14159265358979323846 / 2;
    const double dx = std::sin(angle);
    const double dy = -std::cos(angle);
    const double tip = kRadius - 4;
    const double waist = 6;
    const Colour colour = quarter == 0 ? palette::kGold : palette::kSoftText;
    // Each point of the rose runs from its tip to two waist corners either side of the centre. For
    // north that is a tip 26 pixels above the centre and corners 6 pixels to its right and left.
    canvas.fillPolygon({{cx + dx * tip, cy + dy * tip},
                        {cx - dy * waist, cy + dx * waist},
                        {cx, cy},
                        {cx + dy * waist, cy - dx * waist}},
                       colour);
  }
  // The hub comes last, covering the place where the four points meet.
  canvas.fillCircle(cx, cy, 2.5, palette::kInk);
  drawText(canvas, font, "N", centreX, centreY - static_cast<int>(kRadius) - 26, Align::kCentre,
           TextStyle(palette::kGold));
}

// Positions down the panel are fixed pixel values, while everything is centred on the panel, so it
// follows a change of panel width but not of tile size.
void paintLegend(Canvas& canvas, const Canvas& moveArea, const Canvas& notMoveArea) {
  const Panel& panel = kLegendPanel;
  const Font name(kDisplayFontFile, 21);
  const Font heading(kLabelFontFile, 15);
  const Font label(kLabelFontFile, 15);
  drawText(canvas, name, "Quillmoor", panel.centreX(), 30, Align::kCentre, goldLettering(0, 2));
  paintRule(canvas, panel.centreX(), 68, 58);
  drawText(canvas, heading, "THE MAP", panel.centreX(), 86, Align::kCentre,
           TextStyle(palette::kGold));

  // Half a tile left of the centre line, so both tiles are centred above their labels.
  const int tileLeft = panel.centreX() - kTileSize / 2;
  paintFramedTile(canvas, moveArea, tileLeft, 120);
  drawText(canvas, label, "Open moor", panel.centreX(), 190, Align::kCentre,
           TextStyle(palette::kParchment));
  paintFramedTile(canvas, notMoveArea, tileLeft, 240);
  drawText(canvas, label, "Stone wall", panel.centreX(), 310, Align::kCentre,
           TextStyle(palette::kParchment));

  paintCompass(canvas, panel.centreX(), 440, heading);
}

void paintControls(Canvas& canvas) {
  const Panel& panel = kControlsPanel;
  const int centreX = panel.centreX();
  const Font heading(kDisplayFontFile, 30);
  const Font caption(kLabelFontFile, 19);
  const Font keyLabel(kLabelFontFile, 17);
  const TextStyle captionStyle(palette::kParchment);

  drawText(canvas, heading, "Controls", centreX, 28, Align::kCentre, goldLettering(0, 2));
  paintRule(canvas, centreX, 80, 100);

  constexpr int kArrowW = 52;
  constexpr int kArrowH = 48;
  constexpr int kArrowGap = 6;
  const int upLeft = centreX - kArrowW / 2;
  paintArrowKey(canvas, {upLeft, 106, kArrowW, kArrowH}, Arrow::kUp);
  // The lower row starts at 106 + 48 + 6 = 160. Its left and right keys stand 58 pixels, a key and
  // a gap, to either side of the up key's column.
  const int lowerRowY = 106 + kArrowH + kArrowGap;
  paintArrowKey(canvas, {upLeft - kArrowW - kArrowGap, lowerRowY, kArrowW, kArrowH}, Arrow::kLeft);
  paintArrowKey(canvas, {upLeft, lowerRowY, kArrowW, kArrowH}, Arrow::kDown);
  paintArrowKey(canvas, {upLeft + kArrowW + kArrowGap, lowerRowY, kArrowW, kArrowH}, Arrow::kRight);
  drawText(canvas, caption, "Move one tile", centreX, 226, Align::kCentre, captionStyle);

  const int enterWidth = 128;
  // Half the key's width is taken off the centre, so the 128-pixel key starts 64 pixels to the
  // left of it.
  paintLabelledKey(canvas, {centreX - enterWidth / 2, 290, enterWidth, 48}, keyLabel, "Enter");
  drawText(canvas, caption, "Finish the round", centreX, 352, Align::kCentre, captionStyle);

  const int escWidth = 72;
  paintLabelledKey(canvas, {centreX - escWidth / 2, 414, escWidth, 44}, keyLabel, "Esc");
  drawText(canvas, caption, "Quit", centreX, 472, Align::kCentre, TextStyle(palette::kSoftText));
}

}  // namespace

// The order matters: the board covers the entire canvas, and the panels must be down before the
// legend and controls are painted on them. The grid's own area is left showing the board.
Canvas paintConquestBack(const Canvas& moveArea, const Canvas& notMoveArea) {
  Canvas canvas(kScreenWidth, kScreenHeight, palette::kBoardTop);
  paintBoard(canvas);
  paintGridFrame(canvas);
  paintPanel(canvas, kLegendPanel);
  paintPanel(canvas, kControlsPanel);
  paintLegend(canvas, moveArea, notMoveArea);
  paintControls(canvas);
  return canvas;
}
