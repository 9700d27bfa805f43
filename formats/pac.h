// The PAC file: one set of phrase and accent commands with the base frequency, shared by
// the extraction program (Conturon) and the editor.
//
// Layout (text): line 1 the name; five empty lines; the frame count, the number of phrase
// commands P, the number of accent commands A, Fb in Hz (lines 7-10); three header values
// carried from file to file (lines 11-13: a step, a real value and a count); seven empty
// lines; then P phrase lines "T0 T0e Ap alpha" and A accent lines "T1 T2 Aa beta" (times
// in seconds, time constants in 1/s).
//
// One scanner reads the file for both programs. Under every rule set:
// - lines end at LF, CRLF or a lone CR;
// - the header values are taken in order as white-space separated tokens, blank lines
//   between them skipped; nothing may follow the count of line 13 on its line;
// - each command is one line of exactly four numbers; blank lines among the commands
//   are skipped, and lines after the last announced command are not read;
// - every number is finite and within the range of single precision (|x| <= 3.4e38);
//   "nan" and "inf" are no numbers; command times lie within kMaxPacTimeS of 0;
// - a last command line cut short (numbers, but fewer than four, and nothing after it)
//   counts as the end of the file;
// - the memory taken follows the file, whatever its counts claim.
// Where the rule sets differ, deliberately:
// - name line: the extraction needs one (an empty file has none); the editor keeps at
//   most kPacNameChars characters of it and reads a missing one as empty;
// - counts: the extraction takes P and A of 0 .. INT_MAX and a frame count of
//   0 .. INT_MAX; the editor takes any P and A >= 0 (a count larger than the file holds
//   is a short file) and a frame count within int;
// - empty lines 14-20: the extraction needs all seven, by position (they must be blank);
//   the editor lets their number vary;
// - a file that ends before its announced commands: refused by the extraction, which
//   needs the whole set; the editor keeps the commands read and reports the shortfall;
// - numbers: the extraction reads them in single precision, the editor in double;
// - accent polarity: +1 for an amplitude >= 0, -1 below; the earlier extraction build
//   gives an amplitude of exactly 0 the polarity -1;
// - messages: each rule set words them as its program always has.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace formats {

// Command times beyond this (s, either sign) are refused: far beyond any recording, and
// in frames still well within single precision.
inline constexpr double kMaxPacTimeS = 1.0e6;
// Characters of the name line the editor keeps.
inline constexpr std::size_t kPacNameChars = 255;

struct PacPhrase {
  double t0S = 0.0;        // onset T0
  double t0eS = 0.0;       // end T0e
  double amplitude = 0.0;  // Ap
  double alpha = 0.0;      // 1/s
};

struct PacAccent {
  double t1S = 0.0;
  double t2S = 0.0;
  double amplitude = 0.0;  // Aa (the editor's At12)
  double beta = 0.0;       // 1/s
  int polarity = 1;        // +1 or -1, from the amplitude's sign by the rule set
};

struct PacFile {
  std::string name;  // line 1
  int frameCount = 0;
  double fb = 0.0;     // Hz, above 0
  double step = 0.01;  // line 11
  double real = 0.0;   // line 12
  int count = 0;       // line 13
  std::vector<PacPhrase> phrases;
  std::vector<PacAccent> accents;
  // The numbers of commands the header announces. Larger than the lists only when the
  // file ends early (which only the editor's rules accept).
  long long announcedPhrases = 0;
  long long announcedAccents = 0;
};

enum class PacRules {
  kExtraction,         // Conturon
  kExtractionEarlier,  // the earlier build of Conturon
  kEditor,             // Pitchwright
};

// The header's counts as soon as they are read, also when a later part of the file fails.
struct PacCounts {
  bool read = false;
  long long phrases = 0;
  long long accents = 0;
};

// Parses the text of a PAC file; name (the path) is only for messages. Errors (kBadData)
// name the line and what was expected, worded by the rule set: the extraction's
// "<name> line 21: expected four numbers", the editor's "<name>:22: expected a number,
// found 'x'" or "<name>: the file ends before the frame count".
base::Result<PacFile> ParsePac(std::string_view text, const std::string& name, PacRules rules,
                               PacCounts* counts = nullptr);

// ParsePac on the file at path; a file that cannot be read gives base::ReadWholeFile's
// error (kNotFound, kIo, kTooLarge).
base::Result<PacFile> ReadPac(const std::string& path, PacRules rules, PacCounts* counts = nullptr);

// The two byte layouts of the writers, each kept as its program has always written it.
// kExtraction: counts "%i", Fb "%f", lines 11-13 "%.2f", "%.1f", "%i", commands
// "%7.4f %7.4f %7.4f %7.4f". kEditor: counts "%4d", "%2d", "%2d", Fb "%8.4f", lines 11-13
// "%6.2f", "%5.1f", "%3d", commands " %7.4f %7.4f %7.4f %7.4f". Both: the name line, five
// and seven empty lines, P and A the sizes of the lists; numbers with a point whatever
// the locale.
enum class PacLayout { kExtraction, kEditor };

std::string FormatPac(const PacFile& file, PacLayout layout);

// Writes FormatPac's text to path through a temporary file (base::ReplaceFile).
base::Status WritePac(const std::string& path, const PacFile& file, PacLayout layout);

}  // namespace formats
