// An utterance made from known commands, as an f0_ascii text.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "extract/model/model.h"
#include "support/commands.h"
#include "support/f0_ascii.h"

namespace test_support {

inline extract::PhraseCommand Phrase(float t0, float ap, int n) { return Phrase(t0, ap, 0.02f, n); }

// A 4 s utterance: two phrases, five accents, leading and trailing silence, a pause of
// 0.5 s and a few short consonant gaps. Frames in [from, to) of `unvoiced` have no F0.
struct Utterance {
  int n = 400;
  float fb = 90.0f;
  std::vector<extract::PhraseCommand> phrases = {Phrase(-20, 0.45f, 400), Phrase(190, 0.35f, 400)};
  std::vector<extract::AccentCommand> accents = {Accent(45, 70, 0.35f), Accent(95, 125, 0.25f),
                                                 Accent(140, 160, 0.3f), Accent(235, 265, 0.4f),
                                                 Accent(300, 330, 0.2f)};
  std::vector<std::pair<int, int>> unvoiced = {
      {0, 30}, {82, 86}, {170, 220}, {285, 290}, {370, 400}};

  bool Voiced(int k) const {
    for (const auto& [from, to] : unvoiced)
      if (k >= from && k < to) return false;
    return true;
  }
  std::string F0Ascii() const {
    std::vector<float> p(n), a(n);
    extract::PhraseComponent(phrases, p);
    extract::AccentComponent(accents, a);
    std::string text;
    for (int k = 0; k < n; ++k)
      text += F0AsciiLine(Voiced(k) ? std::exp(std::log(fb) + p[k] + a[k]) : 0.0f);
    return text;
  }
};

// An utterance of about `seconds` seconds: phrases of 2.5 s between pauses of 0.5 s, each
// with a phrase command 0.3 s before it and accents of 0.2 s every 0.5 s; short unvoiced
// gaps of 40 ms; 0.3 s of silence at both ends.
inline Utterance LongUtterance(int seconds) {
  Utterance u;
  u.n = seconds * 100;
  u.phrases.clear();
  u.accents.clear();
  u.unvoiced = {{0, 30}, {u.n - 30, u.n}};
  int group = 0;
  for (int start = 30; start + 100 < u.n - 30; start += 300, ++group) {
    const int end = std::min(start + 250, u.n - 30);
    u.phrases.push_back(Phrase(static_cast<float>(start - 30), group % 2 ? 0.3f : 0.45f, u.n));
    for (int t1 = start + 10; t1 + 30 < end; t1 += 50)
      u.accents.push_back(Accent(static_cast<float>(t1), static_cast<float>(t1 + 20),
                                 (t1 / 50) % 2 ? 0.25f : 0.35f));
    for (int g = start + 37; g + 4 < end; g += 50) u.unvoiced.push_back({g, g + 4});
    if (end + 50 < u.n - 30) u.unvoiced.push_back({end, end + 50});
  }
  return u;
}

}  // namespace test_support

// The names the extraction tests use.
namespace extract::testing {
using test_support::LongUtterance;
using test_support::Phrase;
using test_support::Utterance;
}  // namespace extract::testing
