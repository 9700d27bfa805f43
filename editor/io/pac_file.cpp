#include "io/pac_file.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <string_view>

#include "core/number_text.h"
#include "base/paths.h"
#include "io/safe_write.h"
#include "io/text_file.h"

namespace editor {
namespace {

using base::FileNameStart;

class PacParser {
 public:
  PacParser(const std::string& path, std::string_view body, int firstLine)
      : m_path(path), m_tokens(body, firstLine) {}

  bool ReadInt(const char* what, long long& value) {
    const std::string_view token = m_tokens.Next();
    if (token.empty()) return Fail(std::string("the file ends before ") + what);
    if (!ParseInt(token, value)) return Expected(what, token);
    return true;
  }

  bool ReadDouble(const char* what, double& value) {
    const std::string_view token = m_tokens.Next();
    if (token.empty()) return Fail(std::string("the file ends before ") + what);
    if (!ParseDouble(token, value)) return Expected(what, token);
    return true;
  }

  // Reads the four numbers of a command line. Returns false at the end of the file
  // (ended set) or at a token that is not a number (error set).
  bool ReadCommand(double (&v)[4], bool& ended) {
    ended = false;
    for (double& x : v) {
      const std::string_view token = m_tokens.Next();
      if (token.empty()) {
        ended = true;
        return false;
      }
      if (!ParseDouble(token, x)) return Expected("a number", token);
    }
    return true;
  }

  bool Fail(const std::string& what) {
    m_error = m_path + ": " + what;
    return false;
  }
  bool Expected(const char* what, std::string_view token) {
    m_error = m_path + ":" + std::to_string(m_tokens.LastLine()) + ": expected " + what +
              ", found " + QuoteToken(token);
    return false;
  }
  const std::string& Error() const { return m_error; }

 private:
  const std::string& m_path;
  TokenStream m_tokens;
  std::string m_error;
};

std::string CommandLine(double a, double b, double c, double d) {
  return " " + FormatFixed(a, 4, 7) + " " + FormatFixed(b, 4, 7) + " " + FormatFixed(c, 4, 7) +
         " " + FormatFixed(d, 4, 7) + "\n";
}

std::string Plural(int n, const char* one) {
  return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

std::string Shortfall(const std::string& path, long long announced, long long got,
                      const char* kind) {
  return path + " announces " +
         Plural(static_cast<int>(std::min<long long>(announced, INT_MAX)), kind) +
         " but ends after " + std::to_string(got) + ".";
}

}  // namespace

std::string LeftOutMessage(const std::string& path, int phrasesLeftOut, int tonesLeftOut) {
  if (phrasesLeftOut <= 0 && tonesLeftOut <= 0) return {};
  std::string what;
  if (phrasesLeftOut > 0) what = Plural(phrasesLeftOut, "phrase command");
  if (tonesLeftOut > 0) {
    if (!what.empty()) what += " and ";
    what += Plural(tonesLeftOut, "tone command");
  }
  return path + " holds more commands than the editor keeps (" +
         std::to_string(PhraseCmdList::kCapacity) + " of each kind): " + what +
         (phrasesLeftOut + tonesLeftOut == 1 ? " was" : " were") + " left out.";
}

PacReadResult ReadPacFile(const std::string& path, ModelParams& params) {
  PacReadResult result;
  std::string text;
  result.message = ReadTextFile(path, text);
  if (!result.message.empty()) return result;

  // Line 1 is the name, up to 255 characters, cut at a carriage return or line feed.
  const std::size_t lineEnd = text.find('\n');
  std::string_view nameLine(text.data(), lineEnd == std::string::npos ? text.size() : lineEnd);
  const std::size_t cr = nameLine.find('\r');
  if (cr != std::string_view::npos) nameLine = nameLine.substr(0, cr);
  if (nameLine.size() > ModelParams::kNameCapacity) {
    nameLine = nameLine.substr(0, ModelParams::kNameCapacity);
  }
  const std::string_view body =
      lineEnd == std::string::npos ? std::string_view() : std::string_view(text).substr(lineEnd);

  ModelParams read = params;
  read.name.assign(nameLine);
  PacParser parser(path, body, 1);
  long long frames = 0, nPhrases = 0, nTones = 0, count = 0;
  if (!parser.ReadInt("the frame count", frames) ||
      !parser.ReadInt("the number of phrase commands", nPhrases) ||
      !parser.ReadInt("the number of tone commands", nTones) || !parser.ReadDouble("Fb", read.Fb) ||
      !parser.ReadDouble("the step value", read.pacStep) ||
      !parser.ReadDouble("the header value of line 12", read.pacReal) ||
      !parser.ReadInt("the header count of line 13", count)) {
    result.message = parser.Error();
    return result;
  }
  if (frames < INT_MIN || frames > INT_MAX || count < INT_MIN || count > INT_MAX) {
    result.message = path + ": header value out of range";
    return result;
  }
  if (nPhrases < 0 || nTones < 0) {
    result.message = path + ": negative number of commands";
    return result;
  }
  if (!(read.Fb > 0.0)) {
    result.message = path + ": Fb must be above 0 Hz, found " + FormatFixed(read.Fb, 4);
    return result;
  }
  read.frameCount = static_cast<int>(frames);
  read.pacCount = static_cast<int>(count);

  // The loops end at the end of the file, so a count that lies cannot make them hang.
  std::string shortfall;
  read.phrases.Clear();
  long long got = 0;
  bool ended = false;
  double v[4];
  for (; got < nPhrases; ++got) {
    if (!parser.ReadCommand(v, ended)) break;
    if (read.phrases.InsertFull(PhraseCmd{v[0], v[1], v[2], v[3]}) == 0) {
      ++result.phrasesLeftOut;
    }
  }
  if (!ended && got < nPhrases) {
    result.message = parser.Error();
    return result;
  }
  if (ended) {
    shortfall = Shortfall(path, nPhrases, got, "phrase command");
  }
  read.tones.Clear();
  got = 0;
  for (; !ended && got < nTones; ++got) {
    if (!parser.ReadCommand(v, ended)) break;
    if (read.tones.InsertFull(ToneCmd{v[0], v[1], v[2], 0.0, 0.0, 0.0, v[3]}) == 0) {
      ++result.tonesLeftOut;
    }
  }
  if (shortfall.empty() && !ended && got < nTones) {
    result.message = parser.Error();
    return result;
  }
  if (shortfall.empty() && ended) {
    shortfall = Shortfall(path, nTones, got, "tone command");
  }
  read.gamma = ModelParams::kDefaultGamma;
  params = read;
  result.status = 1;
  result.message = LeftOutMessage(path, result.phrasesLeftOut, result.tonesLeftOut);
  if (!shortfall.empty()) {
    if (!result.message.empty()) result.message += "\n";
    result.message += shortfall;
  }
  return result;
}

double FirstAlpha(const ModelParams& params) {
  return params.phrases.Count() > 0 ? params.phrases.ItemAt(1).alpha : params.phrases.defaultAlpha;
}

double FirstBeta(const ModelParams& params) {
  return params.tones.Count() > 0 ? params.tones.ItemAt(1).beta : params.tones.defaultBeta;
}

std::string PacNameLine(const std::string& path) {
  const std::size_t found = path.find(".PAC", FileNameStart(path));
  return found == std::string::npos ? path : path.substr(0, found);
}

std::string FormatPac(const std::string& path, const ModelParams& params) {
  std::string out = PacNameLine(path) + "\n";
  out += "\n\n\n\n\n";
  out += FormatInt(params.frameCount, 4) + "\n";
  out += FormatInt(params.phrases.Count(), 2) + "\n";
  out += FormatInt(params.tones.Count(), 2) + "\n";
  out += FormatFixed(params.Fb, 4, 8) + "\n";
  out += FormatFixed(params.pacStep, 2, 6) + "\n";
  out += FormatFixed(params.pacReal, 1, 5) + "\n";
  out += FormatInt(params.pacCount, 3) + "\n";
  out += "\n\n\n\n\n\n\n";
  for (int i = 1; i <= params.phrases.Count(); ++i) {
    const PhraseCmd& c = params.phrases.ItemAt(i);
    out += CommandLine(c.T0, c.T0e, c.Ap, c.alpha);
  }
  for (int j = 1; j <= params.tones.Count(); ++j) {
    const ToneCmd& c = params.tones.ItemAt(j);
    out += CommandLine(c.T1, c.T2, c.At12, c.beta);
  }
  return out;
}

FileResult WritePacFile(const std::string& path, const ModelParams& params) {
  FileResult result;
  // The name is line 1; a line break in it would move every count of the header.
  if (PacNameLine(path).find_first_of("\r\n") != std::string::npos) {
    result.message = "The PAC file \"" + path +
                     "\" was not written: its name holds a line break, which would split the "
                     "first line of the file. Choose a name without one.";
    return result;
  }
  result.message = WriteFileReplacing(path, FormatPac(path, params));
  result.status = result.message.empty() ? 1 : 0;
  return result;
}

std::string ProposedPacPath(const std::string& wavPath) {
  if (wavPath.empty()) return {};
  return base::WithExtension(wavPath, "PAC", base::DotRule::kNotLeading);
}

std::string SavePacPath(const std::string& chosen) {
  const std::size_t nameStart = FileNameStart(chosen);
  const std::size_t found = chosen.find(".PAC", nameStart);
  if (found != std::string::npos && found > nameStart) return chosen;
  return chosen + ".PAC";
}

}  // namespace editor
