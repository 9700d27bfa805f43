// The conversion of an existing PAC file into the result files of a run
// (extract/run/result_files.h): a TextGrid of the commands, a table of the commands (TSV or
// CSV), the model contour as a PitchTier, the commands as JSON.
//
//   pacconv [--textgrid] [--tsv] [--csv] [--pitchtier] [--json] [--f0 FILE] [--labels FILE]
//           [-o FILE] x.PAC
#pragma once

#include <string>
#include <vector>

#include "base/status.h"

namespace pacconv {

enum class Output { kTextGrid, kTsv, kCsv, kPitchTier, kJson };

struct Request {
  std::string pacPath;
  std::vector<Output> outputs;  // in the order asked, each once
  // Output file with exactly one output; "-" is standard output; empty: beside the PAC
  // file (x.commands.TextGrid, x.commands.tsv, x.commands.csv, x.model.PitchTier,
  // x.commands.json).
  std::string outputPath;
  // Contour whose voiced frames the PitchTier keeps; empty: x.f0_ascii when it exists,
  // else every frame.
  std::string f0Path;
  std::string labelPath;  // label file of the TextGrid's tier "label"; empty: none
};

// The request of the arguments after the program name, or a usage error (kRefused)
// naming what is wrong. help is set, with an empty request, for -h and --help.
base::Result<Request> ParseArguments(const std::vector<std::string>& args, bool& help);

// The usage text, one line per option.
std::string Usage();

// The text of one output of the PAC file, or why it cannot be made: the PAC file, the
// contour or the label file cannot be read (their readers' messages), or the PAC file ends
// before its announced commands.
base::Result<std::string> Convert(const Request& request, Output output);

// The path the output goes to (Request::outputPath or the default beside the PAC file).
std::string OutputPath(const Request& request, Output output);

}  // namespace pacconv
