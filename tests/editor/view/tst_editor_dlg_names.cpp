// Recordings whose names are not valid UTF-8 (Latin-1 names from older systems, say):
// the window and the program open them, with their companion files, by the bytes of the
// name. No Praat runs: HOME is a fresh folder and there is no display.
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "dialog_fixture.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace editor;
using editor::test::DialogFixture;

namespace {

const fs::path kData = fs::path(TEST_DATA_DIR) / "editor";

void WriteAll(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

}  // namespace

class TestEditorDlgNames : public QObject {
  Q_OBJECT

  QTemporaryDir m_home;

  // The recording `base`.wav with a label and an F0 file, under names of those bytes.
  static std::string Recording(const fs::path& dir, const std::string& base) {
    const std::string wav = (dir / (base + ".wav")).string();
    fs::copy_file(kData / "blue-line.wav", wav);
    WriteAll(dir / (base + ".lab"),
             "separator ;\nfields 1\n#\n0.450000 26 Gr\xFC\xDF"
             "e\n1.190000 26 #\n");
    std::string lines;
    for (int k = 0; k < 120; ++k) lines += k >= 10 && k < 100 ? "110 1 500 0.9\n" : "0 0 0 0\n";
    WriteAll(dir / (base + ".f0_ascii"), lines);
    return wav;
  }

 private slots:
  void initTestCase() { qputenv("HOME", m_home.path().toLocal8Bit()); }

  void opensByTheBytesOfTheName_data() {
    QTest::addColumn<QByteArray>("base");
    QTest::newRow("latin-1") << QByteArray(
        "Gr\xFC\xDF"
        "e");
    QTest::newRow("lone continuation byte") << QByteArray("take\x80");
    QTest::newRow("utf-8") << QByteArray(
        "Gr\xC3\xBC\xC3\x9F"
        "e");
  }

  void opensByTheBytesOfTheName() {
    QFETCH(QByteArray, base);
    // Qt does not list names that are not UTF-8, so a QTemporaryDir could not remove them.
    const test_support::TempDir dir("names");
    const std::string wav = Recording(dir.path(), base.toStdString());
    DialogFixture f;
    f.d().SetPraatAtStart(false);
    f.d().OpenWavFile(wav);
    QCOMPARE(f.prompts.MessageTexts(), QStringList());
    QCOMPARE(f.d().WavFile(), wav);
    QCOMPARE(f.d().m_f0FromFile, 1);
    QCOMPARE(f.d().m_labelsLoaded, 1);
    QCOMPARE(f.d().m_f0Table.RowCount(), std::size_t{120});
    QCOMPARE(f.d().F0Panel().segmentLabels.Count(), 2);
  }

  void theProgramOpensTheNameGiven() {
    const test_support::TempDir dir("names");
    const std::string wav = Recording(dir.path(), "take\xFF");
    const QString png = QString::fromStdString(dir.File("shot.png"));
    const test_support::ProgramResult run =
        test_support::RunProgram({std::string(BUILD_ROOT_DIR) + "/editor/view/Pitchwright", wav,
                                  "--snapshot", png.toStdString(), "--size", "1000x700"},
                                 dir.path());
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.find("Cannot") == std::string::npos, run.err.c_str());
    const QImage image(png);
    QCOMPARE(image.size(), QSize(1000, 700));
    int magenta = 0;  // the F0 read from take\xFF.f0_ascii
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) magenta += image.pixel(x, y) == qRgb(255, 0, 255);
    }
    QVERIFY2(magenta > 100, qPrintable(QString::number(magenta)));
  }
};

QTEST_MAIN(TestEditorDlgNames)
#include "tst_editor_dlg_names.moc"
