/*
 * Drives EditorDocument the way a user's clicks and typed values would, and checks the selection,
 * the command lists and the flags afterwards. Positions are 1-based and 0 means that nothing is
 * selected. Two flags are followed separately: modelDirty is cleared by MarkEvaluated, Modified()
 * by MarkSaved. Test commands go straight into the public lists, and the document's own methods
 * are then tried on them.
 */
#include "core/editor_document.h"

#include <gtest/gtest.h>

#include <vector>

namespace editor {
namespace {

// A document with tone commands starting at 1, 2, 3 ... s (count of them) and phrase
// commands at the same times.
EditorDocument WithCommands(int count) {
  // Inserting through the public lists goes around the document's edit methods, so Modified() is
  // still false and both selections are still 0 when a test gets the document.
  EditorDocument doc;
  for (int i = 1; i <= count; ++i) {
    doc.params.tones.InsertFull(ToneCmd{double(i), i + 0.5, 0.3, 0.0, 0.0, 0.0, 20.0});
    doc.params.phrases.InsertFull(PhraseCmd{double(i), i + 2.0, 0.5, 2.0});
  }
  return doc;
}

// Serves both list types, because StartTime accepts either kind of command. List positions run
// from 1 to Count(), unlike the vector it fills.
template <typename List>
std::vector<double> StartTimes(const List& list) {
  std::vector<double> out;
  for (int i = 1; i <= list.Count(); ++i) out.push_back(StartTime(list.ItemAt(i)));
  return out;
}

struct DeleteCase {
  const char* name;
  int count;
  int selected;
  bool removed;
  std::vector<double> startsAfter;
  int selectedAfter;
};
// A selection outside the list removes nothing but is still pulled into range: with three commands
// 0 becomes 1 and 7 becomes 3. After a real deletion the position number stays where it can:
// removing 2 of {1, 2, 3} leaves 2 selected, which is now the command starting at 3.
const DeleteCase kDeleteCases[] = {
    {"the last: the new last one", 3, 3, true, {1, 2}, 2},
    {"a middle one: the one after it", 3, 2, true, {1, 3}, 2},
    {"the first", 3, 1, true, {2, 3}, 1},
    {"the only one: none", 1, 1, true, {}, 0},
    {"nothing selected: the first", 3, 0, false, {1, 2, 3}, 1},
    {"beyond the list: the last", 3, 7, false, {1, 2, 3}, 3},
    {"empty list", 0, 0, false, {}, 0},
};

TEST(EditorDocument, DeleteLeavesTheSelectionInRange) {
  for (const DeleteCase& c : kDeleteCases) {
    SCOPED_TRACE(c.name);
    {
      SCOPED_TRACE("tone");
      EditorDocument doc = WithCommands(c.count);
      doc.selTone = c.selected;
      EXPECT_EQ(doc.DeleteSelectedTone(), c.removed);
      EXPECT_EQ(StartTimes(doc.params.tones), c.startsAfter);
      EXPECT_EQ(doc.selTone, c.selectedAfter);
      // The other list must keep its full count, which shows that a deletion does not reach
      // across.
      EXPECT_EQ(doc.params.phrases.Count(), c.count);
      EXPECT_EQ(doc.modelDirty, 1);  // even with nothing removed
      EXPECT_EQ(doc.Modified(), c.removed);
    }
    {
      SCOPED_TRACE("phrase");
      EditorDocument doc = WithCommands(c.count);
      doc.selPhrase = c.selected;
      EXPECT_EQ(doc.DeleteSelectedPhrase(), c.removed);
      EXPECT_EQ(StartTimes(doc.params.phrases), c.startsAfter);
      EXPECT_EQ(doc.selPhrase, c.selectedAfter);
      EXPECT_EQ(doc.params.tones.Count(), c.count);
      EXPECT_EQ(doc.modelDirty, 1);
      EXPECT_EQ(doc.Modified(), c.removed);
    }
  }
}

TEST(EditorDocument, SelectionStaysInTheList) {
  EditorDocument doc = WithCommands(3);
  EXPECT_EQ(doc.SelectedTone(), nullptr);  // nothing selected yet
  EXPECT_EQ(doc.SelectTone(0), 1);
  EXPECT_EQ(doc.SelectTone(doc.selTone - 1), 1);  // "<" on the first
  EXPECT_EQ(doc.SelectTone(4), 3);                // ">" on the last
  // Comparing addresses requires a pointer to the list's own element; a pointer to a copy would
  // fail here.
  EXPECT_EQ(doc.SelectedTone(), &doc.params.tones.ItemAt(3));
  EXPECT_EQ(doc.SelectPhrase(-2), 1);
  EXPECT_EQ(doc.SelectedPhrase()->T0, 1.0);

  doc.selPhrase = 9;  // set from outside: selects nothing, and a step brings it back
  EXPECT_EQ(doc.SelectedPhrase(), nullptr);
  // The step asks for 9 + 1 = 10, which is clamped to the last position, 3.
  EXPECT_EQ(doc.SelectPhrase(doc.selPhrase + 1), 3);

  EditorDocument empty;
  EXPECT_EQ(empty.SelectTone(1), 0);
  EXPECT_EQ(empty.SelectPhrase(5), 0);
  empty.params.tones.InsertAt(0.5);
  // SelectFirst treats the lists separately: the tone list now has a command and gets 1, the empty
  // phrase list stays at 0.
  empty.SelectFirst();
  EXPECT_EQ(empty.selTone, 1);
  EXPECT_EQ(empty.selPhrase, 0);
}

TEST(EditorDocument, ChangesGoToTheSelectedCommandOnly) {
  EditorDocument doc = WithCommands(3);
  // The field is chosen by a pointer to member, so one method serves the different values of a
  // command; false reports that there was no command to change.
  EXPECT_FALSE(doc.SetToneValue(&ToneCmd::At12, 0.9));  // nothing selected
  EXPECT_FALSE(doc.SetPhraseValue(&PhraseCmd::Ap, 0.9));
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(doc.params.tones.ItemAt(i).At12, 0.3);
    EXPECT_EQ(doc.params.phrases.ItemAt(i).Ap, 0.5);
  }
  EXPECT_FALSE(doc.Modified());

  doc.SelectTone(2);
  doc.SelectPhrase(3);
  EXPECT_TRUE(doc.SetToneValue(&ToneCmd::At12, 0.9));
  EXPECT_TRUE(doc.SetPhraseValue(&PhraseCmd::T0e, 8.0));
  // Fb belongs to the model and not to a command, so setting it depends on no selection.
  doc.SetParamsValue(&ModelParams::Fb, 210.0);
  EXPECT_EQ(doc.params.tones.ItemAt(1).At12, 0.3);
  EXPECT_EQ(doc.params.tones.ItemAt(2).At12, 0.9);
  EXPECT_EQ(doc.params.tones.ItemAt(3).At12, 0.3);
  EXPECT_EQ(doc.params.phrases.ItemAt(3).T0e, 8.0);
  EXPECT_EQ(doc.params.phrases.ItemAt(2).T0e, 4.0);
  EXPECT_EQ(doc.params.Fb, 210.0);
}

TEST(EditorDocument, ModifiedUntilSaved) {
  EditorDocument doc = WithCommands(2);
  doc.SelectTone(1);
  // A box refreshed with the command's own value is no edit.
  doc.SetToneValue(&ToneCmd::T1, 1.0);
  doc.SetParamsValue(&ModelParams::Fb, ModelParams::kDefaultFb);
  EXPECT_FALSE(doc.Modified());
  doc.SetToneValue(&ToneCmd::T1, 0.8);
  EXPECT_TRUE(doc.Modified());
  doc.MarkSaved();
  EXPECT_FALSE(doc.Modified());

  // A click inside the previous command takes the new one back: selected, nothing added.
  const ToneClickResult back = doc.AddToneByClick(1.2, 0.4);
  EXPECT_FALSE(back.kept);
  // The selection follows the reported position even though the click added nothing.
  EXPECT_EQ(doc.selTone, back.pos);
  EXPECT_EQ(doc.params.tones.Count(), 2);
  EXPECT_FALSE(doc.Modified());

  // The existing phrases start at 1 and 2, so a start of 0.5 sorts to position 1.
  EXPECT_EQ(doc.AddPhrase(0.5), 1);
  EXPECT_EQ(doc.selPhrase, 1);
  EXPECT_TRUE(doc.Modified());
  doc.MarkSaved();

  doc.SelectTone(2);
  // Tone 1 ends at 1.5 and tone 2 at 2.5, so the onset is free to move to 1.9.
  doc.DragTone(kHandleTopLeft, 1.9, 0.7, 1.9);
  EXPECT_EQ(doc.params.tones.ItemAt(2).T1, 1.9);
  EXPECT_EQ(doc.params.tones.ItemAt(2).At12, 0.7);
  EXPECT_TRUE(doc.Modified());

  doc.MarkSaved();
  doc.ResetModel();
  EXPECT_EQ(doc.params.tones.Count(), 0);
  EXPECT_EQ(doc.params.Fb, ModelParams::kDefaultFb);
  EXPECT_EQ(doc.modelDirty, 1);
  EXPECT_TRUE(doc.Modified());
  doc.MarkEvaluated();
  EXPECT_EQ(doc.modelDirty, 0);
}

TEST(EditorDocument, FullListsTakeNothingAndKeepTheSelection) {
  EditorDocument doc;
  // One loop fills both lists, which relies on the phrase list being full at the tone list's
  // capacity.
  for (int i = 0; i < ToneCmdList::kCapacity; ++i) {
    doc.params.tones.InsertAt(i);
    doc.params.phrases.InsertAt(i);
  }
  doc.selTone = 7;
  doc.selPhrase = 9;
  // The 0 is the answer for a full list. It must not be taken over as a selection, so 7 and 9 have
  // to survive all four calls.
  EXPECT_EQ(doc.AddTone(0.5), 0);
  EXPECT_EQ(doc.AddPhrase(0.5), 0);
  EXPECT_EQ(doc.AddToneByClick(200.0, 0.3).pos, 0);
  EXPECT_EQ(doc.AddPhraseByClick(200.0, 0.3, 300.0), 0);
  EXPECT_EQ(doc.selTone, 7);
  EXPECT_EQ(doc.selPhrase, 9);
  EXPECT_FALSE(doc.Modified());
}

}  // namespace
}  // namespace editor
