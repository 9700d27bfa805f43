// The drawing of line series whose times never go back: from the visible points only, and
// with more points than pixel columns as one min-max line per column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/min_max_pyramid.h"
#include "core/plot_panel.h"

namespace editor {
namespace {

// Records the line calls and sets the pixels a raster line from the current position
// would (the end point stays unset).
class RasterCanvas : public PlotCanvas {
 public:
  std::vector<std::string> ops;
  std::set<std::pair<int, int>> lit;  // (x, y) of the series pen
  int lines = 0;

  void SetPen(Rgb c, int) override { m_on = c == kSeriesColor; }
  void SetBrush(Rgb) override {}
  void SetFont(const FontSpec&) override { m_on = false; }
  void Rectangle(const PixelRect&) override {}
  void Ellipse(const PixelRect&) override {}
  void MoveTo(int x, int y) override {
    if (m_on) ops.push_back("M " + std::to_string(x) + " " + std::to_string(y));
    m_x = x;
    m_y = y;
  }
  void LineTo(int x, int y) override {
    if (m_on) {
      ops.push_back("L " + std::to_string(x) + " " + std::to_string(y));
      ++lines;
      const int dx = std::abs(x - m_x), dy = -std::abs(y - m_y);
      const int sx = m_x < x ? 1 : -1, sy = m_y < y ? 1 : -1;
      int err = dx + dy;
      int px = m_x, py = m_y;
      while (px != x || py != y) {
        lit.insert({px, py});
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, px += sx;
        if (e2 <= dx) err += dx, py += sy;
      }
    }
    m_x = x;
    m_y = y;
  }
  void DrawText(const std::string&, const PixelRect&, TextAlign) override {}

  static constexpr Rgb kSeriesColor{1, 2, 3};

 private:
  bool m_on = false;
  int m_x = 0;
  int m_y = 0;
};

// Visible columns 51..101, rows 11..29; x 0..10 over 5 px a unit, y 0..18 one px a unit.
CPlotPanel SmallPanel() {
  CPlotPanel panel;
  panel.SetOuterRect(PixelRect{0, 0, 112, 60});
  panel.SetRange(0.0, 10.0, 0.0, 18.0);
  return panel;
}

struct DenseCase {
  const char* name;
  double (*value)(double x);
  double visibleFrom;
  double visibleTo;
};

const DenseCase kDenseCases[] = {
    {"fast sine, full view", [](double x) { return 9.0 + 8.0 * std::sin(7.0 * x); }, 0.0, 10.0},
    {"fast sine, a quarter of it", [](double x) { return 9.0 + 8.0 * std::sin(7.0 * x); }, 4.0,
     6.5},
    {"steps from column to column", [](double x) { return std::fmod(std::floor(5 * x), 2) * 12; },
     0.0, 10.0},
    {"beyond the rows", [](double x) { return 9.0 + 30.0 * std::sin(3.0 * x); }, 1.0, 9.0},
};

// Each visible column that holds points gets one line over the rows of its points and of
// the last point of the column before, cut at the bounds; nothing lies outside them.
TEST(PlotPanelColumns, DenseSeriesIsOneMinMaxLinePerColumn) {
  for (const DenseCase& c : kDenseCases) {
    SCOPED_TRACE(c.name);
    CPlotPanel panel = SmallPanel();
    std::vector<double> x(3000);
    std::vector<double> y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      x[i] = -1.0 + 12.0 * static_cast<double>(i) / static_cast<double>(x.size());
      y[i] = c.value(x[i]);
    }
    panel.SetSeries(x, y, '-', RasterCanvas::kSeriesColor, 0);
    panel.SetVisibleX(c.visibleFrom, c.visibleTo);
    RasterCanvas canvas;
    panel.Paint(canvas);

    const PixelRect b = panel.VisibleBounds();
    std::map<int, std::pair<int, int>> rows;  // column -> least and largest row
    std::map<int, int> lastRow;
    for (std::size_t i = 0; i < x.size(); ++i) {
      const int px = panel.XToPixel(x[i]), py = panel.YToPixel(y[i]);
      auto [it, fresh] = rows.try_emplace(px, py, py);
      it->second.first = std::min(it->second.first, py);
      it->second.second = std::max(it->second.second, py);
      lastRow[px] = py;
    }
    std::set<std::pair<int, int>> expected;
    for (int col = b.left; col <= b.right; ++col) {
      if (!rows.count(col)) continue;
      auto [top, bottom] = rows[col];
      if (lastRow.count(col - 1)) {
        top = std::min(top, lastRow[col - 1]);
        bottom = std::max(bottom, lastRow[col - 1]);
      }
      for (int r = std::max(top, b.top); r <= std::min(bottom, b.bottom); ++r) {
        expected.insert({col, r});
      }
    }
    EXPECT_EQ(canvas.lit, expected);
    EXPECT_LE(canvas.lines, b.right - b.left + 1);
  }
}

// Fewer points than columns: the picture is the one the panel draws from all points
// (a NaN far left of the window, whose segment draws nothing, makes it take every point).
TEST(PlotPanelColumns, SparseSeriesDrawsTheSameFromItsVisiblePoints) {
  const std::pair<double, double> views[] = {{0.0, 10.0}, {2.5, 4.0}, {-3.0, 0.5}, {8.0, 20.0}};
  for (const auto& [from, to] : views) {
    SCOPED_TRACE(std::to_string(from) + " .. " + std::to_string(to));
    std::vector<double> x{-99.0}, y{9.0};
    for (int i = 0; i <= 40; ++i) {
      x.push_back(-2.0 + 0.3 * i);
      y.push_back(9.0 + 12.0 * std::sin(1.3 * i));
    }
    CPlotPanel visibleOnly = SmallPanel();
    visibleOnly.SetSeries(x, y, '-', RasterCanvas::kSeriesColor, 0);
    x.insert(x.begin(), -100.0);
    y.insert(y.begin(), NAN);
    CPlotPanel every = SmallPanel();
    every.SetSeries(x, y, '-', RasterCanvas::kSeriesColor, 0);
    visibleOnly.SetVisibleX(from, to);
    every.SetVisibleX(from, to);
    RasterCanvas a, b;
    visibleOnly.Paint(a);
    every.Paint(b);
    EXPECT_EQ(a.ops, b.ops);
    EXPECT_FALSE(a.ops.empty());
  }
}

// A new series replaces the pyramid of the old one.
TEST(PlotPanelColumns, NewSeriesIsDrawnFromItsOwnValues) {
  CPlotPanel panel = SmallPanel();
  std::vector<double> x(1000), high(1000, 15.0), low(1000, 3.0);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = 0.01 * static_cast<double>(i);
  panel.SetSeries(x, high, '-', RasterCanvas::kSeriesColor, 0);
  RasterCanvas first;
  panel.Paint(first);
  panel.SetSeries(x, low, '-', RasterCanvas::kSeriesColor, 0);
  RasterCanvas second;
  panel.Paint(second);
  ASSERT_FALSE(second.lit.empty());
  for (const auto& [px, py] : second.lit) EXPECT_EQ(py, panel.YToPixel(3.0));
}

TEST(MinMaxPyramid, RangesEqualAScanOfTheValues) {
  for (std::size_t n : {1u, 2u, 3u, 7u, 64u, 100u, 1000u}) {
    SCOPED_TRACE(n);
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = std::sin(0.37 * static_cast<double>(i * i));
    MinMaxPyramid pyramid;
    pyramid.Build(v);
    for (std::size_t from = 0; from < n; from += 1 + n / 13) {
      for (std::size_t to = from + 1; to <= n; to += 1 + n / 17) {
        const auto e = pyramid.Range(v, from, to);
        EXPECT_EQ(e.min, *std::min_element(v.begin() + from, v.begin() + to)) << from << " " << to;
        EXPECT_EQ(e.max, *std::max_element(v.begin() + from, v.begin() + to)) << from << " " << to;
      }
    }
  }
}

}  // namespace
}  // namespace editor
