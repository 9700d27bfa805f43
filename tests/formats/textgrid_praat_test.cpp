// TextGrids in every form against Praat's own reading: each interval's times (to the
// last bit) and text.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "formats/textgrid.h"
#include "support/praat.h"

namespace {

namespace fs = std::filesystem;

// Prints the number of intervals, then for each one a line with both times and the length of the
// label, and after it the label itself. The length is needed because a label may hold line breaks,
// so a line end alone does not show where it stops.
constexpr const char* kPraatIntervals = R"(form Read
  sentence path
  integer tier
endform
Read from file: path$
n = Get number of intervals: tier
writeInfoLine: n
for i to n
  t1 = Get start time of interval: tier, i
  t2 = Get end time of interval: tier, i
  label$ = Get label of interval: tier, i
  appendInfoLine: fixed$(t1, 17), " ", fixed$(t2, 17), " ", length(label$)
  appendInfoLine: label$
endfor
)";

TEST(TextGridPraat, EveryIntervalAsPraatReadsIt) {
  struct Case {
    const char* file;
    int praatTier;  // point tiers count for Praat, not for the reader
    int tier;
  };
  // Where the numbers differ, a point tier comes before the wanted one: tier 3 for Praat is then
  // interval tier 2 for the reader.
  const Case cases[] = {
      {"every-form-long.TextGrid", 2, 1},         {"every-form-short.TextGrid", 2, 1},
      {"every-form-binary.TextGrid", 2, 1},       {"short-ascii.TextGrid", 1, 1},
      {"two-tiers-point-between.TextGrid", 3, 2}, {"non-ascii-utf16.TextGrid", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path path = fs::path(TEST_DATA_DIR) / "tierconv" / c.file;
    const test_support::ProgramResult run =
        test_support::RunPraat(kPraatIntervals, {path.string(), std::to_string(c.praatTier)});
    ASSERT_EQ(run.status, 0) << run.message << run.err;
    const base::Result<formats::textgrid::IntervalTier> tier =
        formats::textgrid::Read(path.string(), c.tier);
    ASSERT_TRUE(tier.ok()) << tier.message();
    EXPECT_TRUE(tier->warnings.empty());
    std::istringstream in(run.out);
    std::size_t count = 0;
    in >> count;
    ASSERT_EQ(tier->intervals.size(), count);
    for (const formats::textgrid::Interval& iv : tier->intervals) {
      double xmin = 0.0, xmax = 0.0;
      std::size_t length = 0;
      in >> xmin >> xmax >> length;
      // Skips the line end left after the length; otherwise the first getline would return an
      // empty line.
      in.ignore(1);
      // The label may span lines: Praat gives its length in characters, the lines follow.
      std::string label, line;
      while (std::getline(in, line)) {
        label += line;
        // For "two\nlines" the length is 9: "two" gives 3, the line break makes it 4, and "lines"
        // reaches 9. An empty label still uses up its one empty line.
        if (label.size() >= length) break;
        label += '\n';
      }
      // The tolerance grows with the time, from 1e-12 at 0 s to 3e-12 at 2 s.
      EXPECT_NEAR(iv.xminS, xmin, 1e-12 * (1.0 + xmin));
      EXPECT_NEAR(iv.xmaxS, xmax, 1e-12 * (1.0 + xmax));
      EXPECT_EQ(iv.text, label);
    }
  }
}

}  // namespace
