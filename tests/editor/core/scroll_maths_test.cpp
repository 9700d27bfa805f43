/*
 * Checks the arithmetic that links a scroll bar, a visible time window and a playback cursor.
 * ScrollBarTarget turns a scroll code into a thumb position, ViewStartForThumb turns that position
 * into the start of the window, and ThumbForView goes the other way; one test runs the last two
 * against each other at every position. The remaining tests cover the cursor's action, the elapsed
 * time and zooming about a point. All of them are plain function calls on numbers, with no shared
 * state.
 */
#include "core/scroll_maths.h"

#include <gtest/gtest.h>

using namespace editor;

namespace {

struct CodeCase {
  const char* name;
  int code;
  int current;
  int passed;
  int expected;
};

// All rows use the range 0..200, so a page is 200 / 10 = 20 and a line is 1. The passed position
// counts only for the two thumb codes; the rows with 99 show that other codes ignore it. Every
// result is held within the range.
const CodeCase kCodes[] = {
    {"line left", kScrollLineLeft, 50, 0, 49},
    {"line right", kScrollLineRight, 50, 0, 51},
    {"page left", kScrollPageLeft, 50, 0, 30},
    {"page right", kScrollPageRight, 50, 0, 70},
    {"thumb released", kScrollThumbPosition, 50, 123, 123},
    {"thumb dragged", kScrollThumbTrack, 50, 7, 7},
    {"left end", kScrollLeftEnd, 50, 0, 0},
    {"right end", kScrollRightEnd, 50, 0, 200},
    {"end of scrolling", kScrollEnd, 50, 99, 50},
    {"unknown code", 42, 50, 99, 50},
    {"line left at the start", kScrollLineLeft, 0, 0, 0},
    {"line right at the end", kScrollLineRight, 200, 0, 200},
    {"page left near the start", kScrollPageLeft, 5, 0, 0},
    {"page right near the end", kScrollPageRight, 195, 0, 200},
    {"thumb beyond the range", kScrollThumbTrack, 50, 500, 200},
    {"thumb below the range", kScrollThumbPosition, 50, -3, 0},
};

TEST(ScrollMaths, ScrollCodes) {
  for (const auto& c : kCodes) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ScrollBarTarget(c.code, c.current, c.passed, 0, 200), c.expected);
  }
}

TEST(ScrollMaths, PageIsATenthOfTheRangeTruncated) {
  // 15 / 10 truncates to a page of 1. In the third check the range 10..60 is 50 wide, so the page
  // is 5: it depends on the width, not on the upper end.
  EXPECT_EQ(ScrollBarTarget(kScrollPageRight, 0, 0, 0, 15), 1);
  EXPECT_EQ(ScrollBarTarget(kScrollPageLeft, 10, 0, 0, 15), 9);
  EXPECT_EQ(ScrollBarTarget(kScrollPageRight, 10, 0, 10, 60), 15);
}

TEST(ScrollMaths, ThumbFollowsTheWindow) {
  // Full range -0.4 .. 3.6 s, window of 1 s.
  EXPECT_EQ(ThumbForView(-0.4, 3.6, -0.4, 1.0, 200), 0);
  // The thumb measures how far the window has moved out of how far it can move: 4 - 1 = 3 s here.
  // So (2.6 + 0.4) / 3 * 200 = 200, and a start of 1.1 gives 1.5 / 3 * 200 = 100.
  EXPECT_EQ(ThumbForView(-0.4, 3.6, 2.6, 1.0, 200), 200);
  EXPECT_EQ(ThumbForView(-0.4, 3.6, 1.1, 1.0, 200), 100);
  // Truncation toward zero: 0.299 / 3 * 200 = 19.93.
  EXPECT_EQ(ThumbForView(-0.4, 3.6, -0.101, 1.0, 200), 19);
  // A window past the end is held at the end of the bar.
  EXPECT_EQ(ThumbForView(-0.4, 3.6, 3.0, 1.0, 200), 200);
}

TEST(ScrollMaths, ThumbIsZeroWhileTheWindowCoversEverything) {
  // A window as wide as the full range has no room to move, so the usual ratio would divide by
  // zero, or by a tiny rounding remainder in the checks below.
  EXPECT_EQ(ThumbForView(0.0, 1.0, 0.0, 1.0, 200), 0);
  // Range ends that do not cancel exactly in floating point.
  const double fullStart = -0.4, fullEnd = 2.3;
  EXPECT_EQ(ThumbForView(fullStart, fullEnd, fullStart + 1e-17, fullEnd - fullStart, 200), 0);
  EXPECT_EQ(ThumbForView(0.1, 0.7, 0.1 + 1e-16, 0.7 - 0.1, 200), 0);
}

TEST(ScrollMaths, WindowStartForThumb) {
  EXPECT_DOUBLE_EQ(ViewStartForThumb(0, 200, -0.4, 3.6, 1.0), -0.4);
  EXPECT_DOUBLE_EQ(ViewStartForThumb(200, 200, -0.4, 3.6, 1.0), 2.6);
  // The inverse of the thumb formula: 100 / 200 * 3 - 0.4 = 1.1.
  EXPECT_DOUBLE_EQ(ViewStartForThumb(100, 200, -0.4, 3.6, 1.0), 1.1);
  // Whole range shown: every position keeps the start.
  EXPECT_DOUBLE_EQ(ViewStartForThumb(20, 200, -0.4, 3.6, 4.0), -0.4);
  // A bar without any range also gives the start instead of dividing by zero.
  EXPECT_DOUBLE_EQ(ViewStartForThumb(5, 0, -0.4, 3.6, 1.0), -0.4);
}

TEST(ScrollMaths, ThumbAndWindowStartAgree) {
  for (int pos = 0; pos <= 200; ++pos) {
    // With a window of 0.5 s one position is worth 3.5 / 200 = 0.0175 s. The nudge of 1e-12 added
    // afterwards is far smaller, so it cannot hide an error of a whole position.
    const double start = ViewStartForThumb(pos, 200, -0.4, 3.6, 0.5);
    // The start lands on the thumb position or, by rounding, just below it.
    const int back = ThumbForView(-0.4, 3.6, start + 1e-12, 0.5, 200);
    EXPECT_EQ(back, pos);
  }
}

struct CursorCase {
  const char* name;
  double elapsedS;
  CursorAction expected;
};

// Both window ends are exclusive for drawing. Exactly at the end the action is still kNone, and
// only a time beyond it gives kStop.
TEST(ScrollMaths, PlaybackCursorRunsOnlyInsideTheWindow) {
  // Window zoomed to 1.0 .. 2.0 s.
  const CursorCase cases[] = {
      {"before the window", 0.5, CursorAction::kNone},
      {"at the window start", 1.0, CursorAction::kNone},
      {"inside", 1.5, CursorAction::kDraw},
      {"at the window end", 2.0, CursorAction::kNone},
      {"past the window end", 2.001, CursorAction::kStop},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlaybackCursorAction(c.elapsedS, 1.0, 2.0), c.expected);
  }
}

TEST(ScrollMaths, ElapsedSecondsFromTheMillisecondClock) {
  EXPECT_DOUBLE_EQ(PlaybackElapsedS(1500, 1000), 0.5);
  EXPECT_DOUBLE_EQ(PlaybackElapsedS(1000, 1000), 0.0);
  // The current time comes first and the start second. Both are above the 32-bit range here, so
  // the difference must be taken in 64 bits.
  EXPECT_DOUBLE_EQ(PlaybackElapsedS(int64_t{1} << 40, (int64_t{1} << 40) - 2000), 2.0);
}

}  // namespace

namespace editor {
namespace {

TEST(ScrollMaths, ZoomAboutKeepsTheAnchorInPlace) {
  struct Case {
    const char* name;
    double start, end, anchor, factor;
    double wantStart, wantEnd;
  };
  // The distances from the anchor to both ends are multiplied by the factor: 0..4 about 1 with 0.5
  // gives 1 - 0.5 = 0.5 and 1 + 1.5 = 2.5. Zooming 1..3 about 1.2 by 2 gives 0.8..4.8, which is
  // shifted as a whole to 0..4 to end at the limit 4. There the width is kept and the anchor
  // moves.
  const Case cases[] = {
      {"in about the middle", 0, 4, 2, 0.5, 1, 3},
      {"in about a point near the start", 0, 4, 1, 0.5, 0.5, 2.5},
      {"out about the middle", 1, 2, 1.5, 2, 0.5, 2.5},
      {"out, moved back inside the full range", 1, 3, 1.2, 2, 0, 4},
      {"out, no wider than the full range", 0, 3, 1, 4, -0.4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TimeWindow w = ZoomWindowAbout(c.start, c.end, c.anchor, c.factor, -0.4, 4.0);
    EXPECT_NEAR(w.startS, c.wantStart, 1e-12);
    EXPECT_NEAR(w.endS, c.wantEnd, 1e-12);
  }
}

}  // namespace
}  // namespace editor
