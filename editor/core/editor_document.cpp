#include "core/editor_document.h"

namespace editor {

namespace {

template <typename List>
auto* ItemOrNull(List& list, int pos) {
  return pos >= 1 && pos <= list.Count() ? &list.ItemAt(pos) : nullptr;
}

// Position pos limited to the list: 1..count, 0 for an empty list.
int Limited(int pos, int count) {
  if (pos <= 0) pos = 1;
  if (pos > count) pos = count;
  return pos;
}

}  // namespace

ToneCmd* EditorDocument::SelectedTone() { return ItemOrNull(params.tones, selTone); }
const ToneCmd* EditorDocument::SelectedTone() const { return ItemOrNull(params.tones, selTone); }
PhraseCmd* EditorDocument::SelectedPhrase() { return ItemOrNull(params.phrases, selPhrase); }
const PhraseCmd* EditorDocument::SelectedPhrase() const {
  return ItemOrNull(params.phrases, selPhrase);
}

int EditorDocument::SelectTone(int pos) { return selTone = Limited(pos, params.tones.Count()); }

int EditorDocument::SelectPhrase(int pos) {
  return selPhrase = Limited(pos, params.phrases.Count());
}

void EditorDocument::SelectFirst() {
  selTone = params.tones.Count() > 0 ? 1 : 0;
  selPhrase = params.phrases.Count() > 0 ? 1 : 0;
}

bool EditorDocument::SetToneValue(double ToneCmd::*field, double value) {
  ToneCmd* c = SelectedTone();
  if (c == nullptr) return false;
  if (c->*field != value) m_modified = true;
  c->*field = value;
  return true;
}

bool EditorDocument::SetPhraseValue(double PhraseCmd::*field, double value) {
  PhraseCmd* c = SelectedPhrase();
  if (c == nullptr) return false;
  if (c->*field != value) m_modified = true;
  c->*field = value;
  return true;
}

void EditorDocument::SetParamsValue(double ModelParams::*field, double value) {
  if (params.*field != value) m_modified = true;
  params.*field = value;
}

int EditorDocument::AddTone(double timeS) {
  const int pos = params.tones.InsertAt(timeS);
  if (pos == 0) return 0;
  m_modified = true;
  return selTone = pos;
}

int EditorDocument::AddPhrase(double timeS) {
  const int pos = params.phrases.InsertAt(timeS);
  if (pos == 0) return 0;
  m_modified = true;
  return selPhrase = pos;
}

ToneClickResult EditorDocument::AddToneByClick(double timeS, double amplitude) {
  const ToneClickResult added = editor::AddToneByClick(params.tones, timeS, amplitude);
  if (added.pos == 0) return added;
  selTone = added.pos;
  if (added.kept) m_modified = true;
  return added;
}

int EditorDocument::AddPhraseByClick(double timeS, double amplitude, double endS) {
  const int pos = editor::AddPhraseByClick(params.phrases, timeS, amplitude, endS);
  if (pos == 0) return 0;
  m_modified = true;
  return selPhrase = pos;
}

void EditorDocument::DragTone(int code, double timeS, double amplitude, double downTimeS) {
  if (SelectedTone() == nullptr) return;
  DragToneHandle(params.tones, selTone, code, timeS, amplitude, downTimeS);
  m_modified = true;
}

void EditorDocument::DragPhrase(int code, double timeS, double amplitude, double phraseEndS) {
  if (SelectedPhrase() == nullptr) return;
  DragPhraseHandle(params.phrases, selPhrase, code, timeS, amplitude, phraseEndS);
  m_modified = true;
}

bool EditorDocument::DeleteSelectedTone() {
  modelDirty = 1;
  if (params.tones.Count() == 0) return false;  // the selection stays as it is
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
  params.ResetModel();
  modelDirty = 1;
  m_modified = true;
}

}  // namespace editor
