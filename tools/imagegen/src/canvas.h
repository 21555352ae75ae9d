// A picture in memory and the shapes the generator paints on it, with smooth edges.
#pragma once

#include <vector>

#include "colour.h"

struct Point {
  double x = 0;
  double y = 0;
};

class Canvas {
 public:
  Canvas(int width, int height, Colour fill);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<Colour>& pixels() const { return pixels_; }

  // Reads and writes outside the picture are ignored (reads give transparent black).
  Colour at(int x, int y) const;
  void set(int x, int y, Colour colour);
  // Paints `colour` over the pixel, weighted by its alpha and by how much of the pixel
  // the shape covers (0..1). The pixel keeps its own alpha when it is already opaque.
  void blend(int x, int y, Colour colour, double coverage);

  void fillRect(int x, int y, int w, int h, Colour colour);
  void verticalGradient(int x, int y, int w, int h, Colour top, Colour bottom);
  // An outline drawn inside the rectangle.
  void strokeRect(int x, int y, int w, int h, int thickness, Colour colour);
  void fillRoundedRect(double x, double y, double w, double h, double radius, Colour colour);
  void fillCircle(double centreX, double centreY, double radius, Colour colour);
  // Even-odd fill of a closed outline; edges are smoothed by sub-row sampling.
  void fillPolygon(const std::vector<Point>& outline, Colour colour);
  // A straight stroke of the given width with round ends.
  void drawLine(Point from, Point to, double width, Colour colour);
  // Copies another canvas over this one, pixel for pixel, alpha included.
  void paste(const Canvas& source, int x, int y);

 private:
  int width_;
  int height_;
  std::vector<Colour> pixels_;
};
