// The TextGrid tier reader on any text (tiers 1 and 2), and the label file of tier 1
// written and read back: every interval with a finite end comes back.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "formats/label_file.h"
#include "formats/textgrid.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  formats::textgrid::Parse(text, "input.TextGrid", 2);
  const formats::textgrid::IntervalTier tier = *formats::textgrid::Parse(text, "input.TextGrid", 1);
  if (static_cast<long long>(tier.intervals.size()) > std::max(tier.announced, 0)) std::abort();

  std::vector<formats::label_file::Segment> segments;
  bool finite = true;
  for (const formats::textgrid::Interval& iv : tier.intervals) {
    segments.push_back({iv.xmaxS, iv.text});
    finite = finite && std::isfinite(iv.xmaxS);
  }
  const formats::label_file::LabelFile back = *formats::label_file::Parse(
      formats::label_file::Format(segments), "input.lab", formats::label_file::Editor());
  if (finite && back.entries.size() != segments.size()) std::abort();
  return 0;
}
