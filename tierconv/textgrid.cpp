#include "tierconv/textgrid.h"

#include "base/files.h"
#include "base/paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <streambuf>

namespace tierconv {
namespace {

// Longest line kept; the rest of a longer line is read and dropped, so a runaway line
// costs no memory and the line structure stays intact.
constexpr std::size_t kMaxLineBytes = 1 << 16;

// Every line counts, whatever its end (LF, CRLF or CR). UTF-16 text (with its byte-order
// mark) is decoded to UTF-8 on the way.
class LineReader {
 public:
  explicit LineReader(std::istream& in) : buf_(in.rdbuf()) { DetectEncoding(); }

  // Reads the next line without its end into `line`; false at the end of the input.
  bool Next(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
      const long c = NextCodePoint();
      if (c < 0) return any;
      any = true;
      if (c == '\n') return true;
      if (c == '\r') {
        if (PeekCodePoint() == '\n') NextCodePoint();
        return true;
      }
      Append(line, c);
    }
  }

 private:
  enum class Encoding { kBytes, kUtf16Le, kUtf16Be };

  void DetectEncoding() {
    if (buf_ == nullptr) return;
    const int b0 = buf_->sgetc();
    if (b0 == 0xEF || b0 == 0xFE || b0 == 0xFF) {
      unsigned char head[3] = {0, 0, 0};
      const std::streamsize n = buf_->sgetn(reinterpret_cast<char*>(head), 3);
      std::size_t used = 0;
      if (n >= 2 && head[0] == 0xFE && head[1] == 0xFF) {
        encoding_ = Encoding::kUtf16Be;
        used = 2;
      } else if (n >= 2 && head[0] == 0xFF && head[1] == 0xFE) {
        encoding_ = Encoding::kUtf16Le;
        used = 2;
      } else if (n == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        used = 3;
      }
      for (std::streamsize i = static_cast<std::streamsize>(used); i < n; ++i) {
        pending_[pendingCount_++] = head[i];
      }
    }
  }

  int GetByte() {
    if (pendingPos_ < pendingCount_) return pending_[pendingPos_++];
    if (buf_ == nullptr) return -1;
    const int c = buf_->sbumpc();
    return c == std::char_traits<char>::eof() ? -1 : static_cast<unsigned char>(c);
  }

  long GetUnit() {
    if (encoding_ == Encoding::kBytes) return GetByte();
    const int a = GetByte();
    if (a < 0) return -1;
    const int b = GetByte();
    if (b < 0) return -1;  // odd trailing byte
    return encoding_ == Encoding::kUtf16Be ? (a << 8) | b : (b << 8) | a;
  }

  long DecodeNext() {
    const long u = GetUnit();
    if (u < 0 || encoding_ == Encoding::kBytes) return u;
    if (u >= 0xD800 && u <= 0xDBFF) {
      const long lo = GetUnit();
      if (lo >= 0xDC00 && lo <= 0xDFFF) return 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
      if (lo >= 0) heldBack_ = lo;
      return 0xFFFD;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) return 0xFFFD;
    return u;
  }

  long NextCodePoint() {
    if (peeked_ != kNone) {
      const long c = peeked_;
      peeked_ = kNone;
      return c;
    }
    if (heldBack_ != kNone) {
      const long u = heldBack_;
      heldBack_ = kNone;
      if (u >= 0xD800 && u <= 0xDFFF) return 0xFFFD;
      return u;
    }
    return DecodeNext();
  }

  long PeekCodePoint() {
    if (peeked_ == kNone) peeked_ = NextCodePoint();
    return peeked_;
  }

  void Append(std::string& line, long c) const {
    char bytes[4];
    std::size_t n = 0;
    if (encoding_ == Encoding::kBytes || c < 0x80) {
      bytes[n++] = static_cast<char>(c);
    } else if (c < 0x800) {
      bytes[n++] = static_cast<char>(0xC0 | (c >> 6));
      bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      bytes[n++] = static_cast<char>(0xE0 | (c >> 12));
      bytes[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      bytes[n++] = static_cast<char>(0xF0 | (c >> 18));
      bytes[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      bytes[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    if (line.size() + n <= kMaxLineBytes) line.append(bytes, n);
  }

  static constexpr long kNone = -2;
  std::streambuf* buf_;
  Encoding encoding_ = Encoding::kBytes;
  unsigned char pending_[3] = {0, 0, 0};
  std::size_t pendingCount_ = 0;
  std::size_t pendingPos_ = 0;
  long peeked_ = kNone;
  long heldBack_ = kNone;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// The n-th (0-based) blank-separated token of a line; empty when there is none.
std::string_view Token(std::string_view line, int n) {
  std::size_t pos = 0;
  for (int i = 0;; ++i) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos == line.size()) return {};
    std::size_t end = pos;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    if (i == n) return line.substr(pos, end - pos);
    pos = end;
  }
}

// Leading decimal integer of a token, clamped to the int range; 0 when there is none.
int ParseCount(std::string_view token) {
  long long value = 0;
  const char* first = token.data();
  const char* last = token.data() + token.size();
  if (first != last && *first == '+') ++first;
  const auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec == std::errc::result_out_of_range) {
    return (first != last && *first == '-') ? INT_MIN : INT_MAX;
  }
  if (ec != std::errc() || ptr == first) return 0;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Leading number of a token in single precision; `value` stays as it was when there is
// none.
void ParseSeconds(std::string_view token, float& value) {
  const char* first = token.data();
  const char* last = token.data() + token.size();
  if (first != last && *first == '+') ++first;
  float parsed = 0.0f;
  const auto [ptr, ec] = std::from_chars(first, last, parsed, std::chars_format::general);
  if (ec == std::errc() && ptr != first) value = parsed;
}

// Text between the first double quote and the next one (or the end of the line), blanks
// turned into '_'. False when the line holds no double quote.
bool ExtractLabel(std::string_view line, std::string& label) {
  const std::size_t open = line.find('"');
  if (open == std::string_view::npos) return false;
  const std::size_t close = line.find('"', open + 1);
  label.assign(line.substr(
      open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
  for (char& c : label) {
    if (c == ' ') c = '_';
  }
  return true;
}

const std::string& ShownLabel(const std::string& label) {
  static const std::string kEmpty = "#";
  return label.empty() ? kEmpty : label;
}

}  // namespace

std::string FormatFixed6(double value) {
  char buf[400];
  const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
  if (ec != std::errc()) return "nan";
  return std::string(buf, ptr);
}

TierReadResult ReadIntervalTier(std::istream& in, int tierNumber) {
  TierReadResult result;
  LineReader reader(in);
  std::string line;
  int counter = 1;
  while (reader.Next(line)) {
    if (line.find("intervals: size =") == std::string::npos) continue;
    if (counter == tierNumber) {
      result.found = true;
      result.announced = ParseCount(Token(line, 3));
      break;
    }
    ++counter;
  }
  if (!result.found) return result;

  std::string label;
  float xmin = 0.0f;
  float xmax = 0.0f;
  for (int i = 0; i < result.announced; ++i) {
    std::string header, minLine, maxLine, textLine;
    if (!reader.Next(header) || !reader.Next(minLine) || !reader.Next(maxLine) ||
        !reader.Next(textLine)) {
      break;
    }
    ParseSeconds(Token(minLine, 2), xmin);
    ParseSeconds(Token(maxLine, 2), xmax);
    ExtractLabel(textLine, label);
    result.intervals.push_back({xmin, xmax, label});
  }
  return result;
}

std::optional<std::string> LabelPathFor(std::string_view textGridPath) {
  if (!base::ExtensionDot(textGridPath, base::DotRule::kAnyDot)) return std::nullopt;
  const bool isTextGrid = textGridPath.find("TextGrid") != std::string_view::npos;
  return base::WithExtension(textGridPath, isTextGrid ? "lab" : "TextGrid",
                             base::DotRule::kAnyDot);
}

void WriteLabelFile(std::ostream& out, const std::vector<Interval>& intervals) {
  out << "separator ;\nfields 1\n#\n";
  for (const Interval& iv : intervals) {
    out << FormatFixed6(iv.xmax) << " 26 " << ShownLabel(iv.label) << '\n';
  }
}

ConvertResult ConvertTextGrid(const std::string& path, int tierNumber, std::ostream* echo) {
  ConvertResult result;
  const std::optional<std::string> out = LabelPathFor(path);
  if (!out) {
    result.status = ConvertStatus::kNoExtension;
    result.message = path + ": no extension to replace";
    return result;
  }
  result.outputPath = *out;
  std::error_code ec;
  if (*out == path || std::filesystem::equivalent(path, *out, ec)) {
    result.status = ConvertStatus::kOutputIsInput;
    result.message = path + ": the label file would replace the input itself";
    return result;
  }
  if (echo != nullptr) {
    *echo << "in: " << path << " out: " << *out << " tier_number: " << tierNumber << '\n';
  }

  std::ifstream in(path, std::ios::binary);
  if (std::filesystem::is_directory(path, ec)) {
    result.status = ConvertStatus::kCannotOpenInput;
    result.message = path + ": is a folder";
    return result;
  }
  if (!in) {
    result.status = ConvertStatus::kCannotOpenInput;
    result.message = path + ": cannot open: " + std::strerror(errno);
    return result;
  }
  result.tier = ReadIntervalTier(in, tierNumber);
  if (echo != nullptr) {
    if (result.tier.found) *echo << result.tier.announced << " intervals\n";
    for (const Interval& iv : result.tier.intervals) {
      *echo << FormatFixed6(iv.xmin) << ' ' << FormatFixed6(iv.xmax) << ' ' << ShownLabel(iv.label)
            << '\n';
    }
  }

  std::ostringstream content;
  WriteLabelFile(content, result.tier.intervals);
  const base::Status written = base::ReplaceFile(*out, content.str());
  if (!written.ok()) {
    result.status = ConvertStatus::kCannotWriteOutput;
    result.message = *out + ": cannot write: " + written.cause();
  }
  return result;
}

int TextGridToLab(const std::string& path) {
  return ConvertTextGrid(path, 1, nullptr).status == ConvertStatus::kWritten ? 1 : 0;
}

}  // namespace tierconv
