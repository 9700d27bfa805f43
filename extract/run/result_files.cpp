/*
 * Turns the commands of a run into files for other tools. WriteRunResults reads the run's PAC file
 * back and hands that one PacFile to the builders of the grid, the command table, the JSON and the
 * model contour. The per-frame table is filled from the arrays in Run instead. The PAC file must
 * therefore be on disk before the call. The first failure ends the sequence, and files written
 * before it stay in place.
 */
#include "extract/run/result_files.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "base/files.h"
#include "base/number_format.h"
#include "extract/model/model.h"
#include "extract/pac_file.h"

namespace extract {
namespace {

using formats::ResultNumber;
using formats::textgrid::GridInterval;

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
// The exit number is part of the name, so a.1.tsv and a.2.tsv can stand side by side.
std::string FrameTablePath(const std::string& base, int exit, formats::table::Separator separator) {
  return base + "." + std::to_string(exit) + Extension(separator);
}

// The phrase array doubles as the result: the accent component and ln_fb are added into phr, and
// acc is only scratch. A negative n_frames counts as 0 and gives an empty contour.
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
  // The domain ends one step after the last frame: 200 frames give 2.0 s, while the last possible
  // point lies at 1.99 s.
  tier.xmaxS = static_cast<double>(ln_f0.size()) * kFrameStepS;
  for (std::size_t k = 0; k < ln_f0.size(); ++k) {
    // An empty mask keeps every frame, but a mask that is merely shorter than the contour counts
    // the frames beyond its end as unvoiced.
    if (!voiced.empty() && (k >= voiced.size() || !voiced[k])) continue;
    tier.points.push_back({static_cast<double>(k) * kFrameStepS, std::exp(double{ln_f0[k]})});
  }
  return tier;
}

std::string FrameTableText(const Run& run, formats::table::Separator separator) {
  // An array shorter than n_frames reads as 0 past its end, so each row still gets its full set of
  // columns.
  const auto at = [](const std::vector<float>& a, int k) {
    return static_cast<std::size_t>(k) < a.size() ? a[static_cast<std::size_t>(k)] : 0.0f;
  };
  // A table without rows goes through the common formatter, which gives just the header line; the
  // rows are appended by hand below.
  formats::table::Table header;
  header.columns.assign(std::begin(kFrameColumns), std::end(kFrameColumns));
  std::string text = formats::table::Format(header, separator);
  // Numbers need no quoting: each field is written as it stands.
  const char sep = separator == formats::table::Separator::kTab ? '\t' : ',';
  // The 110 bytes a row are only a reservation; longer rows make the string grow as usual.
  text.reserve(text.size() + static_cast<std::size_t>(std::max(run.n_frames, 0)) * 110);
  for (int k = 0; k < run.n_frames; ++k) {
    // The order here must match kFrameColumns, since nothing else ties a value to its heading.
    // Each of these values is followed by a separator, and ln_fb closes the row without one.
    for (const std::vector<float>* column :
         {&run.time, &run.lf0, &run.lf0_spline, &run.lfc, &run.hfc, &run.acc_comp, &run.phr_comp,
          &run.acc_signal, &run.phr_signal}) {
      formats::AppendResultNumber(text, at(*column, k));
      text += sep;
    }
    formats::AppendResultNumber(text, run.ln_fb);
    text += '\n';
  }
  return text;
}

base::Status WriteRunResults(const Run& run, const ResultRequest& request) {
  // The commands as the run's PAC file holds them, so that these files and those pacconv
  // makes of the PAC file are the same.
  const base::Result<formats::PacFile> read =
      formats::ReadPac(PacPath(run.name), run.variant.zero_amplitude_is_negative
                                              ? formats::PacRules::kExtractionEarlier
                                              : formats::PacRules::kExtraction);
  // An unreadable PAC file fails the call even when the request asks for nothing.
  if (!read.ok()) return read.status();
  const formats::PacFile& pac = *read;
  if (request.textgrid) {
    std::vector<GridInterval> labels;
    if (run.use_labels) {
      const auto entries =
          formats::label_file::Read(run.name + "." + run.label_ext, formats::label_file::Editor());
      // A label file that cannot be read is not an error: the grid is written with no labels.
      if (entries.ok()) labels = LabelIntervals(entries->entries);
    }
    base::Status s =
        formats::textgrid::Write(CommandTextGridPath(run.name), CommandGrid(pac, labels));
    if (!s.ok()) return s;
  }
  // Each entry holds whether the command table is wanted, whether the frame table is wanted too,
  // and the separator. With commands_tsv alone the first entry is {true, false, kTab}, so the
  // command table is written and the frame table is skipped.
  for (const auto& [wanted, frames, separator] :
       {std::tuple{request.tsv || request.commands_tsv, request.tsv,
                   formats::table::Separator::kTab},
        std::tuple{request.csv, request.csv, formats::table::Separator::kComma}}) {
    if (!wanted) continue;
    base::Status s =
        formats::table::Write(CommandTablePath(run.name, separator), CommandTable(pac), separator);
    if (!s.ok()) return s;
    if (!frames) continue;
    s = base::ReplaceFile(FrameTablePath(run.name, run.exit, separator),
                          FrameTableText(run, separator));
    if (!s.ok()) return s;
  }
  if (request.pitchtier) {
    // The mask has the length of f0_rec, the model that of n_frames; ModelPitchTier copes with the
    // difference. A frame needs both a nonzero voicing and a positive f0 to get a point.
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
