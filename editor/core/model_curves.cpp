/*
 * Turns the parameter set into polylines and sampled curves, reusing earlier samples while a drag
 * changes just one component. The plan made from the editing state is a request: evaluation
 * computes every row when the caches do not fit the frame times. Nothing is stored here between
 * calls, so the caller keeps the last tone and phrase samples and passes them back in.
 */
#include "core/model_curves.h"

#include <algorithm>
#include <cmath>

#include "core/handles.h"

namespace editor {

Polyline ToneShape(const ToneCmd& c) {
  return {{c.T1, c.T1, c.T2, c.T2, c.T3, c.T3, c.T4, c.T4},
          {0.0, c.At12, c.At12, 0.0, 0.0, c.At34, c.At34, 0.0}};
}

Polyline SelectedToneShape(const ToneCmd& c) {
  Polyline shape = ToneShape(c);
  if (!HasSecondPart(c)) {
    // The first box is the first four points; x and y are cut together because they are paired by
    // index.
    constexpr std::size_t kFirstPartPoints = 4;
    shape.x.resize(kFirstPartPoints);
    shape.y.resize(kFirstPartPoints);
  }
  return shape;
}

Polyline PhraseSelectionShape(const PhraseCmd& c) {
  return {{c.T0, c.T0, c.T0e, c.T0e}, {c.Ap, 0.0, 0.0, -c.Ap / 2}};
}

Polyline ToneShapes(const ToneCmdList& tones) {
  Polyline out;
  for (int i = 1; i <= tones.Count(); ++i) {
    const Polyline one = ToneShape(tones.ItemAt(i));
    out.x.insert(out.x.end(), one.x.begin(), one.x.end());
    out.y.insert(out.y.end(), one.y.begin(), one.y.end());
  }
  return out;
}

Polyline PhraseShapes(const PhraseCmdList& phrases) {
  Polyline out;
  for (int i = 1; i <= phrases.Count(); ++i) {
    const PhraseCmd& c = phrases.ItemAt(i);
    // A spike begins and ends at zero, so the segment joining it to the next command runs along
    // the zero line.
    out.x.insert(out.x.end(), {c.T0, c.T0, c.T0});
    out.y.insert(out.y.end(), {0.0, c.Ap, 0.0});
  }
  return out;
}

ComponentUpdate PlanComponentUpdate(const EditState& state) {
  using Kind = ComponentUpdate::Kind;
  // Without a selected command this stays false, which keeps the dereference of selectedTone below
  // away from null.
  const bool toneDrag =
      state.dragHandle && IsToneHandle(state.handle) && state.selectedTone != nullptr;
  const bool phraseDrag = state.dragHandle && IsPhraseHandle(state.handle);
  // Tested before the drags: a changed model or an unusable cache needs every row, whatever is
  // being dragged.
  if (state.modelDirty || !state.cacheValid) return {};
  if (state.dragBaseline) return {Kind::kNone};
  if (toneDrag) {
    return {Kind::kToneWindow, state.selectedTone->T1 - kToneDragBeforeS,
            state.selectedTone->T2 + kToneDragAfterS};
  }
  if (phraseDrag) return {Kind::kPhrase};
  return {};
}

ModelCurves EvaluateModelCurves(const ModelParams& params, std::span<const double> timesS,
                                const ComponentUpdate& update, std::span<const double> toneCache,
                                std::span<const double> phraseCache) {
  using Kind = ComponentUpdate::Kind;
  const std::size_t n = timesS.size();
  // The cached rows are indexed by i without a bounds check, so both sizes must equal n before any
  // of them is read.
  const bool cacheFits = toneCache.size() == n && phraseCache.size() == n;
  const Kind kind = cacheFits ? update.kind : Kind::kAll;

  ModelCurves out;
  out.tone.resize(n);
  out.phrase.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = timesS[i];
    switch (kind) {
      case Kind::kAll:
        out.tone[i] = params.ToneComponent(t);
        out.phrase[i] = params.PhraseComponent(t);
        break;
      case Kind::kNone:
        out.tone[i] = toneCache[i];
        out.phrase[i] = phraseCache[i];
        break;
      case Kind::kToneWindow:
        out.tone[i] =
            (update.fromS <= t && t <= update.toS) ? params.ToneComponent(t) : toneCache[i];
        out.phrase[i] = phraseCache[i];
        break;
      case Kind::kPhrase:
        out.tone[i] = toneCache[i];
        out.phrase[i] = params.PhraseComponent(t);
        break;
    }
  }

  // ln Fb is added afresh on each call and is not part of the cached components, which is why a
  // base line drag can reuse both. Fb must be positive: 0 would make the contours minus infinity,
  // a negative value NaN.
  const double lnFb = std::log(params.Fb);
  out.phraseContour.resize(n);
  out.modelContour.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    out.phraseContour[i] = lnFb + out.phrase[i];
    out.modelContour[i] = out.phraseContour[i] + out.tone[i];
  }
  return out;
}

double RmsDeviationHz(std::span<const double> f0Hz, std::span<const double> lnModel) {
  const std::size_t n = std::min(f0Hz.size(), lnModel.size());
  double sum = 0.0;
  int voiced = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // A NaN frame fails this comparison too and is left out of both sum and count.
    if (f0Hz[i] > kVoicedMinHz) {
      const double d = f0Hz[i] - std::exp(lnModel[i]);
      sum += d * d;
      ++voiced;
    }
  }
  // Deviations of 3 and 4 Hz give sqrt(25 / 2.1) = 3.45, slightly under the plain value of 3.54.
  return std::sqrt(sum / (voiced + kRmsCountGuard));
}

}  // namespace editor
