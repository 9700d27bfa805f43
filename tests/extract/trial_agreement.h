// Test body shared by both builds: the incremental trial evaluation against the reference
// computation, from the error sum up to whole runs on synthetic and speech contours.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "extract/model/incremental_trials.h"
#include "extract/model/model.h"
#include "extract/run/driver.h"
#include "extract/stages/refinement.h"
#include "support/capture.h"
#include "support/temp_dir.h"

namespace extract {
namespace {

namespace fs = std::filesystem;
using testing::CapturedIo;
using testing::ReadText;
using testing::TempDir;

float SequentialSum(const std::vector<float>& terms) {
  float s = 0.0f;
  for (float t : terms) s += t;
  return s;
}

// Terms of the kinds an error sum meets: weighted log differences, exact zeros (weight 0),
// powers of two and repeated values (rounding ties), a few large ones (binade jumps).
std::vector<float> MixedTerms(std::mt19937& rng, std::size_t n) {
  std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
  std::vector<float> terms(n);
  for (float& t : terms) {
    const float u = uniform(rng);
    if (u < 0.2f)
      t = 0.0f;
    else if (u < 0.35f)
      t = std::ldexp(1.0f, static_cast<int>(uniform(rng) * 12.0f) - 8);
    else if (u < 0.4f)
      t = 0.375f;
    else if (u < 0.42f)
      t = 500.0f * uniform(rng);
    else
      t = 9000.0f * 0.02f * uniform(rng);
  }
  return terms;
}

TEST(RunningErrorSum, StaysTheSequentialSumThroughLocalChanges) {
  std::mt19937 rng(7);
  for (std::size_t n : {1u, 63u, 64u, 65u, 700u, 5000u}) {
    std::vector<float> terms = MixedTerms(rng, n);
    RunningErrorSum sum;
    sum.Reset(terms);
    ASSERT_EQ(sum.Total(), SequentialSum(terms)) << n;
    std::uniform_int_distribution<std::size_t> at(0, n - 1);
    for (int trial = 0; trial < 400; ++trial) {
      const std::size_t lo = at(rng);
      const std::size_t hi = std::min(n, lo + 1 + at(rng) % 120);
      std::vector<float> fresh = MixedTerms(rng, hi - lo);
      std::copy(fresh.begin(), fresh.end(), terms.begin() + lo);
      const float total = sum.Update(terms, lo, hi);
      ASSERT_EQ(total, SequentialSum(terms)) << "n " << n << " trial " << trial;
    }
  }
}

// Differences of log values near 4.6, as the joint fits meet them: multiples of 2^-21, so
// that a good share of the additions are rounding ties.
std::vector<float> QuantizedTerms(std::mt19937& rng, std::size_t n, float scale) {
  std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
  std::vector<float> terms(n);
  for (float& t : terms) t = std::fabs(4.6f - (4.6f + scale * (uniform(rng) - 0.5f)));
  return terms;
}

TEST(RunningErrorSum, MovesLongRunsOfTiesAndBinadesExactly) {
  std::mt19937 rng(11);
  for (std::size_t n : {2000u, 20000u}) {
    std::vector<float> terms = QuantizedTerms(rng, n, 0.05f);
    RunningErrorSum sum;
    sum.Reset(terms);
    ASSERT_EQ(sum.Total(), SequentialSum(terms)) << n;
    std::uniform_int_distribution<std::size_t> at(0, n - 1);
    for (int trial = 0; trial < 600; ++trial) {
      const std::size_t lo = at(rng);
      const std::size_t hi = std::min(n, lo + 1 + at(rng) % 1300);
      // Mostly small changes (odd and even moves), now and then a jump over binades up
      // or down, and a change back to the earlier terms as a search's restore makes.
      const std::vector<float> before(terms.begin() + lo, terms.begin() + hi);
      const float scale = trial % 17 == 0 ? 40.0f : trial % 13 == 0 ? 0.0f : 0.05f;
      std::vector<float> fresh = QuantizedTerms(rng, hi - lo, scale);
      // Every other trial changes a few terms of its stretch only, as a phrase trial's far
      // tail does, and tells the sum what they were.
      const bool sparse = trial % 2 == 1;
      for (std::size_t i = 0; i < fresh.size(); ++i)
        if (!sparse || i % 150 == 7) terms[lo + i] = fresh[i];
      const std::span<const float> was =
          sparse ? std::span<const float>(before) : std::span<const float>();
      ASSERT_EQ(sum.Update(terms, lo, hi, was), SequentialSum(terms)) << n << " trial " << trial;
      if (trial % 3 == 0) {
        std::copy(before.begin(), before.end(), terms.begin() + lo);
        ASSERT_EQ(sum.Update(terms, lo, hi), SequentialSum(terms)) << n << " restore " << trial;
      }
    }
  }
}

TEST(RunningErrorSum, NegativeAndUndefinedTermsGiveTheSequentialSum) {
  std::vector<float> terms(300, 0.01f);
  RunningErrorSum sum;
  sum.Reset(terms);
  terms[10] = -5.0f;
  EXPECT_EQ(sum.Update(terms, 10, 11), SequentialSum(terms));
  terms[200] = NAN;
  EXPECT_TRUE(std::isnan(sum.Update(terms, 200, 201)));
  terms[200] = 0.5f;
  EXPECT_EQ(sum.Update(terms, 200, 201), SequentialSum(terms));
}

// The evaluators of every fixture share one cache, as the searches of a run do, so that
// they meet components and tables kept for other lists, contexts and lengths.
TrialCache& SharedTrialCache() {
  static TrialCache cache;
  return cache;
}

// A model and target of n frames with a changing list of commands.
struct TrialFixture {
  explicit TrialFixture(int n, int mode) : target(n), weight(n), phr(n), acc(n) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (int k = 0; k < n; ++k) {
      target[k] = 4.4f + 0.3f * std::sin(k * 0.013f) + 0.05f * u(rng);
      weight[k] = k % 37 < 5 ? 0.0f : 9000.0f * u(rng);
      phr[k] = 0.2f * u(rng);
      acc[k] = 0.1f * u(rng);
    }
    ctx.target = target;
    ctx.weight = weight;
    ctx.phr_comp = phr;
    ctx.acc_comp = acc;
    ctx.ln_fb = 4.3f;
    ctx.n_f0_start = 12;
    ctx.n_f0_stop = n - 20;
    ctx.mode = mode;
    ctx.cache = &SharedTrialCache();
  }
  SearchContext Reference() const {
    SearchContext r = ctx;
    r.evaluation = TrialEvaluation::kReference;
    return r;
  }
  std::vector<float> target, weight, phr, acc;
  SearchContext ctx;
};

TEST(IncrementalTrials, AccentTrialsGiveTheReferenceErrorsExactly) {
  for (int mode : {0, 1}) {
    TrialFixture f(3000, mode);
    std::vector<AccentCommand> list;
    for (int i = 0; i < 25; ++i) {
      AccentCommand a;
      a.T1 = 30.0f + 115.0f * i + 0.37f * i;
      a.T2 = a.T1 + 20.0f + (i % 4) * 9.5f;
      a.Aa = 0.1f + 0.02f * (i % 5);
      a.beta = 0.2f;
      list.push_back(a);
    }
    list.back().T2 = 2990.0f;  // its tail runs past the last frame
    const SearchContext ref_ctx = f.Reference();
    TrialEvaluator reference(ref_ctx);
    IncrementalTrials incremental(f.ctx);
    ASSERT_EQ(incremental.Accents(list, -1), reference.Accents(list, -1));
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int trial = 0; trial < 300; ++trial) {
      const int i = trial % 25;
      AccentCommand& a = list[i];
      const AccentCommand saved = a;
      switch (trial % 3) {
        case 0:
          a.Aa += 0.025f * u(rng);
          break;
        case 1:
          a.T1 = std::min(a.T2, a.T1 + 2.0f * u(rng));
          break;
        default:
          a.T2 = std::max(a.T1, a.T2 + 2.0f * u(rng));
          break;
      }
      ASSERT_EQ(incremental.Accents(list, i), reference.Accents(list, i))
          << "mode " << mode << " trial " << trial;
      if (trial % 2 == 0) {
        // A rejected trial: the command goes back to what it was.
        list[i] = saved;
        ASSERT_EQ(incremental.Accents(list, i), reference.Accents(list, i))
            << "mode " << mode << " restore " << trial;
      }
    }
  }
}

// The searches of a fit each start an evaluator of their own on the run's cache, and the
// list may lose or gain commands in between: the accent shapes kept for the list before
// (at other places now) must never stand in for changed commands.
TEST(IncrementalTrials, AccentShapesKeptAcrossChangedListsGiveTheReferenceErrors) {
  TrialFixture f(2000, 1);
  std::vector<AccentCommand> list;
  for (int i = 0; i < 16; ++i) {
    AccentCommand a;
    a.T1 = 20.0f + 120.0f * i + 0.41f * i;
    a.T2 = a.T1 + 25.0f + (i % 3) * 7.5f;
    a.Aa = 0.12f + 0.03f * (i % 4);
    a.beta = 0.2f;
    list.push_back(a);
  }
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int search = 0; search < 12; ++search) {
    SCOPED_TRACE("search " + std::to_string(search));
    if (search % 3 == 1) list.erase(list.begin() + (search % 5));
    if (search % 3 == 2) {
      AccentCommand a = list[search % 4];
      a.T2 = a.T1 + 30.0f;  // the same onset as the command it goes before
      list.insert(list.begin() + (search % 4), a);
    }
    const SearchContext ref_ctx = f.Reference();
    TrialEvaluator reference(ref_ctx);
    IncrementalTrials incremental(f.ctx);
    ASSERT_EQ(incremental.Accents(list, -1), reference.Accents(list, -1));
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
      AccentCommand& a = list[i];
      const AccentCommand saved = a;
      if (search % 2 == 0)
        a.T1 = std::min(a.T2, a.T1 + 2.0f * u(rng));
      else
        a.T2 = std::max(a.T1, a.T2 + 2.0f * u(rng));
      ASSERT_EQ(incremental.Accents(list, i), reference.Accents(list, i)) << "trial " << i;
      if (i % 2 == 0) {
        list[i] = saved;
        ASSERT_EQ(incremental.Accents(list, i), reference.Accents(list, i)) << "restore " << i;
      }
    }
  }
}

// The accent searches of one pass take the terms the one before ended with: ln Fb moved
// (the base frequency's search between them) or a command changed since must not leave the
// terms of the former model in place.
TEST(IncrementalTrials, AccentSearchesOfOnePassGiveTheReferenceErrors) {
  for (int mode : {0, 1}) {
    TrialFixture f(2000, mode);
    TrialCache cache;
    std::vector<AccentCommand> list;
    for (int i = 0; i < 14; ++i) {
      AccentCommand a;
      a.T1 = 25.0f + 135.0f * i + 0.29f * i;
      a.T2 = a.T1 + 22.0f + (i % 3) * 8.5f;
      a.Aa = 0.11f + 0.02f * (i % 4);
      a.beta = 0.2f;
      list.push_back(a);
    }
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int search = 0; search < 9; ++search) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " search " + std::to_string(search));
      SearchContext ctx = f.ctx;
      ctx.cache = &cache;
      ctx.pass = 7;
      if (search % 3 == 1) f.ctx.ln_fb += 0.0001f;
      if (search % 3 == 2) list[static_cast<std::size_t>(search)].Aa += 0.01f;
      ctx.ln_fb = f.ctx.ln_fb;
      SearchContext ref_ctx = ctx;
      ref_ctx.evaluation = TrialEvaluation::kReference;
      TrialEvaluator reference(ref_ctx);
      IncrementalTrials incremental(ctx);
      ASSERT_EQ(incremental.Accents(list, -1), reference.Accents(list, -1));
      for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        AccentCommand& a = list[static_cast<std::size_t>(i)];
        const AccentCommand saved = a;
        a.Aa += 0.025f * u(rng);
        ASSERT_EQ(incremental.Accents(list, i), reference.Accents(list, i)) << "trial " << i;
        if (i % 2 == 0) {
          a = saved;
          ASSERT_EQ(incremental.Accents(list, i), reference.Accents(list, i)) << "restore " << i;
        }
      }
      incremental.AccentComponentOf(list, f.acc);
    }
  }
}

TEST(IncrementalTrials, PhraseTrialsGiveTheReferenceErrors) {
  for (int mode : {0, 1}) {
    TrialFixture f(4000, mode);
    std::vector<PhraseCommand> list;
    for (int i = 0; i < 12; ++i) {
      PhraseCommand p;
      p.T0 = -30.0f + 330.0f * i;
      p.T0e = 3999.0f;
      p.Ap = 0.1f + 0.05f * (i % 3);
      p.alpha = 0.02f;
      list.push_back(p);
    }
    const SearchContext ref_ctx = f.Reference();
    TrialEvaluator reference(ref_ctx);
    IncrementalTrials incremental(f.ctx);
    ASSERT_EQ(incremental.Phrases(list, -1), reference.Phrases(list, -1));
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    int exact = 0;
    for (int trial = 0; trial < 200; ++trial) {
      const int i = trial % 12;
      const PhraseCommand saved = list[i];
      const float before = incremental.Phrases(list, i);
      if (trial % 2)
        list[i].Ap = std::max(0.0f, list[i].Ap + 0.025f * u(rng));
      else
        list[i].T0 += 2.0f * u(rng);
      const float e_inc = incremental.Phrases(list, i);
      const float e_ref = reference.Phrases(list, i);
      // Tails below 1e-12 are left out until the search ends: at most a last-bit difference.
      ASSERT_NEAR(e_inc, e_ref, 1e-6f * e_ref) << "mode " << mode << " trial " << trial;
      exact += e_inc == e_ref;
      if (trial % 3 == 0) {
        list[i] = saved;
        ASSERT_EQ(incremental.Phrases(list, i), before) << "mode " << mode << " restore " << trial;
      }
    }
    EXPECT_GE(exact, 190) << "mode " << mode;
    // Out of the searches' order: an earlier command, then a later one again.
    for (int i : {7, 6, 8, 3, 11}) {
      list[i].Ap += 0.01f;
      const float e_inc = incremental.Phrases(list, i);
      ASSERT_NEAR(e_inc, reference.Phrases(list, i), 1e-6f * e_inc) << "mode " << mode << " " << i;
    }

    std::vector<float> a(4000), b(4000);
    PhraseComponent(list, a);
    incremental.PhraseComponentOf(list, b);
    EXPECT_EQ(a, b) << "the pure component is the reference one";
  }
}

// A local refit's phrase search: most commands frozen, their tails reaching the trials of
// the free ones, times moved both ways and a search that goes back to an earlier command.
TEST(IncrementalTrials, PhraseTrialsBetweenFrozenCommandsGiveTheReferenceErrors) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    TrialFixture f(6000, mode);
    std::vector<PhraseCommand> list;
    for (int i = 0; i < 30; ++i) {
      PhraseCommand p;
      p.T0 = 10.0f + 190.0f * i + 0.3f * i;
      p.T0e = 5999.0f;
      p.Ap = 0.1f + 0.04f * (i % 4);
      p.alpha = i % 5 == 2 ? 0.01f : 0.02f;
      list.push_back(p);
    }
    const SearchContext ref_ctx = f.Reference();
    TrialEvaluator reference(ref_ctx);
    IncrementalTrials incremental(f.ctx);
    ASSERT_EQ(incremental.Phrases(list, -1), reference.Phrases(list, -1));
    int exact = 0, trials = 0;
    for (int pass = 0; pass < 3; ++pass) {
      // The free commands of this pass; the last pass goes back to command 4.
      for (int i :
           pass < 2 ? std::vector<int>{4, 5, 12, 21, 22, 29} : std::vector<int>{21, 4, 12}) {
        SCOPED_TRACE("pass " + std::to_string(pass) + " command " + std::to_string(i));
        for (float move : {-3.0f, 2.5f, -1.0f}) {
          const PhraseCommand saved = list[i];
          list[i].T0 += move;
          if (pass == 1) list[i].Ap += 0.01f * move;
          const float e_inc = incremental.Phrases(list, i);
          const float e_ref = reference.Phrases(list, i);
          // Tails below 1e-12 are left out until the search ends.
          ASSERT_NEAR(e_inc, e_ref, 1e-6f * e_ref);
          exact += e_inc == e_ref;
          ++trials;
          if (move > 0.0f) {
            list[i] = saved;
            ASSERT_EQ(incremental.Phrases(list, i), reference.Phrases(list, i));
          }
        }
      }
    }
    EXPECT_GE(exact, trials * 9 / 10);
  }
}

// Whole components of long contours: responses that decay into subnormal numbers, and
// the same lists on contours of other lengths, which must not take each other's values.
TEST(IncrementalTrials, WholeComponentsAreTheReferenceOnes) {
  for (int n : {12000, 3000, 12000}) {
    TrialFixture f(n, 1);
    std::vector<PhraseCommand> phrases;
    // The first two close together and alone for 60 s, so that both decay into subnormal
    // numbers at once; one command of a tiny amplitude.
    for (float t0 : {-52.0f, -40.0f, 6000.0f, 7500.0f, 9000.0f}) {
      PhraseCommand p;
      p.T0 = t0;
      p.T0e = static_cast<float>(n);
      p.Ap = t0 == 7500.0f ? 1.0e-30f : t0 == -40.0f ? 0.3f : 0.2f;
      p.alpha = 0.02f;
      phrases.push_back(p);
    }
    std::vector<AccentCommand> accents(3);
    for (int i = 0; i < 3; ++i) {
      accents[i].T1 = 100.0f + 700.0f * i;
      accents[i].T2 = accents[i].T1 + 30.0f;
      accents[i].Aa = 0.3f;
      accents[i].beta = 0.2f;
    }
    std::vector<float> want(n), got(n);
    PhraseComponent(phrases, want);
    IncrementalTrials trials(f.ctx);
    trials.PhraseComponentOf(phrases, got);
    EXPECT_EQ(got, want) << n;
    IncrementalTrials again(f.ctx);  // from the last whole component of the same list
    std::fill(got.begin(), got.end(), -1.0f);
    again.PhraseComponentOf(phrases, got);
    EXPECT_EQ(got, want) << n;
    AccentComponent(accents, want);
    again.AccentComponentOf(accents, got);
    EXPECT_EQ(got, want) << n;
  }
}

// One whole run in a fresh folder; returns the PAC text and the final error.
struct RunResult {
  int status = -1;
  std::string pac;
  double final_error = -1.0;
};

RunResult RunOn(const fs::path& contour, TrialEvaluation evaluation) {
  TempDir dir;
  fs::copy_file(contour, dir.File("u.f0_ascii"));
  fs::copy_file(fs::path(PROJECT_SOURCE_DIR) / "extract/accent1Hz.fir", dir.File("accent1Hz.fir"));
  const fs::path here = fs::current_path();
  fs::current_path(dir.path());
  std::vector<std::string> args = {"Conturon", "u.f0_ascii", "0", "4", "0.0001", "auto", "2"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  CapturedIo cap;
  RunResult r;
  r.status = RunConturon(static_cast<int>(argv.size()), argv.data(), cap.io(), evaluation);
  fs::current_path(here);
  r.pac = ReadText(dir.File("u.PAC"));
  const std::string out = cap.out.Text();
  const std::size_t at = out.rfind("*******total_delta ");
  if (at != std::string::npos)
    std::sscanf(out.c_str() + at, "*******total_delta %lf", &r.final_error);
  return r;
}

std::vector<fs::path> AgreementContours() {
  const fs::path data(TEST_DATA_DIR);
  std::vector<fs::path> files;
  for (const char* folder : {"extract/agreement", "extract/speech"})
    for (const fs::directory_entry& e : fs::directory_iterator(data / folder))
      if (e.path().extension() == ".f0_ascii") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Both computations on synthetic contours of 3-40 s and speech: the PAC files agree (to
// their four decimals) on at least 90 % of the contours, the final error within 1 % on all.
TEST(TrialEvaluation, WholeRunsAgreeWithTheReferenceComputation) {
  const std::vector<fs::path> files = AgreementContours();
  ASSERT_GE(files.size(), 12u);
  int same = 0;
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.filename().string());
    const RunResult inc = RunOn(f, TrialEvaluation::kIncremental);
    const RunResult ref = RunOn(f, TrialEvaluation::kReference);
    ASSERT_EQ(inc.status, 0);
    ASSERT_EQ(ref.status, 0);
    ASSERT_FALSE(ref.pac.empty());
    ASSERT_GT(ref.final_error, 0.0);
    EXPECT_NEAR(inc.final_error, ref.final_error, 0.01 * ref.final_error);
    same += inc.pac == ref.pac;
  }
  EXPECT_GE(same * 10, static_cast<int>(files.size()) * 9)
      << same << " of " << files.size() << " PAC files agree";
}

}  // namespace
}  // namespace extract
