#include "core/handles.h"

#include <cmath>

namespace editor {

namespace {

// Bounds of a whole-box drag of the first or last command, and of a line drag of the last
// phrase command: far enough to be no bound at all.
constexpr double kOpenBoundS = 1000.0;

// Moves the onset of a part: it stays before the part's offset and, for the first part,
// at or after the previous command's offset.
void MoveOnset(double& onset, double offset, double t, const ToneCmd* prev) {
  if (t < offset && (prev == nullptr || t >= prev->T2)) onset = t;
}

void MoveOffset(double& offset, double onset, double t, const ToneCmd* next) {
  if (t > onset && (next == nullptr || t <= next->T1)) offset = t;
}

}  // namespace

bool HitBaseline(double fbHz, double lnAtPointer) {
  if (!(fbHz > 0.0)) return false;
  return std::fabs(std::log(fbHz) - lnAtPointer) < kBaselineHitLn;
}

void DragToneHandle(ToneCmdList& tones, int pos, int code, double t, double v, double downT) {
  const int n = tones.Count();
  if (pos < 1 || pos > n) return;
  ToneCmd& c = tones.ItemAt(pos);
  ToneCmd* prev = pos > 1 ? &tones.ItemAt(pos - 1) : nullptr;
  ToneCmd* next = pos < n ? &tones.ItemAt(pos + 1) : nullptr;
  switch (code) {
    case kHandleBoundary:
      if (next != nullptr && c.T1 < t && t < next->T2) c.T2 = next->T1 = t;
      break;
    case kHandleTopLeft:
      MoveOnset(c.T1, c.T2, t, prev);
      c.At12 = v;
      break;
    case kHandleTopRight:
      MoveOffset(c.T2, c.T1, t, next);
      c.At12 = v;
      break;
    case kHandleTop: {
      c.At12 = v;
      const double d = t - downT;
      const double lower = prev ? prev->T2 : -kOpenBoundS;
      const double upper = next ? next->T1 : kOpenBoundS;
      if (c.T1 + d > lower && c.T2 + d < upper) {
        c.T1 += d;
        c.T2 += d;
      }
      break;
    }
    case kHandleLeft:
      MoveOnset(c.T1, c.T2, t, prev);
      break;
    case kHandleRight:
      MoveOffset(c.T2, c.T1, t, next);
      break;
    // The second part moves within its own command: its ends keep their order, and it
    // is not bounded by the neighbours, whose first parts it may overlap in the model.
    case kHandleTopLeft2:
      MoveOnset(c.T3, c.T4, t, nullptr);
      c.At34 = v;
      break;
    case kHandleTopRight2:
      MoveOffset(c.T4, c.T3, t, nullptr);
      c.At34 = v;
      break;
    case kHandleTop2: {
      c.At34 = v;
      const double d = t - downT;
      c.T3 += d;
      c.T4 += d;
      break;
    }
    case kHandleLeft2:
      MoveOnset(c.T3, c.T4, t, nullptr);
      break;
    case kHandleRight2:
      MoveOffset(c.T4, c.T3, t, nullptr);
      break;
    default:
      break;
  }
}

void DragPhraseHandle(PhraseCmdList& phrases, int pos, int code, double t, double v,
                      double phraseEndS) {
  const int m = phrases.Count();
  if (pos < 1 || pos > m) return;
  PhraseCmd& c = phrases.ItemAt(pos);
  const double lower = pos > 1 ? phrases.ItemAt(pos - 1).T0 : -kOpenBoundS;
  switch (code) {
    case kHandlePhraseTop:
    case kHandlePhraseLine: {
      if (code == kHandlePhraseTop) c.Ap = v;
      const double lastUpper = code == kHandlePhraseTop ? phraseEndS : kOpenBoundS;
      const double upper = pos < m ? phrases.ItemAt(pos + 1).T0 : lastUpper;
      // Only the onset moves: the end is where the user put it (or the file had it), and
      // only its own mark moves it.
      if (lower < t && t < upper) c.T0 = t;
      break;
    }
    case kHandlePhraseEnd: {
      const double endLower = c.T0 >= 0.0 ? c.T0 : 0.0;
      if (endLower < t && t < phraseEndS) c.T0e = t;
      break;
    }
    default:
      break;
  }
}

ToneClickResult AddToneByClick(ToneCmdList& tones, double t, double v) {
  const int g = tones.InsertFull({t, t + kClickToneLengthS, v, 0.0, 0.0, 0.0, kClickToneBeta});
  if (g == 0) return {};
  if (g > 1) {
    const ToneCmd& prev = tones.ItemAt(g - 1);
    if (prev.T1 <= t && t <= prev.T2) {
      tones.RemoveAt(g);
      return {g, false};
    }
  }
  if (g < tones.Count()) {
    const double nextT1 = tones.ItemAt(g + 1).T1;
    if (t + kClickToneLengthS > nextT1) tones.ItemAt(g).T2 = t + kClickGapShare * (nextT1 - t);
  }
  return {g, true};
}

int AddPhraseByClick(PhraseCmdList& phrases, double t, double v, double endS) {
  return phrases.InsertFull({t, endS, v, kClickPhraseAlpha});
}

}  // namespace editor
