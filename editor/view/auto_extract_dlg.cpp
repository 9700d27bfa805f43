/*
 * Lays out the settings of an extraction run at fixed positions and moves them between the
 * controls and m_settings as text. LoadSettings turns the settings into texts for the boxes; OnOK
 * collects the texts and hands them to ApplyTexts, closing the dialog only when that reports no
 * error.
 */
#include "view/auto_extract_dlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/process.h"

namespace editor {

using base::RunningProgramDir;

namespace {

// Converts dialog units to pixels, cutting fractions: the OK button's 137, 12, 50, 14 gives 239,
// 22, 87, 26.
QRect Dlu(int x, int y, int w, int h) {
  return QRect(
      static_cast<int>(x * CAutoExtractDlg::kDluX), static_cast<int>(y * CAutoExtractDlg::kDluY),
      static_cast<int>(w * CAutoExtractDlg::kDluX), static_cast<int>(h * CAutoExtractDlg::kDluY));
}

}  // namespace

CAutoExtractDlg::CAutoExtractDlg(QWidget* parent) : CDialogBase(parent) {
  m_options.programDir = RunningProgramDir();
  setWindowTitle("Dialog");
  setFixedSize(static_cast<int>(199 * kDluX), static_cast<int>(114 * kDluY));

  auto* ok = AddControl(1, new QPushButton("OK", this));
  ok->setGeometry(Dlu(137, 12, 50, 14));
  ok->setDefault(true);
  auto* cancel = AddControl(2, new QPushButton("Cancel", this));
  cancel->setGeometry(Dlu(137, 29, 50, 14));
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });

  const char* labels[] = {
      "Entry Point:", "Exit Point:", "Error threshold:", "Fb | auto:", "Alpha:"};
  const int ids[] = {kIdcAutoEntry, kIdcAutoExit, kIdcAutoErrorThreshold, kIdcAutoFb,
                     kIdcAutoAlpha};
  // The two arrays run in parallel, so a new row needs an entry in both and a higher bound. Labels
  // step by 16 units and boxes by 15: the first row has them at 12 and 11, the last at 76 and 71.
  for (int i = 0; i < 5; ++i) {
    auto* label = new QLabel(labels[i], this);
    label->setGeometry(Dlu(13, 12 + 16 * i, 68, 10));
    auto* edit = AddControl(ids[i], new QLineEdit(this));
    edit->setGeometry(Dlu(84, 11 + 15 * i, 40, 12));
  }
  m_addNegativeBox = AddControl(kIdcAutoAddNegative, new QCheckBox("Add Negtive Command", this));
  m_addNegativeBox->setGeometry(Dlu(13, 92, 110, 10));
  // Shows the initial settings. A caller that changes m_settings afterwards has to load them
  // again.
  LoadSettings();
}

void CAutoExtractDlg::LoadSettings() {
  const AutoExtractTexts texts = ToTexts(m_settings);
  Edit(kIdcAutoEntry)->setText(QString::fromStdString(texts.entry));
  Edit(kIdcAutoExit)->setText(QString::fromStdString(texts.exit));
  Edit(kIdcAutoErrorThreshold)->setText(QString::fromStdString(texts.errorThreshold));
  Edit(kIdcAutoFb)->setText(QString::fromStdString(texts.fbText));
  Edit(kIdcAutoAlpha)->setText(QString::fromStdString(texts.alpha));
  m_addNegativeBox->setChecked(texts.addNegative);
}

void CAutoExtractDlg::OnOK() {
  AutoExtractTexts texts;
  texts.entry = Edit(kIdcAutoEntry)->text().toStdString();
  texts.exit = Edit(kIdcAutoExit)->text().toStdString();
  texts.errorThreshold = Edit(kIdcAutoErrorThreshold)->text().toStdString();
  texts.fbText = Edit(kIdcAutoFb)->text().toStdString();
  texts.alpha = Edit(kIdcAutoAlpha)->text().toStdString();
  texts.addNegative = m_addNegativeBox->isChecked();
  if (const auto error = ApplyTexts(texts, m_settings)) {
    Prompts().MessageBox(this, QString::fromStdString(error->message), MsgButtons::kOk,
                         MsgIcon::kWarning);
    // An error whose ID belongs to no registered control leaves the focus alone.
    if (QWidget* field = Control(error->controlId)) field->setFocus();
    return;
  }
  // Calling accept() here would lead straight back into OnOK.
  CloseAccepted();
}

}  // namespace editor
