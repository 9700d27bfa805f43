// wav2f0: writes the f0_ascii contour of a mono WAV file with the built-in pitch tracker.
//   wav2f0 recording.wav [output.f0_ascii]
// Line k describes the time k x 10 ms. Exit status 0 on success, 1 on any error.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "core/f0_table.h"
#include "io/compute_f0.h"
#include "io/safe_write.h"
#include "io/speech_frame.h"

namespace {

// The companion name: the file name's extension (or nothing) replaced by "f0_ascii".
std::string F0AsciiPathFor(const std::string& wavPath) {
  const std::size_t slash = wavPath.find_last_of('/');
  const std::size_t dot = wavPath.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? wavPath.substr(0, dot) : wavPath) + ".f0_ascii";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "Usage: %s recording.wav [output.f0_ascii]\n",
                 argc > 0 ? argv[0] : "wav2f0");
    return 1;
  }
  const std::string wavPath = argv[1];
  const std::string outPath = argc == 3 ? argv[2] : F0AsciiPathFor(wavPath);
  if (outPath == wavPath) {
    std::cerr << "wav2f0: the output would replace the recording " << wavPath << '\n';
    return 1;
  }

  editor::CSpeechFrame speech;
  std::ostringstream report;  // the reader's diagnostics are not for the console here
  speech.SetReportStream(&report);
  if (speech.ReadWAV(wavPath) != 1) {
    std::cerr << "wav2f0: " << speech.Error() << '\n';
    return 1;
  }
  editor::F0Table table;
  std::vector<editor::PitchFrame> frames;
  editor::ComputeF0(table, speech, report, &frames);
  std::ostringstream lines;
  editor::WriteF0Ascii(lines, frames);
  const std::string error = editor::WriteFileReplacing(outPath, lines.str());
  if (!error.empty()) {
    std::cerr << "wav2f0: " << error << '\n';
    return 1;
  }
  std::size_t voiced = 0;
  for (const editor::PitchFrame& f : frames) voiced += f.f0Hz > 0.0 ? 1 : 0;
  std::cout << wavPath << ": " << frames.size() << " frames, " << voiced << " voiced -> " << outPath
            << '\n';
  return 0;
}
