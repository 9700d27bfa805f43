/*
 * Reads Praat Pitch files in binary, short text and long text form into one Pitch, and turns that
 * into 10 ms contour lines. Parse picks the form: the binary and short text forms feed ParseValues
 * through a ValueSource, which hides how a number is stored, while the long form is searched by
 * its labels. Of each frame's candidates only the first is kept, with the frame's intensity.
 * F0AsciiFramesOf copies the frames when their step is already 10 ms or is unknown, and otherwise
 * resamples them.
 */
#include "formats/praat_pitch.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/files.h"
#include "base/line_scanner.h"
#include "base/number_format.h"
#include "formats/text_encoding.h"

namespace formats::praat_pitch {
namespace {

// Line ends are left out because the text is split into lines before words are cut from it.
constexpr std::string_view kBlanks = " \t\v\f";

// The first blank-separated word of text; empty when there is none.
std::string_view FirstWord(std::string_view text) {
  const std::size_t start = text.find_first_not_of(kBlanks);
  if (start == std::string_view::npos) return {};
  const std::size_t stop = text.find_first_of(kBlanks, start);
  // When the word runs to the end of the text, npos is passed on as the length and substr takes
  // the rest. "  12.5 Hz" gives "12.5".
  return text.substr(start, stop == std::string_view::npos ? stop : stop - start);
}

// A word that is wholly one finite number.
bool ParseNumber(std::string_view word, double& value) {
  double v = 0.0;
  // The whole word must be used up, so "12abc" is refused although it starts with a number. On
  // failure value is not touched.
  if (word.empty() || base::ParseLeadingDouble(word, v) != word.size() || !std::isfinite(v)) {
    return false;
  }
  value = v;
  return true;
}

// The number after the first "=" of a line, through single precision; false also for a
// number beyond the float range.
bool ValueAfterEquals(std::string_view line, float& value) {
  const std::size_t eq = line.find('=');
  double v = 0.0;
  // The range check must come before the cast, since converting a double beyond the float range is
  // undefined.
  if (eq == std::string_view::npos || !ParseNumber(FirstWord(line.substr(eq + 1)), v) ||
      std::fabs(v) > std::numeric_limits<float>::max()) {
    return false;
  }
  value = static_cast<float>(v);
  return true;
}

// Finds the first line holding key; false when there is none. valueOk tells whether a
// number follows the key.
bool FindHeaderValue(const std::vector<std::string_view>& lines, std::string_view key,
                     std::size_t& at, double& value, bool& valueOk) {
  // The key matches anywhere in a line and the first match wins, so callers compare at with the
  // line of nx to reject a match from elsewhere. When nothing matches, the outputs keep their old
  // values.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t k = lines[i].find(key);
    if (k == std::string_view::npos) continue;
    at = i;
    valueOk = ParseNumber(FirstWord(lines[i].substr(k + key.size())), value);
    return true;
  }
  return false;
}

base::Status BadData(std::string message) {
  return base::Error(base::ErrorKind::kBadData, std::move(message));
}

// Most candidates a frame may declare; far above Praat's 15, and a bound on the reading.
constexpr double kMaxCandidates = 1e6;

// The numbers of a Pitch in file order, from the short text or the binary form.
class ValueSource {
 public:
  virtual ~ValueSource() = default;
  // False means that no usable value was left, and the caller gives up, since the position in the
  // input is then no longer reliable.
  virtual bool Real(double& value) = 0;
  virtual bool Integer(double& value, int bytes) = 0;  // bytes: its width in binary files
  virtual bool AtEnd() const = 0;
};

class ShortTextValues : public ValueSource {
 public:
  // The words are views, so the text they were cut from must outlive this object.
  explicit ShortTextValues(std::vector<std::string_view> words) : m_words(std::move(words)) {}
  bool Real(double& value) override {
    if (m_at == m_words.size()) return false;
    std::string_view w = m_words[m_at++];
    // An undefined value is read as 0, as the binary reader does with values that are not finite,
    // so both forms give the same frames.
    if (w == "--undefined--") {
      value = 0.0;
      return true;
    }
    return ParseNumber(w, value);
  }
  // A fraction such as 3.5 is refused, though its word has been consumed. The width matters only
  // to the binary form.
  bool Integer(double& value, int) override { return Real(value) && value == std::floor(value); }
  bool AtEnd() const override { return m_at == m_words.size(); }

 private:
  std::vector<std::string_view> m_words;
  std::size_t m_at = 0;
};

class BinaryValues : public ValueSource {
 public:
  explicit BinaryValues(std::string_view bytes) : m_bytes(bytes) {}
  bool Real(double& value) override {
    std::uint64_t bits = 0;
    if (!Take(8, bits)) return false;
    // Copies the bit pattern into the double; a plain assignment would convert the integer's value
    // instead.
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) value = 0.0;  // Praat's undefined
    return true;
  }
  bool Integer(double& value, int bytes) override {
    std::uint64_t bits = 0;
    if (!Take(bytes, bits)) return false;
    // Extends the sign from the given width: for two bytes 0xFFFE, the exclusive or with 0x8000
    // gives 32766, and subtracting 32768 gives -2.
    const std::uint64_t sign = std::uint64_t{1} << (8 * bytes - 1);
    value = static_cast<double>(static_cast<std::int64_t>(bits ^ sign) -
                                static_cast<std::int64_t>(sign));
    return true;
  }
  bool AtEnd() const override { return m_at == m_bytes.size(); }

 private:
  bool Take(int count, std::uint64_t& bits) {
    // Compares with what is left, which cannot wrap because m_at never passes the size. A failed
    // call leaves the position unchanged.
    if (m_bytes.size() - m_at < static_cast<std::size_t>(count)) return false;
    bits = 0;
    for (int i = 0; i < count; ++i) {
      // The most significant byte comes first, whatever the byte order of the machine. The cast to
      // unsigned char keeps bytes above 127 from setting the higher bits.
      bits = (bits << 8) | static_cast<unsigned char>(m_bytes[m_at + i]);
    }
    m_at += static_cast<std::size_t>(count);
    return true;
  }
  std::string_view m_bytes;
  std::size_t m_at = 0;
};

// The values after the class name, in Praat's order: xmin, xmax, nx, dx, x1, ceiling,
// maxnCandidates, then per frame intensity, nCandidates and the candidates' frequency and
// strength.
base::Result<Pitch> ParseValues(ValueSource& in, const std::string& name, std::size_t sizeBound) {
  double xmin = 0.0, xmax = 0.0, nx = 0.0, dx = 0.0, x1 = 0.0, ceiling = 0.0, maxn = 0.0;
  // Each call moves the source on, so xmin and maxn are read only to reach the values behind them.
  // The widths 4 and 2 must match the binary layout, or all later values would be misread.
  if (!in.Real(xmin) || !in.Real(xmax) || !in.Integer(nx, 4) || !in.Real(dx) || !in.Real(x1) ||
      !in.Real(ceiling) || !in.Integer(maxn, 2)) {
    return BadData(name + ": not a Pitch file (its header is cut short or not numbers)");
  }
  // Runs before the reservation below, so the memory for frames is limited by the size of the
  // input and not by what the header claims.
  if (nx < 0 || nx > static_cast<double>(sizeBound)) {
    return BadData(name + ": the file ends before its " + base::FormatFixed(nx, 0) + " frames");
  }
  if (!(dx > 0.0) || x1 < 0.0 || x1 > kMaxFirstFrameS) {
    return BadData(name + ": first frame time x1 or step dx out of range");
  }
  Pitch pitch;
  pitch.x1S = x1;
  pitch.dxS = dx;
  pitch.xmaxS = xmax;
  pitch.ceilingHz = ceiling;
  const long long frames = static_cast<long long>(nx);
  pitch.frames.reserve(static_cast<std::size_t>(frames));
  for (long long k = 1; k <= frames; ++k) {
    double intensity = 0.0, candidates = 0.0;
    const std::string where =
        name + ": frame " + std::to_string(k) + " of " + std::to_string(frames);
    if (!in.Real(intensity) || !in.Integer(candidates, 4)) {
      return BadData(name + ": the file ends before frame " + std::to_string(k) + " of " +
                     std::to_string(frames));
    }
    // At least one candidate is needed, because the frame takes its frequency and strength from
    // the first.
    if (candidates < 1 || candidates > kMaxCandidates) {
      return BadData(where + " has " + base::FormatFixed(candidates, 0) + " candidates");
    }
    Frame frame;
    // All candidates are read although one is kept, as the next frame starts only after the last
    // of them: three candidates take six values.
    for (long long c = 0; c < static_cast<long long>(candidates); ++c) {
      double frequency = 0.0, strength = 0.0;
      if (!in.Real(frequency) || !in.Real(strength)) {
        return BadData(name + ": the file ends before frame " + std::to_string(k) + " of " +
                       std::to_string(frames));
      }
      if (c == 0) {
        // Checked before the casts to float, which are undefined for values outside the float
        // range.
        if (std::fabs(frequency) > std::numeric_limits<float>::max() ||
            std::fabs(strength) > std::numeric_limits<float>::max() ||
            std::fabs(intensity) > std::numeric_limits<float>::max()) {
          return BadData(where + " is not in the Pitch layout");
        }
        frame.intensity = static_cast<float>(intensity);
        frame.frequencyHz = static_cast<float>(frequency);
        frame.strength = static_cast<float>(strength);
      }
    }
    pitch.frames.push_back(frame);
  }
  return pitch;
}

constexpr std::string_view kBinaryTag = "ooBinaryFile";

base::Result<Pitch> ParseBinary(std::string_view bytes, const std::string& name) {
  std::string_view rest = bytes.substr(kBinaryTag.size());
  if (rest.empty()) return BadData(name + ": not a Pitch file (binary file without a class)");
  // The class name is preceded by its length in one byte, read as unsigned so that it cannot turn
  // negative.
  const std::size_t length = static_cast<unsigned char>(rest[0]);
  const std::string_view className = rest.substr(1, length);
  if (className != "Pitch 1" && className != "Pitch") {
    return BadData(name + ": not a Pitch file (a binary " + std::string(className) + ")");
  }
  // Uses the size of the name actually cut, which substr shortens when the file ends early. For
  // "Pitch 1" the values start at byte 12 + 1 + 7 = 20. The 28 bytes of a smallest frame are 8 for
  // the intensity, 4 for the candidate count and 16 for one candidate.
  BinaryValues in(rest.substr(1 + className.size()));
  // Every frame takes at least 28 bytes.
  return ParseValues(in, name, bytes.size() / 28);
}

base::Result<Pitch> ParseShortText(const std::vector<std::string_view>& lines,
                                   std::size_t classLine, const std::string& name) {
  std::vector<std::string_view> words;
  for (std::size_t i = classLine + 1; i < lines.size(); ++i) {
    // One value per line: words after the first are ignored and blank lines are dropped.
    const std::string_view w = FirstWord(lines[i]);
    if (!w.empty()) words.push_back(w);
  }
  // Taken before the move below, after which the size of words can no longer be relied on.
  const std::size_t count = words.size();
  ShortTextValues in(std::move(words));
  // Every frame takes at least four values.
  return ParseValues(in, name, count / 4);
}

}  // namespace

base::Result<Pitch> Parse(std::string_view bytes, const std::string& name) {
  if (bytes.substr(0, kBinaryTag.size()) == kBinaryTag) return ParseBinary(bytes, name);
  // Declared outside the block because lines may hold views into it long after the scanner is
  // gone.
  std::string decoded;
  std::vector<std::string_view> lines;
  {
    base::LineScanner scanner(DecodedText(bytes, decoded));
    std::string_view line;
    while (scanner.Next(line)) lines.push_back(line);
  }

  std::size_t nxLine = 0, x1Line = 0;
  double nx = 0.0, x1 = 0.0;
  bool ok = false;
  // The label "nx = " decides between the text forms, since the short form has values without
  // names.
  const bool longText = FindHeaderValue(lines, "nx = ", nxLine, nx, ok);
  if (!longText) {
    // The short text form: "Object class" and then the values without names.
    for (std::size_t i = 0; i < lines.size() && i < 3; ++i) {
      if (lines[i].find("Object class = \"Pitch") != std::string_view::npos) {
        return ParseShortText(lines, i, name);
      }
    }
  }
  if (!longText || !ok || nx < 0 || nx != std::floor(nx)) {
    return BadData(name + ": not a Pitch file (no frame count \"nx = \")");
  }
  // Every frame takes seven lines: a larger count cannot be read (nor held in an integer).
  if (nx > static_cast<double>(lines.size())) {
    return BadData(name + ": the file ends before its " + base::FormatFixed(nx, 0) + " frames");
  }
  Pitch pitch;
  // A missing x1 is accepted and leaves x1S empty, but one that is present must be a number in
  // range.
  if (FindHeaderValue(lines, "x1 = ", x1Line, x1, ok)) {
    if (!ok || x1 < 0.0 || x1 > kMaxFirstFrameS) {
      return BadData(name + ": first frame time x1 out of range");
    }
    pitch.x1S = x1;
  }
  std::size_t at = 0;
  double value = 0.0;
  // Accepted up to the line right after nx, so that a "dx = " further down is not taken for the
  // step.
  if (FindHeaderValue(lines, "dx = ", at, value, ok) && at < nxLine + 2) {
    if (!ok || !(value > 0.0)) return BadData(name + ": frame step dx out of range");
    pitch.dxS = value;
  }
  // An xmax or ceiling that is not a number, or stands in the wrong place, is left unset, whereas
  // a bad dx refuses the file. The xmax must stand before nx and the ceiling at most three lines
  // after it.
  if (FindHeaderValue(lines, "xmax = ", at, value, ok) && ok && at < nxLine) pitch.xmaxS = value;
  if (FindHeaderValue(lines, "ceiling = ", at, value, ok) && ok && at < nxLine + 4) {
    pitch.ceilingHz = value;
  }

  const long long frames = static_cast<long long>(nx);
  pitch.frames.reserve(static_cast<std::size_t>(frames));
  std::size_t i = nxLine + 1;
  for (long long k = 1; k <= frames; ++k) {
    // The closing bracket belongs to the search text, or frame 1 would also match "frames [10]:".
    const std::string header = "frames [" + std::to_string(k) + "]:";
    const std::string oldHeader = "frame [" + std::to_string(k) + "]:";
    // The search only goes forward, so frames must come in ascending order. It also steps over the
    // lines of further candidates left from the frame before.
    while (i < lines.size() && lines[i].find(header) == std::string_view::npos &&
           lines[i].find(oldHeader) == std::string_view::npos) {
      ++i;
    }
    // The frame's intensity line, then after the candidate count and the two candidate
    // headers, the first candidate's frequency and strength.
    if (i + 6 >= lines.size()) {
      return BadData(name + ": the file ends before frame " + std::to_string(k) + " of " +
                     std::to_string(frames));
    }
    Frame frame;
    if (!ValueAfterEquals(lines[i + 1], frame.intensity) ||
        !ValueAfterEquals(lines[i + 5], frame.frequencyHz) ||
        !ValueAfterEquals(lines[i + 6], frame.strength)) {
      // i is 0-based, so i + 2 is the 1-based number of the intensity line, even when the fault
      // lies in the frequency or the strength.
      return BadData(name + ":" + std::to_string(i + 2) + ": frame " + std::to_string(k) +
                     " is not in the Pitch layout");
    }
    pitch.frames.push_back(frame);
    i += 7;
  }
  return pitch;
}

base::Result<Pitch> Read(const std::string& path) {
  base::Result<std::string> text = base::ReadWholeFile(path);
  if (!text.ok()) return text.status();
  return Parse(*text, path);
}

}  // namespace formats::praat_pitch

namespace formats::praat_pitch {
namespace {

constexpr double kLineStepS = 0.01;

F0AsciiFrame LineOf(const Frame& f, float f0Hz) {
  // The frequency is passed separately so that a caller can replace the frame's own by an
  // interpolated value or by 0. Voicing follows from it, and an intensity of 0.5 becomes 5000.
  return F0AsciiFrame{f0Hz, f0Hz != 0.0f ? 1.0f : 0.0f, f.intensity * 10000.0f, f.strength};
}

}  // namespace

std::vector<F0AsciiFrame> F0AsciiFramesOf(const Pitch& pitch) {
  std::vector<F0AsciiFrame> lines;
  const double x1 = pitch.x1S.value_or(0.0);
  // A step within 1e-9 s of 10 ms counts as equal, so rounding in the file does not cause
  // resampling. The ceiling is not applied on this path.
  const bool tenMs = !pitch.dxS || std::fabs(*pitch.dxS - kLineStepS) < 1e-9;
  if (tenMs || pitch.frames.empty()) {
    // x1, the time of the first frame, fixes how many 10 ms lines come before it.
    const long long leading = pitch.x1S ? std::llround(x1 / kLineStepS) : 0;
    lines.assign(static_cast<std::size_t>(leading), F0AsciiFrame{});
    for (const Frame& f : pitch.frames) lines.push_back(LineOf(f, f.frequencyHz));
    return lines;
  }
  const double dx = *pitch.dxS;
  const long long nx = static_cast<long long>(pitch.frames.size());
  const double lastFrameS = x1 + static_cast<double>(nx - 1) * dx;
  // Without an xmax the contour ends half a step after the last frame, the point up to which that
  // frame is the nearest.
  const double endS = pitch.xmaxS ? std::max(*pitch.xmaxS, 0.0) : lastFrameS + dx / 2;
  const long long count = static_cast<long long>(std::floor(endS / kLineStepS + 1e-9)) + 1;
  const auto voiced = [&](const Frame& f) {
    // A frequency equal to the ceiling counts as unvoiced; without a ceiling anything above 0 is
    // voiced.
    return f.frequencyHz > 0.0f && (!pitch.ceilingHz || f.frequencyHz < *pitch.ceilingHz);
  };
  lines.reserve(static_cast<std::size_t>(count));
  for (long long k = 0; k < count; ++k) {
    // Praat's value at a time: the nearest frame, interpolated towards the other neighbour.
    const double index = (static_cast<double>(k) * kLineStepS - x1) / dx;  // 0-based
    // With x1 = 0.02 and dx = 0.015, the line at 0.03 s has index 0.667, so frame 1 is nearest,
    // frame 0 is the far one and phase becomes 0.333. Frequencies of 100 and 130 Hz then give 130
    // + 0.333 * (100 - 130) = 120 Hz.
    const double left = std::floor(index);
    double phase = index - left;
    long long nearIdx = static_cast<long long>(left), farIdx = nearIdx + 1;
    if (phase >= 0.5) {
      std::swap(nearIdx, farIdx);
      phase = 1.0 - phase;
    }
    // The nearest frame alone decides on voicing. An unvoiced one still passes on its intensity
    // and strength, while a line outside the frames takes those of a default Frame.
    if (nearIdx < 0 || nearIdx >= nx || !voiced(pitch.frames[nearIdx])) {
      const Frame none;
      lines.push_back(nearIdx >= 0 && nearIdx < nx ? LineOf(pitch.frames[nearIdx], 0.0f)
                                                   : LineOf(none, 0.0f));
      continue;
    }
    const Frame& nearFrame = pitch.frames[nearIdx];
    double f0 = nearFrame.frequencyHz;
    // Without a voiced neighbour the nearest frequency is used unchanged; interpolating towards an
    // unvoiced 0 would pull the contour down at the edges of voiced stretches.
    if (farIdx >= 0 && farIdx < nx && voiced(pitch.frames[farIdx])) {
      f0 += phase * (pitch.frames[farIdx].frequencyHz - f0);
    }
    lines.push_back(LineOf(nearFrame, static_cast<float>(f0)));
  }
  return lines;
}

}  // namespace formats::praat_pitch
