// The editor's text readers read whole files (base::ReadWholeFile) and scan tokens with
// line numbers (base::TokenStream).
#pragma once

#include <string>
#include <string_view>

#include "base/files.h"
#include "base/line_scanner.h"

namespace editor {

using base::kMaxTextFileBytes;
using base::TokenStream;

// Reads the file at path into text. Returns an empty text on success, otherwise the
// reader's message ("Cannot open <path>: <reason>" or "... is too large").
inline std::string ReadTextFile(const std::string& path, std::string& text) {
  base::Result<std::string> read = base::ReadWholeFile(path);
  if (!read.ok()) {
    text.clear();
    return read.message();
  }
  text = std::move(read).value();
  return {};
}

// The token shortened for a message: at most 20 characters, control bytes as '?'.
inline std::string QuoteToken(std::string_view token) { return base::QuoteForMessage(token); }

}  // namespace editor
