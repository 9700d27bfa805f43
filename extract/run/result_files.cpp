#include "extract/run/result_files.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/files.h"
#include "base/number_format.h"
#include "extract/model/model.h"
#include "extract/pac_file.h"

namespace extract {
namespace {

using formats::textgrid::GridInterval;

constexpr int kTableDecimals = 6;
constexpr int kMarkDecimals = 3;

// Command times and values come in single precision: rounded to 6 decimals, they are the
// numbers the PAC file prints (4 decimals) with the noise of the float gone.
double Rounded(double value) { return std::round(value * 1e6) / 1e6; }

// Rounded to the decimals, from the 6-decimal value: 0.2305 read in single or double
// precision gives "0.231" either way.
std::string Fixed(double value, int decimals = kTableDecimals) {
  return base::FormatFixed(Rounded(value), decimals);
}

const char* Extension(formats::table::Separator separator) {
  return separator == formats::table::Separator::kComma ? ".csv" : ".tsv";
}

}  // namespace

std::string CommandTextGridPath(const std::string& base) { return base + ".commands.TextGrid"; }
std::string CommandTablePath(const std::string& base, formats::table::Separator separator) {
  return base + ".commands" + Extension(separator);
}
std::string ModelPitchTierPath(const std::string& base) { return base + ".model.PitchTier"; }
std::string CommandJsonPath(const std::string& base) { return base + ".commands.json"; }
std::string FrameTablePath(const std::string& base, int exit, formats::table::Separator separator) {
  return base + "." + std::to_string(exit) + Extension(separator);
}

std::vector<GridInterval> LabelIntervals(std::span<const formats::label_file::Entry> entries) {
  std::vector<GridInterval> out;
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
  for (const formats::PacPhrase& p : pac.phrases) {
    grid.xminS = std::min(grid.xminS, p.t0S);
    grid.xmaxS = std::max(grid.xmaxS, p.t0S);
  }
  for (const formats::PacAccent& a : pac.accents) {
    grid.xminS = std::min({grid.xminS, a.t1S, a.t2S});
    grid.xmaxS = std::max({grid.xmaxS, a.t1S, a.t2S});
  }
  for (const GridInterval& l : labels) grid.xmaxS = std::max(grid.xmaxS, l.xmaxS);
  grid.xminS = Rounded(grid.xminS);
  grid.xmaxS = Rounded(grid.xmaxS);
  // A domain of no length is no TextGrid Praat reads.
  if (!(grid.xmaxS > grid.xminS)) grid.xmaxS = grid.xminS + kFrameStepS;

  formats::textgrid::GridTier phrase{"phrase", true, {}, {}};
  std::vector<formats::PacPhrase> phrases = pac.phrases;
  std::stable_sort(phrases.begin(), phrases.end(),
                   [](const auto& a, const auto& b) { return a.t0S < b.t0S; });
  for (const formats::PacPhrase& p : phrases)
    phrase.marks.push_back({Rounded(p.t0S), Fixed(p.amplitude, kMarkDecimals)});
  grid.tiers.push_back(std::move(phrase));

  // Accents in onset order; each goes to the first accent tier where it overlaps nothing.
  std::vector<formats::PacAccent> accents = pac.accents;
  std::stable_sort(accents.begin(), accents.end(),
                   [](const auto& a, const auto& b) { return a.t1S < b.t1S; });
  std::vector<formats::textgrid::GridTier> accentTiers(1);
  for (const formats::PacAccent& a : accents) {
    if (!(a.t2S > a.t1S)) continue;  // an interval of no length cannot be shown
    std::size_t t = 0;
    while (t < accentTiers.size() && !accentTiers[t].intervals.empty() &&
           accentTiers[t].intervals.back().xmaxS > a.t1S)
      ++t;
    if (t == accentTiers.size()) accentTiers.emplace_back();
    accentTiers[t].intervals.push_back(
        {Rounded(a.t1S), Rounded(a.t2S), Fixed(a.amplitude, kMarkDecimals)});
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
  table.columns.assign(std::begin(kCommandColumns), std::end(kCommandColumns));
  const std::string fb = Fixed(pac.fb);
  const std::string gamma = Fixed(kAccentCeiling);
  for (const formats::PacPhrase& p : pac.phrases)
    table.rows.push_back(
        {"phrase", Fixed(p.t0S), "", Fixed(p.amplitude), Fixed(p.alpha), Fixed(p.t0eS), fb, gamma});
  for (const formats::PacAccent& a : pac.accents)
    table.rows.push_back(
        {"accent", Fixed(a.t1S), Fixed(a.t2S), Fixed(a.amplitude), Fixed(a.beta), "", fb, gamma});
  return table;
}

std::string CommandJson(const formats::PacFile& pac) {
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

std::vector<float> ModelLnF0(const formats::PacFile& pac, int n_frames) {
  const std::size_t n = static_cast<std::size_t>(std::max(n_frames, 0));
  std::vector<PhraseCommand> phrases;
  std::vector<AccentCommand> accents;
  float ln_fb = 0.0f;
  FromPacFile(pac, phrases, accents, ln_fb);
  std::vector<float> phr(n, 0.0f), acc(n, 0.0f);
  PhraseComponent(phrases, phr);
  AccentComponent(accents, acc);
  AddComponents(phr, acc, ln_fb, 1);
  return phr;
}

formats::pitch_tier::PitchTier ModelPitchTier(std::span<const float> ln_f0,
                                              const std::vector<bool>& voiced) {
  formats::pitch_tier::PitchTier tier;
  tier.xminS = 0.0;
  tier.xmaxS = static_cast<double>(ln_f0.size()) * kFrameStepS;
  for (std::size_t k = 0; k < ln_f0.size(); ++k) {
    if (!voiced.empty() && (k >= voiced.size() || !voiced[k])) continue;
    tier.points.push_back({static_cast<double>(k) * kFrameStepS, std::exp(double{ln_f0[k]})});
  }
  return tier;
}

formats::table::Table FrameTable(const Run& run) {
  const auto at = [](const std::vector<float>& a, int k) {
    return static_cast<std::size_t>(k) < a.size() ? a[static_cast<std::size_t>(k)] : 0.0f;
  };
  formats::table::Table table;
  table.columns.assign(std::begin(kFrameColumns), std::end(kFrameColumns));
  table.rows.reserve(static_cast<std::size_t>(std::max(run.n_frames, 0)));
  for (int k = 0; k < run.n_frames; ++k) {
    table.rows.push_back({Fixed(at(run.time, k)), Fixed(at(run.lf0, k)),
                          Fixed(at(run.lf0_spline, k)), Fixed(at(run.lfc, k)),
                          Fixed(at(run.hfc, k)), Fixed(at(run.acc_comp, k)),
                          Fixed(at(run.phr_comp, k)), Fixed(at(run.acc_signal, k)),
                          Fixed(at(run.phr_signal, k)), Fixed(run.ln_fb)});
  }
  return table;
}

base::Status WriteRunResults(const Run& run, const ResultRequest& request) {
  // The commands as the run's PAC file holds them, so that these files and those pacconv
  // makes of the PAC file are the same.
  const base::Result<formats::PacFile> read =
      formats::ReadPac(PacPath(run.name), run.variant.zero_amplitude_is_negative
                                              ? formats::PacRules::kExtractionEarlier
                                              : formats::PacRules::kExtraction);
  if (!read.ok()) return read.status();
  const formats::PacFile& pac = *read;
  if (request.textgrid) {
    std::vector<GridInterval> labels;
    if (run.use_labels) {
      const auto entries =
          formats::label_file::Read(run.name + "." + run.label_ext, formats::label_file::Editor());
      if (entries.ok()) labels = LabelIntervals(entries->entries);
    }
    base::Status s =
        formats::textgrid::Write(CommandTextGridPath(run.name), CommandGrid(pac, labels));
    if (!s.ok()) return s;
  }
  for (const auto& [wanted, separator] :
       {std::pair{request.tsv, formats::table::Separator::kTab},
        std::pair{request.csv, formats::table::Separator::kComma}}) {
    if (!wanted) continue;
    base::Status s =
        formats::table::Write(CommandTablePath(run.name, separator), CommandTable(pac), separator);
    if (!s.ok()) return s;
    s = formats::table::Write(FrameTablePath(run.name, run.exit, separator), FrameTable(run),
                              separator);
    if (!s.ok()) return s;
  }
  if (request.pitchtier) {
    std::vector<bool> voiced(run.f0_rec.size());
    for (std::size_t k = 0; k < voiced.size(); ++k)
      voiced[k] = run.f0_rec[k].voicing != 0.0f && run.f0_rec[k].f0 > 0.0f;
    const std::vector<float> ln_f0 = ModelLnF0(pac, run.n_frames);
    base::Status s =
        formats::pitch_tier::Write(ModelPitchTierPath(run.name), ModelPitchTier(ln_f0, voiced));
    if (!s.ok()) return s;
  }
  if (request.json) {
    base::Status s = base::ReplaceFile(CommandJsonPath(run.name), CommandJson(pac));
    if (!s.ok()) return s;
  }
  return base::Status();
}

}  // namespace extract
