/*
 * Command lists become one value per frame in PhraseComponent and AccentComponent, AddComponents
 * joins the two arrays and the base value into a model, and WeightedError measures its distance
 * from a target. CommandSignals draws the bare commands instead of their responses. The tests
 * compare these with closed formulas, hand-computed values or sums of single commands. Times are
 * in frames of 10 ms and the constants are per frame, so 0.02 corresponds to 2/s. Output arrays
 * often start with a filler such as 7 or 9 to show that old content is overwritten.
 */
#include "extract/model/model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/commands.h"

namespace extract {
namespace {

using testing::fields::Accent;
using testing::fields::Phrase;

// Phrase response Ap * alpha^2 * t * exp(-alpha t) in seconds and 1/s.
double ContinuousPhrase(double Ap, double alpha_per_s, double t_s) {
  // The response peaks at t = 1/alpha. With Ap 0.5 and alpha 2/s that is 0.5 s, where the value is
  // 0.5 * 4 * 0.5 * exp(-1) = 0.368.
  return Ap * alpha_per_s * alpha_per_s * t_s * std::exp(-alpha_per_s * t_s);
}

TEST(PhraseComponent, MatchesTheContinuousResponseOnTheFrameGrid) {
  std::vector<float> out(300, 7.0f);
  const std::vector<PhraseCommand> phrases = {Phrase(20.0f, 299.0f, 0.5f, 0.02f)};
  PhraseComponent(phrases, out);
  // Frame 20 is the onset itself, where t is 0, so the response is still 0 there.
  for (int k : {0, 19, 20}) EXPECT_EQ(out[k], 0.0f) << "frame " << k;
  for (int k : {21, 50, 70, 120, 298}) {
    const double t = (k - 20) / 100.0;
    EXPECT_NEAR(out[k], ContinuousPhrase(0.5, 2.0, t), 1e-5) << "frame " << k;
  }
  EXPECT_EQ(out[299], 0.0f) << "T0e is exclusive: the last frame gets nothing";
}

TEST(PhraseComponent, CommandTimeIsTruncatedTowardZero) {
  std::vector<float> a(200), b(200), c(200);
  PhraseComponent(std::vector{Phrase(10.7f, 199.0f, 0.3f, 0.03f)}, a);
  PhraseComponent(std::vector{Phrase(10.0f, 199.0f, 0.3f, 0.03f)}, b);
  // Exact equality holds because 10.7 and 10.0 both become frame 10 before any arithmetic on the
  // response.
  EXPECT_EQ(a, b);

  // T0 = -20.5 counts from frame -20: frame 0 lies 20 frames into the response.
  PhraseComponent(std::vector{Phrase(-20.5f, 199.0f, 0.3f, 0.03f)}, c);
  // Rounding down would give -21 and a value of about 0.302 at frame 0, while truncation gives
  // 0.296, far more apart than the tolerance.
  EXPECT_NEAR(c[0], ContinuousPhrase(0.3, 3.0, 0.20), 1e-5);
  EXPECT_NEAR(c[100], ContinuousPhrase(0.3, 3.0, 1.20), 1e-5);
}

TEST(PhraseComponent, CommandsAdd) {
  std::vector<float> one(200), other(200), both(200);
  const PhraseCommand p = Phrase(5.0f, 199.0f, 0.3f, 0.03f);
  const PhraseCommand q = Phrase(80.0f, 150.0f, 0.2f, 0.02f);
  PhraseComponent(std::vector{p}, one);
  PhraseComponent(std::vector{q}, other);
  PhraseComponent(std::vector{p, q}, both);
  for (int k = 0; k < 200; ++k) EXPECT_FLOAT_EQ(both[k], one[k] + other[k]) << "frame " << k;
  // The second command ends at 150, exclusive, so its own array is back to 0 there although the
  // contour goes on.
  EXPECT_EQ(other[150], 0.0f);
}

// Commands of one time constant share its decay values; each must still get its own
// response, bit for bit, whether it starts before the contour, ends early or reaches on
// beyond where the one before it stopped.
TEST(PhraseComponent, CommandsOfOneTimeConstantKeepTheirOwnResponses) {
  struct Case {
    const char* name;
    std::vector<PhraseCommand> list;
  };
  // The rows vary how far into the decay each command reaches. In "short then long" the first
  // needs 55 frames and the second 800, so values kept from the first do not suffice. In "far
  // tails" the exponential falls to exp(-240), below the smallest float. "two constants" returns
  // to 0.02 after a command with 0.03.
  const std::vector<Case> cases = {
      {"before the contour",
       {Phrase(-300.0f, 1200.0f, 0.4f, 0.02f), Phrase(10.0f, 1200.0f, 0.3f, 0.02f)}},
      {"short then long", {Phrase(5.0f, 60.0f, 0.3f, 0.02f), Phrase(400.0f, 1200.0f, 0.2f, 0.02f)}},
      {"far tails", {Phrase(0.0f, 1200.0f, 0.5f, 0.2f), Phrase(700.4f, 1200.0f, 0.2f, 0.2f)}},
      {"two constants",
       {Phrase(3.0f, 1200.0f, 0.3f, 0.02f), Phrase(50.0f, 1200.0f, 0.2f, 0.03f),
        Phrase(90.0f, 1200.0f, 0.2f, 0.02f)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> all(1200);
    PhraseComponent(c.list, all);
    std::vector<float> want(1200, 0.0f), one(1200);
    for (const PhraseCommand& p : c.list) {
      PhraseComponent(std::vector{p}, one);
      // Single responses are added in list order starting from 0, because float addition depends
      // on order and the comparison below is exact.
      for (std::size_t k = 0; k < want.size(); ++k) want[k] += one[k];
    }
    for (std::size_t k = 0; k < want.size(); ++k) ASSERT_EQ(all[k], want[k]) << "frame " << k;
  }
}

TEST(AccentComponent, StepIsLimitedAndCutOffAfterTheOffset) {
  std::vector<float> out(400, 7.0f);
  AccentComponent(std::vector{Accent(100.0f, 200.0f, 0.5f, 0.2f)}, out);
  float highest = 0.0f;
  for (float v : out) highest = std::max(highest, v);
  // The step response is limited to 0.9 before scaling, so an amplitude of 0.5 tops out at 0.45.
  EXPECT_FLOAT_EQ(highest, 0.45f);
  EXPECT_EQ(out[99], 0.0f);
  EXPECT_EQ(out[100], 0.0f);
  // Five frames after the onset beta * t is 1, still under the limit: 0.5 * (1 - 2/e) = 0.132.
  EXPECT_NEAR(out[105], 0.5 * (1.0 - std::exp(-1.0) * 2.0), 1e-6);
  EXPECT_FLOAT_EQ(out[150], 0.45f);
  // The fall is that of the unlimited step: 0.5 * 2/e = 0.368. Starting from the limited value
  // 0.45 would give 0.318 here.
  EXPECT_NEAR(out[205], 0.5 * std::exp(-1.0) * 2.0, 1e-4) << "decay after the offset";
  EXPECT_GT(out[249], 0.0f);
  // At frame 250, 50 frames after the offset, the formula would still give about 0.00025, so the
  // zeros come from a cut and not from the decay.
  for (int k = 250; k < 400; ++k) ASSERT_EQ(out[k], 0.0f) << "frame " << k;
}

TEST(AccentComponent, EqualOnsetAndOffsetGiveNothing) {
  std::vector<float> out(300);
  AccentComponent(std::vector{Accent(100.0f, 100.0f, 0.5f, 0.2f)}, out);
  for (int k = 0; k < 300; ++k) EXPECT_EQ(out[k], 0.0f) << "frame " << k;
}

TEST(AccentComponent, NegativeAmplitudeAndFramesOutsideTheContour) {
  std::vector<float> out(120);
  AccentComponent(std::vector{Accent(-30.0f, 100.0f, -0.4f, 0.2f)}, out);
  // The onset lies 30 frames before the contour, so the response has already reached its limit at
  // frame 0. The limit acts before the sign: -0.4 * 0.9 = -0.36.
  EXPECT_FLOAT_EQ(out[0], -0.36f);
  EXPECT_NEAR(out[119], -0.4 * std::exp(-3.8) * 4.8, 1e-5);
}

TEST(AccentComponent, AccentsAdd) {
  std::vector<float> one(300), both(300);
  const AccentCommand a = Accent(50.0f, 80.0f, 0.3f, 0.2f);
  const AccentCommand b = Accent(150.0f, 180.0f, 0.2f, 0.2f);
  AccentComponent(std::vector{a}, one);
  AccentComponent(std::vector{a, b}, both);
  for (int k = 0; k < 150; ++k) EXPECT_FLOAT_EQ(both[k], one[k]) << "frame " << k;
  // The second accent is 20 frames past its onset, where 1 - 5 * exp(-4) = 0.908 exceeds the
  // limit, giving 0.2 * 0.9 = 0.18.
  EXPECT_FLOAT_EQ(both[170], 0.18f + one[170]);
}

TEST(Components, AbsurdCommandsNeitherHangNorWriteOutside) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> out(50);
  // Values this large, infinite or not a number have no int equivalent, and converting them
  // unchecked is undefined. For the two component calls the test asks just that they return.
  AccentComponent(std::vector{Accent(-1e30f, 1e30f, 0.5f, 0.2f), Accent(nan, nan, 0.5f, 0.2f),
                              Accent(-inf, inf, 0.5f, 0.2f)},
                  out);
  PhraseComponent(std::vector{Phrase(-1e30f, 1e30f, 0.5f, 0.02f), Phrase(nan, inf, 0.5f, 0.02f)},
                  out);
  std::vector<float> acc(50), phr(50);
  CommandSignals(std::vector{Accent(-1e30f, 1e30f, 0.5f, 0.2f)},
                 std::vector{Phrase(1e30f, 0.0f, 0.5f, 0.02f), Phrase(-inf, 0.0f, 0.2f, 0.02f)},
                 acc, phr);
  EXPECT_EQ(acc[49], 0.5f);
  // An onset before the contour is drawn at frame 0, even at minus infinity, while the one at 1e30
  // lies past the end and leaves no mark.
  EXPECT_EQ(phr[0], 0.2f);
  SUCCEED();
}

TEST(AddComponents, ModeChoosesTheArrayThatBecomesTheModel) {
  std::vector<float> a = {0.1f, 0.2f}, b = {1.0f, 2.0f};
  AddComponents(a, b, 4.0f, 1);
  EXPECT_EQ(a, (std::vector<float>{5.1f, 6.2f}));
  EXPECT_EQ(b, (std::vector<float>{1.0f, 2.0f}));
  // Only a needs resetting, since mode 1 left b as it was. Each sum is the two components plus the
  // base: 0.1 + 1 + 4 = 5.1.
  a = {0.1f, 0.2f};
  AddComponents(a, b, 4.0f, 0);
  EXPECT_EQ(a, (std::vector<float>{0.1f, 0.2f}));
  EXPECT_EQ(b, (std::vector<float>{5.1f, 6.2f}));
}

TEST(WeightedError, MeanOfWeightedDeviationsOverTheSpan) {
  // The 9s at both ends lie outside the span 1 to 3 and would show up at once if a neighbouring
  // frame were read.
  const std::vector<float> target = {9.0f, 1.0f, 2.0f, -3.0f, 9.0f};
  const std::vector<float> model = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  const std::vector<float> ones(5, 1.0f);
  const std::vector<float> weight = {1.0f, 1.0f, 0.0f, 2.0f, 1.0f};
  struct Case {
    const char* name;
    int first, last;
    // A reference, so the vectors ones and weight must outlive the table of cases.
    const std::vector<float>& weight;
    float expected;
  };
  // The absolute deviations are summed and divided by last - first: (1 + 2 + 3) / 2 = 3, or with
  // weights (1 + 0 + 6) / 2 = 3.5. A single frame would divide by 0 and yields 0 instead. For 3 to
  // 9 only frames 3 and 4 exist, but the divisor stays 6: (3 + 9) / 6 = 2.
  const Case cases[] = {
      {"divided by frames minus one", 1, 3, ones, 3.0f},
      {"weights scale each frame", 1, 3, weight, 3.5f},
      {"single frame", 2, 2, ones, 0.0f},
      {"reversed span", 3, 1, ones, 0.0f},
      {"span past the end reads only the arrays", 3, 9, ones, 12.0f / 6.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(WeightedError(c.first, c.last, target, model, c.weight), c.expected);
  }
}

TEST(CommandSignals, MarksAccentSpansAndPhraseOnsets) {
  std::vector<float> acc(20, 9.0f), phr(20, 9.0f);
  CommandSignals(std::vector{Accent(2.5f, 5.9f, 0.3f, 0.2f), Accent(5.0f, 7.0f, 0.4f, 0.2f),
                             Accent(18.0f, 30.0f, 0.1f, 0.2f)},
                 std::vector{Phrase(-25.0f, 19.0f, 0.2f, 0.02f), Phrase(10.9f, 19.0f, 0.6f, 0.02f),
                             Phrase(25.0f, 19.0f, 0.7f, 0.02f)},
                 acc, phr);
  // Times are truncated and the offset frame is included: 2.5 to 5.9 marks frames 2 to 5. The next
  // accent also covers frame 5, which holds 0.4 and not the sum 0.7. The last one is clipped at
  // frame 19.
  const std::vector<float> acc_expected = {0, 0, 0.3f, 0.3f, 0.3f, 0.4f, 0.4f, 0.4f, 0,    0,
                                           0, 0, 0,    0,    0,    0,    0,    0,    0.1f, 0.1f};
  EXPECT_EQ(acc, acc_expected);
  std::vector<float> phr_expected(20, 0.0f);
  // The phrase at -25 moves to frame 0, 10.9 becomes frame 10, and the one at 25 is beyond the 20
  // frames and is dropped.
  phr_expected[0] = 0.2f;
  phr_expected[10] = 0.6f;
  EXPECT_EQ(phr, phr_expected);
}

}  // namespace
}  // namespace extract
