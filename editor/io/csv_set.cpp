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

}  // namespace

CsvReadResult ReadToneCsv(const std::string& path, ModelParams& params, std::ostream& echo) {
  CsvReadResult result;
  echo << "==============\n Tone command \n==============\n";
  ToneCmdList read = params.tones;
  read.Clear();
  ToneCmd* cmd = nullptr;
  int k = 0;  // value counter; a group may run over lines
  const bool ok = ForEachValueLine(path, echo, result.message,
                                   [&](int lineNo, const std::vector<double>& values) {
                                     echo << "Tone " << lineNo << ":\n";
                                     for (double v : values) {
                                       switch (k) {
                                         case 0: {
                                           const int pos = read.InsertAt(v);
                                           cmd = pos > 0 ? &read.ItemAt(pos) : nullptr;
                                           if (cmd == nullptr) ++result.leftOut;
                                           echo << "\tT1    = " << F(v) << "\n";
                                           break;
                                         }
                                         case 1:
                                           if (cmd) cmd->T2 = v;
                                           echo << "\tT2    = " << F(v) << "\n";
                                           break;
                                         case 2:
                                           if (cmd) cmd->At12 = v;
                                           echo << "\tAt12  = " << F(v) << "\n";
                                           break;
                                         case 3:
                                           if (cmd) cmd->T3 = v;
                                           echo << "\tT3    = " << F(v) << "\n";
                                           break;
                                         case 4:
                                           if (cmd) cmd->T4 = v;
                                           echo << "\tT4    = " << F(v) << "\n";
                                           break;
                                         case 5:
                                           if (cmd) cmd->At34 = v;
                                           echo << "\tAt34  = " << F(v) << "\n";
                                           break;
                                         default:
                                           if (cmd) cmd->beta = v;
                                           read.defaultBeta = v;
                                           echo << "\tbeta  = " << F(v) << "\n";
                                           break;
                                       }
                                       k = (k + 1) % 7;
                                     }
                                   });
  if (!ok) return result;
  params.tones = read;
  result.status = 1;
  if (result.leftOut > 0) result.message = LeftOut(path, result.leftOut, "tone");
  return result;
}

CsvReadResult ReadPhraseCsv(const std::string& path, ModelParams& params, std::ostream& echo) {
  CsvReadResult result;
  echo << "================\n Phrase command \n================\n";
  PhraseCmdList read = params.phrases;
  read.Clear();
  PhraseCmd* cmd = nullptr;
  int k = 0;
  const bool ok = ForEachValueLine(path, echo, result.message,
                                   [&](int lineNo, const std::vector<double>& values) {
                                     echo << "Phrase " << lineNo << ":\n";
                                     for (double v : values) {
                                       switch (k) {
                                         case 0: {
                                           const int pos = read.InsertAt(v);
                                           cmd = pos > 0 ? &read.ItemAt(pos) : nullptr;
                                           if (cmd == nullptr) ++result.leftOut;
                                           echo << "\tT0    = " << F(v) << "\n";
                                           break;
                                         }
                                         case 1:
                                           if (cmd) cmd->Ap = v;
                                           echo << "\tAp    = " << F(v) << "\n";
                                           break;
                                         default:
                                           if (cmd) cmd->alpha = v;
                                           read.defaultAlpha = v;
                                           echo << "\talpha = " << F(v) << "\n";
                                           break;
                                       }
                                       k = (k + 1) % 3;
                                     }
                                   });
  if (!ok) return result;
  params.phrases = read;
  result.status = 1;
  if (result.leftOut > 0) result.message = LeftOut(path, result.leftOut, "phrase");
  return result;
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
