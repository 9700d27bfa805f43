// One drawing panel of the editor: a framed background, an inner plot rectangle, up to
// ten data series, tick labels along the bottom and left edges and segment labels
// along the top. The panel keeps the full and the visible data range, converts
// between data values and pixels, and paints itself through a PlotCanvas, so that
// everything it draws can be checked without a window.
//
// Pixel conventions are those of classic raster drawing: a rectangle (left, top, right,
// bottom) covers the columns left..right-1 and the rows top..bottom-1, and a line drawn
// to a point leaves that end point unset.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/min_max_pyramid.h"
#include "core/plot_canvas.h"

namespace editor {

// One curve or point set. count() == 0 means the series is not drawn.
struct PlotSeries {
  char markerStyle = '-';  // '*', '+', '.', 'o', 'x' markers; '-' connected line
  std::vector<double> x;
  std::vector<double> y;
  bool hasPen = false;  // a series pen exists (set by SetSeries)
  Rgb color{};          // colour of the series pen

  std::size_t count() const { return x.size(); }
};

// A list of labels: a value and a text of at most kMaxText characters each.
class AxisLabels {
 public:
  static constexpr std::size_t kMaxText = 255;
  // Upper bound on the number of items, so that a bad tick step cannot exhaust memory.
  static constexpr int kMaxItems = 100000;

  struct Item {
    double value = 0.0;
    std::string text;
  };

  bool shown = true;

  // Drops the old items and makes n empty ones (value 0, empty text); n <= 0 gives none.
  void Allocate(int n);
  // Sets item index; returns 0 and changes nothing when index >= Count(), else 1.
  // Texts longer than kMaxText are cut.
  int SetLabel(int index, double value, const std::string& text);
  // n = ceil((to - from) / step) toward zero; n + 1 items from + i * step labelled with
  // "%.<decimals>f". The last tick may lie beyond `to`. A step that is not positive or
  // a span that is not finite gives an empty list.
  void MakeTicks(double from, double to, double step, int decimals);

  int Count() const { return static_cast<int>(m_items.size()); }
  const Item& ItemAt(int index) const { return m_items.at(static_cast<std::size_t>(index)); }
  const std::vector<Item>& Items() const { return m_items; }

 private:
  std::vector<Item> m_items;
};

// Tick step for an axis span of spanUnits drawn over widthPx pixels: the smallest step of
// the 1-2-5 series (..., 0.1, 0.2, 0.5, 1, 2, 5, ...) whose ticks stand at least
// minSpacingPx apart, so that labels of that width never overlap. 0 for an empty span
// or width.
double NiceTickStep(double spanUnits, int widthPx, int minSpacingPx);
// Decimals a label needs to show multiples of a 1-2-5 step exactly (0.05 -> 2, 5 -> 0).
int TickDecimals(double step);
// Ticks at the multiples of step inside [from, to], labelled with TickDecimals(step)
// decimals and unit appended ("0.50 s"). An empty or unordered range gives none.
void MakeStepTicks(AxisLabels& labels, double from, double to, double step, const char* unit);
// Ticks of an axis that shows ln values (the F0 panel) between lnFrom and lnTo over
// heightPx pixels: the values m * 10^k inside the range, with m from the densest of the
// series {1, 2, 5}, {1, 2, 3, 5}, {1, 1.5, 2, 3, 4, 5, 7} whose neighbouring ticks stand at
// least minSpacingPx apart ({1, 2, 5} when none does), labelled with the value and unit
// appended ("200 Hz"). Item values are the ln values. An empty or unordered range gives
// none.
void MakeLogTicks(AxisLabels& labels, double lnFrom, double lnTo, int heightPx, int minSpacingPx,
                  const char* unit);

struct DataRange {
  double xmin = 0.0;
  double xmax = 1.0;
  double ymin = 0.0;
  double ymax = 1.0;
};

// Where a segment crosses the four pixel bounds of the visible range (ClipSegment).
struct SegmentCrossings {
  enum Bound { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };
  std::array<bool, 4> crosses{};  // the segment crosses this bound
  std::array<bool, 4> valid{};    // ... at a point that lies on the visible border
  std::array<PixelPoint, 4> point{};
};

class CPlotPanel {
 public:
  static constexpr int kSeriesCount = 10;

  CPlotPanel() { SetOuterRect(m_outer); }
  virtual ~CPlotPanel() = default;

  // Label lists (value labels at the left and bottom, segment labels at the top).
  AxisLabels yLabels;
  AxisLabels xLabels;
  AxisLabels segmentLabels;

  // Look, fixed at construction.
  Rgb frameFill{255, 255, 245};
  Rgb framePen{85, 85, 255};
  int framePenWidth = 2;
  Rgb plotFill{255, 255, 255};
  Rgb plotPen{0, 0, 0};
  int plotPenWidth = 1;
  int marginLeft = 50;
  int marginRight = 10;
  int marginTop = 10;
  int marginBottom = 30;
  FontSpec font{"Arial", 12, 700};

  // Outer rectangle, set by the window layout; the plot rectangle follows it.
  void SetOuterRect(const PixelRect& outer);
  const PixelRect& OuterRect() const { return m_outer; }
  // The plot rectangle: the outer rectangle minus the margins.
  const PixelRect& PlotRect() const { return m_plot; }

  // Sets both the full and the visible range.
  void SetRange(double xmin, double xmax, double ymin, double ymax);
  // Copies count values of x and y into series index (0..9) with the given style and
  // pen colour. An index outside 0..9 is ignored.
  void SetSeries(const double* x, const double* y, std::size_t count, char markerStyle, Rgb color,
                 int index);
  void SetSeries(const std::vector<double>& x, const std::vector<double>& y, char markerStyle,
                 Rgb color, int index);
  void ClearSeries(int index);
  const PlotSeries& Series(int index) const { return m_series.at(static_cast<std::size_t>(index)); }

  // Data <-> pixel, through the plot rectangle and the visible range. Pixels far
  // outside the window are held at +-kPixelLimit so that they stay integers.
  static constexpr int kPixelLimit = 1000000000;
  // (Inline: painting maps every visible point.)
  int XToPixel(double x) const {
    const double x0 = m_visible.xmin;
    const double x1 = m_visible.xmax;
    return TruncPixel((x - x0) / (x1 - x0) * (m_plot.right - m_plot.left - 2) + (m_plot.left + 1));
  }
  int YToPixel(double y) const {
    const double y0 = m_visible.ymin;
    const double y1 = m_visible.ymax;
    return TruncPixel((y - y0) / (y1 - y0) * (m_plot.top - m_plot.bottom + 2) +
                      (m_plot.bottom - 1));
  }
  // Converts toward zero, holding values far outside any window (and NaN) at the limit.
  static int TruncPixel(double v) {
    constexpr double kLimit = kPixelLimit;
    if (!(v > -kLimit)) return -kPixelLimit;
    if (v > kLimit) return kPixelLimit;
    return static_cast<int>(v);
  }
  double PixelToX(int px) const;
  double PixelToY(int py) const;

  // direction > 0: halve the visible width about its centre (no lower limit);
  // otherwise double it and then hold each end within the full range.
  void Zoom(int direction);
  // The visible x range becomes the full x range.
  void ResetView();
  // Moves the visible x range to start at xmin (no lower than the full xmin), keeping
  // its width. The right end is not limited.
  void ScrollTo(double xmin);
  // Sets the visible x range without any limit.
  void SetVisibleX(double xmin, double xmax);
  double VisibleWidth() const { return m_visible.xmax - m_visible.xmin; }

  const DataRange& FullRange() const { return m_full; }
  const DataRange& VisibleRange() const { return m_visible; }
  double FullXMin() const { return m_full.xmin; }
  double FullXMax() const { return m_full.xmax; }
  double VisibleXMin() const { return m_visible.xmin; }
  double VisibleXMax() const { return m_visible.xmax; }

  // Pixel bounds of the visible range (inside the plot border).
  PixelRect VisibleBounds() const;

  // Where the segment a-b crosses the bounds of the visible range. An end lying
  // exactly on a bound is no crossing. A crossing of the left or right bound is valid
  // when its row lies between the top and bottom bounds (inclusive), one of the top or
  // bottom bound when its column lies between the left and right bounds.
  SegmentCrossings ClipSegment(PixelPoint a, PixelPoint b) const;

  // Draws the panel: frame, plot rectangle, series 0..9, x, y and segment labels.
  // A line series whose times never go back and whose values are numbers is drawn from
  // its visible points only; with more visible points than pixel columns, as one
  // vertical line per column from its least to its largest value (reaching to the last
  // value of the column before), from a min-max pyramid built at its first such paint.
  void Paint(PlotCanvas& canvas);

 private:
  // What the drawing knows about a series beyond its points; reset by SetSeries.
  struct SeriesIndex {
    bool checked = false;
    bool ordered = false;  // x never goes back, and no x or y is NaN
    MinMaxPyramid pyramid;
  };

  void DrawSeries(PlotCanvas& canvas, const PlotSeries& s, const PixelRect& bounds,
                  std::size_t from, std::size_t to) const;
  void DrawOrderedLine(PlotCanvas& canvas, const PlotSeries& s, SeriesIndex& index,
                       const PixelRect& bounds) const;
  void DrawColumns(PlotCanvas& canvas, const PlotSeries& s, const MinMaxPyramid& pyramid,
                   const PixelRect& bounds, std::size_t first, std::size_t end) const;
  void DrawClippedLine(PlotCanvas& canvas, PixelPoint p, bool pInside, PixelPoint q,
                       bool qInside) const;
  void DrawLabels(PlotCanvas& canvas, const PixelRect& bounds) const;

  PixelRect m_outer{10, 10, 20, 20};
  PixelRect m_plot{};
  std::array<PlotSeries, kSeriesCount> m_series{};
  std::array<SeriesIndex, kSeriesCount> m_index{};
  DataRange m_full{};
  DataRange m_visible{};
};

}  // namespace editor
