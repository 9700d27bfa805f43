/*
 * Builds indented JSON in one string as the calls come in. Values and keys first go through
 * BeforeValue, which decides on the comma and the line break from the stack of open levels and the
 * m_afterKey flag. Quote escapes names and strings, with Utf8Length finding the bytes to replace.
 * The caller has to pair each Begin with its End and give a Key before each value in an object.
 */
#include "formats/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace formats::json {
namespace {

// Length of the valid UTF-8 sequence at text[i], or 0 when it is none.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  std::size_t n = 0;
  // The smallest code that needs n bytes. Lower ones are overlong forms: C0 80 decodes to 0, below
  // 0x80, and is refused.
  unsigned int min = 0;
  unsigned int code = 0;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) {
    n = 2, min = 0x80, code = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3, min = 0x800, code = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4, min = 0x10000, code = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t n = Utf8Length(text, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Only one byte is passed over, so a cut sequence E2 82 before "a" gives two replacement
      // characters and the "a" survives.
      ++i;
      continue;
    }
    if (n > 1) {
      out.append(text.substr(i, n));
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
    i += n;
  }
  return out + "\"";
}

void Writer::Indent() {
  m_out += '\n';
  m_out.append(2 * m_levels.size(), ' ');
}

void Writer::BeforeValue() {
  // Key has already written the comma and the indent and counted the member, so its value follows
  // on the same line.
  if (m_afterKey) {
    m_afterKey = false;
    return;
  }
  if (m_levels.empty()) return;
  if (m_levels.back().members++ > 0) m_out += ',';
  Indent();
}

void Writer::BeginObject() {
  BeforeValue();
  m_out += '{';
  m_levels.push_back({false, 0});
}

void Writer::EndObject() {
  // Read before the level is popped, while the indent comes after, so the bracket lines up with
  // the line that opened it. An empty object stays "{}".
  const bool had = !m_levels.empty() && m_levels.back().members > 0;
  if (!m_levels.empty()) m_levels.pop_back();
  if (had) Indent();
  m_out += '}';
}

void Writer::BeginArray() {
  BeforeValue();
  m_out += '[';
  m_levels.push_back({true, 0});
}

void Writer::EndArray() {
  const bool had = !m_levels.empty() && m_levels.back().members > 0;
  if (!m_levels.empty()) m_levels.pop_back();
  if (had) Indent();
  m_out += ']';
}

void Writer::Key(std::string_view name) {
  BeforeValue();
  m_out += Quote(name) + ": ";
  m_afterKey = true;
}

void Writer::String(std::string_view text) {
  BeforeValue();
  m_out += Quote(text);
}

void Writer::Number(double value) {
  BeforeValue();
  if (!std::isfinite(value)) {
    m_out += "null";
    return;
  }
  // The shortest form of a double needs at most 24 characters, as in "-2.2250738585072014e-308".
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  m_out.append(buffer, ec == std::errc() ? end : buffer);
}

void Writer::Integer(long long value) {
  BeforeValue();
  m_out += std::to_string(value);
}

void Writer::Bool(bool value) {
  BeforeValue();
  m_out += value ? "true" : "false";
}

void Writer::Null() {
  BeforeValue();
  m_out += "null";
}

std::string Writer::Text() const { return m_levels.empty() ? m_out + "\n" : m_out; }

}  // namespace formats::json
