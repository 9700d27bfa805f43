// Extraction commands built from their times and amplitudes, a run with a known minimum,
// and reading what a run prints.
#pragma once

#include <cstddef>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "extract/model/run_state.h"

namespace test_support {

inline extract::AccentCommand Accent(float t1, float t2, float aa = 0.0f) {
  extract::AccentCommand a;
  a.T1 = t1;
  a.T2 = t2;
  a.Aa = aa;
  a.beta = 0.2f;
  return a;
}

// A phrase command whose response lasts to the last of n_frames frames.
inline extract::PhraseCommand Phrase(float t0, float ap, float alpha, int n_frames) {
  extract::PhraseCommand p;
  p.T0 = t0;
  p.T0e = static_cast<float>(n_frames - 1);
  p.Ap = ap;
  p.alpha = alpha;
  return p;
}

// How often `what` stands in `text`, overlapping occurrences included.
inline int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// A run of 100 frames analysed from 10 to 90 whose hfc has one minimum, at frame 40,
// over a flat lfc.
inline extract::Run OneMinimumRun() {
  extract::Run run;
  run.n_frames = 100;
  run.n_f0_start = 10;
  run.n_f0_stop = 90;
  run.hfc.resize(100);
  run.lfc.assign(100, 4.0f);
  for (int k = 0; k < 100; ++k) run.hfc[k] = 0.001f * static_cast<float>((k - 40) * (k - 40));
  return run;
}

// The lines of a text, without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The two numbers of the last "*******total_delta %f = %f" line of a run's output.
inline bool TotalDelta(const std::string& text, double& e, double& factor) {
  const std::size_t at = text.rfind("*******total_delta ");
  return at != std::string::npos &&
         std::sscanf(text.c_str() + at, "*******total_delta %lf = %lf", &e, &factor) == 2;
}

// The error of the final model (the last total_delta line), -1 when there is none.
inline double FinalError(const std::string& out) {
  double e = -1.0, factor = 0.0;
  return TotalDelta(out, e, factor) ? e : -1.0;
}

// Commands with every field given, as a PAC file holds them.
namespace fields {

inline extract::PhraseCommand Phrase(float T0, float T0e, float Ap, float alpha) {
  extract::PhraseCommand p;
  p.T0 = T0;
  p.T0e = T0e;
  p.Ap = Ap;
  p.alpha = alpha;
  return p;
}

inline extract::AccentCommand Accent(float T1, float T2, float Aa, float beta) {
  extract::AccentCommand a;
  a.T1 = T1;
  a.T2 = T2;
  a.Aa = Aa;
  a.beta = beta;
  return a;
}

}  // namespace fields

}  // namespace test_support

// The names the extraction tests use.
namespace extract::testing {
using test_support::Accent;
using test_support::CountOf;
using test_support::FinalError;
using test_support::Lines;
using test_support::OneMinimumRun;
using test_support::Phrase;
using test_support::TotalDelta;
namespace fields = test_support::fields;
}  // namespace extract::testing
