// Whole phrase and accent components taken from the one a cache keeps, against the computation from
// scratch, bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "extract/model/incremental_trials.h"
#include "extract/model/model.h"
#include "extract/model/trial_cache.h"

namespace extract {
namespace {

PhraseCommand Phrase(float t0, float t0e, float ap, float alpha) {
  PhraseCommand p;
  p.T0 = t0;
  p.T0e = t0e;
  p.Ap = ap;
  p.alpha = alpha;
  return p;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Each list follows the one before it through the same cache: changed, added, removed and
// reordered commands must each give the component computed from scratch, including the
// frames where responses have decayed into subnormal numbers and the sums their order.
TEST(CachedPhraseComponent, ListsChangedStepByStepGiveTheWholeComputation) {
  constexpr int kFrames = 12000;
  const float end = static_cast<float>(kFrames);
  const PhraseCommand early = Phrase(-52.0f, end, 0.2f, 0.02f);
  const PhraseCommand close = Phrase(-40.0f, end, 0.3f, 0.02f);
  const PhraseCommand mid = Phrase(3000.0f, end, 0.25f, 0.03f);
  const PhraseCommand shortened = Phrase(3100.0f, 3600.0f, 0.4f, 0.02f);
  const PhraseCommand late = Phrase(9000.0f, end, 0.2f, 0.02f);
  const PhraseCommand tiny = Phrase(7500.0f, end, 1.0e-30f, 0.02f);
  struct Step {
    std::string what;
    std::vector<PhraseCommand> phrases;
  };
  std::vector<Step> steps;
  steps.push_back({"first list", {early, close, mid, late}});
  auto list = steps.back().phrases;
  list[2].Ap += 0.01f;
  steps.push_back({"amplitude of one command", list});
  list[1].T0 += 2.0f;
  list[3].alpha -= 0.005f;
  steps.push_back({"times of two commands", list});
  list.insert(list.begin() + 3, shortened);
  steps.push_back({"a command added", list});
  list.insert(list.begin() + 4, tiny);
  steps.push_back({"a command of a tiny amplitude added", list});
  list.erase(list.begin() + 1);
  steps.push_back({"a command removed", list});
  std::swap(list[1], list[2]);
  steps.push_back({"two overlapping commands in the other order", list});
  list.push_back(Phrase(11990.0f, end, 0.5f, 0.0f));
  steps.push_back({"a command without decay", list});
  list.push_back(Phrase(15000.0f, 16000.0f, 0.5f, 0.02f));
  steps.push_back({"a command beyond the contour", list});
  list[0].Ap = std::numeric_limits<float>::quiet_NaN();
  steps.push_back({"an undefined amplitude", list});
  list[2].alpha = std::numeric_limits<float>::infinity();
  steps.push_back({"an infinite time constant", list});
  steps.push_back({"no commands", {}});
  steps.push_back({"the first list again", steps.front().phrases});

  TrialCache cache;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    std::vector<float> want(kFrames), got(kFrames, -1.0f);
    PhraseComponent(step.phrases, want);
    CachedPhraseComponent(cache, step.phrases, got);
    EXPECT_TRUE(SameBits(got, want));
    // The kept list serves a second call as it is.
    std::fill(got.begin(), got.end(), -1.0f);
    CachedPhraseComponent(cache, step.phrases, got);
    EXPECT_TRUE(SameBits(got, want));
  }
}

// A kept component of another length serves no list, not even its own.
TEST(CachedPhraseComponent, ComponentsOfOtherLengthsAreNotTaken) {
  const std::vector<PhraseCommand> phrases = {Phrase(10.0f, 5000.0f, 0.3f, 0.02f),
                                              Phrase(900.0f, 5000.0f, 0.2f, 0.03f)};
  TrialCache cache;
  for (int n : {5000, 1000, 5000, 4999}) {
    SCOPED_TRACE(n);
    std::vector<float> want(n), got(n, 7.0f);
    PhraseComponent(phrases, want);
    CachedPhraseComponent(cache, phrases, got);
    EXPECT_TRUE(SameBits(got, want));
  }
}

AccentCommand Accent(float t1, float t2, float aa) {
  AccentCommand a;
  a.T1 = t1;
  a.T2 = t2;
  a.Aa = aa;
  a.beta = 0.2f;
  return a;
}

// Accent lists through one cache: overlapping commands summed in list order, commands cut
// by the ends of the contour.
TEST(CachedAccentComponent, ListsChangedStepByStepGiveTheWholeComputation) {
  constexpr int kFrames = 600;
  std::vector<std::vector<AccentCommand>> lists;
  lists.push_back({Accent(-10.0f, 20.0f, 0.3f), Accent(100.0f, 140.0f, 0.4f),
                   Accent(120.0f, 200.0f, -0.2f), Accent(400.0f, 450.0f, 0.25f)});
  auto list = lists.back();
  list[1].T2 += 2.0f;
  lists.push_back(list);
  std::swap(list[1], list[2]);
  lists.push_back(list);
  list.insert(list.begin() + 3, Accent(300.0f, 310.0f, 0.1f));
  lists.push_back(list);
  list.push_back(Accent(580.0f, 640.0f, 0.3f));
  lists.push_back(list);
  list.erase(list.begin());
  lists.push_back(list);
  lists.push_back({});
  lists.push_back(lists.front());
  TrialCache cache;
  for (std::size_t k = 0; k < lists.size(); ++k) {
    SCOPED_TRACE(k);
    std::vector<float> want(kFrames), got(kFrames, -1.0f);
    AccentComponent(lists[k], want);
    CachedAccentComponent(cache, lists[k], got);
    EXPECT_TRUE(SameBits(got, want));
  }
}

}  // namespace
}  // namespace extract
