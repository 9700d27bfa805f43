/*
 * Builds a small fixed-size dialog for one number by hand: the edit box is registered under an id,
 * and the data exchange ties that id to m_time, while the two buttons lead to the OnOK and
 * OnCancel handlers.
 */
#include "view/time_input_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace editor {

namespace {

// The 186 x 68 dialog-unit template at the dialog font's 1.5 x 1.625 pixels per unit.
constexpr int kWidthPx = 279;
constexpr int kHeightPx = 110;

}  // namespace

CTimeInputDlg::CTimeInputDlg(double proposedS, QWidget* parent)
    : CDialogBase(parent), m_time(proposedS) {
  setWindowTitle(kCaption);
  setFixedSize(kWidthPx, kHeightPx);
  auto* prompt = new QLabel(kPromptText, this);
  prompt->setGeometry(12, 20, 110, 20);
  auto* edit = AddControl(kIdTimeEdit, new QLineEdit(this));
  edit->setGeometry(126, 18, 140, 22);
  auto* ok = AddControl(1, new QPushButton("OK", this));
  ok->setGeometry(96, 70, 80, 28);
  ok->setDefault(true);
  auto* cancel = AddControl(2, new QPushButton("Cancel", this));
  cancel->setGeometry(186, 70, 80, 28);
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
  // Fills the box from m_time, so it has to follow AddControl for the edit. The selection below
  // then covers the filled-in text, and typing replaces it.
  UpdateData(false);
  edit->setFocus();
  edit->selectAll();
}

// The id must be the one given to AddControl in the constructor.
void CTimeInputDlg::DoDataExchange(DataExchange& dx) { dx.Double(kIdTimeEdit, m_time); }

}  // namespace editor
