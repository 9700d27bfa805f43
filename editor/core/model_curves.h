// The curves the main window draws from the parameter set: the tone and phrase
// components and the two contours at the F0 frame times, the command shapes, and the
// RMS deviation of the model from the measured F0.
//
// A refresh runs in three steps:
//   1. PlanComponentUpdate decides from the editing state which rows of the components
//      need computing anew (all, none, a window around a dragged tone command, or the
//      phrase component only);
//   2. EvaluateModelCurves computes those rows, takes the others from the last
//      evaluation, and adds ln Fb for the phrase and model contours;
//   3. RmsDeviationHz compares the model contour with the voiced F0 frames.
// Times in seconds, components and contours in natural-log units (contours ln Hz).
#pragma once

#include <span>
#include <vector>

#include "core/model_params.h"

namespace editor {

// Points of a polyline in data values (seconds, amplitudes).
struct Polyline {
  std::vector<double> x;
  std::vector<double> y;
};

// One tone command as its two boxes on the zero line, 8 points:
// (T1,0) (T1,At12) (T2,At12) (T2,0) (T3,0) (T3,At34) (T4,At34) (T4,0).
Polyline ToneShape(const ToneCmd& c);
// The shape of the selected tone command: ToneShape, without the second part when the
// command has none (its points would all stand at (0 s, 0), a handle that is not there).
Polyline SelectedToneShape(const ToneCmd& c);
// The mark of a selected phrase command, 4 points: (T0,Ap) (T0,0) (T0e,0) (T0e,-Ap/2).
Polyline PhraseSelectionShape(const PhraseCmd& c);
// All tone commands in list order as one polyline of 8 points each.
Polyline ToneShapes(const ToneCmdList& tones);
// All phrase commands in list order as spikes (T0,0) (T0,Ap) (T0,0), 3 points each.
Polyline PhraseShapes(const PhraseCmdList& phrases);

// Rows of the components that a refresh computes anew; the others keep the values of the
// last evaluation.
struct ComponentUpdate {
  enum class Kind {
    kAll,         // both components at every row
    kNone,        // neither (a base line drag changes ln Fb only)
    kToneWindow,  // the tone component at rows with fromS <= t <= toS
    kPhrase,      // the phrase component at every row
  };
  Kind kind = Kind::kAll;
  double fromS = 0.0;
  double toS = 0.0;
};

// A tone handle drag recomputes the tone component from this long before T1 to this long
// after T2 of the dragged command, s: the response of a command has decayed to nothing
// after a second.
inline constexpr double kToneDragBeforeS = 0.5;
inline constexpr double kToneDragAfterS = 1.0;

// What the window is doing as it refreshes.
struct EditState {
  bool modelDirty = false;                // the model changed beyond what a drag moves
  bool cacheValid = false;                // the last evaluation holds one value per row
  bool dragBaseline = false;              // the Fb base line is being dragged
  bool dragHandle = false;                // a command handle is being dragged
  int handle = -1;                        // its code (core/handles.h)
  const ToneCmd* selectedTone = nullptr;  // the dragged tone command; null: none selected
};

// The rows to compute: all unless the model is clean, the cache valid and a drag moves
// only one part (the base line, a handle of the selected tone command, a phrase handle).
ComponentUpdate PlanComponentUpdate(const EditState& state);

struct ModelCurves {
  std::vector<double> tone;           // ToneComponent(t)
  std::vector<double> phrase;         // PhraseComponent(t)
  std::vector<double> phraseContour;  // ln Fb + phrase
  std::vector<double> modelContour;   // ln Fb + phrase + tone
};

// The curves of params at timesS. Rows update leaves out come from toneCache and
// phraseCache; an update other than kAll with a cache that is not one value per row
// computes everything.
ModelCurves EvaluateModelCurves(const ModelParams& params, std::span<const double> timesS,
                                const ComponentUpdate& update, std::span<const double> toneCache,
                                std::span<const double> phraseCache);

// F0 values at or below this are no measurements (unvoiced frames hold 0), Hz.
inline constexpr double kVoicedMinHz = 1.0;
// Added to the number of voiced frames so that none gives a deviation of 0, not a
// division by 0.
inline constexpr double kRmsCountGuard = 0.1;

// Root mean square of f0Hz - exp(lnModel) over the voiced frames, Hz, over the rows both
// hold; sqrt(sum / (count + 0.1)).
double RmsDeviationHz(std::span<const double> f0Hz, std::span<const double> lnModel);

}  // namespace editor
