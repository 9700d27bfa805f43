// The real Praat reads the TextGrid and the PitchTier of a run, and the PitchTier drives a
// Manipulation resynthesis.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "formats/pac.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::ConturonPath;
using test_support::RunProgram;
using test_support::TempDir;

const std::string kExamples = std::string(PROJECT_SOURCE_DIR) + "/examples/";

// Prints the tiers (kind, count, first time) of the TextGrid and the points of the
// PitchTier, then resynthesises the recording with it.
constexpr const char* kScript = R"(form Check
  sentence grid
  sentence tier
  sentence wav
  sentence out
endform
Read from file: grid$
n = Get number of tiers
writeInfoLine: "tiers ", n
for t to n
  isInterval = Is interval tier: t
  if isInterval
    k = Get number of intervals: t
    x = Get end time of interval: t, 2
    appendInfoLine: "interval ", k, " ", fixed$ (x, 4)
  else
    k = Get number of points: t
    x = Get time of point: t, 1
    appendInfoLine: "point ", k, " ", fixed$ (x, 4)
  endif
endfor
tier = Read from file: tier$
k = Get number of points
appendInfoLine: "pitchtier ", k
sound = Read from file: wav$
manipulation = To Manipulation: 0.01, 75, 600
plusObject: tier
Replace pitch tier
selectObject: manipulation
Get resynthesis (overlap-add)
Save as WAV file: out$
appendInfoLine: "resynthesised"
)";

TEST(ResultFilesInPraat, PraatReadsTheTextGridAndThePitchTier) {
  TempDir dir;
  for (const char* name : {"speech.f0_ascii", "speech.wav"})
    fs::copy_file(kExamples + name, dir.File(name));
  // Two labels, so that the TextGrid gets its label tier: before 0 (the first phrase
  // command lies there), the pause to 0.5 s, the words, after 3 s.
  dir.Write("speech.lab", "separator ;\nfields 1\n#\n0.500000 26 #\n3.000000 26 where_were\n");
  const auto run = RunProgram(
      ConturonPath(),
      {"--textgrid", "--pitchtier", "speech.f0_ascii", "0", "4", "0.0001", "auto", "2", "lab"},
      dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const auto pac = formats::ReadPac(dir.File("speech.PAC"), formats::PacRules::kExtraction);
  ASSERT_TRUE(pac.ok());
  dir.Write("check.praat", kScript);
  const auto praat =
      RunProgram("/usr/bin/env",
                 {"praat", "--no-pref-files", "--run", dir.File("check.praat"),
                  dir.File("speech.commands.TextGrid"), dir.File("speech.model.PitchTier"),
                  dir.File("speech.wav"), dir.File("out.wav")},
                 dir.path());
  ASSERT_EQ(praat.status, 0) << praat.err << praat.out;
  // The accents of the example do not overlap: one accent tier, each accent and each gap
  // between two an interval.
  const auto& accents = pac->accents;
  const auto fixed = [](double v) {
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(4);
    s << v;
    return s.str();
  };
  const std::string expected =
      "tiers 3\npoint " + std::to_string(pac->phrases.size()) + " " + fixed(pac->phrases[0].t0S) +
      "\ninterval " + std::to_string(2 * accents.size() + 1) + " " + fixed(accents[0].t2S) +
      "\ninterval 4 0.5000\npitchtier 420\nresynthesised\n";
  EXPECT_EQ(praat.out, expected);
  EXPECT_GT(fs::file_size(dir.File("out.wav")), 44u);
}

}  // namespace
