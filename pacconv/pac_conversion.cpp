#include "pacconv/pac_conversion.h"

#include <algorithm>
#include <filesystem>

#include "base/paths.h"
#include "extract/run/result_files.h"
#include "formats/f0_ascii.h"
#include "formats/label_file.h"
#include "formats/pac.h"

namespace pacconv {
namespace {

base::Status Usage(const std::string& message) {
  return base::Error(base::ErrorKind::kRefused, message);
}

struct Kind {
  const char* option;
  Output output;
};
constexpr Kind kKinds[] = {
    {"--textgrid", Output::kTextGrid},   {"--tsv", Output::kTsv},   {"--csv", Output::kCsv},
    {"--pitchtier", Output::kPitchTier}, {"--json", Output::kJson},
};

base::Result<formats::PacFile> ReadCommands(const std::string& path) {
  // The editor's rules read the files of both programs.
  base::Result<formats::PacFile> read = formats::ReadPac(path, formats::PacRules::kEditor);
  if (!read.ok()) return read;
  const formats::PacFile& pac = *read;
  if (pac.announcedPhrases > static_cast<long long>(pac.phrases.size()) ||
      pac.announcedAccents > static_cast<long long>(pac.accents.size())) {
    return base::Error(base::ErrorKind::kBadData,
                       path + ": the file ends before its announced commands (" +
                           std::to_string(pac.announcedPhrases) + " phrase, " +
                           std::to_string(pac.announcedAccents) + " accent commands)");
  }
  return read;
}

}  // namespace

std::string Usage() {
  return "Usage: pacconv [OPTION]... x.PAC\n"
         "Writes the commands of a PAC file as a TextGrid, a table or JSON, or its model\n"
         "contour as a PitchTier, beside the PAC file.\n"
         "\n"
         "Options:\n"
         "  --textgrid   the commands as a TextGrid (x.commands.TextGrid)\n"
         "  --tsv        the commands as a table with a header line (x.commands.tsv)\n"
         "  --csv        the same, comma-separated (x.commands.csv)\n"
         "  --pitchtier  the model contour as a PitchTier (x.model.PitchTier)\n"
         "  --json       the commands as JSON (x.commands.json)\n"
         "  --f0 FILE    contour whose voiced frames the PitchTier keeps (default x.f0_ascii)\n"
         "  --labels FILE  label file, added to the TextGrid as the tier \"label\"\n"
         "  -o FILE      output file of the one output asked for; - for standard output\n"
         "  -h, --help   print this help and exit\n"
         "  --version    print the name and version and exit\n"
         "  --           end the options (a file name may then start with \"-\")\n"
         "\n"
         "Exit status:\n"
         "  0    every output was written\n"
         "  1    a file could not be read or written\n"
         "  2    usage error\n";
}

base::Result<Request> ParseArguments(const std::vector<std::string>& args, bool& help) {
  help = false;
  Request request;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (optionsEnded) {
      if (!request.pacPath.empty())
        return Usage("more than one PAC file: " + request.pacPath + ", " + a);
      request.pacPath = a;
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    if (a == "-h" || a == "--help") {
      help = true;
      return Request{};
    }
    const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                   [&](const Kind& k) { return a == k.option; });
    if (kind != std::end(kKinds)) {
      if (std::find(request.outputs.begin(), request.outputs.end(), kind->output) ==
          request.outputs.end())
        request.outputs.push_back(kind->output);
      continue;
    }
    if (a == "-o" || a == "--f0" || a == "--labels") {
      if (i + 1 >= args.size()) return Usage(a + " needs a file name");
      std::string& target = a == "-o"     ? request.outputPath
                            : a == "--f0" ? request.f0Path
                                          : request.labelPath;
      target = args[++i];
      continue;
    }
    if (a.size() > 1 && a[0] == '-') return Usage("unknown option " + a);
    if (!request.pacPath.empty())
      return Usage("more than one PAC file: " + request.pacPath + ", " + a);
    request.pacPath = a;
  }
  if (request.pacPath.empty()) return Usage("no PAC file given");
  if (request.outputs.empty())
    return Usage("nothing to write: give --textgrid, --tsv, --csv, --pitchtier or --json");
  if (!request.outputPath.empty() && request.outputs.size() != 1)
    return Usage("-o goes with exactly one output");
  return request;
}

std::string OutputPath(const Request& request, Output output) {
  if (!request.outputPath.empty()) return request.outputPath;
  const std::string base = base::WithoutExtension(request.pacPath, base::DotRule::kNotLeading);
  switch (output) {
    case Output::kTextGrid:
      return extract::CommandTextGridPath(base);
    case Output::kTsv:
      return extract::CommandTablePath(base, formats::table::Separator::kTab);
    case Output::kCsv:
      return extract::CommandTablePath(base, formats::table::Separator::kComma);
    case Output::kPitchTier:
      return extract::ModelPitchTierPath(base);
    case Output::kJson:
      return extract::CommandJsonPath(base);
  }
  return base;
}

base::Result<std::string> Convert(const Request& request, Output output) {
  base::Result<formats::PacFile> read = ReadCommands(request.pacPath);
  if (!read.ok()) return read.status();
  const formats::PacFile& pac = *read;
  switch (output) {
    case Output::kTextGrid: {
      std::vector<formats::textgrid::GridInterval> labels;
      if (!request.labelPath.empty()) {
        const auto entries =
            formats::label_file::Read(request.labelPath, formats::label_file::Editor());
        if (!entries.ok()) return entries.status();
        labels = extract::LabelIntervals(entries->entries);
      }
      return formats::textgrid::Format(extract::CommandGrid(pac, labels));
    }
    case Output::kTsv:
      return formats::table::Format(extract::CommandTable(pac), formats::table::Separator::kTab);
    case Output::kCsv:
      return formats::table::Format(extract::CommandTable(pac), formats::table::Separator::kComma);
    case Output::kJson:
      return extract::CommandJson(pac);
    case Output::kPitchTier:
      break;
  }
  std::string f0Path = request.f0Path;
  if (f0Path.empty()) {
    const std::string beside =
        base::WithExtension(request.pacPath, "f0_ascii", base::DotRule::kNotLeading);
    std::error_code ec;
    if (std::filesystem::is_regular_file(beside, ec)) f0Path = beside;
  }
  std::vector<bool> voiced;
  int frames = pac.frameCount;
  if (!f0Path.empty()) {
    const auto contour = formats::ReadF0Ascii(f0Path, formats::kExtractionF0Ascii);
    if (!contour.ok()) return contour.status();
    for (const formats::F0AsciiFrame& f : contour->frames)
      voiced.push_back(f.voicing != 0.0 && f.f0Hz > 0.0);
    if (frames <= 0) frames = static_cast<int>(voiced.size());
  }
  if (frames <= 0) {
    return base::Error(base::ErrorKind::kBadData,
                       request.pacPath + ": the frame count is 0; give the contour with --f0");
  }
  const std::vector<float> lnF0 = extract::ModelLnF0(pac, frames);
  // Without a contour every frame is voiced.
  if (!voiced.empty()) voiced.resize(lnF0.size(), false);
  return formats::pitch_tier::Format(extract::ModelPitchTier(lnF0, voiced));
}

}  // namespace pacconv
