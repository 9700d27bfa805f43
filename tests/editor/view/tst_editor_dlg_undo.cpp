// Undo and redo of the parameter set in the main window, the unsaved-changes mark in the
// title, and the "Save changes?" question on leaving, driven with real keys and mouse.
#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>

#include "core/editor_document.h"
#include "core/handles.h"
#include "dialog_fixture.h"
#include "io/pac_file.h"

using namespace editor;
using editor::test::DialogFixture;

namespace {

// The fixture's window, shown and active, so that its keys reach the shortcuts.
struct ShownFixture : DialogFixture {
  // Two tones and one phrase, so that a deletion still leaves a tone to select. The tests reuse
  // these numbers as mouse targets: tone 1 is grabbed at 1.0 s, 0.4 and the phrase at 0.5 s, 0.4,
  // so changing them here moves the handles away from the clicks.
  ShownFixture() {
    AddTone(1.0, 1.5, 0.4);
    AddTone(2.0, 2.5, 0.3);
    AddPhrase(0.5, 3.5, 0.4);
    Loaded();
    ShowSaved();
  }
};

// Presses at from, moves through each point of path and releases at the last one, so the release
// adds no movement of its own. With an empty path it is a plain click on from.
void Drag(CEditorDlg& d, QPoint from, std::initializer_list<QPoint> path) {
  QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, from);
  QPoint last = from;
  for (QPoint p : path) QTest::mouseMove(&d, last = p);
  QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, last);
}

// Selecting everything first makes the first key replace the old text. The keys arrive one by one,
// so the box changes once per character and not once per call.
void Type(QLineEdit* box, const QString& text) {
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, text);
}

// Kinds of edit for undoAndRedoEveryChange, passed through the data table as int. A new kind needs
// a row there and a case in the switch; without the case nothing is edited and the check that
// before and after differ fails.
enum Edit { kTyped, kToneDrag, kPhraseDrag, kBaseline, kAdded, kDeleted, kReset, kOpenPac };

}  // namespace

class TestEditorUndo : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs a slot named like a test plus _data first, then calls the test once per row, so
  // the two names must stay in step.
  void undoAndRedoEveryChange_data();
  void undoAndRedoEveryChange();
  void typingIntoABoxIsOneStep();
  void titleMarksUnsavedChanges();
  void leavingAsksToSave_data();
  void leavingAsksToSave();
  void openWavAsksBeforeTheEditsGo();
  void nothingToSaveAsksNothing();
};

// Redo has two shortcuts, Ctrl+Y and Ctrl+Shift+Z. The rows alternate between them, so each is
// tried after four of the eight kinds of edit.
void TestEditorUndo::undoAndRedoEveryChange_data() {
  QTest::addColumn<int>("edit");
  QTest::addColumn<Qt::Key>("redoKey");
  QTest::addColumn<int>("redoMods");
  const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
  QTest::newRow("typed value") << int(kTyped) << Qt::Key_Y << int(Qt::ControlModifier);
  QTest::newRow("tone drag") << int(kToneDrag) << Qt::Key_Z << ctrlShift;
  QTest::newRow("phrase drag") << int(kPhraseDrag) << Qt::Key_Y << int(Qt::ControlModifier);
  QTest::newRow("base line drag") << int(kBaseline) << Qt::Key_Z << ctrlShift;
  QTest::newRow("right-click add") << int(kAdded) << Qt::Key_Y << int(Qt::ControlModifier);
  QTest::newRow("delete button") << int(kDeleted) << Qt::Key_Z << ctrlShift;
  QTest::newRow("ctrl double-click reset") << int(kReset) << Qt::Key_Y << int(Qt::ControlModifier);
  QTest::newRow("open pac") << int(kOpenPac) << Qt::Key_Z << ctrlShift;
}

void TestEditorUndo::undoAndRedoEveryChange() {
  QFETCH(int, edit);
  QFETCH(Qt::Key, redoKey);
  QFETCH(int, redoMods);
  ShownFixture f;
  QVERIFY(f.Active());
  CEditorDlg& d = f.d();
  QTemporaryDir dir;
  const ModelParams before = d.m_params;
  switch (edit) {
    case kTyped:
      // The text passes through "0", "0." and "0.7" on its way to "0.75", yet the undo count below
      // must be 1.
      Type(f.Box(ids::kEditAt12), "0.75");
      break;
    case kToneDrag:
      // Three moves in one drag, which must also end up as a single undo step.
      Drag(d, f.ToneAt(1.0, 0.4), {f.ToneAt(0.9, 0.5), f.ToneAt(0.8, 0.6), f.ToneAt(0.7, 0.7)});
      break;
    case kPhraseDrag:
      Drag(d, f.PhraseAt(0.5, 0.4), {f.PhraseAt(0.6, 0.5), f.PhraseAt(0.7, 0.6)});
      break;
    case kBaseline: {
      // The F0 panel's vertical axis is logarithmic, so the base line of 150 Hz is found at
      // log(150). Negative pixel offsets drag it upwards.
      const QPoint on = DialogFixture::At(d.m_f0Panel, 1.0, std::log(150.0));
      Drag(d, on, {on + QPoint(0, -10), on + QPoint(0, -20)});
      break;
    }
    case kAdded:
      // The press alone adds the command; no release is sent. The point lies to the right of both
      // tones, which end at 2.5 s.
      QTest::mousePress(&d, Qt::RightButton, Qt::NoModifier, f.ToneAt(3.0, 0.5));
      break;
    case kDeleted:
      QTest::mouseClick(d.Button(ids::kDeleteTone), Qt::LeftButton);
      break;
    case kReset:
      QTest::mouseDClick(&d, Qt::LeftButton, Qt::ControlModifier, f.ToneAt(3.5, -0.8));
      break;
    case kOpenPac: {
      // The file holds one phrase, no tones and another Fb, so opening it replaces the whole
      // parameter set and still has to be undone in one step.
      ModelParams other;
      other.phrases.InsertFull({0.2, 2.0, 0.8, 3.0});
      other.Fb = 95.0;
      const QString pac = dir.filePath("other.PAC");
      QCOMPARE(WritePacFile(pac.toStdString(), other).status, 1);
      f.prompts.fileAnswers << pac;
      QTest::mouseClick(d.Button(ids::kOpenPac), Qt::LeftButton);
      break;
    }
  }
  const ModelParams after = d.m_params;
  // Guards the rest of the test: an edit that missed its target would make undo and redo pass
  // without proving anything.
  QVERIFY(!SameParams(before, after));
  QCOMPARE(d.m_doc.UndoCount(), 1);

  // Takes the focus out of the box that the typed row leaves active, so the shortcut is tried from
  // outside a box. typingIntoABoxIsOneStep covers the key inside one.
  d.Button(ids::kOpenWav)->setFocus();
  f.Key(Qt::Key_Z, Qt::ControlModifier);
  QVERIFY(SameParams(d.m_params, before));
  // The boxes show the restored commands and the model is drawn from them.
  QCOMPARE(d.m_At12, before.tones.ItemAt(d.m_selTone).At12);
  QCOMPARE(d.m_T1, before.tones.ItemAt(d.m_selTone).T1);
  QCOMPARE(d.m_T0, before.phrases.ItemAt(d.m_selPhrase).T0);
  QCOMPARE(d.m_Fb, before.Fb);
  QCOMPARE(f.BoxText(ids::kEditAt12), CDialogBase::FormatDouble(d.m_At12));
  // The curve has 8 points per tone: 16 for the two restored tones, and after redo 8 for the
  // deleted tone's row or 0 for the opened file.
  QCOMPARE(d.m_tonePanel.Series(1).x.size(), std::size_t(8 * before.tones.Count()));
  // Back at the state last saved; before an opened file that file is what is saved.
  QCOMPARE(d.m_doc.Modified(), edit == kOpenPac);

  f.Key(redoKey, Qt::KeyboardModifiers(redoMods));
  QVERIFY(SameParams(d.m_params, after));
  QCOMPARE(d.m_tonePanel.Series(1).x.size(), std::size_t(8 * after.tones.Count()));
  QCOMPARE(f.Messages(), QStringList());
}

// Four keys in one box and three in another give two steps, one per box. Undo takes them back in
// reverse order, so T1 keeps 0.85 until the second Ctrl+Z.
void TestEditorUndo::typingIntoABoxIsOneStep() {
  ShownFixture f;
  QVERIFY(f.Active());
  CEditorDlg& d = f.d();
  Type(f.Box(ids::kEditT1), "0.85");
  Type(f.Box(ids::kEditFb), "120");
  QCOMPARE(d.m_doc.UndoCount(), 2);
  // Ctrl+Z in a box undoes the document, not the box's typing.
  f.Key(Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(d.m_params.Fb, 150.0);
  QCOMPARE(f.BoxText(ids::kEditFb), QString("150"));
  QCOMPARE(d.m_params.tones.ItemAt(1).T1, 0.85);
  f.Key(Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(d.m_params.tones.ItemAt(1).T1, 1.0);
  QCOMPARE(f.BoxText(ids::kEditT1), QString("1"));
}

void TestEditorUndo::titleMarksUnsavedChanges() {
  ShownFixture f;
  QVERIFY(f.Active());
  CEditorDlg& d = f.d();
  QCOMPARE(d.windowTitle(), QString("Pitchwright"));
  QTest::mouseClick(d.Button(ids::kDeletePhrase), Qt::LeftButton);
  QCOMPARE(d.windowTitle(), QString("Pitchwright *"));
  f.Key(Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(d.windowTitle(), QString("Pitchwright"));
  f.Key(Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(d.windowTitle(), QString("Pitchwright *"));
  QTemporaryDir dir;
  // The answer has to be queued before the key, because saving asks for the file name while the
  // key is being handled.
  f.prompts.fileAnswers << dir.filePath("saved.PAC");
  f.Key(Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(d.windowTitle(), QString("Pitchwright"));
  QVERIFY(QFileInfo::exists(dir.filePath("saved.PAC")));
}

// Three ways out times four outcomes give twelve rows. Choosing to save but then no file must keep
// the window open, or the edits would be lost.
void TestEditorUndo::leavingAsksToSave_data() {
  QTest::addColumn<int>("how");  // 0 Exit, 1 Escape, 2 close box
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("fileChosen");
  QTest::addColumn<bool>("closes");
  for (int how = 0; how < 3; ++how) {
    const char* name[] = {"exit", "escape", "close"};
    auto row = [&](const char* what, MsgResult a, bool file, bool closes) {
      QTest::newRow(qPrintable(QString("%1, %2").arg(name[how], what)))
          << how << int(a) << file << closes;
    };
    row("save", MsgResult::kSave, true, true);
    row("save, no file chosen", MsgResult::kSave, false, false);
    row("discard", MsgResult::kDiscard, false, true);
    row("cancel", MsgResult::kCancel, false, false);
  }
}

void TestEditorUndo::leavingAsksToSave() {
  QFETCH(int, how);
  QFETCH(int, answer);
  QFETCH(bool, fileChosen);
  QFETCH(bool, closes);
  ShownFixture f;
  QVERIFY(f.Active());
  CEditorDlg& d = f.d();
  QTest::mouseClick(d.Button(ids::kDeleteTone), Qt::LeftButton);
  const ModelParams edited = d.m_params;
  QTemporaryDir dir;
  const QString pac = dir.filePath("kept.PAC");
  f.prompts.messageAnswers.push_back(MsgResult(answer));
  // An empty string plays the part of a file dialog left without a choice.
  f.prompts.fileAnswers << (fileChosen ? pac : QString());
  switch (how) {
    case 0:
      QTest::mouseClick(d.Button(ids::kExit), Qt::LeftButton);
      break;
    case 1:
      f.Key(Qt::Key_Escape);
      break;
    case 2:
      d.close();
      break;
  }
  QCOMPARE(f.Messages(), QStringList{"Save changes?"});
  QCOMPARE(f.prompts.messages[0].buttons, MsgButtons::kSaveDiscardCancel);
  QCOMPARE(d.isVisible(), !closes);
  // The edits stay until the window goes.
  QCOMPARE(d.m_params.tones.Count(), edited.tones.Count());
  QCOMPARE(d.m_params.phrases.Count(), edited.phrases.Count());
  QCOMPARE(QFileInfo::exists(pac), fileChosen);
  // Only a written file clears the mark. After discarding, the window is gone but the document
  // still counts as modified.
  QCOMPARE(d.m_doc.Modified(), !fileChosen);
}

void TestEditorUndo::openWavAsksBeforeTheEditsGo() {
  ShownFixture f;
  QVERIFY(f.Active());
  CEditorDlg& d = f.d();
  Type(f.Box(ids::kEditAp), "0.9");
  const ModelParams edited = d.m_params;
  f.prompts.fileAnswers << "/nowhere/other.wav";
  f.prompts.messageAnswers.push_back(MsgResult::kCancel);
  QTest::mouseClick(d.Button(ids::kOpenWav), Qt::LeftButton);
  QCOMPARE(f.Messages(), QStringList{"Save changes?"});
  QVERIFY(SameParams(d.m_params, edited));
  QCOMPARE(d.m_wavPath, QString("/recordings/x.wav"));

  f.prompts.fileAnswers << "/nowhere/other.wav";
  f.prompts.messageAnswers.push_back(MsgResult::kDiscard);
  QTest::mouseClick(d.Button(ids::kOpenWav), Qt::LeftButton);
  // The list keeps the question from the cancelled attempt, so it appears twice. The last message
  // comes from the chosen file, which does not exist and is tried only once the edits are given
  // up.
  QCOMPARE(f.Messages(), (QStringList{"Save changes?", "Save changes?", kWaveNotFound}));
}

void TestEditorUndo::nothingToSaveAsksNothing() {
  ShownFixture f;
  QVERIFY(f.Active());
  CEditorDlg& d = f.d();
  // A handle pressed and let go and an undone edit leave nothing to save.
  QTest::mouseClick(&d, Qt::LeftButton, Qt::NoModifier, f.ToneAt(1.0, 0.4));
  // Shows that the press really hit tone 1's handle; a click on empty space would leave nothing to
  // save either.
  QCOMPARE(d.m_handle, kHandleTopLeft);
  Type(f.Box(ids::kEditAt12), "0.5");
  f.Key(Qt::Key_Z, Qt::ControlModifier);
  QVERIFY(!d.m_doc.Modified());
  f.Key(Qt::Key_Escape);
  QVERIFY(!d.isVisible());
  QCOMPARE(f.Messages(), QStringList());
}

QTEST_MAIN(TestEditorUndo)
#include "tst_editor_dlg_undo.moc"
