// One drag step of the editor's main refresh on a 60 s recording (6000 F0 rows) with 100
// tone and 100 phrase commands: the handle moves, then the components and contours are
// evaluated. "planned" is the evaluation by rows (EvaluateModelCurves with the rows
// PlanComponentUpdate names), "cached" the component cache, which recomputes only the
// responses of the commands the step moved.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/component_cache.h"
#include "core/handles.h"
#include "core/model_curves.h"

namespace {

constexpr double kDurationS = 60.0;
constexpr int kRows = 6000;
constexpr int kCommands = 100;

editor::ModelParams Commands() {
  std::mt19937 rng(60);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  editor::ModelParams p;
  p.Fb = 120.0;
  const double toneStep = kDurationS / kCommands;
  for (int i = 0; i < kCommands; ++i) {
    const double t1 = i * toneStep + 0.1 * toneStep * unit(rng);
    p.tones.InsertFull({t1, t1 + 0.5 * toneStep, 0.1 + 0.4 * unit(rng), 0.0, 0.0, 0.0, 20.0});
  }
  for (int j = 0; j < kCommands; ++j) {
    const double t0 = j * toneStep - 0.2;
    p.phrases.InsertFull({t0, kDurationS, 0.1 + 0.4 * unit(rng), 2.0});
  }
  return p;
}

struct DragKind {
  const char* name;
  int handle;  // kNoHandle: the base line
};

const DragKind kKinds[] = {
    {"tone_onset", editor::kHandleLeft},      {"tone_offset", editor::kHandleRight},
    {"tone_amplitude", editor::kHandleTop},   {"phrase_impulse", editor::kHandlePhraseLine},
    {"phrase_end", editor::kHandlePhraseEnd}, {"phrase_amplitude", editor::kHandlePhraseTop},
    {"fb_line", editor::kNoHandle},
};

// One move of the drag: the handle goes to the other of two places near the command in
// the middle of the recording.
void Step(editor::ModelParams& p, const DragKind& kind, bool there) {
  constexpr int kPos = kCommands / 2;
  const double shift = there ? 0.02 : -0.02;
  if (kind.handle == editor::kNoHandle) {
    p.Fb = there ? 125.0 : 120.0;
  } else if (editor::IsToneHandle(kind.handle)) {
    const editor::ToneCmd& c = p.tones.ItemAt(kPos);
    const double t = kind.handle == editor::kHandleLeft    ? c.T1 + shift
                     : kind.handle == editor::kHandleRight ? c.T2 + shift
                                                           : c.T1;
    editor::DragToneHandle(p.tones, kPos, kind.handle, t, there ? 0.4 : 0.3, c.T1);
  } else {
    const editor::PhraseCmd& c = p.phrases.ItemAt(kPos);
    const double t = kind.handle == editor::kHandlePhraseEnd    ? c.T0e - 1.0 + shift
                     : kind.handle == editor::kHandlePhraseLine ? c.T0 + shift
                                                                : c.T0;
    editor::DragPhraseHandle(p.phrases, kPos, kind.handle, t, there ? 0.4 : 0.3, kDurationS);
  }
}

editor::EditState DragState(const editor::ModelParams& p, const DragKind& kind) {
  editor::EditState state;
  state.cacheValid = true;
  state.dragBaseline = kind.handle == editor::kNoHandle;
  state.dragHandle = kind.handle != editor::kNoHandle;
  state.handle = kind.handle;
  state.selectedTone = &p.tones.ItemAt(kCommands / 2);
  return state;
}

std::vector<double> Rows() {
  std::vector<double> t(kRows);
  for (int i = 0; i < kRows; ++i) t[i] = i * 0.01;
  return t;
}

void BM_DragPlanned(benchmark::State& state, DragKind kind) {
  editor::ModelParams p = Commands();
  const std::vector<double> t = Rows();
  editor::ModelCurves curves = editor::EvaluateModelCurves(p, t, {}, {}, {});
  bool there = false;
  for (auto _ : state) {
    Step(p, kind, there = !there);
    curves = editor::EvaluateModelCurves(p, t, editor::PlanComponentUpdate(DragState(p, kind)),
                                         curves.tone, curves.phrase);
    benchmark::DoNotOptimize(curves.modelContour.data());
  }
}

void BM_DragCached(benchmark::State& state, DragKind kind) {
  editor::ModelParams p = Commands();
  const std::vector<double> t = Rows();
  editor::ComponentCache cache;
  cache.Evaluate(p, t);
  bool there = false;
  for (auto _ : state) {
    Step(p, kind, there = !there);
    const editor::ModelCurves& curves =
        cache.Evaluate(p, t, editor::PlanComponentUpdate(DragState(p, kind)).kind);
    benchmark::DoNotOptimize(curves.modelContour.data());
  }
  state.counters["full"] = cache.LastUpdate() == editor::ComponentCache::Update::kFull;
}

// One planned and one cached benchmark per drag kind, registered as the program loads.
const bool kRegistered = [] {
  for (const DragKind& kind : kKinds) {
    benchmark::RegisterBenchmark((std::string("BM_DragPlanned/") + kind.name).c_str(),
                                 BM_DragPlanned, kind)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("BM_DragCached/") + kind.name).c_str(), BM_DragCached,
                                 kind)
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
