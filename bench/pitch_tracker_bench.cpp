// Time of the built-in pitch tracker on a recording, as seconds of computing per second
// of audio ("s_per_audio_s").
//   pitch_tracker_bench recording.wav [benchmark flags]
#include <benchmark/benchmark.h>

#include <iostream>
#include <sstream>
#include <string>

#include "core/pitch_tracker.h"
#include "io/speech_frame.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::cerr << "Usage: " << argv[0] << " recording.wav [benchmark flags]\n";
    return 1;
  }
  static editor::CSpeechFrame speech;
  std::ostringstream report;
  speech.SetReportStream(&report);
  if (speech.ReadWAV(argv[1]) != 1) {
    std::cerr << speech.Error() << '\n';
    return 1;
  }
  benchmark::RegisterBenchmark("TrackPitch", [](benchmark::State& state) {
    for (auto _ : state) {
      auto frames = editor::TrackPitch(speech.Signal(), speech.SamplesPerSecond(),
                                       editor::PitchTrackerParams{});
      benchmark::DoNotOptimize(frames.data());
    }
    state.counters["audio_s"] = speech.LengthS();
    // Seconds of computing per second of audio.
    state.counters["s_per_audio_s"] =
        benchmark::Counter(speech.LengthS() * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  })->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
