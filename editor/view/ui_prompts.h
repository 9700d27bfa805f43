// Message boxes and file dialogs behind an interface, so that tests and batch runs
// answer them without a person: QtUiPrompts shows Qt's dialogs, ScriptedPrompts gives
// queued answers and records what was asked, BatchPrompts answers every question with
// its safe default and prints messages on standard error.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

class QWidget;

namespace editor {

enum class MsgButtons { kOk, kOkCancel, kYesNo, kYesNoCancel, kSaveDiscardCancel };
enum class MsgIcon { kNone, kInformation, kWarning, kError, kQuestion };
// The answers, numbered as the classic message-box results (Save and Discard have none).
enum class MsgResult { kOk = 1, kCancel = 2, kYes = 6, kNo = 7, kSave = 100, kDiscard = 101 };

class UiPrompts {
 public:
  virtual ~UiPrompts() = default;

  // Shows text with the given buttons and returns the button chosen. Closing the box
  // counts as Cancel (No for a Yes/No box, OK for an OK box).
  virtual MsgResult MessageBox(QWidget* parent, const QString& text, MsgButtons buttons,
                               MsgIcon icon = MsgIcon::kNone) = 0;
  // Asks for an existing file to open. filter is in the classic "text|pattern|...||"
  // form. Returns the chosen path, or nothing on Cancel.
  virtual std::optional<QString> OpenFileName(QWidget* parent, const QString& initialPath,
                                              const QString& filter) = 0;
  // Asks for a file name to save under (no overwrite question: callers ask their own).
  virtual std::optional<QString> SaveFileName(QWidget* parent, const QString& initialPath,
                                              const QString& filter) = 0;
  // Asks for a folder; nothing on Cancel.
  virtual std::optional<QString> FolderName(QWidget* parent, const QString& caption,
                                            const QString& initialDir) = 0;
};

// "wav Files (*.wav)|*.wav|All Files(*.*)|*.*||" -> "wav Files (*.wav) (*.wav);;..." as
// Qt's file dialogs take it ("*.*" becomes "*", so that files without a dot show).
QString QtFileFilter(const QString& classicFilter);

class QtUiPrompts : public UiPrompts {
 public:
  MsgResult MessageBox(QWidget* parent, const QString& text, MsgButtons buttons,
                       MsgIcon icon) override;
  std::optional<QString> OpenFileName(QWidget* parent, const QString& initialPath,
                                      const QString& filter) override;
  std::optional<QString> SaveFileName(QWidget* parent, const QString& initialPath,
                                      const QString& filter) override;
  std::optional<QString> FolderName(QWidget* parent, const QString& caption,
                                    const QString& initialDir) override;
};

// Non-interactive answers: OK, No for Yes/No questions, Cancel where there is one (also
// for Save/Discard/Cancel, which keeps the edits), and no file. Messages go to standard error.
class BatchPrompts : public UiPrompts {
 public:
  MsgResult MessageBox(QWidget* parent, const QString& text, MsgButtons buttons,
                       MsgIcon icon) override;
  std::optional<QString> OpenFileName(QWidget*, const QString&, const QString&) override {
    return std::nullopt;
  }
  std::optional<QString> SaveFileName(QWidget*, const QString&, const QString&) override {
    return std::nullopt;
  }
  std::optional<QString> FolderName(QWidget*, const QString&, const QString&) override {
    return std::nullopt;
  }
};

// Answers from queues, for tests. Each question takes the front answer of its queue;
// an empty queue answers as BatchPrompts does. Everything asked is recorded.
class ScriptedPrompts : public UiPrompts {
 public:
  struct Message {
    QString text;
    MsgButtons buttons;
    MsgIcon icon;
  };

  std::deque<MsgResult> messageAnswers;
  QStringList fileAnswers;        // open, save and folder questions; "" answers Cancel
  std::vector<Message> messages;  // every message box shown
  QStringList fileRequests;       // "open <initial>", "save ...", "folder ..."

  MsgResult MessageBox(QWidget* parent, const QString& text, MsgButtons buttons,
                       MsgIcon icon) override;
  std::optional<QString> OpenFileName(QWidget* parent, const QString& initialPath,
                                      const QString& filter) override;
  std::optional<QString> SaveFileName(QWidget* parent, const QString& initialPath,
                                      const QString& filter) override;
  std::optional<QString> FolderName(QWidget* parent, const QString& caption,
                                    const QString& initialDir) override;

  // Texts of the message boxes shown so far.
  QStringList MessageTexts() const;

 private:
  std::optional<QString> NextFile();
};

// The default answer of a box with these buttons when nobody answers.
MsgResult DefaultAnswer(MsgButtons buttons);

}  // namespace editor
