// Painting the editor's waveform panel: a recording of 60 s at 16 kHz gives 60000
// points (every 16th sample), painted into a 1800 x 120 pixel panel. Measures the
// panel's own work (mapping, clipping, skipping repeated pixels) with a canvas that
// draws nothing, and the whole paint into an image through Qt.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <vector>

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

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
