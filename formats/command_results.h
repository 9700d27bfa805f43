// The commands of a PAC file in the formats of other tools: a TextGrid, a table (TSV or
// CSV with a header line) and JSON. Conturon, pacconv and the editor write them.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "formats/label_file.h"
#include "formats/pac.h"
#include "formats/table.h"
#include "formats/textgrid_writer.h"

namespace formats {

// Seconds per frame of contours and models.
inline constexpr double kFrameStepS = 0.01;

// The accent ceiling gamma of both forms of the model, which PAC files do not hold.
inline constexpr double kAccentCeiling = 0.9;

// Decimals of the result files' numbers.
inline constexpr int kResultDecimals = 6;

// value as the result files print it: rounded to 6 decimals first (command values come in
// single precision; rounded so, they are the numbers the PAC file prints with the noise of
// the float gone), then to decimals, so 0.2305 read in single or double precision gives
// "0.231" either way.
std::string ResultNumber(double value, int decimals = kResultDecimals);
// ResultNumber appended to out.
void AppendResultNumber(std::string& out, double value, int decimals = kResultDecimals);

// The segments of a label file as intervals: each from the end of the one before (0 for the
// first) to its own end, "#" as an empty text.
std::vector<formats::textgrid::GridInterval> LabelIntervals(
    std::span<const formats::label_file::Entry> entries);

// The commands as a TextGrid: point tier "phrase" (T0, mark Ap with 3 decimals), interval
// tier "accent" (T1-T2, text Aa with 3 decimals, so a negative one reads "-0.250"; accents
// that overlap an earlier one go to a tier "accent 2", and so on), then the tier "label"
// when labels are given. Domain: from 0 (or the earliest command) to the frame count x 10 ms
// (or the latest time of a command or label).
formats::textgrid::Grid CommandGrid(const formats::PacFile& pac,
                                    std::span<const formats::textgrid::GridInterval> labels);

// Columns of the command table.
inline constexpr const char* kCommandColumns[] = {
    "kind", "onset_s", "offset_s", "amplitude", "time_constant_per_s", "t0e_s", "fb_hz", "gamma"};

// One row per command, phrase commands first: kind "phrase" (onset T0, no offset, Ap,
// alpha, T0e) or "accent" (onset T1, offset T2, Aa, beta, no T0e); every row also holds Fb
// and the accent ceiling gamma (0.9). Numbers with 6 decimals.
formats::table::Table CommandTable(const formats::PacFile& pac);

// The commands as a JSON object: name, fb_hz, gamma, frame_step_s, frame_count, and the
// arrays "phrases" (t0_s, t0e_s, ap, alpha_per_s) and "accents" (t1_s, t2_s, aa,
// beta_per_s); numbers rounded to 6 decimals.
std::string CommandJson(const formats::PacFile& pac);

}  // namespace formats
