// The context menu's exports of the model: a figure, the commands as a TextGrid and the
// model contour as a PitchTier, through the real main window with scripted file answers.
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dialog_fixture.h"
#include "support/temp_dir.h"

using namespace editor;
using editor::test::DialogFixture;

namespace {

// Reads in binary so that the bytes come back unchanged, PDF included. A file that cannot be
// opened gives an empty string, so a search in it fails as an ordinary check.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

class TestEditorExport : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this before every test function and every data row, so each starts with a new
  // fixture and prompt lists that hold nothing from the row before.
  void init() {
    m_f = std::make_unique<DialogFixture>();
    m_f->AddPhrase(0.2, 3.5, 0.4);
    m_f->AddTone(0.8, 1.3, 0.3);
    m_f->AddTone(2.0, 2.4, -0.2);
    m_f->Loaded();
  }
  void cleanup() { m_f.reset(); }

  // The kind picks the export call: 0 is the TextGrid, 1 the PitchTier, anything else the figure.
  // Both figure rows use 2 and differ only in the file ending, so they check that the ending
  // decides the format written.
  void exportsWriteTheChosenFiles_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("TextGrid") << 0 << "x.commands.TextGrid"
                              << "name = \"accent\"";
    QTest::newRow("PitchTier") << 1 << "x.PitchTier"
                               << "\"PitchTier\"";
    QTest::newRow("PDF figure") << 2 << "x.pdf"
                                << "%PDF";
    QTest::newRow("SVG figure") << 2 << "x.svg"
                                << "<svg";
  }
  void exportsWriteTheChosenFiles() {
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    test_support::TempDir dir;
    const std::string path = dir.File(name.toStdString());
    // The answer has to be queued before the export runs, because the export asks for its file
    // name during the call.
    m_f->prompts.fileAnswers << QString::fromStdString(path);
    CEditorDlg& d = m_f->d();
    const bool written = kind == 0   ? d.ExportTextGrid()
                         : kind == 1 ? d.ExportPitchTier()
                                     : d.ExportFigure();
    QVERIFY(written);
    QVERIFY(m_f->prompts.messages.empty());
    // The proposal is the recording's base name with the export's ending.
    QVERIFY(m_f->prompts.fileRequests.front().contains("/recordings/x."));
    QVERIFY(Slurp(path).find(expected.toStdString()) != std::string::npos);
    if (kind == 0) {
      const std::string grid = Slurp(path);
      // These are amplitudes from init() with three decimals: the phrase's 0.4 becomes 0.400 and
      // the second tone's -0.2 becomes -0.200.
      QVERIFY(grid.find("mark = \"0.400\"") != std::string::npos);
      QVERIFY(grid.find("text = \"-0.200\"") != std::string::npos);
    }
  }

  // Both outcomes return false; only the message count tells them apart. Messages add up within
  // the function, so the count stays 0 after the cancel, then goes to 1 and 2 with the two failed
  // writes.
  void cancelWritesNothingAndAFailureIsSaid() {
    CEditorDlg& d = m_f->d();
    m_f->prompts.fileAnswers << "";
    QVERIFY(!d.ExportTextGrid());
    QVERIFY(m_f->prompts.messages.empty());
    m_f->prompts.fileAnswers << "/no/such/folder/x.TextGrid";
    QVERIFY(!d.ExportTextGrid());
    QCOMPARE(m_f->prompts.messages.size(), std::size_t{1});
    m_f->prompts.fileAnswers << "/no/such/folder/x.eps";
    QVERIFY(!d.ExportFigure());
    QCOMPARE(m_f->prompts.messages.size(), std::size_t{2});
  }

 private:
  std::unique_ptr<DialogFixture> m_f;
};

QTEST_MAIN(TestEditorExport)
#include "tst_editor_export.moc"
