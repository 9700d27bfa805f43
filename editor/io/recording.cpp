#include "io/recording.h"

#include <cmath>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string_view>

#include "base/paths.h"
#include "core/number_text.h"
#include "formats/f0_ascii.h"
#include "io/compute_f0.h"
#include "io/safe_write.h"
#include "io/text_file.h"
#include "tierconv/textgrid.h"

namespace editor {
namespace {

// Splits text into lines at LF; a CR before the LF belongs to the line end.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    pos = end + 1;
  }
  return lines;
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t\r\v\f") == std::string_view::npos;
}

std::vector<std::string_view> Tokens(std::string_view line, std::size_t max) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (out.size() < max) {
    const std::size_t start = line.find_first_not_of(" \t\r\v\f", i);
    if (start == std::string_view::npos) break;
    std::size_t stop = line.find_first_of(" \t\r\v\f", start);
    if (stop == std::string_view::npos) stop = line.size();
    out.push_back(line.substr(start, stop - start));
    i = stop;
  }
  return out;
}

void Note(std::string& warning, const std::string& text) {
  if (!warning.empty()) warning += "\n";
  warning += text;
}

bool ReadLabels(const std::string& path, LabelsAndF0& out) {
  std::string text;
  if (!ReadTextFile(path, text).empty()) return false;
  out.labelsLoaded = true;
  const std::vector<std::string_view> lines = SplitLines(text);
  int bad = 0;
  for (std::size_t i = 3; i < lines.size(); ++i) {
    if (IsBlank(lines[i])) continue;
    const std::vector<std::string_view> t = Tokens(lines[i], 3);
    double time = 0.0;
    if (t.size() < 2 || !ParseDouble(t[0], time)) {
      ++bad;
      continue;
    }
    out.labels.push_back(SegmentLabel{time, t.size() > 2 ? std::string(t[2]) : std::string()});
  }
  if (bad > 0) Note(out.warning, path + ": " + std::to_string(bad) + " label lines not read");
  return true;
}

bool ReadF0(const std::string& path, F0Table& table, LabelsAndF0& out) {
  base::Result<formats::F0AsciiContour> read = formats::ReadF0Ascii(path, formats::kEditorF0Ascii);
  if (!read.ok()) {
    if (read.status().kind() == base::ErrorKind::kTooLarge) Note(out.warning, read.message());
    return false;
  }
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
  table = std::move(fresh);
  return true;
}

// The number after the first "=" of a line, through single precision.
bool ValueAfterEquals(std::string_view line, float& value) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  const std::vector<std::string_view> t = Tokens(line.substr(eq + 1), 1);
  double v = 0.0;
  if (t.empty() || !ParseDouble(t[0], v)) return false;
  value = static_cast<float>(v);
  return true;
}

// Finds the first line holding key; false when there is none. value_ok tells whether
// a number follows the key.
bool FindHeaderValue(const std::vector<std::string_view>& lines, std::string_view key,
                     std::size_t& at, double& value, bool& valueOk) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t k = lines[i].find(key);
    if (k == std::string_view::npos) continue;
    const std::vector<std::string_view> t = Tokens(lines[i].substr(k + key.size()), 1);
    at = i;
    valueOk = !t.empty() && ParseDouble(t[0], value);
    return true;
  }
  return false;
}

std::string F0Line(float f0, float voicing, float energy, float strength) {
  std::string line;
  formats::AppendF0AsciiLine(line, formats::F0AsciiFrame{f0, voicing, energy, strength});
  return line;
}

// Longest recording a Pitch file may describe (one day), which bounds the leading lines.
constexpr double kMaxPitchStartS = 86400.0;

}  // namespace

LabelsAndF0 ReadLabelsAndF0(const std::string& labelPath, const std::string& f0Path,
                            F0Table& table) {
  LabelsAndF0 out;
  ReadLabels(labelPath, out);
  ReadF0(f0Path, table, out);
  return out;
}

std::string F0AsciiPathFor(const std::string& pitchPath) {
  if (!base::ExtensionDot(pitchPath, base::DotRule::kAnyDot)) return {};
  return base::WithExtension(pitchPath, "f0_ascii", base::DotRule::kAnyDot);
}

PitchConversion PitchToF0Ascii(const std::string& pitchPath) {
  PitchConversion r;
  r.outputPath = F0AsciiPathFor(pitchPath);
  if (r.outputPath.empty()) {
    r.message = pitchPath + ": no extension to replace";
    return r;
  }
  std::string text;
  r.message = ReadTextFile(pitchPath, text);
  if (!r.message.empty()) return r;
  const std::vector<std::string_view> lines = SplitLines(text);

  std::size_t nxLine = 0, x1Line = 0;
  double nx = 0.0, x1 = 0.0;
  bool ok = false;
  if (!FindHeaderValue(lines, "nx = ", nxLine, nx, ok) || !ok || nx < 0 || nx != std::floor(nx)) {
    r.message = pitchPath + ": not a Pitch file (no frame count \"nx = \")";
    return r;
  }
  // Every frame takes seven lines: a larger count cannot be read (nor held in an integer).
  if (nx > static_cast<double>(lines.size())) {
    r.message = pitchPath + ": the file ends before its " + FormatFixed(nx, 0) + " frames";
    return r;
  }
  // x1, the time of the first frame, fixes how many 10 ms lines come before it.
  if (FindHeaderValue(lines, "x1 = ", x1Line, x1, ok)) {
    if (!ok || x1 < 0.0 || x1 > kMaxPitchStartS) {
      r.message = pitchPath + ": first frame time x1 out of range";
      return r;
    }
    r.leadingLines = static_cast<int>(std::lround(x1 / F0Table::kFrameStepS));
  }

  std::string out;
  const std::string unvoiced = F0Line(0.0f, 0.0f, 0.0f, 0.0f);
  out.reserve(unvoiced.size() * static_cast<std::size_t>(r.leadingLines));
  for (int k = 0; k < r.leadingLines; ++k) out += unvoiced;
  std::size_t i = nxLine + 1;
  const long long frames = static_cast<long long>(nx);
  for (long long k = 1; k <= frames; ++k) {
    const std::string header = "frames [" + std::to_string(k) + "]:";
    const std::string oldHeader = "frame [" + std::to_string(k) + "]:";
    while (i < lines.size() && lines[i].find(header) == std::string_view::npos &&
           lines[i].find(oldHeader) == std::string_view::npos) {
      ++i;
    }
    // The frame's intensity line, then after the candidate count and the two
    // candidate headers, the first candidate's frequency and strength.
    if (i + 6 >= lines.size()) {
      r.message = pitchPath + ": the file ends before frame " + std::to_string(k) + " of " +
                  std::to_string(frames);
      r.leadingLines = 0;
      return r;
    }
    float intensity = 0.0f, frequency = 0.0f, strength = 0.0f;
    if (!ValueAfterEquals(lines[i + 1], intensity) || !ValueAfterEquals(lines[i + 5], frequency) ||
        !ValueAfterEquals(lines[i + 6], strength)) {
      r.message = pitchPath + ":" + std::to_string(i + 2) + ": frame " + std::to_string(k) +
                  " is not in the Pitch layout";
      r.leadingLines = 0;
      return r;
    }
    out += F0Line(frequency, frequency != 0.0f ? 1.0f : 0.0f, intensity * 10000.0f, strength);
    i += 7;
  }
  r.message = WriteFileReplacing(r.outputPath, out);
  if (!r.message.empty()) {
    r.leadingLines = 0;
    return r;
  }
  r.frames = static_cast<int>(frames);
  r.status = 1;
  return r;
}

std::array<AxisTick, 6> F0PanelTicks() {
  std::array<AxisTick, 6> ticks;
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
  {
    // Checked apart first, so that a bad file leaves the open recording as it is.
    CSpeechFrame probe;
    std::ostringstream quiet;
    probe.SetReportStream(&quiet);
    if (probe.ReadWAV(wavPath) == 0) {
      rec.message = "Cannot read the recording " + wavPath + ": " + probe.Error();
      return rec;
    }
    if (probe.SampleCount() < static_cast<unsigned>(kWaveformDecimation)) {
      rec.message = "Cannot read the recording " + wavPath + ": it holds fewer than " +
                    std::to_string(kWaveformDecimation) + " samples";
      return rec;
    }
  }
  if (speech.ReadWAV(wavPath) == 0) {
    rec.message = "Cannot read the recording " + wavPath + ": " + speech.Error();
    return rec;
  }
  speech.EnFrame(0.04, 0.01, CSpeechFrame::kHann);

  rec.companions = CompanionsOf(wavPath);
  const CompanionPaths& c = rec.companions;
  std::error_code ec;
  if (services.ensurePraat) services.ensurePraat();
  if (!std::filesystem::exists(c.pitch, ec) && services.requestPitch)
    services.requestPitch(wavPath);
  if (!std::filesystem::exists(c.label, ec)) {
    if (services.textGridToLab) {
      services.textGridToLab(c.textGrid);
    } else {
      tierconv::TextGridToLab(c.textGrid);
    }
  }
  if (!std::filesystem::exists(c.f0Ascii, ec)) {
    const PitchConversion conv = PitchToF0Ascii(c.pitch);
    if (conv.status == 0 && std::filesystem::exists(c.pitch, ec))
      Note(rec.diagnostics, conv.message);
  }
  LabelsAndF0 read = ReadLabelsAndF0(c.label, c.f0Ascii, table);
  if (!read.warning.empty()) Note(rec.diagnostics, read.warning);
  rec.labelsLoaded = read.labelsLoaded;
  rec.f0FromFile = read.f0FromFile;
  rec.labels = std::move(read.labels);
  if (!rec.f0FromFile) {
    if (services.computeF0) {
      services.computeF0(table, speech);
    } else {
      ComputeF0(table, speech, std::cout);
    }
  }

  const std::span<const double> samples = speech.Signal();
  const std::size_t points = samples.size() / kWaveformDecimation;
  const double rate = static_cast<double>(speech.SamplesPerSecond());
  rec.waveTimesS.resize(points);
  rec.waveValues.resize(points);
  for (std::size_t i = 0; i < points; ++i) {
    rec.waveTimesS[i] = static_cast<double>(kWaveformDecimation * i) / rate;
    rec.waveValues[i] = samples[kWaveformDecimation * i];
  }
  rec.lastWaveTimeS = points > 0 ? rec.waveTimesS.back() : 0.0;

  const std::size_t rows = table.ValueColumnCount() > 0 ? table.RowCount() : 0;
  rec.f0TimesS.resize(rows);
  rec.f0LnValues.resize(rows);
  for (std::size_t j = 0; j < rows; ++j) {
    rec.f0TimesS[j] = table.TimeAt(j);
    const double f0 = table.F0At(j);
    rec.f0LnValues[j] = f0 > 0.0 ? std::log(f0) : 0.0;
  }
  rec.status = 1;
  return rec;
}

}  // namespace editor
