/*
 * Edits the parameter set and records the edits for undo. An editing method opens a Step and
 * changes the selected command or its list; the outermost BeginStep has copied the state, and the
 * matching EndStep files that copy if params now differ. Undo and Redo exchange the current state
 * with a filed one. States carry ids, and comparing the current id with the saved one settles the
 * modified flag, so a flag raised inside an operation is provisional until its step ends.
 */
#include "core/editor_document.h"

namespace editor {

namespace {

template <typename List>
auto* ItemOrNull(List& list, int pos) {
  return pos >= 1 && pos <= list.Count() ? &list.ItemAt(pos) : nullptr;
}

// Position pos limited to the list: 1..count, 0 for an empty list.
int Limited(int pos, int count) {
  // The order matters for an empty list: pos 0 first becomes 1, then count 0 pulls it back to 0.
  if (pos <= 0) pos = 1;
  if (pos > count) pos = count;
  return pos;
}

// One operation as one undo step (or part of the step already open).
class Step {
 public:
  explicit Step(EditorDocument& doc) : m_doc(doc) { m_doc.BeginStep(); }
  // Ends with merge key 0, so an operation run on its own never joins the step before; merging
  // needs an outer BeginStep and EndStep with a key.
  ~Step() { m_doc.EndStep(); }
  Step(const Step&) = delete;
  Step& operator=(const Step&) = delete;

 private:
  EditorDocument& m_doc;
};

bool SamePhrase(const PhraseCmd& a, const PhraseCmd& b) {
  // Exact comparison: the smallest change counts as an edit, and a NaN differs even from itself.
  return a.T0 == b.T0 && a.T0e == b.T0e && a.Ap == b.Ap && a.alpha == b.alpha;
}

bool SameTone(const ToneCmd& a, const ToneCmd& b) {
  return a.T1 == b.T1 && a.T2 == b.T2 && a.At12 == b.At12 && a.T3 == b.T3 && a.T4 == b.T4 &&
         a.At34 == b.At34 && a.beta == b.beta;
}

template <typename List, typename Same>
bool SameList(const List& a, const List& b, Same same) {
  if (a.Count() != b.Count()) return false;
  for (int i = 1; i <= a.Count(); ++i) {
    if (!same(a.ItemAt(i), b.ItemAt(i))) return false;
  }
  return true;
}

}  // namespace

// EndStep relies on this to detect edits, so a change to a field not compared here would leave no
// undo step.
bool SameParams(const ModelParams& a, const ModelParams& b) {
  return a.Fb == b.Fb && a.gamma == b.gamma && a.name == b.name && a.frameCount == b.frameCount &&
         a.pacStep == b.pacStep && a.pacReal == b.pacReal && a.pacCount == b.pacCount &&
         a.phrases.defaultAlpha == b.phrases.defaultAlpha &&
         a.tones.defaultBeta == b.tones.defaultBeta && SameList(a.phrases, b.phrases, SamePhrase) &&
         SameList(a.tones, b.tones, SameTone);
}

ToneCmd* EditorDocument::SelectedTone() { return ItemOrNull(params.tones, selTone); }
const ToneCmd* EditorDocument::SelectedTone() const { return ItemOrNull(params.tones, selTone); }
PhraseCmd* EditorDocument::SelectedPhrase() { return ItemOrNull(params.phrases, selPhrase); }
const PhraseCmd* EditorDocument::SelectedPhrase() const {
  return ItemOrNull(params.phrases, selPhrase);
}

int EditorDocument::SelectTone(int pos) {
  const int taken = Limited(pos, params.tones.Count());
  // Without this, typing into the same box for another command could join the previous command's
  // step.
  if (taken != selTone) BreakMerge();
  return selTone = taken;
}

int EditorDocument::SelectPhrase(int pos) {
  const int taken = Limited(pos, params.phrases.Count());
  if (taken != selPhrase) BreakMerge();
  return selPhrase = taken;
}

void EditorDocument::SelectFirst() {
  selTone = params.tones.Count() > 0 ? 1 : 0;
  selPhrase = params.phrases.Count() > 0 ? 1 : 0;
}

bool EditorDocument::SetToneValue(double ToneCmd::*field, double value) {
  const Step step(*this);
  ToneCmd* c = SelectedTone();
  // The early return still runs ~Step, which finds params unchanged and records nothing.
  if (c == nullptr) return false;
  if (c->*field != value) m_modified = true;
  c->*field = value;
  return true;
}

bool EditorDocument::SetPhraseValue(double PhraseCmd::*field, double value) {
  const Step step(*this);
  PhraseCmd* c = SelectedPhrase();
  if (c == nullptr) return false;
  if (c->*field != value) m_modified = true;
  c->*field = value;
  return true;
}

void EditorDocument::SetParamsValue(double ModelParams::*field, double value) {
  const Step step(*this);
  if (params.*field != value) m_modified = true;
  params.*field = value;
}

int EditorDocument::AddTone(double timeS) {
  const Step step(*this);
  const int pos = params.tones.InsertAt(timeS);
  if (pos == 0) return 0;
  m_modified = true;
  return selTone = pos;
}

int EditorDocument::AddPhrase(double timeS) {
  const Step step(*this);
  const int pos = params.phrases.InsertAt(timeS);
  if (pos == 0) return 0;
  m_modified = true;
  return selPhrase = pos;
}

ToneClickResult EditorDocument::AddToneByClick(double timeS, double amplitude) {
  const Step step(*this);
  const ToneClickResult added = editor::AddToneByClick(params.tones, timeS, amplitude);
  if (added.pos == 0) return added;
  // Set even when the command was taken back. After a click inside the last of 3 tones pos is 4,
  // which selects nothing until the next SelectTone.
  selTone = added.pos;
  if (added.kept) m_modified = true;
  return added;
}

int EditorDocument::AddPhraseByClick(double timeS, double amplitude, double endS) {
  const Step step(*this);
  const int pos = editor::AddPhraseByClick(params.phrases, timeS, amplitude, endS);
  if (pos == 0) return 0;
  m_modified = true;
  return selPhrase = pos;
}

void EditorDocument::DragTone(int code, double timeS, double amplitude, double downTimeS) {
  const Step step(*this);
  if (SelectedTone() == nullptr) return;
  DragToneHandle(params.tones, selTone, code, timeS, amplitude, downTimeS);
  m_modified = true;
}

void EditorDocument::DragPhrase(int code, double timeS, double amplitude, double phraseEndS) {
  const Step step(*this);
  if (SelectedPhrase() == nullptr) return;
  DragPhraseHandle(params.phrases, selPhrase, code, timeS, amplitude, phraseEndS);
  m_modified = true;
}

bool EditorDocument::DeleteSelectedTone() {
  const Step step(*this);
  modelDirty = 1;
  if (params.tones.Count() == 0) return false;  // the selection stays as it is
  // Deleting tone 2 of 3 keeps position 2, deleting 3 of 3 moves to 2, and deleting the only one
  // gives 0.
  const bool removed = SelectedTone() != nullptr;
  if (removed) {
    params.tones.RemoveAt(selTone);
    m_modified = true;
  }
  // The position now holds the command after the removed one; past the end, the new last.
  selTone = Limited(selTone, params.tones.Count());
  return removed;
}

bool EditorDocument::DeleteSelectedPhrase() {
  const Step step(*this);
  modelDirty = 1;
  if (params.phrases.Count() == 0) return false;  // the selection stays as it is
  const bool removed = SelectedPhrase() != nullptr;
  if (removed) {
    params.phrases.RemoveAt(selPhrase);
    m_modified = true;
  }
  // The position now holds the command after the removed one; past the end, the new last.
  selPhrase = Limited(selPhrase, params.phrases.Count());
  return removed;
}

void EditorDocument::ResetModel() {
  const Step step(*this);
  params.ResetModel();
  modelDirty = 1;
  m_modified = true;
}

void EditorDocument::MarkSaved() {
  m_modified = false;
  m_savedId = m_stateId;
  // The state gets its new id only when the step ends, so EndStep must then move the saved id
  // along; otherwise a file just read would show as modified.
  if (m_stepDepth > 0) m_savedInStep = true;
  BreakMerge();
}

EditorDocument::Snapshot EditorDocument::Take() const {
  return Snapshot{params, selTone, selPhrase, m_stateId};
}

void EditorDocument::Restore(const Snapshot& s) {
  params = s.params;
  selTone = s.selTone;
  selPhrase = s.selPhrase;
  // Taking the old id back is what clears the flag: saved at 1, edited to 2, undone to 1 equals
  // the saved id again.
  m_stateId = s.id;
  modelDirty = 1;
  m_modified = m_stateId != m_savedId;
  BreakMerge();
}

void EditorDocument::BeginStep() {
  if (m_stepDepth++ > 0) return;
  m_pending = Take();
  m_savedInStep = false;
  m_modifiedAtBegin = m_modified;
}

void EditorDocument::EndStep(int mergeKey) {
  // An EndStep without a BeginStep is ignored, and inner ends only lower the depth.
  if (m_stepDepth == 0 || --m_stepDepth > 0) return;
  const bool saved = m_savedInStep;
  m_savedInStep = false;
  if (SameParams(m_pending.params, params)) {
    // A drag that went nowhere is no edit.
    m_modified = saved ? false : m_modifiedAtBegin;
    return;
  }
  // A joining step drops its own snapshot, since the one filed at the first key is the undo
  // target. Typing 0, 0.2, 0.25 over 1 under one key files only the state with 1.
  const bool join = mergeKey != 0 && mergeKey == m_mergeKey && !m_undo.empty();
  if (!join) {
    m_undo.push_back(std::move(m_pending));
    if (m_undo.size() > static_cast<std::size_t>(kHistoryLimit)) m_undo.pop_front();
  }
  m_redo.clear();
  // Ids only grow and are not reused, so an edit made after an undo cannot pass for the saved
  // state.
  m_stateId = m_nextId++;
  m_mergeKey = mergeKey;
  // Typing back to the value before the first key is no step at all.
  if (join && SameParams(m_undo.back().params, params)) {
    // The earlier id returns with the earlier values, so a saved document counts as unmodified
    // again.
    m_stateId = m_undo.back().id;
    m_undo.pop_back();
    m_mergeKey = 0;
  }
  if (saved) m_savedId = m_stateId;
  m_modified = m_stateId != m_savedId;
}

bool EditorDocument::Undo() {
  if (m_stepDepth > 0 || m_undo.empty()) return false;
  m_redo.push_back(Take());
  // Restore reads the snapshot by reference, so it has to finish before pop_back destroys it.
  Restore(m_undo.back());
  m_undo.pop_back();
  return true;
}

bool EditorDocument::Redo() {
  if (m_stepDepth > 0 || m_redo.empty()) return false;
  m_undo.push_back(Take());
  Restore(m_redo.back());
  m_redo.pop_back();
  return true;
}

void EditorDocument::ClearHistory() {
  m_undo.clear();
  m_redo.clear();
  BreakMerge();
}

}  // namespace editor
