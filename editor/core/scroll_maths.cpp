/*
 * Works out scroll bar positions, zoomed windows and the playback cursor's state from the numbers
 * passed in; nothing is stored between calls. ThumbForView and ViewStartForThumb use the same
 * formula in opposite directions, so a position can be turned into a window start and back, up to
 * truncation. ScrollBarTarget supplies the new position that ViewStartForThumb can then take.
 */
#include "core/scroll_maths.h"

#include <cmath>

namespace editor {

namespace {

// A divisor this small against the full span means the window covers the whole range;
// rounding of the range ends must not turn it into a huge thumb position.
constexpr double kCoverTolerance = 1e-9;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

int ScrollBarTarget(int code, int current, int passed, int scrollMin, int scrollMax) {
  // A range of 0..1000 gives a page of 100; a range below 10 gives 0.
  const int page = static_cast<int>(std::trunc((scrollMax - scrollMin) * 0.1));
  int p = current;
  switch (code) {
    case kScrollLineLeft:
      p = current - 1;
      break;
    case kScrollLineRight:
      p = current + 1;
      break;
    case kScrollPageLeft:
      p = current - page;
      break;
    case kScrollPageRight:
      p = current + page;
      break;
    case kScrollThumbPosition:
    case kScrollThumbTrack:
      p = passed;
      break;
    case kScrollLeftEnd:
      p = scrollMin;
      break;
    case kScrollRightEnd:
      p = scrollMax;
      break;
    default:
      break;
  }
  // The limit also applies to kept and passed positions, not just to computed ones.
  return Clamp(p, scrollMin, scrollMax);
}

int ThumbForView(double fullStartS, double fullEndS, double visStartS, double visWidthS,
                 int scrollMax) {
  const double divisor = (fullEndS - visWidthS) - fullStartS;
  const double span = std::fabs(fullEndS - fullStartS);
  // Written as a negated comparison so that a NaN divisor also ends here.
  if (!(std::fabs(divisor) > kCoverTolerance * (span > 1.0 ? span : 1.0))) return 0;
  // Full range 0..10, width 2, start 4 and scrollMax 1000 give 4 * 1000 / 8 = 500.
  const double pos = std::trunc((visStartS - fullStartS) * scrollMax / divisor);
  if (!(pos > 0.0)) return 0;
  // Limit while still a double: converting an out-of-range value to int is undefined.
  if (pos >= scrollMax) return scrollMax;
  return static_cast<int>(pos);
}

double ViewStartForThumb(int pos, int scrollMax, double fullStartS, double fullEndS,
                         double visWidthS) {
  // A bar with no travel would divide by zero below.
  if (scrollMax == 0) return fullStartS;
  return fullStartS + (fullEndS - visWidthS - fullStartS) * pos / scrollMax;
}

double PlaybackElapsedS(std::int64_t nowMs, std::int64_t startMs) {
  // Subtract as integers first, so large clock readings lose no precision.
  return static_cast<double>(nowMs - startMs) * 0.001;
}

CursorAction PlaybackCursorAction(double elapsedS, double visStartS, double visEndS) {
  // Both ends are exclusive: at exactly visEndS the answer is kNone, and kStop comes only after
  // it.
  if (visStartS < elapsedS && elapsedS < visEndS) return CursorAction::kDraw;
  if (elapsedS > visEndS) return CursorAction::kStop;
  return CursorAction::kNone;
}

TimeWindow ZoomWindowAbout(double visStartS, double visEndS, double anchorS, double factor,
                           double fullStartS, double fullEndS) {
  const double width = visEndS - visStartS;
  // The negated tests also reject NaN; the window then stays as it is.
  if (!(factor > 0.0) || !(width > 0.0)) return {visStartS, visEndS};
  double newWidth = width * factor;
  const double fullWidth = fullEndS - fullStartS;
  if (factor > 1.0 && fullWidth > 0.0 && newWidth > fullWidth) newWidth = fullWidth;
  const double share = (anchorS - visStartS) / width;  // where the anchor sits, 0..1
  // Window 2..6, anchor 3 and factor 0.5: share 0.25, new width 2, result 2.5..4.5.
  TimeWindow w{anchorS - share * newWidth, anchorS - share * newWidth + newWidth};
  if (factor > 1.0 && fullWidth > 0.0) {
    // newWidth is at most fullWidth here, so moving the window to one end cannot push it past the
    // other.
    if (w.startS < fullStartS) w = {fullStartS, fullStartS + newWidth};
    if (w.endS > fullEndS) w = {fullEndS - newWidth, fullEndS};
  }
  return w;
}

}  // namespace editor
