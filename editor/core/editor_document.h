// The document the main window edits: the parameter set, the selected tone and phrase
// commands, and two dirty flags: the model changed in a way a partial refresh cannot
// follow, and the parameter set changed since it was last loaded or saved. The window
// keeps only what it shows (value boxes, sliders, panels, the drag in progress) and calls
// these operations; the readers and writers in editor/io work on params directly.
#pragma once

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

  // Whether the parameter set changed through these operations since MarkSaved.
  bool Modified() const { return m_modified; }
  // The parameter set was read from or written to a file (or replaced by an empty one).
  void MarkSaved() { m_modified = false; }

 private:
  bool m_modified = false;
};

}  // namespace editor
