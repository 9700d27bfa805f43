#include "view/editor_app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QRegularExpression>
#include <QWindow>
#include <cstdio>

#include "view/editor_dlg.h"
#include "view/ui_prompts.h"

namespace editor {

namespace {

constexpr const char* kUsage =
    "usage: Pitchwright [recording.wav] [--snapshot FILE.png [--size WxH]]\n";

// Longest wait for the window system to show the window before a snapshot, ms.
constexpr int kExposeWaitMs = 5000;

}  // namespace

bool CEditorApp::IsRegistrationSwitch(const QStringList& args) {
  const QString line = args.join(' ');
  for (qsizetype i = 0; i < line.size(); ++i) {
    if (line[i] != '-' && line[i] != '/') continue;
    const QString rest = line.mid(i + 1);
    if (rest.compare("UnregServer", Qt::CaseInsensitive) == 0 ||
        rest.compare("RegServer", Qt::CaseInsensitive) == 0) {
      return true;
    }
  }
  return false;
}

CEditorApp::Options CEditorApp::ParseOptions(const QStringList& args) {
  Options options;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == "--snapshot" || a == "--size") {
      if (i + 1 >= args.size()) {
        options.error = a + " needs a value";
        return options;
      }
      const QString value = args[++i];
      if (a == "--snapshot") {
        options.snapshotPath = value;
        continue;
      }
      static const QRegularExpression kSize("^(\\d{1,5})x(\\d{1,5})$");
      const QRegularExpressionMatch m = kSize.match(value);
      if (!m.hasMatch() || m.captured(1).toInt() < 1 || m.captured(2).toInt() < 1) {
        options.error = "--size wants WIDTHxHEIGHT in pixels, got \"" + value + "\"";
        return options;
      }
      options.size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    } else if (a.startsWith("--")) {
      options.error = "unknown option " + a;
      return options;
    } else if (options.wavPath.isEmpty()) {
      options.wavPath = a;
    } else {
      options.error = "more than one recording: " + options.wavPath + ", " + a;
      return options;
    }
  }
  if (options.size.isValid() && options.snapshotPath.isEmpty()) {
    options.error = "--size goes with --snapshot";
  }
  return options;
}

bool CEditorApp::Snapshot(CEditorDlg& dialog, const QString& path) {
  QElapsedTimer waited;
  waited.start();
  while (dialog.windowHandle() != nullptr && !dialog.windowHandle()->isExposed() &&
         waited.elapsed() < kExposeWaitMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  QCoreApplication::processEvents();
  const QPixmap picture = dialog.grab();
  if (!picture.save(path, "PNG")) {
    std::fprintf(stderr, "Pitchwright: cannot write %s\n", path.toLocal8Bit().constData());
    return false;
  }
  return true;
}

int CEditorApp::Run(int argc, char** argv) {
  QStringList raw;
  for (int i = 1; i < argc; ++i) raw << QString::fromLocal8Bit(argv[i]);
  // The registration switches of a local server: nothing is registered, the program
  // ends at once.
  if (IsRegistrationSwitch(raw)) return 0;

  QApplication app(argc, argv);
  QApplication::setApplicationName("Pitchwright");
  QApplication::setApplicationDisplayName("Pitchwright");
  QApplication::setApplicationVersion(PITCHWRIGHT_VERSION);

  const Options options = ParseOptions(QApplication::arguments().mid(1));
  if (!options.error.isEmpty()) {
    std::fprintf(stderr, "Pitchwright: %s\n%s", options.error.toLocal8Bit().constData(), kUsage);
    return 2;
  }

  // The recording's name exactly as given: bytes that are not UTF-8 do not survive a
  // QString.
  std::string wavFile = QFile::encodeName(options.wavPath).toStdString();
  for (int i = argc - 1; i >= 1 && !options.wavPath.isEmpty(); --i) {
    if (QString::fromLocal8Bit(argv[i]) == options.wavPath) {
      wavFile = argv[i];
      break;
    }
  }

  CEditorDlg dialog;
  if (!options.snapshotPath.isEmpty()) {
    BatchPrompts batch;
    dialog.SetPrompts(&batch);
    // Praat is started when the recording needs it, not for the window alone.
    dialog.SetPraatAtStart(false);
    dialog.OnInitDialog();
    if (options.size.isValid()) {
      dialog.setWindowState(Qt::WindowNoState);
      dialog.resize(options.size);
    }
    dialog.show();
    if (!options.wavPath.isEmpty()) dialog.OpenWavFile(wavFile);
    const bool written = Snapshot(dialog, options.snapshotPath);
    dialog.SetPrompts(nullptr);
    return written ? 0 : 1;
  }

  dialog.OnInitDialog();
  if (!options.wavPath.isEmpty()) {
    QMetaObject::invokeMethod(
        &dialog, [&dialog, wavFile] { dialog.OpenWavFile(wavFile); }, Qt::QueuedConnection);
  }
  dialog.exec();
  return 0;
}

}  // namespace editor
