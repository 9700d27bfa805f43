/*
 * Turns slope sign changes of the low-frequency contour into a list of phrase commands, then pulls
 * that list toward the pauses. The functions pass their results through run.phrases, run.lfc and
 * run.ln_fb, so their order counts: DetermineBaseFrequency subtracts the base in place and has to
 * run once, before LogPhraseAmplitudes reads lfc as height above the base. PlacePhrasesAtPauses
 * leaves a nonzero pauseEnd on the commands it moves, and RespacePhrases tells anchors from
 * movable commands by that field alone.
 */
#include "extract/stages/phrase_init.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "extract/stages/minima.h"

namespace extract {
namespace {

// e / 100: the phrase response 100 Ap d a^2 exp(-d a) peaks at 100 Ap a / e.
constexpr float kPeakToAp = 0.02718f;

// Casting a NaN or an out-of-range float to an integer is undefined, so NaN becomes 0 and the rest
// is clamped first.
long long TruncIndex(float v) {
  if (std::isnan(v)) return 0;
  return static_cast<long long>(std::clamp(v, -1e9f, 1e9f));
}

}  // namespace

PhraseCommand NewPhraseCommand(const Run& run, float T0) {
  PhraseCommand p;
  p.T0 = T0;
  p.T0e = static_cast<float>(run.n_frames - 1);
  p.alpha = run.alpha_f;
  return p;
}

void PhraseMinimumAt(Run& run, int k) {
  if (k <= 0 || k >= static_cast<int>(run.d_lfc.size())) return;
  // The slope turns from falling or flat to rising: slopes -0.2, 0.0, 0.1 fire once, at the 0.1.
  if (!(run.d_lfc[k - 1] <= 0.0f && run.d_lfc[k] > 0.0f)) return;
  auto& phrases = run.phrases;
  // Seeding the list here gives the spacing test below a previous command to measure from; with
  // n_f0_start 20 and tp_frames 50 the seed lies at -30.
  if (k > run.n_f0_start && phrases.empty()) {
    Print(run.io.log, "First phrase command found after contour onset!\n");
    phrases.push_back(NewPhraseCommand(run, static_cast<float>(run.n_f0_start) - run.tp_frames));
  }
  if (phrases.empty()) return;
  const float T0 = static_cast<float>(k);
  // The earlier build spaces candidates by 0.75 s whatever the alpha argument.
  const float fixed_spacing = run.variant.phrase_spacing_frames;
  const float spacing = fixed_spacing > 0.0f ? fixed_spacing : run.tp_frames;
  const int half = static_cast<int>(spacing / 2.0f);
  // With spacing 50, a previous T0 of 100 and n_f0_stop 400, only k from 150 to 350 reaches the
  // minimum test.
  if (T0 - phrases.back().T0 >= spacing && static_cast<float>(run.n_f0_stop) - T0 >= spacing &&
      IsStrictMinimum(run.lfc, run.n_f0_start, run.n_f0_stop, run.n_frames, half, k, run.io.out,
                      run.variant)) {
    phrases.push_back(NewPhraseCommand(run, T0));
    if (run.variant.earlier_messages) {
      Print(run.io.out, "phrase start %i %f\n", static_cast<int>(phrases.size()) - 1, T0);
    }
  }
}

void AddDefaultPhrase(Run& run) {
  if (run.phrases.empty()) {
    run.phrases.push_back(
        NewPhraseCommand(run, static_cast<float>(run.n_f0_start) - run.tp_frames));
  }
}

void DetermineBaseFrequency(Run& run) {
  if (run.fixed_fb) {
    run.ln_fb = std::log(run.Fb);
  } else {
    run.ln_fb = 1000.0f;
    const int last = std::min(run.n_f0_stop, static_cast<int>(run.lfc.size()) - 1);
    for (int k = std::max(run.n_f0_start, 0); k <= last; ++k) {
      if (run.lfc[k] < run.ln_fb) run.ln_fb = run.lfc[k];
    }
  }
  Print(run.io.log, "fmin %f\n", std::exp(run.ln_fb));
  // Shifts the whole contour, also outside the analysed stretch; with a fixed base, values may
  // turn negative.
  for (float& v : run.lfc) v -= run.ln_fb;
}

void LogPhraseAmplitudes(Run& run) {
  auto& phrases = run.phrases;
  const long long n = std::min<long long>(run.n_frames, static_cast<long long>(run.lfc.size()));
  int off = 0;
  // The last command has no successor to bound its search, so it gets no estimate.
  for (size_t k = 0; k + 1 < phrases.size(); ++k) {
    PhraseCommand& p = phrases[k];
    const long long t0 = TruncIndex(p.T0);
    const long long t_next = TruncIndex(phrases[k + 1].T0);
    float max = 0.0f;
    for (long long j = std::max(t0, 0LL); j < std::min(t_next, n); ++j) {
      if (run.lfc[j] > max) {
        max = run.lfc[j];
        off = static_cast<int>(j - t0);
      }
    }
    // 1 / off, limited to alpha_f from both sides: the time constant stays as given.
    p.alpha = run.alpha_f;
    const float tmax = static_cast<float>(off) + p.T0;
    float prev = 0.0f;
    // Uses the Ap values estimated in earlier passes, so the commands must be handled in list
    // order.
    for (size_t i = 0; i < k; ++i) {
      const PhraseCommand& e = phrases[i];
      const float d = tmax - e.T0;
      prev += 100.0f * e.Ap * d * e.alpha * e.alpha * std::exp(-d * e.alpha);
    }
    // Inverts the peak formula: 0.4 left over at alpha 0.02 gives 0.4 * 0.02718 / 0.02 = 0.54.
    p.Ap = std::max(0.0f, (max - prev) * kPeakToAp / p.alpha);
    Print(run.io.log, "Ap %f %f %f %i\n", p.Ap, max, p.alpha, off);
  }
}

void PlacePhrasesAtPauses(std::span<const Pause> pauses, std::vector<PhraseCommand>& phrases,
                          const BuildVariant& variant) {
  for (size_t k = 0; k < phrases.size(); ++k) {
    PhraseCommand& p = phrases[k];
    // Also clears the mark of a command moved in the previous pass; its new T0 is then matched
    // against the pauses again.
    p.pauseEnd = 0.0f;
    for (const Pause& pause : pauses) {
      if (pause.start < p.T0 && p.T0 < pause.end) {
        p.pauseEnd = pause.end;
        // A pause ending at 240 with alpha 0.02 puts T0 at 190, so the response peaks as the pause
        // ends.
        p.T0 = pause.end - 1.0f / p.alpha;
        break;
      }
      if (pause.start > p.T0 && pause.start - p.T0 < kPauseReachFrames) {
        // The next command already lies before the pause ends: it starts the new phrase.
        PhraseCommand& moved =
            (k + 1 < phrases.size() && pause.end > phrases[k + 1].T0) ? phrases[k + 1] : p;
        moved.pauseEnd = pause.end;
        moved.T0 = pause.end - 1.0f / p.alpha;
        break;
      }
    }
    p.Ap = variant.initial_ap;
  }
}

void RespacePhrases(std::vector<PhraseCommand>& phrases, int n_f0_stop) {
  const int count = static_cast<int>(phrases.size());
  for (int k = 0; k < count; ++k) {
    // Commands before the first anchor are never moved.
    if (phrases[k].pauseEnd == 0.0f) continue;
    int j = k + 1;
    while (j < count && phrases[j].pauseEnd == 0.0f) ++j;
    // Anchors at 100 and 400 with two commands between give step 100, hence 200 and 300. With no
    // later anchor and n_f0_stop 400, the same two commands land there too.
    const float step =
        j < count ? (phrases[j].T0 - phrases[k].T0) / static_cast<float>(j - k)
                  : (static_cast<float>(n_f0_stop) - phrases[k].T0) / static_cast<float>(count - k);
    for (int i = k + 1; i < j; ++i) phrases[i].T0 = phrases[i - 1].T0 + step;
  }
}

}  // namespace extract
