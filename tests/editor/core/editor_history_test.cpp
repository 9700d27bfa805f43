// The undo history of EditorDocument: which operations are steps, how drags and typing
// group, the bound, and the modified flag across undo and save.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/editor_document.h"

namespace editor {
namespace {

// Gives a starting point with both selections at 1, an empty history and the current state marked
// as saved. MarkSaved comes last, so any later Modified() result is due to the test's own edits.
EditorDocument TwoOfEach() {
  EditorDocument doc;
  doc.params.tones.InsertFull(ToneCmd{1.0, 1.5, 0.3, 0.0, 0.0, 0.0, 20.0});
  doc.params.tones.InsertFull(ToneCmd{2.0, 2.5, 0.4, 0.0, 0.0, 0.0, 20.0});
  doc.params.phrases.InsertFull(PhraseCmd{0.5, 3.0, 0.5, 2.0});
  doc.params.phrases.InsertFull(PhraseCmd{1.8, 3.0, 0.2, 2.0});
  doc.SelectFirst();
  doc.MarkSaved();
  return doc;
}

struct StepCase {
  const char* name;
  std::function<void(EditorDocument&)> edit;
};

// Every entry must really change the parameters of TwoOfEach, or the test stops at its first
// assertion. That is why the typed values differ from the starting ones, such as 0.9 against an
// At12 of 0.3.
const StepCase kSteps[] = {
    {"typed tone value", [](EditorDocument& d) { d.SetToneValue(&ToneCmd::At12, 0.9); }},
    {"typed phrase value", [](EditorDocument& d) { d.SetPhraseValue(&PhraseCmd::T0e, 2.0); }},
    {"Fb", [](EditorDocument& d) { d.SetParamsValue(&ModelParams::Fb, 120.0); }},
    {"added tone", [](EditorDocument& d) { d.AddTone(3.0); }},
    {"added phrase", [](EditorDocument& d) { d.AddPhrase(2.5); }},
    {"right-click tone", [](EditorDocument& d) { d.AddToneByClick(3.0, 0.2); }},
    {"right-click phrase", [](EditorDocument& d) { d.AddPhraseByClick(2.5, 0.2, 3.0); }},
    {"deleted tone", [](EditorDocument& d) { d.DeleteSelectedTone(); }},
    {"deleted phrase", [](EditorDocument& d) { d.DeleteSelectedPhrase(); }},
    {"reset", [](EditorDocument& d) { d.ResetModel(); }},
    {"file read (bracketed)",
     [](EditorDocument& d) {
       // Direct writes to params are not recorded by themselves. The bracket compares the state
       // around them and turns the reset and the insertion into a single step.
       d.BeginStep();
       d.params.ResetModel();
       d.params.phrases.InsertFull(PhraseCmd{0.1, 1.0, 0.7, 3.0});
       d.MarkSaved();
       d.EndStep();
     }},
};

TEST(EditorHistory, EveryChangeIsOneStepThatUndoesAndRedoes) {
  for (const StepCase& c : kSteps) {
    SCOPED_TRACE(c.name);
    EditorDocument doc = TwoOfEach();
    // Whole-document copies keep the selections along with the parameters, so both can be compared
    // after undo and redo.
    const EditorDocument before = doc;
    c.edit(doc);
    const EditorDocument after = doc;
    ASSERT_FALSE(SameParams(before.params, after.params));
    EXPECT_EQ(doc.UndoCount(), 1);

    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(SameParams(doc.params, before.params));
    // Undo has to bring the selection back too: a phrase added at 2.5 becomes position 3 and is
    // selected, and undoing it must select 1 again.
    EXPECT_EQ(doc.selTone, before.selTone);
    EXPECT_EQ(doc.selPhrase, before.selPhrase);
    EXPECT_EQ(doc.modelDirty, 1);
    // A second undo finding nothing confirms that the edit was one step and not several.
    EXPECT_FALSE(doc.Undo());

    ASSERT_TRUE(doc.Redo());
    EXPECT_TRUE(SameParams(doc.params, after.params));
    EXPECT_EQ(doc.selTone, after.selTone);
    EXPECT_EQ(doc.selPhrase, after.selPhrase);
    EXPECT_FALSE(doc.Redo());
  }
}

TEST(EditorHistory, NoChangeNoStep) {
  EditorDocument doc = TwoOfEach();
  doc.SetToneValue(&ToneCmd::At12, 0.3);  // the value it has
  doc.SelectTone(2);
  // Tone 2 ends at 2.5, so an onset of 5.0 is refused, and 0.4 is the amplitude it already has.
  // Neither part of the drag changes anything.
  doc.DragTone(kHandleTopLeft, 5.0, 0.4, 0.0);  // beyond its offset: refused
  EditorDocument empty;
  empty.DeleteSelectedTone();
  EXPECT_EQ(doc.UndoCount(), 0);
  EXPECT_EQ(empty.UndoCount(), 0);
  EXPECT_FALSE(doc.Undo());
  EXPECT_FALSE(doc.Modified());
}

TEST(EditorHistory, AWholeDragIsOneStep) {
  EditorDocument doc = TwoOfEach();
  doc.BeginStep();  // press
  for (double t : {0.9, 0.8, 0.7, 0.6}) doc.DragTone(kHandleTopLeft, t, 0.5, 0.0);
  EXPECT_FALSE(doc.Undo());  // not while the button is down
  doc.EndStep();             // release
  EXPECT_EQ(doc.UndoCount(), 1);
  EXPECT_DOUBLE_EQ(doc.params.tones.ItemAt(1).T1, 0.6);
  ASSERT_TRUE(doc.Undo());
  // The step reaches back to the state at the press, 1.0, and not to the drag position before the
  // last one, 0.7.
  EXPECT_DOUBLE_EQ(doc.params.tones.ItemAt(1).T1, 1.0);
  EXPECT_DOUBLE_EQ(doc.params.tones.ItemAt(1).At12, 0.3);
}

TEST(EditorHistory, TypingIntoOneBoxJoinsUntilSomethingElseHappens) {
  constexpr int kBoxAt12 = 1025, kBoxT1 = 1013;
  EditorDocument doc = TwoOfEach();
  // The number given to EndStep is a key for joining: a step with the same key as the one before
  // it is merged into it. Here the numbers just have to differ between the two boxes.
  auto type = [&doc](int box, double ToneCmd::*field, double value) {
    doc.BeginStep();
    doc.SetToneValue(field, value);
    doc.EndStep(box);
  };
  type(kBoxAt12, &ToneCmd::At12, 0.5);
  type(kBoxAt12, &ToneCmd::At12, 0.55);
  EXPECT_EQ(doc.UndoCount(), 1);
  type(kBoxT1, &ToneCmd::T1, 0.9);  // another box
  EXPECT_EQ(doc.UndoCount(), 2);
  doc.SelectTone(2);  // another command
  // The key is the same as for the previous step, so it is the changed selection that keeps the
  // two from being joined.
  type(kBoxT1, &ToneCmd::T1, 1.8);
  EXPECT_EQ(doc.UndoCount(), 3);
  ASSERT_TRUE(doc.Undo());
  ASSERT_TRUE(doc.Undo());
  ASSERT_TRUE(doc.Undo());
  // The first two entries were joined, so three undos suffice to get from 0.55 past 0.5 to the
  // original 0.3.
  EXPECT_DOUBLE_EQ(doc.params.tones.ItemAt(1).At12, 0.3);
  EXPECT_FALSE(doc.Modified());

  // Typed back to the first value: no step left.
  EditorDocument back = TwoOfEach();
  back.BeginStep();
  back.SetToneValue(&ToneCmd::At12, 0.35);
  back.EndStep(kBoxAt12);
  back.BeginStep();
  back.SetToneValue(&ToneCmd::At12, 0.3);
  back.EndStep(kBoxAt12);
  // The joined step would run from 0.3 through 0.35 back to 0.3. Its two ends are equal, so it is
  // dropped instead of staying as an undo that does nothing.
  EXPECT_EQ(back.UndoCount(), 0);
  EXPECT_FALSE(back.Modified());
}

TEST(EditorHistory, ANewChangeDropsTheRedoSteps) {
  EditorDocument doc = TwoOfEach();
  doc.AddTone(3.0);
  doc.AddTone(4.0);
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.RedoCount(), 1);
  doc.DeleteSelectedPhrase();
  EXPECT_EQ(doc.RedoCount(), 0);
  EXPECT_FALSE(doc.Redo());
  // Two tones at the start plus the one at 3.0; the undone tone at 4.0 can no longer come back.
  EXPECT_EQ(doc.params.tones.Count(), 3);
}

TEST(EditorHistory, KeepsOnlyTheLastStepsOfTheBound) {
  EditorDocument doc;
  const int edits = EditorDocument::kHistoryLimit + 25;
  // Each pass sets a different Fb, 101 and upwards, so each one is a step of its own.
  for (int i = 1; i <= edits; ++i) doc.SetParamsValue(&ModelParams::Fb, 100.0 + i);
  EXPECT_EQ(doc.UndoCount(), EditorDocument::kHistoryLimit);
  while (doc.Undo()) {
  }
  // The 25 oldest steps have been dropped, so undoing the rest stops at the value set by edit 25,
  // which is 125.
  EXPECT_DOUBLE_EQ(doc.params.Fb, 100.0 + (edits - EditorDocument::kHistoryLimit));
  EXPECT_TRUE(doc.Modified());  // the saved state is no longer in the history
}

TEST(EditorHistory, ModifiedFollowsTheSavedState) {
  EditorDocument doc = TwoOfEach();
  doc.SetParamsValue(&ModelParams::Fb, 110.0);
  doc.SetParamsValue(&ModelParams::Fb, 120.0);
  doc.MarkSaved();
  EXPECT_FALSE(doc.Modified());
  ASSERT_TRUE(doc.Undo());
  EXPECT_TRUE(doc.Modified());
  ASSERT_TRUE(doc.Redo());
  EXPECT_FALSE(doc.Modified());
  ASSERT_TRUE(doc.Undo());
  // The saved value 120 was held by the redo step, and this edit drops it. Undoing 130 leads to
  // 110, which was not the saved state.
  doc.SetParamsValue(&ModelParams::Fb, 130.0);  // a new branch: the saved state is gone
  EXPECT_TRUE(doc.Modified());
  ASSERT_TRUE(doc.Undo());
  EXPECT_TRUE(doc.Modified());

  // A read file (bracketed, saved inside the step) is unmodified; undoing it is not.
  EditorDocument read = TwoOfEach();
  read.SetParamsValue(&ModelParams::Fb, 99.0);
  read.BeginStep();
  read.params.ResetModel();
  // MarkSaved is called before EndStep, so the closing of the step must keep the state it records
  // as the saved one.
  read.MarkSaved();
  read.EndStep();
  EXPECT_FALSE(read.Modified());
  ASSERT_TRUE(read.Undo());
  EXPECT_TRUE(read.Modified());
  EXPECT_DOUBLE_EQ(read.params.Fb, 99.0);
}

TEST(EditorHistory, ClearHistoryForgetsEverything) {
  EditorDocument doc = TwoOfEach();
  doc.AddTone(3.0);
  doc.AddTone(4.0);
  // One undo after two additions leaves a step on either side, so ClearHistory has both an undo
  // and a redo to discard.
  ASSERT_TRUE(doc.Undo());
  doc.ClearHistory();
  EXPECT_EQ(doc.UndoCount(), 0);
  EXPECT_EQ(doc.RedoCount(), 0);
  EXPECT_FALSE(doc.Undo());
  EXPECT_FALSE(doc.Redo());
}

}  // namespace
}  // namespace editor
