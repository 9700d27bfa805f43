// Value boxes, selection steps, add and delete, driven through the real widgets.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "dialog_fixture.h"
#include "view/time_input_dlg.h"

using namespace editor;
using editor::test::DialogFixture;

namespace {

// Replaces the text of a box as a user who selects all and types would, one keystroke
// at a time, so that the box's change handler runs for every character.
void Type(QLineEdit* box, const QString& text) {
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, text);
}

// Sets a box's text without running its handler (as if typed earlier).
void SetQuietly(QLineEdit* box, const QString& text) {
  const QSignalBlocker quiet(box);
  box->setText(text);
}

void Click(CEditorDlg& d, int id) { QTest::mouseClick(d.Button(id), Qt::LeftButton); }

// Answers the next modal time dialog: types text and presses OK (or Cancel), and
// reports whether the dialog was still open after OK.
void AnswerTimeDialog(const QString& text, bool ok, bool* stillOpenAfterOk = nullptr,
                      const QString& retryText = QString()) {
  QTimer::singleShot(0, [=] {
    auto* dlg = qobject_cast<CTimeInputDlg*>(QApplication::activeModalWidget());
    QVERIFY(dlg != nullptr);
    QLineEdit* box = dlg->Edit(CTimeInputDlg::kIdTimeEdit);
    box->setText(text);
    if (!ok) {
      QTest::mouseClick(dlg->Button(2), Qt::LeftButton);
      return;
    }
    QTest::mouseClick(dlg->Button(1), Qt::LeftButton);
    if (stillOpenAfterOk) *stillOpenAfterOk = dlg->isVisible();
    if (dlg->isVisible() && !retryText.isNull()) {
      box->setText(retryText);
      QTest::mouseClick(dlg->Button(1), Qt::LeftButton);
    }
    if (dlg->isVisible()) QTest::mouseClick(dlg->Button(2), Qt::LeftButton);
  });
}

}  // namespace

class TestEditorValues : public QObject {
  Q_OBJECT

 private slots:
  void typingStoresIntoTheTarget_data();
  void typingStoresIntoTheTarget();
  void textThatIsNotANumber();
  void startOfANumberWaitsForTheRest();
  void exchangeStopsAtTheFirstBadBox();
  void typingWithoutSelectionChangesNoCommand();
  void valuesAreNotRangeChecked();
  void slidersFollowTheValues();
  void steppingStopsAtTheEnds();
  void selectingShowsTheCommand();
  void deleteKeepsTheSelectionInRange();
  void deletingTheOnlyCommandResetsTheBoxes();
  void deleteOnEmptyList();
  void addAsksForATime();
  void addOnAFullListChangesNothing();
  void timeDialogAlone();
};

void TestEditorValues::typingStoresIntoTheTarget_data() {
  QTest::addColumn<int>("box");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("slider");  // 0: none
  QTest::addColumn<int>("sliderPos");

  // Tone 2 (1.5 .. 1.8 s) and phrase 2 (1.0 s) are selected. Time sliders span
  // -5.4 .. 9 s over 0 .. 2000, amplitude sliders -2 .. 2 over 100 .. 0, Fb 50 .. 400 Hz.
  QTest::newRow("T1") << ids::kEditT1 << "1.6" << ids::kSliderT1 << 972;
  QTest::newRow("T2") << ids::kEditT2 << "1.9" << ids::kSliderT2 << 1013;
  QTest::newRow("T3 (hidden)") << ids::kEditT3 << "2.2" << ids::kSliderT3 << 1055;
  QTest::newRow("T4 (hidden)") << ids::kEditT4 << "2.5" << ids::kSliderT4 << 1097;
  QTest::newRow("Aa") << ids::kEditAt12 << "0.5" << ids::kSliderAt12 << 38;
  QTest::newRow("At34 (hidden)") << ids::kEditAt34 << "-1" << ids::kSliderAt34 << 75;
  QTest::newRow("beta") << ids::kEditBeta << "15" << 0 << 0;
  QTest::newRow("T0") << ids::kEditT0 << "0.8" << ids::kSliderT0 << 861;
  QTest::newRow("T0e") << ids::kEditT0e << "3.5" << 0 << 0;
  QTest::newRow("Ap") << ids::kEditAp << "0.25" << ids::kSliderAp << 44;
  QTest::newRow("alpha") << ids::kEditAlpha << "3" << 0 << 0;
  QTest::newRow("Fb") << ids::kEditFb << "120" << ids::kSliderFb << 80;
  QTest::newRow("gamma") << ids::kEditGamma << "0.8" << 0 << 0;
}

void TestEditorValues::typingStoresIntoTheTarget() {
  QFETCH(int, box);
  QFETCH(QString, text);
  QFETCH(int, slider);
  QFETCH(int, sliderPos);

  DialogFixture f;
  f.AddTone(0.5, 0.8, 0.3);
  f.AddTone(1.5, 1.8, 0.4);
  f.AddPhrase(0.2, 3.0, 0.5);
  f.AddPhrase(1.0, 3.0, 0.3);
  f.Loaded();
  CEditorDlg& d = f.d();
  d.m_selTone = 2;
  d.SelectTone();
  d.m_selPhrase = 2;
  d.SelectPhrase();
  const ToneCmd toneBefore = d.m_params.tones.ItemAt(2);
  const PhraseCmd phraseBefore = d.m_params.phrases.ItemAt(2);

  Type(f.Box(box), text);
  const double v = text.toDouble();

  const ToneCmd& tone = d.m_params.tones.ItemAt(2);
  const PhraseCmd& phrase = d.m_params.phrases.ItemAt(2);
  const std::map<int, double> stored = {{ids::kEditT1, tone.T1},
                                        {ids::kEditT2, tone.T2},
                                        {ids::kEditT3, tone.T3},
                                        {ids::kEditT4, tone.T4},
                                        {ids::kEditAt12, tone.At12},
                                        {ids::kEditAt34, tone.At34},
                                        {ids::kEditBeta, tone.beta},
                                        {ids::kEditT0, phrase.T0},
                                        {ids::kEditT0e, phrase.T0e},
                                        {ids::kEditAp, phrase.Ap},
                                        {ids::kEditAlpha, phrase.alpha},
                                        {ids::kEditFb, d.m_params.Fb},
                                        {ids::kEditGamma, d.m_params.gamma}};
  QCOMPARE(stored.at(box), v);
  QCOMPARE(f.BoxText(box), text);
  if (slider != 0) QCOMPARE(f.Slider(slider)->value(), sliderPos);
  QVERIFY(f.Messages().isEmpty());

  // Only the target changed; the first tone and phrase command are untouched.
  if (box != ids::kEditT1) QCOMPARE(tone.T1, toneBefore.T1);
  if (box != ids::kEditT0) QCOMPARE(phrase.T0, phraseBefore.T0);
  QCOMPARE(d.m_params.tones.ItemAt(1).T1, 0.5);
  QCOMPARE(d.m_params.phrases.ItemAt(1).Ap, 0.5);
  // The model contour was evaluated again with the new value.
  QCOMPARE(d.m_f0Panel.Series(3).count(), std::size_t{DialogFixture::kF0Rows});
}

void TestEditorValues::textThatIsNotANumber() {
  DialogFixture f;
  f.AddTone(0.5, 0.8, 0.3);
  f.Loaded();
  CEditorDlg& d = f.d();

  Type(f.Box(ids::kEditAt12), "abc");
  QVERIFY(!f.Messages().isEmpty());
  QCOMPARE(f.Messages().front(), QString(CDialogBase::kInvalidNumberText));
  // The member and the command keep the old value, and the box shows it again.
  QCOMPARE(d.m_At12, 0.3);
  QCOMPARE(d.m_params.tones.ItemAt(1).At12, 0.3);
  QCOMPARE(f.BoxText(ids::kEditAt12), QString("0.3"));

  // Letters after a number are no number either.
  f.prompts.messages.clear();
  f.Box(ids::kEditT2)->setText("0.9s");
  QCOMPARE(f.Messages().size(), 1);
  QCOMPARE(d.m_params.tones.ItemAt(1).T2, 0.8);
  QCOMPARE(f.BoxText(ids::kEditT2), QString("0.8"));
}

void TestEditorValues::startOfANumberWaitsForTheRest() {
  DialogFixture f;
  f.AddTone(0.5, 0.8, 0.3);
  f.Loaded();
  CEditorDlg& d = f.d();

  // Typed over the selection key by key: "-", "-0", "-0.", "-0.2", "-0.25".
  Type(f.Box(ids::kEditAt12), "-0.25");
  QCOMPARE(d.m_params.tones.ItemAt(1).At12, -0.25);
  Type(f.Box(ids::kEditFb), "-20");
  QCOMPARE(d.m_params.Fb, -20.0);
  Type(f.Box(ids::kEditT2), "1e-1");
  QCOMPARE(d.m_params.tones.ItemAt(1).T2, 0.1);
  Type(f.Box(ids::kEditT1), ".5");
  QCOMPARE(d.m_params.tones.ItemAt(1).T1, 0.5);
  QVERIFY(f.Messages().isEmpty());

  // An emptied box waits too; the command keeps its value.
  f.Box(ids::kEditAt12)->clear();
  QVERIFY(f.Messages().isEmpty());
  QCOMPARE(d.m_params.tones.ItemAt(1).At12, -0.25);
  QCOMPARE(f.BoxText(ids::kEditAt12), QString());
  // ... until another change: the empty box stops that exchange (the beta box comes
  // after it) and the refresh shows the old values again.
  f.Box(ids::kEditBeta)->setText("30");
  QCOMPARE(f.Messages().size(), 1);
  QCOMPARE(f.BoxText(ids::kEditAt12), QString("-0.25"));
  QCOMPARE(f.BoxText(ids::kEditBeta), QString("20"));
  QCOMPARE(d.m_params.tones.ItemAt(1).beta, 20.0);
}

void TestEditorValues::exchangeStopsAtTheFirstBadBox() {
  DialogFixture f;
  f.AddTone(0.5, 0.8, 0.3);
  f.AddPhrase(0.2, 3.0, 0.5);
  f.Loaded();
  CEditorDlg& d = f.d();

  // Boxes in the exchange order: T1, T0, T2, T3, T4, Ap, Aa, At34, Fb, ... The T2 box
  // comes before the bad Ap box and is copied; the Fb box comes after it and is not.
  SetQuietly(f.Box(ids::kEditT2), "0.9");
  SetQuietly(f.Box(ids::kEditAp), "x");
  SetQuietly(f.Box(ids::kEditFb), "200");
  f.Box(ids::kEditT1)->setText("0.6");

  QCOMPARE(f.Messages().size(), 1);
  QCOMPARE(d.m_T1, 0.6);
  QCOMPARE(d.m_params.tones.ItemAt(1).T1, 0.6);
  QCOMPARE(d.m_T2, 0.9);
  QCOMPARE(d.m_Ap, 0.5);
  QCOMPARE(d.m_Fb, 150.0);
  // Only the box's own target is stored: T2 of the command stays until its box changes.
  QCOMPARE(d.m_params.tones.ItemAt(1).T2, 0.8);
  // The refresh puts the members back into the boxes.
  QCOMPARE(f.BoxText(ids::kEditAp), QString("0.5"));
  QCOMPARE(f.BoxText(ids::kEditFb), QString("150"));
}

void TestEditorValues::typingWithoutSelectionChangesNoCommand() {
  DialogFixture f;
  CEditorDlg& d = f.d();
  QCOMPARE(d.m_selTone, 0);
  Type(f.Box(ids::kEditT1), "1.25");
  QCOMPARE(d.m_T1, 1.25);
  QCOMPARE(f.BoxText(ids::kEditT1), QString("1.25"));
  QCOMPARE(d.m_params.tones.Count(), 0);
  // The curves are still drawn: base line, components, zero lines.
  QVERIFY(d.m_f0Panel.Series(1).count() > 0);
  QCOMPARE(d.m_tonePanel.Series(0).count(), std::size_t{DialogFixture::kF0Rows});

  // A selection beyond the list is no selection either.
  f.AddPhrase(0.2, 3.0, 0.5);
  d.m_selPhrase = 2;
  Type(f.Box(ids::kEditAp), "0.7");
  QCOMPARE(d.m_params.phrases.ItemAt(1).Ap, 0.5);
  QCOMPARE(d.m_Ap, 0.7);
}

void TestEditorValues::valuesAreNotRangeChecked() {
  DialogFixture f;
  f.AddTone(0.5, 0.8, 0.3);
  f.Loaded();
  CEditorDlg& d = f.d();
  Type(f.Box(ids::kEditFb), "-20");
  QCOMPARE(d.m_params.Fb, -20.0);
  QCOMPARE(f.Slider(ids::kSliderFb)->value(), 100);  // held at the bottom
  Type(f.Box(ids::kEditT2), "0.1");                  // before T1
  QCOMPARE(d.m_params.tones.ItemAt(1).T2, 0.1);
  QVERIFY(f.Messages().isEmpty());
}

void TestEditorValues::slidersFollowTheValues() {
  DialogFixture f;
  f.AddTone(0.5, 0.8, 0.3);
  f.Loaded();
  CEditorDlg& d = f.d();
  // Time range -5.4 .. 9 s: the upper end puts the horizontal slider at 2000.
  Type(f.Box(ids::kEditT2), "9");
  QCOMPARE(f.Slider(ids::kSliderT2)->value(), 2000);
  Type(f.Box(ids::kEditT1), "-5.4");
  QCOMPARE(f.Slider(ids::kSliderT1)->value(), 0);
  // Amplitude 2 puts a vertical slider at its top (position 0), -2 at the bottom.
  Type(f.Box(ids::kEditAt12), "2");
  QCOMPARE(f.Slider(ids::kSliderAt12)->value(), 0);
  Type(f.Box(ids::kEditAt12), "-2");
  QCOMPARE(f.Slider(ids::kSliderAt12)->value(), 100);

  // Before the first load the ranges are empty and a slider keeps its position.
  DialogFixture fresh;
  CEditorDlg& e = *fresh.dlg;
  e.m_sliderRange.fill({});
  fresh.Slider(ids::kSliderT1)->setValue(123);
  Type(fresh.Box(ids::kEditT1), "3");
  QCOMPARE(fresh.Slider(ids::kSliderT1)->value(), 123);
  (void)d;
}

void TestEditorValues::steppingStopsAtTheEnds() {
  DialogFixture f;
  f.AddTone(0.5, 0.8, 0.3);
  f.AddTone(1.5, 1.8, 0.4);
  f.AddTone(2.5, 2.8, 0.5);
  f.AddPhrase(0.2, 3.0, 0.5);
  f.AddPhrase(1.0, 2.0, 0.3);
  f.Loaded();
  CEditorDlg& d = f.d();
  QCOMPARE(d.m_selTone, 1);

  Click(d, ids::kPrevTone);
  QCOMPARE(d.m_selTone, 1);
  Click(d, ids::kNextTone);
  Click(d, ids::kNextTone);
  QCOMPARE(d.m_selTone, 3);
  QCOMPARE(f.BoxText(ids::kEditT1), QString("2.5"));
  Click(d, ids::kNextTone);
  QCOMPARE(d.m_selTone, 3);
  Click(d, ids::kPrevTone);
  QCOMPARE(d.m_selTone, 2);
  QCOMPARE(f.BoxText(ids::kEditAt12), QString("0.4"));

  Click(d, ids::kNextPhrase);
  Click(d, ids::kNextPhrase);
  QCOMPARE(d.m_selPhrase, 2);
  Click(d, ids::kPrevPhrase);
  Click(d, ids::kPrevPhrase);
  QCOMPARE(d.m_selPhrase, 1);

  // With an empty list the selection becomes 0 and the members stay.
  DialogFixture empty;
  empty.d().m_T1 = 7.0;
  Click(empty.d(), ids::kNextTone);
  QCOMPARE(empty.d().m_selTone, 0);
  QCOMPARE(empty.d().m_T1, 7.0);
}

void TestEditorValues::selectingShowsTheCommand() {
  DialogFixture f;
  f.AddTone(0.5, 0.8, 0.3, 1.0, 1.2, 0.1);
  f.AddTone(1.5, 1.8, 0.4);
  f.d().m_params.tones.ItemAt(2).beta = 12.5;
  f.AddPhrase(0.2, 3.0, 0.5, 2.0);
  f.AddPhrase(1.0, 2.25, 0.3, 3.5);
  f.Loaded();
  CEditorDlg& d = f.d();
  QCOMPARE(f.BoxText(ids::kEditT3), QString("1"));
  QCOMPARE(f.BoxText(ids::kEditAt34), QString("0.1"));

  Click(d, ids::kNextTone);
  QCOMPARE(f.BoxText(ids::kEditT1), QString("1.5"));
  QCOMPARE(f.BoxText(ids::kEditT2), QString("1.8"));
  QCOMPARE(f.BoxText(ids::kEditT3), QString("0"));
  QCOMPARE(f.BoxText(ids::kEditBeta), QString("12.5"));
  // The selection shape moved to the second command.
  QCOMPARE(d.m_tonePanel.Series(2).x.front(), 1.5);

  Click(d, ids::kNextPhrase);
  QCOMPARE(f.BoxText(ids::kEditT0), QString("1"));
  QCOMPARE(f.BoxText(ids::kEditT0e), QString("2.25"));
  QCOMPARE(f.BoxText(ids::kEditAp), QString("0.3"));
  QCOMPARE(f.BoxText(ids::kEditAlpha), QString("3.5"));
}

void TestEditorValues::deleteKeepsTheSelectionInRange() {
  DialogFixture f;
  f.AddTone(0.5, 0.8, 0.3);
  f.AddTone(1.5, 1.8, 0.4);
  f.AddTone(2.5, 2.8, 0.5);
  f.AddPhrase(0.2, 3.0, 0.5);
  f.AddPhrase(1.0, 2.0, 0.3);
  f.AddPhrase(2.0, 3.0, 0.1);
  f.Loaded();
  CEditorDlg& d = f.d();

  // The last of three: the new last one is selected.
  d.m_selTone = 3;
  Click(d, ids::kDeleteTone);
  QCOMPARE(d.m_params.tones.Count(), 2);
  QCOMPARE(d.m_selTone, 2);
  QCOMPARE(f.BoxText(ids::kEditT1), QString("1.5"));

  // A middle one: the same position, now the following command.
  d.m_selPhrase = 2;
  Click(d, ids::kDeletePhrase);
  QCOMPARE(d.m_params.phrases.Count(), 2);
  QCOMPARE(d.m_selPhrase, 2);
  QCOMPARE(f.BoxText(ids::kEditT0), QString("2"));
  QCOMPARE(d.m_params.phrases.ItemAt(2).T0, 2.0);
  // A deletion recomputes everything: the phrase component no longer has the command.
  QCOMPARE(d.m_modelDirty, 0);
  QCOMPARE(d.m_phrasePanel.Series(0).y[150], d.m_params.PhraseComponent(1.5));
}

void TestEditorValues::deletingTheOnlyCommandResetsTheBoxes() {
  DialogFixture f;
  f.AddTone(0.5, 0.8, 0.3);
  f.AddPhrase(0.2, 3.0, 0.5, 3.0);
  f.Loaded();
  CEditorDlg& d = f.d();
  Type(f.Box(ids::kEditGamma), "0.7");
  Type(f.Box(ids::kEditBeta), "15");

  Click(d, ids::kDeleteTone);
  QCOMPARE(d.m_params.tones.Count(), 0);
  QCOMPARE(d.m_selTone, 0);
  QCOMPARE(f.BoxText(ids::kEditT1), QString("0"));
  QCOMPARE(f.BoxText(ids::kEditT2), QString("0"));
  QCOMPARE(f.BoxText(ids::kEditAt12), QString("0"));
  QCOMPARE(f.BoxText(ids::kEditBeta), QString("20"));
  QCOMPARE(f.BoxText(ids::kEditGamma), QString("0.9"));
  QCOMPARE(d.m_params.gamma, 0.7);  // the model keeps its gamma
  QVERIFY(d.m_tonePanel.Series(2).count() == 0);

  Click(d, ids::kDeletePhrase);
  QCOMPARE(d.m_params.phrases.Count(), 0);
  QCOMPARE(f.BoxText(ids::kEditT0), QString("0"));
  QCOMPARE(f.BoxText(ids::kEditAp), QString("0"));
  QCOMPARE(f.BoxText(ids::kEditAlpha), QString("2"));
}

void TestEditorValues::deleteOnEmptyList() {
  DialogFixture f;
  CEditorDlg& d = f.d();
  d.m_T1 = 1.5;
  Click(d, ids::kDeleteTone);
  QCOMPARE(d.m_modelDirty, 1);  // the next refresh is a full evaluation
  QCOMPARE(d.m_T1, 1.5);
  d.RefreshModel();
  QCOMPARE(d.m_modelDirty, 0);
}

void TestEditorValues::addAsksForATime() {
  DialogFixture f;
  f.AddTone(0.5, 0.8, 0.3);
  f.AddPhrase(1.0, 3.0, 0.5);
  f.Loaded();
  CEditorDlg& d = f.d();
  QVERIFY(d.Button(ids::kAddTone)->isHidden());

  // The dialog proposes the tone panel's end - 0.2 s.
  QString proposed;
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<CTimeInputDlg*>(QApplication::activeModalWidget());
    QVERIFY(dlg != nullptr);
    proposed = dlg->Edit(CTimeInputDlg::kIdTimeEdit)->text();
    QTest::mouseClick(dlg->Button(2), Qt::LeftButton);
  });
  d.OnAddTone();
  QCOMPARE(proposed, QString("3.8"));
  QCOMPARE(d.m_params.tones.Count(), 1);  // Cancel adds nothing

  // A first answer that is no number keeps the dialog open; the second is taken.
  bool stillOpen = false;
  AnswerTimeDialog("soon", true, &stillOpen, "0.25");
  d.Button(ids::kAddTone)->click();
  QVERIFY(stillOpen);
  QCOMPARE(f.Messages().size(), 1);
  QCOMPARE(d.m_params.tones.Count(), 2);
  QCOMPARE(d.m_selTone, 1);
  const ToneCmd& c = d.m_params.tones.ItemAt(1);
  QCOMPARE(c.T1, 0.25);
  QCOMPARE(c.T2, 0.25 + 0.15);
  QCOMPARE(c.At12, 0.3);
  QCOMPARE(f.BoxText(ids::kEditT1), QString("0.25"));
  QCOMPARE(f.BoxText(ids::kEditAt12), QString("0.3"));
  QCOMPARE(f.Slider(ids::kSliderT1)->value(), 784);

  AnswerTimeDialog("2", true);
  d.Button(ids::kAddPhrase)->click();
  QCOMPARE(d.m_params.phrases.Count(), 2);
  QCOMPARE(d.m_selPhrase, 2);
  QCOMPARE(d.m_params.phrases.ItemAt(2).T0e, 0.0);
  QCOMPARE(d.m_params.phrases.ItemAt(2).Ap, 0.5);
  QCOMPARE(f.BoxText(ids::kEditT0), QString("2"));
  QCOMPARE(f.BoxText(ids::kEditAp), QString("0.5"));

  AnswerTimeDialog("7", false);
  d.OnAddPhrase();
  QCOMPARE(d.m_params.phrases.Count(), 2);
  QCOMPARE(d.m_selPhrase, 2);
}

void TestEditorValues::addOnAFullListChangesNothing() {
  DialogFixture f;
  for (int i = 0; i < ToneCmdList::kCapacity; ++i) f.AddTone(i * 0.03, i * 0.03 + 0.01, 0.1);
  f.Loaded();
  CEditorDlg& d = f.d();
  d.m_selTone = 5;
  AnswerTimeDialog("1", true);
  d.OnAddTone();
  QCOMPARE(d.m_params.tones.Count(), ToneCmdList::kCapacity);
  QCOMPARE(d.m_selTone, 5);
}

void TestEditorValues::timeDialogAlone() {
  ScriptedPrompts prompts;
  CTimeInputDlg dlg(0.1);
  dlg.SetPrompts(&prompts);
  QCOMPARE(dlg.windowTitle(), QString("Dialog"));
  QCOMPARE(dlg.Edit(CTimeInputDlg::kIdTimeEdit)->text(), QString("0.1"));
  QCOMPARE(dlg.Button(1)->text(), QString("OK"));
  QCOMPARE(dlg.Button(2)->text(), QString("Cancel"));
  bool promptShown = false;
  for (auto* label : dlg.findChildren<QLabel*>()) {
    promptShown |= label->text() == "Enter time (s) : ";
  }
  QVERIFY(promptShown);

  dlg.show();
  dlg.Edit(CTimeInputDlg::kIdTimeEdit)->setText("1e");
  QTest::mouseClick(dlg.Button(1), Qt::LeftButton);
  QVERIFY(dlg.isVisible());
  QCOMPARE(prompts.MessageTexts(), QStringList{CDialogBase::kInvalidNumberText});
  QCOMPARE(dlg.m_time, 0.1);
  dlg.Edit(CTimeInputDlg::kIdTimeEdit)->setText(" -1.5 ");
  QTest::mouseClick(dlg.Button(1), Qt::LeftButton);
  QVERIFY(!dlg.isVisible());
  QCOMPARE(dlg.result(), int(QDialog::Accepted));
  QCOMPARE(dlg.m_time, -1.5);
}

QTEST_MAIN(TestEditorValues)
#include "tst_editor_dlg_values.moc"
