// Outside work (Praat lines, the extraction) while the window stays responsive: a busy
// box with Cancel over the window, and the window's own input dropped meanwhile, so that
// nothing the user presses during the run happens after it.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace editor {

// Object names of the busy box and its Cancel button (for tests).
inline constexpr const char* kBusyBoxName = "busy";
inline constexpr const char* kBusyCancelName = "busyCancel";

// Runs the event loop until finished() returns true, checking it every few milliseconds.
// Work that finishes within a moment shows nothing; longer work shows a modal box with
// text, a busy bar and Cancel. Cancel (also Escape and the close box) calls cancel once
// and waits on for finished(), which the cancelled work must soon return. Meanwhile the
// controls of window are disabled and mouse, wheel, key and close events for window are
// dropped. Returns false when the user cancelled.
bool RunBusy(QWidget* window, const QString& text, const std::function<bool()>& finished,
             const std::function<void()>& cancel);

}  // namespace editor
