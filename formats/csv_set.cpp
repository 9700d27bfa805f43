/*
 * Splits text into lines of numbers and gives them one of two readings. Read loads a file and
 * passes it to Parse; the resulting ValueFile goes to Commands, which ignores line ends, or to
 * ParamsOf, which goes by the position in the line. A token that is no number does not stop the
 * parsing but counts as 0.
 */
#include "formats/csv_set.h"

#include <cmath>

#include "base/files.h"
#include "base/line_scanner.h"
#include "base/number_format.h"
#include "formats/text_encoding.h"

namespace formats::csv_set {
namespace {

// A run of separators acts as one, so "1,,2" holds two values, not three.
constexpr std::string_view kSeparators = " ,\t";

bool HasPrintable(std::string_view line) {
  for (char ch : line) {
    const auto u = static_cast<unsigned char>(ch);
    if (u >= 0x80 || (u > 0x20 && u < 0x7f)) return true;
  }
  return false;
}

// A value read as atof does, without leading white space; no finite number gives 0.
double ValueOf(std::string_view token) {
  // The token must not be empty, since front() is read unchecked; Parse passes at least one
  // character.
  double v = 0.0;
  if (base::IsBlankChar(token.front()) || base::ParseLeadingDouble(token, v) == 0 ||
      !std::isfinite(v)) {
    return 0.0;
  }
  return v;
}

}  // namespace

base::Result<ValueFile> Parse(std::string_view bytes, const std::string& /*name*/) {
  ValueFile file;
  std::string decoded;
  base::LineScanner lines(DecodedText(bytes, decoded));
  std::string_view line;
  int number = 0;
  while (lines.Next(line)) {
    if (!HasPrintable(line)) continue;
    // Only lines kept are counted: after two blank lines the third line of the text has number 1.
    // A line of commas is kept too, with no values.
    ValueLine values{++number, {}};
    std::size_t i = 0;
    while (i < line.size()) {
      const std::size_t start = line.find_first_not_of(kSeparators, i);
      if (start == std::string_view::npos) break;
      std::size_t stop = line.find_first_of(kSeparators, start);
      if (stop == std::string_view::npos) stop = line.size();
      values.values.push_back(ValueOf(line.substr(start, stop - start)));
      i = stop;
    }
    file.lines.push_back(std::move(values));
  }
  return file;
}

base::Result<ValueFile> Read(const std::string& path) {
  base::Result<std::string> text = base::ReadWholeFile(path);
  if (!text.ok()) return text.status();
  return Parse(*text, path);
}

std::vector<std::vector<double>> Commands(const ValueFile& file, int fieldCount) {
  std::vector<std::vector<double>> commands;
  // With a length of 0 no command would ever count as full and all values would land in one; the
  // floor of 1 gives one command per value.
  const std::size_t n = fieldCount > 0 ? static_cast<std::size_t>(fieldCount) : 1;
  for (const ValueLine& line : file.lines) {
    for (double v : line.values) {
      // With 3 fields, the lines "1 2" and "3 4 5 6" give {1,2,3} and {4,5,6}. The last command
      // may be short, so its size needs checking.
      if (commands.empty() || commands.back().size() == n) {
        commands.emplace_back();
        commands.back().reserve(n);
      }
      commands.back().push_back(v);
    }
  }
  return commands;
}

Params ParamsOf(const ValueFile& file, const std::string& name) {
  Params params;
  params.empty = file.lines.empty();
  for (const ValueLine& line : file.lines) {
    // Later lines override earlier ones, but a problem once noted stays, even when another line
    // gives a valid Fb.
    if (!line.values.empty()) {
      if (line.values[0] > 0.0) {
        params.fbHz = line.values[0];
        params.fbSet = true;
      } else {
        params.problem = name + ":" + std::to_string(line.number) +
                         ": Fb must be above 0 Hz, found " + base::FormatFixed(line.values[0], 6);
      }
    }
    if (line.values.size() > 1) {
      params.gamma = line.values[1];
      params.gammaSet = true;
    }
  }
  return params;
}

}  // namespace formats::csv_set
