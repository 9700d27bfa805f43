/*
 * Pins down how a mouse press is matched to a handle of a tone or phrase command, how dragging
 * that handle changes the command, and how a right click adds one. Presses go in as pixels through
 * a small panel mapping; a hit gives a handle code, a 1-based position and a pixel snapped to the
 * handle. Drags take the code and position with a time and a value, so those tests need no
 * mapping. The drag tables list the commands of the whole list, so a change to a neighbour is
 * noticed as well.
 */
#include "core/handles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace editor;

namespace {

// The panel mapping with plot rectangle (60, 10, 1062, 212) and visible range 0..10 s,
// -1..1: x(t) = trunc(61 + 100 t), y(v) = trunc(111 - 100 v).
struct TestMap {
  // The cast cuts off the fraction: 2.005 s gives 261.5 and so column 261, the same as 2 s. Two
  // commands 5 ms apart therefore share a column.
  int XToPixel(double x) const { return static_cast<int>(x / 10.0 * 1000.0 + 61.0); }
  // Larger values lie higher on the screen, hence the negative height: 0.5 gives 1.5 / 2 * -200 +
  // 211 = 61, while 0 gives 111.
  int YToPixel(double y) const { return static_cast<int>((y + 1.0) / 2.0 * -200.0 + 211.0); }
  // Inverts XToPixel without rounding, so column 261 gives exactly the 2 s at its left end.
  double PixelToX(int px) const { return 10.0 * (px - 61) / 1000.0; }
  double PixelToY(int py) const { return -1.0 + 2.0 * (py - 211) / -200.0; }
};
// Checks the concept at compile time, so a mapping that no longer fits is reported here by name.
static_assert(PixelMapping<TestMap>);

// Leaving out the last three arguments gives a command without a second part, as all of its values
// are then 0.
ToneCmd Tone(double t1, double t2, double a, double t3 = 0, double t4 = 0, double a34 = 0) {
  return {t1, t2, a, t3, t4, a34, 20.0};
}

// The tests pass commands in ascending start order, so entry i - 1 of the vector is found at
// position i of the list.
ToneCmdList Tones(const std::vector<ToneCmd>& cmds) {
  ToneCmdList list;
  for (const auto& c : cmds) list.InsertFull(c);
  return list;
}

PhraseCmdList Phrases(const std::vector<PhraseCmd>& cmds) {
  PhraseCmdList list;
  for (const auto& c : cmds) list.InsertFull(c);
  return list;
}

// The expected x and y are the snapped pixel and not the pressed one. An empty expected hit stands
// for no handle.
struct HitCase {
  const char* name;
  int px, py;
  HandleHit expected;
};

TEST(Handles, ToneHandleHits) {
  // A and B touch (2.0 and 2.005 s, 5 ms apart); C has a negative first part and a second
  // part. x: 1 s -> 161, 2 -> 261, 2.005 -> 261, 3 -> 361, 5 -> 561, 6 -> 661, 6.5 -> 711,
  // 7 -> 761; y: 0.5 -> 61, 0.3 -> 81, 0.2 -> 91, 0 -> 111, -0.4 -> 151.
  const ToneCmdList tones =
      Tones({Tone(1, 2, 0.5), Tone(2.005, 3, 0.3), Tone(5, 6, -0.4, 6.5, 7, 0.2)});
  // The reach is 2 px on each axis: (263, 109) still finds the boundary at (261, 111), (264, 111)
  // does not. Where handles overlap, order decides. The boundary comes before the right edge
  // ending there, a corner before its top edge, and an earlier command before a later one: (261,
  // 81) is command 1's right edge although command 2's top-left corner maps to the same pixel.
  // Corners snap both coordinates, whereas edges keep the one that runs along them, so (162, 90)
  // becomes (161, 90).
  const HitCase cases[] = {
      {"shared boundary", 261, 111, {kHandleBoundary, 1, 261, 111}},
      {"shared boundary within 2 px", 263, 109, {kHandleBoundary, 1, 261, 111}},
      {"3 px off the boundary is no hit", 264, 111, {}},
      {"top-left corner", 159, 63, {kHandleTopLeft, 1, 161, 61}},
      {"top-right corner", 261, 61, {kHandleTopRight, 1, 261, 61}},
      {"top edge keeps x", 200, 63, {kHandleTop, 1, 200, 61}},
      {"top edge at its end column", 161, 59, {kHandleTopLeft, 1, 161, 61}},
      {"3 px above the top edge", 200, 58, {}},
      {"left edge keeps y", 162, 90, {kHandleLeft, 1, 161, 90}},
      {"left edge bottom end included", 161, 108, {kHandleLeft, 1, 161, 108}},
      {"right edge before the next command's left edge", 261, 81, {kHandleRight, 1, 261, 81}},
      {"second command's top edge", 300, 81, {kHandleTop, 2, 300, 81}},
      {"second command's right edge", 360, 100, {kHandleRight, 2, 361, 100}},
      {"below the zero line is outside the edges", 361, 114, {}},
      {"negative box: left edge below zero", 561, 130, {kHandleLeft, 3, 561, 130}},
      {"negative box: top-right corner", 662, 150, {kHandleTopRight, 3, 661, 151}},
      {"second part: top-left corner", 711, 91, {kHandleTopLeft2, 3, 711, 91}},
      {"second part: top-right corner", 760, 92, {kHandleTopRight2, 3, 761, 91}},
      {"second part: top edge", 740, 92, {kHandleTop2, 3, 740, 91}},
      {"second part: left edge", 711, 100, {kHandleLeft2, 3, 711, 100}},
      {"second part: right edge", 762, 111, {kHandleRight2, 3, 761, 111}},
      {"inside a box is nothing", 200, 90, {}},
  };
  const TestMap map;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HandleHit hit = HitToneHandle(tones, map, c.px, c.py);
    EXPECT_EQ(hit.code, c.expected.code);
    // For a miss the code alone is compared, since there is no command or pixel to report.
    if (c.expected.code == kNoHandle) continue;
    EXPECT_EQ(hit.pos, c.expected.pos);
    EXPECT_EQ(hit.x, c.expected.x);
    EXPECT_EQ(hit.y, c.expected.y);
  }
}

TEST(Handles, BoundaryNeedsCommandsCloserThanTenMilliseconds) {
  const TestMap map;
  // A gap of 0.01 s (as typed): the point at y(0) is the first command's right edge, not a
  // boundary.
  const ToneCmdList apart = Tones({Tone(1, 2, 0.5), Tone(2.01, 3, 0.3)});
  // In binary floating point 2.01 - 2 comes out slightly below 0.01. A bare comparison of the
  // difference with 0.01 would find a boundary here, so the limit has to allow for that rounding.
  EXPECT_EQ(HitToneHandle(apart, map, 261, 111).code, kHandleRight);
  // The last command has no boundary handle.
  const ToneCmdList single = Tones({Tone(1, 2, 0.5)});
  // With no command after it, the same press falls through to the lower end of the right edge.
  EXPECT_EQ(HitToneHandle(single, map, 261, 111).code, kHandleRight);
}

TEST(Handles, MissingSecondPartHasNoHandles) {
  const TestMap map;
  // The empty second part lies at (0 s, 0); the press there is the first part's left edge.
  const ToneCmdList tones = Tones({Tone(0, 0.5, 0.5)});
  EXPECT_EQ(HitToneHandle(tones, map, 61, 111).code, kHandleLeft);
  const ToneCmdList later = Tones({Tone(1, 2, 0.5)});
  // Nothing else lies at 0 s in this list, so a hit could come only from the all-zero second part.
  EXPECT_EQ(HitToneHandle(later, map, 61, 111).code, kNoHandle);
  // A second part of zero length but with an amplitude can still be grabbed.
  const ToneCmdList spike = Tones({Tone(1, 2, 0.5, 3, 3, 0.2)});
  // Both top corners map to (361, 91), as the part starts and ends at 3 s. The left corner is
  // found first.
  EXPECT_EQ(HitToneHandle(spike, map, 361, 91).code, kHandleTopLeft2);
}

TEST(Handles, ReversedBoxIsHitBetweenItsEnds) {
  const TestMap map;
  const ToneCmdList tones = Tones({Tone(3, 2, 0.5)});  // T2 before T1
  // The ends map to columns 361 and 261, in that order. Column 300 lies between them only if the
  // hit test accepts the ends either way round.
  EXPECT_EQ(HitToneHandle(tones, map, 300, 61).code, kHandleTop);
}

TEST(Handles, PhraseHandleHits) {
  // x: 1 s -> 161, 3 -> 361, 4 -> 461, 8 -> 861; y: 0.5 -> 61, 0.3 -> 81.
  const PhraseCmdList phrases = Phrases({{1, 4, 0.5, 2}, {3, 8, 0.3, 2}});
  const TestMap map;
  struct Case {
    const char* name;
    int sel, px, py;
    HandleHit expected;
  };
  // The line and the end mark look at the column alone, so heights of 400 and -20 still hit and
  // are passed on unchanged. The end mark answers just for the selected command: (861, 50) misses
  // with command 1 selected and hits with command 2. A selection of 0 or 3 names no command in
  // this list of two and must not be used to look one up.
  const Case cases[] = {
      {"top of the impulse", 1, 160, 62, {kHandlePhraseTop, 1, 161, 61}},
      {"impulse line at any height", 1, 162, 400, {kHandlePhraseLine, 1, 161, 400}},
      {"second command's top", 1, 361, 81, {kHandlePhraseTop, 2, 361, 81}},
      {"end mark of the selected command", 1, 462, -20, {kHandlePhraseEnd, 1, 461, -20}},
      {"end mark of another command", 1, 861, 50, {}},
      {"end mark of command 2 selected", 2, 861, 50, {kHandlePhraseEnd, 2, 861, 50}},
      {"no selection: no end mark", 0, 461, 50, {}},
      {"selection beyond the list: no end mark", 3, 461, 50, {}},
      {"3 px beside the line", 1, 164, 100, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HandleHit hit = HitPhraseHandle(phrases, c.sel, map, c.px, c.py);
    EXPECT_EQ(hit.code, c.expected.code);
    if (c.expected.code == kNoHandle) continue;
    EXPECT_EQ(hit.pos, c.expected.pos);
    EXPECT_EQ(hit.x, c.expected.x);
    EXPECT_EQ(hit.y, c.expected.y);
  }
}

TEST(Handles, BaselineHitWithinATenthOfLnHz) {
  // The distance is measured in ln(Hz), so the reach is a ratio: around 150 Hz, a tenth covers
  // about 135.7 to 165.8 Hz.
  EXPECT_TRUE(HitBaseline(150.0, std::log(150.0)));
  EXPECT_TRUE(HitBaseline(150.0, std::log(150.0) + 0.09));
  EXPECT_TRUE(HitBaseline(150.0, std::log(150.0) - 0.09));
  EXPECT_FALSE(HitBaseline(150.0, std::log(150.0) + 0.11));
  EXPECT_FALSE(HitBaseline(150.0, std::log(150.0) - 0.11));
  // The logarithm of a negative number is not a number and that of 0 is minus infinity, so neither
  // gives a position to be near to.
  EXPECT_FALSE(HitBaseline(-20.0, 0.0));  // a typed negative Fb has no line
  EXPECT_FALSE(HitBaseline(0.0, -1e9));
}

// t and v are the pointer's present time and value. downT is the time of the press; it matters for
// moving a whole box, and the cases for other handles leave it at 0.
struct ToneDragCase {
  const char* name;
  int pos, code;
  double t, v, downT;
  std::vector<ToneCmd> expected;
};

TEST(Handles, ToneDragRules) {
  // A and B touch at 2 s; C stands alone with a second part.
  const std::vector<ToneCmd> start = {Tone(1, 2, 0.5), Tone(2, 3, 0.3),
                                      Tone(4, 5, 0.2, 5.5, 6, 0.1)};
  // Limits differ by handle. A boundary must stay strictly between its outer ends, so 1.0 and 3.0
  // are both refused. A single onset or offset may meet its neighbour exactly, but a whole box may
  // not. Box moves add the pointer's distance: from 4.0 to 4.5 shifts C from 4..5 to 4.5..5.5 and
  // leaves its second part alone. The second part moves without regard to the first: a distance of
  // -1 takes 5.5..6 to 4.5..5, inside 4..5.
  const ToneDragCase cases[] = {
      {"boundary moves both ends",
       1,
       kHandleBoundary,
       2.5,
       0.9,
       0,
       {Tone(1, 2.5, 0.5), Tone(2.5, 3, 0.3), start[2]}},
      {"boundary stops before the next offset", 1, kHandleBoundary, 3.0, 0.9, 0, start},
      {"boundary stops after the own onset", 1, kHandleBoundary, 1.0, 0.9, 0, start},
      {"first command's onset goes anywhere before its offset",
       1,
       kHandleTopLeft,
       -50,
       0.7,
       0,
       {Tone(-50, 2, 0.7), start[1], start[2]}},
      {"onset at its offset: only the amplitude",
       1,
       kHandleTopLeft,
       2.0,
       0.7,
       0,
       {Tone(1, 2, 0.7), start[1], start[2]}},
      {"onset reaches the previous offset exactly",
       3,
       kHandleTopLeft,
       3.0,
       0.4,
       0,
       {start[0], start[1], Tone(3, 5, 0.4, 5.5, 6, 0.1)}},
      {"onset stops at the previous offset",
       3,
       kHandleTopLeft,
       2.99,
       0.4,
       0,
       {start[0], start[1], Tone(4, 5, 0.4, 5.5, 6, 0.1)}},
      {"offset reaches the next onset exactly",
       1,
       kHandleTopRight,
       2.0,
       -0.2,
       0,
       {Tone(1, 2, -0.2), start[1], start[2]}},
      {"offset stops at the next onset",
       2,
       kHandleTopRight,
       4.01,
       0.6,
       0,
       {start[0], Tone(2, 3, 0.6), start[2]}},
      {"last offset is free",
       3,
       kHandleTopRight,
       100,
       0.6,
       0,
       {start[0], start[1], Tone(4, 100, 0.6, 5.5, 6, 0.1)}},
      {"offset stays after the onset",
       3,
       kHandleTopRight,
       4.0,
       0.6,
       0,
       {start[0], start[1], Tone(4, 5, 0.6, 5.5, 6, 0.1)}},
      {"box moves by the pointer's distance",
       3,
       kHandleTop,
       4.5,
       0.25,
       4.0,
       {start[0], start[1], Tone(4.5, 5.5, 0.25, 5.5, 6, 0.1)}},
      {"box may not touch the previous command",
       3,
       kHandleTop,
       3.0,
       0.25,
       4.0,
       {start[0], start[1], Tone(4, 5, 0.25, 5.5, 6, 0.1)}},
      {"box may not cross the next command",
       2,
       kHandleTop,
       5.0,
       0.25,
       4.0,
       {start[0], Tone(2, 3, 0.25), start[2]}},
      {"first box moves far left",
       1,
       kHandleTop,
       -90,
       0.5,
       1.0,
       {Tone(-90, -89, 0.5), start[1], start[2]}},
      {"left edge moves the onset only",
       3,
       kHandleLeft,
       3.5,
       0.9,
       0,
       {start[0], start[1], Tone(3.5, 5, 0.2, 5.5, 6, 0.1)}},
      {"right edge moves the offset only",
       3,
       kHandleRight,
       4.5,
       0.9,
       0,
       {start[0], start[1], Tone(4, 4.5, 0.2, 5.5, 6, 0.1)}},
      {"right edge stops at the onset", 3, kHandleRight, 3.9, 0.9, 0, start},
      {"second part onset and amplitude",
       3,
       kHandleTopLeft2,
       5.2,
       0.3,
       0,
       {start[0], start[1], Tone(4, 5, 0.2, 5.2, 6, 0.3)}},
      {"second part onset stays before its offset",
       3,
       kHandleTopLeft2,
       6.0,
       0.3,
       0,
       {start[0], start[1], Tone(4, 5, 0.2, 5.5, 6, 0.3)}},
      {"second part offset and amplitude",
       3,
       kHandleTopRight2,
       7.0,
       -0.1,
       0,
       {start[0], start[1], Tone(4, 5, 0.2, 5.5, 7, -0.1)}},
      {"second part moves whole",
       3,
       kHandleTop2,
       1.0,
       0.05,
       2.0,
       {start[0], start[1], Tone(4, 5, 0.2, 4.5, 5, 0.05)}},
      {"second part left edge",
       3,
       kHandleLeft2,
       4.8,
       0.9,
       0,
       {start[0], start[1], Tone(4, 5, 0.2, 4.8, 6, 0.1)}},
      {"second part right edge",
       3,
       kHandleRight2,
       5.4,
       0.9,
       0,
       {start[0], start[1], Tone(4, 5, 0.2, 5.5, 6, 0.1)}},
      {"no command at the position", 4, kHandleTopLeft, 0.0, 0.9, 0, start},
      {"phrase code on a tone does nothing", 1, kHandlePhraseTop, 0.0, 0.9, 0, start},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new list for every case keeps one drag from becoming the starting point of the next.
    ToneCmdList tones = Tones(start);
    DragToneHandle(tones, c.pos, c.code, c.t, c.v, c.downT);
    // This must stop the test on a mismatch, because the loop below uses the list's count to index
    // the expected vector.
    ASSERT_EQ(tones.Count(), static_cast<int>(c.expected.size()));
    for (int i = 1; i <= tones.Count(); ++i) {
      const ToneCmd& got = tones.ItemAt(i);
      const ToneCmd& want = c.expected[i - 1];
      SCOPED_TRACE(i);
      // The comparison tolerates rounding in the last digits, which may arise when a box is moved
      // by a time difference.
      EXPECT_DOUBLE_EQ(got.T1, want.T1);
      EXPECT_DOUBLE_EQ(got.T2, want.T2);
      EXPECT_DOUBLE_EQ(got.At12, want.At12);
      EXPECT_DOUBLE_EQ(got.T3, want.T3);
      EXPECT_DOUBLE_EQ(got.T4, want.T4);
      EXPECT_DOUBLE_EQ(got.At34, want.At34);
    }
  }
}

// The starting list is part of the case, because one group needs a phrase that begins before 0.
struct PhraseDragCase {
  const char* name;
  std::vector<PhraseCmd> start;
  int pos, code;
  double t, v;
  std::vector<PhraseCmd> expected;
};

TEST(Handles, PhraseDragRules) {
  // Phrase panel's full range ends at 9 s.
  const std::vector<PhraseCmd> two = {{1, 4, 0.5, 2}, {3, 8, 0.3, 2}};
  const std::vector<PhraseCmd> early = {{-0.3, 2, 0.5, 2}};
  // T0e is a point in time and stays put when the onset moves, even if the onset passes it, as
  // with 8.5 against 8. The top must stay strictly between the neighbouring onsets, and for the
  // last command before the range end; the line of the last command may go beyond that, to 20. The
  // end mark must lie after the onset, after 0 and before 9: for an onset of -0.3, an end of -0.1
  // is refused and 0.1 is taken. A refused top still passes on its amplitude.
  const PhraseDragCase cases[] = {
      {"top moves onset and amplitude, not the end",
       two,
       1,
       kHandlePhraseTop,
       2.0,
       0.7,
       {{2, 4, 0.7, 2}, two[1]}},
      {"top stops before the next onset",
       two,
       1,
       kHandlePhraseTop,
       3.0,
       0.7,
       {{1, 4, 0.7, 2}, two[1]}},
      {"top stops after the previous onset",
       two,
       2,
       kHandlePhraseTop,
       1.0,
       0.1,
       {two[0], {3, 8, 0.1, 2}}},
      {"last top: end held when it would leave the range",
       two,
       2,
       kHandlePhraseTop,
       8.5,
       0.2,
       {two[0], {8.5, 8, 0.2, 2}}},
      {"last top stops before the range end",
       two,
       2,
       kHandlePhraseTop,
       9.0,
       0.2,
       {two[0], {3, 8, 0.2, 2}}},
      {"first top goes far left, end held above 0",
       two,
       1,
       kHandlePhraseTop,
       -3.5,
       0.5,
       {{-3.5, 4, 0.5, 2}, two[1]}},
      {"line moves the onset, not the end or the amplitude",
       two,
       1,
       kHandlePhraseLine,
       2.5,
       0.9,
       {{2.5, 4, 0.5, 2}, two[1]}},
      {"last line may pass the range end",
       two,
       2,
       kHandlePhraseLine,
       20.0,
       0.9,
       {two[0], {20, 8, 0.3, 2}}},
      {"end mark after the onset", two, 1, kHandlePhraseEnd, 8.9, 0.9, {{1, 8.9, 0.5, 2}, two[1]}},
      {"end mark not at the onset", two, 1, kHandlePhraseEnd, 1.0, 0.9, two},
      {"end mark not at the range end", two, 1, kHandlePhraseEnd, 9.0, 0.9, two},
      {"end mark of an early command stays after 0", early, 1, kHandlePhraseEnd, -0.1, 0, early},
      {"end mark of an early command before its onset's 0",
       early,
       1,
       kHandlePhraseEnd,
       0.1,
       0,
       {{-0.3, 0.1, 0.5, 2}}},
      {"no command at the position", two, 0, kHandlePhraseTop, 2.0, 0.9, two},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PhraseCmdList phrases = Phrases(c.start);
    // The last argument, 9.0, is the end of the panel's range that limits the last top and the end
    // marks.
    DragPhraseHandle(phrases, c.pos, c.code, c.t, c.v, 9.0);
    ASSERT_EQ(phrases.Count(), static_cast<int>(c.expected.size()));
    for (int i = 1; i <= phrases.Count(); ++i) {
      const PhraseCmd& got = phrases.ItemAt(i);
      const PhraseCmd& want = c.expected[i - 1];
      SCOPED_TRACE(i);
      EXPECT_DOUBLE_EQ(got.T0, want.T0);
      EXPECT_DOUBLE_EQ(got.T0e, want.T0e);
      EXPECT_DOUBLE_EQ(got.Ap, want.Ap);
    }
  }
}

}  // namespace

namespace {

TEST(Handles, PhraseOnsetMovedEarlierKeepsItsEnd) {
  // Top and line must treat the end alike. The values passed, 0.3 and 0.5, are the amplitudes the
  // commands already have, so the top handle has nothing but the onset to change.
  for (int code : {kHandlePhraseTop, kHandlePhraseLine}) {
    SCOPED_TRACE(code);
    PhraseCmdList phrases = Phrases({{1, 4, 0.5, 2}, {3, 8, 0.3, 2}});
    DragPhraseHandle(phrases, 2, code, 2.0, 0.3, 9.0);
    EXPECT_DOUBLE_EQ(phrases.ItemAt(2).T0, 2.0);
    // The span grows from 3..8 to 2..8. Shifting the end along with the onset would give 7 here.
    EXPECT_DOUBLE_EQ(phrases.ItemAt(2).T0e, 8.0);
    DragPhraseHandle(phrases, 1, code, 0.2, 0.5, 9.0);
    EXPECT_DOUBLE_EQ(phrases.ItemAt(1).T0, 0.2);
    EXPECT_DOUBLE_EQ(phrases.ItemAt(1).T0e, 4.0);
  }
}

TEST(Handles, RightClickAddsToneCommands) {
  ToneCmdList tones = Tones({Tone(1, 2, 0.5), Tone(3, 3.5, 0.3)});

  // Between the two, with room: 0.2 s long, beta 20, no second part.
  ToneClickResult r = AddToneByClick(tones, 2.4, 0.25);
  EXPECT_TRUE(r.kept);
  // The new start 2.4 sorts between 1 and 3. The gap up to 3 is 0.6 s, so the full length of 0.2 s
  // fits.
  EXPECT_EQ(r.pos, 2);
  ASSERT_EQ(tones.Count(), 3);
  EXPECT_DOUBLE_EQ(tones.ItemAt(2).T1, 2.4);
  EXPECT_DOUBLE_EQ(tones.ItemAt(2).T2, 2.4 + 0.2);
  EXPECT_DOUBLE_EQ(tones.ItemAt(2).At12, 0.25);
  EXPECT_DOUBLE_EQ(tones.ItemAt(2).beta, 20.0);
  EXPECT_DOUBLE_EQ(tones.ItemAt(2).At34, 0.0);

  // 0.1 s before the next start: four fifths of the gap, 0.08 s.
  r = AddToneByClick(tones, 2.9, 0.1);
  EXPECT_TRUE(r.kept);
  EXPECT_EQ(r.pos, 3);
  // The command runs from 2.9 to 2.98 and leaves 0.02 s free before the one at 3. The tolerance is
  // needed because these decimal fractions are not exact in binary.
  EXPECT_NEAR(tones.ItemAt(3).T2 - tones.ItemAt(3).T1, 0.08, 1e-12);

  // Inside a command's span (its end included): taken back, position reported.
  for (double t : {1.2, 1.5, 2.0}) {
    SCOPED_TRACE(t);
    r = AddToneByClick(tones, t, 0.9);
    EXPECT_FALSE(r.kept);
    // Position 2 is the place a start just after 1 sorts to. With the new command taken back, that
    // place belongs to the command at 2.4 again, and the count stays at 4.
    EXPECT_EQ(r.pos, 2);
    EXPECT_EQ(tones.Count(), 4);
  }

  // Before everything: first position, full length.
  r = AddToneByClick(tones, -0.3, 0.2);
  EXPECT_TRUE(r.kept);
  EXPECT_EQ(r.pos, 1);
  // Times below 0 are accepted, and the gap of 1.3 s up to the next command leaves the length at
  // 0.2 s: -0.3 + 0.2 = -0.1.
  EXPECT_DOUBLE_EQ(tones.ItemAt(1).T2, -0.1);
}

TEST(Handles, RightClickOnFullListsAddsNothing) {
  ToneCmdList tones;
  PhraseCmdList phrases;
  for (int i = 0; i < ToneCmdList::kCapacity; ++i) {
    // A result of 0 would mean that the list was full too early, so this makes sure the clicks
    // below meet lists filled by successful insertions.
    ASSERT_NE(tones.InsertFull(Tone(i, i + 0.5, 0.1)), 0);
    ASSERT_NE(phrases.InsertFull({static_cast<double>(i), 1.0, 0.1, 2.0}), 0);
  }
  const ToneClickResult r = AddToneByClick(tones, 200.0, 0.3);
  // A position of 0 tells a full list apart from a click that was taken back: both have kept
  // false, but the latter reports a real position.
  EXPECT_EQ(r.pos, 0);
  EXPECT_FALSE(r.kept);
  EXPECT_EQ(tones.Count(), ToneCmdList::kCapacity);
  EXPECT_EQ(AddPhraseByClick(phrases, 200.0, 0.3, 5.0), 0);
  EXPECT_EQ(phrases.Count(), PhraseCmdList::kCapacity);
}

TEST(Handles, RightClickAddsPhraseCommandsInTimeOrder) {
  PhraseCmdList phrases = Phrases({{1, 4, 0.5, 2}});
  EXPECT_EQ(AddPhraseByClick(phrases, 1.0, 0.3, 2.5), 1);  // equal start goes first
  // The list now holds two commands starting at 1, so a start of 3 becomes position 3.
  EXPECT_EQ(AddPhraseByClick(phrases, 3.0, -0.2, 2.5), 3);
  const PhraseCmd& c = phrases.ItemAt(3);
  EXPECT_DOUBLE_EQ(c.T0, 3.0);
  // The end is stored as it was passed in, 2.5, although the onset is 3; it is neither added to
  // the onset nor adjusted to it.
  EXPECT_DOUBLE_EQ(c.T0e, 2.5);
  EXPECT_DOUBLE_EQ(c.Ap, -0.2);
  EXPECT_DOUBLE_EQ(c.alpha, 2.0);
}

}  // namespace
