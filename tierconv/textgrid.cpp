/*
 * Turns one interval tier of a TextGrid into a label file beside it. ConvertTextGrid derives the
 * output path, refuses paths that would destroy a TextGrid, reads the tier through the formats
 * library, turns it into this module's own intervals and writes those as segments. Failures come
 * back as a status with a message, and the first one ends the run, so the order of the checks
 * decides which is reported. ReadIntervalTier and WriteLabelFile offer the two halves on streams.
 */
#include "tierconv/textgrid.h"

#include <filesystem>
#include <istream>
#include <iterator>
#include <ostream>

#include "base/files.h"
#include "base/number_format.h"
#include "base/paths.h"
#include "formats/label_file.h"
#include "formats/textgrid.h"

namespace tierconv {
namespace {

// Used for the echo only; the stored label stays empty. The result may refer to the argument, so
// it must not outlive it.
const std::string& ShownLabel(const std::string& label) {
  static const std::string kEmpty(formats::label_file::kPause);
  return label.empty() ? kEmpty : label;
}

TierReadResult FromFormat(const formats::textgrid::IntervalTier& tier) {
  TierReadResult result;
  result.found = tier.found;
  result.announced = tier.announced;
  result.intervals.reserve(tier.intervals.size());
  for (const formats::textgrid::Interval& iv : tier.intervals) {
    Interval out{iv.xminS, iv.xmaxS, iv.text};
    // Each replacement is one byte for one byte, which is valid in UTF-8 because a space or
    // newline byte never occurs inside a longer character.
    for (char& c : out.label) {
      if (c == ' ' || c == '\n') c = '_';
    }
    result.intervals.push_back(std::move(out));
  }
  return result;
}

// The start time is dropped, since a label line holds only the end of its interval.
std::vector<formats::label_file::Segment> Segments(const std::vector<Interval>& intervals) {
  std::vector<formats::label_file::Segment> segments;
  segments.reserve(intervals.size());
  for (const Interval& iv : intervals) segments.push_back({iv.xmax, iv.label});
  return segments;
}

// Shared by the echo and the file, so both show a time with the same digits.
constexpr formats::label_file::TimeDigits kDigits = formats::label_file::TimeDigits::kAsNeeded;

// An existing file at path that is a TextGrid, which a label file must never replace.
bool HoldsTextGrid(const std::string& path) {
  // With an error code, a path that does not exist yields false instead of an exception.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  const base::Result<std::string> bytes = base::ReadWholeFile(path);
  return bytes.ok() && formats::textgrid::IsTextGrid(*bytes);
}

}  // namespace

std::string FormatFixed6(double value) { return base::FormatFixed(value, 6); }

TierReadResult ReadIntervalTier(std::istream& in, int tierNumber) {
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return FromFormat(*formats::textgrid::Parse(text, "TextGrid", tierNumber));
}

std::optional<std::string> LabelPathFor(std::string_view textGridPath) {
  if (!base::ExtensionDot(textGridPath, base::DotRule::kAnyDot)) return std::nullopt;
  const bool isTextGrid = textGridPath.find("TextGrid") != std::string_view::npos;
  return base::WithExtension(textGridPath, isTextGrid ? "lab" : "TextGrid", base::DotRule::kAnyDot);
}

void WriteLabelFile(std::ostream& out, const std::vector<Interval>& intervals) {
  out << formats::label_file::Format(Segments(intervals), kDigits);
}

ConvertResult ConvertTextGrid(const std::string& path, int tierNumber, std::ostream* echo) {
  ConvertResult result;
  const std::optional<std::string> out = LabelPathFor(path);
  if (!out) {
    result.status = ConvertStatus::kNoExtension;
    result.message = path + ": no extension to replace";
    return result;
  }
  result.outputPath = *out;
  std::error_code ec;
  // This has to come before the TextGrid check: a label path linked to the input holds a TextGrid
  // too and would get the wrong message.
  if (*out == path || base::SameFile(path, *out)) {
    result.status = ConvertStatus::kOutputIsInput;
    result.message = path + ": the label file would replace the input itself";
    return result;
  }
  if (HoldsTextGrid(*out)) {
    result.status = ConvertStatus::kOutputNotOurs;
    result.message = path + ": the label file " + *out + " would replace a TextGrid";
    return result;
  }
  // Written after the refusals but before the input is opened, so a missing input still gets this
  // line and a refused path does not.
  if (echo != nullptr) {
    *echo << "in: " << path << " out: " << *out << " tier_number: " << tierNumber << '\n';
  }

  if (std::filesystem::is_directory(path, ec)) {
    result.status = ConvertStatus::kCannotOpenInput;
    result.message = path + ": is a folder";
    return result;
  }
  const base::Result<formats::textgrid::IntervalTier> read =
      formats::textgrid::Read(path, tierNumber);
  if (!read.ok()) {
    result.status = ConvertStatus::kCannotOpenInput;
    const base::Status& status = read.status();
    result.message =
        path + ": cannot open: " + (status.cause().empty() ? status.message() : status.cause());
    return result;
  }
  // An absent tier is no error here: it has no intervals, and the run goes on to write a file with
  // the header only.
  result.tier = FromFormat(*read);
  if (echo != nullptr) {
    if (result.tier.found) *echo << result.tier.announced << " intervals\n";
    for (const Interval& iv : result.tier.intervals) {
      *echo << formats::label_file::FormatTime(iv.xmin, kDigits) << ' '
            << formats::label_file::FormatTime(iv.xmax, kDigits) << ' ' << ShownLabel(iv.label)
            << '\n';
    }
  }

  const base::Status written =
      formats::label_file::Write(*out, Segments(result.tier.intervals), kDigits);
  if (!written.ok()) {
    result.status = ConvertStatus::kCannotWriteOutput;
    result.message = *out + ": cannot write: " + written.cause();
  }
  return result;
}

int TextGridToLab(const std::string& path) {
  return ConvertTextGrid(path, 1, nullptr).status == ConvertStatus::kWritten ? 1 : 0;
}

}  // namespace tierconv
