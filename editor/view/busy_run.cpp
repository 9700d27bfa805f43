#include "view/busy_run.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace editor {

namespace {

// How often the work is asked whether it has finished.
constexpr int kPollMs = 20;
// Work that ends sooner shows no box (a Praat line takes a few milliseconds).
constexpr int kShowAfterMs = 300;
// The first look, before any event loop runs: most lines end within it.
constexpr auto kFirstWait = std::chrono::milliseconds(30);

// Drops the input meant for one window while the work runs: it would otherwise wait in
// the queue and run afterwards.
class InputBlocker : public QObject {
 public:
  explicit InputBlocker(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
  ~InputBlocker() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::ContextMenu:
      case QEvent::Close:
        return Targets(watched);
      default:
        return false;
    }
  }

 private:
  bool Targets(QObject* watched) const {
    const QWidget* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) {
      if (const auto* shortcut = qobject_cast<QShortcut*>(watched)) {
        widget = qobject_cast<QWidget*>(shortcut->parent());
      }
    }
    return widget != nullptr && m_window != nullptr && widget->window() == m_window;
  }

  QPointer<QWidget> m_window;
};

// The window's direct controls that were enabled, disabled for the run.
class ControlsDisabled {
 public:
  explicit ControlsDisabled(QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (w->isWindow() || !w->isEnabled()) continue;
      w->setEnabled(false);
      m_disabled.emplace_back(w);
    }
  }
  ~ControlsDisabled() {
    for (const QPointer<QWidget>& w : m_disabled)
      if (w) w->setEnabled(true);
  }

 private:
  std::vector<QPointer<QWidget>> m_disabled;
};

// Escape and the close box cancel, as the button does; the box closes when the work ends.
class BusyBox : public QDialog {
 public:
  BusyBox(QWidget* parent, std::function<void()> onCancel)
      : QDialog(parent), m_onCancel(std::move(onCancel)) {}
  void reject() override { m_onCancel(); }

 private:
  std::function<void()> m_onCancel;
};

}  // namespace

bool RunBusy(QWidget* window, const QString& text, const std::function<bool()>& finished,
             const std::function<void()>& cancel) {
  const auto firstLook = std::chrono::steady_clock::now() + kFirstWait;
  while (std::chrono::steady_clock::now() < firstLook) {
    if (finished()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

  const QPointer<QWidget> focus = QApplication::focusWidget();
  InputBlocker blocker(window);
  std::optional<ControlsDisabled> disabled(std::in_place, window);
  bool cancelled = false;
  QLabel* label = nullptr;
  auto requestCancel = [&] {
    if (cancelled) return;
    cancelled = true;
    cancel();
    if (label != nullptr) label->setText(QObject::tr("Stopping..."));
  };

  BusyBox box(window, requestCancel);
  box.setObjectName(kBusyBoxName);
  box.setWindowTitle(window != nullptr ? window->windowTitle() : QString());
  box.setWindowModality(Qt::WindowModal);
  auto* layout = new QVBoxLayout(&box);
  label = new QLabel(text, &box);
  label->setWordWrap(true);
  layout->addWidget(label);
  auto* bar = new QProgressBar(&box);
  bar->setRange(0, 0);  // no known end: a moving bar
  bar->setTextVisible(false);
  layout->addWidget(bar);
  auto* cancelButton = new QPushButton(QObject::tr("Cancel"), &box);
  cancelButton->setObjectName(kBusyCancelName);
  QObject::connect(cancelButton, &QPushButton::clicked, &box, requestCancel);
  layout->addWidget(cancelButton);

  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (finished()) loop.quit();
  });
  poll.start(kPollMs);
  QTimer::singleShot(kShowAfterMs, &box, [&box] { box.show(); });
  loop.exec();
  poll.stop();
  box.hide();
  disabled.reset();
  // The keys go to the window again, as they did before the run.
  if (window != nullptr && window->isVisible()) window->activateWindow();
  if (focus) focus->setFocus();
  return !cancelled;
}

}  // namespace editor
