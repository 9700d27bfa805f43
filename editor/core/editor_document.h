// The document the main window edits: the parameter set, the selected tone and phrase
// commands, two dirty flags (the model changed in a way a partial refresh cannot follow;
// the parameter set changed since it was last loaded or saved) and the undo history of
// the parameter set. The window
// keeps only what it shows (value boxes, sliders, panels, the drag in progress) and calls
// these operations; the readers and writers in editor/io work on params directly.
#pragma once

#include <cstdint>
#include <deque>

#include "core/handles.h"
#include "core/model_params.h"

namespace editor {

class EditorDocument {
 public:
  ModelParams params;
  // 1-based positions of the selected commands; 0: none. A position beyond the list
  // selects nothing until the next Select.
  int selTone = 0;
  int selPhrase = 0;
  // 1: the next refresh evaluates the whole model (set by deletions and resets; a full
  // evaluation clears it).
  int modelDirty = 0;

  // The selected commands; null when the position is not one of the list.
  ToneCmd* SelectedTone();
  const ToneCmd* SelectedTone() const;
  PhraseCmd* SelectedPhrase();
  const PhraseCmd* SelectedPhrase() const;

  // Select pos, limited to 1..Count() (0 for an empty list); returns the position taken.
  int SelectTone(int pos);
  int SelectPhrase(int pos);
  // The first command of each list, or none (after a load).
  void SelectFirst();

  // Stores value in a field of the selected command; false (nothing changed) without
  // a selection.
  bool SetToneValue(double ToneCmd::*field, double value);
  bool SetPhraseValue(double PhraseCmd::*field, double value);
  // Stores value in a value of the parameter set (Fb, gamma).
  void SetParamsValue(double ModelParams::*field, double value);

  // Inserts a command at timeS with the list's defaults and selects it. Returns its
  // position, or 0 when the list is full (nothing changes).
  int AddTone(double timeS);
  int AddPhrase(double timeS);
  // The right-click insertions of core/handles.h; the new command is selected (also one
  // taken back at once, whose position then holds the command after it).
  ToneClickResult AddToneByClick(double timeS, double amplitude);
  int AddPhraseByClick(double timeS, double amplitude, double endS);

  // One step of a handle drag of the selected command (core/handles.h).
  void DragTone(int code, double timeS, double amplitude, double downTimeS);
  void DragPhrase(int code, double timeS, double amplitude, double phraseEndS);

  // Removes the selected command; its position then holds the command after it, or the
  // new last one, or none. A selection outside the list removes nothing and moves to the
  // nearer end; an empty list keeps it. The model is dirty afterwards in every case.
  // Returns whether a command was removed.
  bool DeleteSelectedTone();
  bool DeleteSelectedPhrase();

  // ModelParams::ResetModel: no commands, Fb 150, gamma 0.9; the model is dirty.
  void ResetModel();

  // A full evaluation of the model is shown.
  void MarkEvaluated() { modelDirty = 0; }

  // Whether the parameter set changed through these operations since MarkSaved (undo
  // back to the saved state clears it again).
  bool Modified() const { return m_modified; }
  // The parameter set was read from or written to a file (or replaced by an empty one).
  void MarkSaved();

  // ---- undo history ----
  // Each operation above that changes the parameter set is one undo step. A caller that
  // changes params itself (a file reader) or wants several operations as one step (a
  // mouse drag from press to release) brackets them with BeginStep and EndStep; steps
  // nest, and only the outermost EndStep records. A step that changed nothing records
  // nothing. A step ended with the same mergeKey (not 0) as the step just before, with
  // nothing undone or saved in between, joins it: typing "0.25" into one box is one step.
  static constexpr int kHistoryLimit = 200;  // oldest steps are dropped beyond this
  void BeginStep();
  void EndStep(int mergeKey = 0);
  bool StepOpen() const { return m_stepDepth > 0; }

  // Back to the parameter set and selection before the last step (after it for Redo).
  // The model is dirty afterwards. False (nothing changes) when there is no such step
  // or a step is open.
  bool Undo();
  bool Redo();
  int UndoCount() const { return static_cast<int>(m_undo.size()); }
  int RedoCount() const { return static_cast<int>(m_redo.size()); }
  // Forgets every step (a new recording).
  void ClearHistory();

 private:
  struct Snapshot {
    ModelParams params;
    int selTone = 0;
    int selPhrase = 0;
    std::uint64_t id = 0;  // which state of the parameter set this is
  };
  Snapshot Take() const;
  void Restore(const Snapshot& s);
  // Selection moves end any typing merge.
  void BreakMerge() { m_mergeKey = 0; }

  bool m_modified = false;
  std::deque<Snapshot> m_undo;
  std::deque<Snapshot> m_redo;
  Snapshot m_pending;  // the state when the open step began
  int m_stepDepth = 0;
  bool m_savedInStep = false;
  bool m_modifiedAtBegin = false;
  int m_mergeKey = 0;           // key of the last recorded step; 0: none to join
  std::uint64_t m_stateId = 1;  // id of the current state of the parameter set
  std::uint64_t m_nextId = 2;
  std::uint64_t m_savedId = 1;  // id of the state last loaded or saved
};

// Whether two parameter sets hold the same values and commands (the unused records of
// the command pools do not count).
bool SameParams(const ModelParams& a, const ModelParams& b);

}  // namespace editor
