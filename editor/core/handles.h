// Command handles of the tone and phrase panels: which handle a press picks, and what a
// drag of each handle does to the commands.
//
// A press is tested against the handles of every tone command in list order, then the
// phrase commands, then the end mark of the selected phrase command; the first hit wins.
// Handles are found in pixels through the panel's mapping; drags work in data values
// (seconds, amplitudes) so that the document never holds pixels.
#pragma once

#include <concepts>
#include <cstdlib>
#include <optional>

#include "core/model_params.h"

namespace editor {

// Handle codes (kept in the main window's m_handle).
inline constexpr int kNoHandle = -1;
inline constexpr int kHandleBoundary = 0;     // shared boundary of tone i and i + 1
inline constexpr int kHandleTopLeft = 1;      // (T1, At12)
inline constexpr int kHandleTopRight = 2;     // (T2, At12)
inline constexpr int kHandleTop = 3;          // row At12 between T1 and T2
inline constexpr int kHandleLeft = 4;         // column T1 between 0 and At12
inline constexpr int kHandleRight = 5;        // column T2 between 0 and At12
inline constexpr int kHandleTopLeft2 = 6;     // second part: (T3, At34)
inline constexpr int kHandleTopRight2 = 7;    // (T4, At34)
inline constexpr int kHandleTop2 = 8;         // row At34 between T3 and T4
inline constexpr int kHandleLeft2 = 9;        // column T3
inline constexpr int kHandleRight2 = 10;      // column T4
inline constexpr int kHandlePhraseTop = 11;   // (T0, Ap)
inline constexpr int kHandlePhraseLine = 12;  // column T0, any height
inline constexpr int kHandlePhraseEnd = 13;   // column T0e of the selected phrase

inline bool IsToneHandle(int code) { return code >= kHandleBoundary && code <= kHandleRight2; }
inline bool IsPhraseHandle(int code) {
  return code >= kHandlePhraseTop && code <= kHandlePhraseEnd;
}

// Two tone commands share a boundary handle when T2 of the first and T1 of the next
// differ by less than this. The slack keeps a gap typed as 0.01 s (2.01 - 2.0 is a hair
// below 0.01 in binary) from counting as shared.
inline constexpr double kSharedBoundaryS = 0.01;
inline constexpr double kSharedBoundarySlackS = 1e-9;
// A handle is hit within this many pixels (|d| < 3).
inline constexpr int kHitPixels = 3;
// The Fb base line is hit within this distance in ln Hz.
inline constexpr double kBaselineHitLn = 0.1;

// A panel's mapping between data values and client pixels.
template <typename M>
concept PixelMapping = requires(const M& m, double v, int p) {
  { m.XToPixel(v) } -> std::convertible_to<int>;
  { m.YToPixel(v) } -> std::convertible_to<int>;
  { m.PixelToX(p) } -> std::convertible_to<double>;
  { m.PixelToY(p) } -> std::convertible_to<double>;
};

// Hit tests in whole pixels. Interval ends are included and may come in either order.
inline bool HitPoint(int px, int py, int hx, int hy) {
  return std::abs(px - hx) < kHitPixels && std::abs(py - hy) < kHitPixels;
}
inline bool Between(int v, int a, int b) {
  return a <= b ? (a <= v && v <= b) : (b <= v && v <= a);
}
inline bool HitRow(int px, int py, int rowY, int xa, int xb) {
  return std::abs(py - rowY) < kHitPixels && Between(px, xa, xb);
}
inline bool HitColumn(int px, int py, int colX, int ya, int yb) {
  return std::abs(px - colX) < kHitPixels && Between(py, ya, yb);
}
inline bool HitColumnAnyY(int px, int colX) { return std::abs(px - colX) < kHitPixels; }

// The handle a press picked: its code, the 1-based position of its command, and where the
// pointer is moved so that it sits on the handle (a row keeps the pointer's x, a column
// its y).
struct HandleHit {
  int code = kNoHandle;
  int pos = 0;
  int x = 0;
  int y = 0;
};

// Whether the second part (T3..T4, At34) of a tone command shows anything. Handles 6 to
// 10 exist only then: a command without a second part has them all at (0 s, 0), where
// they would take the press from the first part of a command starting at 0 s.
inline bool HasSecondPart(const ToneCmd& c) { return c.T3 != c.T4 || c.At34 != 0.0; }

// First handle of tone command pos hit by pointer (px, py), in the order 0, 1, 2, 6, 7, 3,
// 8, 4, 5, 9, 10; kNoHandle when none is.
template <PixelMapping Map>
HandleHit HitToneCommand(const ToneCmdList& tones, int pos, const Map& map, int px, int py) {
  const ToneCmd& c = tones.ItemAt(pos);
  const int y0 = map.YToPixel(0.0);
  const int x1 = map.XToPixel(c.T1), x2 = map.XToPixel(c.T2), yA = map.YToPixel(c.At12);
  const bool second = HasSecondPart(c);
  const int x3 = map.XToPixel(c.T3), x4 = map.XToPixel(c.T4), yB = map.YToPixel(c.At34);
  if (pos < tones.Count()) {
    const ToneCmd& next = tones.ItemAt(pos + 1);
    if (std::abs(c.T2 - next.T1) < kSharedBoundaryS - kSharedBoundarySlackS &&
        HitPoint(px, py, x2, y0))
      return {kHandleBoundary, pos, x2, y0};
  }
  if (HitPoint(px, py, x1, yA)) return {kHandleTopLeft, pos, x1, yA};
  if (HitPoint(px, py, x2, yA)) return {kHandleTopRight, pos, x2, yA};
  if (second && HitPoint(px, py, x3, yB)) return {kHandleTopLeft2, pos, x3, yB};
  if (second && HitPoint(px, py, x4, yB)) return {kHandleTopRight2, pos, x4, yB};
  if (HitRow(px, py, yA, x1, x2)) return {kHandleTop, pos, px, yA};
  if (second && HitRow(px, py, yB, x3, x4)) return {kHandleTop2, pos, px, yB};
  if (HitColumn(px, py, x1, yA, y0)) return {kHandleLeft, pos, x1, py};
  if (HitColumn(px, py, x2, yA, y0)) return {kHandleRight, pos, x2, py};
  if (second && HitColumn(px, py, x3, yB, y0)) return {kHandleLeft2, pos, x3, py};
  if (second && HitColumn(px, py, x4, yB, y0)) return {kHandleRight2, pos, x4, py};
  return {};
}

// First tone handle hit, over all tone commands in list order.
template <PixelMapping Map>
HandleHit HitToneHandle(const ToneCmdList& tones, const Map& toneMap, int px, int py) {
  for (int i = 1; i <= tones.Count(); ++i) {
    const HandleHit hit = HitToneCommand(tones, i, toneMap, px, py);
    if (hit.code != kNoHandle) return hit;
  }
  return {};
}

// First phrase handle hit: the top (11) or the line (12) of each command in list order,
// then the end mark (13) of the selected command selPhrase (when it is one).
template <PixelMapping Map>
HandleHit HitPhraseHandle(const PhraseCmdList& phrases, int selPhrase, const Map& phraseMap, int px,
                          int py) {
  for (int j = 1; j <= phrases.Count(); ++j) {
    const PhraseCmd& c = phrases.ItemAt(j);
    const int x0 = phraseMap.XToPixel(c.T0), yA = phraseMap.YToPixel(c.Ap);
    if (HitPoint(px, py, x0, yA)) return {kHandlePhraseTop, j, x0, yA};
    if (HitColumnAnyY(px, x0)) return {kHandlePhraseLine, j, x0, py};
  }
  if (selPhrase >= 1 && selPhrase <= phrases.Count()) {
    const int xe = phraseMap.XToPixel(phrases.ItemAt(selPhrase).T0e);
    if (HitColumnAnyY(px, xe)) return {kHandlePhraseEnd, selPhrase, xe, py};
  }
  return {};
}

// Whether a press at ln-Hz value lnAtPointer of the F0 panel grabs the base line of fbHz.
// A base frequency that is not positive has no line to grab.
bool HitBaseline(double fbHz, double lnAtPointer);

// One move of a tone handle drag of command pos (the selected tone). t and v are the
// pointer's time and amplitude; downT is the time of the last mouse-down point, from which
// the whole-box drags (3, 8) move. Commands never cross their neighbours' first parts.
void DragToneHandle(ToneCmdList& tones, int pos, int code, double t, double v, double downT);

// One move of a phrase handle drag of command pos. phraseEndS is the end of the phrase
// panel's full time range, which bounds T0 of the last command and every T0e. The top
// and the line move the onset (the top also the amplitude) and leave T0e where it is; only
// the end mark moves T0e.
void DragPhraseHandle(PhraseCmdList& phrases, int pos, int code, double t, double v,
                      double phraseEndS);

// Right-click insertion of a tone command at time t with amplitude v: T1 = t, T2 = t + 0.2,
// no second part, beta 20. The command goes before the first one starting at or after t.
// A click inside the previous command's first part takes the new command back again; a
// command that would reach into the next one ends at four fifths of the gap instead.
struct ToneClickResult {
  int pos = 0;        // position the command was given; 0 when the list was full
  bool kept = false;  // false when it was taken back (or the list was full)
};
inline constexpr double kClickToneLengthS = 0.2;
inline constexpr double kClickToneBeta = 20.0;
inline constexpr double kClickGapShare = 0.8;
ToneClickResult AddToneByClick(ToneCmdList& tones, double t, double v);

// Right-click insertion of a phrase command at time t with amplitude v, ending at endS
// (the end of the F0 data), alpha 2. Returns its position, or 0 when the list was full.
inline constexpr double kClickPhraseAlpha = 2.0;
int AddPhraseByClick(PhraseCmdList& phrases, double t, double v, double endS);

}  // namespace editor
