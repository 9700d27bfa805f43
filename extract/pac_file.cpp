#include "extract/pac_file.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "extract/replace_file.h"

namespace extract {

namespace {

// Lines 11-20 of the layout, between the Fb line and the first command line.
constexpr int kLinesAfterFb = 10;
// Longest number token taken from a PAC file.
constexpr int kMaxToken = 64;
// Longest line kept from a PAC file; the rest of a longer line is skipped.
constexpr int kMaxLine = 4096;

// Reads a PAC file character by character, keeping track of the line for messages.
class PacScanner {
 public:
  explicit PacScanner(std::FILE* f) : f_(f) {}

  int line() const { return line_; }

  // The rest of the current line (at most kMaxLine characters kept); false at the end.
  bool ReadLine(std::string& text) {
    text.clear();
    int c = Get();
    if (c == EOF) return false;
    while (c != EOF && c != '\n') {
      if (text.size() < kMaxLine) text.push_back(static_cast<char>(c));
      c = Get();
    }
    return true;
  }

  void SkipSpace() {
    int c = Get();
    while (c != EOF && std::isspace(c)) c = Get();
    Unget(c);
  }

  // The next blank-separated token, without skipping line ends before it; empty when the
  // token is longer than any number.
  std::string Token() {
    std::string t;
    bool too_long = false;
    int c = Get();
    while (c != EOF && !std::isspace(c)) {
      if (t.size() < kMaxToken)
        t.push_back(static_cast<char>(c));
      else
        too_long = true;
      c = Get();
    }
    Unget(c);
    if (too_long) t.clear();
    return t;
  }

 private:
  int Get() {
    const int c = std::getc(f_);
    if (c == '\n') ++line_;
    return c;
  }
  void Unget(int c) {
    if (c == EOF) return;
    if (c == '\n') --line_;
    std::ungetc(c, f_);
  }

  std::FILE* f_;
  int line_ = 1;
};

std::optional<long> ParseCount(const std::string& t) {
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(t.c_str(), &end, 10);
  if (*end != '\0' || errno != 0 || v < 0 || v > std::numeric_limits<int>::max())
    return std::nullopt;
  return v;
}

std::optional<float> ParseNumber(const char* s, const char** rest) {
  char* end = nullptr;
  const float v = std::strtof(s, &end);
  if (end == s || !std::isfinite(v)) return std::nullopt;
  *rest = end;
  return v;
}

// Four finite numbers and nothing else on the line.
bool ParseCommandLine(const std::string& line, float v[4]) {
  const char* p = line.c_str();
  for (int i = 0; i < 4; ++i) {
    const std::optional<float> x = ParseNumber(p, &p);
    if (!x) return false;
    v[i] = *x;
  }
  while (*p != '\0') {
    if (!std::isspace(static_cast<unsigned char>(*p))) return false;
    ++p;
  }
  return true;
}

struct PacContents {
  std::vector<PhraseCommand> phrases;
  std::vector<AccentCommand> accents;
  float ln_fb = 0.0f;
};

// Parses the layout; on a fault returns the line and what was expected.
bool ParsePac(std::FILE* f, PacContents& pac, const RunIo& io, bool earlier_zero_rule,
              int& bad_line, const char*& expected) {
  PacScanner in(f);
  std::string text;
  const auto fail = [&](const char* what) {
    bad_line = in.line();
    expected = what;
    return false;
  };
  if (!in.ReadLine(text)) return fail("expected the name line");
  long counts[3] = {};
  const char* count_names[3] = {"expected the number of frames",
                                "expected the number of phrase commands",
                                "expected the number of accent commands"};
  for (int i = 0; i < 3; ++i) {
    in.SkipSpace();
    const std::optional<long> v = ParseCount(in.Token());
    if (!v) return fail(count_names[i]);
    counts[i] = *v;
  }
  const long n_phrases = counts[1];
  const long n_accents = counts[2];
  std::fprintf(io.out, "input pac: acc %li phr %li\n", n_accents, n_phrases);

  in.SkipSpace();
  const std::string fb_text = in.Token();
  const char* rest = nullptr;
  const std::optional<float> fb = ParseNumber(fb_text.c_str(), &rest);
  if (!fb || *rest != '\0' || *fb <= 0.0f) return fail("expected Fb in Hz, above 0");
  pac.ln_fb = std::log(*fb);
  in.SkipSpace();
  for (int i = 0; i < kLinesAfterFb; ++i) {
    if (!in.ReadLine(text)) return fail("the file ends before the first command");
  }

  // Commands are read one line at a time, so the memory taken follows the file, whatever
  // the counts claim.
  constexpr long kReserve = 1024;
  pac.phrases.reserve(static_cast<std::size_t>(std::min(n_phrases, kReserve)));
  pac.accents.reserve(static_cast<std::size_t>(std::min(n_accents, kReserve)));
  float v[4];
  for (long i = 0; i < n_phrases + n_accents; ++i) {
    if (!in.ReadLine(text)) return fail("the file ends before the last command");
    if (!ParseCommandLine(text, v)) {
      bad_line = in.line() - 1;
      expected = "expected four numbers";
      return false;
    }
    // Times become frames; a time beyond the range of a float is no time.
    if (!std::isfinite(v[0] * 100.0f) || !std::isfinite(v[1] * 100.0f)) {
      bad_line = in.line() - 1;
      expected = "a time out of range";
      return false;
    }
    if (i < n_phrases) {
      PhraseCommand p;
      p.T0 = v[0] * 100.0f;
      p.T0e = v[1] * 100.0f;
      p.Ap = v[2];
      p.alpha = v[3] / 100.0f;
      pac.phrases.push_back(p);
    } else {
      AccentCommand a;
      a.T1 = v[0] * 100.0f;
      a.T2 = v[1] * 100.0f;
      a.Aa = v[2];
      // The earlier build reads an amplitude of exactly 0 as negative.
      if (earlier_zero_rule)
        a.pol = a.Aa > 0.0f ? 1 : -1;
      else
        a.pol = a.Aa >= 0.0f ? 1 : -1;
      a.beta = v[3] / 100.0f;
      pac.accents.push_back(a);
    }
  }
  return true;
}

}  // namespace

std::string PacPath(const std::string& name) { return name + ".PAC"; }

int WritePac(std::span<const PhraseCommand> phrases, std::span<const AccentCommand> accents,
             float ln_fb, const std::string& name, int n_frames, int /*stage*/,
             const RunIo& io) {
  const int count = static_cast<int>(phrases.size() + accents.size());
  if (count == 0) {
    std::fprintf(io.err, "*** warning : number of command is zero.\n");
    return 0;
  }
  ReplacingFile file(PacPath(name));
  std::FILE* f = file.file();
  if (f == nullptr) {
    std::fprintf(io.err, "*** error : PAC-file open error.\n");
    return 0;
  }
  std::fprintf(f, "%s\n", name.c_str());
  for (int i = 0; i < 5; ++i) std::fputs("\n", f);
  std::fprintf(f, "%i\n%i\n%i\n", n_frames, static_cast<int>(phrases.size()),
               static_cast<int>(accents.size()));
  std::fprintf(f, "%f\n", std::exp(ln_fb));
  std::fputs("0.01\n0.0\n0\n", f);
  for (int i = 0; i < 7; ++i) std::fputs("\n", f);
  for (const PhraseCommand& p : phrases)
    std::fprintf(f, "%7.4f %7.4f %7.4f %7.4f\n", p.T0 / 100.0f, p.T0e / 100.0f, p.Ap,
                 p.alpha * 100.0f);
  for (const AccentCommand& a : accents)
    std::fprintf(f, "%7.4f %7.4f %7.4f %7.4f\n", a.T1 / 100.0f, a.T2 / 100.0f, a.Aa,
                 a.beta * 100.0f);
  if (!file.Commit()) {
    std::fprintf(io.err, "*** error : PAC-file open error.\n");
    return 0;
  }
  return count;
}

int ReadPac(std::vector<PhraseCommand>& phrases, std::vector<AccentCommand>& accents, float& ln_fb,
            const std::string& name, const RunIo& io, bool* file_read, bool earlier_zero_rule) {
  if (file_read != nullptr) *file_read = false;
  const std::string path = PacPath(name);
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) {
    std::fprintf(io.out, "*** error : PAC-file open error.\n");
    return 0;
  }
  PacContents pac;
  int bad_line = 0;
  const char* expected = "";
  const bool ok = ParsePac(f, pac, io, earlier_zero_rule, bad_line, expected);
  std::fclose(f);
  if (!ok) {
    std::fprintf(io.err, "*** error : PAC-file %s line %i: %s.\n", path.c_str(), bad_line,
                 expected);
    return 0;
  }
  if (file_read != nullptr) *file_read = true;
  phrases = std::move(pac.phrases);
  accents = std::move(pac.accents);
  ln_fb = pac.ln_fb;
  const int count = static_cast<int>(phrases.size() + accents.size());
  if (count == 0) std::fprintf(io.err, "*** warning : number of commands is zero.\n");
  return count;
}

}  // namespace extract
