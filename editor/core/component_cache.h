// The model curves of the main refresh, kept from one evaluation to the next so that a
// drag step recomputes only the responses of the commands it moved.
//
// An evaluation compares the parameter set with the one it evaluated last:
//   1. the same rows, the same ceiling gamma and the same command records in the same
//      order, with at most kMaxHeldOut commands changed: the changed commands are held
//      out. Their old responses are taken off the kept sums once, when they are first
//      held out, and each evaluation adds their present responses to those sums, over
//      the rows where the responses are not exactly 0;
//   2. anything else (or after kMaxRebases commands were held out since the last full
//      evaluation, which bounds the rounding the subtractions gather): every row anew
//      (EvaluateModelCurves);
//   3. ln Fb is added to give the contours either way, so a base line drag recomputes no
//      response at all.
// The result equals a full evaluation up to the rounding of the changed summation order:
// a few units in the last place of the larger of the component and the responses taken
// off.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "core/model_curves.h"
#include "core/model_params.h"

namespace editor {

class ComponentCache {
 public:
  // Commands whose responses are kept apart from the sums at a time: a boundary drag
  // moves two tone commands.
  static constexpr int kMaxHeldOut = 4;
  // Commands held out since the last full evaluation before the next one is full.
  static constexpr int kMaxRebases = 256;

  enum class Update {
    kFull,     // every row anew
    kHeldOut,  // the responses of the held-out commands anew
  };

  // The curves of params at timesS (as EvaluateModelCurves with a full update gives them).
  // scope names the components a drag may change (PlanComponentUpdate): kNone keeps both
  // as they were, kToneWindow (at whatever rows) the phrase component, kPhrase the tone
  // component, kAll neither; a component kept is compared again at the next evaluation
  // that includes it. Other rows than last time always evaluate in full.
  const ModelCurves& Evaluate(const ModelParams& params, std::span<const double> timesS,
                              ComponentUpdate::Kind scope = ComponentUpdate::Kind::kAll);
  // The next evaluation is full.
  void Invalidate() { m_valid = false; }

  const ModelCurves& Curves() const { return m_curves; }
  // How the last evaluation went, and how many held-out responses it computed.
  Update LastUpdate() const { return m_lastUpdate; }
  int HeldOutCount() const { return static_cast<int>(m_heldTones.size() + m_heldPhrases.size()); }

 private:
  void EvaluateFull(const ModelParams& params, std::span<const double> timesS);
  // Holds out the commands that differ from the last evaluation; false when the
  // evaluation has to be full.
  bool HoldOutChanges(const ModelParams& params, std::span<const double> timesS, bool tones,
                      bool phrases);
  void SnapshotTones(const ModelParams& params);
  void SnapshotPhrases(const ModelParams& params);
  // Adds sign times the response of c to sums over the rows it reaches; false when a
  // value added is not finite.
  bool AddTone(const ModelParams& params, const ToneCmd& c, double sign,
               std::vector<double>& sums) const;
  bool AddPhrase(const PhraseCmd& c, double sign, std::vector<double>& sums) const;

  bool m_valid = false;
  bool m_sortedTimes = false;
  std::vector<double> m_times;
  double m_gamma = 0.0;
  // The commands of the last evaluation, by list position, with their records.
  std::vector<ToneCmd> m_tones;
  std::vector<const ToneCmd*> m_toneRecords;
  std::vector<PhraseCmd> m_phrases;
  std::vector<const PhraseCmd*> m_phraseRecords;
  // The components without the held-out commands' responses.
  std::vector<double> m_restTone;
  std::vector<double> m_restPhrase;
  // List positions of the held-out commands.
  std::vector<int> m_heldTones;
  std::vector<int> m_heldPhrases;
  int m_rebases = 0;
  Update m_lastUpdate = Update::kFull;
  ModelCurves m_curves;
};

}  // namespace editor
