/*
 * Converts phrase and accent commands between the extraction's units and the PAC file's, and
 * stores or loads the result. WritePac goes through ToPacFile and ReadPac through FromPacFile, so
 * the factor of 100 frames per second has to match in both. The io argument picks the storage:
 * text in io.memory when that is set, otherwise a file at PacPath.
 */
#include "extract/pac_file.h"

#include <cmath>
#include <cstdio>

#include "formats/pac.h"

namespace extract {

formats::PacFile ToPacFile(std::span<const PhraseCommand> phrases,
                           std::span<const AccentCommand> accents, float ln_fb,
                           const std::string& name, int n_frames) {
  formats::PacFile file;
  file.name = name;
  file.frameCount = n_frames;
  // The file holds Fb in Hz, the model its natural logarithm: an ln_fb of about 4.605 is written
  // as 100.
  file.fb = std::exp(ln_fb);
  // Frames become seconds and time constants per frame 1/s, in single precision.
  for (const PhraseCommand& p : phrases)
    file.phrases.push_back({p.T0 / 100.0f, p.T0e / 100.0f, p.Ap, p.alpha * 100.0f});
  for (const AccentCommand& a : accents)
    file.accents.push_back({a.T1 / 100.0f, a.T2 / 100.0f, a.Aa, a.beta * 100.0f, a.pol});
  return file;
}

void FromPacFile(const formats::PacFile& file, std::vector<PhraseCommand>& phrases,
                 std::vector<AccentCommand>& accents, float& ln_fb) {
  // The old contents go first, so the lists end up holding the file's commands alone and not a
  // mixture.
  phrases.clear();
  accents.clear();
  for (const formats::PacPhrase& p : file.phrases) {
    PhraseCommand c;
    // The cast precedes the factor, so the scaling runs in single precision as in ToPacFile; 1.5 s
    // becomes frame 150.
    c.T0 = static_cast<float>(p.t0S) * 100.0f;
    c.T0e = static_cast<float>(p.t0eS) * 100.0f;
    c.Ap = static_cast<float>(p.amplitude);
    c.alpha = static_cast<float>(p.alpha) / 100.0f;
    phrases.push_back(c);
  }
  for (const formats::PacAccent& a : file.accents) {
    AccentCommand c;
    c.T1 = static_cast<float>(a.t1S) * 100.0f;
    c.T2 = static_cast<float>(a.t2S) * 100.0f;
    c.Aa = static_cast<float>(a.amplitude);
    c.pol = a.polarity;
    // A beta of 20 1/s becomes 0.2 per frame.
    c.beta = static_cast<float>(a.beta) / 100.0f;
    accents.push_back(c);
  }
  // The logarithm is finite only for an Fb above 0.
  ln_fb = std::log(static_cast<float>(file.fb));
}

std::string PacPath(const std::string& name) { return name + ".PAC"; }

int WritePac(std::span<const PhraseCommand> phrases, std::span<const AccentCommand> accents,
             float ln_fb, const std::string& name, int n_frames, int /*stage*/, const RunIo& io) {
  // Either list may be empty alone: two phrases without an accent give 2 and are written.
  const int count = static_cast<int>(phrases.size() + accents.size());
  if (count == 0) {
    std::fprintf(io.err, "*** warning : number of command is zero.\n");
    return 0;
  }
  const formats::PacFile file = ToPacFile(phrases, accents, ln_fb, name, n_frames);
  // This branch returns before a path is built, so a run in memory touches no file on disk.
  if (io.memory != nullptr) {
    io.memory->pac = formats::FormatPac(file, formats::PacLayout::kExtraction);
    return count;
  }
  if (!formats::WritePac(PacPath(name), file, formats::PacLayout::kExtraction).ok()) {
    std::fprintf(io.err, "*** error : PAC-file open error.\n");
    return 0;
  }
  return count;
}

int ReadPac(std::vector<PhraseCommand>& phrases, std::vector<AccentCommand>& accents, float& ln_fb,
            const std::string& name, const RunIo& io, bool* file_read, bool earlier_zero_rule) {
  // Cleared first, so that each failing return below leaves it false.
  if (file_read != nullptr) *file_read = false;
  const std::string path = PacPath(name);
  const formats::PacRules rules =
      earlier_zero_rule ? formats::PacRules::kExtractionEarlier : formats::PacRules::kExtraction;
  formats::PacCounts counts;
  base::Result<formats::PacFile> read =
      io.memory != nullptr ? formats::ParsePac(io.memory->pac, path, rules, &counts)
                           : formats::ReadPac(path, rules, &counts);
  // This depends on the counts and not on the result, so the line can also appear ahead of an
  // error message for the same file.
  if (counts.read)
    std::fprintf(io.out, "input pac: acc %lli phr %lli\n", counts.accents, counts.phrases);
  if (!read.ok()) {
    // Content that breaks the layout is reported on io.err with the parser's message; other kinds
    // of failure share the open error on io.out.
    if (read.status().kind() != base::ErrorKind::kBadData) {
      std::fprintf(io.out, "*** error : PAC-file open error.\n");
    } else {
      std::fprintf(io.err, "*** error : PAC-file %s.\n", read.message().c_str());
    }
    return 0;
  }
  // Set before the commands are counted: a readable file without commands returns 0 like a
  // failure, and this flag is what tells the two apart.
  if (file_read != nullptr) *file_read = true;
  FromPacFile(*read, phrases, accents, ln_fb);
  const int count = static_cast<int>(phrases.size() + accents.size());
  if (count == 0) std::fprintf(io.err, "*** warning : number of commands is zero.\n");
  return count;
}

}  // namespace extract
