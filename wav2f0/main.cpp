// wav2f0: writes the f0_ascii contour of a mono WAV file with the built-in pitch tracker.
//   wav2f0 [--min-f0 HZ] [--max-f0 HZ] [--help] [--version] [--] recording.wav [output.f0_ascii]
// Line k describes the time k x 10 ms. Exit status 0 on success, 1 on any error.
#include <charconv>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/paths.h"
#include "base/version.h"
#include "formats/f0_ascii.h"
#include "formats/wav_file.h"
#include "pitch/compute_f0.h"
#include "pitch/pitch_tracker.h"

namespace {

constexpr char kUsage[] = " [--min-f0 HZ] [--max-f0 HZ] recording.wav [output.f0_ascii]\n";

constexpr char kHelp[] =
    "Usage: wav2f0 [OPTION]... recording.wav [output.f0_ascii]\n"
    "Writes the F0 contour of a mono WAV recording in the f0_ascii format.\n"
    "\n"
    "Arguments:\n"
    "  recording.wav     a mono 8- or 16-bit WAV file\n"
    "  output.f0_ascii   the contour (default: the recording's name with the extension\n"
    "                    f0_ascii); one line per 10 ms: F0 in Hz, voicing, peak, strength\n"
    "\n"
    "Options:\n"
    "  --min-f0 HZ  lowest F0 (default 80)\n"
    "  --max-f0 HZ  highest F0 (default 420)\n"
    "  --help       print this help and exit\n"
    "  --version    print the name and version and exit\n"
    "  --           end the options (a file name may then start with \"--\")\n"
    "\n"
    "Exit status:\n"
    "  0    the contour was written\n"
    "  1    usage error, or a recording that cannot be read or a contour that cannot be\n"
    "       written\n";

// The recording's f0_ascii companion, the one the editor looks for.
std::string F0AsciiPathFor(const std::string& wavPath) {
  return base::CompanionsOf(wavPath).f0Ascii;
}

bool ParseHz(const std::string& text, double& value) {
  const char* last = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), last, value);
  return ec == std::errc() && ptr == last && std::isfinite(value) && value > 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string self = argc > 0 ? argv[0] : "wav2f0";
  pitch::PitchTrackerParams params;  // the tracker's defaults
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (optionsEnded) {
      files.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help") {
      std::cout << kHelp << std::flush;
      return std::cout ? 0 : 1;
    } else if (arg == "--version") {
      std::cout << base::VersionLine("wav2f0") << std::endl;
      return std::cout ? 0 : 1;
    } else if (arg == "--min-f0" || arg == "--max-f0") {
      double& target = arg == "--min-f0" ? params.minF0Hz : params.maxF0Hz;
      if (i + 1 == argc || !ParseHz(argv[i + 1], target)) {
        std::cerr << "wav2f0: " << arg << " needs a frequency in Hz\n";
        return 1;
      }
      ++i;
    } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      std::cerr << "wav2f0: unknown option " << arg << "\nUsage: " << self << kUsage;
      return 1;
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
  if (outPath == wavPath) {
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
  const base::Status written = formats::WriteF0Ascii(outPath, pitch::F0AsciiFramesOf(frames));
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
