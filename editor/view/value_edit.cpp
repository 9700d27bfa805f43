/*
 * Paints a line edit with a rounded version of its number while leaving the text itself alone.
 * ShownText derives the rounded form, and paintEvent draws it in place of the text when the box
 * lacks the focus.
 */
#include "view/value_edit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include "core/number_text.h"
#include "view/dialog_base.h"

namespace editor {

namespace {

// QLineEdit's own inner margin, pixels left and right of the text.
constexpr int kTextMarginPx = 2;

}  // namespace

CValueEdit::CValueEdit(int decimals, QWidget* parent) : QLineEdit(parent), m_decimals(decimals) {}

QString CValueEdit::ShownText() const {
  // A negative count of decimals, such as kAsTyped, turns rounding off.
  if (m_decimals < 0) return text();
  const std::optional<double> value = CDialogBase::ParseDouble(text());
  if (!value) return text();
  return QString::fromStdString(FormatRounded(*value, m_decimals));
}

void CValueEdit::paintEvent(QPaintEvent* event) {
  const QString shown = ShownText();
  // While typing, or when rounding changes nothing, QLineEdit draws itself with its cursor and
  // selection.
  if (hasFocus() || shown == text()) {
    QLineEdit::paintEvent(event);
    return;
  }
  QPainter painter(this);
  QStyleOptionFrame option;
  initStyleOption(&option);
  // The frame and background come from the style, so the box matches an ordinary line edit; only
  // the text is drawn by hand.
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
  QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  r = r.marginsRemoved(textMargins());
  r.adjust(kTextMarginPx, 0, -kTextMarginPx, 0);
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  painter.drawText(r, static_cast<int>(alignment()), shown);
}

}  // namespace editor
