/*
 * Drives the step search for ln_fb on ten constant frames, where the right answer, 5, is known.
 * The direction, step and failure count stay in SearchState from one call to the next, so the
 * order of the calls matters.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "extract/stages/refinement.h"

namespace extract {
namespace {

struct Captured {
  char* text = nullptr;
  size_t size = 0;
  // The text and size members come first so that their initialisers have run before open_memstream
  // is given their addresses.
  std::FILE* file = open_memstream(&text, &size);
  ~Captured() { free(text); }
  std::string Take() {
    // The flush brings text and size up to date before the copy. Taking the text closes the
    // stream, so this can be done once; the destructor still frees the buffer.
    std::fflush(file);
    std::string s(text, size);
    std::fclose(file);
    file = nullptr;
    return s;
  }
};

TEST(SearchFb, StepsTowardsTheTargetAndHalvesAfterTwoRejections) {
  const std::vector<float> target(10, 5.0f), zeros(10, 0.0f), weight(10, 1.0f);
  SearchState s = InitialFbSearch();
  Captured out;
  float before = 0.0f, after = 0.0f;
  float ln_fb = 4.0f;

  // The first trial goes down, away from the target: rejected, direction reversed.
  SearchFb(before, after, target, zeros, zeros, ln_fb, s, 10, 0, 9, weight, out.file);
  EXPECT_FLOAT_EQ(ln_fb, 4.0f);
  // Ten frames, each off by 1, sum to 10, which is divided by 9.
  EXPECT_FLOAT_EQ(before, 10.0f / 9.0f);
  EXPECT_FLOAT_EQ(after, before);
  EXPECT_EQ(s.up, 1);
  EXPECT_EQ(s.failed, 1);

  SearchFb(before, after, target, zeros, zeros, ln_fb, s, 10, 0, 9, weight, out.file);
  EXPECT_FLOAT_EQ(ln_fb, 4.0001f);
  EXPECT_LT(after, before);
  EXPECT_EQ(s.failed, 0);

  // At the target both directions fail; the second failure halves the step.
  ln_fb = 5.0f;
  s = InitialFbSearch();
  SearchFb(before, after, target, zeros, zeros, ln_fb, s, 10, 0, 9, weight, out.file);
  SearchFb(before, after, target, zeros, zeros, ln_fb, s, 10, 0, 9, weight, out.file);
  EXPECT_FLOAT_EQ(ln_fb, 5.0f);
  EXPECT_FLOAT_EQ(s.step, 0.00005f);
  // The stream collected all four calls, so the exact match also shows that the other three
  // printed nothing.
  EXPECT_EQ(out.Take(), "fmin bounced, step reduced to 0.000050\n");
}

}  // namespace
}  // namespace extract
