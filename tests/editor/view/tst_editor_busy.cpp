// Outside programs that take their time: while the extraction or a Praat line runs, the
// window shows a busy box with Cancel and drops the input made meanwhile, so that nothing
// pressed during the run happens after it; Cancel ends the extraction's process group or
// the wait for Praat, and a Praat that does not answer is named in the message. The
// programs are stand-in shell scripts that sleep.
#include <signal.h>

#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "base/process.h"
#include "dialog_fixture.h"
#include "io/praat_files.h"
#include "view/busy_run.h"

namespace fs = std::filesystem;
using namespace editor;
using namespace std::chrono_literals;
using editor::test::DialogFixture;

namespace {

// The fixture's window with two tone commands and a phrase command, shown and active so
// that its keys reach the shortcuts.
struct ShownFixture : DialogFixture {
  ShownFixture() {
    AddTone(1.0, 1.5, 0.4);
    AddTone(2.0, 2.5, 0.3);
    AddPhrase(0.5, 3.5, 0.4);
    Loaded();
    ShowSaved();
  }
};

// What the user does to the window; each of them changes something when it reaches it.
enum class Input { kEscape, kDeleteKey, kOpenWavClick, kToneDrag, kWheel };

void Give(ShownFixture& f, Input input) {
  CEditorDlg& d = f.d();
  switch (input) {
    case Input::kEscape:
      QTest::keyClick(&d, Qt::Key_Escape);
      break;
    case Input::kDeleteKey:
      QTest::keyClick(&d, Qt::Key_Delete);
      break;
    case Input::kOpenWavClick:
      QTest::mouseClick(d.Button(ids::kOpenWav), Qt::LeftButton);
      break;
    case Input::kToneDrag:
      QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, f.ToneAt(1.0, 0.4));
      QTest::mouseMove(&d, f.ToneAt(0.8, 0.6));
      QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, f.ToneAt(0.8, 0.6));
      break;
    case Input::kWheel: {
      const QPoint at = f.ToneAt(2.0, 0.0);
      QWheelEvent wheel(at, d.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(&d, &wheel);
      break;
    }
  }
}

// What the window shows of the user's actions: the model, the questions, the view.
struct Trace {
  bool modified;
  int tones;
  std::size_t messages;
  qsizetype fileRequests;
  bool visible;
  double visibleStartS, visibleEndS;
  bool operator==(const Trace&) const = default;
};

Trace TraceOf(ShownFixture& f) {
  const CEditorDlg& d = f.d();
  return {d.m_doc.Modified(),
          d.m_params.tones.Count(),
          f.prompts.messages.size(),
          f.prompts.fileRequests.size(),
          d.isVisible(),
          d.m_wavePanel.VisibleXMin(),
          d.m_wavePanel.VisibleXMax()};
}

QDialog* BusyBox(CEditorDlg& d) { return d.findChild<QDialog*>(kBusyBoxName); }

// Runs whenShown once the busy box of the window is on the screen.
void WhenBusyShown(CEditorDlg& d, std::function<void()> whenShown) {
  auto* watch = new QTimer(&d);
  QObject::connect(watch, &QTimer::timeout, &d, [&d, watch, whenShown] {
    QDialog* box = BusyBox(d);
    if (box == nullptr || !box->isVisible()) return;
    watch->stop();
    watch->deleteLater();
    whenShown();
  });
  watch->start(10);
}

void ClickCancel(CEditorDlg& d) {
  QPushButton* cancel = BusyBox(d)->findChild<QPushButton*>(kBusyCancelName);
  QVERIFY(cancel != nullptr);
  QTest::mouseClick(cancel, Qt::LeftButton);
}

// The state letter of a process in /proc, 0 when it is gone.
char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!in || !std::getline(in, stat)) return 0;
  const auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}
bool Gone(pid_t pid) {
  const char state = ProcessState(pid);
  return state == 0 || state == 'Z' || state == 'X';
}

pid_t ReadPid(const fs::path& path) {
  std::ifstream in(path);
  pid_t pid = -1;
  in >> pid;
  return pid;
}

}  // namespace

class TestEditorBusy : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_dir;
  fs::path Dir() const { return fs::path(m_dir.path().toStdString()); }
  fs::path Wav() const { return Dir() / "take.wav"; }

  // An extraction program that starts a child of its own, notes both process ids and
  // sleeps with it.
  void WriteSleepingConturon() {
    const fs::path programs = Dir() / "programs";
    fs::create_directories(programs);
    const fs::path path = programs / "Conturon";
    std::ofstream(path, std::ios::trunc)
        << "#!/bin/sh\necho $$ > '" << (Dir() / "leader.pid").string()
        << "'\nsleep 60 &\necho $! > '" << (Dir() / "child.pid").string() << "'\nwait\n";
    fs::permissions(path, fs::perms::owner_all);
  }

  void StartAutoPac(ShownFixture& f) {
    CEditorDlg& d = f.d();
    d.m_wavPath = QString::fromStdString(Wav().string());
    d.m_autoDlg.m_settings.m_addNegative = 0;
    d.m_autoDlg.m_options.programDir = Dir() / "programs";
    d.m_autoDlg.m_options.timeout = 120s;
    d.m_autoDlg.m_options.settle = 0ms;
    QTimer::singleShot(0, &d.m_autoDlg, [&d] { d.m_autoDlg.Button(1)->click(); });
    d.OnAutoPac();
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    std::ofstream(fs::path(Wav()).replace_extension("f0_ascii")) << "100 1 1 0.9\n";
    WriteSleepingConturon();
  }

  void inputDuringTheExtractionIsDropped_data() {
    QTest::addColumn<int>("input");
    QTest::newRow("Escape") << int(Input::kEscape);
    QTest::newRow("Delete key") << int(Input::kDeleteKey);
    QTest::newRow("click on Open Wav") << int(Input::kOpenWavClick);
    QTest::newRow("drag of a tone corner") << int(Input::kToneDrag);
    QTest::newRow("wheel over a panel") << int(Input::kWheel);
  }

  // The input made while the extraction runs never happens; Cancel ends the program and
  // its child at once and loads nothing; the same input afterwards does what it does.
  void inputDuringTheExtractionIsDropped() {
    QFETCH(int, input);
    fs::remove(Dir() / "leader.pid");
    fs::remove(Dir() / "child.pid");
    ShownFixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.d()));
    CEditorDlg& d = f.d();
    const Trace before = TraceOf(f);
    bool controlsDisabled = false;
    WhenBusyShown(d, [&] {
      controlsDisabled =
          !d.Button(ids::kOpenWav)->isEnabled() && !d.Edit(ids::kEditT1)->isEnabled();
      Give(f, Input(input));
      ClickCancel(d);
    });
    const auto start = std::chrono::steady_clock::now();
    StartAutoPac(f);
    QVERIFY(std::chrono::steady_clock::now() - start < 30s);
    QVERIFY(controlsDisabled);
    QCoreApplication::processEvents();
    QCOMPARE(TraceOf(f), before);
    QVERIFY(d.Button(ids::kOpenWav)->isEnabled());
    QCOMPARE(BusyBox(d), nullptr);

    const pid_t leader = ReadPid(Dir() / "leader.pid");
    const pid_t child = ReadPid(Dir() / "child.pid");
    QVERIFY(leader > 0 && child > 0);
    QVERIFY(Gone(leader));
    QTRY_VERIFY(Gone(child));

    Give(f, Input(input));
    QCoreApplication::processEvents();
    QVERIFY(!(TraceOf(f) == before));
  }

  // Escape on the busy box cancels as its button does; the window stays.
  void escapeOnTheBusyBoxCancels() {
    ShownFixture f;
    CEditorDlg& d = f.d();
    WhenBusyShown(d, [&d] { QTest::keyClick(BusyBox(d), Qt::Key_Escape); });
    const auto start = std::chrono::steady_clock::now();
    StartAutoPac(f);
    QVERIFY(std::chrono::steady_clock::now() - start < 30s);
    QVERIFY(d.isVisible());
    QCOMPARE(f.Messages(), QStringList());
    QCOMPARE(d.m_params.tones.Count(), 2);
  }

  void praatThatDoesNotAnswer_data() {
    QTest::addColumn<bool>("cancel");
    QTest::newRow("cancelled") << true;
    QTest::newRow("timed out") << false;
  }

  // A Praat that takes the message but never answers: Cancel ends the wait with no
  // message; without Cancel the wait ends at its bound with a message that says so.
  void praatThatDoesNotAnswer() {
    QFETCH(bool, cancel);
    const fs::path home = Dir() / "home";
    const fs::path praatDir = home / praat_files::kPrefsDir;
    fs::create_directories(praatDir);
    const fs::path program = Dir() / praat_files::kProgram;
    std::ofstream(program, std::ios::trunc)
        << "#!/bin/sh\ntrap ':' USR1\necho $$ > '" << (praatDir / praat_files::kPidFile).string()
        << "'\nwhile :; do sleep 0.05; done\n";
    fs::permissions(program, fs::perms::owner_all);
    const pid_t praat = base::StartDetached(program).pid;
    QVERIFY(praat > 0);
    QTRY_VERIFY(IsLivePraatProcess(praat));

    qputenv("HOME", QByteArray::fromStdString(home.string()));
    ShownFixture f;
    CEditorDlg& d = f.d();
    d.m_praat.SetAnswerTimeout(cancel ? 600s : 1s);
    bool shown = false;
    WhenBusyShown(d, [&] {
      shown = true;
      if (cancel) ClickCancel(d);
    });
    const auto start = std::chrono::steady_clock::now();
    d.RequestPitch(QString::fromStdString(Wav().string()));
    QVERIFY(std::chrono::steady_clock::now() - start < 30s);
    QVERIFY(shown);
    if (cancel) {
      QCOMPARE(f.Messages(), QStringList());
      QCOMPARE(d.m_praat.result().kind(), base::ErrorKind::kCancelled);
    } else {
      QCOMPARE(f.Messages().size(), 1);
      QVERIFY2(f.Messages()[0].startsWith("Praat did not answer the line \"") &&
                   f.Messages()[0].contains("within 1 s"),
               qPrintable(f.Messages()[0]));
    }
    kill(praat, SIGKILL);
    QTRY_VERIFY(base::ReapIfEnded(praat));
  }
};

QTEST_MAIN(TestEditorBusy)
#include "tst_editor_busy.moc"
