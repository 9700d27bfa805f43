// The Pitch file that the installed Praat writes for the editor's pitch request converts
// into an f0_ascii file that lines up with the recording.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "io/recording.h"
#include "praat_batch.h"
#include "support/temp_dir.h"

namespace editor {
namespace {

using testing::ReadAll;
using testing::TempDir;

TEST(PitchToF0Ascii, ConvertsWhatPraatWritesNow) {
  if (!testing::PraatInstalled()) GTEST_SKIP() << "praat not installed";
  TempDir dir;
  const std::string wav = dir.File("step.wav");
  std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/editor/tone-step.wav", wav);
  const std::string script = dir.Write("topitch.praat",
                                       "form Pitch\n  sentence Wav x\n  sentence Out y\nendform\n"
                                       "Read from file... 'wav$'\n"
                                       "To Pitch... 0.010000 80 400\n"
                                       "Smooth... 10\n"
                                       "Write to text file... 'out$'\n");
  ASSERT_EQ(testing::RunPraatScript(script, {wav, dir.File("step.Pitch")}), 0);
  const PitchConversion r = PitchToF0Ascii(dir.File("step.Pitch"));
  ASSERT_EQ(r.status, 1) << r.message;
  std::istringstream in(ReadAll(r.outputPath));
  std::vector<double> f0;
  for (std::string line; std::getline(in, line);) f0.push_back(std::stod(line));
  EXPECT_EQ(static_cast<int>(f0.size()), r.leadingLines + r.frames);
  // Silence to 0.3 s, 110 Hz to 0.8 s, then 220 Hz, each within one 10 ms line.
  std::size_t onset = 0, step = 0;
  for (std::size_t k = 0; k < f0.size(); ++k) {
    if (onset == 0 && f0[k] > 0.0) onset = k;
    if (step == 0 && f0[k] > 165.0) step = k;
  }
  EXPECT_NEAR(onset * 0.01, 0.30, 0.0101);
  EXPECT_NEAR(step * 0.01, 0.80, 0.0101);
}

}  // namespace
}  // namespace editor
