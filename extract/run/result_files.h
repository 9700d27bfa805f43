// The result files of a set of commands in the formats of other tools: a TextGrid of the
// commands, tables of the commands and of the frames (TSV or CSV with a header line), the
// model contour as a PitchTier and the commands as JSON. Conturon writes them beside the
// contour when asked (--textgrid, --tsv, --csv, --pitchtier, --json), pacconv from any PAC
// file. The model contour is the extraction's (extract/model/model.h): frame k at k x 10 ms.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "base/status.h"
#include "extract/model/run_state.h"
#include "formats/command_results.h"
#include "formats/json_writer.h"
#include "formats/label_file.h"
#include "formats/pac.h"
#include "formats/pitch_tier.h"
#include "formats/table.h"
#include "formats/textgrid_writer.h"

namespace extract {

using formats::kFrameStepS;

// The names beside a run's base name: base.commands.TextGrid, base.commands.tsv|csv,
// base.model.PitchTier, base.commands.json, and the per-frame table base.<exit>.tsv|csv.
std::string CommandTextGridPath(const std::string& base);
std::string CommandTablePath(const std::string& base, formats::table::Separator separator);
std::string ModelPitchTierPath(const std::string& base);
std::string CommandJsonPath(const std::string& base);
std::string FrameTablePath(const std::string& base, int exit, formats::table::Separator separator);

using formats::CommandGrid;
using formats::CommandJson;
using formats::CommandTable;
using formats::kCommandColumns;
using formats::LabelIntervals;

// ln F0 of the extraction's model of the commands at frames 0 .. n_frames - 1.
std::vector<float> ModelLnF0(const formats::PacFile& pac, int n_frames);

// The model contour as a PitchTier: one point per frame k with voiced[k] (every frame when
// voiced is empty) at k x 10 ms, exp(ln_f0[k]) Hz; domain 0 .. n x 10 ms.
formats::pitch_tier::PitchTier ModelPitchTier(std::span<const float> ln_f0,
                                              const std::vector<bool>& voiced);

// Columns of the per-frame table, those of base.<exit>.txt in its order.
inline constexpr const char* kFrameColumns[] = {"time_s",           "ln_f0",
                                                "ln_f0_smoothed",   "ln_f0_low",
                                                "ln_f0_high",       "accent_component",
                                                "phrase_component", "accent_signal",
                                                "phrase_signal",    "ln_fb"};

// The text of the per-frame table of a run (header line, then a row a frame), its numbers
// as base.<exit>.txt prints them ("%f").
std::string FrameTableText(const Run& run, formats::table::Separator separator);

// Writes the files request asks for, beside the run's base name, from the commands of the
// run's PAC file as written (the PitchTier: their model, at the contour's voiced frames) and
// the run's per-frame arrays. The first file that cannot be read or written ends it with its
// message ("Cannot write <path>: <reason>").
base::Status WriteRunResults(const Run& run, const ResultRequest& request);

}  // namespace extract
