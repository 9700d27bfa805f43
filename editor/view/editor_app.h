// The application object of Pitchwright: handles the start-up switches, opens the
// main window and ends the program when it closes.
//
//   Pitchwright [recording.wav] [--pac x.PAC] [--snapshot FILE.png [--size WxH]]
//   Pitchwright recording.wav [--pac x.PAC] --figure FILE.pdf|.svg|.png [--size WxH]
//               [--from S] [--to S] [--waveform]
//
// "-RegServer" and "-UnregServer" (or with "/") end the program at once. With
// --snapshot the main window is rendered into a PNG file (at WxH client pixels, or
// maximised) and the program exits without waiting for the user. With --figure the panels
// alone become a figure (view/figure_export.h). Both load the PAC file (by default x.PAC
// beside the recording, when there is one) and end with status 1 when the recording, the
// PAC file or the output cannot be read or written.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

namespace editor {

class CEditorDlg;

class CEditorApp {
 public:
  struct Options {
    QString wavPath;       // recording to open at start; empty for none
    QString snapshotPath;  // PNG to write; empty for the interactive window
    QSize size;            // client size of the snapshot, size of the figure; invalid: default
    QString figurePath;    // figure to write; empty for none
    QString pacPath;       // PAC file to load; empty: x.PAC beside the recording if present
    bool hasFrom = false, hasTo = false;
    double fromS = 0.0, toS = 0.0;  // time window of the figure
    bool waveform = false;          // the figure shows the waveform too
    QString error;                  // usage error; empty when the arguments are good
    bool help = false;              // --help or -h: print the usage and end
    bool version = false;           // --version: print the name and version and end
  };

  // Runs the program and returns its exit status.
  int Run(int argc, char** argv);

  // True when the command line (the arguments after the program name, joined by
  // blanks) has "-" or "/" followed by exactly "RegServer" or "UnregServer" up to its
  // end, letter case ignored.
  static bool IsRegistrationSwitch(const QStringList& args);
  static Options ParseOptions(const QStringList& args);

  // Lets the window settle and writes what it shows into a PNG file. Returns false
  // (with a message on standard error) when the file cannot be written.
  static bool Snapshot(CEditorDlg& dialog, const QString& path);

  // Opens the recording and the PAC file of options in the dialog for a snapshot or a
  // figure. False, with a message on standard error, when either cannot be read.
  // wavFile: the recording's name as bytes (argv), when it differs from what
  // options.wavPath can hold; empty: options.wavPath.
  static bool LoadForBatch(CEditorDlg& dialog, const Options& options,
                           const std::string& wavFile = {});
};

}  // namespace editor
