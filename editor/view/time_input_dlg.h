// The time-entry dialog of the hidden "Add" buttons: one box for a time in seconds.
#pragma once

#include "view/dialog_base.h"

namespace editor {

class CTimeInputDlg : public CDialogBase {
  Q_OBJECT

 public:
  static constexpr int kIdTimeEdit = 1029;
  static constexpr const char* kCaption = "Dialog";
  static constexpr const char* kPromptText = "Enter time (s) : ";

  // The box shows m_time when the dialog opens.
  explicit CTimeInputDlg(double proposedS, QWidget* parent = nullptr);

  // OK copies the box into m_time and closes; text that is not a number shows the
  // invalid-number message and keeps the dialog open.
  double m_time = 0.0;

 protected:
  void DoDataExchange(DataExchange& dx) override;
};

}  // namespace editor
