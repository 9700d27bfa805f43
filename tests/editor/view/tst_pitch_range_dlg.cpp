// The pitch range: the dialog's checks of its boxes, the range kept in config.txt from
// the main window, and a high voice that the built-in tracker follows once it is set.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "dialog_fixture.h"
#include "formats/sound_file.h"
#include "view/pitch_range_dlg.h"

using namespace editor;
using editor::test::DialogFixture;

namespace {

// A sawtooth at f0Hz: a voice far above the tracker's default ceiling of 420 Hz whose
// half lies inside it, the octave error a default range invites.
QString WriteSawtooth(const QTemporaryDir& dir, double f0Hz) {
  // One second at 16 kHz gives 16000 samples; at 550 Hz a period is about 29.1 samples long, so it
  // does not fall on whole samples.
  constexpr std::uint32_t kRateHz = 16000;
  constexpr double kLengthS = 1.0;
  std::vector<double> samples(static_cast<std::size_t>(kRateHz * kLengthS));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // The phase is worked out afresh from the sample index, so no rounding error builds up over
    // the second. It runs from 0 up to 1, which the next line maps to -0.5 up to 0.5.
    const double phase = std::fmod(f0Hz * static_cast<double>(i) / kRateHz, 1.0);
    samples[i] = 0.5 * (2.0 * phase - 1.0);
  }
  const QString path = dir.filePath("high.wav");
  const base::Status written =
      formats::sound_file::WriteFloatWav(QFile::encodeName(path).toStdString(), samples, kRateHz);
  // A failed write gives a null string, which the caller must check with isEmpty() before opening
  // the path.
  return written.ok() ? path : QString();
}

// Median F0 of the voiced rows, 0 without any.
double MedianVoicedF0(const F0Table& table) {
  std::vector<double> voiced;
  for (std::size_t i = 0; i < table.RowCount(); ++i) {
    if (table.F0At(i) > 0.0) voiced.push_back(table.F0At(i));
  }
  if (voiced.empty()) return 0.0;
  // Only the middle element has to be in its sorted place. With an even count this is the upper of
  // the two middle values: of 4 voiced rows, index 2, the third smallest.
  std::nth_element(voiced.begin(), voiced.begin() + voiced.size() / 2, voiced.end());
  return voiced[voiced.size() / 2];
}

// Fills the boxes of the pitch range dialog once it is open and presses OK.
void AnswerRangeDialog(const QString& minText, const QString& maxText) {
  // Call this before the dialog is opened: the modal loop blocks the caller, so the answer has to
  // come from a timer that runs inside that loop. The lambda copies the texts because this
  // function has returned by then.
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, minText, maxText] {
    auto* dlg = qobject_cast<CPitchRangeDlg*>(QApplication::activeModalWidget());
    if (dlg == nullptr) return;
    // Stopped before the click so that the boxes are filled once only, even if the dialog stays
    // open. The timer has no parent and is running its own slot here, hence deleteLater().
    timer->stop();
    timer->deleteLater();
    dlg->Edit(ids::kEditPitchMin)->setText(minText);
    dlg->Edit(ids::kEditPitchMax)->setText(maxText);
    QTest::mouseClick(dlg->Button(1), Qt::LeftButton);
  });
  timer->start();
}

}  // namespace

class TestPitchRangeDlg : public QObject {
  Q_OBJECT

 private slots:
  void boxesAreChecked_data();
  void boxesAreChecked();
  void defaultsEmptyTheBoxes();
  void rangeIsKeptAndAHighVoiceTracks();
};

// The last two columns are the range the dialog holds after OK. Refused rows expect 70 and 300,
// the range it was built with, so a refusal must leave it untouched.
void TestPitchRangeDlg::boxesAreChecked_data() {
  QTest::addColumn<QString>("minText");
  QTest::addColumn<QString>("maxText");
  QTest::addColumn<double>("rateHz");
  QTest::addColumn<bool>("accepted");
  QTest::addColumn<QString>("message");
  QTest::addColumn<int>("minHz");
  QTest::addColumn<int>("maxHz");
  // The blanks around 800 must be ignored, just as a box of blanks counts as empty in the next
  // row, where 0 and 0 stand for no range set.
  QTest::newRow("high voice") << "100"
                              << " 800 " << 44100.0 << true << "" << 100 << 800;
  QTest::newRow("both empty: defaults") << ""
                                        << "  " << 44100.0 << true << "" << 0 << 0;
  // A rate of 0 switches the rate check off. The row also shows that both limits, 20 and 1000 Hz,
  // are themselves allowed.
  QTest::newRow("no recording: no rate check") << "20"
                                               << "1000" << 0.0 << true << "" << 20 << 1000;
  QTest::newRow("decimal") << "100.5"
                           << "800" << 44100.0 << false << CPitchRangeDlg::kWholeHzText << 70
                           << 300;
  QTest::newRow("one empty") << "100"
                             << "" << 44100.0 << false << CPitchRangeDlg::kWholeHzText << 70 << 300;
  QTest::newRow("reversed") << "800"
                            << "100" << 44100.0 << false
                            << "The lowest pitch must be below the highest (800 Hz is not below "
                               "100 Hz)."
                            << 70 << 300;
  QTest::newRow("below 20 Hz") << "10"
                               << "400" << 44100.0 << false
                               << "The pitch range must lie within 20 Hz and 1000 Hz." << 70 << 300;
  // Half of 1600 Hz is 800 Hz, so 900 is refused although it lies within the fixed limits.
  QTest::newRow("above half the rate")
      << "80"
      << "900" << 1600.0 << false
      << "The highest pitch must be below half the recording's sampling rate (800 Hz)." << 70
      << 300;
}

void TestPitchRangeDlg::boxesAreChecked() {
  QFETCH(QString, minText);
  QFETCH(QString, maxText);
  QFETCH(double, rateHz);
  QFETCH(bool, accepted);
  QFETCH(QString, message);
  QFETCH(int, minHz);
  QFETCH(int, maxHz);
  ScriptedPrompts prompts;
  CPitchRangeDlg dlg(PitchRange{70, 300}, rateHz);
  dlg.SetPrompts(&prompts);
  QCOMPARE(dlg.Edit(ids::kEditPitchMin)->text(), QString("70"));
  QCOMPARE(dlg.Edit(ids::kEditPitchMax)->objectName(), QString::number(ids::kEditPitchMax));
  dlg.Edit(ids::kEditPitchMin)->setText(minText);
  dlg.Edit(ids::kEditPitchMax)->setText(maxText);
  QTest::mouseClick(dlg.Button(1), Qt::LeftButton);
  // The dialog is never executed, so its result stays at Rejected unless the click on OK accepts
  // it.
  QCOMPARE(dlg.result() == QDialog::Accepted, accepted);
  // Comparing the whole list also catches a second message, or one shown for an accepted range.
  QCOMPARE(prompts.MessageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
  QCOMPARE(dlg.m_range.minF0Hz, minHz);
  QCOMPARE(dlg.m_range.maxF0Hz, maxHz);
}

void TestPitchRangeDlg::defaultsEmptyTheBoxes() {
  CPitchRangeDlg dlg(PitchRange{100, 800}, 0.0);
  QTest::mouseClick(dlg.Button(ids::kPitchRangeDefaults), Qt::LeftButton);
  QVERIFY(dlg.Edit(ids::kEditPitchMin)->text().isEmpty());
  QVERIFY(dlg.Edit(ids::kEditPitchMax)->text().isEmpty());
  QTest::mouseClick(dlg.Button(1), Qt::LeftButton);
  QCOMPARE(dlg.result(), int(QDialog::Accepted));
  QVERIFY(!dlg.m_range.IsSet());
}

void TestPitchRangeDlg::rangeIsKeptAndAHighVoiceTracks() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString oldDir = QDir::currentPath();
  // The settings are read and written without a path, so the temporary folder becomes the working
  // directory to keep config.txt inside it.
  QVERIFY(QDir::setCurrent(dir.path()));
  {
    // The inner block closes the file, which puts its text on disk before ReadSettings() runs.
    QFile config(dir.filePath("config.txt"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("[PAC]\nbUsePACFormat = 1\n");
  }
  const QString wav = WriteSawtooth(dir, 550.0);
  QVERIFY(!wav.isEmpty());
  DialogFixture f;
  CEditorDlg& d = f.d();
  d.SetPraatAtStart(false);
  d.m_settings.ReadSettings();
  QVERIFY(!d.m_settings.pitchRange.IsSet());
  d.m_doc.MarkSaved();

  d.OpenWavPath(wav);
  const double byDefault = MedianVoicedF0(d.m_f0Table);
  // An octave error, 275 Hz, passes here, and so does a median of 0 when no row is voiced. The
  // check shows that the later hit is owed to the range.
  QVERIFY2(std::abs(byDefault - 550.0) > 50.0, qPrintable(QString::number(byDefault)));

  AnswerRangeDialog("100", "800");
  QVERIFY(d.OnPitchRange());
  QCOMPARE(d.m_settings.pitchRange, (PitchRange{100, 800}));
  QFile config(dir.filePath("config.txt"));
  QVERIFY(config.open(QIODevice::ReadOnly));
  // The whole file is compared: the existing section must survive unchanged with the new one added
  // after it.
  QCOMPARE(config.readAll(),
           QByteArray("[PAC]\nbUsePACFormat = 1\n[Pitch]\nminF0Hz = 100\nmaxF0Hz = 800\n"));

  // Opening the recording again runs the tracker with the new range.
  d.OpenWavPath(wav);
  const double inRange = MedianVoicedF0(d.m_f0Table);
  QVERIFY2(std::abs(inRange - 550.0) < 5.0, qPrintable(QString::number(inRange)));

  // A refused range changes nothing: the dialog stays open until it is cancelled.
  AnswerRangeDialog("800", "100");
  // Without this OnPitchRange() would not return, since the refused dialog stays open. The 200 ms
  // leave the 10 ms timer time to enter its values first.
  QTimer::singleShot(200, [] {
    if (QWidget* w = QApplication::activeModalWidget()) static_cast<QDialog*>(w)->reject();
  });
  QVERIFY(!d.OnPitchRange());
  QCOMPARE(d.m_settings.pitchRange, (PitchRange{100, 800}));
  QVERIFY(QDir::setCurrent(oldDir));
}

QTEST_MAIN(TestPitchRangeDlg)
#include "tst_pitch_range_dlg.moc"
