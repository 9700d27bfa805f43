// The drawing surface a plot panel paints on: pixel geometry, colours, a font and the
// few raster primitives the panel needs. The view implements it over its painter;
// tests record the calls.
#pragma once

#include <cstdint>
#include <string>

namespace editor {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct PixelPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// left, top, right, bottom; covers the columns left..right-1 and rows top..bottom-1.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  // left <= x < right and top <= y < bottom.
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A font by family, cell height in pixels (ascent + descent) and weight (400 normal,
// 700 bold).
struct FontSpec {
  std::string family;
  int cellHeightPx = 12;
  int weight = 400;
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

enum class TextAlign { kCenter, kRight };

class PlotCanvas {
 public:
  virtual ~PlotCanvas() = default;

  // Solid pen of the given width for lines and outlines.
  virtual void SetPen(Rgb color, int widthPx) = 0;
  // Fill of rectangles and ellipses.
  virtual void SetBrush(Rgb color) = 0;
  virtual void SetFont(const FontSpec& font) = 0;
  // The rectangle filled with the brush and outlined with the pen, inside r.
  virtual void Rectangle(const PixelRect& r) = 0;
  // The ellipse inscribed in r, filled with the brush and outlined with the pen.
  virtual void Ellipse(const PixelRect& r) = 0;
  // Sets the current position.
  virtual void MoveTo(int x, int y) = 0;
  // Draws from the current position to (x, y), leaving (x, y) unset, and makes (x, y)
  // the current position.
  virtual void LineTo(int x, int y) = 0;
  // Draws text on a transparent background, in the top row of box, centred or
  // right-aligned, cut at the box.
  virtual void DrawText(const std::string& text, const PixelRect& box, TextAlign align) = 0;
};

}  // namespace editor
