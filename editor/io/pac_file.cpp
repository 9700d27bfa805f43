/*
 * Moves the model parameters between ModelParams and PAC files, and also writes the commands as a
 * TextGrid. Reading fills a copy of params and hands it over once the file has been accepted,
 * collecting messages about commands that did not fit or are absent. Both writers start from
 * PacFileOf, so the two outputs describe the same commands. The path helpers decide the name line
 * and the file name to save under; they look for ".PAC" in the file name alone, not in the
 * folders.
 */
#include "io/pac_file.h"

#include <algorithm>
#include <climits>

#include "base/paths.h"
#include "formats/command_results.h"
#include "formats/pac.h"
#include "io/safe_write.h"

namespace editor {
namespace {

using base::FileNameStart;

std::string Plural(int n, const char* one) {
  return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

std::string Shortfall(const std::string& path, long long announced, long long got,
                      const char* kind) {
  // The announced count may exceed int, so it is capped before the cast that Plural needs.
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
  base::Result<formats::PacFile> read = formats::ReadPac(path, formats::PacRules::kEditor);
  if (!read.ok()) {
    result.message = read.message();
    return result;
  }
  const formats::PacFile& file = *read;
  // Starting from a copy keeps the settings a PAC file does not carry and leaves params untouched
  // until the assignment below.
  ModelParams kept = params;
  kept.name = file.name;
  kept.frameCount = file.frameCount;
  kept.Fb = file.fb;
  kept.pacStep = file.step;
  kept.pacReal = file.real;
  kept.pacCount = file.count;
  kept.phrases.Clear();
  for (const formats::PacPhrase& p : file.phrases) {
    // InsertFull returns 0 when the command was not placed; reading goes on so that the message
    // can give the full count.
    if (kept.phrases.InsertFull(PhraseCmd{p.t0S, p.t0eS, p.amplitude, p.alpha}) == 0) {
      ++result.phrasesLeftOut;
    }
  }
  kept.tones.Clear();
  for (const formats::PacAccent& a : file.accents) {
    // Tone commands of a PAC file have no second part, and their amplitude keeps its sign.
    if (kept.tones.InsertFull(ToneCmd{a.t1S, a.t2S, a.amplitude, 0.0, 0.0, 0.0, a.beta}) == 0) {
      ++result.tonesLeftOut;
    }
  }
  // The file has no gamma, so the value of the previous recording must not linger.
  kept.gamma = ModelParams::kDefaultGamma;
  params = kept;
  result.status = 1;
  result.message = LeftOutMessage(path, result.phrasesLeftOut, result.tonesLeftOut);
  std::string shortfall;
  const auto phrasesRead = static_cast<long long>(file.phrases.size());
  const auto tonesRead = static_cast<long long>(file.accents.size());
  // Phrase commands come first in the file, so one that ends among them has reached no tone
  // commands. Reporting the first shortfall is enough.
  if (phrasesRead < file.announcedPhrases) {
    shortfall = Shortfall(path, file.announcedPhrases, phrasesRead, "phrase command");
  } else if (tonesRead < file.announcedAccents) {
    shortfall = Shortfall(path, file.announcedAccents, tonesRead, "tone command");
  }
  if (!shortfall.empty()) {
    if (!result.message.empty()) result.message += "\n";
    result.message += shortfall;
  }
  return result;
}

double FirstAlpha(const ModelParams& params) {
  // List positions start at 1, so this is the first command, not the second.
  return params.phrases.Count() > 0 ? params.phrases.ItemAt(1).alpha : params.phrases.defaultAlpha;
}

double FirstBeta(const ModelParams& params) {
  return params.tones.Count() > 0 ? params.tones.ItemAt(1).beta : params.tones.defaultBeta;
}

std::string PacNameLine(const std::string& path) {
  // Searching from the file name on leaves folders alone: "/x.PAC/a.PAC" gives "/x.PAC/a". The
  // first match counts, so "a.PAC.PAC" gives "a".
  const std::size_t found = path.find(".PAC", FileNameStart(path));
  return found == std::string::npos ? path : path.substr(0, found);
}

formats::PacFile PacFileOf(const std::string& path, const ModelParams& params) {
  formats::PacFile file;
  file.name = PacNameLine(path);
  file.frameCount = params.frameCount;
  file.fb = params.Fb;
  file.step = params.pacStep;
  file.real = params.pacReal;
  file.count = params.pacCount;
  for (int i = 1; i <= params.phrases.Count(); ++i) {
    const PhraseCmd& c = params.phrases.ItemAt(i);
    file.phrases.push_back(formats::PacPhrase{c.T0, c.T0e, c.Ap, c.alpha});
  }
  for (int j = 1; j <= params.tones.Count(); ++j) {
    const ToneCmd& c = params.tones.ItemAt(j);
    // The last field is the sign of the amplitude, with zero counted as positive: -0.3 gives -1,
    // 0.0 gives 1. The second part of a tone command (T3, T4, At34) is not carried over.
    file.accents.push_back(formats::PacAccent{c.T1, c.T2, c.At12, c.beta, c.At12 >= 0.0 ? 1 : -1});
  }
  return file;
}

std::string FormatPac(const std::string& path, const ModelParams& params) {
  return formats::FormatPac(PacFileOf(path, params), formats::PacLayout::kEditor);
}

FileResult WriteCommandTextGrid(const std::string& path, const ModelParams& params) {
  const formats::textgrid::Grid grid = formats::CommandGrid(PacFileOf(path, params), {});
  FileResult result;
  result.message = formats::textgrid::Write(path, grid).message();
  // An empty message is the sign of success, so status is derived from it and the two cannot
  // disagree.
  result.status = result.message.empty() ? 1 : 0;
  return result;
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
  // A name that is nothing but ".PAC" does not count as having the extension and becomes
  // ".PAC.PAC". Case matters, so "a.pac" becomes "a.pac.PAC", while "a.PAC.txt" stays as chosen.
  if (found != std::string::npos && found > nameStart) return chosen;
  return chosen + ".PAC";
}

}  // namespace editor
