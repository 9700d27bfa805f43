/*
 * Loads a recording's tone, phrase and parameter CSV files into a ModelParams, echoing the values
 * as it goes. LoadCsvSet derives the three paths, creates the files that do not exist, then runs
 * the three readers and joins their messages. The tone and phrase readers pass a field table to
 * one template, which treats the file as a single stream of values cut into groups; the parameter
 * reader sets two plain numbers. A file that cannot be opened leaves its part of params as it was.
 */
#include "io/csv_set.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

#include "core/number_text.h"
#include "formats/csv_set.h"
#include "io/companion_names.h"
#include "io/pac_file.h"

namespace editor {
namespace {

// Reads the value lines of the file, or echoes "Cannot open file <path>" and sets message.
std::optional<formats::csv_set::ValueFile> ReadValues(const std::string& path, std::ostream& echo,
                                                      std::string& message) {
  base::Result<formats::csv_set::ValueFile> file = formats::csv_set::Read(path);
  if (!file.ok()) {
    message = file.message();
    echo << "Cannot open file " << path << "\n";
    return std::nullopt;
  }
  return std::move(file).value();
}

std::string F(double v) { return FormatFixed(v, 6); }

std::string LeftOut(const std::string& path, int n, const char* kind) {
  return path + " holds more " + kind + " commands than the editor keeps (" +
         std::to_string(PhraseCmdList::kCapacity) + "): " + std::to_string(n) +
         (n == 1 ? " was" : " were") + " left out.";
}

// One value of a command in a command CSV file: its echo label and its field. The
// first value is the onset, which places the command in its list.
template <typename Cmd>
struct CsvField {
  const char* label;
  // A pointer to member lets the one template fill either command type.
  double Cmd::*member;
};

// Reads commands of N values each, in order; a command may run over lines. The last
// value of each command also becomes the list's default for new commands. The list is
// replaced only when the file could be read.
template <typename List, typename Cmd, std::size_t N>
CsvReadResult ReadCommandCsv(const std::string& path, List& list, double List::*lastDefault,
                             const char* banner, const char* lineName, const char* kind,
                             const CsvField<Cmd> (&fields)[N], std::ostream& echo) {
  CsvReadResult result;
  echo << banner;
  const std::optional<formats::csv_set::ValueFile> file = ReadValues(path, echo, result.message);
  if (!file) return result;
  // The counter lives outside the line loop because a command may run over lines. With N = 3, a
  // line of five values is labelled T0, Ap, alpha, T0, Ap, and the next line starts at alpha.
  std::size_t k = 0;  // value counter
  for (const formats::csv_set::ValueLine& line : file->lines) {
    echo << lineName << " " << line.number << ":\n";
    for (double v : line.values) {
      echo << fields[k].label << F(v) << "\n";
      k = (k + 1) % N;
    }
  }
  // The commands go into a copy, and the caller's list is assigned once, after the last group.
  List read = list;
  read.Clear();
  for (const std::vector<double>& values : formats::csv_set::Commands(*file, N)) {
    // Positions count from 1, and 0 means the command found no place. Such a command is counted,
    // but its values are still walked below.
    const int pos = read.InsertAt(values[0]);
    Cmd* cmd = pos > 0 ? &read.ItemAt(pos) : nullptr;
    if (cmd == nullptr) ++result.leftOut;
    for (std::size_t f = 1; f < values.size(); ++f) {
      if (cmd) cmd->*fields[f].member = values[f];
      // This runs for left-out commands too, so the default comes from the last complete group of
      // the file, kept or not. An incomplete group never reaches index N - 1 and leaves the
      // default alone.
      if (f == N - 1) read.*lastDefault = values[f];
    }
  }
  list = read;
  result.status = 1;
  if (result.leftOut > 0) result.message = LeftOut(path, result.leftOut, kind);
  return result;
}

}  // namespace

CsvReadResult ReadToneCsv(const std::string& path, ModelParams& params, std::ostream& echo) {
  // The order of the entries is the order of the values in the file, and their number becomes the
  // group size N, here 7. The last entry must be the field that belongs to the default passed
  // below.
  static constexpr CsvField<ToneCmd> kFields[] = {
      {"\tT1    = ", &ToneCmd::T1},  {"\tT2    = ", &ToneCmd::T2}, {"\tAt12  = ", &ToneCmd::At12},
      {"\tT3    = ", &ToneCmd::T3},  {"\tT4    = ", &ToneCmd::T4}, {"\tAt34  = ", &ToneCmd::At34},
      {"\tbeta  = ", &ToneCmd::beta}};
  return ReadCommandCsv(path, params.tones, &ToneCmdList::defaultBeta,
                        "==============\n Tone command \n==============\n", "Tone", "tone", kFields,
                        echo);
}

CsvReadResult ReadPhraseCsv(const std::string& path, ModelParams& params, std::ostream& echo) {
  static constexpr CsvField<PhraseCmd> kFields[] = {{"\tT0    = ", &PhraseCmd::T0},
                                                    {"\tAp    = ", &PhraseCmd::Ap},
                                                    {"\talpha = ", &PhraseCmd::alpha}};
  return ReadCommandCsv(path, params.phrases, &PhraseCmdList::defaultAlpha,
                        "================\n Phrase command \n================\n", "Phrase",
                        "phrase", kFields, echo);
}

FileResult ReadParamCsv(const std::string& path, ModelParams& params, std::ostream& echo) {
  FileResult result;
  echo << "============\n Parameters \n============\n";
  const std::optional<formats::csv_set::ValueFile> file = ReadValues(path, echo, result.message);
  if (!file) return result;
  for (const formats::csv_set::ValueLine& line : file->lines) {
    // The echo shows the values as read, before ParamsOf judges them, so an Fb that is then
    // refused still appears here.
    if (line.values.size() > 0) echo << "Fb    = " << F(line.values[0]) << "\n";
    if (line.values.size() > 1) echo << "gamma = " << F(line.values[1]) << "\n";
  }
  const formats::csv_set::Params read = formats::csv_set::ParamsOf(*file, path);
  if (read.empty) {
    params.Fb = formats::csv_set::kDefaultFbHz;
    params.gamma = ModelParams::kDefaultGamma;
  } else {
    // The two flags are independent: a refused or absent value keeps its previous setting while
    // the other is still taken.
    if (read.fbSet) params.Fb = read.fbHz;
    if (read.gammaSet) params.gamma = read.gamma;
  }
  result.message = read.problem;
  // Status 1 says that the file was read; a problem with its values travels in message beside it.
  result.status = 1;
  return result;
}

CsvSetResult LoadCsvSet(const std::string& wavPath, ModelParams& params, std::ostream& echo) {
  const CompanionPaths names = CompanionsOf(wavPath);
  CsvSetResult result{names.toneCsv, names.phraseCsv, names.paramCsv, {}};
  // Joins messages with a line break between them and skips empty ones, so a reader with nothing
  // to say leaves no blank line.
  auto note = [&result](const std::string& message) {
    if (message.empty()) return;
    if (!result.message.empty()) result.message += "\n";
    result.message += message;
  };
  for (const std::string* p : {&result.tonePath, &result.phrasePath, &result.paramPath}) {
    std::ifstream exists(*p);
    if (exists) continue;
    // Append mode creates the file without truncating one that appeared meanwhile.
    std::ofstream create(*p, std::ios::app);
    // errno is read straight after the failed open, before another call can change it. The loop
    // goes on, so the other files still get their turn.
    if (!create) note("Cannot create " + *p + ": " + std::strerror(errno));
  }
  // The readers fill separate parts of params, so a failure in one does not stop the next. Their
  // order also fixes the order of the echo and of the joined messages.
  note(ReadToneCsv(result.tonePath, params, echo).message);
  note(ReadPhraseCsv(result.phrasePath, params, echo).message);
  note(ReadParamCsv(result.paramPath, params, echo).message);
  return result;
}

}  // namespace editor
