// Reader of the CSV parameter set of a recording, three small files beside it:
//   base_tone.csv    commands of seven values: T1, T2, At12, T3, T4, At34, beta
//   base_phrase.csv  commands of three values: T0, Ap, alpha
//   base_param.csv   Fb, gamma on a line; a later line overrides an earlier one
// Values are separated by blanks, commas, tabs or line ends; a command may run over lines.
// A value that is not a number (or not finite) counts as 0. Lines end at LF, CRLF or CR;
// UTF-16 text with its byte-order mark is decoded (text_encoding.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace formats::csv_set {

inline constexpr int kToneFields = 7;
inline constexpr int kPhraseFields = 3;
inline constexpr double kDefaultFbHz = 130.0;  // Fb and gamma of a file without values
inline constexpr double kDefaultGamma = 0.9;

// A line with printable text and its values.
struct ValueLine {
  int number = 0;  // counts only the lines with printable text (1 for the first)
  std::vector<double> values;
};

struct ValueFile {
  std::vector<ValueLine> lines;
};

// Never fails; name is there for the readers of the parameters.
base::Result<ValueFile> Parse(std::string_view text, const std::string& name);
// Parse of the file at path; the errors of base::ReadWholeFile when it cannot be read.
base::Result<ValueFile> Read(const std::string& path);

// The values of the file, fieldCount at a time in file order: values[k] is field k. The
// last command has fewer values when the file ends inside it.
std::vector<std::vector<double>> Commands(const ValueFile& file, int fieldCount);

struct Params {
  double fbHz = kDefaultFbHz;
  double gamma = kDefaultGamma;
  bool fbSet = false;     // a line gave a valid Fb (else fbHz is the default)
  bool gammaSet = false;  // a line gave gamma
  bool empty = true;      // the file holds no line with printable text
  // The last Fb refused, "<name>:<line>: Fb must be above 0 Hz, found <value %f>"; else empty.
  std::string problem;
};

// Fb and gamma of a parameter file: the first two values of each line, a later line
// overriding an earlier one. An Fb that is not above 0 is refused.
Params ParamsOf(const ValueFile& file, const std::string& name);

}  // namespace formats::csv_set
