// A value box that shows its number rounded to what the unit needs while it is not being
// edited, and keeps the full value as its text: the value exchange reads the text, so a
// box nobody touches never changes a value by rounding. With the focus it shows the
// full text for typing.
#pragma once

#include <QLineEdit>
#include <QString>

namespace editor {

// Decimals of the value boxes by unit.
inline constexpr int kSecondsDecimals = 3;
inline constexpr int kAmplitudeDecimals = 4;
inline constexpr int kHertzDecimals = 1;
inline constexpr int kAsTyped = -1;  // shown as its text

class CValueEdit : public QLineEdit {
  Q_OBJECT

 public:
  CValueEdit(int decimals, QWidget* parent);

  int Decimals() const { return m_decimals; }
  // What the box shows without the focus: a number rounded to Decimals() places; other
  // text, and every text of a box without rounding, as it is.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int m_decimals;
};

}  // namespace editor
