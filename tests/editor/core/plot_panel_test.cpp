/*
 * Checks how a plot panel maps values to pixels, clips lines and markers and lays out its labels,
 * and how the tick functions choose values and texts. A painting test fills a panel, paints it
 * into a RecordingCanvas that turns each call into a line of text, cuts out the lines of one pen
 * colour with AfterPen and compares them as a string made by Join. Since AfterPen finds a series
 * by its colour, series painted together must have different colours. The pixel numbers rest
 * mostly on SmallPanel, so changing its rectangle or range changes the expected values of many
 * tests. The tick tests at the end use no canvas.
 */
#include "core/plot_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace editor {
namespace {

// Each entry ends with a newline, so a failed comparison shows one call per line, and an empty
// list gives an empty string that can be compared with "".
std::string Join(const std::vector<std::string>& ops) {
  std::string out;
  for (const auto& op : ops) out += op + "\n";
  return out;
}

// Records every canvas call as a short line of text.
class RecordingCanvas : public PlotCanvas {
 public:
  // Calls stay in the order they were made and are not cleared between paints, so a test that
  // paints twice uses a second canvas.
  std::vector<std::string> ops;

  void SetPen(Rgb c, int w) override {
    ops.push_back("pen " + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
                  std::to_string(c.b) + " " + std::to_string(w));
  }
  void SetBrush(Rgb c) override {
    ops.push_back("brush " + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
                  std::to_string(c.b));
  }
  void SetFont(const FontSpec& f) override {
    ops.push_back("font " + f.family + " " + std::to_string(f.cellHeightPx) + " " +
                  std::to_string(f.weight));
  }
  void Rectangle(const PixelRect& r) override { ops.push_back("rect " + Box(r)); }
  void Ellipse(const PixelRect& r) override { ops.push_back("ellipse " + Box(r)); }
  void MoveTo(int x, int y) override { ops.push_back("M " + Pt(x, y)); }
  void LineTo(int x, int y) override { ops.push_back("L " + Pt(x, y)); }
  // Any alignment other than kCenter is recorded as "right".
  void DrawText(const std::string& t, const PixelRect& box, TextAlign a) override {
    ops.push_back("text '" + t + "' " + Box(box) +
                  (a == TextAlign::kCenter ? " center" : " right"));
  }

  // The calls after the pen of the given colour was selected, up to the next pen.
  std::vector<std::string> AfterPen(const std::string& pen) const {
    std::vector<std::string> out;
    bool on = false;
    for (const auto& op : ops) {
      // With a start position of 0, rfind can match only at the beginning of the line, so this is
      // a prefix test. A font line also ends the stretch, or it would be collected as if it were
      // drawing.
      if (op.rfind("pen ", 0) == 0 || op.rfind("font ", 0) == 0) {
        // The whole pen line is compared, so the argument must hold colour and width, as in "1,2,3
        // 1". If the same pen is selected again later, its next stretch is appended to the same
        // result.
        on = op == "pen " + pen;
        continue;
      }
      if (on) out.push_back(op);
    }
    return out;
  }

 private:
  static std::string Pt(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
  static std::string Box(const PixelRect& r) {
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
           " " + std::to_string(r.bottom);
  }
};

// Outer (0, 0, 112, 60) gives the plot rectangle (50, 10, 102, 30) and the visible
// bounds columns 51..101 and rows 11..29. With x 0..10 and y 0..18 a unit of x is 5 px
// and a unit of y is 1 px: XToPixel(x) = trunc(5x + 51), YToPixel(y) = trunc(29 - y).
CPlotPanel SmallPanel() {
  CPlotPanel panel;
  // The visible bounds lie one pixel inside each side of the plot rectangle. They span 101 - 51 =
  // 50 columns and 29 - 11 = 18 rows, hence 50 / 10 = 5 pixels per x unit and 18 / 18 = 1 pixel
  // per y unit.
  panel.SetOuterRect(PixelRect{0, 0, 112, 60});
  panel.SetRange(0.0, 10.0, 0.0, 18.0);
  return panel;
}

TEST(PlotPanel, MapsTheVisibleRangeStrictlyInsideThePlotBorder) {
  CPlotPanel panel = SmallPanel();
  EXPECT_EQ(panel.PlotRect(), (PixelRect{50, 10, 102, 30}));
  EXPECT_EQ(panel.VisibleBounds(), (PixelRect{51, 11, 101, 29}));
  EXPECT_EQ(panel.XToPixel(0.0), 51);
  EXPECT_EQ(panel.XToPixel(5.0), 76);
  EXPECT_EQ(panel.XToPixel(10.0), 101);
  EXPECT_EQ(panel.XToPixel(-0.1), 50);  // toward zero: 50.5 -> 50
  // Rows grow downwards, so the smallest y lies on the bottom row 29 and the largest on the top
  // row 29 - 18 = 11.
  EXPECT_EQ(panel.YToPixel(0.0), 29);
  EXPECT_EQ(panel.YToPixel(18.0), 11);
  EXPECT_EQ(panel.YToPixel(9.5), 19);  // 19.5 -> 19
  // The inverse mapping works from the same bounds: (76 - 51) / 5 = 5.0, and a bound gives back
  // the exact end of the range.
  EXPECT_DOUBLE_EQ(panel.PixelToX(76), 5.0);
  EXPECT_DOUBLE_EQ(panel.PixelToX(51), 0.0);
  EXPECT_DOUBLE_EQ(panel.PixelToY(29), 0.0);
  EXPECT_DOUBLE_EQ(panel.PixelToY(11), 18.0);
  // Far-off values stay integers instead of overflowing.
  EXPECT_EQ(panel.XToPixel(1e300), CPlotPanel::kPixelLimit);
  // The limit is the same on both sides, so a far-off value keeps its sign.
  EXPECT_EQ(panel.XToPixel(-1e300), -CPlotPanel::kPixelLimit);
}

TEST(PlotPanel, ZoomHalvesAboutTheCentreAndZoomOutStopsAtEachEnd) {
  CPlotPanel panel;
  panel.SetRange(-0.4, 5.6, -1, 1);
  panel.SetVisibleX(1.0, 5.0);
  // The window 1..5 has its centre at 3. Two steps in halve the width from 4 to 2 to 1, giving
  // 2..4 and then 2.5..3.5.
  panel.Zoom(1);
  panel.Zoom(1);
  EXPECT_DOUBLE_EQ(panel.VisibleXMin(), 2.5);
  EXPECT_DOUBLE_EQ(panel.VisibleXMax(), 3.5);
  panel.Zoom(-1);
  EXPECT_DOUBLE_EQ(panel.VisibleXMin(), 2.0);
  EXPECT_DOUBLE_EQ(panel.VisibleXMax(), 4.0);
  panel.Zoom(0);  // 1..5 fits
  EXPECT_DOUBLE_EQ(panel.VisibleXMin(), 1.0);
  EXPECT_DOUBLE_EQ(panel.VisibleXMax(), 5.0);
  panel.Zoom(-1);  // -1..7: only the left end is held... and the right one on its own
  EXPECT_DOUBLE_EQ(panel.VisibleXMin(), -0.4);
  EXPECT_DOUBLE_EQ(panel.VisibleXMax(), 5.6);

  panel.SetVisibleX(-0.4, 0.6);  // touching the start: grows only to the right
  panel.Zoom(-1);
  // Doubling -0.4..0.6 about its centre 0.1 gives -0.9..1.1. The left end is held at -0.4 and the
  // right end keeps its own result, so the window becomes 1.5 wide instead of 2.
  EXPECT_DOUBLE_EQ(panel.VisibleXMin(), -0.4);
  EXPECT_DOUBLE_EQ(panel.VisibleXMax(), 1.1);

  panel.ResetView();
  EXPECT_DOUBLE_EQ(panel.VisibleXMin(), -0.4);
  EXPECT_DOUBLE_EQ(panel.VisibleXMax(), 5.6);
  EXPECT_DOUBLE_EQ(panel.FullRange().ymin, -1);  // y is never zoomed
}

TEST(PlotPanel, ScrollKeepsTheWidthAndStopsOnlyAtTheStart) {
  CPlotPanel panel;
  panel.SetRange(-0.4, 5.6, -1, 1);
  panel.SetVisibleX(1.0, 2.0);
  // The argument is the new left end. It is held at the start of the full range, -0.4, and the
  // right end follows at the old width of 1.
  panel.ScrollTo(-3.0);
  EXPECT_DOUBLE_EQ(panel.VisibleXMin(), -0.4);
  EXPECT_DOUBLE_EQ(panel.VisibleXMax(), 0.6);
  // The end of the full range, 5.6, is no limit here: the window may lie wholly beyond the data.
  panel.ScrollTo(10.0);
  EXPECT_DOUBLE_EQ(panel.VisibleXMin(), 10.0);
  EXPECT_DOUBLE_EQ(panel.VisibleXMax(), 11.0);
  EXPECT_DOUBLE_EQ(panel.VisibleWidth(), 1.0);
}

TEST(AxisLabels, MakeTicks) {
  struct Case {
    const char* name;
    double from, to, step;
    int decimals;
    std::vector<std::string> texts;
  };
  // The expected counts fit (to - from) / step rounded up, plus one: 2.37 / 0.5 = 4.74 gives 5
  // steps and 6 ticks, the last at 2.5. An empty span still has one tick, while a backwards span
  // or a step that is not positive has none.
  const Case cases[] = {
      {"last tick beyond the end", 0, 2.37, 0.5, 1, {"0.0", "0.5", "1.0", "1.5", "2.0", "2.5"}},
      {"exact end", -1, 1, 0.5, 1, {"-1.0", "-0.5", "0.0", "0.5", "1.0"}},
      {"no decimals", 0, 2, 1, 0, {"0", "1", "2"}},
      {"empty span", 3, 3, 0.5, 2, {"3.00"}},
      {"one step backwards", 1, 0, 1, 1, {}},
      {"far backwards", 5, 0, 1, 1, {}},
      {"zero step", 0, 1, 0, 1, {}},
      {"negative step", 0, 1, -0.5, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AxisLabels labels;
    labels.MakeTicks(c.from, c.to, c.step, c.decimals);
    std::vector<std::string> texts;
    for (const auto& item : labels.Items()) texts.push_back(item.text);
    EXPECT_EQ(texts, c.texts);
    for (int i = 0; i < labels.Count(); ++i) {
      // Each value must be the start plus a whole number of steps, independent of the decimals
      // shown in its text.
      EXPECT_DOUBLE_EQ(labels.ItemAt(i).value, c.from + i * c.step);
    }
  }
}

TEST(AxisLabels, SetLabelOnlyWithinTheAllocation) {
  AxisLabels labels;
  labels.Allocate(2);
  // SetLabel returns 1 when it stored the label and 0 when the index is outside 0..count-1. A
  // rejected call leaves the count as it was, and a slot not yet set has an empty text.
  EXPECT_EQ(labels.SetLabel(1, 4.5, "x"), 1);
  EXPECT_EQ(labels.SetLabel(2, 1.0, "y"), 0);
  EXPECT_EQ(labels.SetLabel(-1, 1.0, "y"), 0);
  EXPECT_EQ(labels.Count(), 2);
  EXPECT_EQ(labels.ItemAt(0).text, "");
  EXPECT_EQ(labels.ItemAt(1).value, 4.5);
  // A text that is too long is cut to kMaxText characters, and the call still reports success.
  EXPECT_EQ(labels.SetLabel(0, 0, std::string(300, 'a')), 1);
  EXPECT_EQ(labels.ItemAt(0).text.size(), AxisLabels::kMaxText);
  // Allocating again discards the old labels: slot 0 held the long text just before and must now
  // be empty.
  labels.Allocate(1);
  EXPECT_EQ(labels.ItemAt(0).text, "");
}

TEST(PlotPanel, ClipSegmentFindsValidCrossings) {
  const CPlotPanel panel = SmallPanel();  // bounds 51..101 x 11..29
  using B = SegmentCrossings;
  struct Case {
    const char* name;
    PixelPoint a, b;
    std::vector<B::Bound> valid;
    std::vector<PixelPoint> points;
  };
  // "Through top and bottom" falls 40 rows over 10 columns, 4 rows per column. Row 11 is met at 70
  // + 11 / 4 = 72.75 and row 29 at 70 + 29 / 4 = 77.25, truncated to 72 and 77. An end lying
  // exactly on a bound counts as no crossing, so a line from (51, 20) to the left reports nothing.
  const Case cases[] = {
      {"leaves right", {60, 20}, {120, 20}, {B::kRight}, {{101, 20}}},
      {"through both sides", {40, 20}, {120, 20}, {B::kLeft, B::kRight}, {{51, 20}, {101, 20}}},
      {"through top and bottom", {70, 0}, {80, 40}, {B::kTop, B::kBottom}, {{72, 11}, {77, 29}}},
      {"misses above", {40, 0}, {120, 5}, {}, {}},
      {"end on the bound is no crossing", {51, 20}, {40, 20}, {}, {}},
      {"inside", {60, 15}, {70, 25}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SegmentCrossings x = panel.ClipSegment(c.a, c.b);
    std::vector<B::Bound> valid;
    std::vector<PixelPoint> points;
    // The bounds are visited in this order, so the valid and points lists of each case must be
    // written left, top, right, bottom.
    for (B::Bound bound : {B::kLeft, B::kTop, B::kRight, B::kBottom}) {
      // A point is compared only when both flags are set, as crossing a bound's line does not yet
      // mean touching the window.
      if (x.crosses[bound] && x.valid[bound]) {
        valid.push_back(bound);
        points.push_back(x.point[bound]);
      }
    }
    EXPECT_EQ(valid, c.valid);
    EXPECT_EQ(points, c.points);
  }
  // A crossing of the left bound outside the rows of the window is not valid.
  const SegmentCrossings far = panel.ClipSegment({40, 0}, {60, 2});
  // The line rises 2 rows over 20 columns, so it meets column 51 at row 1.1, above the first
  // visible row 11.
  EXPECT_TRUE(far.crosses[B::kLeft]);
  EXPECT_FALSE(far.valid[B::kLeft]);
}

TEST(PlotPanel, PaintDrawsFrameThenPlotRectangle) {
  CPlotPanel panel = SmallPanel();
  RecordingCanvas canvas;
  panel.Paint(canvas);
  // The first six calls are the two filled rectangles. Each brush and pen must be selected before
  // its rectangle, and the outer one comes first because the plot rectangle is painted on top of
  // it.
  const std::vector<std::string> head(canvas.ops.begin(), canvas.ops.begin() + 6);
  EXPECT_EQ(Join(head), Join({"brush 255,255,245", "pen 85,85,255 2", "rect 0 0 112 60",
                              "brush 255,255,255", "pen 0,0,0 1", "rect 50 10 102 30"}));
  // No series and empty label lists: only the font and the label pen follow.
  const std::vector<std::string> tail(canvas.ops.begin() + 6, canvas.ops.end());
  // The label pen is selected three times even though nothing is drawn with it.
  EXPECT_EQ(Join(tail), Join({"font Arial 12 700", "pen 0,0,0 1", "pen 0,0,0 1", "pen 0,0,0 1"}));
}

TEST(PlotPanel, LineSeriesIsClippedAtTheBorderAndResumesThere) {
  CPlotPanel panel = SmallPanel();
  // Pixels (56,20) inside, (111,20) and (116,20) outside right, (61,20) inside.
  panel.SetSeries(std::vector<double>{1, 12, 13, 2}, std::vector<double>{9, 9, 9, 9}, '-',
                  Rgb{1, 2, 3}, 0);
  // A segment passing through the window with both ends outside.
  panel.SetSeries(std::vector<double>{-5, 15}, std::vector<double>{5, 5}, '-', Rgb{4, 5, 6}, 1);
  RecordingCanvas canvas;
  panel.Paint(canvas);
  // The last segment runs from pixel 116 outside to 61 inside, yet it is recorded from its inside
  // end: move to 61, line to the border at 101. Nothing is recorded between the two outside
  // points.
  EXPECT_EQ(Join(canvas.AfterPen("1,2,3 1")), Join({"M 56 20", "L 101 20", "M 61 20", "L 101 20"}));
  // The ends map to columns 26 and 126 on row 29 - 5 = 24. Neither is visible, so both ends of the
  // drawn line are crossings, at 51 and 101.
  EXPECT_EQ(Join(canvas.AfterPen("4,5,6 1")), Join({"M 51 24", "L 101 24"}));
}

TEST(PlotPanel, MarkersOnlyInsideAndOncePerPixel) {
  CPlotPanel panel = SmallPanel();
  // 1.05 falls on the pixel of 1.0; 20 lies outside.
  panel.SetSeries(std::vector<double>{1, 1.05, 20}, std::vector<double>{9, 9, 9}, '+', Rgb{9, 9, 9},
                  2);
  panel.SetSeries(std::vector<double>{2}, std::vector<double>{9}, '*', Rgb{8, 8, 8}, 3);
  panel.SetSeries(std::vector<double>{3, 4}, std::vector<double>{9, 9}, 'o', Rgb{7, 7, 7}, 4);
  panel.SetSeries(std::vector<double>{5}, std::vector<double>{9}, 'x', Rgb{6, 6, 6}, 5);
  panel.SetSeries(std::vector<double>{6}, std::vector<double>{9}, '.', Rgb{5, 5, 5}, 6);
  panel.SetSeries(std::vector<double>{6}, std::vector<double>{9}, '?', Rgb{4, 4, 4}, 7);
  RecordingCanvas canvas;
  panel.Paint(canvas);
  // Only one cross appears for three points: 5 * 1.05 + 51 = 56.25 truncates to the same column 56
  // as 1.0, and 20 maps to 151, right of the window. The strokes run from 2 before the centre (56,
  // 20) to 3 past it.
  EXPECT_EQ(Join(canvas.AfterPen("9,9,9 1")), Join({"M 56 18", "L 56 23", "M 54 20", "L 59 20"}));
  // The star at (61, 20) has upright strokes from 3 before the centre to 4 past it, and diagonals
  // with the shorter reach of the cross, 2 before and 3 past.
  EXPECT_EQ(Join(canvas.AfterPen("8,8,8 1")), Join({"M 61 17", "L 61 24", "M 58 20", "L 65 20",
                                                    "M 59 18", "L 64 23", "M 63 18", "L 58 23"}));
  // Circles reach 2 pixels to each side of the centres (66, 20) and (71, 20); the dot tested below
  // reaches 1.
  EXPECT_EQ(Join(canvas.AfterPen("7,7,7 1")), Join({"ellipse 64 18 68 22", "ellipse 69 18 73 22"}));
  EXPECT_EQ(Join(canvas.AfterPen("6,6,6 1")), Join({"M 74 18", "L 79 23", "M 78 18", "L 73 23"}));
  EXPECT_EQ(Join(canvas.AfterPen("5,5,5 1")), Join({"ellipse 80 19 82 21"}));
  // An unknown marker character draws nothing.
  EXPECT_EQ(Join(canvas.AfterPen("4,4,4 1")), "");
}

TEST(PlotPanel, LabelsInsideTheVisibleRange) {
  CPlotPanel panel = SmallPanel();
  panel.xLabels.MakeTicks(0, 12, 5, 1);  // 0, 5, 10, 15: 15 is outside
  // With y mapped to 29 - y, 9.0 falls on row 20 and 30.0 on row -1, which is outside, so only the
  // first label is expected.
  panel.yLabels.Allocate(2);
  panel.yLabels.SetLabel(0, 9.0, "mid");
  panel.yLabels.SetLabel(1, 30.0, "out");
  // Each value is the right end of its segment: "a" ends at pixel 61 and "b" at 71, while "c" at 5
  // * 11 + 51 = 106 is outside and gets neither line nor text.
  panel.segmentLabels.Allocate(3);
  panel.segmentLabels.SetLabel(0, 2.0, "a");
  panel.segmentLabels.SetLabel(1, 4.0, "b");
  panel.segmentLabels.SetLabel(2, 11.0, "c");
  RecordingCanvas canvas;
  panel.Paint(canvas);
  // The frame's pen has the same colour and width as the label pen, so the plot rectangle opens
  // the list. Ticks are 5 pixels long. An x text box is 100 wide around its tick, 51 - 50 = 1 to
  // 51 + 50 = 101, and a y text box ends 5 pixels left of the bound, at 46.
  EXPECT_EQ(Join(canvas.AfterPen("0,0,0 1")),
            Join({"rect 50 10 102 30",
                  // x labels: tick up from the bottom bound, text under it
                  "M 51 29", "L 51 24", "text '0.0' 1 34 101 54 center",   //
                  "M 76 29", "L 76 24", "text '5.0' 26 34 126 54 center",  //
                  "M 101 29", "L 101 24", "text '10.0' 51 34 151 54 center",
                  // y labels: tick right from the left bound, text left of it
                  "M 51 20", "L 56 20", "text 'mid' -54 10 46 30 right",
                  // segment labels: boundary lines, texts centred in their bands
                  "M 61 11", "L 61 29", "text 'a' 51 16 61 36 center",  //
                  "M 71 11", "L 71 29", "text 'b' 61 16 71 36 center"}));

  // With both axis lists hidden their ticks and texts vanish, and the box of the first segment
  // text starts at 0 instead of 51. The second box still starts at the boundary before it, 61.
  panel.yLabels.shown = false;
  panel.xLabels.shown = false;
  RecordingCanvas second;
  panel.Paint(second);
  EXPECT_EQ(Join(second.AfterPen("0,0,0 1")),
            Join({"rect 50 10 102 30", "M 61 11", "L 61 29", "text 'a' 0 16 61 36 center",  //
                  "M 71 11", "L 71 29", "text 'b' 61 16 71 36 center"}));
}

TEST(PlotPanel, EmptyRangesAndTinyRectanglesPaintWithoutFault) {
  // Zero-width ranges and plot rectangles divide by zero; the pixels stay integers and
  // nothing inside the window is drawn from them.
  for (const PixelRect outer : {PixelRect{0, 0, 112, 60}, PixelRect{10, 10, 20, 20}}) {
    CPlotPanel panel;
    panel.SetOuterRect(outer);
    panel.SetRange(1.0, 1.0, 0.0, 0.0);
    panel.SetSeries(std::vector<double>{1, 1, 2}, std::vector<double>{0, 0, 5}, '-', Rgb{1, 1, 1},
                    0);
    panel.xLabels.MakeTicks(0, 2, 0.5, 1);
    RecordingCanvas canvas;
    // The recorded calls are not compared; the test asks only that painting returns and that the
    // pixel below stays within the limit.
    panel.Paint(canvas);
    EXPECT_GE(panel.XToPixel(2.0), -CPlotPanel::kPixelLimit);
    EXPECT_LE(panel.XToPixel(2.0), CPlotPanel::kPixelLimit);
  }
}

TEST(PlotPanel, ClearSeriesStopsDrawing) {
  CPlotPanel panel = SmallPanel();
  // Index 9 is an accepted slot and takes both points. After clearing, the slot is empty and its
  // pen no longer leaves any drawing.
  panel.SetSeries(std::vector<double>{1, 2}, std::vector<double>{9, 9}, '-', Rgb{1, 2, 3}, 9);
  EXPECT_EQ(panel.Series(9).count(), 2u);
  panel.ClearSeries(9);
  RecordingCanvas canvas;
  panel.Paint(canvas);
  EXPECT_EQ(canvas.AfterPen("1,2,3 1").size(), 0u);
  EXPECT_EQ(panel.Series(9).count(), 0u);
  panel.SetSeries(std::vector<double>{1}, std::vector<double>{1}, '-', Rgb{}, 10);  // ignored
}

}  // namespace
}  // namespace editor

namespace editor {
namespace {

// Time ticks of an 800-pixel axis at five zoom levels: 1-2-5 steps, never closer than
// the 80 pixels a label takes, and labelled with the unit.
TEST(TimeTicks, StepFollowsTheVisibleRange) {
  struct Case {
    double fromS, toS;
    double step;
    std::vector<std::string> firstTexts;
  };
  // The raw step is the range times 80 / 800, raised to the next 1-2-5 value: 60.4 s gives 6.04
  // and so 10, 4.4 s gives 0.44 and so 0.5, 0.0344 s gives 0.00344 and so 0.005. The decimals
  // follow the step, and ticks are multiples of it, so a range from -0.4 starts at 0.
  const Case cases[] = {
      {-0.4, 60.0, 10.0, {"0 s", "10 s", "20 s"}},
      {-0.4, 4.0, 0.5, {"0.0 s", "0.5 s", "1.0 s"}},
      {1.0, 2.1, 0.2, {"1.0 s", "1.2 s", "1.4 s"}},
      {1.0, 1.275, 0.05, {"1.00 s", "1.05 s", "1.10 s"}},
      {1.2, 1.2344, 0.005, {"1.200 s", "1.205 s", "1.210 s"}},
  };
  constexpr int kWidthPx = 800, kLabelPx = 80;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toS - c.fromS);
    const double step = NiceTickStep(c.toS - c.fromS, kWidthPx, kLabelPx);
    EXPECT_NEAR(step, c.step, 1e-12);
    // Converts the step back to pixels, such as 0.5 / 4.4 * 800 = 90.9, which must not fall below
    // the label width.
    EXPECT_GE(step / (c.toS - c.fromS) * kWidthPx, kLabelPx);
    AxisLabels ticks;
    MakeStepTicks(ticks, c.fromS, c.toS, step, "s");
    // Must stop the test here on failure, because the next loop reads the first three items.
    ASSERT_GE(ticks.Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ticks.ItemAt(i).text, c.firstTexts[i]);
    // Unlike MakeTicks, which may add a tick past the end, these ticks must all lie within the
    // range, apart from rounding.
    for (const AxisLabels::Item& item : ticks.Items()) {
      EXPECT_GE(item.value, c.fromS - 1e-9);
      EXPECT_LE(item.value, c.toS + 1e-9);
    }
  }
  // An empty range or an axis without width has no usable step, and 0 reports that.
  EXPECT_EQ(NiceTickStep(0.0, kWidthPx, kLabelPx), 0.0);
  EXPECT_EQ(NiceTickStep(1.0, 0, kLabelPx), 0.0);
  AxisLabels none;
  MakeStepTicks(none, 2.0, 1.0, 0.5, "s");
  EXPECT_EQ(none.Count(), 0);
}

// F0 labels on the ln axis: as many 1-2-5 values as the height takes without two labels
// closer than the spacing; an empty range gives none.
TEST(F0Ticks, DensityFollowsTheHeight) {
  struct Case {
    const char* name;
    double fromHz, toHz;
    int heightPx;
    std::vector<std::string> texts;
  };
  // On the medium panel ln 9 = 2.197 spans 120 pixels, about 54.6 per unit. From 50 to 70 would be
  // 18 pixels, under the spacing of 20, so 70 and 150 drop out, while 200 to 300 is 22 and stays.
  const Case cases[] = {
      {"tall panel",
       50,
       450,
       300,
       {"50 Hz", "70 Hz", "100 Hz", "150 Hz", "200 Hz", "300 Hz", "400 Hz"}},
      {"medium panel", 50, 450, 120, {"50 Hz", "100 Hz", "200 Hz", "300 Hz"}},
      {"short panel", 50, 450, 40, {"50 Hz", "100 Hz", "200 Hz"}},
      {"high voice",
       100,
       1000,
       300,
       {"100 Hz", "150 Hz", "200 Hz", "300 Hz", "400 Hz", "500 Hz", "700 Hz", "1000 Hz"}},
      {"below 10", 2, 9, 300, {"2 Hz", "3 Hz", "4 Hz", "5 Hz", "7 Hz"}},
      {"empty range", 100, 100, 300, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AxisLabels labels;
    // The axis is logarithmic, so the limits are passed as natural logarithms and the item values
    // are logarithms too; only the texts are in Hz.
    MakeLogTicks(labels, std::log(c.fromHz), std::log(c.toHz), c.heightPx, 20, "Hz");
    std::vector<std::string> texts;
    for (const auto& item : labels.Items()) texts.push_back(item.text);
    EXPECT_EQ(texts, c.texts);
    // The empty range has no labels, so this loop is not entered and its zero width is never
    // divided by.
    for (int i = 1; i < labels.Count(); ++i) {
      const double apartPx = (labels.ItemAt(i).value - labels.ItemAt(i - 1).value) * c.heightPx /
                             (std::log(c.toHz) - std::log(c.fromHz));
      // On the short panel 50 to 100 Hz is only about 12.6 pixels, yet the three labels 50, 100
      // and 200 are kept. For lists of up to three labels only the rising order is therefore
      // checked.
      EXPECT_GE(apartPx, c.texts.size() > 3 ? 20.0 : 0.0);
    }
  }
}

}  // namespace
}  // namespace editor
