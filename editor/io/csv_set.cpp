#include "io/csv_set.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <string_view>
#include <vector>

#include "core/number_text.h"
#include "io/companion_names.h"
#include "io/pac_file.h"
#include "io/text_file.h"

namespace editor {
namespace {

bool HasPrintable(std::string_view line) {
  for (char ch : line) {
    const auto u = static_cast<unsigned char>(ch);
    if (u >= 0x80 || (u > 0x20 && u < 0x7f)) return true;
  }
  return false;
}

// A token converted as atof does; text that is no finite number gives 0.
double TokenValue(std::string_view token) {
  double v = 0.0;
  if (ParseDoublePrefix(token, v) == 0 || !std::isfinite(v)) return 0.0;
  return v;
}

// Calls onLine(lineNumber, values) for each line holding printable text, in order.
// Returns false (message set) when the file cannot be read.
bool ForEachValueLine(const std::string& path, std::ostream& echo, std::string& message,
                      const std::function<void(int, const std::vector<double>&)>& onLine) {
  std::string text;
  message = ReadTextFile(path, text);
  if (!message.empty()) {
    echo << "Cannot open file " << path << "\n";
    return false;
  }
  std::vector<double> values;
  int nonBlank = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    if (!HasPrintable(line)) continue;
    values.clear();
    std::size_t i = 0;
    while (i < line.size()) {
      const std::size_t start = line.find_first_not_of(" ,\t\r\n", i);
      if (start == std::string_view::npos) break;
      std::size_t stop = line.find_first_of(" ,\t\r\n", start);
      if (stop == std::string_view::npos) stop = line.size();
      values.push_back(TokenValue(line.substr(start, stop - start)));
      i = stop;
    }
    onLine(++nonBlank, values);
  }
  return true;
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
  List read = list;
  read.Clear();
  Cmd* cmd = nullptr;
  std::size_t k = 0;  // value counter
  const bool ok = ForEachValueLine(path, echo, result.message,
                                   [&](int lineNo, const std::vector<double>& values) {
                                     echo << lineName << " " << lineNo << ":\n";
                                     for (double v : values) {
                                       if (k == 0) {
                                         const int pos = read.InsertAt(v);
                                         cmd = pos > 0 ? &read.ItemAt(pos) : nullptr;
                                         if (cmd == nullptr) ++result.leftOut;
                                       } else {
                                         if (cmd) cmd->*fields[k].member = v;
                                         if (k == N - 1) read.*lastDefault = v;
                                       }
                                       echo << fields[k].label << F(v) << "\n";
                                       k = (k + 1) % N;
                                     }
                                   });
  if (!ok) return result;
  list = read;
  result.status = 1;
  if (result.leftOut > 0) result.message = LeftOut(path, result.leftOut, kind);
  return result;
}

}  // namespace

CsvReadResult ReadToneCsv(const std::string& path, ModelParams& params, std::ostream& echo) {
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
  double fb = params.Fb, gamma = params.gamma;
  bool any = false;
  const bool ok = ForEachValueLine(
      path, echo, result.message, [&](int lineNo, const std::vector<double>& values) {
        any = true;
        if (values.size() > 0) {
          echo << "Fb    = " << F(values[0]) << "\n";
          if (values[0] > 0.0) {
            fb = values[0];
          } else {
            result.message = path + ":" + std::to_string(lineNo) +
                             ": Fb must be above 0 Hz, found " + F(values[0]);
          }
        }
        if (values.size() > 1) {
          gamma = values[1];
          echo << "gamma = " << F(values[1]) << "\n";
        }
      });
  if (!ok) return result;
  if (!any) {
    fb = 130.0;
    gamma = ModelParams::kDefaultGamma;
  }
  params.Fb = fb;
  params.gamma = gamma;
  result.status = 1;
  return result;
}

CsvSetResult LoadCsvSet(const std::string& wavPath, ModelParams& params, std::ostream& echo) {
  const CompanionPaths names = CompanionsOf(wavPath);
  CsvSetResult result{names.toneCsv, names.phraseCsv, names.paramCsv, {}};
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
    if (!create) note("Cannot create " + *p + ": " + std::strerror(errno));
  }
  note(ReadToneCsv(result.tonePath, params, echo).message);
  note(ReadPhraseCsv(result.phrasePath, params, echo).message);
  note(ReadParamCsv(result.paramPath, params, echo).message);
  return result;
}

}  // namespace editor
