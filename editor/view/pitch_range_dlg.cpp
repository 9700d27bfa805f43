/*
 * A fixed-size dialog that edits a pitch range as two whole numbers of Hz. The constructor fills
 * the boxes from the given range, and OnOK reads them back, checks them against the sample rate
 * and stores the result in m_range. Refused input shows a message and keeps the dialog open with
 * m_range unchanged.
 */
#include "view/pitch_range_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "view/editor_ids.h"

namespace editor {

namespace {

constexpr int kWidthPx = 340;
constexpr int kHeightPx = 160;

// A whole number of Hz; nothing for other text.
std::optional<int> WholeHz(const QString& text) {
  bool ok = false;
  // Spaces around the number are accepted, but "120.5" and empty text give nothing. A negative
  // number passes here and is left to CheckPitchRange.
  const int value = text.trimmed().toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

CPitchRangeDlg::CPitchRangeDlg(PitchRange range, double sampleRateHz, QWidget* parent)
    : CDialogBase(parent), m_range(range), m_sampleRateHz(sampleRateHz) {
  setWindowTitle(kCaption);
  setFixedSize(kWidthPx, kHeightPx);
  auto* minLabel = new QLabel(kMinText, this);
  minLabel->setGeometry(12, 14, 170, 22);
  auto* minEdit = AddControl(ids::kEditPitchMin, new QLineEdit(this));
  minEdit->setGeometry(190, 12, 138, 24);
  auto* maxLabel = new QLabel(kMaxText, this);
  maxLabel->setGeometry(12, 46, 170, 22);
  auto* maxEdit = AddControl(ids::kEditPitchMax, new QLineEdit(this));
  maxEdit->setGeometry(190, 44, 138, 24);
  auto* hint = new QLabel(kDefaultsHint, this);
  hint->setGeometry(12, 72, 316, 40);
  hint->setWordWrap(true);
  auto* defaults = AddControl(ids::kPitchRangeDefaults, new QPushButton("Defaults", this));
  defaults->setGeometry(12, 118, 90, 28);
  auto* ok = AddControl(1, new QPushButton("OK", this));
  ok->setGeometry(148, 118, 86, 28);
  ok->setDefault(true);
  auto* cancel = AddControl(2, new QPushButton("Cancel", this));
  cancel->setGeometry(242, 118, 86, 28);
  // A range that is not set leaves both boxes empty, the same state the Defaults button produces.
  if (range.IsSet()) {
    minEdit->setText(QString::number(range.minF0Hz));
    maxEdit->setText(QString::number(range.maxF0Hz));
  }
  // This only empties the boxes; m_range changes when OK is pressed.
  connect(defaults, &QPushButton::clicked, this, [minEdit, maxEdit] {
    minEdit->clear();
    maxEdit->clear();
  });
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
  minEdit->setFocus();
  minEdit->selectAll();
}

void CPitchRangeDlg::OnOK() {
  QLineEdit* minEdit = Edit(ids::kEditPitchMin);
  QLineEdit* maxEdit = Edit(ids::kEditPitchMax);
  // Both boxes must be empty to choose the defaults. With just one empty, WholeHz fails on it and
  // the message below appears.
  if (minEdit->text().trimmed().isEmpty() && maxEdit->text().trimmed().isEmpty()) {
    m_range = PitchRange{};
    CloseAccepted();
    return;
  }
  const std::optional<int> minHz = WholeHz(minEdit->text());
  const std::optional<int> maxHz = WholeHz(maxEdit->text());
  // The focus goes to the box to correct, the minimum first if both are wrong.
  if (!minHz || !maxHz) {
    Prompts().MessageBox(this, kWholeHzText, MsgButtons::kOk, MsgIcon::kWarning);
    (minHz ? maxEdit : minEdit)->setFocus();
    return;
  }
  const PitchRange range{*minHz, *maxHz};
  const std::string problem = CheckPitchRange(range, m_sampleRateHz);
  if (!problem.empty()) {
    Prompts().MessageBox(this, QString::fromStdString(problem), MsgButtons::kOk, MsgIcon::kWarning);
    return;
  }
  // Stored only after the check, so a refused range never replaces the old one.
  m_range = range;
  CloseAccepted();
}

}  // namespace editor
