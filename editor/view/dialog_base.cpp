/*
 * Gives dialogs controls, timers and edit-box bindings that are looked up by number. UpdateData
 * makes a DataExchange for one pass and hands it to DoDataExchange, where a derived dialog binds
 * its boxes; OnOK closes only when that pass succeeded. Prompts and the clock are reached through
 * pointers that fall back to the dialog's own objects.
 */
#include "view/dialog_base.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace editor {

QString CDialogBase::FormatDouble(double value) {
  // to_chars is "%.15g" in the C locale: printf would follow LC_NUMERIC, which Qt sets
  // from the session, and a decimal comma would make every box fail to parse back.
  char text[64];
  const auto [end, ec] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
  if (ec != std::errc()) return QString();
  // to_chars writes no terminator, so the length comes from the end pointer.
  return QString::fromLatin1(text, static_cast<int>(end - text));
}

std::optional<double> CDialogBase::ParseDouble(const QString& text) {
  const std::string s = text.trimmed().toStdString();
  if (s.empty()) return std::nullopt;
  const char* first = s.data();
  const char* last = s.data() + s.size();
  if (*first == '+') ++first;  // from_chars takes no plus sign
  // Refuses a lone "+" and a second sign: after the plus of "+-5" is skipped, from_chars would
  // read -5.
  if (first == last || (first != s.data() && (*first == '+' || *first == '-'))) {
    return std::nullopt;
  }
  double value = 0.0;
  const auto [end, ec] = std::from_chars(first, last, value);
  // "12abc" stops before its end, and "inf" and "nan" parse but are not finite.
  if (ec != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

void DataExchange::Double(int id, double& member) {
  if (m_failed) return;
  QLineEdit* edit = m_dialog.Edit(id);
  if (edit == nullptr) return;
  if (m_save) {
    const std::optional<double> value = CDialogBase::ParseDouble(edit->text());
    if (!value) {
      m_failed = true;
      m_dialog.Prompts().MessageBox(&m_dialog, CDialogBase::kInvalidNumberText, MsgButtons::kOk,
                                    MsgIcon::kWarning);
      edit->setFocus();
      edit->selectAll();
      return;
    }
    member = *value;
    return;
  }
  // A box that already shows this value keeps its text (and the caret), so that a
  // number can be typed through forms such as "0." and "1e".
  const std::optional<double> shown = CDialogBase::ParseDouble(edit->text());
  if (shown && *shown == member) return;
  // Without the blocker, setText would emit textChanged and a handler would take the load for
  // typing.
  const QSignalBlocker quiet(edit);
  edit->setText(CDialogBase::FormatDouble(member));
}

void DataExchange::Text(int id, QString& member) {
  if (m_failed) return;
  QLineEdit* edit = m_dialog.Edit(id);
  if (edit == nullptr) return;
  if (m_save) {
    member = edit->text();
    return;
  }
  if (edit->text() == member) return;
  const QSignalBlocker quiet(edit);
  edit->setText(member);
}

CDialogBase::CDialogBase(QWidget* parent) : QDialog(parent) {}

CDialogBase::~CDialogBase() = default;

void CDialogBase::RegisterControl(int id, QWidget* w) {
  w->setObjectName(QString::number(id));
  m_controls[id] = w;
}

QWidget* CDialogBase::Control(int id) const {
  const auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

// The cast gives nullptr both for an unknown ID and for a control of another class, so callers
// need one test only.
QPushButton* CDialogBase::Button(int id) const { return qobject_cast<QPushButton*>(Control(id)); }
QLineEdit* CDialogBase::Edit(int id) const { return qobject_cast<QLineEdit*>(Control(id)); }
QSlider* CDialogBase::Slider(int id) const { return qobject_cast<QSlider*>(Control(id)); }
QScrollBar* CDialogBase::ScrollBar(int id) const { return qobject_cast<QScrollBar*>(Control(id)); }

bool CDialogBase::UpdateData(bool save) {
  // A new object for each pass, so an earlier failure does not block the next one.
  DataExchange dx(*this, save);
  DoDataExchange(dx);
  return !dx.Failed();
}

void CDialogBase::SetPrompts(UiPrompts* prompts) {
  m_prompts = prompts != nullptr ? prompts : &m_qtPrompts;
}

void CDialogBase::SetClock(const MsClock* clock) {
  m_clock = clock != nullptr ? clock : &m_steadyClock;
}

void CDialogBase::SetTimer(int id, int periodMs) {
  // A reference to the map's slot: a new ID starts as nullptr, and the timer made below is stored
  // through it.
  QTimer*& timer = m_timers[id];
  if (timer == nullptr) {
    timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    // Connected once, when the timer is made; connecting on each restart would run OnTimer several
    // times per tick.
    connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
  }
  timer->start(periodMs);
}

void CDialogBase::KillTimer(int id) {
  const auto it = m_timers.find(id);
  // Stopped but kept, so that SetTimer can start the same timer again.
  if (it != m_timers.end() && it->second != nullptr) it->second->stop();
}

bool CDialogBase::TimerActive(int id) const {
  const auto it = m_timers.find(id);
  return it != m_timers.end() && it->second != nullptr && it->second->isActive();
}

// With nothing bound, UpdateData succeeds and OnOK simply closes.
void CDialogBase::DoDataExchange(DataExchange&) {}

void CDialogBase::OnTimer(int) {}

void CDialogBase::OnOK() {
  if (!UpdateData(true)) return;
  CloseAccepted();
}

// Goes to QDialog's own reject, since the overridden one calls this method.
void CDialogBase::OnCancel() { CloseRejected(); }

}  // namespace editor
