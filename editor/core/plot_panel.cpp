/*
 * Maps data to pixels and paints series, ticks and labels through a PlotCanvas. Zoom and scroll
 * calls change only the visible range, which XToPixel and YToPixel read on each call, so a repaint
 * is enough to show the change. Paint takes the visible pixel bounds once and passes them to its
 * helpers: an ordered line series goes to DrawOrderedLine, which draws point by point or column by
 * column, and the others go to DrawSeries. The order check and the pyramid are kept per series
 * between paints, and SetSeries and ClearSeries drop them.
 */
#include "core/plot_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/number_text.h"

namespace editor {

namespace {

// Length of a tick mark at the x and y axes, px.
constexpr int kTickLength = 5;

}  // namespace

// ---- AxisLabels ----

void AxisLabels::Allocate(int n) {
  // Cleared first because resize alone would keep the old values and texts of the items that
  // remain.
  m_items.clear();
  if (n > 0) m_items.resize(static_cast<std::size_t>(std::min(n, kMaxItems)));
}

int AxisLabels::SetLabel(int index, double value, const std::string& text) {
  if (index < 0 || index >= Count()) return 0;
  Item& item = m_items[static_cast<std::size_t>(index)];
  item.value = value;
  item.text = text.substr(0, kMaxText);
  return 1;
}

// From 0 to 1 with step 0.3 the quotient 3.33 rounds up to n = 4, which gives five items: 0, 0.3,
// 0.6, 0.9 and 1.2. DrawLabels skips the ones outside the visible range.
void AxisLabels::MakeTicks(double from, double to, double step, int decimals) {
  const double steps = std::ceil((to - from) / step);
  // Tested as a double before the cast, since converting a value outside the range of int is
  // undefined. The negated comparison also catches a NaN step.
  if (!(step > 0.0) || !std::isfinite(steps) || steps + 1 > kMaxItems) {
    Allocate(0);
    return;
  }
  const int n = static_cast<int>(steps);
  Allocate(n + 1);
  decimals = std::clamp(decimals, 0, 20);
  for (int i = 0; i <= n; ++i) {
    // Computed from the index rather than by repeated adding, so rounding errors do not build up
    // along the axis.
    const double value = from + i * step;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    SetLabel(i, value, text);
  }
}

// ---- ranges and conversions ----

void CPlotPanel::SetOuterRect(const PixelRect& outer) {
  m_outer = outer;
  m_plot = PixelRect{outer.left + marginLeft, outer.top + marginTop, outer.right - marginRight,
                     outer.bottom - marginBottom};
}

// Finds the least step that keeps the spacing, then the first 1-2-5 value at or above it. A span
// of 10 over 500 px with 60 px spacing needs 1.2 units: the decade is 1, 1 is too small, and 2 is
// returned, putting ticks 100 px apart. The 0 for an empty span makes MakeStepTicks produce an
// empty list.
double NiceTickStep(double spanUnits, int widthPx, int minSpacingPx) {
  if (!(spanUnits > 0.0) || !std::isfinite(spanUnits) || widthPx <= 0) return 0.0;
  const double least = spanUnits * std::max(minSpacingPx, 1) / widthPx;
  double decade = std::pow(10.0, std::floor(std::log10(least)));
  for (;;) {
    for (double m : {1.0, 2.0, 5.0}) {
      // A hair of slack so that a span that is exactly a step count takes that step.
      if (m * decade >= least * (1.0 - 1e-9)) return m * decade;
    }
    // Reached when the least step lies above 5 times its decade: 0.6 passes over 0.1, 0.2 and 0.5,
    // and the next decade gives 1.
    decade *= 10.0;
  }
}

// Counts the multiplications by ten until the step is whole: 0.25 becomes 2.5, then 25, so 2. The
// tolerance absorbs binary rounding and grows with steps above 1; the cap of 12 ends the loop for
// a step that never becomes whole.
int TickDecimals(double step) {
  if (!(step > 0.0)) return 0;
  int decimals = 0;
  while (decimals < 12 && std::fabs(step - std::round(step)) > 1e-9 * std::max(step, 1.0)) {
    step *= 10.0;
    ++decimals;
  }
  return decimals;
}

// Works on whole multiples of step. From 0.3 to 1.1 with step 0.25, first is ceil(1.2) = 2 and
// last is floor(4.4) = 4, so the ticks are 0.50, 0.75 and 1.00.
void MakeStepTicks(AxisLabels& labels, double from, double to, double step, const char* unit) {
  if (!(step > 0.0) || !(to >= from) || !std::isfinite(to - from) ||
      (to - from) / step + 1 > AxisLabels::kMaxItems) {
    labels.Allocate(0);
    return;
  }
  // The slack keeps a tick lying on an end of the range: 0.3 / 0.1 comes out just below 3 in
  // binary, and a bare floor would lose the tick at 0.3.
  const long long first = static_cast<long long>(std::ceil(from / step - 1e-9));
  const long long last = static_cast<long long>(std::floor(to / step + 1e-9));
  const int n = last >= first ? static_cast<int>(last - first + 1) : 0;
  labels.Allocate(n);
  const int decimals = TickDecimals(step);
  for (int i = 0; i < n; ++i) {
    const double value = static_cast<double>(first + i) * step;
    labels.SetLabel(i, value, FormatFixed(value == 0.0 ? 0.0 : value, decimals) + " " + unit);
  }
}

void MakeLogTicks(AxisLabels& labels, double lnFrom, double lnTo, int heightPx, int minSpacingPx,
                  const char* unit) {
  labels.Allocate(0);
  if (!(lnTo > lnFrom) || !std::isfinite(lnTo - lnFrom) || heightPx <= 0 || lnTo - lnFrom > 20.0) {
    return;
  }
  // Ordered from densest to sparsest, because the loop below takes the first series that fits.
  const std::vector<double> series[] = {{1, 1.5, 2, 3, 4, 5, 7}, {1, 2, 3, 5}, {1, 2, 5}};
  const double pxPerLn = heightPx / (lnTo - lnFrom);
  auto valuesOf = [&](const std::vector<double>& mantissas) {
    std::vector<double> values;
    // One extra decade on each side makes rounding in the logarithm harmless; the ln test below
    // does the actual selection.
    const int firstDecade = static_cast<int>(std::floor(lnFrom / std::log(10.0))) - 1;
    const int lastDecade = static_cast<int>(std::ceil(lnTo / std::log(10.0))) + 1;
    for (int k = firstDecade; k <= lastDecade; ++k) {
      for (double m : mantissas) {
        const double v = m * std::pow(10.0, k);
        const double ln = std::log(v);
        if (ln >= lnFrom - 1e-9 && ln <= lnTo + 1e-9) values.push_back(v);
      }
    }
    return values;
  };
  // Compares neighbours only, which works because valuesOf returns rising values. Fewer than two
  // values fit by definition.
  auto fits = [&](const std::vector<double>& values) {
    for (std::size_t i = 1; i < values.size(); ++i)
      if ((std::log(values[i]) - std::log(values[i - 1])) * pxPerLn < minSpacingPx) return false;
    return true;
  };
  // The sparsest series is the fallback when none fits. For 75 to 500 over 300 px there are about
  // 158 px per ln unit; with 40 px spacing the first series fails, as 400 and 500 stand 35 px
  // apart, and the second gives 100, 200, 300 and 500.
  std::vector<double> chosen = valuesOf(series[2]);
  for (const auto& mantissas : series) {
    std::vector<double> values = valuesOf(mantissas);
    if (fits(values)) {
      chosen = std::move(values);
      break;
    }
  }
  // The list was emptied at the start, so returning here leaves no labels.
  if (static_cast<int>(chosen.size()) > AxisLabels::kMaxItems) return;
  labels.Allocate(static_cast<int>(chosen.size()));
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    // The fewest decimals that show the value exactly (1.5 -> 1, 150 -> 0).
    const double v = chosen[i];
    int decimals = 0;
    while (decimals < 6 && std::fabs(v * std::pow(10.0, decimals) -
                                     std::round(v * std::pow(10.0, decimals))) > 1e-6)
      ++decimals;
    labels.SetLabel(static_cast<int>(i), std::log(v), FormatFixed(v, decimals) + " " + unit);
  }
}

void CPlotPanel::SetRange(double xmin, double xmax, double ymin, double ymax) {
  m_full = DataRange{xmin, xmax, ymin, ymax};
  m_visible = m_full;
}

void CPlotPanel::SetSeries(const double* x, const double* y, std::size_t count, char markerStyle,
                           Rgb color, int index) {
  if (index < 0 || index >= kSeriesCount) return;
  PlotSeries& s = m_series[static_cast<std::size_t>(index)];
  // The pointers must not lead into this series' own vectors: assign may overwrite or free them
  // while reading.
  s.x.assign(x, x + count);
  s.y.assign(y, y + count);
  s.markerStyle = markerStyle;
  s.color = color;
  s.hasPen = true;
  // The order check and pyramid describe the old points; keeping them would draw the new series
  // from stale extremes.
  m_index[static_cast<std::size_t>(index)] = SeriesIndex{};
}

void CPlotPanel::SetSeries(const std::vector<double>& x, const std::vector<double>& y,
                           char markerStyle, Rgb color, int index) {
  // Surplus values of the longer vector are dropped, since count() looks at x alone and drawing
  // reads y at the same indices.
  SetSeries(x.data(), y.data(), std::min(x.size(), y.size()), markerStyle, color, index);
}

void CPlotPanel::ClearSeries(int index) {
  if (index < 0 || index >= kSeriesCount) return;
  PlotSeries& s = m_series[static_cast<std::size_t>(index)];
  s.x.clear();
  s.y.clear();
  s.hasPen = false;
  m_index[static_cast<std::size_t>(index)] = SeriesIndex{};
}

// The inverse of XToPixel, apart from its truncation. With the plot from 60 to 262 and a range of
// 0 to 10, pixel 161 is (161 - 61) / 200 = 0.5 of the way, so 5.
double CPlotPanel::PixelToX(int px) const {
  const double x0 = m_visible.xmin;
  const double x1 = m_visible.xmax;
  return x0 + (x1 - x0) * (px - m_plot.left - 1) / (m_plot.right - m_plot.left - 2);
}

double CPlotPanel::PixelToY(int py) const {
  const double y0 = m_visible.ymin;
  const double y1 = m_visible.ymax;
  // The divisor is negative for a plot taller than two pixels because rows grow downward while y
  // grows upward.
  return y0 + (y1 - y0) * (py - m_plot.bottom + 1) / (m_plot.top - m_plot.bottom + 2);
}

// Unlike the rectangles given to the canvas, right and bottom here are inclusive, being the pixels
// of xmax and ymin. The drawing code therefore compares with <= and counts columns as right - left
// + 1.
PixelRect CPlotPanel::VisibleBounds() const {
  return PixelRect{XToPixel(m_visible.xmin), YToPixel(m_visible.ymax), XToPixel(m_visible.xmax),
                   YToPixel(m_visible.ymin)};
}

// ---- zoom and scroll ----

void CPlotPanel::Zoom(int direction) {
  // From a full range of 0 to 8, zooming in gives 2 to 6 and zooming out returns to 0 to 8. Each
  // end is held separately, so zooming out from 4 to 8 gives 2 to 8, not a doubled width.
  const double w = m_visible.xmax - m_visible.xmin;
  if (direction > 0) {
    m_visible.xmin += w / 4;
    m_visible.xmax -= w / 4;
    return;
  }
  m_visible.xmin -= w / 2;
  m_visible.xmax += w / 2;
  if (m_visible.xmin < m_full.xmin) m_visible.xmin = m_full.xmin;
  if (m_visible.xmax > m_full.xmax) m_visible.xmax = m_full.xmax;
}

void CPlotPanel::ResetView() {
  m_visible.xmin = m_full.xmin;
  m_visible.xmax = m_full.xmax;
}

void CPlotPanel::ScrollTo(double xmin) {
  // Read before xmin changes, because the new right end is built from the old width.
  const double w = m_visible.xmax - m_visible.xmin;
  m_visible.xmin = std::max(xmin, m_full.xmin);
  m_visible.xmax = m_visible.xmin + w;
}

void CPlotPanel::SetVisibleX(double xmin, double xmax) {
  m_visible.xmin = xmin;
  m_visible.xmax = xmax;
}

// ---- clipping ----

SegmentCrossings CPlotPanel::ClipSegment(PixelPoint a, PixelPoint b) const {
  const PixelRect bounds = VisibleBounds();
  SegmentCrossings out;
  const int xa = std::min(a.x, b.x);
  const int xb = std::max(a.x, b.x);
  const int ya = std::min(a.y, b.y);
  const int yb = std::max(a.y, b.y);
  // Held as doubles because pixels can reach +-kPixelLimit, and the products below would overflow
  // int.
  const double dx = static_cast<double>(b.x) - a.x;
  const double dy = static_cast<double>(b.y) - a.y;

  auto atColumn = [&](int bound, int slot) {
    // The strict test also guarantees that dx is not zero in the division below. For a segment
    // from (0, 0) to (10, 20) and bound 5, y is 20 * 5 / 10 = 10.
    if (!(xa < bound && bound < xb)) return;
    const int y = TruncPixel(a.y + dy * (bound - a.x) / dx);
    out.crosses[slot] = true;
    out.point[slot] = PixelPoint{bound, y};
    // A bound is treated as an endless line, so a crossing counts only if it falls on the stretch
    // bordering the visible area.
    out.valid[slot] = bounds.top <= y && y <= bounds.bottom;
  };
  auto atRow = [&](int bound, int slot) {
    if (!(ya < bound && bound < yb)) return;
    const int x = TruncPixel(a.x + dx * (bound - a.y) / dy);
    out.crosses[slot] = true;
    out.point[slot] = PixelPoint{x, bound};
    out.valid[slot] = bounds.left <= x && x <= bounds.right;
  };
  atColumn(bounds.left, SegmentCrossings::kLeft);
  atRow(bounds.top, SegmentCrossings::kTop);
  atColumn(bounds.right, SegmentCrossings::kRight);
  atRow(bounds.bottom, SegmentCrossings::kBottom);
  return out;
}

// ---- painting ----

void CPlotPanel::Paint(PlotCanvas& canvas) {
  // The margins are public and may have changed since the last call, for example in a derived
  // constructor. This must precede VisibleBounds, which depends on the plot rectangle.
  SetOuterRect(m_outer);
  const PixelRect bounds = VisibleBounds();

  canvas.SetBrush(frameFill);
  canvas.SetPen(framePen, framePenWidth);
  canvas.Rectangle(m_outer);
  canvas.SetBrush(plotFill);
  canvas.SetPen(plotPen, plotPenWidth);
  canvas.Rectangle(m_plot);

  for (std::size_t k = 0; k < m_series.size(); ++k) {
    const PlotSeries& s = m_series[k];
    if (s.count() == 0) continue;
    if (s.markerStyle == '-') {
      SeriesIndex& index = m_index[k];
      // The scan over the points runs once per set of data, not at every paint. NaN has to be
      // excluded because it breaks the sorted order that the bisection in DrawOrderedLine relies
      // on.
      if (!index.checked) {
        const auto isNan = [](double v) { return std::isnan(v); };
        index.ordered = std::none_of(s.x.begin(), s.x.end(), isNan) &&
                        std::none_of(s.y.begin(), s.y.end(), isNan) &&
                        std::is_sorted(s.x.begin(), s.x.end());
        index.checked = true;
      }
      if (index.ordered) {
        DrawOrderedLine(canvas, s, index, bounds);
        continue;
      }
    }
    DrawSeries(canvas, s, bounds, 0, s.count());
  }

  canvas.SetFont(font);
  DrawLabels(canvas, bounds);
}

void CPlotPanel::DrawOrderedLine(PlotCanvas& canvas, const PlotSeries& s, SeriesIndex& index,
                                 const PixelRect& bounds) const {
  // Pixel columns never go back along the series: the points left and right of the
  // visible columns are found by bisection. Segments between two points on one side
  // draw nothing, so the drawing starts at the last point left of the window and ends at
  // the first one right of it.
  const auto column = [this](double x) { return XToPixel(x); };
  // Here first is the first point not left of the window and end the first one right of it, so
  // first..end-1 are the points in visible columns, whatever their row.
  const auto first = static_cast<std::size_t>(
      std::partition_point(s.x.begin(), s.x.end(),
                           [&](double x) { return column(x) < bounds.left; }) -
      s.x.begin());
  const auto end = static_cast<std::size_t>(
      std::partition_point(s.x.begin() + static_cast<std::ptrdiff_t>(first), s.x.end(),
                           [&](double x) { return column(x) <= bounds.right; }) -
      s.x.begin());
  const std::size_t columns = static_cast<std::size_t>(std::max(bounds.right - bounds.left + 1, 1));
  if (end - first <= columns) {
    // Widened by one point on each side, where there is one, so that the segments entering and
    // leaving the window are drawn.
    DrawSeries(canvas, s, bounds, first > 0 ? first - 1 : 0, std::min(end + 1, s.count()));
    return;
  }
  // Built only when points outnumber columns, and kept in the panel's index for later paints.
  if (!index.pyramid.Built()) index.pyramid.Build(s.y);
  DrawColumns(canvas, s, index.pyramid, bounds, first, end);
}

// Draws one vertical line per occupied pixel column and joins neighbouring columns. The caller
// ensures first < end, and x must be ordered so that each column's points are contiguous.
void CPlotPanel::DrawColumns(PlotCanvas& canvas, const PlotSeries& s, const MinMaxPyramid& pyramid,
                             const PixelRect& bounds, std::size_t first, std::size_t end) const {
  canvas.SetPen(s.color, 1);
  const auto pixel = [&](std::size_t i) { return PixelPoint{XToPixel(s.x[i]), YToPixel(s.y[i])}; };
  const auto inside = [&](PixelPoint p) {
    return bounds.left <= p.x && p.x <= bounds.right && bounds.top <= p.y && p.y <= bounds.bottom;
  };
  bool hasPrev = first > 0;
  PixelPoint prev = hasPrev ? pixel(first - 1) : PixelPoint{};
  for (std::size_t i = first; i < end;) {
    const int c = XToPixel(s.x[i]);
    // The end of the column: galloping from i costs the log of the column's points.
    std::size_t lo = i + 1;
    // Points before lo are known to lie in column c. With ten points from i = 0, lo moves through
    // 1, 2, 4 and 8; the next probe, at 15, is past the column, and bisection between 8 and 16
    // finds next = 10.
    std::size_t step = 1;
    while (lo + step <= end && XToPixel(s.x[lo + step - 1]) <= c) {
      lo += step;
      step *= 2;
    }
    const auto next = static_cast<std::size_t>(
        std::partition_point(s.x.begin() + static_cast<std::ptrdiff_t>(lo),
                             s.x.begin() + static_cast<std::ptrdiff_t>(std::min(lo + step, end)),
                             [&](double x) { return XToPixel(x) <= c; }) -
        s.x.begin());
    const MinMaxPyramid::Extremes e = pyramid.Range(s.y, i, next);
    // The smaller value normally has the larger row, so the rows are sorted rather than assumed.
    int top = std::min(YToPixel(e.min), YToPixel(e.max));
    int bottom = std::max(YToPixel(e.min), YToPixel(e.max));
    const PixelPoint head = pixel(i);
    // If the previous column ended at row 40 and this one spans 20 to 30, the line becomes 20 to
    // 40 and no separate joining segment is needed.
    if (hasPrev && prev.x == c - 1) {
      // The step from the column before joins this column's line.
      top = std::min(top, prev.y);
      bottom = std::max(bottom, prev.y);
    } else if (hasPrev) {
      DrawClippedLine(canvas, prev, inside(prev), head, inside(head));
    }
    // Cut to the window only after joining. A column wholly above or below it ends with top >
    // bottom and draws nothing.
    top = std::max(top, bounds.top);
    bottom = std::min(bottom, bounds.bottom);
    if (top <= bottom) {
      canvas.MoveTo(c, top);
      // One row further, because LineTo leaves its end point unset.
      canvas.LineTo(c, bottom + 1);
    }
    // The next segment starts at the column's last point, not at its extremes.
    prev = pixel(next - 1);
    hasPrev = true;
    i = next;
  }
  // Joins the last visible point to the first one right of the window. The loop has run at least
  // once, so prev is set.
  if (end < s.count()) {
    const PixelPoint tail = pixel(end);
    DrawClippedLine(canvas, prev, inside(prev), tail, inside(tail));
  }
}

void CPlotPanel::DrawSeries(PlotCanvas& canvas, const PlotSeries& s, const PixelRect& bounds,
                            std::size_t from, std::size_t to) const {
  canvas.SetPen(s.color, 1);
  PixelPoint prev{};
  // These starting values are never used for drawing: the tests on i > from keep the first point
  // from being compared or joined with them.
  bool prevInside = false;
  for (std::size_t i = from; i < to; ++i) {
    const PixelPoint p{XToPixel(s.x[i]), YToPixel(s.y[i])};
    const bool inside =
        bounds.left <= p.x && p.x <= bounds.right && bounds.top <= p.y && p.y <= bounds.bottom;
    // A point on the pixel of the previous one adds nothing to the picture.
    if (i > from && p == prev) continue;
    const int x = p.x;
    const int y = p.y;
    switch (s.markerStyle) {
      case '*':
        if (!inside) break;
        // The ends are asymmetric because LineTo leaves its last pixel unset: y - 3 to y + 4
        // covers seven rows centred on y.
        canvas.MoveTo(x, y - 3), canvas.LineTo(x, y + 4);
        canvas.MoveTo(x - 3, y), canvas.LineTo(x + 4, y);
        canvas.MoveTo(x - 2, y - 2), canvas.LineTo(x + 3, y + 3);
        canvas.MoveTo(x + 2, y - 2), canvas.LineTo(x - 3, y + 3);
        break;
      case '+':
        if (!inside) break;
        canvas.MoveTo(x, y - 2), canvas.LineTo(x, y + 3);
        canvas.MoveTo(x - 2, y), canvas.LineTo(x + 3, y);
        break;
      case '.':
        // Filled with the brush Paint set last, the plot background, as only the pen is set here.
        if (inside) canvas.Ellipse(PixelRect{x - 1, y - 1, x + 1, y + 1});
        break;
      case 'o':
        if (inside) canvas.Ellipse(PixelRect{x - 2, y - 2, x + 2, y + 2});
        break;
      case 'x':
        if (!inside) break;
        canvas.MoveTo(x - 2, y - 2), canvas.LineTo(x + 3, y + 3);
        canvas.MoveTo(x + 2, y - 2), canvas.LineTo(x - 3, y + 3);
        break;
      case '-':
        // Not limited to inside points, since a segment can cross the window with both ends
        // outside it.
        if (i > from) DrawClippedLine(canvas, prev, prevInside, p, inside);
        break;
      default:
        break;
    }
    prev = p;
    prevInside = inside;
  }
}

// With one end inside, the line runs from that end to the valid crossing. With both outside, the
// first valid crossing starts the line and the next one ends it: in a window of 0 to 100, (-50,
// 50) to (150, 50) is drawn from (0, 50) to (100, 50). Without a valid crossing nothing is drawn.
void CPlotPanel::DrawClippedLine(PlotCanvas& canvas, PixelPoint p, bool pInside, PixelPoint q,
                                 bool qInside) const {
  if (pInside && qInside) {
    canvas.MoveTo(p.x, p.y);
    canvas.LineTo(q.x, q.y);
    return;
  }
  const SegmentCrossings c = ClipSegment(p, q);
  constexpr SegmentCrossings::Bound kOrder[] = {SegmentCrossings::kLeft, SegmentCrossings::kRight,
                                                SegmentCrossings::kTop, SegmentCrossings::kBottom};
  bool moved = false;
  if (pInside || qInside) {
    const PixelPoint from = pInside ? p : q;
    canvas.MoveTo(from.x, from.y);
    moved = true;
  }
  for (SegmentCrossings::Bound bound : kOrder) {
    if (!c.crosses[bound] || !c.valid[bound]) continue;
    const PixelPoint& at = c.point[bound];
    if (moved) {
      canvas.LineTo(at.x, at.y);
    } else {
      canvas.MoveTo(at.x, at.y);
      moved = true;
    }
  }
}

void CPlotPanel::DrawLabels(PlotCanvas& canvas, const PixelRect& bounds) const {
  const double x0 = m_visible.xmin;
  const double x1 = m_visible.xmax;
  const double y0 = m_visible.ymin;
  const double y1 = m_visible.ymax;

  if (xLabels.shown) {
    canvas.SetPen(plotPen, plotPenWidth);
    for (const AxisLabels::Item& item : xLabels.Items()) {
      // Label lists may cover more than the visible range, as after zooming in, so each value is
      // tested at paint time.
      if (!(x0 <= item.value && item.value <= x1)) continue;
      const int px = XToPixel(item.value);
      canvas.MoveTo(px, bounds.bottom);
      canvas.LineTo(px, bounds.bottom - kTickLength);
      canvas.DrawText(item.text, PixelRect{px - 50, bounds.bottom + 5, px + 50, bounds.bottom + 25},
                      TextAlign::kCenter);
    }
  }

  // The first segment band starts at the left edge of the window, or at the left bound
  // of the plot once a value label has been drawn there.
  int bandStart = 0;
  if (yLabels.shown) {
    canvas.SetPen(plotPen, plotPenWidth);
    for (const AxisLabels::Item& item : yLabels.Items()) {
      if (!(y0 <= item.value && item.value <= y1)) continue;
      const int py = YToPixel(item.value);
      canvas.MoveTo(bounds.left, py);
      canvas.LineTo(bounds.left + kTickLength, py);
      canvas.DrawText(item.text, PixelRect{bounds.left - 105, py - 10, bounds.left - 5, py + 10},
                      TextAlign::kRight);
      bandStart = bounds.left;
    }
  }

  if (segmentLabels.shown) {
    canvas.SetPen(plotPen, plotPenWidth);
    // Each value marks the right end of its segment, and its text is centred between the previous
    // line drawn and its own. The items must rise in value, or a box would have its right edge
    // before its left. With lines at columns 200 and 350 and bandStart at 61, the boxes span 61 to
    // 200 and 200 to 350.
    for (const AxisLabels::Item& item : segmentLabels.Items()) {
      if (!(x0 <= item.value && item.value <= x1)) continue;
      const int px = XToPixel(item.value);
      canvas.MoveTo(px, bounds.top);
      canvas.LineTo(px, bounds.bottom);
      canvas.DrawText(item.text, PixelRect{bandStart, bounds.top + 5, px, bounds.top + 25},
                      TextAlign::kCenter);
      bandStart = px;
    }
  }
}

}  // namespace editor
