#include "extract/syllable_labels.h"

#include <cstdio>
#include <cstring>

namespace extract {
namespace {

constexpr int kHeaderLines = 3;
constexpr int kLineBuffer = 256;  // a longer line keeps its first 255 characters

// Reads one line into buf (without its newline). The part of a line that does not fit
// is skipped, so a long line stays one line. Returns false at the end of the file.
bool ReadLine(std::FILE* f, char (&buf)[kLineBuffer]) {
  if (std::fgets(buf, kLineBuffer, f) == nullptr) return false;
  const std::size_t len = std::strlen(buf);
  if (len > 0 && buf[len - 1] == '\n') {
    buf[len - 1] = '\0';
  } else if (len + 1 == static_cast<std::size_t>(kLineBuffer)) {
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n') {
    }
  }
  return true;
}

bool IsBoundaryLine(const char* line) {
  return std::strstr(line, "sil") != nullptr || std::strchr(line, '#') != nullptr ||
         std::strstr(line, "<P>") != nullptr;
}

void SkipHeader(std::FILE* f) {
  char buf[kLineBuffer];
  for (int i = 0; i < kHeaderLines && ReadLine(f, buf); ++i) {
  }
}

// A label line must begin with its end time; other lines carry no label.
bool ParseLabelLine(const char* line, float& end_time, char (&text)[SyllableLabel::kTextCapacity]) {
  static_assert(SyllableLabel::kTextCapacity == 112, "the format width below is 111");
  text[0] = '\0';
  return std::sscanf(line, "%f %*s %111s", &end_time, text) >= 1;
}

// The highest of the digits 1 to 4 in the text (0 when there is none).
int DigitOf(const char* text) {
  int digit = 0;
  for (char d = '1'; d <= '4'; ++d) {
    if (std::strchr(text, d) != nullptr) digit = d - '0';
  }
  return digit;
}

}  // namespace

int ReadSyllableLabels(const std::string& path, std::vector<SyllableLabel>& labels,
                       const RunIo& io) {
  labels.clear();
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) {
    std::fprintf(io.out, "File %s could not be opened\n", path.c_str());
    WaitForKey(io);
    return 0;
  }
  std::fprintf(io.out, "opened %s\n", path.c_str());

  char buf[kLineBuffer];
  char text[SyllableLabel::kTextCapacity];
  float end_time = 0.0f;
  int count = 0;
  SkipHeader(f);
  while (ReadLine(f, buf)) {
    if (!IsBoundaryLine(buf) && ParseLabelLine(buf, end_time, text)) ++count;
  }
  std::fprintf(io.out, "%i syllables\n", count);
  labels.reserve(static_cast<std::size_t>(count));

  std::rewind(f);
  SkipHeader(f);
  bool after_boundary = false;
  float boundary = 0.0f;
  while (ReadLine(f, buf)) {
    const float prev_off = labels.empty() ? 0.0f : labels.back().off;
    if (IsBoundaryLine(buf)) {
      // A boundary line without a number marks the end of the previous label.
      if (std::sscanf(buf, "%f", &boundary) != 1) boundary = prev_off;
      after_boundary = true;
      continue;
    }
    if (!ParseLabelLine(buf, end_time, text)) continue;
    if (labels.size() == static_cast<std::size_t>(count)) break;  // the file changed under us
    SyllableLabel label;
    std::memcpy(label.text, text, sizeof label.text);
    label.off = end_time;
    label.on = after_boundary ? boundary : prev_off;
    label.dur = label.off - label.on;
    after_boundary = false;
    labels.push_back(label);
  }
  std::fclose(f);

  for (SyllableLabel& label : labels) {
    label.digit = DigitOf(label.text);
    std::fprintf(io.out, "on %f off %f dur %f %s %i\n", label.on, label.off, label.dur, label.text,
                 label.digit);
    label.on *= 100.0f;
    label.off *= 100.0f;
    label.dur *= 100.0f;
  }
  return static_cast<int>(labels.size());
}

bool MostlyInside(float on, float off, float seg_start, float seg_end) {
  const float half = (seg_end - seg_start) * 0.5f;
  if (on <= seg_start && seg_end <= off) return true;
  if (on > seg_start && seg_end <= off) return half >= on - seg_start;
  if (on <= seg_start && seg_end > off) return half >= seg_end - off;
  return false;
}

int WriteSyllableTable(const std::string& path, const std::string& name,
                       const std::vector<SyllableLabel>& labels,
                       const std::vector<HfcSegment>& segments, const RunIo& io) {
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (f == nullptr) {
    std::fprintf(io.err, "*** error : %s could not be opened.\n", path.c_str());
    return 0;
  }
  const int n_segments = static_cast<int>(segments.size());
  for (const SyllableLabel& label : labels) {
    int first = -1;
    int count = 0;
    for (int j = 0; j < n_segments; ++j) {
      if (MostlyInside(label.on, label.off, static_cast<float>(segments[j].start),
                       static_cast<float>(segments[j].end))) {
        if (first < 0) first = j;
        ++count;
      }
    }
    for (int j = first; first >= 0 && j < first + count; ++j) {
      const HfcSegment& s = segments[j];
      std::fprintf(f, "%s\t%s\t%f\t%f\t%i\t%i\t%i\t%f\t%i\t%i\t%i\n", name.c_str(), label.text,
                   label.on, label.off, s.start, s.end, s.pol, s.peak, s.peak_frame, j - first,
                   count);
    }
  }
  std::fclose(f);
  return 1;
}

}  // namespace extract
