// The main refresh: evaluates the model at the F0 rows, fills the panels with the
// components, contours, base line and command shapes, and computes the RMS deviation.
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/handles.h"
#include "core/model_curves.h"
#include "core/number_text.h"
#include "view/editor_dlg.h"
#include "view/editor_ids.h"

namespace editor {

namespace {

constexpr Rgb kComponentColor{255, 85, 0};
constexpr Rgb kShapesColor{0, 170, 0};
constexpr Rgb kSelectionColor{0, 85, 255};
constexpr Rgb kZeroLineColor{0, 0, 0};
constexpr Rgb kBaseLineColor{255, 85, 0};
constexpr Rgb kPhraseContourColor{255, 204, 85};
constexpr Rgb kModelContourColor{0, 0, 255};

// Series of the panels.
constexpr int kSeriesComponent = 0;  // tone and phrase panels; also the component cache
constexpr int kSeriesShapes = 1;
constexpr int kSeriesSelection = 2;
constexpr int kSeriesCorners = 3;
constexpr int kSeriesZeroLine = 4;
constexpr int kSeriesBaseLine = 1;  // F0 panel
constexpr int kSeriesPhraseContour = 2;
constexpr int kSeriesModelContour = 3;

// A command this long before the panels' start still gets room to be grabbed, s.
constexpr double kEarlyMarginS = 0.1;
// The command panels reach this share above their largest amplitude (1.0 at least).
constexpr double kAmplitudeHeadroom = 1.1;

// The base line and the zero lines reach this far beyond the data, s.
constexpr double kLineReachS = 100.0;

void SetAmplitudeLabels(CPlotPanel& panel) {
  panel.yLabels.Allocate(3);
  panel.yLabels.SetLabel(0, -1.0, "- 1.0");
  panel.yLabels.SetLabel(1, 0.0, "  0.0");
  panel.yLabels.SetLabel(2, 1.0, "  1.0");
}

void SetZeroLine(CPlotPanel& panel) {
  const double x[2] = {panel.FullXMin() - kLineReachS, panel.FullXMax() + kLineReachS};
  const double y[2] = {0.0, 0.0};
  panel.SetSeries(x, y, 2, '-', kZeroLineColor, kSeriesZeroLine);
}

}  // namespace

int CEditorDlg::BuildToneShapes(std::vector<double>& x, std::vector<double>& y) const {
  Polyline shapes = ToneShapes(m_params.tones);
  x = std::move(shapes.x);
  y = std::move(shapes.y);
  return static_cast<int>(x.size());
}

int CEditorDlg::BuildPhraseShapes(std::vector<double>& x, std::vector<double>& y) const {
  Polyline shapes = PhraseShapes(m_params.phrases);
  x = std::move(shapes.x);
  y = std::move(shapes.y);
  return static_cast<int>(x.size());
}

void CEditorDlg::RefreshModel() {
  // 1-2. Shapes of the selected commands.
  if (const ToneCmd* c = m_doc.SelectedTone()) {
    const Polyline shape = SelectedToneShape(*c);
    m_tonePanel.SetSeries(shape.x, shape.y, '-', kSelectionColor, kSeriesSelection);
    m_tonePanel.SetSeries(shape.x, shape.y, '*', kSelectionColor, kSeriesCorners);
  } else {
    m_tonePanel.ClearSeries(kSeriesSelection);
    m_tonePanel.ClearSeries(kSeriesCorners);
  }
  if (const PhraseCmd* c = m_doc.SelectedPhrase()) {
    const Polyline shape = PhraseSelectionShape(*c);
    m_phrasePanel.SetSeries(shape.x, shape.y, '-', kSelectionColor, kSeriesSelection);
    m_phrasePanel.SetSeries(shape.x, shape.y, '*', kSelectionColor, kSeriesCorners);
  } else {
    m_phrasePanel.ClearSeries(kSeriesSelection);
    m_phrasePanel.ClearSeries(kSeriesCorners);
  }

  // 3. A selection step redraws only the shapes.
  if (m_selectionOnly) {
    InvalidatePanel(m_tonePanel);
    InvalidatePanel(m_phrasePanel);
    return;
  }

  // 4-5. The components: in full, or only the responses of the commands a drag moved,
  // added to the sums of the last evaluation.
  const std::size_t n = m_f0Table.RowCount();
  std::vector<double> times(n);
  for (std::size_t i = 0; i < n; ++i) times[i] = m_f0Table.TimeAt(i);
  const std::vector<double>& toneCache = m_tonePanel.Series(kSeriesComponent).y;
  const std::vector<double>& phraseCache = m_phrasePanel.Series(kSeriesComponent).y;
  EditState state;
  state.modelDirty = m_modelDirty != 0;
  state.cacheValid = toneCache.size() == n && phraseCache.size() == n;
  state.dragBaseline = m_dragBaseline != 0;
  state.dragHandle = m_dragHandle != 0;
  state.handle = m_handle;
  state.selectedTone = m_doc.SelectedTone();
  const ModelCurves& curves =
      m_componentCache.Evaluate(m_params, times, PlanComponentUpdate(state).kind);
  // A partial evaluation happens only on a clean model, so the model is clean either way.
  m_doc.MarkEvaluated();

  // 6-7. Tone and phrase panels.
  const Polyline toneShapes = ToneShapes(m_params.tones);
  m_tonePanel.SetSeries(times, curves.tone, '-', kComponentColor, kSeriesComponent);
  m_tonePanel.SetSeries(toneShapes.x, toneShapes.y, '-', kShapesColor, kSeriesShapes);
  SetAmplitudeLabels(m_tonePanel);
  SetZeroLine(m_tonePanel);

  const Polyline phraseShapes = PhraseShapes(m_params.phrases);
  m_phrasePanel.SetSeries(times, curves.phrase, '-', kComponentColor, kSeriesComponent);
  m_phrasePanel.SetSeries(phraseShapes.x, phraseShapes.y, '-', kShapesColor, kSeriesShapes);
  SetAmplitudeLabels(m_phrasePanel);
  SetZeroLine(m_phrasePanel);

  // 8. F0 panel.
  {
    const double lnFb = std::log(m_params.Fb);
    const double x[2] = {-kLineReachS, kLineReachS};
    const double y[2] = {lnFb, lnFb};
    m_f0Panel.SetSeries(x, y, 2, '-', kBaseLineColor, kSeriesBaseLine);
  }
  m_f0Panel.SetSeries(times, curves.phraseContour, '-', kPhraseContourColor, kSeriesPhraseContour);
  m_f0Panel.SetSeries(times, curves.modelContour, '-', kModelContourColor, kSeriesModelContour);

  // 9. RMS deviation of the model from the voiced F0 rows, in Hz.
  std::vector<double> f0Hz;
  if (m_f0Table.ValueColumnCount() > 0) {
    f0Hz.resize(n);
    for (std::size_t i = 0; i < n; ++i) f0Hz[i] = m_f0Table.F0At(i);
  }
  m_rmsText =
      QString::fromStdString(FormatFixed(RmsDeviationHz(f0Hz, curves.modelContour), 1)) + "Hz";

  // 10-11.
  UpdateData(false);
  UpdateTitle();
  InvalidatePanel(m_f0Panel);
  InvalidatePanel(m_tonePanel);
  InvalidatePanel(m_phrasePanel);
}

void CEditorDlg::SetupAfterLoad() {
  // 1. Value ranges of the sliders.
  const double timeLower = m_f0Panel.FullXMin() - 5.0;
  const double timeUpper = m_f0Panel.FullXMax() + 5.0;
  for (int r : {kRangeT0, kRangeT1, kRangeT2, kRangeT3, kRangeT4}) {
    m_sliderRange[r] = SliderRange{timeUpper, timeLower};
  }
  for (int r : {kRangeAp, kRangeAt12, kRangeAt34}) m_sliderRange[r] = SliderRange{2.0, -2.0};
  m_sliderRange[kRangeFb] = SliderRange{400.0, 50.0};

  auto setSlider = [this](double value, int sliderId, int range, int direction) {
    ValueToSlider(value, sliderId, m_sliderRange[range].lower, m_sliderRange[range].upper,
                  direction);
  };

  // 2.
  m_Fb = m_params.Fb;
  setSlider(m_Fb, ids::kSliderFb, kRangeFb, -1);

  // 3. First tone command.
  m_doc.SelectFirst();
  if (m_selTone == 1) {
    const ToneCmd& c = m_params.tones.ItemAt(1);
    m_T1 = c.T1;
    m_T2 = c.T2;
    m_T3 = c.T3;
    m_T4 = c.T4;
    m_At12 = c.At12;
    m_At34 = c.At34;
    setSlider(m_T1, ids::kSliderT1, kRangeT1, 1);
    setSlider(m_T2, ids::kSliderT2, kRangeT2, 1);
    setSlider(m_T3, ids::kSliderT3, kRangeT3, 1);
    setSlider(m_T4, ids::kSliderT4, kRangeT4, 1);
    setSlider(m_At12, ids::kSliderAt12, kRangeAt12, -1);
    setSlider(m_At34, ids::kSliderAt34, kRangeAt34, -1);
    UpdateData(false);
  }

  // 4. First phrase command.
  if (m_selPhrase == 1) {
    const PhraseCmd& c = m_params.phrases.ItemAt(1);
    m_T0 = c.T0;
    m_T0e = c.T0e;
    m_Ap = c.Ap;
    setSlider(m_T0, ids::kSliderT0, kRangeT0, 1);
    setSlider(m_Ap, ids::kSliderAp, kRangeAp, -1);
    UpdateData(false);
  }

  // 5. The command panels span the F0 panel's time range, from -0.4 s at the latest, and
  // every panel starts early enough to show (and grab) the earliest command. The
  // amplitude ranges reach past the largest amplitude.
  double start = std::min(m_f0Panel.FullXMin(), -0.4);
  double largest = 0.0;
  for (int i = 1; i <= m_params.tones.Count(); ++i) {
    const ToneCmd& c = m_params.tones.ItemAt(i);
    start = std::min(start, std::min(c.T1, HasSecondPart(c) ? c.T3 : c.T1) - kEarlyMarginS);
    largest = std::max({largest, std::fabs(c.At12), std::fabs(c.At34)});
  }
  double largestAp = 0.0;
  for (int j = 1; j <= m_params.phrases.Count(); ++j) {
    const PhraseCmd& c = m_params.phrases.ItemAt(j);
    start = std::min(start, c.T0 - kEarlyMarginS);
    largestAp = std::max(largestAp, std::fabs(c.Ap));
  }
  for (CPlotPanel* panel : {&m_wavePanel, &m_f0Panel}) {
    if (start < panel->FullXMin()) {
      // The full range grows; a window that showed the range from its start shows the
      // new start too, any other window stays.
      const DataRange r = panel->FullRange();
      const double visEnd = panel->VisibleXMax();
      const double visStart = panel->VisibleXMin() <= r.xmin ? start : panel->VisibleXMin();
      panel->SetRange(start, r.xmax, r.ymin, r.ymax);
      panel->SetVisibleX(visStart, visEnd);
    }
  }
  const double toneTop = std::max(1.0, largest * kAmplitudeHeadroom);
  const double phraseTop = std::max(1.0, largestAp * kAmplitudeHeadroom);
  m_tonePanel.SetRange(start, m_f0Panel.FullXMax(), -toneTop, toneTop);
  m_phrasePanel.SetRange(start, m_f0Panel.FullXMax(), -phraseTop, phraseTop);
  // All four panels show the same time window, so that their time axes line up.
  for (CPlotPanel* panel : {&m_tonePanel, &m_phrasePanel}) {
    panel->SetVisibleX(m_f0Panel.VisibleXMin(), m_f0Panel.VisibleXMax());
  }

  // 6.
  InvalidatePanel(m_wavePanel);
  RefreshModel();
}

}  // namespace editor
