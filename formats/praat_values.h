// The values of a Praat object file in file order, for the readers of TextGrid and
// PitchTier files in any of the three forms Praat writes:
//  - text (long or short): after the strings "ooTextFile" and the class name, numbers,
//    quoted strings (a doubled quote stands for one; they may span lines) and the flags
//    <exists> and <absent>. The names, "=" signs, bracketed indices and "!" comments of
//    the long form are skipped, so that both text forms read alike. UTF-16 text with its
//    byte-order mark is decoded (text_encoding.h).
//  - binary: "ooBinaryFile", the class name after a length byte, then big-endian doubles
//    and integers, flags of one byte, strings of a 16-bit length and 8-bit characters or,
//    after the length 0xFFFF, of a 16-bit count of UTF-16 units.
// Each read fails (returns false, the value unchanged) at the end of the values or where
// the file holds a value of another kind.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace formats::praat_values {

class Values {
 public:
  // The values of the file in bytes, its class name ("TextGrid", "PitchTier", ...) in
  // className; nullopt when the bytes open as neither form.
  static std::optional<Values> Open(std::string_view bytes, std::string& className);

  bool Binary() const { return m_binary; }
  // A number; Praat's undefined value ("--undefined--", a non-finite double) gives NaN.
  bool Real(double& value);
  // A whole number, `bytes` wide in the binary form (1, 2 or 4).
  bool Integer(long long& value, int bytes);
  // A string in UTF-8.
  bool Text(std::string& value);
  // A name after a length byte in the binary form (the class of a TextGrid tier); a string
  // in the text form.
  bool Name(std::string& value);
  // <exists> (true) or <absent> (false); one byte in the binary form.
  bool Flag(bool& value);

 private:
  Values(std::string text, bool binary) : m_data(std::move(text)), m_binary(binary) {}

  // Text form: skips what is no value and returns the first character of the next one;
  // '\0' at the end.
  char SkipToValue();
  std::string_view TextWord();
  bool Take(std::size_t count, std::string_view& bytes);

  std::string m_data;  // the decoded text or the binary bytes after the class name
  bool m_binary = false;
  std::size_t m_at = 0;
};

}  // namespace formats::praat_values
