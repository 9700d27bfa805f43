// Reading text a line or a token at a time, with line numbers for messages, and numbers
// parsed the same way whatever the locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// The lines of a text. A line ends at LF, CRLF or a lone CR; the end mark is not part of
// the line. A last line without an end mark counts; an empty text has no lines.
class LineScanner {
 public:
  explicit LineScanner(std::string_view text) : m_text(text) {}

  // The next line into line; false at the end of the text.
  bool Next(std::string_view& line);
  // Number of the line Next returned last (1 for the first).
  int LineNumber() const { return m_line; }
  // The text after the line Next returned last.
  std::string_view Rest() const { return m_text.substr(m_pos); }
  bool AtEnd() const { return m_pos >= m_text.size(); }

 private:
  std::string_view m_text;
  std::size_t m_pos = 0;
  int m_line = 0;
};

// The white-space separated tokens of a text (blank, tab, CR, LF, VT, FF).
class TokenStream {
 public:
  explicit TokenStream(std::string_view text, int firstLine = 1)
      : m_text(text), m_line(firstLine) {}

  // The next token, or an empty view at the end. LastLine() is then the line the token
  // stands on.
  std::string_view Next();
  int LastLine() const { return m_tokenLine; }
  bool AtEnd();

 private:
  void SkipSpace();
  std::string_view m_text;
  std::size_t m_pos = 0;
  int m_line;
  int m_tokenLine = 0;
};

bool IsBlankChar(char ch);

// text without leading and trailing blanks, tabs, CR and LF.
std::string_view Trim(std::string_view text);

// Locale-free numbers: the whole text must be one number (no blanks around it), as
// ParseDoublePrefix or ParseIntPrefix reads it, and finite (within float range for
// ParseFloat). A value too small for a double reads as 0, as strtod gives it.
bool ParseDouble(std::string_view text, double& value);
bool ParseFloat(std::string_view text, float& value);
bool ParseInt(std::string_view text, long long& value);

// The longest decimal floating-point prefix of text (an optional sign, digits, a point,
// an exponent; also "inf" and "nan"), as strtod reads it in the C locale without leading
// blanks. Returns the number of characters used, 0 when text does not start with a number.
std::size_t ParseDoublePrefix(std::string_view text, double& value);

// A decimal integer prefix (optional sign, digits). Returns the characters used, 0 when
// there is none or it does not fit a long long.
std::size_t ParseIntPrefix(std::string_view text, long long& value);

// The number at the start of text, with the count of characters it took (0: none), as
// strtod in the C locale would read it after skipping leading white space.
std::size_t ParseLeadingDouble(std::string_view text, double& value);

// Cuts the first white-space separated token off rest; empty when rest is blank.
std::string_view CutToken(std::string_view& rest);

// The text shortened for a message: at most maxChars characters, control bytes as '?',
// "..." after a cut, in single quotes.
std::string QuoteForMessage(std::string_view text, std::size_t maxChars = 20);

}  // namespace base
