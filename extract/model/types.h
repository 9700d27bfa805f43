// Records of the extraction program and where its messages go (the per-run state is Run,
// extract/run_state.h).
//
// Time is counted in frames of 10 ms (frame k lies at k / 100 s); time constants are
// per frame. All per-frame contours and command fields are 32-bit floats.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace extract {

// Coordinate-search state of one parameter.
struct SearchState {
  int up = 1;         // 1: the next trial step increases the parameter
  float step = 0.0f;  // in the parameter's units
  int failed = 0;     // 1: the previous trial step was rejected
};

struct PhraseCommand {
  float T0 = 0.0f;     // command time, frames (may be negative)
  float T0e = 0.0f;    // frame where the response computation stops (exclusive)
  float Ap = 0.0f;     // amplitude
  float alpha = 0.0f;  // time constant per frame
  SearchState sT0, sAp, sAlpha;
  float pauseEnd = 0.0f;  // end frame of the pause the command was placed next to; 0 = none
  float onset = 0.0f;     // refined mode: the voicing onset frame the command starts; 0 = none
};

struct AccentCommand {
  float T1 = 0.0f;    // onset, frames
  float T2 = 0.0f;    // offset, frames
  float Aa = 0.0f;    // amplitude
  int pol = 1;        // +1 or -1
  int T1free = 1;     // 1: T1 has no lower bound
  int T2free = 1;     // 1: T2 has no upper bound
  float beta = 0.0f;  // time constant per frame
  float T1min = 0.0f;
  float T2max = 0.0f;
  SearchState sT1, sT2, sAa, sBeta;
  int fit_kept = 0;  // refined mode: 1 when the fit needs it; the index bound keeps it
  int replaces = 0;  // refined mode: 1 when added in the place of a long weak accent
};

// One line of an f0_ascii file.
struct F0Rec {
  float f0 = 0.0f;       // Hz, 0 when unvoiced
  float voicing = 0.0f;  // 1 voiced, 0 unvoiced
  float intensity = 0.0f;
  float strength = 0.0f;
};

// A long unvoiced stretch, in frames.
struct Pause {
  float start = 0.0f;  // last voiced frame before the stretch (0 at the beginning)
  float end = 0.0f;    // first voiced frame after it (n_frames - 1 at the end)
};

// One monotonic stretch of the high-frequency component.
struct HfcSegment {
  int start = 0;
  int end = 0;
  int pol = 0;         // +1 rising, -1 falling
  int peak_frame = 0;  // frame of the largest |d_hfc|
  float peak = 0.0f;   // that largest |d_hfc|
  int length = 0;      // end - start + 1
};

struct SyllableLabel {
  static constexpr int kTextCapacity = 112;  // up to 111 characters and the terminator
  char text[kTextCapacity] = {};
  float on = 0.0f;  // seconds while reading, frames afterwards
  float off = 0.0f;
  float dur = 0.0f;
  int digit = 0;
};

// Files of a run kept in memory instead of on disk (extract/run/contour_run.h).
struct RunMemory {
  std::string pac;                 // name.PAC: written and read back here
  std::string filter;              // the text of the filter file (accent1Hz.fir)
  std::FILE* syllables = nullptr;  // the syllable table (syl_data.dat) is appended here
};

// Where the program's messages go. Tests point these at temporary files.
struct RunIo {
  std::FILE* out = stdout;      // progress
  std::FILE* err = stderr;      // errors and warnings
  std::FILE* log = nullptr;     // interpolation.txt, opened by the driver
  std::FILE* in = stdin;        // key waits; only read when it is a terminal
  RunMemory* memory = nullptr;  // null: the PAC, filter and syllable files are on disk
};

// Waits for one character from io.in when it is a terminal; returns at once otherwise.
void WaitForKey(const RunIo& io);

// Writes to f, when there is one (a null stream is a channel turned off).
void Print(std::FILE* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Writes to io.log (interpolation.txt) when the driver has opened it.
void Log(const RunIo& io, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// How the refinement computes the error of a trial: only over the frames the changed
// command covers, or over the whole model every time (the reference computation).
enum class TrialEvaluation { kIncremental, kReference };

}  // namespace extract
