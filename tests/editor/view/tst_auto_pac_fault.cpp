// Auto Pac when the extraction program fails: it crashes, never ends, fails, writes no
// PAC file, or writes one that cannot be read. The user gets one message, the model
// stays as it was, and the editor goes on after the run's bound. Stand-ins for the
// program are shell scripts.
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "dialog_fixture.h"

namespace fs = std::filesystem;
using namespace editor;
using namespace std::chrono_literals;
using editor::test::DialogFixture;

class TestAutoPacFault : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_dir;
  fs::path Programs() const { return fs::path(m_dir.path().toStdString()) / "programs"; }
  fs::path Wav() const { return fs::path(m_dir.path().toStdString()) / "take.wav"; }
  fs::path Pac() const { return fs::path(m_dir.path().toStdString()) / "take.PAC"; }

  void WriteConturon(const std::string& body) {
    const fs::path path = Programs() / "Conturon";
    std::ofstream(path, std::ios::trunc) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
  }

  // A window with the recording take.wav open and a model of one phrase and two tone
  // commands.
  std::unique_ptr<DialogFixture> Window() {
    auto f = std::make_unique<DialogFixture>();
    CEditorDlg& d = f->d();
    d.m_wavPath = QString::fromStdString(Wav().string());
    d.m_params.Fb = 90.0;
    d.m_params.phrases.InsertFull({0.0, 10.0, 0.6, 2.0});
    f->AddTone(0.5, 0.8, 0.3);
    f->AddTone(1.5, 1.9, 0.2);
    d.m_autoDlg.m_settings.m_addNegative = 0;
    d.m_autoDlg.m_options.programDir = Programs();
    d.m_autoDlg.m_options.timeout = 2s;
    d.m_autoDlg.m_options.settle = 0ms;
    return f;
  }

  static void RunAutoPac(CEditorDlg& d) {
    QTimer::singleShot(0, &d.m_autoDlg, [&d] { d.m_autoDlg.Button(1)->click(); });
    d.OnAutoPac();
  }

  static void VerifyModelKept(const CEditorDlg& d) {
    QCOMPARE(d.m_params.Fb, 90.0);
    QCOMPARE(d.m_params.phrases.Count(), 1);
    QCOMPARE(d.m_params.tones.Count(), 2);
    QCOMPARE(d.m_params.tones.ItemAt(2).T1, 1.5);
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    fs::create_directories(Programs());
    std::ofstream(fs::path(Wav()).replace_extension("f0_ascii")) << "100 1 1 0.9\n";
  }

  void failures_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("message");
    const QString pac = QString::fromStdString(Pac().string());
    QTest::newRow("crashes") << "kill -SEGV $$"
                             << "Conturon ended by signal 11 (Segmentation fault). "
                                "No commands were loaded.";
    QTest::newRow("never ends") << "sleep 60"
                                << "Conturon did not end within 2 s and was stopped. "
                                   "No commands were loaded.";
    QTest::newRow("fails") << "exit 255"
                           << "Conturon ended with status 255. No commands were loaded.";
    QTest::newRow("writes no PAC file")
        << "exit 0"
        << "Conturon wrote no PAC file \"" + pac + "\". No commands were loaded.";
    QTest::newRow("writes a file that is no PAC file")
        << "printf 'take\\n\\n\\n\\n\\n\\nSegmentation fault\\n' > \"${1%.*}.PAC\""
        << "";  // the reader's message, which names the file
  }

  void failures() {
    QFETCH(QString, body);
    QFETCH(QString, message);
    fs::remove(Pac());
    WriteConturon(body.toStdString());
    auto f = Window();
    const auto start = std::chrono::steady_clock::now();
    RunAutoPac(f->d());
    QVERIFY(std::chrono::steady_clock::now() - start < 30s);
    QCOMPARE(f->Messages().size(), 1);
    if (message.isEmpty()) {
      QVERIFY2(f->Messages()[0].startsWith(QString::fromStdString(Pac().string())),
               qPrintable(f->Messages()[0]));
    } else {
      QCOMPARE(f->Messages()[0], message);
    }
    VerifyModelKept(f->d());
  }

  // A PAC file with fewer commands than it announces is loaded, and the user is told.
  void aShortPacFileIsLoadedWithAMessage() {
    WriteConturon(
        "printf 'take\\n\\n\\n\\n\\n\\n300\\n1\\n3\\n120.0\\n0.01\\n0.0\\n0\\n\\n\\n\\n\\n\\n\\n\\n"
        "-0.2000  2.9900  0.3000  2.0000\\n 0.5000  0.8000  0.2500 20.0000\\n' > \"${1%.*}.PAC\"");
    auto f = Window();
    RunAutoPac(f->d());
    QCOMPARE(f->Messages().size(), 1);
    QVERIFY2(f->Messages()[0].contains(QString::fromStdString(Pac().string())),
             qPrintable(f->Messages()[0]));
    QCOMPARE(f->d().m_params.Fb, 120.0);
    QCOMPARE(f->d().m_params.tones.Count(), 1);
    QCOMPARE(f->d().m_pacPath, QString::fromStdString(Pac().string()));
  }
};

QTEST_MAIN(TestAutoPacFault)
#include "tst_auto_pac_fault.moc"
