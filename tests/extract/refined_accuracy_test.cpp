// How well the three modes find known commands in synthetic contours: the refined mode
// ahead of the default mode, Contura ahead on contours with falls (negative accents).
//
// Matching, one to one and closest pairs first: a phrase command when its T0 lies within
// 15 frames of the true one; an accent command when T1 and T2 both lie within 10 frames
// and the amplitudes have the same sign. Fit: RMS of the model against ln F0 over the
// voiced frames, in semitones. The same rules as scripts/eval_extraction.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "extract/contour_input.h"
#include "extract/model/model.h"
#include "extract/pac_file.h"
#include "support/capture.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace extract {
namespace {

namespace fs = std::filesystem;
using testing::RunProgram;
using testing::TempDir;

const fs::path kData = fs::path(TEST_DATA_DIR) / "extract" / "refined";
constexpr double kSemitones = 12.0 / 0.69314718055994531;

struct Mode {
  const char* label;
  const char* program;
  std::vector<std::string> options;
};
const Mode kDefault{"default", "Conturon", {}};
const Mode kRefined{"refined", "Conturon", {"--refined"}};
const Mode kContura{"Contura", "Contura", {}};

struct Commands {
  std::vector<PhraseCommand> phrases;
  std::vector<AccentCommand> accents;
  float ln_fb = 0.0f;
};

Commands ReadCommands(const std::string& name) {
  testing::CapturedIo io;
  Commands c;
  EXPECT_GT(ReadPac(c.phrases, c.accents, c.ln_fb, name, io.io()), 0) << name;
  return c;
}

// Matches found to true items one to one, closest pairs first; dist < 0: no match.
template <class T, class Dist>
int CountMatches(const std::vector<T>& found, const std::vector<T>& truth, Dist dist) {
  std::vector<std::tuple<float, int, int>> pairs;
  for (int i = 0; i < static_cast<int>(found.size()); ++i)
    for (int j = 0; j < static_cast<int>(truth.size()); ++j) {
      const float d = dist(found[i], truth[j]);
      if (d >= 0.0f) pairs.emplace_back(d, i, j);
    }
  std::sort(pairs.begin(), pairs.end());
  std::vector<char> used_f(found.size()), used_t(truth.size());
  int matches = 0;
  for (const auto& [d, i, j] : pairs) {
    if (used_f[i] || used_t[j]) continue;
    used_f[i] = used_t[j] = 1;
    ++matches;
  }
  return matches;
}

struct Counts {
  int matched = 0, found = 0, truth = 0;
  void Add(int m, int f, int t) {
    matched += m;
    found += f;
    truth += t;
  }
  double F1() const { return found + truth ? 2.0 * matched / (found + truth) : 1.0; }
};

struct Score {
  Counts phrase, accent, falls;
  double fit = 0.0;       // mean RMS over the files, semitones
  double fb_error = 0.0;  // mean |ln Fb - ln Fb true| over the files, semitones
  float weakest = 1.0f;   // the smallest |Aa| found
};

float PhraseDistance(const PhraseCommand& f, const PhraseCommand& t) {
  const float d = std::fabs(f.T0 - t.T0);
  return d <= 15.0f ? d : -1.0f;
}

float AccentDistance(const AccentCommand& f, const AccentCommand& t) {
  if ((f.Aa < 0.0f) != (t.Aa < 0.0f)) return -1.0f;
  const float d = std::max(std::fabs(f.T1 - t.T1), std::fabs(f.T2 - t.T2));
  return d <= 10.0f ? d : -1.0f;
}

std::vector<AccentCommand> Falls(const std::vector<AccentCommand>& accents) {
  std::vector<AccentCommand> falls;
  for (const AccentCommand& a : accents)
    if (a.Aa < 0.0f) falls.push_back(a);
  return falls;
}

// RMS in semitones of the found model against the voiced frames of the contour at path.
double FitSemitones(const Commands& found, const fs::path& path) {
  std::vector<F0Rec> f0;
  testing::CapturedIo io;
  EXPECT_EQ(ReadF0Ascii(path.string(), f0, io.io()), F0ReadStatus::kRead);
  std::vector<float> phr(f0.size()), acc(f0.size());
  PhraseComponent(found.phrases, phr);
  AccentComponent(found.accents, acc);
  double sum = 0.0;
  int n = 0;
  for (std::size_t k = 0; k < f0.size(); ++k) {
    if (f0[k].voicing == 0.0f || f0[k].f0 <= 0.0f) continue;
    const double d = std::log(f0[k].f0) - (found.ln_fb + phr[k] + acc[k]);
    sum += d * d;
    ++n;
  }
  return kSemitones * std::sqrt(sum / std::max(n, 1));
}

// Runs the mode on each contour and scores its PAC file against the true commands.
Score Evaluate(const Mode& mode, const std::vector<std::string>& names) {
  Score score;
  for (const std::string& name : names) {
    SCOPED_TRACE(std::string(mode.label) + " " + name);
    TempDir dir;
    fs::copy_file(kData / (name + ".f0_ascii"), dir.path() / (name + ".f0_ascii"));
    fs::copy_file(fs::path(PROJECT_SOURCE_DIR) / "extract" / "accent1Hz.fir",
                  dir.path() / "accent1Hz.fir");
    std::vector<std::string> args = mode.options;
    for (const char* a : {"0", "4", "0.000001", "auto", "2"}) args.push_back(a);
    args.insert(args.begin() + static_cast<long>(mode.options.size()), name + ".f0_ascii");
    const auto run = RunProgram(std::string(BUILD_ROOT_DIR) + "/extract/" + mode.program, args,
                                dir.path().string());
    EXPECT_EQ(run.status, 0);
    const Commands found = ReadCommands(dir.File(name));
    const Commands truth = ReadCommands((kData / (name + "_true")).string());
    score.phrase.Add(CountMatches(found.phrases, truth.phrases, PhraseDistance),
                     static_cast<int>(found.phrases.size()),
                     static_cast<int>(truth.phrases.size()));
    score.accent.Add(CountMatches(found.accents, truth.accents, AccentDistance),
                     static_cast<int>(found.accents.size()),
                     static_cast<int>(truth.accents.size()));
    for (const AccentCommand& a : found.accents)
      score.weakest = std::min(score.weakest, std::fabs(a.Aa));
    const auto found_falls = Falls(found.accents), true_falls = Falls(truth.accents);
    score.falls.Add(CountMatches(found_falls, true_falls, AccentDistance),
                    static_cast<int>(found_falls.size()), static_cast<int>(true_falls.size()));

    score.fit +=
        FitSemitones(found, kData / (name + ".f0_ascii")) / static_cast<double>(names.size());
    score.fb_error +=
        kSemitones * std::fabs(found.ln_fb - truth.ln_fb) / static_cast<double>(names.size());
  }
  std::printf("%-9s phrase F1 %.3f accent F1 %.3f falls F1 %.3f fit %.3f st\n", mode.label,
              score.phrase.F1(), score.accent.F1(), score.falls.F1(), score.fit);
  return score;
}

const std::vector<std::string> kPlain = {"plain1", "plain2", "plain3", "plain4"};
const std::vector<std::string> kWithFalls = {"falls1", "falls2", "falls3"};

TEST(RefinedAccuracy, RefinedModeAheadOfTheDefaultMode) {
  const Score plain = Evaluate(kDefault, kPlain);
  const Score refined = Evaluate(kRefined, kPlain);
  EXPECT_GT(refined.phrase.F1(), plain.phrase.F1());
  EXPECT_GT(refined.accent.F1(), plain.accent.F1());
  EXPECT_LT(refined.fit, plain.fit);
  EXPECT_EQ(refined.falls.found, 0);
}

TEST(RefinedAccuracy, ConturaAheadOnContoursWithFalls) {
  const Score plain = Evaluate(kDefault, kWithFalls);
  const Score refined = Evaluate(kRefined, kWithFalls);
  const Score contura = Evaluate(kContura, kWithFalls);
  for (const Score* other : {&plain, &refined}) {
    EXPECT_GT(contura.accent.F1(), other->accent.F1());
    EXPECT_LT(contura.fit, other->fit);
  }
  EXPECT_GT(contura.falls.matched, 0);
  EXPECT_GE(contura.falls.matched * 2, contura.falls.found);  // at least half are real falls
}

// An espeak-ng recording whose melody Praat replaced (scripts/eval_voices.py): the second
// phrase starts after 0.35 s without voicing, too short for a pause. The refined mode
// used to put its command 0.34 s too early; the onset search places it before the onset.
TEST(RefinedAccuracy, PhraseCommandLeadsTheOnsetAfterAShortGap) {
  const Score refined = Evaluate(kRefined, {"onset_gap"});
  EXPECT_EQ(refined.phrase.truth, 2);
  EXPECT_EQ(refined.phrase.matched, 2);
  EXPECT_EQ(refined.phrase.found, 2);
}

// Espeak-ng recordings with Praat's melody, as above, each with a phrase command too many
// in the fit: "late_phrase" one 0.16 s before the end of the utterance, whose rise an
// accent explains as well; "coincident_phrases" two at the same time, which share the
// amplitude of the one true command; "offset_phrase" a weak one in the middle of the
// utterance, far from any voicing onset. Both modes keep the true number of phrase
// commands.
TEST(RefinedAccuracy, NoPhraseCommandBeyondTheTrueOnes) {
  struct Case {
    const char* name;
    int phrases;
  };
  for (const Case& c :
       {Case{"late_phrase", 1}, Case{"coincident_phrases", 2}, Case{"offset_phrase", 1}}) {
    for (const Mode* mode : {&kRefined, &kContura}) {
      SCOPED_TRACE(std::string(c.name) + " " + mode->label);
      const Score score = Evaluate(*mode, {c.name});
      EXPECT_EQ(score.phrase.truth, c.phrases);
      EXPECT_EQ(score.phrase.found, c.phrases);
    }
  }
}

// A long weak accent (400 ms, Aa 0.08: index 1.37, beyond the refined bound of 1.25)
// between two strong ones. The refined mode used to remove it for its index alone; the fit
// without it is clearly worse, so it stays, in both modes.
TEST(RefinedAccuracy, KeepsALongWeakAccentTheFitNeeds) {
  for (const Mode* mode : {&kRefined, &kContura}) {
    SCOPED_TRACE(mode->label);
    const Score score = Evaluate(*mode, {"long_weak_accent"});
    EXPECT_EQ(score.accent.truth, 3);
    EXPECT_EQ(score.accent.matched, 3);
    if (mode == &kRefined) {
      EXPECT_EQ(score.accent.found, 3);
    }
  }
}

// Synthetic contours (scripts/synth_contour.py) where the fit first covers true accents
// with long weak ones. "hidden_short_accents": a weak accent of 0.9 s over the accent at
// 3.0 s, and the weak second part of a split over the one at 4.2 s; the refined mode
// removed both and kept nothing in their place. "weak_accent_before_the_first": a weak
// accent over the first 0.4 s takes up what the first phrase command lacks, and the
// refined mode kept it for the fit. Accents added where the contour stays above the model
// after a removal replace the weak ones; the refined mode finds the true accents and no
// other.
TEST(RefinedAccuracy, ShortAccentsTakeThePlaceOfWeakLongOnes) {
  struct Case {
    const char* name;
    int accents;
  };
  for (const Case& c :
       {Case{"hidden_short_accents", 6}, Case{"weak_accent_before_the_first", 11}}) {
    SCOPED_TRACE(c.name);
    const Score score = Evaluate(kRefined, {c.name});
    EXPECT_EQ(score.accent.truth, c.accents);
    EXPECT_EQ(score.accent.matched, c.accents);
    EXPECT_EQ(score.accent.found, c.accents);
  }
}

// An espeak-ng recording whose melody Praat replaced (scripts/eval_voices.py), without
// falls: weak rises (Aa 0.10-0.12 at 0.44, 1.16 and 3.42 s) between strong ones. The first
// search for stretches above the model never proposed two of them, and Contura read the
// rest with a base 0.95 semitones off; proposed late from a lower start and kept by the
// criterion, every accent is found and no other.
TEST(RefinedAccuracy, WeakRisesBetweenStrongOnesFound) {
  for (const Mode* mode : {&kRefined, &kContura}) {
    SCOPED_TRACE(mode->label);
    const Score score = Evaluate(*mode, {"weak_rises_between_strong"});
    EXPECT_EQ(score.accent.truth, 10);
    EXPECT_EQ(score.accent.found, 10);
    EXPECT_EQ(score.accent.matched, 10);
    EXPECT_LT(score.fb_error, 0.5);
  }
}

// Contura on a fixture with `phrases` phrase commands and `falls` falls: each of them found
// where it belongs, as many accents as there are, at most one of them out of place.
void ExpectEveryFallFound(const char* fixture, int phrases, int falls) {
  const Score contura = Evaluate(kContura, {fixture});
  EXPECT_EQ(contura.phrase.truth, phrases);
  EXPECT_EQ(contura.phrase.found, phrases);
  EXPECT_EQ(contura.phrase.matched, phrases);
  EXPECT_EQ(contura.falls.truth, falls);
  EXPECT_EQ(contura.falls.found, falls);
  EXPECT_EQ(contura.falls.matched, falls);
  EXPECT_EQ(contura.accent.found, contura.accent.truth);
  EXPECT_GE(contura.accent.matched, contura.accent.truth - 1);
}

// An espeak-ng recording whose melody Praat replaced (scripts/eval_voices.py), with four
// falls. Contura used to put the base 1.9 semitones low and read the fall at 4 s as a
// rise on each side of it, with a second phrase command to lift the level; read from the
// level the contour dwells at, each fall is one negative command.
TEST(RefinedAccuracy, ConturaReadsAFallBetweenRisesAsOneFall) {
  ExpectEveryFallFound("fall_between_rises", 1, 4);
}

// An espeak-ng recording whose melody Praat replaced (scripts/eval_voices.py), its voicing
// starting with two falls. Contura used to put the first phrase command half a second
// before the voicing, its response lifting the onset in place of the falls, and read the
// falls as rises; held in the lead window before the first voiced frame, the command
// leaves the onset to the falls.
TEST(RefinedAccuracy, ConturaFindsFallsAtTheVoicingOnset) {
  ExpectEveryFallFound("fall_at_voicing_onset", 2, 7);
}

// An espeak-ng recording whose melody Praat replaced (scripts/eval_voices.py), without
// falls, its second phrase command before the voicing after a pause (1.9 to 2.25 s).
// Contura's first reading had no command there, lifted the level with rises and won on the
// criterion; offered the command the dwelling fit keeps at that onset, it reads the phrase
// and its accents.
TEST(RefinedAccuracy, ConturaTakesThePhraseCommandAfterAPause) {
  const Score contura = Evaluate(kContura, {"phrase_after_pause"});
  EXPECT_EQ(contura.phrase.truth, 2);
  EXPECT_EQ(contura.phrase.found, 2);
  EXPECT_EQ(contura.phrase.matched, 2);
  EXPECT_EQ(contura.falls.found, 0);
  EXPECT_EQ(contura.accent.found, contura.accent.truth);
  EXPECT_GE(contura.accent.matched, contura.accent.truth - 1);
}

// espeak-ng recordings whose melody Praat replaced (scripts/eval_voices.py), with falls.
// Contura's first reading, kept on the criterion, lifted the level after a fall with a
// phrase command within a stretch: "phrase_for_a_fall" (one phrase) had an extra one at
// 2.16 s, after the fall ending at 1.8 s; "late_phrase_in_a_stretch" (a second phrase after
// the pause before 3.9 s) had its command 0.7 s late and none at the onset.
TEST(RefinedAccuracy, ConturaKeepsPhraseCommandsAtOnsets) {
  const struct {
    const char* fixture;
    int phrases;
  } kCases[] = {{"phrase_for_a_fall", 1}, {"late_phrase_in_a_stretch", 2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.fixture);
    const Score contura = Evaluate(kContura, {c.fixture});
    EXPECT_EQ(contura.phrase.truth, c.phrases);
    EXPECT_EQ(contura.phrase.found, c.phrases);
    EXPECT_EQ(contura.phrase.matched, c.phrases);
    EXPECT_GE(contura.accent.matched, contura.accent.truth - 1);
  }
}

// An espeak-ng recording whose melody Praat replaced (scripts/eval_voices.py), its voicing
// starting with two falls in a row (0.04 to 0.72 s) under a strong first phrase command.
// Both readings of Contura took a phrase command half as strong and three rises around
// the falls; the rises swapped for falls in their gaps, the phrase command lifted, fit
// better on the criterion.
TEST(RefinedAccuracy, ConturaSwapsRisesAroundFallsForTheFalls) {
  ExpectEveryFallFound("falls_read_as_rises", 2, 4);
  const Score contura = Evaluate(kContura, {"falls_read_as_rises"});
  EXPECT_EQ(contura.accent.matched, contura.accent.truth);
}

// espeak-ng recordings whose melody Praat replaced (scripts/eval_voices.py), with falls, and
// the level read wrongly at an onset after a pause. "fall_end_before_onset": the fall
// before the pause at 1.62 s ran to 1.95 s, the phrase command at the onset (2.01 s) took
// twice its amplitude and the rise after the onset was missed. "rises_for_an_onset_phrase":
// the onset at 3.36 s had no phrase command, two rises lifting the level instead, and the
// fall between them was missed.
TEST(RefinedAccuracy, ConturaReadsTheLevelAtAnOnset) {
  for (const char* fixture : {"fall_end_before_onset", "rises_for_an_onset_phrase"}) {
    SCOPED_TRACE(fixture);
    const Score contura = Evaluate(kContura, {fixture});
    EXPECT_EQ(contura.phrase.truth, 2);
    EXPECT_EQ(contura.phrase.found, 2);
    EXPECT_EQ(contura.phrase.matched, 2);
    EXPECT_GE(contura.accent.matched, contura.accent.truth - 1);
    EXPECT_LE(contura.accent.found, contura.accent.truth + 1);
  }
}

// An espeak-ng recording whose melody Praat replaced (scripts/eval_voices.py), its voicing
// starting with a fall (0.10 to 0.34 s), three falls in all. Contura took a phrase
// command a fifth as strong and rises around the first fall in its place; with a fall
// costing less than a rise on the criterion, the reading from the true level wins and
// every command found is a true one.
TEST(RefinedAccuracy, ConturaReadsAFallAtTheOnsetUnderTheTruePhrase) {
  ExpectEveryFallFound("onset_fall_read_as_rise", 1, 3);
  const Score contura = Evaluate(kContura, {"onset_fall_read_as_rise"});
  EXPECT_EQ(contura.accent.matched, contura.accent.truth);
}

// An espeak-ng recording whose melody Praat replaced (scripts/eval_voices.py), with three
// falls, two of them after a pause (3.75 s). Contura kept its first reading, which had no
// phrase command after the pause and read the falls there as rises; the levelled reading's
// command and accents, tried in that stretch, fit better on the criterion.
TEST(RefinedAccuracy, ConturaReadsTheFallsAfterAPause) {
  ExpectEveryFallFound("falls_after_pause", 2, 3);
  const Score contura = Evaluate(kContura, {"falls_after_pause"});
  EXPECT_EQ(contura.accent.matched, contura.accent.truth);
}

// An espeak-ng recording whose melody Praat replaced (scripts/eval_voices.py), with three
// falls and a pause before 1.5 s. Contura kept a faint rise (Aa 0.06) where the voicing
// starts again, standing in for a few frames the second phrase command missed; it goes,
// and every command found is a true one.
TEST(RefinedAccuracy, ConturaDropsAFaintAccentAtAnOnset) {
  ExpectEveryFallFound("faint_accent_at_onset", 2, 3);
  const Score contura = Evaluate(kContura, {"faint_accent_at_onset"});
  EXPECT_EQ(contura.accent.found, 7);
  EXPECT_EQ(contura.accent.matched, 7);
}

// An espeak-ng recording whose melody Praat replaced (scripts/eval_voices.py), with five
// falls and a pause before 1.88 s. Contura kept a faint rise (Aa 0.07) that lay wholly in
// the pause, its tail shaping the first frames after it; judged without it, the commands
// near it refit, the criterion does not need it, and every command found is a true one.
TEST(RefinedAccuracy, ConturaDropsAnAccentInAPause) {
  ExpectEveryFallFound("accent_in_a_pause", 2, 5);
  const Score contura = Evaluate(kContura, {"accent_in_a_pause"});
  EXPECT_EQ(contura.accent.found, 7);
  EXPECT_EQ(contura.accent.matched, 7);
}

// An espeak-ng recording whose melody Praat replaced (scripts/eval_voices.py), the F0 of its
// last voiced stretch after a pause (0.29 s, 180 Hz) halved, as trackers do at creaky ends.
// Both modes put the base at that stretch (up to 11 semitones low) and bent the contour
// down to it; taken as unvoiced, the stretch leaves the base and the commands before it
// as they are without it.
TEST(RefinedAccuracy, ShortStretchAnOctaveLowLeavesTheBase) {
  for (const Mode* mode : {&kRefined, &kContura}) {
    SCOPED_TRACE(mode->label);
    const Score score = Evaluate(*mode, {"octave_low_end"});
    EXPECT_LT(score.fb_error, 0.6);
    EXPECT_EQ(score.phrase.found, score.phrase.truth);
    EXPECT_GE(score.accent.matched, score.accent.truth - 1);
  }
}

// An espeak-ng recording whose melody Praat replaced (scripts/eval_voices.py). The refined
// mode kept a strong accent (Aa 0.59) from the last frame of a voiced stretch into the pause
// after it (4.99 to 5.05 s), fitted to the tracker's values at the edge; an accent whose
// interval holds no frame the criteria count goes, and the true accents are all there is.
TEST(RefinedAccuracy, NoAccentPastTheVoicing) {
  const Score score = Evaluate(kRefined, {"accent_past_voicing"});
  EXPECT_EQ(score.accent.truth, 10);
  EXPECT_EQ(score.accent.found, 10);
  EXPECT_GE(score.accent.matched, 9);
}

// An espeak-ng recording whose melody Praat replaced (scripts/eval_voices.py), a pause of
// 0.3 s after 1.93 s. The refined mode ended the accent before the pause at 2.22 s, where
// its plateau lifted the onset after it, and no longer matched the true one (1.66 to
// 1.91 s); moved back to the end of the voicing, the accent is the true one.
TEST(RefinedAccuracy, AccentEndsWhereTheVoicingEnds) {
  const Score score = Evaluate(kRefined, {"accent_end_in_pause"});
  EXPECT_EQ(score.accent.truth, 10);
  EXPECT_EQ(score.accent.matched, 10);
  EXPECT_LE(score.accent.found, 11);
}

// Espeak-ng recordings whose melody Praat replaced (scripts/eval_voices.py), where the first
// phrase command's lead and the accent at the first voicing onset trade off and the
// searches, moving one time at a time, stopped at a pair that fits worse than the true one:
// "weak_accent_at_first_onset" (Contura) lacked its weak first rise (Aa 0.12), the phrase
// command's response taking its place; "long_accent_at_first_onset" (Contura) had its first
// rise twice as long as it is; "early_first_phrase" (refined) had its first phrase command
// 0.2 s early (two of its weak accents lie elsewhere and stay missed). Searched together on
// a grid of the lead and the accent's times, the pair comes out right.
TEST(RefinedAccuracy, FirstOnsetPairSearchedTogether) {
  const struct {
    const char* fixture;
    const Mode* mode;
    int phrases, accents;
    int missed;  // accents left unmatched (elsewhere in the contour)
  } kCases[] = {
      {"weak_accent_at_first_onset", &kContura, 2, 10, 0},
      {"long_accent_at_first_onset", &kContura, 1, 10, 0},
      {"early_first_phrase", &kRefined, 1, 10, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.fixture);
    const Score score = Evaluate(*c.mode, {c.fixture});
    EXPECT_EQ(score.phrase.truth, c.phrases);
    EXPECT_EQ(score.phrase.found, c.phrases);
    EXPECT_EQ(score.phrase.matched, c.phrases);
    EXPECT_EQ(score.accent.truth, c.accents);
    EXPECT_LE(score.accent.found, c.accents);
    EXPECT_GE(score.accent.matched, c.accents - c.missed);
  }
}

// espeak-ng recordings whose melody Praat replaced (scripts/eval_voices.py), each with a
// pause between two phrases, where Contura keeps the levelled reading but its first reading
// reads one stretch between voicing onsets better. Kept for the whole contour, the levelled
// reading read the two rises after the pause at 3.7 s as a weak rise and a fall
// (rises_after_pause), and stretched the fall before the pause at 2.9 s over the pause
// (fall_before_pause); that stretch now comes from the first reading.
TEST(RefinedAccuracy, ConturaTakesTheBetterReadingOfEachStretch) {
  struct Case {
    const char* fixture;
    int phrases, falls;
  };
  for (const Case& c : {Case{"rises_after_pause", 2, 3}, Case{"fall_before_pause", 2, 2}}) {
    SCOPED_TRACE(c.fixture);
    ExpectEveryFallFound(c.fixture, c.phrases, c.falls);
    const Score contura = Evaluate(kContura, {c.fixture});
    EXPECT_EQ(contura.accent.matched, contura.accent.truth);
  }
}

// An espeak-ng recording whose melody Praat replaced (scripts/eval_voices.py), where Contura
// took its first reading's stretch with a long rise (1.11 to 1.72 s) that the polish had
// left at Aa 0.012, between a fall and a rise, where it stood for the base line; no mode
// keeps an accent under 0.02 (0.35 semitones, below what the tracker can tell).
TEST(RefinedAccuracy, NoAccentBelowWhatTheTrackerCanTell) {
  for (const Mode* mode : {&kRefined, &kContura}) {
    SCOPED_TRACE(mode->label);
    const Score score =
        Evaluate(*mode, {"long_accent_at_first_onset", "falls_after_pause", "long_weak_accent"});
    EXPECT_GE(score.weakest, 0.02f);
  }
}

// Real speech (the bundled example, espeak-ng): its accents are long and weak (Aa 0.06 to
// 0.13 over 200 to 300 ms). The refined mode used to remove every one of them and fit more
// than twice as badly as the default mode; it keeps most of them and fits about as well.
TEST(RefinedAccuracy, RealSpeechKeepsItsAccents) {
  const fs::path example = fs::path(PROJECT_SOURCE_DIR) / "examples" / "speech.f0_ascii";
  struct Outcome {
    int accents = 0;
    double fit = 0.0;
  };
  const auto run_mode = [&](const Mode& mode) {
    TempDir dir;
    fs::copy_file(example, dir.path() / "speech.f0_ascii");
    fs::copy_file(fs::path(PROJECT_SOURCE_DIR) / "extract" / "accent1Hz.fir",
                  dir.path() / "accent1Hz.fir");
    std::vector<std::string> args = mode.options;
    for (const char* a : {"speech.f0_ascii", "0", "4", "0.000001", "auto", "2"}) args.push_back(a);
    const auto run = RunProgram(std::string(BUILD_ROOT_DIR) + "/extract/" + mode.program, args,
                                dir.path().string());
    EXPECT_EQ(run.status, 0);
    const Commands found = ReadCommands(dir.File("speech"));
    Outcome o;
    for (const AccentCommand& a : found.accents) o.accents += a.Aa > 0.0f ? 1 : 0;
    o.fit = FitSemitones(found, example);
    std::printf("%-9s rises %d fit %.3f st\n", mode.label, o.accents, o.fit);
    return o;
  };
  const Outcome standard = run_mode(kDefault);
  for (const Mode* mode : {&kRefined, &kContura}) {
    SCOPED_TRACE(mode->label);
    const Outcome o = run_mode(*mode);
    EXPECT_GE(2 * o.accents, standard.accents);
    EXPECT_LT(o.fit, 1.1 * standard.fit);
  }
}

// Contura --positive is the refined mode: the same PAC file to the byte, and no negative
// command.
TEST(RefinedAccuracy, ConturaPositiveIsTheRefinedMode) {
  for (const std::string& name : {std::string("falls1"), std::string("plain1")}) {
    SCOPED_TRACE(name);
    std::string pac[2];
    const std::vector<std::string> programs[2] = {{"Conturon", "--refined"},
                                                  {"Contura", "--positive"}};
    for (int i = 0; i < 2; ++i) {
      TempDir dir;
      fs::copy_file(kData / (name + ".f0_ascii"), dir.path() / (name + ".f0_ascii"));
      fs::copy_file(fs::path(PROJECT_SOURCE_DIR) / "extract" / "accent1Hz.fir",
                    dir.path() / "accent1Hz.fir");
      const auto run =
          RunProgram(std::string(BUILD_ROOT_DIR) + "/extract/" + programs[i][0],
                     {programs[i][1], name + ".f0_ascii", "0", "4", "0.000001", "auto", "2"},
                     dir.path().string());
      EXPECT_EQ(run.status, 0);
      pac[i] = testing::ReadText(dir.File(name + ".PAC"));
      EXPECT_TRUE(Falls(ReadCommands(dir.File(name)).accents).empty());
    }
    EXPECT_FALSE(pac[0].empty());
    EXPECT_EQ(pac[0], pac[1]);
  }
}

}  // namespace
}  // namespace extract
