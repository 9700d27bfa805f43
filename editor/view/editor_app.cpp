#include "view/editor_app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QRegularExpression>
#include <QWindow>
#include <cstdio>

#include "base/version.h"
#include "view/editor_dlg.h"
#include "view/ui_prompts.h"

namespace editor {

namespace {

constexpr const char* kUsage =
    "usage: Pitchwright [recording.wav] [--snapshot FILE.png [--size WxH]]\n";

constexpr const char* kHelp =
    "Usage: Pitchwright [OPTION]... [recording.wav]\n"
    "Shows a recording's waveform, F0 and the phrase and accent commands of its F0 model,\n"
    "for editing.\n"
    "\n"
    "Arguments:\n"
    "  recording.wav  the recording to open; its companions x.f0_ascii, x.Pitch, x.lab\n"
    "                 and x.PAC lie beside it\n"
    "\n"
    "Options:\n"
    "  --snapshot FILE.png  render the window into FILE.png and exit, without dialogs\n"
    "                 (runs headless with QT_QPA_PLATFORM=offscreen)\n"
    "  --size WxH     window size of the snapshot in pixels\n"
    "  -h, --help     print this help and exit\n"
    "  --version      print the name and version and exit\n"
    "  --             end the options (a recording's name may then start with \"-\")\n"
    "\n"
    "Files:\n"
    "  config.txt     settings, in the folder the editor starts in\n"
    "\n"
    "Exit status:\n"
    "  0    the window was closed, or the snapshot written\n"
    "  1    the snapshot could not be written\n"
    "  2    usage error\n";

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
  bool optionsEnded = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool isOption = !optionsEnded && a.startsWith("-");
    if (isOption && a == "--") {
      optionsEnded = true;
    } else if (isOption && (a == "--help" || a == "-h")) {
      options.help = true;
      return options;
    } else if (isOption && a == "--version") {
      options.version = true;
      return options;
    } else if (isOption && (a == "--snapshot" || a == "--size")) {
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
    } else if (isOption && a.startsWith("--")) {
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
  // Help and version need no display.
  for (const QString& a : raw) {
    if (a == "--") break;
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return std::fflush(stdout) == 0 ? 0 : 2;
    }
    if (a == "--version") {
      std::printf("%s\n", base::VersionLine("Pitchwright").c_str());
      return std::fflush(stdout) == 0 ? 0 : 2;
    }
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName("Pitchwright");
  QApplication::setApplicationDisplayName("Pitchwright");
  QApplication::setApplicationVersion(PITCHWRIGHT_VERSION);

  const Options options = ParseOptions(QApplication::arguments().mid(1));
  if (!options.error.isEmpty()) {
    std::fprintf(stderr, "Pitchwright: %s\n%s", options.error.toLocal8Bit().constData(), kUsage);
    return 2;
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
    if (!options.wavPath.isEmpty()) dialog.OpenWavPath(options.wavPath);
    const bool written = Snapshot(dialog, options.snapshotPath);
    dialog.SetPrompts(nullptr);
    return written ? 0 : 1;
  }

  dialog.OnInitDialog();
  if (!options.wavPath.isEmpty()) {
    QMetaObject::invokeMethod(
        &dialog, [&dialog, path = options.wavPath] { dialog.OpenWavPath(path); },
        Qt::QueuedConnection);
  }
  dialog.exec();
  return 0;
}

}  // namespace editor
