// The text of a file as the readers see it: UTF-8 (or 8-bit) bytes. A UTF-8 byte-order
// mark is dropped; UTF-16 text with its byte-order mark (as Praat writes files with
// non-ASCII text) is decoded to UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace formats {

// bytes without a UTF-8 byte-order mark, or, for UTF-16 (little or big endian, told by its
// byte-order mark), the text decoded into storage. A lone surrogate becomes U+FFFD; an odd
// last byte is dropped. Other bytes are left as they are.
std::string_view DecodedText(std::string_view bytes, std::string& storage);

// Appends the UTF-8 bytes of the code point c to out.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace formats
