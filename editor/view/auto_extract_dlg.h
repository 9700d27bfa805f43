// The settings dialog of "Auto Pac" (template 133): entry and exit stage, error
// threshold, Fb ("auto" or a number) and alpha of the extraction run, and whether the
// variant that adds negative commands runs. The checks live in io/auto_extract.h.
#pragma once

#include "io/auto_extract.h"
#include "view/dialog_base.h"

class QCheckBox;

namespace editor {

class CAutoExtractDlg : public CDialogBase {
  Q_OBJECT

 public:
  // Template 133 is 199 x 114 dialog units of a 10-point font.
  static constexpr double kDluX = 1.75;
  static constexpr double kDluY = 1.875;

  explicit CAutoExtractDlg(QWidget* parent = nullptr);

  // The run's settings: shown when the dialog opens, stored on OK.
  AutoExtractSettings m_settings;
  // Where the extraction programs are (the editor's folder) and the bounds of a run.
  AutoExtractOptions m_options;

  // Fills the controls from m_settings; call before showing.
  void LoadSettings();

 protected:
  // Checks the fields in order; a failure shows its message, gives the field the
  // focus and keeps the dialog open.
  void OnOK() override;

 private:
  QCheckBox* m_addNegativeBox = nullptr;
};

}  // namespace editor
