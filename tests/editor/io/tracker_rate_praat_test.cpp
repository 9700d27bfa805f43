// The built-in tracker on one recording stored at the usual rates: the same voicing at
// every rate, and as close to Praat's "To Pitch" voicing as at 16 kHz. Praat makes the
// resampled files and the reference.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "formats/sound_file.h"
#include "pitch/pitch_tracker.h"
#include "support/praat.h"
#include "support/temp_dir.h"

namespace {

// Resamples only when the rate differs, then saves the file the tracker will read and tracks the
// same sound. The output is the time of frame 1, then one F0 per line with 0 for an unvoiced
// frame.
constexpr const char* kResampleAndTrack = R"(form Rates
  sentence in
  real rate
  sentence out
endform
Read from file: in$
fs = Get sampling frequency
if rate <> fs
  Resample: rate, 50
endif
Save as WAV file: out$
p = To Pitch: 0.01, 80, 400
n = Get number of frames
t1 = Get time from frame number: 1
writeInfoLine: t1
for i to n
  f = Get value in frame: i, "Hertz"
  appendInfoLine: if f = undefined then 0 else f fi
endfor
)";

// Frame i of the reference lies at x1 + 0.01 * i seconds.
struct Reference {
  double x1 = 0.0;
  std::vector<double> f0;  // 0: unvoiced
};

// Praat's frames against the rows nearest in time: the fraction whose voicing differs.
double VoicingError(const Reference& praat, const std::vector<pitch::PitchFrame>& ours) {
  int frames = 0;
  int differ = 0;
  for (std::size_t i = 0; i < praat.f0.size(); ++i) {
    // The tracker's row k stands for k * 10 ms. With x1 = 0.02, Praat's frame 3 at 0.05 s is
    // compared with row 5; frames past the last row are left out.
    const auto k = static_cast<std::size_t>(std::lround((praat.x1 + 0.01 * i) / 0.01));
    if (k >= ours.size()) continue;
    ++frames;
    differ += (ours[k].f0Hz > 0.0) != (praat.f0[i] > 0.0) ? 1 : 0;
  }
  // Without a common frame the error is 1, so an empty result counts as wrong everywhere and not
  // as a perfect match.
  return frames > 0 ? static_cast<double>(differ) / frames : 1.0;
}

TEST(TrackerRatePraat, SameVoicingAtEveryRate) {
  const test_support::TempDir dir("tracker-rates");
  const std::string source = std::string(TEST_DATA_DIR) + "/wav/speech-en.wav";
  std::vector<pitch::PitchFrame> at16k;
  double error16k = 0.0;
  // 16000 has to come first: its frames and error are what the other rates are measured against.
  for (double rateHz : {16000.0, 8000.0, 22050.0, 44100.0, 48000.0, 96000.0}) {
    SCOPED_TRACE(rateHz);
    const std::string wav = dir.File("speech-" + std::to_string(int(rateHz)) + ".wav");
    const test_support::ProgramResult run =
        test_support::RunPraat(kResampleAndTrack, {source, std::to_string(rateHz), wav});
    ASSERT_EQ(run.status, 0) << run.message << run.err;
    Reference praat;
    std::istringstream in(run.out);
    in >> praat.x1;
    for (double f = 0.0; in >> f;) praat.f0.push_back(f);
    ASSERT_GT(praat.f0.size(), 100u);

    const auto recording = formats::sound_file::Read(wav);
    ASSERT_TRUE(recording.ok()) << recording.message();
    // Makes sure that the file really has the rate under test.
    ASSERT_EQ(recording->audio.rateHz, rateHz);
    const std::vector<pitch::PitchFrame> frames =
        pitch::TrackPitch(recording->audio.samples, rateHz, pitch::PitchTrackerParams{});
    const double error = VoicingError(praat, frames);
    if (rateHz == 16000.0) {
      at16k = frames;
      error16k = error;
      continue;
    }
    // Rows are compared by index below, so the counts must match first.
    ASSERT_EQ(frames.size(), at16k.size());
    int differ = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
      EXPECT_NEAR(frames[k].timeS, at16k[k].timeS, 1e-9);
      differ += (frames[k].f0Hz > 0.0) != (at16k[k].f0Hz > 0.0) ? 1 : 0;
    }
    // At most one frame in a hundred may change its voicing, rounded down: 350 frames allow 3.
    EXPECT_LE(differ, static_cast<int>(0.01 * frames.size())) << "frames voiced differently";
    EXPECT_LE(error, error16k + 0.01) << "voicing against Praat's";
  }
}

}  // namespace
