/*
 * Answers the program's questions in three ways behind one interface. The Qt version translates
 * buttons, icons and filters to Qt's dialogs and the results back; the batch version prints the
 * text and takes the default; the scripted version logs each request and takes its answer from a
 * queue. All three share DefaultAnswer for a message box that yields no usable answer, and file
 * questions report a cancel as an empty optional.
 */
#include "view/ui_prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>

namespace editor {

// Walks the parts in pairs of text and pattern list. "Text|*.txt; *.csv|All|*.*||" splits into
// Text, "*.txt; *.csv", All, *.* and two empty parts, and gives "Text (*.txt *.csv);;All (*)". A
// last text without a pattern part is dropped.
QString QtFileFilter(const QString& classicFilter) {
  const QStringList parts = classicFilter.split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    // The closing "||" leaves empty parts at the end; an empty text therefore ends the list.
    if (parts[i].isEmpty()) break;
    QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
    for (QString& p : patterns) {
      p = p.trimmed();
      if (p == "*.*") p = "*";
    }
    filters << parts[i] + " (" + patterns.join(' ') + ")";
  }
  return filters.join(";;");
}

// Picks the answer that declines where the box offers one: Cancel if there is such a button,
// otherwise No. An OK box can only give OK. A new MsgButtons value needs a case here, or it
// answers Cancel.
MsgResult DefaultAnswer(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::kOk:
      return MsgResult::kOk;
    case MsgButtons::kYesNo:
      return MsgResult::kNo;
    case MsgButtons::kOkCancel:
    case MsgButtons::kYesNoCancel:
    case MsgButtons::kSaveDiscardCancel:
      return MsgResult::kCancel;
  }
  return MsgResult::kCancel;
}

// Runs a modal box and blocks until it is answered. The button sets here and the result switch
// below belong together: a button added to one needs its mapping in the other, or it comes back as
// the default answer.
MsgResult QtUiPrompts::MessageBox(QWidget* parent, const QString& text, MsgButtons buttons,
                                  MsgIcon icon) {
  QMessageBox box(parent);
  box.setWindowTitle(QApplication::applicationDisplayName());
  box.setText(text);
  switch (icon) {
    case MsgIcon::kNone:
      box.setIcon(QMessageBox::NoIcon);
      break;
    case MsgIcon::kInformation:
      box.setIcon(QMessageBox::Information);
      break;
    case MsgIcon::kWarning:
      box.setIcon(QMessageBox::Warning);
      break;
    case MsgIcon::kError:
      box.setIcon(QMessageBox::Critical);
      break;
    case MsgIcon::kQuestion:
      box.setIcon(QMessageBox::Question);
      break;
  }
  switch (buttons) {
    case MsgButtons::kOk:
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case MsgButtons::kOkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case MsgButtons::kYesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case MsgButtons::kYesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
    case MsgButtons::kSaveDiscardCancel:
      box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
      // Enter saves; the other button sets leave the choice of default button to Qt.
      box.setDefaultButton(QMessageBox::Save);
      break;
  }
  const int answer = box.exec();
  switch (answer) {
    case QMessageBox::Ok:
      return MsgResult::kOk;
    case QMessageBox::Yes:
      return MsgResult::kYes;
    case QMessageBox::No:
      return MsgResult::kNo;
    case QMessageBox::Cancel:
      return MsgResult::kCancel;
    case QMessageBox::Save:
      return MsgResult::kSave;
    case QMessageBox::Discard:
      return MsgResult::kDiscard;
    // A result that is none of the mapped buttons counts as unanswered.
    default:
      return DefaultAnswer(buttons);
  }
}

std::optional<QString> QtUiPrompts::OpenFileName(QWidget* parent, const QString& initialPath,
                                                 const QString& filter) {
  const QString path =
      QFileDialog::getOpenFileName(parent, QString(), initialPath, QtFileFilter(filter));
  // Qt returns an empty string when the dialog is cancelled; callers get nullopt and never an
  // empty path.
  if (path.isEmpty()) return std::nullopt;
  return path;
}

std::optional<QString> QtUiPrompts::SaveFileName(QWidget* parent, const QString& initialPath,
                                                 const QString& filter) {
  // Qt's own overwrite question is switched off, since the caller asks it; otherwise the user
  // would be asked twice.
  const QString path =
      QFileDialog::getSaveFileName(parent, QString(), initialPath, QtFileFilter(filter), nullptr,
                                   QFileDialog::DontConfirmOverwrite);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

std::optional<QString> QtUiPrompts::FolderName(QWidget* parent, const QString& caption,
                                               const QString& initialDir) {
  const QString path = QFileDialog::getExistingDirectory(parent, caption, initialDir);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

// Never blocks, and ignores parent and icon. The text is converted to the local 8-bit encoding for
// the console.
MsgResult BatchPrompts::MessageBox(QWidget*, const QString& text, MsgButtons buttons, MsgIcon) {
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  return DefaultAnswer(buttons);
}

// Records the box before looking for an answer, so boxes answered by default are in messages too.
// A queued answer is returned without comparing it with buttons, so the script has to queue one
// that fits.
MsgResult ScriptedPrompts::MessageBox(QWidget*, const QString& text, MsgButtons buttons,
                                      MsgIcon icon) {
  messages.push_back(Message{text, buttons, icon});
  if (messageAnswers.empty()) return DefaultAnswer(buttons);
  const MsgResult answer = messageAnswers.front();
  messageAnswers.pop_front();
  return answer;
}

// Open, save and folder questions draw from this one queue, so answers must be queued in the order
// the questions come. An empty string is used up and means Cancel; an empty queue also means
// Cancel and stays empty.
std::optional<QString> ScriptedPrompts::NextFile() {
  if (fileAnswers.isEmpty()) return std::nullopt;
  const QString answer = fileAnswers.takeFirst();
  if (answer.isEmpty()) return std::nullopt;
  return answer;
}

std::optional<QString> ScriptedPrompts::OpenFileName(QWidget*, const QString& initialPath,
                                                     const QString&) {
  fileRequests << "open " + initialPath;
  return NextFile();
}

std::optional<QString> ScriptedPrompts::SaveFileName(QWidget*, const QString& initialPath,
                                                     const QString&) {
  fileRequests << "save " + initialPath;
  return NextFile();
}

std::optional<QString> ScriptedPrompts::FolderName(QWidget*, const QString&,
                                                   const QString& initialDir) {
  fileRequests << "folder " + initialDir;
  return NextFile();
}

QStringList ScriptedPrompts::MessageTexts() const {
  QStringList out;
  for (const Message& m : messages) out << m.text;
  return out;
}

}  // namespace editor
