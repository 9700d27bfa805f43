/*
 * Makes the starting accent commands from the minima and slopes of hfc, then fits and thins them.
 * ScanMinima must run first, because it fills the slopes that the segments are cut from; its own
 * accents last only until DerivativeCriterion replaces them with commands built from run.segments.
 * The later functions edit the list in place and rely on each other's marks: ConstrainToPauses
 * sets the T1free and T2free locks that DropShortAccents reads, and places ends exactly on pause
 * starts, which AdjustAccentEnds recognises by equality.
 */
#include "extract/stages/accent_init.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "extract/stages/phrase_init.h"
#include "extract/stages/pruning.h"

namespace extract {
namespace {

// Frames of the fall that the closing frame lies before its steepest point; the same
// lead puts the onset before the steepest point of the rise.
constexpr int kSlopeLead = 5;
// The first rise of the stretch may have begun before the voicing did.
constexpr int kFirstRiseLead = 20;
// Commands shorter than this get a larger amplitude: their response never reaches the
// 0.9 ceiling of a long step.
constexpr float kLongCommandFrames = 40.0f;
constexpr float kShortBoost = 1.4f;
constexpr float kTenNinths = 1.1111112f;  // undoes the 0.9 ceiling of the response

AccentCommand NewAccent(float T1, float T2 = 0.0f) {
  AccentCommand a;
  a.T1 = T1;
  a.T2 = T2;
  a.beta = kAccentBeta;
  a.pol = 1;
  return a;
}

// trunc(v) as a frame index, limited so that absurd times cannot overflow.
long long TruncIndex(float v) {
  // NaN is caught first because clamp would pass it through, and converting it to an integer is
  // undefined.
  if (std::isnan(v)) return 0;
  return static_cast<long long>(std::clamp(v, -1e9f, 1e9f));
}

float Diff(std::span<const float> v, int k, int n_frames) {
  if (k + 1 >= n_frames || k + 1 >= static_cast<int>(v.size())) return 0.0f;
  return v[k + 1] - v[k];
}

}  // namespace

void ScanMinima(Run& run) {
  const int n = run.n_frames;
  run.d_hfc.assign(n, 0.0f);
  run.d_lfc.assign(n, 0.0f);
  run.accents.clear();
  run.phrases.clear();
  auto& accents = run.accents;
  for (int k = 0; k <= run.n_f0_stop && k < n; ++k) {
    run.d_hfc[k] = Diff(run.hfc, k, n);
    run.d_lfc[k] = Diff(run.lfc, k, n);
    // d_hfc[k - 1] is the step into frame k and d_hfc[k] the step out of it. Since a zero step in
    // counts, a flat bottom yields its last frame: values 0.3, 0.1, 0.1, 0.4 give a minimum at the
    // third.
    if (k > 0 && run.d_hfc[k - 1] <= 0.0f && run.d_hfc[k] > 0.0f) {
      Print(run.io.out, "Found minimum! at %i acc_cnt %i\n", k, static_cast<int>(accents.size()));
      if (IsStrictMinimum(run.hfc, run.n_f0_start, run.n_f0_stop, n, kAccentMinimumHalf, k,
                          run.io.out, run.variant)) {
        // An accepted minimum ends the previous command and starts the next, so these commands
        // adjoin without gaps.
        if (!accents.empty()) {
          accents.back().T2 = static_cast<float>(k);
          Print(run.io.out, "Found end of new acc cmd at %f acc_cnt %i\n", accents.back().T2,
                static_cast<int>(accents.size()));
        }
        accents.push_back(NewAccent(static_cast<float>(k)));
      }
    }
    PhraseMinimumAt(run, k);
  }
  // The last minimum opens no accent: nothing rises after it within the stretch.
  if (!accents.empty() && run.variant.drop_last_minimum_command) accents.pop_back();
  // After the drop this stretches the command before it: minima at 40, 90 and 150 with the stop at
  // 200 leave 40 to 90 and 90 to 200. Without the drop it sets the still missing T2 of the last
  // command.
  if (!accents.empty()) accents.back().T2 = static_cast<float>(run.n_f0_stop);
  Print(run.io.log, "Positive only accent commands based on minimum criterion\n");
  for (size_t i = 0; i < accents.size(); ++i) {
    Print(run.io.log, "%i T1 %f T2 %f\n", static_cast<int>(i), accents[i].T1, accents[i].T2);
  }
  AddDefaultPhrase(run);
}

std::vector<HfcSegment> BuildHfcSegments(std::span<const float> d_hfc, int n_f0_start,
                                         int n_f0_stop) {
  std::vector<HfcSegment> segments;
  const int n = static_cast<int>(d_hfc.size());
  // n_f0_stop itself must be a valid index, since the loop looks one frame ahead and reads
  // d_hfc[n_f0_stop].
  if (n_f0_start < 0 || n_f0_start >= n || n_f0_stop >= n) return segments;
  HfcSegment open;
  open.start = n_f0_start;
  open.pol = d_hfc[n_f0_start] >= 0.0f ? 1 : -1;
  open.peak = std::fabs(d_hfc[n_f0_start]);
  open.peak_frame = n_f0_start;
  auto close_and_open = [&](int k, int pol) {
    open.end = k;
    // Both ends belong to the segment: start 10 and end 17 make 8 frames, and the next segment
    // starts at 18.
    open.length = open.end - open.start + 1;
    segments.push_back(open);
    open = HfcSegment{};
    open.start = k + 1;
    open.pol = pol;
    open.peak = 0.0f;
    open.peak_frame = k + 1;
  };
  for (int k = n_f0_start; k < n_f0_stop; ++k) {
    // The peak is updated before the cut so that frame k still counts for the segment it closes.
    if (std::fabs(d_hfc[k]) > open.peak) {
      open.peak = std::fabs(d_hfc[k]);
      open.peak_frame = k;
    }
    if (d_hfc[k] < 0.0f && d_hfc[k + 1] > 0.0f) {
      close_and_open(k, 1);
    } else if (d_hfc[k] > 0.0f && d_hfc[k + 1] < 0.0f) {
      close_and_open(k, -1);
    }
  }
  return segments;
}

void DerivativeCriterion(Run& run, float onset_mean) {
  const BuildVariant& variant = run.variant;
  std::vector<AccentCommand> list;
  bool open = false;
  for (size_t i = 0; i < run.segments.size(); ++i) {
    const HfcSegment& seg = run.segments[i];
    const bool long_enough = seg.length > variant.short_segment_frames;
    if (open) {
      // The slope at seg.end leads down into frame seg.end + 1, so that frame is the bottom to
      // test. A fall that fails the test leaves the command open, and it runs on across the dip to
      // a later fall.
      if (seg.pol == -1 && long_enough &&
          (!variant.close_at_strict_minimum ||
           IsStrictMinimum(run.hfc, run.n_f0_start, run.n_f0_stop, run.n_frames, kAccentMinimumHalf,
                           seg.end + 1, run.io.out, variant))) {
        list.back().T2 = static_cast<float>(seg.peak_frame - kSlopeLead);
        open = false;
      }
    } else if (seg.pol == 1 && long_enough) {
      // The onset can fall before n_f0_start or even below 0; EstimateAccentAmplitudes starts at
      // frame 0 in that case.
      const int onset = (i == 0 && variant.first_rise_lead) ? seg.start - kFirstRiseLead
                                                            : seg.peak_frame - kSlopeLead;
      list.push_back(NewAccent(static_cast<float>(onset)));
      open = true;
    } else if (seg.pol == -1 && long_enough && i < variant.fall_start_segments) {
      // The stretch begins on a fall: its accent began before the voicing.
      list.push_back(NewAccent(static_cast<float>(run.n_f0_start - kSlopeLead),
                               static_cast<float>(seg.peak_frame - kSlopeLead)));
    }
  }
  if (open) list.back().T2 = static_cast<float>(run.n_f0_stop + kSlopeLead);
  run.accents = std::move(list);

  Print(run.io.log, "offset %f\n", onset_mean);
  Print(run.io.log, "Accent commands based on HFC derivative criterion\n");
  for (size_t i = 0; i < run.accents.size(); ++i) {
    const AccentCommand& a = run.accents[i];
    Print(run.io.log, "%i T1 %f T2 %f pol %i\n", static_cast<int>(i), a.T1, a.T2, a.pol);
  }
}

void ConstrainToPauses(std::span<const Pause> pauses, std::vector<AccentCommand>& accents,
                       const RunIo& io, const BuildVariant& variant) {
  size_t i = 0;
  while (i < accents.size()) {
    AccentCommand& a = accents[i];
    // The pause tests use the times as they were on entry, so moving an end for one pause does not
    // change how the next pauses are judged.
    const float t1 = a.T1;
    const float t2 = a.T2;
    // Worked out anew on each turn: when the first command is removed, its successor moves to
    // index 0 and gets the first command's bound.
    const bool first = i == 0;
    const bool last = i + 1 == accents.size();
    a.T1free = 1;
    a.T2free = 1;
    if (first && !pauses.empty()) {
      a.T1free = 0;
      a.T1min = pauses.front().end - variant.first_bound_lead / a.beta;
    }
    if (last && !pauses.empty()) {
      a.T2free = 0;
      a.T2max = pauses.back().start;
    }
    bool removed = false;
    for (const Pause& p : pauses) {
      if (p.start < t2 && t2 <= p.end) {  // ends inside the pause
        a.T2 = p.start;
        a.T2free = 0;
        a.T2max = p.start;
      }
      if (p.start <= t1 && t1 < p.end && !first) {  // begins inside the pause
        a.T1 = variant.onset_before_pause_end ? p.end - 1.0f / a.beta : p.end;
        a.T1free = 0;
        a.T1min = p.end - variant.pause_bound_lead / a.beta;
      }
      // For a command from 100 to 200 and a pause from 120 to 150, the right side has 50 frames
      // against 20, so T1 becomes 150 and, with beta 0.2, T1min 145. A tie keeps the right side.
      if (t1 < p.start && t2 > p.end) {  // spans the pause: keep the longer side
        if (t2 - p.end >= p.start - t1) {
          a.T1 = p.end;
          a.T1free = 0;
          a.T1min = p.end - 1.0f / a.beta;
        } else {
          a.T2 = p.start;
          a.T2free = 0;
          a.T2max = p.start;
        }
      }
      if (t1 >= p.start && t2 <= p.end) {  // lies inside the pause
        // The erase invalidates a, so the pause loop must end at once; i stays put because the
        // next command now has this index.
        accents.erase(accents.begin() + static_cast<std::ptrdiff_t>(i));
        Print(io.out, "deleting command %i remaining!\n", static_cast<int>(accents.size()));
        removed = true;
        break;
      }
    }
    if (!removed) ++i;
  }
  if (!variant.bound_pause_neighbours) return;
  for (size_t k = 0; k + 1 < accents.size(); ++k) {
    AccentCommand& a = accents[k];
    AccentCommand& b = accents[k + 1];
    for (const Pause& p : pauses) {
      // Strict comparisons pass over a command that already ends exactly at the pause start, which
      // the first loop has dealt with.
      if (a.T2 < p.start && p.start < b.T1) {
        a.T2free = 0;
        a.T2max = p.start;
        b.T1free = 0;
        b.T1min = p.end - 2.0f / a.beta;
      }
    }
  }
}

void EstimateAccentAmplitudes(std::span<const float> hfc, int n_frames,
                              std::vector<AccentCommand>& accents) {
  const long long frames = std::min<long long>(n_frames, static_cast<long long>(hfc.size()));
  for (AccentCommand& a : accents) {
    // Starting from 0 means a command with no hfc value on its own side of zero gets amplitude 0,
    // not one of the wrong sign. A peak of 0.18 over 30 frames gives 0.18 * 10/9 * 1.4 = 0.28.
    float m = 0.0f;
    const long long first = std::max(0LL, TruncIndex(a.T1));
    const long long end = std::min(frames, TruncIndex(a.T2));
    for (long long j = first; j < end; ++j) {
      if (a.pol > 0 ? hfc[j] > m : hfc[j] < m) m = hfc[j];
    }
    a.Aa = m * kTenNinths;
    if (a.T2 - a.T1 < kLongCommandFrames) a.Aa *= kShortBoost;
  }
}

void AdjustAccentEnds(std::span<const Pause> pauses, std::vector<AccentCommand>& accents,
                      const RunIo& io) {
  for (AccentCommand& a : accents) {
    const auto at_pause =
        std::find_if(pauses.begin(), pauses.end(), [&](const Pause& p) { return p.start == a.T2; });
    if (at_pause != pauses.end()) {
      Print(io.log, "Command end at pause, %f\n", a.T2);
    } else if (a.T2 - 2.0f >= a.T1) {
      a.T2 -= 2.0f;
    } else {
      // The end never passes the onset: 100 to 101 becomes a command of length 0.
      a.T2 = a.T1;
    }
  }
}

void DropShortAccents(std::vector<AccentCommand>& accents, const RunIo& io,
                      const BuildVariant& variant) {
  const float short_frames = variant.short_accent_frames;
  size_t k = 0;
  while (k < accents.size()) {
    // A copy, because the deletion below changes the list while these values are still in use.
    const AccentCommand a = accents[k];
    Print(io.log, "%i T1 %f T2 %f %f\n", static_cast<int>(k), a.T1, a.T2, a.T2 - a.T1);
    if (a.T2 - a.T1 > short_frames) {
      ++k;
      continue;
    }
    // The neighbours are changed before the deletion, while k - 1 and k + 1 still point at them. A
    // command from 50 to 54 hands 52 to both; if either of its ends is locked, they keep their
    // times.
    if (a.T1free == 1 && a.T2free == 1 && variant.short_accent_leaves_middle) {
      const float middle = (a.T1 + a.T2) / 2.0f;
      if (k > 0) accents[k - 1].T2 = middle;
      if (k + 1 < accents.size()) accents[k + 1].T1 = middle;
    }
    DeleteAccent(accents, static_cast<int>(k));
    Print(io.log, "deleting short command %i remaining!\n", static_cast<int>(accents.size()));
    // The earlier build moves on: the command that took this place is not examined.
    if (variant.deletion_moves_on) ++k;
  }
}

void LogAccentLocks(std::span<const AccentCommand> accents, const RunIo& io) {
  for (size_t i = 0; i < accents.size(); ++i) {
    const AccentCommand& a = accents[i];
    Print(io.log, "%i T1 %f T2 %f pol %i lock %i %i\n", static_cast<int>(i), a.T1, a.T2, a.pol,
          a.T1free, a.T2free);
  }
}

}  // namespace extract
