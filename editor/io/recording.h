// Opening a recording: its WAV file and the companion files beside it (Pitch, f0_ascii,
// label file, TextGrid), the conversion of a Praat Pitch file into an f0_ascii file,
// and the curves the panels show.
//
// LoadRecording runs the whole sequence without Qt: read and frame the WAV, have Praat
// write a missing Pitch file, convert a missing label file from the TextGrid and a
// missing f0_ascii from the Pitch file, read labels and F0, and compute F0 from the
// waveform when no F0 file could be read.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/f0_table.h"
#include "io/companion_names.h"
#include "io/speech_frame.h"

namespace editor {

inline constexpr const char* kWaveNotFound = "Wave File not Found!";
inline constexpr const char* kWavOpenFilter = "wav Files (*.wav)|*.wav|All Files(*.*)|*.*||";

// One entry of a label file: the end time of a segment (s) and its label (one word).
struct SegmentLabel {
  double timeS = 0.0;
  std::string text;
};

struct LabelsAndF0 {
  bool labelsLoaded = false;  // the label file opened
  bool f0FromFile = false;    // the F0 file opened (table replaced, maybe empty)
  std::vector<SegmentLabel> labels;
  std::string warning;  // lines that could not be read, for diagnostics; may be empty
};

// Reads whichever of the two files opens. Label file: three header lines, then one
// "<time> <colour> <label>" per line (blank lines skipped). F0 file: the lines up to the
// first empty one; line j becomes row j at time j * 0.01 s with the line's first number
// as F0 (Hz; a line whose first value is no number or is negative counts as unvoiced).
// When the F0 file opens, table gets two value columns and its computation parameters
// are reset; otherwise table is left as it was.
LabelsAndF0 ReadLabelsAndF0(const std::string& labelPath, const std::string& f0Path,
                            F0Table& table);

// Output path of PitchToF0Ascii: the Pitch path with the file name's extension replaced
// by "f0_ascii"; empty when the file name has none.
std::string F0AsciiPathFor(const std::string& pitchPath);

struct PitchConversion {
  int status = 0;          // 1 converted
  std::string outputPath;  // the f0_ascii written
  int leadingLines = 0;    // unvoiced lines written before the first frame
  int frames = 0;          // frames converted
  std::string message;     // why nothing was written
};

// Converts a Praat Pitch text file (frame headers "frames [k]:" or "frame [k]:") into
// an f0_ascii file: one line "F0 voicing intensity*10000 strength" per frame from the
// first candidate, values through single precision. Line k stands for k * 0.01 s, so
// round(x1 / 0.01) unvoiced lines "0 0 0 0" come before the first frame, which lies at
// x1. A file that is not a Pitch file or ends before its last frame gives status 0 and
// no output file; an existing output file is replaced only by a complete one.
PitchConversion PitchToF0Ascii(const std::string& pitchPath);

// What a recording needs from outside the file readers. Empty functions are skipped,
// except textGridToLab and computeF0, which default to tierconv's conversion and the
// built-in tracker (ComputeF0, report on standard output).
struct RecordingServices {
  std::function<void()> ensurePraat;                                    // may ask the user
  std::function<void(const std::string& wavPath)> requestPitch;         // Praat writes base.Pitch
  std::function<int(const std::string& textGridPath)> textGridToLab;    // default: tierconv
  std::function<void(F0Table& table, CSpeechFrame& speech)> computeF0;  // default: built-in
};

// Everything the main window shows of an opened recording.
struct LoadedRecording {
  int status = 0;       // 1 loaded; 0: the WAV could not be read, nothing was changed
  std::string message;  // why the WAV could not be read
  std::string wavPath, wavDir, wavTitle;
  CompanionPaths companions;
  bool f0FromFile = false;
  bool labelsLoaded = false;
  std::vector<SegmentLabel> labels;
  // Waveform curve: every 16th sample, at 16 i / fs.
  std::vector<double> waveTimesS, waveValues;
  double lastWaveTimeS = 0.0;  // the time axes run from -0.4 s to here
  // F0 curve: one point per F0 row, ln F0 or exactly 0 for unvoiced rows.
  std::vector<double> f0TimesS, f0LnValues;
  std::string diagnostics;  // readers' warnings about companion files (not for a box)
};

inline constexpr int kWaveformDecimation = 16;
inline constexpr double kPanelStartS = -0.4;

// Loads the recording at wavPath into speech and table. The WAV is checked first: when
// it cannot be read (or holds fewer than 16 samples), status is 0 with a message and
// speech and table keep the current recording. Companion files are produced and read as
// described above; without an F0 file, services.computeF0 (by default the built-in
// tracker, ComputeF0) fills table.
LoadedRecording LoadRecording(const std::string& wavPath, CSpeechFrame& speech, F0Table& table,
                              const RecordingServices& services);

// The six value ticks of the F0 panel: ln 50 + f (ln 450 - ln 50) for f = 0, 0.2, ... 1,
// labelled with the frequency in Hz to one decimal ("50.0" ... "450.0").
struct AxisTick {
  double value = 0.0;
  std::string text;
};
std::array<AxisTick, 6> F0PanelTicks();

}  // namespace editor
