// A dialog over Qt Widgets whose controls are addressed by numeric IDs, with the value
// exchange between edit boxes and members, window timers by ID, and the message boxes,
// file dialogs and clock reached through replaceable interfaces.
//
// Every control's objectName is its ID as decimal text ("1000"), so tests find them
// with findChild. Doubles show in the general format with up to 15 significant digits
// (0.5 as "0.5", 150 as "150").
#pragma once

#include <QDialog>
#include <QString>
#include <map>
#include <memory>
#include <optional>

#include "view/ms_clock.h"
#include "view/ui_prompts.h"

class QLineEdit;
class QPushButton;
class QScrollBar;
class QSlider;
class QTimer;

namespace editor {

class CDialogBase;

// One pass of the value exchange. Saving (box -> member) stops at the first box whose
// text is not a number: the invalid-number message is shown, that box gets the focus
// and the members from there on keep their values. Loading (member -> box) never
// emits the boxes' change notifications.
class DataExchange {
 public:
  DataExchange(CDialogBase& dialog, bool save) : m_dialog(dialog), m_save(save) {}

  bool Saving() const { return m_save; }
  bool Failed() const { return m_failed; }

  void Double(int id, double& member);
  void Text(int id, QString& member);

 private:
  CDialogBase& m_dialog;
  bool m_save;
  bool m_failed = false;
};

class CDialogBase : public QDialog {
  Q_OBJECT

 public:
  // The framework's message for a box that must hold a number.
  static constexpr const char* kInvalidNumberText = "Please enter a number.";

  explicit CDialogBase(QWidget* parent = nullptr);
  ~CDialogBase() override;

  // "%.15g": the shortest general form with up to 15 significant digits.
  static QString FormatDouble(double value);
  // A number with optional blanks around it; nothing for empty or other text and for
  // values that are not finite.
  static std::optional<double> ParseDouble(const QString& text);

  // The control with this ID, or nullptr.
  QWidget* Control(int id) const;
  QPushButton* Button(int id) const;
  QLineEdit* Edit(int id) const;
  QSlider* Slider(int id) const;
  QScrollBar* ScrollBar(int id) const;

  // Copies all bound values between the boxes and the members (save: boxes -> members).
  // Returns false when a box held text that is not a number.
  bool UpdateData(bool save);

  // Message boxes and file dialogs; Qt's own unless replaced (the dialog does not own
  // the replacement).
  UiPrompts& Prompts() const { return *m_prompts; }
  void SetPrompts(UiPrompts* prompts);
  // The millisecond clock; a steady clock unless replaced.
  const MsClock& Clock() const { return *m_clock; }
  void SetClock(const MsClock* clock);

  // Starts (or restarts) window timer id with the given period; OnTimer(id) runs on
  // each tick. KillTimer stops it.
  void SetTimer(int id, int periodMs);
  void KillTimer(int id);
  bool TimerActive(int id) const;

  // QDialog's accept and reject run the OK and cancel actions.
  void accept() override { OnOK(); }
  void reject() override { OnCancel(); }

 protected:
  // Registers w as control id (objectName = the ID) and returns it.
  template <typename W>
  W* AddControl(int id, W* w) {
    RegisterControl(id, w);
    return w;
  }
  void RegisterControl(int id, QWidget* w);

  // Binds boxes to members; called by UpdateData.
  virtual void DoDataExchange(DataExchange& dx);
  virtual void OnTimer(int id);
  // The OK action: exchange boxes -> members, close with Accepted when all were numbers.
  virtual void OnOK();
  // The cancel action (Escape, the close box): close without exchanging.
  virtual void OnCancel();

  void CloseAccepted() { QDialog::accept(); }
  void CloseRejected() { QDialog::reject(); }

 private:
  std::map<int, QWidget*> m_controls;
  std::map<int, QTimer*> m_timers;
  QtUiPrompts m_qtPrompts;
  SteadyMsClock m_steadyClock;
  UiPrompts* m_prompts = &m_qtPrompts;
  const MsClock* m_clock = &m_steadyClock;
};

}  // namespace editor
