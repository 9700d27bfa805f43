// wav2f0: writes the f0_ascii contour of a recording with the built-in pitch tracker.
//   wav2f0 [--min-f0 HZ] [--max-f0 HZ] [--channel N|mix] [--help] [--version] [--]
//          recording [output.f0_ascii]
// The recording is any file libsndfile reads. Several channels are mixed to mono (said on
// stderr); --channel N (from 1) takes channel N instead, "--channel mix" mixes.
// A Praat Pitch file (text, short text, binary or UTF-16) or PitchTier file (text, short
// text, binary) in place of the recording is converted instead, with Praat's values at
// the line times (formats/praat_pitch.h, formats/pitch_tier.h).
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
#include "formats/pitch_tier.h"
#include "formats/praat_pitch.h"
#include "formats/praat_values.h"
#include "formats/sound_file.h"
#include "formats/text_encoding.h"
#include "pitch/compute_f0.h"
#include "pitch/pitch_tracker.h"

namespace {

constexpr char kUsage[] =
    " [--min-f0 HZ] [--max-f0 HZ] [--channel N|mix] recording [output.f0_ascii]\n";

constexpr char kHelp[] =
    "Usage: wav2f0 [OPTION]... recording [output.f0_ascii]\n"
    "Writes the F0 contour of a recording, or of a Praat Pitch file, in the f0_ascii format.\n"
    "\n"
    "Arguments:\n"
    "  recording         a recording of any kind libsndfile reads (WAV, AIFF, FLAC, Ogg,\n"
    "                    MP3, ...), or a Praat Pitch file (text, short text, binary)\n"
    "  output.f0_ascii   the contour (default: the recording's name with the extension\n"
    "                    f0_ascii); one line per 10 ms: F0 in Hz, voicing, peak, strength\n"
    "\n"
    "Options:\n"
    "  --min-f0 HZ  lowest F0 (default 80)\n"
    "  --max-f0 HZ  highest F0 (default 420)\n"
    "  --channel N|mix  the channel of a recording with several, or mix for their mean\n"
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

// A Praat object file rather than a recording, told by its first bytes.
bool IsPraatObjectFile(const std::string& path) {
  const base::Result<std::string> head = base::ReadWholeFile(path, 1u << 30);
  if (!head.ok()) return false;
  const std::string_view start = std::string_view(*head).substr(0, 400);
  std::string decoded;
  return start.substr(0, 12) == "ooBinaryFile" ||
         formats::DecodedText(start, decoded).find("ooTextFile") != std::string_view::npos;
}

int ConvertPitch(const std::string& pitchPath, const std::string& outPath) {
  std::vector<formats::F0AsciiFrame> lines;
  const base::Result<std::string> bytes = base::ReadWholeFile(pitchPath);
  std::string className;
  if (bytes.ok() && formats::praat_values::Values::Open(*bytes, className) &&
      className == "PitchTier") {
    const base::Result<formats::pitch_tier::PitchTier> tier =
        formats::pitch_tier::Parse(*bytes, pitchPath);
    if (!tier.ok()) {
      std::cerr << "wav2f0: " << tier.message() << '\n';
      return 1;
    }
    lines = formats::pitch_tier::F0AsciiFramesOf(*tier);
  } else {
    const base::Result<formats::praat_pitch::Pitch> pitch = formats::praat_pitch::Read(pitchPath);
    if (!pitch.ok()) {
      std::cerr << "wav2f0: " << pitch.message() << '\n';
      return 1;
    }
    lines = formats::praat_pitch::F0AsciiFramesOf(*pitch);
  }
  const base::Status written = formats::WriteF0Ascii(outPath, lines);
  if (!written.ok()) {
    std::cerr << "wav2f0: " << written.message() << '\n';
    return 1;
  }
  std::size_t voiced = 0;
  for (const formats::F0AsciiFrame& f : lines) voiced += f.f0Hz > 0.0 ? 1 : 0;
  std::cout << pitchPath << ": " << lines.size() << " frames, " << voiced << " voiced -> "
            << outPath << '\n';
  return 0;
}

bool ParseChannel(const std::string& text, int& value) {
  if (text == "mix") {
    value = 0;
    return true;
  }
  const char* last = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), last, value);
  return ec == std::errc() && ptr == last && value >= 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string self = argc > 0 ? argv[0] : "wav2f0";
  pitch::PitchTrackerParams params;  // the tracker's defaults
  formats::sound_file::ReadOptions readOptions;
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
    } else if (arg == "--channel") {
      if (i + 1 == argc || !ParseChannel(argv[i + 1], readOptions.channel)) {
        std::cerr << "wav2f0: --channel needs a channel number from 1 or \"mix\"\n";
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
  // Also under another name (./x.wav, a hard or symbolic link): the output is written
  // through a rename, which would put the contour in the recording's place.
  if (outPath == wavPath || base::SameFile(outPath, wavPath)) {
    std::cerr << "wav2f0: the output would replace the recording " << wavPath << '\n';
    return 1;
  }

  if (IsPraatObjectFile(wavPath)) return ConvertPitch(wavPath, outPath);
  const base::Result<formats::sound_file::Recording> recording =
      formats::sound_file::Read(wavPath, readOptions);
  if (!recording.ok()) {
    std::cerr << "wav2f0: " << recording.message() << '\n';
    return 1;
  }
  if (!recording->channelNote.empty()) {
    std::cerr << "wav2f0: " << wavPath << ": " << recording->channelNote << '\n';
  }
  const formats::WavAudio* audio = &recording->audio;
  // A recording without samples has no contour; an empty file would pass for one.
  if (audio->samples.empty()) {
    std::cerr << "wav2f0: " << wavPath << ": the recording holds no samples\n";
    return 1;
  }
  if (params.maxF0Hz * 2.0 > audio->rateHz) {
    std::cerr << "wav2f0: the highest F0 (" << params.maxF0Hz
              << " Hz) must lie below half the sampling rate of " << wavPath << '\n';
    return 1;
  }
  if (params.maxF0Hz * 2.0 >= params.analysisRateHz) {
    std::cerr << "wav2f0: the highest F0 (" << params.maxF0Hz
              << " Hz) must lie below half the analysis rate of " << params.analysisRateHz
              << " Hz\n";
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
