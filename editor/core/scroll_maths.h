// Time scroll bar, thumb position and playback cursor of the editor's common time window.
//
// The four plot panels show one visible time window inside their full time range; the
// scroll bar positions 0..scrollMax run from the window at the start of the full range to
// the window ending at the full range's end.
#pragma once

#include <cstdint>

namespace editor {

// Scroll codes of the time scroll bar.
inline constexpr int kScrollLineLeft = 0;
inline constexpr int kScrollLineRight = 1;
inline constexpr int kScrollPageLeft = 2;
inline constexpr int kScrollPageRight = 3;
inline constexpr int kScrollThumbPosition = 4;  // thumb released at the passed position
inline constexpr int kScrollThumbTrack = 5;     // thumb dragged to the passed position
inline constexpr int kScrollLeftEnd = 6;
inline constexpr int kScrollRightEnd = 7;
inline constexpr int kScrollEnd = 8;  // end of scrolling: no move

// New scroll bar position for scroll code `code` from position `current`; `passed` is the
// position carried by the thumb codes. A page is a tenth of the range, truncated toward
// zero. The result lies in [scrollMin, scrollMax]; unknown codes keep `current`.
int ScrollBarTarget(int code, int current, int passed, int scrollMin, int scrollMax);

// Thumb position for a visible window starting at visStartS with width visWidthS in the
// full range [fullStartS, fullEndS]: (visStart - fullStart) * scrollMax /
// (fullEnd - visWidth - fullStart), truncated toward zero and limited to [0, scrollMax].
// 0 when the window covers the whole range.
int ThumbForView(double fullStartS, double fullEndS, double visStartS, double visWidthS,
                 int scrollMax);

// Start of a window of width visWidthS at thumb position pos: fullStart + (fullEnd -
// visWidth - fullStart) * pos / scrollMax. The caller's scroll keeps it at or after the
// full start.
double ViewStartForThumb(int pos, int scrollMax, double fullStartS, double fullEndS,
                         double visWidthS);

// A visible time window, s.
struct TimeWindow {
  double startS = 0.0;
  double endS = 0.0;
};

// The window [visStartS, visEndS] scaled by factor about anchorS, which keeps its place
// (factor < 1 zooms in). Zooming in has no lower limit; a window zoomed out is no wider
// than the full range [fullStartS, fullEndS] and is moved back inside it.
TimeWindow ZoomWindowAbout(double visStartS, double visEndS, double anchorS, double factor,
                           double fullStartS, double fullEndS);

// What the playback timer does at one tick.
enum class CursorAction {
  kNone,  // elapsed time at or before the visible start: nothing drawn
  kDraw,  // draw the cursor at the elapsed time
  kStop,  // past the visible end: the cursor stops (the sound plays on)
};

// Seconds since playback started, from two readings of the millisecond clock.
double PlaybackElapsedS(std::int64_t nowMs, std::int64_t startMs);

// The cursor runs with time 0 of the panel at the start of playback: it is drawn while
// visStartS < elapsedS < visEndS and stops once elapsedS > visEndS.
CursorAction PlaybackCursorAction(double elapsedS, double visStartS, double visEndS);

}  // namespace editor
