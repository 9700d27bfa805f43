// The About box of Pitchwright.
#pragma once

#include <QDialog>

namespace editor {

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace editor
