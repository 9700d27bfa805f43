// The time selection: Shift+drag in the waveform or F0 panel, its text, what Space plays
// with and without it, the zoom to it and the ways to clear it, driven with real mouse
// and key events.
#include <QFileInfo>
#include <QLabel>
#include <QtTest>
#include <cmath>

#include "core/scroll_maths.h"
#include "dialog_fixture.h"

using namespace editor;
using editor::test::DialogFixture;

namespace {

struct ShownFixture : DialogFixture {
  ShownFixture() { ShowSaved(); }
  // A point in the plot of the waveform (panel 0) or F0 panel (1) at time t.
  QPoint In(int panel, double t) const {
    const CPlotPanel& p = panel == 0 ? dlg->m_wavePanel : dlg->m_f0Panel;
    return QPoint(p.XToPixel(t), (p.PlotRect().top + p.PlotRect().bottom) / 2);
  }
  void ShiftDrag(int panel, double fromS, double toS) {
    QTest::mousePress(&d(), Qt::LeftButton, Qt::ShiftModifier, In(panel, fromS));
    for (int k = 1; k <= 4; ++k) {
      QTest::mouseMove(&d(), In(panel, fromS + (toS - fromS) * k / 4.0));
    }
    QTest::mouseRelease(&d(), Qt::LeftButton, Qt::ShiftModifier, In(panel, toS));
  }
  // The widest time a pixel of the panels stands for.
  double PixelS() const {
    return dlg->m_wavePanel.VisibleWidth() / dlg->m_wavePanel.PlotRect().Width();
  }
  QLabel* Text() const { return dlg->findChild<QLabel*>(CEditorDlg::kSelectionTextName); }
};

}  // namespace

class TestEditorSelection : public QObject {
  Q_OBJECT

 private slots:
  void shiftDragSelects_data();
  void shiftDragSelects();
  void spacePlaysTheSelection();
  void zoomToTheSelection();
  void escapeAndClicksClear();
};

void TestEditorSelection::shiftDragSelects_data() {
  QTest::addColumn<int>("panel");
  QTest::addColumn<double>("fromS");
  QTest::addColumn<double>("toS");
  QTest::newRow("waveform, to the right") << 0 << 1.0 << 2.25;
  QTest::newRow("waveform, to the left") << 0 << 2.25 << 1.0;
  QTest::newRow("F0 panel") << 1 << 0.5 << 3.0;
}

void TestEditorSelection::shiftDragSelects() {
  QFETCH(int, panel);
  QFETCH(double, fromS);
  QFETCH(double, toS);
  ShownFixture f;
  QVERIFY(f.Active());
  CEditorDlg& d = f.d();
  QVERIFY(!f.Text()->isVisible());
  f.ShiftDrag(panel, fromS, toS);
  QVERIFY(d.HasSelection());
  const double startS = std::min(fromS, toS);
  const double endS = std::max(fromS, toS);
  QVERIFY2(std::abs(d.SelectionStartS() - startS) <= f.PixelS(),
           qPrintable(QString::number(d.SelectionStartS())));
  QVERIFY2(std::abs(d.SelectionEndS() - endS) <= f.PixelS(),
           qPrintable(QString::number(d.SelectionEndS())));
  QVERIFY(f.Text()->isVisible());
  QCOMPARE(f.Text()->text(), CEditorDlg::SelectionText(d.SelectionStartS(), d.SelectionEndS()));
  // A selection is a view of the recording, not an edit.
  QVERIFY(!d.Document().Modified());
  QCOMPARE(f.sound.calls, QStringList());
}

void TestEditorSelection::spacePlaysTheSelection() {
  ShownFixture f;
  QVERIFY(f.Active());
  CEditorDlg& d = f.d();
  QCOMPARE(d.m_speech.ReadWAV(TEST_DATA_DIR "/editor/blue-line.wav"), 1);
  const double rate = d.m_speech.SamplesPerSecond();
  f.ShiftDrag(0, 0.3, 0.9);
  QVERIFY(d.HasSelection());
  QTest::keyClick(&d, Qt::Key_Space);
  QCOMPARE(f.sound.calls.size(), 1);
  const QString excerpt = f.sound.calls[0].mid(5);
  const qint64 samples = (QFileInfo(excerpt).size() - 44) / 2;
  const double expected = (d.SelectionEndS() - d.SelectionStartS()) * rate;
  QVERIFY2(std::abs(samples - expected) <= 1.0,
           qPrintable(QString("%1 samples, %2 selected").arg(samples).arg(expected)));
  // The cursor runs from the selection's start.
  f.clock.Advance(100);
  QVERIFY(std::fabs(PlaybackElapsedS(f.clock.NowMs(), d.m_playStart) -
                    (d.SelectionStartS() + 0.1)) < 1e-3);
  QTest::keyClick(&d, Qt::Key_Space);
  QCOMPARE(f.sound.calls.last(), QString("stop"));

  // Without the selection Space plays the visible window again.
  QTest::keyClick(&d, Qt::Key_Escape);
  QVERIFY(!d.HasSelection());
  d.m_wavePanel.SetVisibleX(0.2, 0.7);
  QTest::keyClick(&d, Qt::Key_Space);
  const qint64 visible = (QFileInfo(f.sound.calls.last().mid(5)).size() - 44) / 2;
  QCOMPARE(visible, qint64(0.5 * rate));
}

void TestEditorSelection::zoomToTheSelection() {
  ShownFixture f;
  QVERIFY(f.Active());
  CEditorDlg& d = f.d();
  QTest::keyClick(&d, Qt::Key_E, Qt::ControlModifier);  // nothing selected: nothing moves
  QCOMPARE(d.m_wavePanel.VisibleXMin(), DialogFixture::kFullStartS);
  QCOMPARE(d.m_wavePanel.VisibleXMax(), DialogFixture::kFullEndS);
  f.ShiftDrag(1, 1.5, 2.5);
  const double startS = d.SelectionStartS();
  const double endS = d.SelectionEndS();
  QTest::keyClick(&d, Qt::Key_E, Qt::ControlModifier);
  for (const CPlotPanel* panel : {&d.WavePanel(), &d.F0Panel(), &d.TonePanel(), &d.PhrasePanel()}) {
    QCOMPARE(panel->VisibleXMin(), startS);
    QCOMPARE(panel->VisibleXMax(), endS);
  }
  QVERIFY(d.HasSelection());
}

void TestEditorSelection::escapeAndClicksClear() {
  ShownFixture f;
  QVERIFY(f.Active());
  CEditorDlg& d = f.d();
  f.ShiftDrag(0, 1.0, 2.0);
  QVERIFY(d.HasSelection());
  // Escape clears the selection and leaves the window open, asking nothing.
  QTest::keyClick(&d, Qt::Key_Escape);
  QVERIFY(!d.HasSelection());
  QVERIFY(!f.Text()->isVisible());
  QVERIFY(d.isVisible());
  QCOMPARE(f.prompts.MessageTexts(), QStringList());
  // A click in the F0 panel clears it.
  f.ShiftDrag(0, 1.0, 2.0);
  QTest::mouseClick(&d, Qt::LeftButton, Qt::NoModifier, f.In(1, 3.0));
  QVERIFY(!d.HasSelection());
  // A Shift+click without a drag selects nothing.
  QTest::mouseClick(&d, Qt::LeftButton, Qt::ShiftModifier, f.In(1, 3.0));
  QVERIFY(!d.HasSelection());
  // With nothing selected, Escape still closes the window.
  QTest::keyClick(&d, Qt::Key_Escape);
  QVERIFY(!d.isVisible());
}

QTEST_MAIN(TestEditorSelection)
#include "tst_editor_selection.moc"
