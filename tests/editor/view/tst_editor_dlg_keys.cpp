// Keys, the wheel, the rounded value boxes, the panels' ranges and ticks, and the small
// faults of the main window mended: driven with real key, wheel and mouse events.
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>
#include <filesystem>

#include "core/handles.h"
#include "core/number_text.h"
#include "core/scroll_maths.h"
#include "dialog_fixture.h"
#include "view/value_edit.h"

using namespace editor;
using editor::test::DialogFixture;

namespace {

// A dialog already loaded and shown with two tone and two phrase commands, in order of time. The
// tests that send keys through Key() first check that Active() holds.
struct ShownFixture : DialogFixture {
  ShownFixture() {
    AddTone(1.0, 1.5, 0.4);
    AddTone(2.0, 2.5, 0.3);
    AddPhrase(0.5, 3.5, 0.4);
    AddPhrase(2.5, 3.9, 0.2);
    Loaded();
    ShowSaved();
  }
  // Returns the text the box displays, which is rounded, whereas BoxText() gives the full value.
  // The cast is unchecked, so `id` must name a box that is a CValueEdit.
  QString Shown(int id) const { return static_cast<CValueEdit*>(Box(id))->ShownText(); }
};

// Sends one wheel event straight to the dialog and returns once it is handled, so the caller can
// check the result at once. `delta` is the vertical angle in eighths of a degree: 120 is one notch
// of a common mouse wheel, and the sign gives the direction.
void Wheel(CEditorDlg& d, QPoint at, int delta) {
  QWheelEvent wheel(QPointF(at), QPointF(d.mapToGlobal(at)), QPoint(), QPoint(0, delta),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&d, &wheel);
}

}  // namespace

// Each test builds its own fixture, so no edit carries over to the next one. QtTest runs
// boxesShowRoundedNumbers() once for each row of its _data() slot.
class TestEditorKeys : public QObject {
  Q_OBJECT

 private slots:
  void boxesShowRoundedNumbers_data();
  void boxesShowRoundedNumbers();
  void deleteKeyRemovesTheCommandLastPicked();
  void zoomKeysAndTheWheel();
  void spacePlaysTheVisibleWindow();
  void ticksFollowTheVisibleWindow();
  void panelsReachTheEarliestCommandAndTheLargestAmplitude();
  void panelsShareOneTimeWindow();
  void selectedToneHasNoStrayHandle();
  void phraseDragEarlierKeepsTheEnd();
  void openWavClearsT0eAndDrawsTheLastLabel();
};

// Each row names a box and the number of decimals it must show. The ids are cast to int because
// the type streamed in must match the column's type.
void TestEditorKeys::boxesShowRoundedNumbers_data() {
  QTest::addColumn<int>("box");
  QTest::addColumn<int>("decimals");
  QTest::newRow("T1, seconds") << int(ids::kEditT1) << 3;
  QTest::newRow("T2, seconds") << int(ids::kEditT2) << 3;
  QTest::newRow("At12, amplitude") << int(ids::kEditAt12) << 4;
  QTest::newRow("T0, seconds") << int(ids::kEditT0) << 3;
  QTest::newRow("Ap, amplitude") << int(ids::kEditAp) << 4;
  QTest::newRow("Fb, Hz") << int(ids::kEditFb) << 1;
}

void TestEditorKeys::boxesShowRoundedNumbers() {
  QFETCH(int, box);
  QFETCH(int, decimals);
  ShownFixture f;
  CEditorDlg& d = f.d();
  // Mouse edits leave long values in every box.
  QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, f.ToneAt(1.0, 0.4));
  QTest::mouseMove(&d, f.ToneAt(0.913, 0.6123));
  QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, f.ToneAt(0.913, 0.6123));
  QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, f.PhraseAt(0.5, 0.4));
  QTest::mouseMove(&d, f.PhraseAt(0.61, 0.5321));
  QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, f.PhraseAt(0.61, 0.5321));
  // The vertical axis of the F0 panel is the natural logarithm of the frequency, so the 150 Hz
  // baseline is grabbed at ln 150.
  const QPoint base = DialogFixture::At(d.m_f0Panel, 3.0, std::log(150.0));
  QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, base);
  QTest::mouseMove(&d, base + QPoint(0, -7));
  QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, base + QPoint(0, -7));

  const double value = CDialogBase::ParseDouble(f.BoxText(box)).value();
  QCOMPARE(f.Shown(box), QString::fromStdString(FormatRounded(value, decimals)));
  QVERIFY2(f.Shown(box).size() <= 8, qPrintable(f.Shown(box)));
  // Typing into another box keeps this one's full value.
  const ModelParams before = d.m_params;
  QLineEdit* other = f.Box(ids::kEditGamma);
  other->setFocus();
  other->selectAll();
  QTest::keyClicks(other, "0.8");
  QCOMPARE(CDialogBase::ParseDouble(f.BoxText(box)).value(), value);
  // Command lists count from 1, so ItemAt(1) is the first command.
  QCOMPARE(d.m_params.tones.ItemAt(1).T1, before.tones.ItemAt(1).T1);
  QCOMPARE(d.m_params.tones.ItemAt(1).At12, before.tones.ItemAt(1).At12);
  QCOMPARE(d.m_params.phrases.ItemAt(1).Ap, before.phrases.ItemAt(1).Ap);
  QCOMPARE(d.m_params.Fb, before.Fb);
}

void TestEditorKeys::deleteKeyRemovesTheCommandLastPicked() {
  ShownFixture f;
  QVERIFY(f.Active());
  CEditorDlg& d = f.d();
  // The press lands on the top-left corner of the second tone, which selects it. A phrase command
  // stays selected too, so Delete has to go by the last pick, not by the mere presence of a
  // selection.
  QTest::mouseClick(&d, Qt::LeftButton, Qt::NoModifier, f.ToneAt(2.0, 0.3));
  QCOMPARE(d.m_selTone, 2);
  f.Key(Qt::Key_Delete);
  QCOMPARE(d.m_params.tones.Count(), 1);
  QCOMPARE(d.m_params.phrases.Count(), 2);
  QTest::mouseClick(&d, Qt::LeftButton, Qt::NoModifier, f.PhraseAt(2.5, 0.2));
  f.Key(Qt::Key_Delete);
  QCOMPARE(d.m_params.phrases.Count(), 1);
  QCOMPARE(d.m_params.phrases.ItemAt(1).T0, 0.5);
  QCOMPARE(d.m_params.tones.Count(), 1);
  // In a value box the key edits the text.
  QLineEdit* box = f.Box(ids::kEditT1);
  box->setFocus();
  // With the cursor at the start there is a character after it for Delete to remove.
  box->setCursorPosition(0);
  f.Key(Qt::Key_Delete);
  QCOMPARE(d.m_params.tones.Count(), 1);
}

void TestEditorKeys::zoomKeysAndTheWheel() {
  ShownFixture f;
  QVERIFY(f.Active());
  CEditorDlg& d = f.d();
  const double full = d.m_wavePanel.VisibleWidth();
  f.Key(Qt::Key_Plus);
  QCOMPARE(d.m_wavePanel.VisibleWidth(), full / 2);
  f.Key(Qt::Key_Minus);
  QCOMPARE(d.m_wavePanel.VisibleWidth(), full);
  f.Key(Qt::Key_Plus);
  f.Key(Qt::Key_Equal);
  // After the one step in, "=" must restore both ends of the window and not just its width.
  QCOMPARE(d.m_wavePanel.VisibleXMin(), DialogFixture::kFullStartS);
  QCOMPARE(d.m_wavePanel.VisibleXMax(), DialogFixture::kFullEndS);

  // The wheel zooms about the time under the pointer, in every panel alike.
  const QPoint at = DialogFixture::At(d.m_f0Panel, 3.0, std::log(200.0));
  // The pixel is a rounded position, so the time under it is read back rather than taken as
  // exactly 3.0. The zoom must leave this time at the same pixel.
  const double timeUnder = d.m_f0Panel.PixelToX(at.x());
  Wheel(d, at, 120);
  QVERIFY(std::fabs(d.m_wavePanel.VisibleWidth() - full / 2) < 1e-12);
  QVERIFY(std::fabs(d.m_f0Panel.PixelToX(at.x()) - timeUnder) < 1e-9);
  QCOMPARE(d.m_phrasePanel.VisibleXMin(), d.m_wavePanel.VisibleXMin());
  Wheel(d, at, -120);
  QVERIFY(std::fabs(d.m_wavePanel.VisibleWidth() - full) < 1e-12);
}

void TestEditorKeys::spacePlaysTheVisibleWindow() {
  ShownFixture f;
  QVERIFY(f.Active());
  CEditorDlg& d = f.d();
  QCOMPARE(d.m_speech.ReadWAV(TEST_DATA_DIR "/editor/blue-line.wav"), 1);
  // Only the wave panel is moved, so the excerpt's length below shows that playback takes its
  // window from that panel.
  d.m_wavePanel.SetVisibleX(0.2, 0.7);
  f.Key(Qt::Key_Space);
  QCOMPARE(f.sound.calls.size(), 1);
  QVERIFY(f.sound.calls[0].startsWith("play "));
  // Drops the five characters of "play " and leaves the path of the sound file.
  const QString excerpt = f.sound.calls[0].mid(5);
  QVERIFY(excerpt != d.m_wavPath);
  // 44 header bytes and 16-bit samples of half a second.
  const qint64 samples = (QFileInfo(excerpt).size() - 44) / 2;
  // The window from 0.2 to 0.7 s lasts 0.5 s. At 16000 samples per second, for example, that makes
  // 8000 samples and a file of 16044 bytes.
  QCOMPARE(samples, qint64(0.5 * d.m_speech.SamplesPerSecond()));
  // The cursor starts at the window's start.
  f.clock.Advance(100);
  // 100 ms on the fixture's clock after a start at 0.2 s gives 0.3 s, so the elapsed time counts
  // from the start of the recording, not of the excerpt.
  QVERIFY(std::fabs(PlaybackElapsedS(f.clock.NowMs(), d.m_playStart) - 0.3) < 1e-9);
  f.Key(Qt::Key_Space);
  QCOMPARE(f.sound.calls.last(), QString("stop"));
  QCOMPARE(d.m_playing, 0);
}

void TestEditorKeys::ticksFollowTheVisibleWindow() {
  ShownFixture f;
  QVERIFY(f.Active());
  CEditorDlg& d = f.d();
  // Each step halves the window, so the fifth leaves 1/32 of the full width. The ticks have to be
  // chosen anew at each step to stay at least 80 pixels apart with two or more in view.
  for (int zoom = 0; zoom < 5; ++zoom) {
    f.Key(Qt::Key_Plus);
    const AxisLabels& ticks = d.m_f0Panel.xLabels;
    QVERIFY(ticks.Count() >= 2);
    const int spacing =
        d.m_f0Panel.XToPixel(ticks.ItemAt(1).value) - d.m_f0Panel.XToPixel(ticks.ItemAt(0).value);
    QVERIFY2(spacing >= 80, qPrintable(QString::number(spacing)));
    QVERIFY(QString::fromStdString(ticks.ItemAt(0).text).endsWith(" s"));
    for (const AxisLabels::Item& item : ticks.Items()) {
      QVERIFY(item.value >= d.m_f0Panel.VisibleXMin() - 1e-9);
      QVERIFY(item.value <= d.m_f0Panel.VisibleXMax() + 1e-9);
    }
  }
}

void TestEditorKeys::panelsReachTheEarliestCommandAndTheLargestAmplitude() {
  DialogFixture f;
  // Both amplitudes lie beyond 1 in size and the phrase starts before 0 s. The commands are added
  // before Loaded(), and the ranges checked below have to cover them.
  f.AddTone(1.0, 1.5, 1.4);
  f.AddPhrase(-0.9, 3.5, -1.3);
  f.Loaded();
  CEditorDlg& d = f.d();
  QVERIFY(d.m_tonePanel.FullRange().ymax > 1.4);
  QVERIFY(d.m_phrasePanel.FullRange().ymin < -1.3);
  for (const CPlotPanel* panel : {&d.m_wavePanel, &d.m_f0Panel, &d.m_tonePanel, &d.m_phrasePanel}) {
    QVERIFY(panel->FullXMin() < -0.9);
  }
  // The early command's line can be grabbed.
  QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, f.PhraseAt(-0.9, 0.5));
  QCOMPARE(d.m_handle, kHandlePhraseLine);
  QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, f.PhraseAt(-0.9, 0.5));
}

// The four panels show one time window, so that their time axes line up; on loading it
// reaches the earliest command, and a zoomed window stays as it is.
void TestEditorKeys::panelsShareOneTimeWindow() {
  DialogFixture f;
  f.AddTone(1.0, 1.5, 0.4);
  f.AddPhrase(-0.9, 3.5, 0.3);
  f.Loaded();
  CEditorDlg& d = f.d();
  // Compares the other three panels with the F0 panel at both ends, allowing 1e-9 s for rounding.
  const auto sameWindow = [&d] {
    for (const CPlotPanel* panel : {&d.m_wavePanel, &d.m_tonePanel, &d.m_phrasePanel}) {
      if (std::fabs(panel->VisibleXMin() - d.m_f0Panel.VisibleXMin()) > 1e-9 ||
          std::fabs(panel->VisibleXMax() - d.m_f0Panel.VisibleXMax()) > 1e-9) {
        return false;
      }
    }
    return true;
  };
  QVERIFY(sameWindow());
  QVERIFY(d.m_f0Panel.VisibleXMin() < -0.9);
  // Only two of the four panels are zoomed by hand. The second sameWindow() therefore holds only
  // if SetupAfterLoad() brings the tone and phrase panels to 1.0 to 2.0 s as well.
  d.m_f0Panel.SetVisibleX(1.0, 2.0);
  d.m_wavePanel.SetVisibleX(1.0, 2.0);
  d.SetupAfterLoad();
  QVERIFY(sameWindow());
  QCOMPARE(d.m_f0Panel.VisibleXMin(), 1.0);
}

void TestEditorKeys::selectedToneHasNoStrayHandle() {
  DialogFixture f;
  f.AddTone(1.0, 1.5, 0.4);
  f.AddTone(2.0, 2.5, 0.3, 2.6, 2.8, 0.2);
  f.Loaded();
  CEditorDlg& d = f.d();
  // Counts the corner points lying exactly at time 0 and amplitude 0, where an absent second part
  // would leave its marks. Each comparison adds 0 or 1.
  auto cornersAtOrigin = [&d] {
    const PlotSeries& corners = d.m_tonePanel.Series(3);
    int n = 0;
    for (std::size_t i = 0; i < corners.count(); ++i) n += corners.x[i] == 0 && corners.y[i] == 0;
    return n;
  };
  QCOMPARE(d.m_tonePanel.Series(3).count(), std::size_t(4));
  QCOMPARE(cornersAtOrigin(), 0);
  // Moves the selection to the second tone, which has two parts: four corner points each, eight in
  // all.
  QTest::mouseClick(d.Button(ids::kNextTone), Qt::LeftButton);
  QCOMPARE(d.m_tonePanel.Series(3).count(), std::size_t(8));
}

void TestEditorKeys::phraseDragEarlierKeepsTheEnd() {
  ShownFixture f;
  CEditorDlg& d = f.d();
  QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, f.PhraseAt(2.5, 0.2));
  QTest::mouseMove(&d, f.PhraseAt(1.5, 0.3));
  QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, f.PhraseAt(1.5, 0.3));
  // The expected onset goes through the same pixel as the mouse, because a pixel seldom falls on
  // exactly 1.5 s.
  QCOMPARE(d.m_params.phrases.ItemAt(2).T0, d.m_phrasePanel.PixelToX(f.PhraseAt(1.5, 0.3).x()));
  // The end is an absolute time. Had it moved along with the onset, by about -1.0 s, it would now
  // be near 2.9.
  QCOMPARE(d.m_params.phrases.ItemAt(2).T0e, 3.9);
  QCOMPARE(f.BoxText(ids::kEditT0e), QString("3.9"));
}

void TestEditorKeys::openWavClearsT0eAndDrawsTheLastLabel() {
  QTemporaryDir dir;
  // The copies share one base name in a fresh folder, so the label and pitch files are found
  // beside take.wav.
  for (const char* ext : {"wav", "Pitch", "TextGrid"}) {
    QVERIFY(QFile::copy(QString(TEST_DATA_DIR "/editor/blue-line.") + ext,
                        dir.filePath(QString("take.") + ext)));
  }
  ShownFixture f;
  CEditorDlg& d = f.d();
  d.SetPraatAtStart(false);
  // The value comes from the selected first phrase. It must not be zero here, or the check for
  // zero after opening would prove nothing.
  QCOMPARE(d.m_T0e, 3.5);
  d.OpenWavPath(dir.filePath("take.wav"));
  QCOMPARE(d.m_wavPath, dir.filePath("take.wav"));
  QCOMPARE(d.m_T0e, 0.0);
  QCOMPARE(f.BoxText(ids::kEditT0e), QString("0"));
  const AxisLabels& labels = d.F0Panel().segmentLabels;
  QCOMPARE(labels.Count(), 4);
  QVERIFY(labels.shown);
  // Every segment ends inside the panels, the last one at their end.
  for (const AxisLabels::Item& item : labels.Items()) {
    QVERIFY(item.value <= d.F0Panel().VisibleXMax());
  }
  // Labels count from 0, unlike the commands, so item 3 is the last of the four.
  QCOMPARE(labels.ItemAt(3).value, d.F0Panel().FullXMax());
}

QTEST_MAIN(TestEditorKeys)
#include "tst_editor_dlg_keys.moc"
