/*
 * Converts the commands of a PacFile into a Grid, a Table or JSON text held in memory; writing
 * them out is left to the caller. Command times and amplitudes pass through Rounded in all three
 * forms, so the outputs agree with each other. CommandGrid sorts copies of the commands by onset
 * because its tiers run in time order, while CommandTable and CommandJson keep the order of the
 * PacFile. LabelIntervals prepares the intervals that CommandGrid can take as its label tier.
 */
#include "formats/command_results.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/number_format.h"
#include "formats/json_writer.h"

namespace formats {
namespace {

using textgrid::GridInterval;

constexpr int kMarkDecimals = 3;

// A float 0.1 arrives here as about 0.1000000015; scaled by 1e6 it rounds to 100000 and comes back
// as the double 0.1.
double Rounded(double value) { return std::round(value * 1e6) / 1e6; }

}  // namespace

std::string ResultNumber(double value, int decimals) {
  return base::FormatFixed(Rounded(value), decimals);
}

void AppendResultNumber(std::string& out, double value, int decimals) {
  base::AppendFixed(out, Rounded(value), decimals);
}

std::vector<GridInterval> LabelIntervals(std::span<const formats::label_file::Entry> entries) {
  std::vector<GridInterval> out;
  // End of the time covered so far. It never moves back, so the intervals cannot overlap: ends at
  // 0.3, 0.2 and 0.5 give 0-0.3 and 0.3-0.5, and the text of the middle entry is dropped. An entry
  // without a time is skipped, and its stretch falls to the next timed one.
  double at = 0.0;
  for (const formats::label_file::Entry& e : entries) {
    if (!e.hasTime) continue;
    const std::string text = e.label == formats::label_file::kPause ? "" : e.label;
    if (e.timeS > at) out.push_back({at, e.timeS, text});
    at = std::max(at, e.timeS);
  }
  return out;
}

formats::textgrid::Grid CommandGrid(const formats::PacFile& pac,
                                    std::span<const GridInterval> labels) {
  formats::textgrid::Grid grid;
  grid.xminS = 0.0;
  grid.xmaxS = pac.frameCount * kFrameStepS;
  // Commands may lie outside the frames: a phrase at -0.2 s moves the start of the domain to -0.2,
  // since a mark must not fall outside it.
  for (const formats::PacPhrase& p : pac.phrases) {
    grid.xminS = std::min(grid.xminS, p.t0S);
    grid.xmaxS = std::max(grid.xmaxS, p.t0S);
  }
  for (const formats::PacAccent& a : pac.accents) {
    grid.xminS = std::min({grid.xminS, a.t1S, a.t2S});
    grid.xmaxS = std::max({grid.xmaxS, a.t1S, a.t2S});
  }
  for (const GridInterval& l : labels) grid.xmaxS = std::max(grid.xmaxS, l.xmaxS);
  // The limits are rounded like the command times. Rounding keeps order, so no rounded command
  // time can pass a rounded limit.
  grid.xminS = Rounded(grid.xminS);
  grid.xmaxS = Rounded(grid.xmaxS);
  // A domain of no length is no TextGrid Praat reads.
  if (!(grid.xmaxS > grid.xminS)) grid.xmaxS = grid.xminS + kFrameStepS;

  formats::textgrid::GridTier phrase{"phrase", true, {}, {}};
  // A copy is sorted because pac is const; the stable sort leaves phrases with equal T0 in file
  // order.
  std::vector<formats::PacPhrase> phrases = pac.phrases;
  std::stable_sort(phrases.begin(), phrases.end(),
                   [](const auto& a, const auto& b) { return a.t0S < b.t0S; });
  for (const formats::PacPhrase& p : phrases)
    phrase.marks.push_back({Rounded(p.t0S), ResultNumber(p.amplitude, kMarkDecimals)});
  grid.tiers.push_back(std::move(phrase));

  // Accents in onset order; each goes to the first accent tier where it overlaps nothing.
  std::vector<formats::PacAccent> accents = pac.accents;
  std::stable_sort(accents.begin(), accents.end(),
                   [](const auto& a, const auto& b) { return a.t1S < b.t1S; });
  // Starting with one tier keeps an empty "accent" tier in the grid when there are no accents.
  std::vector<formats::textgrid::GridTier> accentTiers(1);
  for (const formats::PacAccent& a : accents) {
    if (!(a.t2S > a.t1S)) continue;  // an interval of no length cannot be shown
    // Overlap as the tier shows it: an onset that rounds to the offset before it touches
    // it, whether the times come from a PAC file or straight from the extraction.
    const double t1 = Rounded(a.t1S);
    std::size_t t = 0;
    // Looking at the last interval of a tier is enough, because accents come in onset order and
    // that interval has the latest end of its tier. With 0.10-0.40, 0.30-0.60 and 0.40-0.70 the
    // second opens a new tier, and the third returns to the first, as 0.40 is not above 0.40.
    while (t < accentTiers.size() && !accentTiers[t].intervals.empty() &&
           accentTiers[t].intervals.back().xmaxS > t1)
      ++t;
    if (t == accentTiers.size()) accentTiers.emplace_back();
    accentTiers[t].intervals.push_back(
        {Rounded(a.t1S), Rounded(a.t2S), ResultNumber(a.amplitude, kMarkDecimals)});
  }
  for (std::size_t t = 0; t < accentTiers.size(); ++t) {
    accentTiers[t].name = t == 0 ? "accent" : "accent " + std::to_string(t + 1);
    grid.tiers.push_back(std::move(accentTiers[t]));
  }
  if (!labels.empty()) {
    formats::textgrid::GridTier label{"label", false, {}, {}};
    label.intervals.assign(labels.begin(), labels.end());
    grid.tiers.push_back(std::move(label));
  }
  return grid;
}

formats::table::Table CommandTable(const formats::PacFile& pac) {
  formats::table::Table table;
  // Both kinds of row below fill these 8 columns by position, with an empty cell where a value
  // does not apply. A change to kCommandColumns needs the same change in both.
  table.columns.assign(std::begin(kCommandColumns), std::end(kCommandColumns));
  const std::string fb = ResultNumber(pac.fb);
  const std::string gamma = ResultNumber(kAccentCeiling);
  for (const formats::PacPhrase& p : pac.phrases)
    table.rows.push_back({"phrase", ResultNumber(p.t0S), "", ResultNumber(p.amplitude),
                          ResultNumber(p.alpha), ResultNumber(p.t0eS), fb, gamma});
  for (const formats::PacAccent& a : pac.accents)
    table.rows.push_back({"accent", ResultNumber(a.t1S), ResultNumber(a.t2S),
                          ResultNumber(a.amplitude), ResultNumber(a.beta), "", fb, gamma});
  return table;
}

std::string CommandJson(const formats::PacFile& pac) {
  // Calls follow the order of the output: each key comes directly before its value, and each Begin
  // needs its End before Text() is taken. Without commands the two arrays are still written,
  // empty.
  formats::json::Writer w;
  w.BeginObject();
  w.Key("name");
  w.String(pac.name);
  w.Key("fb_hz");
  w.Number(Rounded(pac.fb));
  w.Key("gamma");
  w.Number(Rounded(kAccentCeiling));
  w.Key("frame_step_s");
  w.Number(kFrameStepS);
  w.Key("frame_count");
  w.Integer(pac.frameCount);
  w.Key("phrases");
  w.BeginArray();
  for (const formats::PacPhrase& p : pac.phrases) {
    w.BeginObject();
    w.Key("t0_s");
    w.Number(Rounded(p.t0S));
    w.Key("t0e_s");
    w.Number(Rounded(p.t0eS));
    w.Key("ap");
    w.Number(Rounded(p.amplitude));
    w.Key("alpha_per_s");
    w.Number(Rounded(p.alpha));
    w.EndObject();
  }
  w.EndArray();
  w.Key("accents");
  w.BeginArray();
  for (const formats::PacAccent& a : pac.accents) {
    w.BeginObject();
    w.Key("t1_s");
    w.Number(Rounded(a.t1S));
    w.Key("t2_s");
    w.Number(Rounded(a.t2S));
    w.Key("aa");
    w.Number(Rounded(a.amplitude));
    w.Key("beta_per_s");
    w.Number(Rounded(a.beta));
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  return w.Text();
}

}  // namespace formats
