/*
 * Turns the timed labels of an utterance into records with a start, an end and a digit, then pairs
 * each record with the segments it mostly covers and appends the pairs to a table. Start times are
 * derived while reading, from the previous label or the last boundary, so the order of the entries
 * matters. Labels must go through ReadSyllableLabels before WriteSyllableTable, because
 * MostlyInside compares them with segment limits in frames and only the last loop of the reader
 * turns seconds into frames.
 */
#include "extract/syllable_labels.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "base/append_log.h"
#include "base/files.h"
#include "formats/label_file.h"

namespace extract {
namespace {

// A time as scanf's "%f" stores it: beyond the float range it is infinite.
float ToFloat(double value) {
  // The check comes before the cast because converting a finite double outside the float range is
  // undefined in C++. So 1e39 gives infinity and -1e39 gives minus infinity.
  if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
    return value < 0 ? -std::numeric_limits<float>::infinity()
                     : std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(value);
}

// The highest of the digits 1 to 4 in the text (0 when there is none).
int DigitOf(const char* text) {
  int digit = 0;
  // Digits are tried in rising order and a later hit overwrites an earlier one, so "3a1" gives 3.
  for (char d = '1'; d <= '4'; ++d) {
    if (std::strchr(text, d) != nullptr) digit = d - '0';
  }
  return digit;
}

}  // namespace

int ReadSyllableLabels(const std::string& path, std::vector<SyllableLabel>& labels,
                       const RunIo& io) {
  static_assert(SyllableLabel::kTextCapacity == 112, "Extraction() keeps 111 characters");
  labels.clear();
  const base::Result<std::string> text = base::ReadWholeFile(path);
  if (!text.ok()) {
    std::fprintf(io.out, "File %s could not be opened\n", path.c_str());
    WaitForKey(io);
    return 0;
  }
  std::fprintf(io.out, "opened %s\n", path.c_str());
  const formats::label_file::LabelFile file =
      *formats::label_file::Parse(*text, path, formats::label_file::Extraction());

  int count = 0;
  for (const formats::label_file::Entry& entry : file.entries) count += entry.boundary ? 0 : 1;
  std::fprintf(io.out, "%i syllables\n", count);
  labels.reserve(static_cast<std::size_t>(count));

  bool after_boundary = false;
  float boundary = 0.0f;
  for (const formats::label_file::Entry& entry : file.entries) {
    // Still in seconds, like the entry times; the scaling to frames waits until all labels are
    // stored.
    const float prev_off = labels.empty() ? 0.0f : labels.back().off;
    if (entry.boundary) {
      // A boundary line without a number marks the end of the previous label.
      boundary = entry.hasTime ? ToFloat(entry.timeS) : prev_off;
      // The boundary holds for the next label only, and the last of several in a row wins. After a
      // label ending at 0.50 and a boundary at 0.80, a label ending at 1.10 starts at 0.80 and
      // lasts 0.30; without the boundary it would start at 0.50.
      after_boundary = true;
      continue;
    }
    SyllableLabel label;
    const std::size_t n =
        std::min(entry.label.size(), static_cast<std::size_t>(SyllableLabel::kTextCapacity - 1));
    std::memcpy(label.text, entry.label.data(), n);
    label.off = ToFloat(entry.timeS);
    label.on = after_boundary ? boundary : prev_off;
    label.dur = label.off - label.on;
    after_boundary = false;
    labels.push_back(label);
  }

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
  // For a segment 10-20 half is 5: a label starting at 14 leaves 4 frames outside and takes it,
  // one starting at 16 does not. Equality passes, so labels meeting at 15 both take it. A segment
  // that sticks out on both sides is refused, however much of it is covered.
  const float half = (seg_end - seg_start) * 0.5f;
  if (on <= seg_start && seg_end <= off) return true;
  if (on > seg_start && seg_end <= off) return half >= on - seg_start;
  if (on <= seg_start && seg_end > off) return half >= seg_end - off;
  return false;
}

int WriteSyllableTable(const std::string& path, const std::string& name,
                       const std::vector<SyllableLabel>& labels,
                       const std::vector<HfcSegment>& segments, const RunIo& io) {
  std::FILE* f = io.memory != nullptr ? io.memory->syllables : base::OpenAppendLog(path);
  if (f == nullptr) {
    if (errno == ELOOP) {
      std::fprintf(io.err, "*** error : %s is a symbolic link; no table is appended to it.\n",
                   path.c_str());
    } else {
      std::fprintf(io.err, "*** error : %s could not be opened.\n", path.c_str());
    }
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
    // Rows cover count neighbouring indices from first, so the segments must be in time order for
    // the matches to be adjacent.
    for (int j = first; first >= 0 && j < first + count; ++j) {
      const HfcSegment& s = segments[j];
      std::fprintf(f, "%s\t%s\t%f\t%f\t%i\t%i\t%i\t%f\t%i\t%i\t%i\n", name.c_str(), label.text,
                   label.on, label.off, s.start, s.end, s.pol, s.peak, s.peak_frame, j - first,
                   count);
    }
  }
  // Buffered rows may fail only at closing, hence the check. The stream of io.memory stays open
  // for its owner.
  if (io.memory == nullptr && std::fclose(f) != 0) {
    std::fprintf(io.err, "*** error : cannot write %s.\n", path.c_str());
    return 0;
  }
  return 1;
}

}  // namespace extract
