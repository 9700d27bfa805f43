/*
 * Lays out a whole TextGrid as text in memory and passes it to base::ReplaceFile. Format walks the
 * tiers in order and writes marks as they are given, but sends intervals through Covering first,
 * so the written ones can differ in number and bounds from those in the grid. Every tier gets the
 * grid's own time range.
 */
#include "formats/textgrid_writer.h"

#include <algorithm>
#include <charconv>

#include "base/files.h"

namespace formats::textgrid {
namespace {

std::string Number(double value) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return "0";
  return std::string(buffer, end);
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// The intervals of tier as written: gaps filled with empty ones, the domain covered.
std::vector<GridInterval> Covering(const std::vector<GridInterval>& given, double xmin,
                                   double xmax) {
  // The end of what is covered so far is kept in at, which only moves forward. In a domain of 0 to
  // 2, a from 0.5 to 1 and b from 0.8 to 1.5 give an empty 0 to 0.5, a, b from 1 to 1.5 and an
  // empty 1.5 to 2.
  std::vector<GridInterval> out;
  double at = xmin;
  for (const GridInterval& i : given) {
    const double from = std::max(i.xminS, at);
    const double to = std::min(i.xmaxS, xmax);
    // The negated test also drops an interval with a NaN time.
    if (!(to > from)) continue;
    if (from > at) out.push_back({at, from, ""});
    out.push_back({from, to, i.text});
    at = to;
  }
  // A tier with nothing kept still gets one empty interval over the domain.
  if (xmax > at || out.empty()) out.push_back({at, xmax, ""});
  return out;
}

}  // namespace

std::string Format(const Grid& grid) {
  const std::string xmin = Number(grid.xminS);
  const std::string xmax = Number(grid.xmaxS);
  std::string out = "File type = \"ooTextFile\"\nObject class = \"TextGrid\"\n\n";
  out += "xmin = " + xmin + " \nxmax = " + xmax + " \n";
  out += grid.tiers.empty() ? "tiers? <absent> \n" : "tiers? <exists> \n";
  out += "size = " + std::to_string(grid.tiers.size()) + " \nitem []: \n";
  for (std::size_t t = 0; t < grid.tiers.size(); ++t) {
    const GridTier& tier = grid.tiers[t];
    out += "    item [" + std::to_string(t + 1) + "]:\n";
    out +=
        tier.pointTier ? "        class = \"TextTier\" \n" : "        class = \"IntervalTier\" \n";
    out += "        name = " + Quoted(tier.name) + " \n";
    out += "        xmin = " + xmin + " \n        xmax = " + xmax + " \n";
    if (tier.pointTier) {
      out += "        points: size = " + std::to_string(tier.marks.size()) + " \n";
      for (std::size_t k = 0; k < tier.marks.size(); ++k) {
        out += "        points [" + std::to_string(k + 1) + "]:\n";
        out += "            number = " + Number(tier.marks[k].timeS) + " \n";
        out += "            mark = " + Quoted(tier.marks[k].mark) + " \n";
      }
      continue;
    }
    const std::vector<GridInterval> intervals = Covering(tier.intervals, grid.xminS, grid.xmaxS);
    // The count is taken after the gaps are filled. The reader in textgrid.cpp finds a tier by
    // this line's text and takes the count as its fourth token.
    out += "        intervals: size = " + std::to_string(intervals.size()) + " \n";
    for (std::size_t k = 0; k < intervals.size(); ++k) {
      out += "        intervals [" + std::to_string(k + 1) + "]:\n";
      out += "            xmin = " + Number(intervals[k].xminS) + " \n";
      out += "            xmax = " + Number(intervals[k].xmaxS) + " \n";
      out += "            text = " + Quoted(intervals[k].text) + " \n";
    }
  }
  return out;
}

base::Status Write(const std::string& path, const Grid& grid) {
  return base::ReplaceFile(path, Format(grid));
}

}  // namespace formats::textgrid
