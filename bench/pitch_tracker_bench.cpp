// Time of the built-in pitch tracker on a recording, as seconds of computing per second
// of audio ("s_per_audio_s").
//   pitch_tracker_bench recording.wav [benchmark flags]
#include <benchmark/benchmark.h>

#include <iostream>
#include <string>

#include "formats/wav_file.h"
#include "pitch/pitch_tracker.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::cerr << "Usage: " << argv[0] << " recording.wav [benchmark flags]\n";
    return 1;
  }
  static const base::Result<formats::WavAudio> audio = formats::Read(argv[1]);
  if (!audio.ok()) {
    std::cerr << audio.message() << '\n';
    return 1;
  }
  benchmark::RegisterBenchmark("TrackPitch", [](benchmark::State& state) {
    const double lengthS = static_cast<double>(audio->samples.size()) / audio->rateHz;
    for (auto _ : state) {
      auto frames = pitch::TrackPitch(audio->samples, audio->rateHz, pitch::PitchTrackerParams{});
      benchmark::DoNotOptimize(frames.data());
    }
    state.counters["audio_s"] = lengthS;
    // Seconds of computing per second of audio.
    state.counters["s_per_audio_s"] =
        benchmark::Counter(lengthS * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  })->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
