// wav2f0: writes the f0_ascii contour of a mono WAV file with the built-in pitch tracker.
//   wav2f0 [--min-f0 HZ] [--max-f0 HZ] recording.wav [output.f0_ascii]
// Line k describes the time k x 10 ms. Exit status 0 on success, 1 on any error.
#include <charconv>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/paths.h"
#include "formats/f0_ascii_writer.h"
#include "formats/wav_file.h"
#include "pitch/pitch_tracker.h"

namespace {

constexpr char kUsage[] = " [--min-f0 HZ] [--max-f0 HZ] recording.wav [output.f0_ascii]\n";

// The recording's f0_ascii companion, the one the editor looks for.
std::string F0AsciiPathFor(const std::string& wavPath) {
  return base::CompanionsOf(wavPath).f0Ascii;
}

bool ParseHz(const std::string& text, double& value) {
  const char* last = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), last, value);
  return ec == std::errc() && ptr == last && std::isfinite(value) && value > 0.0;
}

// The f0_ascii lines of the frames: the voicing flag from F0, the intensity on the scale
// of Praat's frame intensity as in the editor's Pitch conversion.
std::vector<formats::F0AsciiLine> F0AsciiLines(const std::vector<pitch::PitchFrame>& frames) {
  std::vector<formats::F0AsciiLine> lines;
  lines.reserve(frames.size());
  for (const pitch::PitchFrame& f : frames) {
    lines.push_back({f.f0Hz, f.f0Hz > 0.0 ? 1.0 : 0.0, f.intensity * 10000.0, f.strength});
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string self = argc > 0 ? argv[0] : "wav2f0";
  pitch::PitchTrackerParams params;  // the tracker's defaults
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--min-f0" || arg == "--max-f0") {
      double& target = arg == "--min-f0" ? params.minF0Hz : params.maxF0Hz;
      if (i + 1 == argc || !ParseHz(argv[i + 1], target)) {
        std::cerr << "wav2f0: " << arg << " needs a frequency in Hz\n";
        return 1;
      }
      ++i;
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty() || files.size() > 2) {
    std::cerr << "Usage: " << self << kUsage;
    return 1;
  }
  if (params.minF0Hz >= params.maxF0Hz) {
    std::cerr << "wav2f0: the lowest F0 (" << params.minF0Hz << " Hz) must lie below the highest ("
              << params.maxF0Hz << " Hz)\n";
    return 1;
  }
  const std::string& wavPath = files[0];
  const std::string outPath = files.size() == 2 ? files[1] : F0AsciiPathFor(wavPath);
  // Also under another name (./x.wav, a hard or symbolic link): the output is written
  // through a rename, which would put the contour in the recording's place.
  if (outPath == wavPath || base::SameFile(outPath, wavPath)) {
    std::cerr << "wav2f0: the output would replace the recording " << wavPath << '\n';
    return 1;
  }

  const base::Result<formats::WavAudio> audio = formats::Read(wavPath);
  if (!audio.ok()) {
    std::cerr << "wav2f0: " << audio.message() << '\n';
    return 1;
  }
  if (params.maxF0Hz * 2.0 > audio->rateHz) {
    std::cerr << "wav2f0: the highest F0 (" << params.maxF0Hz
              << " Hz) must lie below half the sampling rate of " << wavPath << '\n';
    return 1;
  }
  const std::vector<pitch::PitchFrame> frames =
      pitch::TrackPitch(audio->samples, audio->rateHz, params);
  const base::Status written =
      base::ReplaceFile(outPath, formats::FormatF0Ascii(F0AsciiLines(frames)));
  if (!written.ok()) {
    std::cerr << "wav2f0: " << written.message() << '\n';
    return 1;
  }
  std::size_t voiced = 0;
  for (const pitch::PitchFrame& f : frames) voiced += f.f0Hz > 0.0 ? 1 : 0;
  std::cout << wavPath << ": " << frames.size() << " frames, " << voiced << " voiced -> " << outPath
            << '\n';
  return 0;
}
