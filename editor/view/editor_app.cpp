/*
 * Turns the command line into one of three runs: a snapshot of the window, a figure file, or the
 * interactive editor. Run answers the registration switches, help and version before Qt starts,
 * then has ParseOptions check the rest. Both batch runs replace the dialog's prompts, initialise
 * it and load the files through LoadForBatch, whose result decides the exit status. The
 * interactive run opens the recording from within the dialog's event loop.
 */
#include "view/editor_app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QRegularExpression>
#include <QWindow>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "base/version.h"
#include "io/pac_file.h"
#include "view/editor_dlg.h"
#include "view/figure_export.h"
#include "view/ui_prompts.h"

namespace editor {

namespace {

constexpr const char* kUsage =
    "usage: Pitchwright [recording.wav] [--pac x.PAC] [--snapshot FILE.png [--size WxH]]\n"
    "       Pitchwright recording.wav [--pac x.PAC] --figure FILE.pdf|.svg|.png [--size WxH]\n"
    "                   [--from S] [--to S] [--waveform]\n";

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
    "  --figure FILE  write a figure of the panels (F0 with the model, the accent and\n"
    "                 phrase commands) to FILE.pdf, FILE.svg or FILE.png and exit\n"
    "  --pac FILE     the PAC file of the snapshot or figure (default: x.PAC beside\n"
    "                 the recording, when there is one)\n"
    "  --size WxH     size of the snapshot or figure in pixels (a PDF: in points)\n"
    "  --from S, --to S  the time window of the figure in seconds\n"
    "  --waveform     the figure shows the waveform too\n"
    "  -h, --help     print this help and exit\n"
    "  --version      print the name and version and exit\n"
    "  --             end the options (a recording's name may then start with \"-\")\n"
    "\n"
    "Files:\n"
    "  config.txt     settings, in the folder the editor starts in\n"
    "\n"
    "Exit status:\n"
    "  0    the window was closed, or the snapshot or figure written\n"
    "  1    the recording, the PAC file, the snapshot or the figure could not be read\n"
    "       or written\n"
    "  2    usage error\n";

// Longest wait for the window system to show the window before a snapshot, ms.
constexpr int kExposeWaitMs = 5000;

}  // namespace

// Joins the arguments and compares all that follows a dash or slash, ignoring case. The switch
// must therefore end the line: "x.wav /regserver" matches, "/RegServer x.wav" does not.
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

// Stops at the first bad argument and returns its message in error. Rules about combinations wait
// until the loop has ended, so the order of the options does not matter to them.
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
    } else if (isOption && a == "--waveform") {
      options.waveform = true;
    } else if (isOption && (a == "--snapshot" || a == "--size" || a == "--figure" || a == "--pac" ||
                            a == "--from" || a == "--to")) {
      if (i + 1 >= args.size()) {
        options.error = a + " needs a value";
        return options;
      }
      // The next word is the value whatever it looks like, so "--from -1" reads -1 and not an
      // option.
      const QString value = args[++i];
      if (a == "--snapshot") {
        options.snapshotPath = value;
        continue;
      }
      if (a == "--figure") {
        options.figurePath = value;
        continue;
      }
      if (a == "--pac") {
        options.pacPath = value;
        continue;
      }
      if (a == "--from" || a == "--to") {
        bool ok = false;
        const double t = value.toDouble(&ok);
        if (!ok || !std::isfinite(t)) {
          options.error = a + " wants a time in seconds, got \"" + value + "\"";
          return options;
        }
        (a == "--from" ? options.fromS : options.toS) = t;
        (a == "--from" ? options.hasFrom : options.hasTo) = true;
        continue;
      }
      // Five digits at most keep toInt within range. "0x600" fits the pattern and is refused by
      // the test for at least 1. Only --size gets this far; the other options with a value have
      // continued above.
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
  // The sizes and the PAC file make sense only for a run that writes a file. The chain below
  // reports the first broken rule alone.
  const bool batch = !options.snapshotPath.isEmpty() || !options.figurePath.isEmpty();
  if (options.size.isValid() && !batch) {
    options.error = "--size goes with --snapshot";
  } else if (!options.snapshotPath.isEmpty() && !options.figurePath.isEmpty()) {
    options.error = "--snapshot and --figure go one at a time";
  } else if (!options.snapshotPath.isEmpty() &&
             QFileInfo(options.snapshotPath).suffix().compare("png", Qt::CaseInsensitive) != 0) {
    options.error = "--snapshot writes PNG files (FILE.png); --figure writes PDF and SVG";
  } else if (!options.figurePath.isEmpty() &&
             FigureFormatOf(options.figurePath) == FigureFormat::kUnknown) {
    options.error = "--figure writes FILE.pdf, FILE.svg or FILE.png, got " + options.figurePath;
  } else if (!options.figurePath.isEmpty() && options.wavPath.isEmpty()) {
    options.error = "--figure needs a recording";
  } else if ((options.hasFrom || options.hasTo || options.waveform) &&
             options.figurePath.isEmpty()) {
    options.error = "--from, --to and --waveform go with --figure";
  } else if (!options.pacPath.isEmpty() && !batch) {
    // Equal times are refused too, as the window would have no length. With only one of the two
    // given there is nothing to compare here.
    options.error = "--pac goes with --snapshot or --figure";
  } else if (options.hasFrom && options.hasTo && !(options.toS > options.fromS)) {
    options.error = "--to must lie after --from";
  }
  return options;
}

bool CEditorApp::Snapshot(CEditorDlg& dialog, const QString& path) {
  QElapsedTimer waited;
  waited.start();
  // Waits until the window system has exposed the window, handling events meanwhile because the
  // expose notice arrives as one. After the longest wait the picture is taken anyway, since grab
  // renders the widget itself.
  while (dialog.windowHandle() != nullptr && !dialog.windowHandle()->isExposed() &&
         waited.elapsed() < kExposeWaitMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  QCoreApplication::processEvents();
  const QPixmap picture = dialog.grab();
  // The format is named, so the file's extension does not choose it.
  if (!picture.save(path, "PNG")) {
    std::fprintf(stderr, "Pitchwright: cannot write %s\n", path.toLocal8Bit().constData());
    return false;
  }
  return true;
}

// Loads the recording and its PAC file, printing the reason to stderr when it returns false. The
// byte form in wavFile is preferred to the option's text; an empty one falls back to encoding that
// text.
bool CEditorApp::LoadForBatch(CEditorDlg& dialog, const Options& options,
                              const std::string& wavFile) {
  // A snapshot without a recording is allowed and shows the empty window.
  if (options.wavPath.isEmpty()) return true;
  const std::string file =
      wavFile.empty() ? QFile::encodeName(options.wavPath).toStdString() : wavFile;
  const QByteArray wav(file.c_str());
  std::error_code ec;
  // Also refuses a folder. The error code keeps a failing lookup from throwing.
  if (!std::filesystem::is_regular_file(file, ec)) {
    std::fprintf(stderr, "Pitchwright: cannot read the recording %s: no such file\n",
                 wav.constData());
    return false;
  }
  dialog.OpenWavFile(file);
  // An unreadable recording leaves the window without one (its message is on stderr).
  if (dialog.m_wavPath.isEmpty()) {
    std::fprintf(stderr, "Pitchwright: cannot read the recording %s\n", wav.constData());
    return false;
  }
  QString pac = options.pacPath;
  if (pac.isEmpty()) {
    const QString beside = QFile::decodeName(ProposedPacPath(dialog.WavFile()).c_str());
    // A missing companion is no error, whereas a file named with --pac goes on to be read and must
    // succeed.
    if (!QFileInfo(beside).isFile()) return true;
    pac = beside;
  }
  // Read once just for the status and message, which decide the exit status; the values are
  // dropped. LoadPac takes no path, so m_pacPath has to be set before it is called.
  ModelParams probe;
  const PacReadResult read = ReadPacFile(pac.toStdString(), probe);
  if (read.status != 1) {
    std::fprintf(stderr, "Pitchwright: cannot read the PAC file %s%s%s\n",
                 pac.toLocal8Bit().constData(), read.message.empty() ? "" : ": ",
                 read.message.c_str());
    return false;
  }
  dialog.m_pacPath = pac;
  dialog.LoadPac();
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
    // Words after "--" are file names, even one called "--help". As this scan comes before
    // ParseOptions, "--size bad --help" prints the help and no usage error.
    if (a == "--") break;
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      // Output is buffered, so a failed write may show only at the flush.
      return std::fflush(stdout) == 0 ? 0 : 2;
    }
    if (a == "--version") {
      std::printf("%s\n", base::VersionLine("Pitchwright").c_str());
      return std::fflush(stdout) == 0 ? 0 : 2;
    }
  }

  // QApplication takes argc by reference and removes the arguments Qt handles itself, such as
  // -platform. Both the options and the search through argv below work on what is left.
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
  // Finds the argument that decodes to the chosen recording and keeps its bytes. Without a match
  // the encoded name from above stands.
  for (int i = argc - 1; i >= 1 && !options.wavPath.isEmpty(); --i) {
    if (QString::fromLocal8Bit(argv[i]) == options.wavPath) {
      wavFile = argv[i];
      break;
    }
  }

  CEditorDlg dialog;
  if (!options.snapshotPath.isEmpty()) {
    BatchPrompts batch;
    // Set before OnInitDialog, so that messages from the initialisation go there as well.
    dialog.SetPrompts(&batch);
    // Praat is started when the recording needs it, not for the window alone.
    dialog.SetPraatAtStart(false);
    dialog.OnInitDialog();
    if (options.size.isValid()) {
      // Leaves a maximised or full-screen state first, in which the requested size would not hold.
      dialog.setWindowState(Qt::WindowNoState);
      dialog.resize(options.size);
    }
    dialog.show();
    const bool loaded = LoadForBatch(dialog, options, wavFile);
    // After a failed load no picture is written.
    const bool written = loaded && Snapshot(dialog, options.snapshotPath);
    // The dialog outlives this block, so its pointer to batch must be reset before batch is
    // destroyed.
    dialog.SetPrompts(nullptr);
    return written ? 0 : 1;
  }
  if (!options.figurePath.isEmpty()) {
    BatchPrompts batch;
    dialog.SetPrompts(&batch);
    dialog.SetPraatAtStart(false);
    dialog.OnInitDialog();
    // Unlike the snapshot, a figure is built without showing the window.
    const bool loaded = LoadForBatch(dialog, options, wavFile);
    QString error;
    if (loaded) {
      FigureOptions figure;
      // Without --size the figure keeps the default size of FigureOptions.
      if (options.size.isValid()) figure.size = options.size;
      figure.waveform = options.waveform;
      figure.hasFrom = options.hasFrom;
      figure.fromS = options.fromS;
      figure.hasTo = options.hasTo;
      figure.toS = options.toS;
      // The returned text is empty on success and otherwise the message to print.
      error = WriteFigure(BuildFigure(dialog, figure), options.figurePath);
      if (!error.isEmpty())
        std::fprintf(stderr, "Pitchwright: %s\n", error.toLocal8Bit().constData());
    }
    dialog.SetPrompts(nullptr);
    return loaded && error.isEmpty() ? 0 : 1;
  }

  dialog.OnInitDialog();
  if (!options.wavPath.isEmpty()) {
    // Queued, so it runs once exec has shown the window and started the event loop; called
    // directly, it would hold up the window until the recording was open. The lambda copies the
    // name and refers to the dialog, which lives until exec returns.
    QMetaObject::invokeMethod(
        &dialog, [&dialog, wavFile] { dialog.OpenWavFile(wavFile); }, Qt::QueuedConnection);
  }
  dialog.exec();
  return 0;
}

}  // namespace editor
