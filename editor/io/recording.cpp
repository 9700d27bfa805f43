/*
 * Brings a WAV file and its companion files together into the curves, labels and messages that the
 * editor shows. The steps of LoadRecording hand their results on through files on disk: the Pitch
 * file feeds the f0_ascii file, the TextGrid feeds the label file, and the readers then open what
 * is there, so producing must come before reading. Only an unusable WAV ends the loading with
 * status 0. Trouble with a companion file goes into the diagnostics text, and F0 that cannot be
 * read is computed from the framed samples instead.
 */
#include "io/recording.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "base/files.h"
#include "base/line_scanner.h"
#include "base/paths.h"
#include "core/number_text.h"
#include "formats/f0_ascii.h"
#include "formats/label_file.h"
#include "formats/praat_pitch.h"
#include "formats/sound_file.h"
#include "formats/text_encoding.h"
#include "formats/textgrid.h"
#include "io/compute_f0.h"
#include "io/safe_write.h"
#include "io/text_file.h"
#include "tierconv/textgrid.h"

namespace editor {
namespace {

// Puts a line feed only between texts, so warnings from several steps can share one string without
// a blank first line.
void Note(std::string& warning, const std::string& text) {
  if (!warning.empty()) warning += "\n";
  warning += text;
}

// On failure out is left untouched. Lines the reader skipped do not make the file fail: they are
// counted in the warning, and the labels that were read stay.
bool ReadLabels(const std::string& path, LabelsAndF0& out) {
  const base::Result<formats::label_file::LabelFile> file =
      formats::label_file::Read(path, formats::label_file::Editor());
  if (!file.ok()) return false;
  out.labelsLoaded = true;
  for (const formats::label_file::Entry& entry : file->entries) {
    out.labels.push_back(SegmentLabel{entry.timeS, entry.label});
  }
  const std::size_t bad = file->skipped.size();
  if (bad > 0) Note(out.warning, path + ": " + std::to_string(bad) + " label lines not read");
  return true;
}

bool ReadF0(const std::string& path, F0Table& table, LabelsAndF0& out) {
  base::Result<formats::F0AsciiContour> read = formats::ReadF0Ascii(path, formats::kEditorF0Ascii);
  if (!read.ok()) {
    // Only a file that is too large is reported. Other failures give just false, and f0FromFile,
    // still false, makes LoadRecording compute F0.
    if (read.status().kind() == base::ErrorKind::kTooLarge) Note(out.warning, read.message());
    return false;
  }
  // Set even when the file holds no frames: the table then ends up with zero rows and
  // LoadRecording does not compute F0 in its place.
  out.f0FromFile = true;
  const std::vector<formats::F0AsciiFrame>& frames = read->frames;
  F0Table fresh;  // fresh parameters, as after reading any F0 file
  fresh.SetColumns(2);
  fresh.SetRows(frames.size());
  for (std::size_t j = 0; j < frames.size(); ++j) {
    std::span<double> row = fresh.Row(j);
    row[0] = static_cast<double>(j) * F0Table::kFrameStepS;
    row[1] = frames[j].f0Hz;
  }
  if (read->framesWithoutF0 > 0) {
    Note(out.warning, path + ": " + std::to_string(read->framesWithoutF0) +
                          " lines without a valid F0 (unvoiced)");
  }
  // The caller's table is replaced only here, when all rows are filled, so the early return above
  // leaves it as it was.
  table = std::move(fresh);
  return true;
}

// A file at path that is there but no label file: its first line is not the "separator"
// header (a forced aligner's transcript "x.lab", say).
bool IsOtherLabFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  const base::Result<std::string> bytes = base::ReadWholeFile(path);
  if (!bytes.ok()) return false;
  std::string decoded;
  return !formats::DecodedText(*bytes, decoded).starts_with("separator");
}

// The labels of the first interval tier of a TextGrid, as its label file would give them:
// the end times, blanks turned into '_', "#" for an empty label.
bool ReadTextGridLabels(const std::string& path, std::vector<SegmentLabel>& labels) {
  const base::Result<formats::textgrid::IntervalTier> tier = formats::textgrid::Read(path, 1);
  if (!tier.ok() || !tier->found) return false;
  // Cleared only after the tier was found, so a false result leaves the caller's labels alone.
  labels.clear();
  for (const formats::textgrid::Interval& iv : tier->intervals) {
    // The empty text is replaced before the blanks are, so a label of one space becomes "_" and
    // not the pause mark. "a b" becomes "a_b", one word as a label file needs.
    std::string text = iv.text.empty() ? std::string(formats::label_file::kPause) : iv.text;
    for (char& ch : text) {
      if (base::IsBlankChar(ch) || ch == '\n' || ch == '\r') ch = '_';
    }
    labels.push_back(SegmentLabel{iv.xmaxS, std::move(text)});
  }
  return true;
}

}  // namespace

LabelsAndF0 ReadLabelsAndF0(const std::string& labelPath, const std::string& f0Path,
                            F0Table& table) {
  LabelsAndF0 out;
  // The results are not checked here because the flags in out carry them: either file may fail
  // without affecting the other.
  ReadLabels(labelPath, out);
  ReadF0(f0Path, table, out);
  return out;
}

std::string F0AsciiPathFor(const std::string& pitchPath) {
  if (!base::ExtensionDot(pitchPath, base::DotRule::kAnyDot)) return {};
  return base::WithExtension(pitchPath, "f0_ascii", base::DotRule::kAnyDot);
}

// Every early return leaves status at 0 with the reason in message. Status 1 is set last, after
// the output file has been written.
PitchConversion PitchToF0Ascii(const std::string& pitchPath) {
  PitchConversion r;
  r.outputPath = F0AsciiPathFor(pitchPath);
  if (r.outputPath.empty()) {
    r.message = pitchPath + ": no extension to replace";
    return r;
  }
  const base::Result<formats::praat_pitch::Pitch> pitch = formats::praat_pitch::Read(pitchPath);
  if (!pitch.ok()) {
    r.message = pitch.message();
    return r;
  }
  const std::vector<formats::F0AsciiFrame> lines = formats::praat_pitch::F0AsciiFramesOf(*pitch);
  // Lines before the first frame's time (for 10 ms frames, round(x1 / 0.01) of them).
  const double x1 = pitch->x1S.value_or(0.0);
  // Steps are compared with a tolerance because a step read from text and worked with in binary
  // need not equal the constant to the last bit.
  const double dx = pitch->dxS.value_or(F0Table::kFrameStepS);
  const bool tenMs = std::fabs(dx - F0Table::kFrameStepS) < 1e-9;
  int leadingLines = 0;
  if (tenMs) {
    leadingLines = static_cast<int>(std::lround(x1 / F0Table::kFrameStepS));
  } else {
    while (static_cast<std::size_t>(leadingLines) < lines.size() &&
           (leadingLines * F0Table::kFrameStepS - x1) / dx < -0.5) {
      ++leadingLines;
    }
  }
  const std::string out = formats::FormatF0Ascii(lines);
  r.message = WriteFileReplacing(r.outputPath, out);
  if (!r.message.empty()) return r;
  r.leadingLines = leadingLines;
  r.frames = static_cast<int>(pitch->frames.size());
  r.status = 1;
  return r;
}

std::array<AxisTick, 6> F0PanelTicks() {
  std::array<AxisTick, 6> ticks;
  // Equal steps in ln F0 are equal ratios in Hz: each tick is 9^0.2, about 1.55, times the one
  // below, so the second is labelled "77.6".
  const double lo = std::log(50.0), hi = std::log(450.0);
  for (int k = 0; k < 6; ++k) {
    ticks[k].value = lo + 0.2 * k * (hi - lo);
    ticks[k].text = FormatFixed(std::exp(ticks[k].value), 1);
  }
  return ticks;
}

LoadedRecording LoadRecording(const std::string& wavPath, CSpeechFrame& speech, F0Table& table,
                              const RecordingServices& services) {
  LoadedRecording rec;
  rec.wavPath = wavPath;
  rec.wavDir = RecordingDir(wavPath);
  rec.wavTitle = RecordingTitle(wavPath);
  // Read and checked apart first, so that a bad file leaves the open recording as it is.
  base::Result<formats::sound_file::Recording> sound = formats::sound_file::Read(wavPath);
  if (!sound.ok()) {
    rec.message = "Cannot read the recording " + wavPath + ": " + sound.message();
    return rec;
  }
  formats::WavAudio* audio = &sound->audio;
  // Tested before speech is touched. With fewer samples the division into curve points further
  // down would give none.
  if (audio->samples.size() < static_cast<std::size_t>(kWaveformDecimation)) {
    rec.message = "Cannot read the recording " + wavPath + ": it holds fewer than " +
                  std::to_string(kWaveformDecimation) + " samples";
    return rec;
  }
  // From here on the former recording is gone from speech. Only the audio is moved out of sound,
  // so its channelNote can still be read below.
  speech.TakeAudio(std::move(*audio), wavPath);
  if (!sound->channelNote.empty()) Note(rec.diagnostics, wavPath + ": " + sound->channelNote);
  // Framing needs the samples just taken over, and the F0 computation below gets speech already
  // framed. At 16000 Hz this means frames of 640 samples every 160.
  speech.EnFrame(0.04, 0.01, CSpeechFrame::kHann);

  rec.companions = CompanionsOf(wavPath);
  const CompanionPaths& c = rec.companions;
  std::error_code ec;
  // Runs before the request, which needs Praat to be there.
  if (services.ensurePraat) services.ensurePraat();
  if (!std::filesystem::exists(c.pitch, ec) && services.requestPitch)
    services.requestPitch(wavPath);
  // Conversion happens only when no label file exists, so one that is already there is never
  // overwritten by this step.
  if (!std::filesystem::exists(c.label, ec)) {
    if (services.textGridToLab) {
      services.textGridToLab(c.textGrid);
    } else {
      tierconv::TextGridToLab(c.textGrid);
    }
  }
  // Comes after the Pitch request because it reads that file. A failed conversion is noted only if
  // the Pitch file exists; when there is none, F0 is simply computed later.
  if (!std::filesystem::exists(c.f0Ascii, ec)) {
    const PitchConversion conv = PitchToF0Ascii(c.pitch);
    if (conv.status == 0 && std::filesystem::exists(c.pitch, ec))
      Note(rec.diagnostics, conv.message);
  }
  // An x.lab of some other program's (a transcript beside its aligned TextGrid) is not
  // read: the TextGrid's labels are shown, and x.lab stays as it is.
  const bool otherLab = IsOtherLabFile(c.label) && std::filesystem::exists(c.textGrid, ec);
  // F0 is read the same way whether or not the label file is usable; only the label path is
  // withheld for a foreign x.lab.
  LabelsAndF0 read = ReadLabelsAndF0(otherLab ? std::string() : c.label, c.f0Ascii, table);
  if (!read.warning.empty()) Note(rec.diagnostics, read.warning);
  if (otherLab) {
    if (ReadTextGridLabels(c.textGrid, read.labels)) {
      read.labelsLoaded = true;
      Note(rec.diagnostics, "labels from " + c.textGrid + " (" + c.label + " is no label file)");
    } else {
      Note(rec.diagnostics,
           c.label + " is no label file and " + c.textGrid + " holds no interval tier: no labels");
    }
  }
  rec.labelsLoaded = read.labelsLoaded;
  rec.f0FromFile = read.f0FromFile;
  rec.labels = std::move(read.labels);
  // Decided by whether the F0 file opened, not by its number of rows. The table must be filled by
  // the end of this block, as the F0 curve below is drawn from it.
  if (!rec.f0FromFile) {
    if (services.computeF0) {
      services.computeF0(table, speech);
    } else {
      ComputeF0(table, speech, std::cout);
    }
  }

  const std::span<const double> samples = speech.Signal();
  // Whole division drops the remainder: 1000 samples give 62 points, the last from sample 976,
  // which is 0.061 s at 16000 Hz.
  const std::size_t points = samples.size() / kWaveformDecimation;
  const double rate = static_cast<double>(speech.SamplesPerSecond());
  rec.waveTimesS.resize(points);
  rec.waveValues.resize(points);
  for (std::size_t i = 0; i < points; ++i) {
    rec.waveTimesS[i] = static_cast<double>(kWaveformDecimation * i) / rate;
    rec.waveValues[i] = samples[kWaveformDecimation * i];
  }
  rec.lastWaveTimeS = points > 0 ? rec.waveTimesS.back() : 0.0;

  // Without a value column there is no F0 to look up, so the curve stays empty.
  const std::size_t rows = table.ValueColumnCount() > 0 ? table.RowCount() : 0;
  rec.f0TimesS.resize(rows);
  rec.f0LnValues.resize(rows);
  for (std::size_t j = 0; j < rows; ++j) {
    rec.f0TimesS[j] = table.TimeAt(j);
    const double f0 = table.F0At(j);
    // The logarithm of zero or less is no usable value. The 0 put there instead lies far below the
    // lowest panel tick, ln 50 = 3.91.
    rec.f0LnValues[j] = f0 > 0.0 ? std::log(f0) : 0.0;
  }
  rec.status = 1;
  return rec;
}

}  // namespace editor
