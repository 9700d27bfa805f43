// The application object of Pitchwright: handles the start-up switches, opens the
// main window and ends the program when it closes.
//
//   Pitchwright [recording.wav] [--snapshot FILE.png [--size WxH]]
//
// "-RegServer" and "-UnregServer" (or with "/") end the program at once. With
// --snapshot the main window is rendered into a PNG file (at WxH client pixels, or
// maximised) and the program exits without waiting for the user.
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
    QSize size;            // client size of the snapshot; invalid: maximised
    QString error;         // usage error; empty when the arguments are good
    bool help = false;     // --help or -h: print the usage and end
    bool version = false;  // --version: print the name and version and end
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
};

}  // namespace editor
