// The common time window (zoom, "=", the time scroll bar), the hidden sliders and
// playback with its cursor, driven through the real widgets and a test clock.
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <cstdint>

#include "dialog_fixture.h"
#include "support/wav.h"

using namespace editor;
using editor::test::DialogFixture;

namespace {

constexpr double kTol = 1e-9;

void Click(CEditorDlg& d, int id) { QTest::mouseClick(d.Button(id), Qt::LeftButton); }

QScrollBar* Bar(CEditorDlg& d) { return d.ScrollBar(ids::kTimeScroll); }

// All four panels show [x0, x1].
void ExpectWindow(CEditorDlg& d, double x0, double x1) {
  for (const CPlotPanel* p : {&d.m_wavePanel, &d.m_f0Panel, &d.m_tonePanel, &d.m_phrasePanel}) {
    QVERIFY2(std::fabs(p->VisibleXMin() - x0) < kTol,
             qPrintable(QString("start %1, expected %2").arg(p->VisibleXMin()).arg(x0)));
    QVERIFY2(std::fabs(p->VisibleXMax() - x1) < kTol,
             qPrintable(QString("end %1, expected %2").arg(p->VisibleXMax()).arg(x1)));
  }
}

// A click in the waveform's plot rectangle.
void ClickWave(CEditorDlg& d) {
  const PixelRect& r = d.m_wavePanel.PlotRect();
  QTest::mouseClick(&d, Qt::LeftButton, Qt::NoModifier,
                    QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

// A mono 16-bit WAV of n silent samples at 16 kHz.
QByteArray SilentWav(int n) { return QByteArray::fromStdString(test_support::SilentWav(n)); }

// Sets the clock and lets the dialog's 1 ms timer tick a few times (events are
// processed until 5 ms have passed, so that a running timer is due at least once).
void TickAt(DialogFixture& f, std::int64_t nowMs) {
  f.clock.nowMs = nowMs;
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 5) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QThread::usleep(200);
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace

class TestEditorScroll : public QObject {
  Q_OBJECT

 private slots:
  void zoomInOutAndWholeRange();
  void zoomOutAtTheStartGrowsToTheRight();
  void scrollCodes();
  void draggingTheThumb();
  void nothingMovesWhileEverythingIsShown();
  void timeSlidersRefuseCrossedEnds();
  void valueSliders();
  void clickOnTheWaveformTogglesPlayback();
  void cursorRunsInsideTheVisibleWindow();
  void cursorIsDrawnInverted();
  void playbackWithoutAudioDevice();
};

void TestEditorScroll::zoomInOutAndWholeRange() {
  DialogFixture f;  // full range -0.4 .. 4.0 s
  CEditorDlg& d = f.d();
  Click(d, ids::kZoomIn);
  ExpectWindow(d, 0.7, 2.9);
  Click(d, ids::kZoomIn);
  ExpectWindow(d, 1.25, 2.35);  // a quarter, centred on the middle
  QCOMPARE(Bar(d)->value(), 100);
  Click(d, ids::kZoomOut);
  ExpectWindow(d, 0.7, 2.9);
  QCOMPARE(Bar(d)->value(), 100);
  Click(d, ids::kWholeRange);
  ExpectWindow(d, -0.4, 4.0);
  QCOMPARE(Bar(d)->value(), 0);
}

void TestEditorScroll::zoomOutAtTheStartGrowsToTheRight() {
  DialogFixture f;
  CEditorDlg& d = f.d();
  Click(d, ids::kZoomIn);
  Click(d, ids::kZoomIn);
  Bar(d)->triggerAction(QAbstractSlider::SliderToMinimum);
  ExpectWindow(d, -0.4, 0.7);
  Click(d, ids::kZoomOut);
  ExpectWindow(d, -0.4, 1.25);
  QCOMPARE(Bar(d)->value(), 0);
  // Near the end it grows to the left.
  Bar(d)->triggerAction(QAbstractSlider::SliderToMaximum);
  ExpectWindow(d, 4.0 - 1.65, 4.0);
  Click(d, ids::kZoomOut);
  ExpectWindow(d, 4.0 - 1.65 - 0.825, 4.0);
  QCOMPARE(Bar(d)->value(), 200);
}

void TestEditorScroll::scrollCodes() {
  DialogFixture f;
  CEditorDlg& d = f.d();
  Click(d, ids::kZoomIn);
  Click(d, ids::kZoomIn);  // width 1.1 s, thumb 100
  // Window start at thumb p: -0.4 + (4.0 - 1.1 + 0.4) p / 200.
  auto startAt = [](int p) { return -0.4 + 3.3 * p / 200.0; };

  struct Step {
    const char* name;
    QAbstractSlider::SliderAction action;
    int expected;
  };
  const Step steps[] = {
      {"line right", QAbstractSlider::SliderSingleStepAdd, 101},
      {"line left", QAbstractSlider::SliderSingleStepSub, 100},
      {"page right", QAbstractSlider::SliderPageStepAdd, 120},
      {"page left", QAbstractSlider::SliderPageStepSub, 100},
      {"right end", QAbstractSlider::SliderToMaximum, 200},
      {"line right at the end", QAbstractSlider::SliderSingleStepAdd, 200},
      {"page right at the end", QAbstractSlider::SliderPageStepAdd, 200},
      {"left end", QAbstractSlider::SliderToMinimum, 0},
      {"page left at the start", QAbstractSlider::SliderPageStepSub, 0},
  };
  for (const Step& s : steps) {
    Bar(d)->triggerAction(s.action);
    QVERIFY2(Bar(d)->value() == s.expected, s.name);
    ExpectWindow(d, startAt(s.expected), startAt(s.expected) + 1.1);
  }

  // The thumb codes take the passed position; end of scrolling keeps it.
  d.OnHScroll(kSbThumbPosition, 50, ids::kTimeScroll);
  QCOMPARE(Bar(d)->value(), 50);
  ExpectWindow(d, startAt(50), startAt(50) + 1.1);
  d.OnHScroll(kSbThumbTrack, 250, ids::kTimeScroll);
  QCOMPARE(Bar(d)->value(), 200);
  d.OnHScroll(kSbEndScroll, 10, ids::kTimeScroll);
  QCOMPARE(Bar(d)->value(), 200);
  // Position 200 shows the window ending at the full range's end.
  ExpectWindow(d, 4.0 - 1.1, 4.0);
}

void TestEditorScroll::draggingTheThumb() {
  DialogFixture f;
  CEditorDlg& d = f.d();
  Click(d, ids::kZoomIn);
  QScrollBar* bar = Bar(d);
  bar->setSliderDown(true);
  bar->setSliderPosition(150);  // thumb dragged
  QCOMPARE(bar->value(), 150);
  ExpectWindow(d, -0.4 + 2.2 * 0.75, -0.4 + 2.2 * 0.75 + 2.2);
  bar->setSliderDown(false);  // thumb released
  QCOMPARE(bar->value(), 150);
}

void TestEditorScroll::nothingMovesWhileEverythingIsShown() {
  DialogFixture f;
  CEditorDlg& d = f.d();
  Click(d, ids::kZoomIn);
  Bar(d)->triggerAction(QAbstractSlider::SliderPageStepAdd);
  Click(d, ids::kWholeRange);
  QCOMPARE(Bar(d)->value(), 0);
  Bar(d)->triggerAction(QAbstractSlider::SliderPageStepAdd);
  QCOMPARE(Bar(d)->value(), 20);  // a tenth of the scroll range
  ExpectWindow(d, -0.4, 4.0);
  Click(d, ids::kZoomOut);  // already whole: stays, thumb back to 0
  ExpectWindow(d, -0.4, 4.0);
  QCOMPARE(Bar(d)->value(), 0);
}

void TestEditorScroll::timeSlidersRefuseCrossedEnds() {
  DialogFixture f;
  f.AddTone(1.0, 1.5, 0.4);
  f.AddPhrase(0.5, 3.0, 0.3);
  f.Loaded();
  CEditorDlg& d = f.d();
  // Time sliders span -5.4 .. 9 s over 0 .. 2000.
  auto timeAt = [](int pos) { return -5.4 + 14.4 * pos / 2000.0; };
  QSlider* t2 = f.Slider(ids::kSliderT2);
  const int atOrBelowT1 = 880;            // 0.936 s
  d.m_params.tones.ItemAt(1).At12 = 0.7;  // changed behind the boxes: the refresh shows it
  t2->setSliderPosition(atOrBelowT1);
  d.OnHScroll(kSbThumbTrack, atOrBelowT1, ids::kSliderT2);
  QCOMPARE(d.m_params.tones.ItemAt(1).T2, 1.5);
  QCOMPARE(d.m_T2, 1.5);
  QCOMPARE(d.m_tonePanel.Series(1).y[1], 0.7);  // refreshed all the same

  t2->triggerAction(QAbstractSlider::SliderToMaximum);
  QCOMPARE(d.m_params.tones.ItemAt(1).T2, 9.0);
  QCOMPARE(f.BoxText(ids::kEditT2), QString("9"));

  QSlider* t1 = f.Slider(ids::kSliderT1);
  t1->triggerAction(QAbstractSlider::SliderToMinimum);
  QCOMPARE(d.m_params.tones.ItemAt(1).T1, -5.4);
  t1->setSliderPosition(1999);
  d.OnHScroll(kSbThumbTrack, 1999, ids::kSliderT1);
  QVERIFY(std::fabs(d.m_params.tones.ItemAt(1).T1 - timeAt(1999)) < kTol);

  QSlider* t0 = f.Slider(ids::kSliderT0);
  t0->setSliderPosition(500);
  d.OnHScroll(kSbThumbPosition, 500, ids::kSliderT0);
  QVERIFY(std::fabs(d.m_params.phrases.ItemAt(1).T0 - timeAt(500)) < kTol);
  QCOMPARE(f.BoxText(ids::kEditT0), CDialogBase::FormatDouble(d.m_T0));
}

void TestEditorScroll::valueSliders() {
  DialogFixture f;
  f.AddTone(1.0, 1.5, 0.4);
  f.AddPhrase(0.5, 3.0, 0.3);
  f.Loaded();
  CEditorDlg& d = f.d();
  // Vertical sliders: the top (0) is the upper end of the range.
  f.Slider(ids::kSliderFb)->triggerAction(QAbstractSlider::SliderToMinimum);
  QCOMPARE(d.m_params.Fb, 400.0);
  QCOMPARE(d.m_Fb, 400.0);
  QCOMPARE(f.BoxText(ids::kEditFb), QString("400"));
  QCOMPARE(d.m_f0Panel.Series(1).y.front(), std::log(400.0));
  f.Slider(ids::kSliderAp)->setSliderPosition(75);
  d.OnVScroll(kSbThumbTrack, 75, ids::kSliderAp);
  QCOMPARE(d.m_params.phrases.ItemAt(1).Ap, -1.0);
  f.Slider(ids::kSliderAt12)->triggerAction(QAbstractSlider::SliderToMaximum);
  QCOMPARE(d.m_params.tones.ItemAt(1).At12, -2.0);
  f.Slider(ids::kSliderAt34)->setSliderPosition(25);
  d.OnVScroll(kSbThumbTrack, 25, ids::kSliderAt34);
  QCOMPARE(d.m_params.tones.ItemAt(1).At34, 1.0);
  QCOMPARE(f.BoxText(ids::kEditAt34), QString("1"));
  // Without a selection only the member takes the value.
  d.m_selTone = 0;
  f.Slider(ids::kSliderAt12)->setSliderPosition(50);
  d.OnVScroll(kSbThumbTrack, 50, ids::kSliderAt12);
  QCOMPARE(d.m_At12, 0.0);
  QCOMPARE(d.m_params.tones.ItemAt(1).At12, -2.0);
}

void TestEditorScroll::clickOnTheWaveformTogglesPlayback() {
  DialogFixture f;
  CEditorDlg& d = f.d();
  f.clock.nowMs = 10000;
  ClickWave(d);
  QCOMPARE(d.m_playing, 1);
  QCOMPARE(d.m_playStart, std::int64_t{10000});
  QVERIFY(d.TimerActive(1));
  QCOMPARE(f.sound.calls, QStringList{"play /recordings/x.wav"});

  TickAt(f, 10500);
  QVERIFY(d.m_cursorShown);
  QCOMPARE(d.m_cursorX, d.m_wavePanel.XToPixel(0.5));

  // The second click stops the sound; the cursor stays where it was drawn.
  ClickWave(d);
  QCOMPARE(d.m_playing, 0);
  QCOMPARE(f.sound.calls.last(), QString("stop"));
  TickAt(f, 11000);
  QCOMPARE(d.m_cursorX, d.m_wavePanel.XToPixel(0.5));
  QVERIFY(d.m_cursorShown);

  // The next click starts again from the beginning.
  ClickWave(d);
  QCOMPARE(d.m_playing, 1);
  QCOMPARE(d.m_playStart, std::int64_t{11000});
  QCOMPARE(f.sound.calls.last(), QString("play /recordings/x.wav"));
  TickAt(f, 11100);
  QCOMPARE(d.m_cursorX, d.m_wavePanel.XToPixel(0.1));
}

void TestEditorScroll::cursorRunsInsideTheVisibleWindow() {
  DialogFixture f;
  CEditorDlg& d = f.d();
  for (CPlotPanel* p : {&d.m_wavePanel, &d.m_f0Panel, &d.m_tonePanel, &d.m_phrasePanel}) {
    p->SetVisibleX(1.0, 2.0);
  }
  d.StartPlayback(d.m_wavPath);
  struct Tick {
    int elapsedMs;
    bool shown;
  };
  const Tick ticks[] = {{500, false}, {1000, false}, {1001, true}, {1500, true}, {2000, false}};
  for (const Tick& t : ticks) {
    TickAt(f, t.elapsedMs);
    QVERIFY2(d.m_cursorShown == t.shown, qPrintable(QString::number(t.elapsedMs)));
    if (t.shown) QCOMPARE(d.m_cursorX, d.m_wavePanel.XToPixel(t.elapsedMs / 1000.0));
    QCOMPARE(d.m_playing, 1);
  }
  // Past the window's end the cursor stops; the sound plays on.
  TickAt(f, 2001);
  QCOMPARE(d.m_playing, 0);
  QCOMPARE(d.m_cursorX, 0);
  QVERIFY(!d.m_cursorShown);
  QVERIFY(!d.TimerActive(1));
  QVERIFY(!f.sound.calls.contains("stop"));
  // No further ticks.
  TickAt(f, 1500);
  QVERIFY(!d.m_cursorShown);
}

void TestEditorScroll::cursorIsDrawnInverted() {
  DialogFixture f;
  CEditorDlg& d = f.d();
  const QImage before = d.grab().toImage();
  d.StartPlayback(d.m_wavPath);
  TickAt(f, 1000);
  QVERIFY(d.m_cursorShown);
  const QImage after = d.grab().toImage();
  const PixelRect& plot = d.m_wavePanel.PlotRect();
  const int y = (plot.top + plot.bottom) / 2;
  const QRgb under = before.pixel(d.m_cursorX, y);
  const QRgb drawn = after.pixel(d.m_cursorX, y);
  QCOMPARE(qRed(drawn), 255 - qRed(under));
  QCOMPARE(qGreen(drawn), 255 - qGreen(under));
  QCOMPARE(qBlue(drawn), 255 - qBlue(under));
  // The column beside it is untouched.
  QCOMPARE(after.pixel(d.m_cursorX + 1, y), before.pixel(d.m_cursorX + 1, y));
}

void TestEditorScroll::playbackWithoutAudioDevice() {
  QTemporaryDir dir;
  QFile wav(dir.filePath("tone.wav"));
  QVERIFY(wav.open(QIODevice::WriteOnly));
  wav.write(SilentWav(16000));
  wav.close();

  CEditorDlg d;  // Qt's own sound output
  ScriptedPrompts prompts;
  d.SetPrompts(&prompts);
  d.OnInitDialog();
  d.m_wavePanel.SetRange(-0.4, 1.0, -1.0, 1.0);
  d.m_wavPath = wav.fileName();
  d.TogglePlayback();
  QCOMPARE(d.m_playing, 1);
  QTest::qWait(50);
  d.TogglePlayback();
  QCOMPARE(d.m_playing, 0);
  d.m_wavPath = dir.filePath("missing.wav");
  d.TogglePlayback();
  QTest::qWait(50);
  d.TogglePlayback();
  QCOMPARE(d.m_playing, 0);
}

QTEST_MAIN(TestEditorScroll)
#include "tst_editor_dlg_scroll.moc"
