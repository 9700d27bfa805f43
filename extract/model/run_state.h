// The state of one run of the extraction program.
//
// Time is counted in frames of 10 ms (frame k lies at k / 100 s); time constants are
// per frame. All per-frame contours and command fields are 32-bit floats.
#pragma once

#include <string>
#include <vector>

#include "extract/model/build_variant.h"
#include "extract/model/trial_cache.h"
#include "extract/model/types.h"

namespace extract {

// Which result files a run writes beside its contour (extract/run/result_files.h), each
// only when its option asks for it; all off by default.
struct ResultRequest {
  bool textgrid = false;      // --textgrid
  bool tsv = false;           // --tsv
  bool commands_tsv = false;  // --commands-tsv: x.commands.tsv without the per-frame table
  bool csv = false;           // --csv
  bool pitchtier = false;     // --pitchtier
  bool json = false;          // --json
  bool Any() const { return textgrid || tsv || commands_tsv || csv || pitchtier || json; }
};

// Everything one run owns: parameters, per-frame arrays, command lists.
// The lists grow as needed; the design capacities are in the constants below.
struct Run {
  static constexpr int kPhraseCapacity = 100;
  static constexpr int kAccentCapacity = 200;
  static constexpr int kPauseCapacity = 1250;
  static constexpr int kHfcSegmentCapacity = 500;

  // Parameters from the command line.
  int entry = 0;
  int exit = 4;
  float error = 0.0001f;
  int fixed_fb = 0;
  float Fb = 100.0f;
  float alpha_f = 1.0f;
  float tp_frames = 75.0f;
  int use_labels = 0;
  std::string label_ext;
  int refined = 0;           // 1: the refined mode (option --refined, and Contura)
  int negative_accents = 0;  // 1: the refined mode adds negative accent commands (Contura)
  ResultRequest results;     // the result files asked for

  // Derived state.
  std::string name;  // first argument up to its last '.'
  int n_frames = 0;
  int n_f0_start = 0;
  int n_f0_stop = 0;
  float ln_fb = 0.0f;
  SearchState fb_search;
  int filter_margin = 10;   // frames the smoothing filter needs at each end
  int filter_half = 0;      // half the order of the high-pass filter
  float onset_mean = 0.0f;  // mean hfc at the minimum-criterion accent onsets, removed from hfc

  std::vector<F0Rec> f0_rec;

  // Per-frame arrays, n_frames each (hfc gets n_frames + half the filter order).
  std::vector<float> time, lf0, lf0_spline, slope, hfc, lfc, d_hfc, d_lfc, weight, phr_comp,
      acc_comp, acc_signal, phr_signal;

  std::vector<PhraseCommand> phrases;
  std::vector<AccentCommand> accents;
  std::vector<Pause> pauses;
  std::vector<HfcSegment> segments;
  std::vector<SyllableLabel> labels;

  RunIo io;
  TrialEvaluation evaluation = TrialEvaluation::kIncremental;
  BuildVariant variant = StartVariant();  // where the earlier build differs
  // Shared by the trial evaluators of its searches and the stages that need whole
  // components; it keeps values only and changes no result.
  mutable TrialCache trial_cache;
  // Commands the fits leave as they are (SearchContext); empty in the default mode.
  std::vector<char> frozen_accents, frozen_phrases;
};

}  // namespace extract
