/*
 * Turns a file's bytes into UTF-8 according to the byte-order mark they start with. Only UTF-16
 * input is converted, unit by unit through AppendUtf8 into the caller's storage; otherwise the
 * result is a view into bytes itself. The caller must therefore keep both bytes and storage alive
 * and unchanged while using the result.
 */
#include "formats/text_encoding.h"

#include <cstddef>
#include <cstdint>

namespace formats {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void DecodeUtf16(std::string_view units, bool bigEndian, std::string& out) {
  const std::size_t count = units.size() / 2;
  const auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(units[2 * i]);
    const auto b = static_cast<unsigned char>(units[2 * i + 1]);
    return bigEndian ? (a << 8) | b : (b << 8) | a;
  };
  out.clear();
  // A 2-byte unit becomes at most 3 bytes of UTF-8 and a 4-byte pair becomes 4, so this holds the
  // longest result.
  out.reserve(units.size() + units.size() / 2);
  for (std::size_t i = 0; i < count; ++i) {
    const char32_t u = unit(i);
    if (IsHighSurrogate(u) && i + 1 < count && IsLowSurrogate(unit(i + 1))) {
      // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(u) && i + 1 < count) {
      // The unit after a broken pair is read alone: a surrogate there is broken too.
      AppendUtf8(out, kReplacement);
      const char32_t next = unit(++i);
      AppendUtf8(out, IsHighSurrogate(next) || IsLowSurrogate(next) ? kReplacement : next);
    } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
}

}  // namespace

std::string_view DecodedText(std::string_view bytes, std::string& storage) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return bytes.substr(3);
  if (bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xFF\xFE")) {
    DecodeUtf16(bytes.substr(2), bytes[0] == '\xFE', storage);
    return storage;
  }
  return bytes;
}

// The lead byte tells the length and each later byte takes 6 bits: U+00E9 becomes C3 A9.
// Surrogates aren't checked here; DecodeUtf16 replaces them before calling.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace formats
