/*
 * Reads and writes the PAC text format, with one parser serving several rule sets of different
 * strictness. Control runs from ReadPac through ParsePac to a PacParser, whose stages take the
 * name, the header, the layout lines and the commands in that order from one shared line scanner,
 * so a stage that reads too much or too little shifts all that follow. The first failure stores a
 * worded error and its false return travels up to Parse, which drops the partly filled file.
 * Writing runs from WritePac through FormatPac, which builds the whole text before the file is
 * replaced.
 */
#include "formats/pac.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

#include "base/files.h"
#include "base/line_scanner.h"
#include "base/number_format.h"

namespace formats {
namespace {

using base::ErrorKind;

// What the rule sets decide; see pac.h for why each differs.
struct RuleSet {
  // Selects the content of a message as well as its style: the extraction names the line and the
  // fault, while the editor often adds the token it found.
  bool extractionMessages;
  bool nameLineRequired;
  std::size_t nameChars;  // npos: the whole line
  bool countsWithinInt;   // frame count, P and A in 0 .. INT_MAX, checked at the token
  int layoutEmptyLines;   // empty lines required by position after line 13; 0: they may vary
  bool shortFileRefused;
  bool singlePrecision;
  bool zeroAmplitudeNegative;
};

// The initialisers are positional, so a field added to RuleSet in the middle would silently shift
// the values after it. The two extraction sets differ only in the last one, the polarity of a zero
// amplitude.
constexpr RuleSet kExtractionRules{true, true, std::string::npos, true, 7, true, true, false};
constexpr RuleSet kExtractionEarlierRules{true, true, std::string::npos, true, 7, true, true, true};
constexpr RuleSet kEditorRules{false, false, kPacNameChars, false, 0, false, false, false};

const RuleSet& RulesOf(PacRules rules) {
  switch (rules) {
    case PacRules::kExtraction:
      return kExtractionRules;
    case PacRules::kExtractionEarlier:
      return kExtractionEarlierRules;
    case PacRules::kEditor:
      // The editor's case leaves the switch for the return below it, which also gives a value
      // outside the enum a rule set.
      break;
  }
  return kEditorRules;
}

// A header value, named as each program names it in its messages.
struct Field {
  // A complete phrase that follows the line number, whereas the editor's text is a noun phrase
  // that the messages put after "expected" or "the file ends before".
  const char* extraction;  // the whole fault
  const char* editor;      // what was expected
};
constexpr Field kFrames{"expected the number of frames", "the frame count"};
constexpr Field kPhrases{"expected the number of phrase commands", "the number of phrase commands"};
constexpr Field kAccents{"expected the number of accent commands", "the number of tone commands"};
constexpr Field kFb{"expected Fb in Hz, above 0", "Fb"};
constexpr Field kStep{"expected the step value of line 11", "the step value"};
constexpr Field kReal{"expected the header value of line 12", "the header value of line 12"};
constexpr Field kCount{"expected the header count of line 13", "the header count of line 13"};

bool IsBlankLine(std::string_view line) { return base::Trim(line).empty(); }

// The line a message about the end of text names: the one after the last line end.
int EndLine(std::string_view text) {
  // Counts with the same scanner as the parser, so that both agree on what ends a line. "a\nb"
  // gives 2, "a\nb\n" gives 3, and an empty text gives 1.
  base::LineScanner lines(text);
  std::string_view line;
  int last = 0;
  while (lines.Next(line)) last = lines.LineNumber();
  if (!text.empty() && (text.back() == '\n' || text.back() == '\r')) ++last;
  return last < 1 ? 1 : last;
}

// A number of the file: finite and within single precision; read in single precision
// when asked, so that the value is the one strtof would give.
bool ParseNumber(std::string_view token, bool single, double& value) {
  double v = 0.0;
  // The output is assigned only after all checks, so a refused token leaves the caller's value as
  // it was.
  if (!base::ParseDouble(token, v) || std::fabs(v) > FLT_MAX) return false;
  if (single) {
    // The token is parsed again as a float instead of narrowing v, because rounding first to
    // double and then to float can give a different last bit.
    float f = 0.0f;
    if (!base::ParseFloat(token, f)) return false;
    v = f;
  }
  value = v;
  return true;
}

// Reaching the end is kept apart from a fault because only the caller knows whether the rule set
// accepts a short file.
enum class CommandRead { kRead, kEnded, kFailed };

class PacParser {
 public:
  // The text, the name and the rules are held by view or reference and must outlive the parser.
  // The counts pointer may be null.
  PacParser(std::string_view text, const std::string& name, const RuleSet& rules, PacCounts* counts)
      : m_text(text), m_name(name), m_rules(rules), m_counts(counts), m_lines(text) {}

  base::Result<PacFile> Parse() {
    PacFile file;
    // The short circuit keeps the file order and stops at the first failing stage, so m_error
    // holds that stage's message.
    if (!ReadName(file.name) || !ReadHeader(file) || !SkipLayoutLines() || !ReadCommands(file)) {
      return m_error;
    }
    return file;
  }

 private:
  bool ReadName(std::string& name) {
    std::string_view line;
    if (!m_lines.Next(line)) {
      if (m_rules.nameLineRequired) return Fail(1, "expected the name line");
      return true;
    }
    // With npos, substr takes the whole line, and a line shorter than the limit is taken as it is.
    name.assign(line.substr(0, m_rules.nameChars));
    return true;
  }

  bool ReadHeader(PacFile& file) {
    long long frames = 0, phrases = 0, accents = 0, count = 0;
    if (!ReadInt(kFrames, frames)) return false;
    // The editor lets a negative frame count through. Either range fits an int, which the cast at
    // the end of this method relies on.
    if (m_rules.countsWithinInt ? frames < 0 || frames > INT_MAX
                                : frames < INT_MIN || frames > INT_MAX) {
      return OutOfRange(kFrames);
    }
    if (!ReadCount(kPhrases, phrases) || !ReadCount(kAccents, accents)) return false;
    // Set only once both counts have passed, and before Fb is read, so a bad Fb still leaves them
    // with the caller while a bad P or A leaves read false.
    if (m_counts != nullptr) *m_counts = PacCounts{true, phrases, accents};
    if (!ReadNumber(kFb, file.fb)) return false;
    // The negated comparison would refuse a NaN as well as zero and negative values.
    if (!(file.fb > 0.0)) {
      if (m_rules.extractionMessages) return Fail(m_tokenLine, kFb.extraction);
      return Fail(m_name + ": Fb must be above 0 Hz, found " + base::FormatFixed(file.fb, 4));
    }
    if (!ReadNumber(kStep, file.step) || !ReadNumber(kReal, file.real) || !ReadInt(kCount, count)) {
      return false;
    }
    if (count < INT_MIN || count > INT_MAX) return OutOfRange(kCount);
    // NextToken leaves the remainder of the count's line in m_rest, so "3 5" there is refused,
    // while text on a later line is left to the next stages.
    const std::string_view after = base::CutToken(m_rest);
    if (!after.empty()) {
      if (m_rules.extractionMessages) return Fail(m_tokenLine, "expected the end of the header");
      return Expected(m_tokenLine, "the end of the header", after);
    }
    file.frameCount = static_cast<int>(frames);
    file.count = static_cast<int>(count);
    file.announcedPhrases = phrases;
    file.announcedAccents = accents;
    return true;
  }

  // The seven empty lines 14-20, when the rules take them by position.
  bool SkipLayoutLines() {
    // Remembers the first line with text but reads on, so a file that ends within these lines is
    // reported as ended even when one of them holds text. The lines are counted from the one that
    // held the header's last value. With zero lines required the loop does nothing, and
    // ReadCommand skips the blank lines instead.
    int firstText = 0;
    for (int i = 0; i < m_rules.layoutEmptyLines; ++i) {
      std::string_view line;
      if (!m_lines.Next(line)) {
        return Fail(EndLine(m_text), "the file ends before the first command");
      }
      if (firstText == 0 && !IsBlankLine(line)) firstText = m_lines.LineNumber();
    }
    if (firstText != 0) return Fail(firstText, "expected an empty line");
    return true;
  }

  bool ReadCommands(PacFile& file) {
    // Commands are read one line at a time, so the memory taken follows the file,
    // whatever the counts claim.
    constexpr long long kReserve = 1024;
    // ReadCount has refused negative counts, so the casts cannot wrap. A count of 5 reserves 5
    // entries; a count of a million reserves 1024 and the vector grows as commands arrive.
    file.phrases.reserve(static_cast<std::size_t>(std::min(file.announcedPhrases, kReserve)));
    file.accents.reserve(static_cast<std::size_t>(std::min(file.announcedAccents, kReserve)));
    double v[4];
    for (long long i = 0; i < file.announcedPhrases; ++i) {
      const CommandRead read = ReadCommand(v);
      if (read == CommandRead::kFailed) return false;
      // When the rules accept a short file, this returns true at once with the phrases read so far
      // and an empty accent list.
      if (read == CommandRead::kEnded) return EndedEarly();
      file.phrases.push_back(PacPhrase{v[0], v[1], v[2], v[3]});
    }
    for (long long i = 0; i < file.announcedAccents; ++i) {
      const CommandRead read = ReadCommand(v);
      if (read == CommandRead::kFailed) return false;
      if (read == CommandRead::kEnded) return EndedEarly();
      // For an amplitude of exactly 0 the first comparison gives -1 and the second +1; other
      // amplitudes come out the same under both.
      const bool positive = m_rules.zeroAmplitudeNegative ? v[2] > 0.0 : v[2] >= 0.0;
      file.accents.push_back(PacAccent{v[0], v[1], v[2], v[3], positive ? 1 : -1});
    }
    return true;
  }

  // The result becomes that of ReadCommands: true accepts the lists as they stand, false refuses
  // the file.
  bool EndedEarly() {
    if (!m_rules.shortFileRefused) return true;
    return Fail(EndLine(m_text), "the file ends before the last command");
  }

  // Fills v with one command. After kEnded or kFailed, v may hold some numbers of the refused
  // line, so callers use it only after kRead.
  CommandRead ReadCommand(double (&v)[4]) {
    std::string_view line;
    do {
      if (!m_lines.Next(line)) return CommandRead::kEnded;
    } while (IsBlankLine(line));
    const int number = m_lines.LineNumber();
    std::string_view tokens[4];
    int found = 0;
    std::string_view rest = line;
    for (std::string_view token = base::CutToken(rest); !token.empty();
         token = base::CutToken(rest)) {
      // Tokens past the fourth are counted but not parsed, so "1 2 3 4 x" is refused for having
      // five entries, not for the x.
      if (found < 4) {
        if (!ParseNumber(token, m_rules.singlePrecision, v[found])) {
          if (m_rules.extractionMessages)
            Fail(number, "expected four numbers");
          else
            Expected(number, "a number", token);
          return CommandRead::kFailed;
        }
        tokens[found] = token;
      }
      ++found;
    }
    // A last line "0.10 0.25" ends the file, but the same line with another command after it is a
    // fault. A token that is no number has already failed above, even on a last line.
    if (found < 4 && NothingFollows()) return CommandRead::kEnded;
    if (found != 4) {
      if (m_rules.extractionMessages)
        Fail(number, "expected four numbers");
      else
        Fail(m_name + ":" + std::to_string(number) + ": expected 4 numbers, found " +
             std::to_string(found));
      return CommandRead::kFailed;
    }
    // Only the first two values are times. The limit itself passes: 1000000 is accepted and
    // 1000000.5 is not.
    for (int k = 0; k < 2; ++k) {
      if (std::fabs(v[k]) > kMaxPacTimeS) {
        if (m_rules.extractionMessages)
          Fail(number, "a time out of range");
        else
          Expected(number, "a time between -1000000 and 1000000 s", tokens[k]);
        return CommandRead::kFailed;
      }
    }
    return CommandRead::kRead;
  }

  // True when only blank lines are left: a short last line is a file cut mid-command.
  bool NothingFollows() const {
    // Looks ahead on a copy, so the parser's own scanner stays at the current line.
    base::LineScanner ahead = m_lines;
    std::string_view line;
    while (ahead.Next(line)) {
      if (!IsBlankLine(line)) return false;
    }
    return true;
  }

  // The next header token, across blank lines; false (with the error set) at the end.
  bool NextToken(const Field& field, std::string_view& token) {
    // m_rest persists between calls, so several header values may share a line: "500 3 2" serves
    // three calls, all with the same m_tokenLine. A new line is fetched only when the current one
    // is used up.
    for (;;) {
      token = base::CutToken(m_rest);
      if (!token.empty()) return true;
      if (!m_lines.Next(m_rest)) break;
      m_tokenLine = m_lines.LineNumber();
    }
    if (m_rules.extractionMessages) return Fail(EndLine(m_text), field.extraction);
    return Fail(m_name + ": the file ends before " + field.editor);
  }

  bool ReadInt(const Field& field, long long& value) {
    std::string_view token;
    if (!NextToken(field, token)) return false;
    if (!base::ParseInt(token, value)) return BadToken(field, token);
    return true;
  }

  bool ReadCount(const Field& field, long long& value) {
    if (!ReadInt(field, value)) return false;
    // The extraction stops here at INT_MAX. The editor's counts may be larger, which is why they
    // are kept as long long.
    if (m_rules.countsWithinInt) {
      if (value < 0 || value > INT_MAX) return Fail(m_tokenLine, field.extraction);
    } else if (value < 0) {
      return Fail(m_name + ": negative number of commands");
    }
    return true;
  }

  bool ReadNumber(const Field& field, double& value) {
    std::string_view token;
    if (!NextToken(field, token)) return false;
    if (!ParseNumber(token, m_rules.singlePrecision, value)) return BadToken(field, token);
    return true;
  }

  bool BadToken(const Field& field, std::string_view token) {
    if (m_rules.extractionMessages) return Fail(m_tokenLine, field.extraction);
    return Expected(m_tokenLine, field.editor, token);
  }

  bool OutOfRange(const Field& field) {
    if (m_rules.extractionMessages) return Fail(m_tokenLine, field.extraction);
    return Fail(m_name + ": header value out of range");
  }

  // The extraction's wording: "<name> line <n>: <what>".
  bool Fail(int line, const char* what) {
    if (!m_rules.extractionMessages) return Fail(m_name + ":" + std::to_string(line) + ": " + what);
    return Fail(m_name + " line " + std::to_string(line) + ": " + what);
  }
  // The editor's wording: "<name>:<n>: expected <what>, found '<token>'".
  bool Expected(int line, const char* what, std::string_view token) {
    return Fail(m_name + ":" + std::to_string(line) + ": expected " + what + ", found " +
                base::QuoteForMessage(token));
  }
  // Returns false so that a check can record its message and leave in one statement; ReadCommand
  // ignores the result and returns kFailed itself.
  bool Fail(std::string message) {
    m_error = base::Error(ErrorKind::kBadData, std::move(message));
    return false;
  }

  // Kept beside the scanner because EndLine counts from the start of the text, wherever the
  // scanner stands.
  std::string_view m_text;
  const std::string& m_name;
  const RuleSet& m_rules;
  PacCounts* m_counts;
  base::LineScanner m_lines;
  std::string_view m_rest;  // what is left of the header line being read
  int m_tokenLine = 1;      // line of the last header token
  base::Status m_error;
};

void AppendCommand(std::string& out, PacLayout layout, double a, double b, double c, double d) {
  if (layout == PacLayout::kEditor) out += ' ';
  // Width 7 is a minimum: 0.5 becomes " 0.5000", and a longer number widens its column. The blanks
  // between the numbers keep the tokens apart even then.
  out += base::FormatFixed(a, 4, 7) + " " + base::FormatFixed(b, 4, 7) + " " +
         base::FormatFixed(c, 4, 7) + " " + base::FormatFixed(d, 4, 7) + "\n";
}

}  // namespace

base::Result<PacFile> ParsePac(std::string_view text, const std::string& name, PacRules rules,
                               PacCounts* counts) {
  // Cleared first, so that a failure before the counts are read cannot leave values from an
  // earlier call.
  if (counts != nullptr) *counts = PacCounts{};
  return PacParser(text, name, RulesOf(rules), counts).Parse();
}

base::Result<PacFile> ReadPac(const std::string& path, PacRules rules, PacCounts* counts) {
  // Cleared here too, because a file that cannot be read returns before ParsePac is reached.
  if (counts != nullptr) *counts = PacCounts{};
  base::Result<std::string> text = base::ReadWholeFile(path);
  if (!text.ok()) return text.status();
  return ParsePac(*text, path, rules, counts);
}

std::string FormatPac(const PacFile& file, PacLayout layout) {
  const bool editor = layout == PacLayout::kEditor;
  // Taken from the lists and not from the announced counts, so a short file read under the
  // editor's rules is written with counts that match its commands.
  const auto phrases = static_cast<long long>(file.phrases.size());
  const auto accents = static_cast<long long>(file.accents.size());
  std::string out = file.name + "\n\n\n\n\n\n";
  out += base::FormatInt(file.frameCount, editor ? 4 : 0) + "\n";
  out += base::FormatInt(phrases, editor ? 2 : 0) + "\n";
  out += base::FormatInt(accents, editor ? 2 : 0) + "\n";
  // For an Fb of 80.5 the editor's layout gives " 80.5000" and the extraction's "80.500000".
  out += (editor ? base::FormatFixed(file.fb, 4, 8) : base::FormatFixed(file.fb, 6)) + "\n";
  out += base::FormatFixed(file.step, 2, editor ? 6 : 0) + "\n";
  out += base::FormatFixed(file.real, 1, editor ? 5 : 0) + "\n";
  out += base::FormatInt(file.count, editor ? 3 : 0) + "\n";
  out += "\n\n\n\n\n\n\n";
  for (const PacPhrase& p : file.phrases) {
    AppendCommand(out, layout, p.t0S, p.t0eS, p.amplitude, p.alpha);
  }
  // The polarity is not written; a reader derives it again from the amplitude.
  for (const PacAccent& a : file.accents) {
    AppendCommand(out, layout, a.t1S, a.t2S, a.amplitude, a.beta);
  }
  return out;
}

base::Status WritePac(const std::string& path, const PacFile& file, PacLayout layout) {
  return base::ReplaceFile(path, FormatPac(file, layout));
}

}  // namespace formats
