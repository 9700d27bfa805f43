// Small helpers shared by the editor's text readers: bounded whole-file reads and a
// white-space token stream that knows its line numbers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace editor {

// Largest text file the editor reads whole; far above any PAC, CSV, label or Pitch
// file of a recording.
inline constexpr std::size_t kMaxTextFileBytes = std::size_t{256} << 20;

// Reads the file at path into text. Returns an empty text on success, otherwise a
// message ("Cannot open <path>: <reason>" or "... is too large").
std::string ReadTextFile(const std::string& path, std::string& text);

class TokenStream {
 public:
  explicit TokenStream(std::string_view text, int firstLine = 1)
      : m_text(text), m_line(firstLine) {}

  // The next token (a run of characters other than blank, tab, CR, LF, VT, FF), or
  // an empty view at the end. lastLine() is then the line the token stands on.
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

// The token shortened for a message: at most 20 characters, control bytes as '?'.
std::string QuoteToken(std::string_view token);

}  // namespace editor
