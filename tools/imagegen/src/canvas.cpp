// Painting on a Canvas: every shape computes how much of each pixel it covers and blends.
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace {

// Sub-rows per pixel row when filling polygons: enough for smooth slopes on hills.
constexpr int kPolygonSubRows = 5;

// Shapes hand in raw edge arithmetic such as radius + 0.5 - distance, which goes below 0 outside
// the shape and above 1 well inside it; this turns either into a usable coverage.
double clamp01(double value) {
  return std::clamp(value, 0.0, 1.0);
}

}  // namespace

// Pixels lie row after row, so (x, y) is at y * width + x. The width is widened to size_t first,
// so the product is not worked out in int.
Canvas::Canvas(int width, int height, Colour fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

Colour Canvas::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    return Colour{0, 0, 0, 0};
  }
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Canvas::set(int x, int y, Colour colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    return;
  }
  pixels_[static_cast<size_t>(y) * width_ + x] = colour;
}

// The paint's strength is coverage times the colour's own alpha: alpha 120 at coverage 0.5 gives a
// weight of about 0.24. The shapes may pass pixels off the picture, as those are dropped here.
void Canvas::blend(int x, int y, Colour colour, double coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    return;
  }
  const double weight = clamp01(coverage) * colour.a / 255.0;
  if (weight <= 0.0) {
    return;
  }
  Colour& target = pixels_[static_cast<size_t>(y) * width_ + x];
  // The paint closes part of the remaining transparency: a clear pixel at weight 0.5 goes from 0
  // to 128, while an opaque one stays at 255.
  const std::uint8_t alpha =
      static_cast<std::uint8_t>(std::lround(target.a + (255 - target.a) * weight));
  // Lending the paint the pixel's own alpha makes the mix move only red, green and blue; the alpha
  // worked out above is then stored separately.
  target = mixColours(target, withAlpha(colour, target.a), weight);
  target.a = alpha;
}

// Overwrites pixels, alpha included, instead of blending, so a translucent colour replaces what
// was there. A zero or negative width or height paints nothing.
void Canvas::fillRect(int x, int y, int w, int h, Colour colour) {
  for (int row = y; row < y + h; ++row) {
    for (int column = x; column < x + w; ++column) {
      set(column, row, colour);
    }
  }
}

void Canvas::verticalGradient(int x, int y, int w, int h, Colour top, Colour bottom) {
  for (int row = 0; row < h; ++row) {
    // Dividing by h - 1 makes the last row exactly `bottom`: five rows get 0, 0.25, 0.5, 0.75 and
    // 1. A single row takes `top` and avoids dividing by zero.
    const double amount = h > 1 ? static_cast<double>(row) / (h - 1) : 0.0;
    fillRect(x, y + row, w, 1, mixColours(top, bottom, amount));
  }
}

void Canvas::strokeRect(int x, int y, int w, int h, int thickness, Colour colour) {
  fillRect(x, y, w, thickness, colour);
  fillRect(x, y + h - thickness, w, thickness, colour);
  // The sides start below the top bar and stop above the bottom one, hence the height less two
  // thicknesses.
  fillRect(x, y + thickness, thickness, h - 2 * thickness, colour);
  fillRect(x + w - thickness, y + thickness, thickness, h - 2 * thickness, colour);
}

void Canvas::fillRoundedRect(double x, double y, double w, double h, double radius, Colour colour) {
  const double centreX = x + w / 2;
  const double centreY = y + h / 2;
  // The shape is treated as a smaller rectangle grown by `radius` on all sides. A width of 100
  // with radius 12 leaves an inner half-width of 38.
  const double innerHalfW = w / 2 - radius;
  const double innerHalfH = h / 2 - radius;
  for (int row = static_cast<int>(std::floor(y)); row < std::ceil(y + h); ++row) {
    for (int column = static_cast<int>(std::floor(x)); column < std::ceil(x + w); ++column) {
      // Signed distance from the pixel centre to the rounded outline.
      const double qx = std::abs(column + 0.5 - centreX) - innerHalfW;
      const double qy = std::abs(row + 0.5 - centreY) - innerHalfH;
      const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
      // Beyond the inner rectangle `outside` does the work: qx 3 and qy 4 give 5, or -7 after a
      // radius of 12, which is inside. Within it `outside` is 0 and the nearer side supplies a
      // negative distance.
      const double distance = outside + std::min(std::max(qx, qy), 0.0) - radius;
      blend(column, row, colour, clamp01(0.5 - distance));
    }
  }
}

void Canvas::fillCircle(double centreX, double centreY, double radius, Colour colour) {
  // The extra pixel on each side makes room for the soft edge, which reaches half a pixel past the
  // radius. With radius 3, coverage is 1 at distance 2.5, 0.5 at 3 and 0 at 3.5.
  const int top = static_cast<int>(std::floor(centreY - radius - 1));
  const int bottom = static_cast<int>(std::ceil(centreY + radius + 1));
  const int left = static_cast<int>(std::floor(centreX - radius - 1));
  const int right = static_cast<int>(std::ceil(centreX + radius + 1));
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      const double distance = std::hypot(column + 0.5 - centreX, row + 0.5 - centreY);
      blend(column, row, colour, clamp01(radius + 0.5 - distance));
    }
  }
}

void Canvas::fillPolygon(const std::vector<Point>& outline, Colour colour) {
  if (outline.size() < 3) {
    return;
  }
  double minY = outline.front().y;
  double maxY = outline.front().y;
  for (const Point& point : outline) {
    minY = std::min(minY, point.y);
    maxY = std::max(maxY, point.y);
  }
  // Rows are cut to the picture here, so an outline reaching far above or below it costs no extra
  // passes.
  const int firstRow = std::max(0, static_cast<int>(std::floor(minY)));
  const int lastRow = std::min(height_ - 1, static_cast<int>(std::ceil(maxY)));
  std::vector<double> coverage(width_);
  std::vector<double> crossings;
  for (int row = firstRow; row <= lastRow; ++row) {
    std::fill(coverage.begin(), coverage.end(), 0.0);
    for (int sub = 0; sub < kPolygonSubRows; ++sub) {
      // Samples sit in the middle of each sub-row: row 10 is sampled at 10.1, 10.3, 10.5, 10.7 and
      // 10.9.
      const double sampleY = row + (sub + 0.5) / kPolygonSubRows;
      crossings.clear();
      for (size_t i = 0; i < outline.size(); ++i) {
        const Point& a = outline[i];
        const Point& b = outline[(i + 1) % outline.size()];
        // Counting a point on the sample line as above it for both edges keeps a shared corner
        // from being counted twice where the outline passes through. Level edges never qualify, so
        // the division below cannot be by zero.
        if ((a.y <= sampleY) != (b.y <= sampleY)) {
          crossings.push_back(a.x + (sampleY - a.y) * (b.x - a.x) / (b.y - a.y));
        }
      }
      std::sort(crossings.begin(), crossings.end());
      // Once sorted, crossings pair up as entry and exit, and the gaps between pairs stay
      // unpainted.
      for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
        // Clamping keeps the column index inside `coverage`; a span wholly off one side shrinks to
        // nothing.
        const double spanStart = std::clamp(crossings[i], 0.0, static_cast<double>(width_));
        const double spanEnd = std::clamp(crossings[i + 1], 0.0, static_cast<double>(width_));
        for (int column = static_cast<int>(spanStart); column < spanEnd; ++column) {
          // End columns count only in part: a span from 2.25 to 4.5 gives columns 2, 3 and 4
          // overlaps of 0.75, 1 and 0.5.
          const double overlap =
              std::min(spanEnd, column + 1.0) - std::max(spanStart, 1.0 * column);
          coverage[column] += overlap / kPolygonSubRows;
        }
      }
    }
    // Blending waits until all sub-rows are summed, so each pixel is painted once per polygon with
    // its total coverage.
    for (int column = 0; column < width_; ++column) {
      if (coverage[column] > 0.0) {
        blend(column, row, colour, coverage[column]);
      }
    }
  }
}

void Canvas::drawLine(Point from, Point to, double width, Colour colour) {
  const double half = width / 2;
  const int top = static_cast<int>(std::floor(std::min(from.y, to.y) - half - 1));
  const int bottom = static_cast<int>(std::ceil(std::max(from.y, to.y) + half + 1));
  const int left = static_cast<int>(std::floor(std::min(from.x, to.x) - half - 1));
  const int right = static_cast<int>(std::ceil(std::max(from.x, to.x) + half + 1));
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  const double lengthSquared = dx * dx + dy * dy;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      const double px = column + 0.5 - from.x;
      const double py = row + 0.5 - from.y;
      // Distance from the pixel centre to the nearest point of the segment.
      const double along = lengthSquared > 0 ? clamp01((px * dx + py * dy) / lengthSquared) : 0;
      // `along` is held to 0..1, so pixels past an end measure to that end point, which rounds the
      // stroke. A segment of no length becomes a dot.
      const double distance = std::hypot(px - along * dx, py - along * dy);
      blend(column, row, colour, clamp01(half + 0.5 - distance));
    }
  }
}

void Canvas::paste(const Canvas& source, int x, int y) {
  for (int row = 0; row < source.height(); ++row) {
    for (int column = 0; column < source.width(); ++column) {
      set(x + column, y + row, source.at(column, row));
    }
  }
}
