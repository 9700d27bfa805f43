/*
 * Turns the bytes of a Praat object file into a cursor over its values and hides which form they
 * came in. Open tells the form from the first bytes, takes the class name and keeps its own copy
 * of the rest; the later reads branch on m_binary. Binary reads go through Take. Text reads go
 * through SkipToValue, which stops at the next value, and then TextWord or a scan of the quoted
 * string. Both ways advance the shared m_at, so values must be asked for in file order, and a
 * failed read leaves m_at where it was.
 */
#include "formats/praat_values.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "formats/text_encoding.h"

namespace formats::praat_values {
namespace {

constexpr std::string_view kBinaryTag = "ooBinaryFile";

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool StartsNumber(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'; }

// A number that fills the whole word.
bool ParseWord(std::string_view word, double& value) {
  if (word == "--undefined--") {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  const char* first = word.data();
  const char* last = first + word.size();
  // from_chars takes a leading minus but no plus, so a "+" is stepped over first.
  if (first != last && *first == '+') ++first;
  double parsed = 0.0;
  const auto [ptr, ec] = std::from_chars(first, last, parsed, std::chars_format::general);
  // A word such as "12abc" parses only up to the "a", so ptr falls short of last and the word is
  // no number; value is then untouched.
  if (ec != std::errc() || ptr != last) return false;
  value = parsed;
  return true;
}

}  // namespace

std::optional<Values> Values::Open(std::string_view bytes, std::string& className) {
  if (bytes.substr(0, kBinaryTag.size()) == kBinaryTag) {
    const std::string_view rest = bytes.substr(kBinaryTag.size());
    if (rest.empty()) return std::nullopt;
    const std::size_t length = static_cast<unsigned char>(rest[0]);
    if (rest.size() < 1 + length) return std::nullopt;
    className = std::string(rest.substr(1, length));
    return Values(std::string(rest.substr(1 + length)), true);
  }
  std::string decoded;
  Values values(std::string(DecodedText(bytes, decoded)), false);
  std::string fileType;
  if (!values.Text(fileType) || fileType != "ooTextFile" || !values.Text(className)) {
    return std::nullopt;
  }
  // "Pitch 1"-style class names carry a version after a blank.
  className = className.substr(0, className.find(' '));
  return values;
}

char Values::SkipToValue() {
  while (m_at < m_data.size()) {
    const char c = m_data[m_at];
    if (IsSpace(c)) {
      ++m_at;
    } else if (c == '!') {  // a comment to the end of the line
      while (m_at < m_data.size() && m_data[m_at] != '\n' && m_data[m_at] != '\r') ++m_at;
    } else if (c == '[') {  // an index of the long form
      // An index that is never closed uses up the rest of the data, so the loop ends instead of
      // meeting the same "[" again.
      const std::size_t close = m_data.find(']', m_at);
      m_at = close == std::string::npos ? m_data.size() : close + 1;
    } else if (c == '"' || c == '<') {
      return c;
    } else if (StartsNumber(c)) {
      // Only a look ahead: m_at goes back to the start of the word, so that the caller reads the
      // number itself.
      const std::size_t start = m_at;
      const std::string_view word = TextWord();
      double ignored = 0.0;
      m_at = start;
      if (ParseWord(word, ignored)) return c;
      m_at = start + word.size();  // "-" or another word that is no number
    } else {
      TextWord();  // a name or "=" of the long form
    }
  }
  return '\0';
}

std::string_view Values::TextWord() {
  const std::size_t start = m_at;
  while (m_at < m_data.size() && !IsSpace(m_data[m_at])) ++m_at;
  return std::string_view(m_data).substr(start, m_at - start);
}

bool Values::Take(std::size_t count, std::string_view& bytes) {
  // m_at never exceeds the size, so this subtraction cannot wrap, as m_at + count could for a huge
  // count.
  if (m_data.size() - m_at < count) return false;
  bytes = std::string_view(m_data).substr(m_at, count);
  m_at += count;
  return true;
}

bool Values::Real(double& value) {
  if (m_binary) {
    std::string_view b;
    if (!Take(8, b)) return false;
    std::uint64_t bits = 0;
    // Shifting in from the most significant byte gives the same bits on any host: 3F F0 and six
    // zero bytes become 1.0.
    for (char c : b) bits = (bits << 8) | static_cast<unsigned char>(c);
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    value = std::isfinite(v) ? v : std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  const std::size_t start = m_at;
  const char c = SkipToValue();
  if (c == '\0' || c == '"' || c == '<') {
    m_at = start;
    return false;
  }
  return ParseWord(TextWord(), value);
}

bool Values::Integer(long long& value, int bytes) {
  if (m_binary) {
    std::string_view b;
    if (bytes < 1 || bytes > 8 || !Take(static_cast<std::size_t>(bytes), b)) return false;
    std::uint64_t bits = 0;
    for (char c : b) bits = (bits << 8) | static_cast<unsigned char>(c);
    const std::uint64_t sign = std::uint64_t{1} << (8 * bytes - 1);
    // Flipping the sign bit and subtracting its weight extends the sign: the two bytes FF FE give
    // 65534 ^ 32768 = 32766, and 32766 - 32768 = -2.
    value = static_cast<long long>(bits ^ sign) - static_cast<long long>(sign);
    return true;
  }
  const std::size_t start = m_at;
  double v = 0.0;
  // Below 9e15 a double holds every whole number exactly. The comparison is negated so that NaN,
  // the undefined value, is refused too.
  if (!Real(v) || !(std::fabs(v) < 9e15) || v != std::floor(v)) {
    m_at = start;
    return false;
  }
  value = static_cast<long long>(v);
  return true;
}

bool Values::Text(std::string& value) {
  if (m_binary) {
    // The length is consumed before the characters are known to be there, so the failures below
    // must return to this position.
    const std::size_t start = m_at;
    std::string_view b;
    if (!Take(2, b)) return false;
    std::size_t length = (static_cast<std::size_t>(static_cast<unsigned char>(b[0])) << 8) |
                         static_cast<unsigned char>(b[1]);
    std::string out;
    if (length != 0xFFFF) {
      if (!Take(length, b)) {
        m_at = start;
        return false;
      }
      for (char c : b) AppendUtf8(out, static_cast<unsigned char>(c));  // 8-bit: Latin-1
    } else {
      if (!Take(2, b)) {
        m_at = start;
        return false;
      }
      length = (static_cast<std::size_t>(static_cast<unsigned char>(b[0])) << 8) |
               static_cast<unsigned char>(b[1]);
      if (!Take(2 * length, b)) {
        m_at = start;
        return false;
      }
      // The big-endian byte-order mark put in front makes DecodedText read the units as UTF-16 in
      // the file's byte order.
      std::string units = "\xFE\xFF";
      units += b;
      std::string decoded;
      out = std::string(DecodedText(units, decoded));
    }
    value = std::move(out);
    return true;
  }
  const std::size_t start = m_at;
  if (SkipToValue() != '"') {
    m_at = start;
    return false;
  }
  std::string out;
  // Starts behind the opening quote. A doubled quote adds one quote and skips its twin; a single
  // one ends the string, so "a ""b""" gives a "b".
  for (std::size_t i = m_at + 1; i < m_data.size(); ++i) {
    if (m_data[i] != '"') {
      out += m_data[i];
    } else if (i + 1 < m_data.size() && m_data[i + 1] == '"') {
      out += '"';
      ++i;
    } else {
      m_at = i + 1;
      value = std::move(out);
      return true;
    }
  }
  m_at = start;  // a string that is never closed
  return false;
}

bool Values::Name(std::string& value) {
  if (!m_binary) return Text(value);
  const std::size_t start = m_at;
  std::string_view b;
  if (!Take(1, b)) return false;
  // The length is taken out of b before Take overwrites b with the name itself.
  if (!Take(static_cast<unsigned char>(b[0]), b)) {
    m_at = start;
    return false;
  }
  value = std::string(b);
  return true;
}

bool Values::Flag(bool& value) {
  if (m_binary) {
    std::string_view b;
    if (!Take(1, b)) return false;
    value = b[0] != 0;
    return true;
  }
  const std::size_t start = m_at;
  if (SkipToValue() != '<') {
    m_at = start;
    return false;
  }
  const std::string_view word = TextWord();
  if (word == "<exists>" || word == "<absent>") {
    value = word == "<exists>";
    return true;
  }
  m_at = start;
  return false;
}

}  // namespace formats::praat_values
