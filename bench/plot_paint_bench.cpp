// Painting the editor's waveform panel: a recording of 60 s at 16 kHz gives 60000
// points (every 16th sample), painted into a 1800 x 120 pixel panel. Measures the
// panel's own work (mapping, clipping, min-max columns) with a canvas that draws
// nothing, and the whole paint into an image through Qt; then the whole window as the
// main window paints it (1910 x 1080: waveform, F0 panel with 4000 F0 marks and the two
// contours at 6000 rows, tone and phrase panels with their components and 100 command
// shapes each), at the full 60 s view and a 5 s view.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <vector>

#include "core/model_curves.h"
#include "core/plot_panel.h"
#include "view/qt_plot_canvas.h"

namespace {

constexpr double kDurationS = 60.0;
constexpr double kFs = 16000.0;
constexpr int kDecimation = 16;

editor::CPlotPanel WavePanel(double visibleS) {
  editor::CPlotPanel panel;
  panel.SetOuterRect(editor::PixelRect{10, 10, 1810, 130});
  const int n = static_cast<int>(kDurationS * kFs / kDecimation);
  std::vector<double> x(n);
  std::vector<double> y(n);
  for (int i = 0; i < n; ++i) {
    const double t = i * kDecimation / kFs;
    x[i] = t;
    // A 150 Hz tone under a slow envelope: sampled every 1 ms it swings across the panel.
    y[i] = 0.8 * std::sin(2 * M_PI * 150.0 * t) * std::sin(M_PI * t / 2.0);
  }
  panel.SetRange(-0.4, x.back(), -1.0, 1.0);
  panel.SetVisibleX(-0.4, -0.4 + visibleS);
  panel.SetSeries(x, y, '-', editor::Rgb{0, 170, 85}, 0);
  panel.xLabels.MakeTicks(0, x.back(), 0.5, 1);
  panel.yLabels.MakeTicks(-1, 1, 0.5, 1);
  return panel;
}

class NullCanvas : public editor::PlotCanvas {
 public:
  void SetPen(editor::Rgb, int) override {}
  void SetBrush(editor::Rgb) override {}
  void SetFont(const editor::FontSpec&) override {}
  void Rectangle(const editor::PixelRect&) override {}
  void Ellipse(const editor::PixelRect&) override {}
  void MoveTo(int, int) override {}
  void LineTo(int, int) override { ++lines; }
  void DrawText(const std::string&, const editor::PixelRect&, editor::TextAlign) override {}
  long lines = 0;
};

void BM_PanelMaths(benchmark::State& state) {
  editor::CPlotPanel panel = WavePanel(static_cast<double>(state.range(0)));
  NullCanvas canvas;
  for (auto _ : state) {
    panel.Paint(canvas);
    benchmark::DoNotOptimize(canvas.lines);
  }
  state.counters["lines/paint"] = static_cast<double>(canvas.lines) / state.iterations();
}
BENCHMARK(BM_PanelMaths)->Arg(60)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_PanelPaintQt(benchmark::State& state) {
  editor::CPlotPanel panel = WavePanel(static_cast<double>(state.range(0)));
  QImage image(1820, 140, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    editor::QPainterCanvas canvas(painter);
    panel.Paint(canvas);
  }
}
BENCHMARK(BM_PanelPaintQt)->Arg(60)->Arg(5)->Unit(benchmark::kMillisecond);

// The four panels of the main window, filled as the refresh fills them.
struct Window {
  static constexpr int kW = 1910;
  static constexpr int kH = 1080;
  editor::CPlotPanel wave = WavePanel(kDurationS + 0.4);
  editor::CPlotPanel f0;
  editor::CPlotPanel tone;
  editor::CPlotPanel phrase;

  explicit Window(double visibleS) {
    wave.SetOuterRect(editor::PixelRect{10, 10, kW - 100, 130});
    f0.SetOuterRect(editor::PixelRect{10, 129, kW - 100, kH - 360});
    tone.SetOuterRect(editor::PixelRect{10, kH - 361, kW - 100, kH - 221});
    phrase.SetOuterRect(editor::PixelRect{10, kH - 222, kW - 100, kH - 82});

    editor::ModelParams p;
    p.Fb = 120.0;
    for (int i = 0; i < 100; ++i) {
      const double t1 = i * 0.6;
      p.tones.InsertFull({t1, t1 + 0.3, 0.3, 0.0, 0.0, 0.0, 20.0});
      p.phrases.InsertFull({t1 - 0.2, kDurationS, 0.3, 2.0});
    }
    std::vector<double> rows(6000);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = 0.01 * static_cast<double>(i);
    const editor::ModelCurves c = editor::EvaluateModelCurves(p, rows, {}, {}, {});
    std::vector<double> f0x, f0y;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i % 3 == 2) continue;  // unvoiced
      f0x.push_back(rows[i]);
      f0y.push_back(c.modelContour[i] + 0.05 * std::sin(0.7 * static_cast<double>(i)));
    }
    f0.SetRange(-0.4, kDurationS, std::log(50.0), std::log(450.0));
    f0.SetSeries(f0x, f0y, '+', editor::Rgb{255, 0, 255}, 0);
    const double base[2] = {std::log(p.Fb), std::log(p.Fb)};
    const double reach[2] = {-100.0, 100.0};
    f0.SetSeries(reach, base, 2, '-', editor::Rgb{255, 85, 0}, 1);
    f0.SetSeries(rows, c.phraseContour, '-', editor::Rgb{255, 204, 85}, 2);
    f0.SetSeries(rows, c.modelContour, '-', editor::Rgb{0, 0, 255}, 3);
    f0.xLabels.MakeTicks(0, kDurationS, 0.5, 1);
    const double zero[2] = {0.0, 0.0};
    tone.SetRange(-0.4, kDurationS, -1.0, 1.0);
    tone.SetSeries(rows, c.tone, '-', editor::Rgb{255, 85, 0}, 0);
    const editor::Polyline ts = editor::ToneShapes(p.tones);
    tone.SetSeries(ts.x, ts.y, '-', editor::Rgb{0, 170, 0}, 1);
    tone.SetSeries(reach, zero, 2, '-', editor::Rgb{0, 0, 0}, 4);
    phrase.SetRange(-0.4, kDurationS, -1.0, 1.0);
    phrase.SetSeries(rows, c.phrase, '-', editor::Rgb{255, 85, 0}, 0);
    const editor::Polyline ps = editor::PhraseShapes(p.phrases);
    phrase.SetSeries(ps.x, ps.y, '-', editor::Rgb{0, 170, 0}, 1);
    phrase.SetSeries(reach, zero, 2, '-', editor::Rgb{0, 0, 0}, 4);
    for (editor::CPlotPanel* panel : {&wave, &f0, &tone, &phrase}) {
      panel->SetVisibleX(-0.4, -0.4 + visibleS);
    }
  }

  void Paint(editor::PlotCanvas& canvas) {
    for (editor::CPlotPanel* panel : {&wave, &f0, &tone, &phrase}) panel->Paint(canvas);
  }
};

void BM_WindowMaths(benchmark::State& state) {
  Window window(static_cast<double>(state.range(0)));
  NullCanvas canvas;
  for (auto _ : state) {
    window.Paint(canvas);
    benchmark::DoNotOptimize(canvas.lines);
  }
  state.counters["lines/paint"] = static_cast<double>(canvas.lines) / state.iterations();
}
BENCHMARK(BM_WindowMaths)->Arg(60)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_WindowPaintQt(benchmark::State& state) {
  Window window(static_cast<double>(state.range(0)));
  QImage image(Window::kW, Window::kH, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    editor::QPainterCanvas canvas(painter);
    window.Paint(canvas);
  }
}
BENCHMARK(BM_WindowPaintQt)->Arg(60)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
