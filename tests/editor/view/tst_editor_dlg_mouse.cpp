// Mouse editing in the panels, driven with real mouse events.
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QtTest>
#include <cmath>

#include "core/handles.h"
#include "dialog_fixture.h"

using namespace editor;
using editor::test::DialogFixture;

namespace {

// Press at `from`, move to `to`, release there.
void Drag(CEditorDlg& d, QPoint from, QPoint to) {
  QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(&d, to);
  QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, to);
}

// Three tone commands: A and B touch at 1.5 s; C is negative and has a second part.
// Two phrase commands. The first of each list is selected.
void Commands(DialogFixture& f) {
  f.AddTone(1.0, 1.5, 0.4);
  f.AddTone(1.5, 2.0, 0.3);
  f.AddTone(3.0, 3.5, -0.3, 3.6, 3.8, 0.2);
  f.AddPhrase(0.5, 3.5, 0.4);
  f.AddPhrase(2.5, 3.9, 0.2);
  f.Loaded();
}

// Moves the mouse with no button held (QTest::mouseMove then only moves the pointer).
void Hover(CEditorDlg& d, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(d.mapToGlobal(at)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&d, &move);
}

}  // namespace

class TestEditorMouse : public QObject {
  Q_OBJECT

 private slots:
  void firstPartHandles();
  void secondPartHandles();
  void wholeBoxDragMovesByTheDistanceOfEachMove();
  void phraseHandles();
  void pointerIsPutOnTheHandle();
  void pressAwayFromHandlesGrabsNothing();
  void baselineDrag();
  void readouts();
  void rightClickAddsToneCommands();
  void rightClickAddsPhraseCommands();
  void rightClickOnAFullListAddsNothing();
  void editAfterADragRecomputesEverything();
  void ctrlDoubleClickResets();
  void otherDoubleClicksChangeNothing();
};

void TestEditorMouse::firstPartHandles() {
  DialogFixture f;
  Commands(f);
  CEditorDlg& d = f.d();
  const CPlotPanel& p = d.m_tonePanel;
  const ToneCmdList& tones = d.m_params.tones;

  // 0: the shared boundary of A and B moves both ends.
  QPoint to = f.ToneAt(1.7, 0.9);
  Drag(d, f.ToneAt(1.5, 0.0), to);
  QCOMPARE(d.m_handle, kHandleBoundary);
  QCOMPARE(d.m_selTone, 1);
  QCOMPARE(tones.ItemAt(1).T2, p.PixelToX(to.x()));
  QCOMPARE(tones.ItemAt(2).T1, p.PixelToX(to.x()));
  QCOMPARE(tones.ItemAt(1).At12, 0.4);
  QCOMPARE(d.m_dragHandle, 0);

  // 1: top-left corner of A: onset and amplitude; the boxes follow.
  const double aT2 = tones.ItemAt(1).T2;
  to = f.ToneAt(0.8, 0.6);
  Drag(d, f.ToneAt(1.0, 0.4), to);
  QCOMPARE(d.m_handle, kHandleTopLeft);
  QCOMPARE(tones.ItemAt(1).T1, p.PixelToX(to.x()));
  QCOMPARE(tones.ItemAt(1).At12, p.PixelToY(to.y()));
  QCOMPARE(tones.ItemAt(1).T2, aT2);
  QCOMPARE(f.BoxText(ids::kEditT1), CDialogBase::FormatDouble(p.PixelToX(to.x())));
  QCOMPARE(f.BoxText(ids::kEditAt12), CDialogBase::FormatDouble(p.PixelToY(to.y())));

  // 2: top-right corner of C: offset and amplitude; selects C.
  to = f.ToneAt(3.7, -0.5);
  Drag(d, f.ToneAt(3.5, -0.3), to);
  QCOMPARE(d.m_handle, kHandleTopRight);
  QCOMPARE(d.m_selTone, 3);
  QCOMPARE(tones.ItemAt(3).T2, p.PixelToX(to.x()));
  QCOMPARE(tones.ItemAt(3).At12, p.PixelToY(to.y()));
  QCOMPARE(f.BoxText(ids::kEditT2), CDialogBase::FormatDouble(p.PixelToX(to.x())));

  // 4: left edge of C (between 0 and At12): the onset only. It stops at B's offset (2 s).
  const double cAt = tones.ItemAt(3).At12;
  const QPoint cLeft(p.XToPixel(3.0), p.YToPixel(-0.15));
  Drag(d, cLeft, f.ToneAt(1.9, 0.9));
  QCOMPARE(d.m_handle, kHandleLeft);
  QCOMPARE(d.m_selTone, 3);
  QCOMPARE(tones.ItemAt(3).T1, 3.0);
  to = f.ToneAt(2.6, 0.9);
  Drag(d, cLeft, to);
  QCOMPARE(tones.ItemAt(3).T1, p.PixelToX(to.x()));
  QCOMPARE(tones.ItemAt(3).At12, cAt);

  // 5: right edge of C below the zero line (negative box).
  to = f.ToneAt(3.9, 0.0);
  Drag(d, QPoint(p.XToPixel(tones.ItemAt(3).T2), p.YToPixel(-0.1)), to);
  QCOMPARE(d.m_handle, kHandleRight);
  QCOMPARE(tones.ItemAt(3).T2, p.PixelToX(to.x()));
  QCOMPARE(tones.ItemAt(3).At12, cAt);

  // 3: top edge of C: the whole box in time, and the amplitude.
  const double t1 = tones.ItemAt(3).T1, t2 = tones.ItemAt(3).T2;
  const QPoint from = QPoint(p.XToPixel(3.2), p.YToPixel(cAt));
  to = from + QPoint(20, -30);
  Drag(d, from, to);
  QCOMPARE(d.m_handle, kHandleTop);
  const double shift = p.PixelToX(to.x()) - p.PixelToX(from.x());
  QVERIFY(std::fabs(tones.ItemAt(3).T1 - (t1 + shift)) < 1e-12);
  QVERIFY(std::fabs(tones.ItemAt(3).T2 - (t2 + shift)) < 1e-12);
  QCOMPARE(tones.ItemAt(3).At12, p.PixelToY(to.y()));
  // The refresh of a tone drag recomputed the tone component near the command.
  QCOMPARE(d.m_handle, kHandleTop);  // kept after the release
}

void TestEditorMouse::secondPartHandles() {
  DialogFixture f;
  Commands(f);
  CEditorDlg& d = f.d();
  const CPlotPanel& p = d.m_tonePanel;
  const ToneCmdList& tones = d.m_params.tones;

  // C's second part: 3.6 .. 3.8 s at 0.2.
  QPoint to = f.ToneAt(3.65, 0.5);
  Drag(d, f.ToneAt(3.6, 0.2), to);
  QCOMPARE(d.m_handle, kHandleTopLeft2);
  QCOMPARE(d.m_selTone, 3);
  QCOMPARE(tones.ItemAt(3).T3, p.PixelToX(to.x()));
  QCOMPARE(tones.ItemAt(3).At34, p.PixelToY(to.y()));
  QCOMPARE(f.BoxText(ids::kEditT3), CDialogBase::FormatDouble(p.PixelToX(to.x())));
  QCOMPARE(f.BoxText(ids::kEditAt34), CDialogBase::FormatDouble(p.PixelToY(to.y())));

  to = f.ToneAt(3.95, 0.1);
  Drag(d, QPoint(p.XToPixel(3.8), p.YToPixel(tones.ItemAt(3).At34)), to);
  QCOMPARE(d.m_handle, kHandleTopRight2);
  QCOMPARE(tones.ItemAt(3).T4, p.PixelToX(to.x()));
  QCOMPARE(tones.ItemAt(3).At34, p.PixelToY(to.y()));

  const double t3 = tones.ItemAt(3).T3;
  to = f.ToneAt(3.7, 0.05);
  Drag(d, QPoint(p.XToPixel(t3), p.YToPixel(0.02)), to);
  QCOMPARE(d.m_handle, kHandleLeft2);
  QCOMPARE(tones.ItemAt(3).T3, p.PixelToX(to.x()));

  const double t4 = tones.ItemAt(3).T4;
  to = f.ToneAt(3.6, 0.05);  // before T3: refused
  Drag(d, QPoint(p.XToPixel(t4), p.YToPixel(0.02)), to);
  QCOMPARE(d.m_handle, kHandleRight2);
  QCOMPARE(tones.ItemAt(3).T4, t4);

  const double a34 = tones.ItemAt(3).At34;
  const QPoint from(p.XToPixel((tones.ItemAt(3).T3 + t4) / 2), p.YToPixel(a34));
  to = from + QPoint(-10, 5);
  const double oldT3 = tones.ItemAt(3).T3;
  Drag(d, from, to);
  QCOMPARE(d.m_handle, kHandleTop2);
  const double shift = p.PixelToX(to.x()) - p.PixelToX(from.x());
  QVERIFY(std::fabs(tones.ItemAt(3).T3 - (oldT3 + shift)) < 1e-12);
  QVERIFY(std::fabs(tones.ItemAt(3).T4 - (t4 + shift)) < 1e-12);
  QCOMPARE(tones.ItemAt(3).At34, p.PixelToY(to.y()));
  // The first part stayed where it was.
  QCOMPARE(tones.ItemAt(3).T1, 3.0);
  QCOMPARE(tones.ItemAt(3).T2, 3.5);
}

void TestEditorMouse::wholeBoxDragMovesByTheDistanceOfEachMove() {
  DialogFixture f;
  Commands(f);
  CEditorDlg& d = f.d();
  const CPlotPanel& p = d.m_tonePanel;
  const ToneCmdList& tones = d.m_params.tones;
  const QPoint from(p.XToPixel(3.2), p.YToPixel(-0.3));
  QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, from);
  QCOMPARE(d.m_handle, kHandleTop);
  // Two moves of 10 px each: the box moves by the distance of both, not by 10 + 20.
  QTest::mouseMove(&d, from + QPoint(10, 0));
  QTest::mouseMove(&d, from + QPoint(20, 0));
  const double shift = p.PixelToX(from.x() + 20) - p.PixelToX(from.x());
  QVERIFY(std::fabs(tones.ItemAt(3).T1 - (3.0 + shift)) < 1e-9);
  // A move that would cross B's offset leaves the box where it is; the amplitude follows.
  const QPoint far(p.XToPixel(1.0), p.YToPixel(-0.6));
  QTest::mouseMove(&d, far);
  QVERIFY(std::fabs(tones.ItemAt(3).T1 - (3.0 + shift)) < 1e-9);
  QCOMPARE(tones.ItemAt(3).At12, p.PixelToY(far.y()));
  QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, far);
  // After the release the mouse moves nothing.
  Hover(d, from);
  QCOMPARE(tones.ItemAt(3).At12, p.PixelToY(far.y()));
}

void TestEditorMouse::phraseHandles() {
  DialogFixture f;
  Commands(f);
  CEditorDlg& d = f.d();
  const CPlotPanel& p = d.m_phrasePanel;
  const PhraseCmdList& phrases = d.m_params.phrases;

  // 11: top of P1: the onset and the amplitude; the end stays.
  QPoint to = f.PhraseAt(0.7, 0.6);
  Drag(d, f.PhraseAt(0.5, 0.4), to);
  QCOMPARE(d.m_handle, kHandlePhraseTop);
  QCOMPARE(d.m_selPhrase, 1);
  const double t = p.PixelToX(to.x());
  QCOMPARE(phrases.ItemAt(1).T0, t);
  QCOMPARE(phrases.ItemAt(1).T0e, 3.5);
  QCOMPARE(phrases.ItemAt(1).Ap, p.PixelToY(to.y()));
  QCOMPARE(f.BoxText(ids::kEditT0), CDialogBase::FormatDouble(t));
  QCOMPARE(f.BoxText(ids::kEditT0e), CDialogBase::FormatDouble(phrases.ItemAt(1).T0e));

  // 12: the line of P2 at any height: the onset; the end stays.
  to = f.PhraseAt(2.8, 0.0);
  Drag(d, f.PhraseAt(2.5, -0.8), to);
  QCOMPARE(d.m_handle, kHandlePhraseLine);
  QCOMPARE(d.m_selPhrase, 2);
  QCOMPARE(phrases.ItemAt(2).T0, p.PixelToX(to.x()));
  QCOMPARE(phrases.ItemAt(2).T0e, 3.9);
  QCOMPARE(phrases.ItemAt(2).Ap, 0.2);

  // 13: the end mark of the selected P2; the selection stays.
  to = f.PhraseAt(3.2, 0.5);
  Drag(d, f.PhraseAt(3.9, 0.9), to);
  QCOMPARE(d.m_handle, kHandlePhraseEnd);
  QCOMPARE(d.m_selPhrase, 2);
  QCOMPARE(phrases.ItemAt(2).T0e, p.PixelToX(to.x()));
  // The end mark of an unselected command is no handle.
  const double p1End = phrases.ItemAt(1).T0e;
  Drag(d, QPoint(p.XToPixel(p1End), p.YToPixel(0.9)), f.PhraseAt(2.0, 0.5));
  QCOMPARE(phrases.ItemAt(1).T0e, p1End);
}

void TestEditorMouse::pointerIsPutOnTheHandle() {
  DialogFixture f;
  Commands(f);
  CEditorDlg& d = f.d();
  const CPlotPanel& p = d.m_tonePanel;
  const QPoint corner = f.ToneAt(1.0, 0.4);
  QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, corner + QPoint(2, -2));
  QCOMPARE(QCursor::pos(), d.mapToGlobal(corner));
  QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, corner);
  // A row: only y; a column: only x.
  const QPoint onRow(p.XToPixel(3.2), p.YToPixel(-0.3) + 2);
  QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, onRow);
  QCOMPARE(QCursor::pos(), d.mapToGlobal(QPoint(onRow.x(), p.YToPixel(-0.3))));
  QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, onRow);
  const QPoint nearLine(d.m_phrasePanel.XToPixel(2.5) - 2, d.m_phrasePanel.YToPixel(-0.7));
  QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, nearLine);
  QCOMPARE(d.m_handle, kHandlePhraseLine);
  QCOMPARE(QCursor::pos(), d.mapToGlobal(QPoint(nearLine.x() + 2, nearLine.y())));
  QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, nearLine);
}

void TestEditorMouse::pressAwayFromHandlesGrabsNothing() {
  DialogFixture f;
  Commands(f);
  CEditorDlg& d = f.d();
  d.m_handle = -1;
  QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, f.ToneAt(2.2, 0.5));
  QCOMPARE(d.m_dragHandle, 0);
  QCOMPARE(d.m_handle, -1);
  QCOMPARE(d.m_selTone, 1);
  QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, f.ToneAt(2.2, 0.5));
  // A phrase command's line reacts at any height, also over the tone panel.
  QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, f.ToneAt(2.5, 0.5));
  QCOMPARE(d.m_handle, kHandlePhraseLine);
  QCOMPARE(d.m_selPhrase, 2);
  QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, f.ToneAt(2.5, 0.5));
  // A press 3 px beside a corner misses it.
  const QPoint corner = f.ToneAt(1.0, 0.4);
  QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, corner + QPoint(-3, -3));
  QCOMPARE(d.m_dragHandle, 0);
  QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, corner);
}

void TestEditorMouse::baselineDrag() {
  DialogFixture f;
  Commands(f);
  CEditorDlg& d = f.d();
  const CPlotPanel& p = d.m_f0Panel;
  const QPoint onLine(p.XToPixel(1.0), p.YToPixel(std::log(150.0)) + 3);
  QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, onLine);
  QCOMPARE(d.m_dragBaseline, 1);
  QCOMPARE(d.m_dragHandle, 0);  // never a handle drag at the same time
  const QPoint to(p.XToPixel(2.0), p.YToPixel(std::log(200.0)));
  QTest::mouseMove(&d, to);
  const double fb = std::exp(p.PixelToY(to.y()));
  QCOMPARE(d.m_Fb, fb);
  QCOMPARE(d.m_params.Fb, fb);
  QCOMPARE(f.BoxText(ids::kEditFb), CDialogBase::FormatDouble(fb));
  QCOMPARE(d.m_f0Panel.Series(1).y.front(), std::log(fb));
  // The contour moved with ln Fb, on the stored components.
  QCOMPARE(d.m_f0Panel.Series(3).y[100],
           std::log(fb) + d.m_tonePanel.Series(0).y[100] + d.m_phrasePanel.Series(0).y[100]);
  QCOMPARE(f.Slider(ids::kSliderFb)->value(), 100 + int(-100 * (fb - 50.0) / 350.0));
  QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, to);
  QCOMPARE(d.m_dragBaseline, 0);

  // Far from the line: no drag, and nothing else either.
  QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier,
                    QPoint(to.x(), p.YToPixel(std::log(400.0))));
  QCOMPARE(d.m_dragBaseline, 0);
  QCOMPARE(d.m_dragHandle, 0);
  QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, to);
}

void TestEditorMouse::readouts() {
  DialogFixture f;
  Commands(f);
  CEditorDlg& d = f.d();
  const CPlotPanel& p = d.m_f0Panel;
  QPoint at(p.XToPixel(1.234), p.YToPixel(std::log(180.0)));
  Hover(d, at);
  QCOMPARE(f.BoxText(ids::kEditCursorTime), QString::asprintf("%.3fs", p.PixelToX(at.x())));
  QCOMPARE(f.BoxText(ids::kEditCursorFreq),
           QString::asprintf("%.1fHz", std::exp(p.PixelToY(at.y()))));
  QVERIFY(f.BoxText(ids::kEditCursorTime).endsWith("s"));

  // Outside the F0 panel the readouts stay.
  const QString time = f.BoxText(ids::kEditCursorTime);
  Hover(d, f.ToneAt(0.2, 0.0));
  QCOMPARE(f.BoxText(ids::kEditCursorTime), time);

  // While a tone handle is dragged up over the F0 panel they keep updating.
  QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, f.ToneAt(1.0, 0.4));
  at = QPoint(p.XToPixel(0.9), p.YToPixel(std::log(300.0)));
  QTest::mouseMove(&d, at);
  QCOMPARE(f.BoxText(ids::kEditCursorTime), QString::asprintf("%.3fs", p.PixelToX(at.x())));
  // The amplitude maps through the tone panel beyond its edge.
  QCOMPARE(d.m_params.tones.ItemAt(1).At12, d.m_tonePanel.PixelToY(at.y()));
  QVERIFY(d.m_params.tones.ItemAt(1).At12 > 1.0);
  QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, at);
}

void TestEditorMouse::rightClickAddsToneCommands() {
  DialogFixture f;
  Commands(f);
  CEditorDlg& d = f.d();
  const CPlotPanel& p = d.m_tonePanel;
  ToneCmdList& tones = d.m_params.tones;

  // In free space: 0.2 s long, selected, shown.
  QPoint at = f.ToneAt(0.3, 0.5);
  QTest::mousePress(&d, Qt::RightButton, Qt::NoModifier, at);
  QCOMPARE(tones.Count(), 4);
  QCOMPARE(d.m_selTone, 1);
  const double t = p.PixelToX(at.x());
  QCOMPARE(tones.ItemAt(1).T1, t);
  QCOMPARE(tones.ItemAt(1).T2, t + 0.2);
  QCOMPARE(tones.ItemAt(1).At12, p.PixelToY(at.y()));
  QCOMPARE(tones.ItemAt(1).beta, 20.0);
  QCOMPARE(f.BoxText(ids::kEditT1), CDialogBase::FormatDouble(t));
  QCOMPARE(d.m_tonePanel.Series(2).x.front(), t);

  // 0.1 s before the next start: four fifths of the gap.
  at = QPoint(p.XToPixel(2.9), p.YToPixel(0.2));
  QTest::mousePress(&d, Qt::RightButton, Qt::NoModifier, at);
  const double t2 = p.PixelToX(at.x());
  QCOMPARE(d.m_selTone, 4);
  QVERIFY(std::fabs(tones.ItemAt(4).T2 - (t2 + 0.8 * (3.0 - t2))) < 1e-12);
  QVERIFY(std::fabs(tones.ItemAt(4).T2 - tones.ItemAt(4).T1 - 0.08) < 0.01);

  // Inside an existing command: nothing added, no refresh; the selection is the place
  // the command would have taken.
  QTest::mousePress(&d, Qt::RightButton, Qt::NoModifier, f.ToneAt(1.2, 0.5));
  QCOMPARE(tones.Count(), 5);
  QCOMPARE(d.m_selTone, 3);
  QCOMPARE(f.BoxText(ids::kEditT1), CDialogBase::FormatDouble(t2));

  // Outside the tone and phrase panels: nothing.
  QTest::mousePress(&d, Qt::RightButton, Qt::NoModifier, QPoint(p.XToPixel(1.0), 60));
  QCOMPARE(tones.Count(), 5);
  QCOMPARE(d.m_params.phrases.Count(), 2);
}

void TestEditorMouse::rightClickAddsPhraseCommands() {
  DialogFixture f;
  Commands(f);
  CEditorDlg& d = f.d();
  const CPlotPanel& p = d.m_phrasePanel;
  const QPoint at = f.PhraseAt(1.5, -0.3);
  QTest::mousePress(&d, Qt::RightButton, Qt::NoModifier, at);
  QCOMPARE(d.m_params.phrases.Count(), 3);
  QCOMPARE(d.m_selPhrase, 2);
  const PhraseCmd& c = d.m_params.phrases.ItemAt(2);
  QCOMPARE(c.T0, p.PixelToX(at.x()));
  QCOMPARE(c.Ap, p.PixelToY(at.y()));
  QCOMPARE(c.T0e, 4.0);  // 400 F0 rows
  QCOMPARE(c.alpha, 2.0);
  QCOMPARE(f.BoxText(ids::kEditT0e), QString("4"));
  QCOMPARE(f.BoxText(ids::kEditAp), CDialogBase::FormatDouble(p.PixelToY(at.y())));
  QCOMPARE(d.m_tonePanel.Series(1).count(), std::size_t{3 * 8});
}

void TestEditorMouse::rightClickOnAFullListAddsNothing() {
  DialogFixture f;
  for (int i = 0; i < ToneCmdList::kCapacity; ++i) f.AddTone(i * 0.03, i * 0.03 + 0.01, 0.1);
  f.Loaded();
  CEditorDlg& d = f.d();
  d.m_selTone = 7;
  QTest::mousePress(&d, Qt::RightButton, Qt::NoModifier, f.ToneAt(3.9, 0.5));
  QCOMPARE(d.m_params.tones.Count(), ToneCmdList::kCapacity);
  QCOMPARE(d.m_selTone, 7);
}

void TestEditorMouse::editAfterADragRecomputesEverything() {
  DialogFixture f;
  Commands(f);
  CEditorDlg& d = f.d();
  // A drag of C's second part far to the right: the drag refresh recomputes the tone
  // component only near C's first part, so the rows around the new second part are stale.
  const CPlotPanel& p = d.m_tonePanel;
  QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, f.ToneAt(3.7, 0.2));
  QCOMPARE(d.m_handle, kHandleTop2);
  QTest::mouseMove(&d, QPoint(p.XToPixel(3.7) - 150, p.YToPixel(0.2)));
  QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier,
                      QPoint(p.XToPixel(3.7) - 150, p.YToPixel(0.2)));
  // Typing into a box evaluates everything again.
  QLineEdit* beta = f.Box(ids::kEditBeta);
  beta->setText("25");
  const std::vector<double>& tone = d.m_tonePanel.Series(0).y;
  QCOMPARE(tone.size(), std::size_t{DialogFixture::kF0Rows});
  for (int i = 0; i < DialogFixture::kF0Rows; i += 7) {
    QVERIFY2(std::fabs(tone[i] - d.m_params.ToneComponent(i * 0.01)) < 1e-12,
             qPrintable(QString("row %1").arg(i)));
  }
}

void TestEditorMouse::ctrlDoubleClickResets() {
  DialogFixture f;
  Commands(f);
  CEditorDlg& d = f.d();
  d.m_params.Fb = 210.0;
  d.m_params.gamma = 0.5;
  d.m_T0e = 3.5;
  QTest::mouseDClick(&d, Qt::LeftButton, Qt::ControlModifier, f.ToneAt(2.5, 0.7));
  QCOMPARE(d.m_params.tones.Count(), 0);
  QCOMPARE(d.m_params.phrases.Count(), 0);
  QCOMPARE(d.m_params.Fb, 150.0);
  QCOMPARE(d.m_params.gamma, 0.9);
  QCOMPARE(f.BoxText(ids::kEditFb), QString("150"));
  QCOMPARE(f.BoxText(ids::kEditAlpha), QString("2"));
  QCOMPARE(f.BoxText(ids::kEditBeta), QString("20"));
  QCOMPARE(f.BoxText(ids::kEditGamma), QString("0.9"));
  for (int id : {ids::kEditT1, ids::kEditT2, ids::kEditAt12, ids::kEditT0, ids::kEditAp}) {
    QCOMPARE(f.BoxText(id), QString("0"));
  }
  QCOMPARE(f.BoxText(ids::kEditT0e), QString("3.5"));  // kept
  QCOMPARE(d.m_tonePanel.Series(1).count(), std::size_t{0});
  QCOMPARE(d.m_f0Panel.Series(3).y[200], std::log(150.0));
}

void TestEditorMouse::otherDoubleClicksChangeNothing() {
  const Qt::KeyboardModifiers kinds[] = {Qt::NoModifier, Qt::ControlModifier | Qt::ShiftModifier,
                                         Qt::ShiftModifier};
  for (const Qt::KeyboardModifiers m : kinds) {
    DialogFixture f;
    Commands(f);
    CEditorDlg& d = f.d();
    QTest::mouseDClick(&d, Qt::LeftButton, m, f.ToneAt(2.5, 0.7));
    QCOMPARE(d.m_params.tones.Count(), 3);
    QCOMPARE(d.m_params.phrases.Count(), 2);
  }
  // Ctrl with another button held is no reset either.
  DialogFixture f;
  Commands(f);
  f.d().OnLButtonDblClk(kMkControl | kMkLButton | kMkRButton, f.ToneAt(2.5, 0.7));
  QCOMPARE(f.d().m_params.tones.Count(), 3);
  f.d().OnLButtonDblClk(kMkControl, f.ToneAt(2.5, 0.7));
  QCOMPARE(f.d().m_params.tones.Count(), 0);
}

QTEST_MAIN(TestEditorMouse)
#include "tst_editor_dlg_mouse.moc"
