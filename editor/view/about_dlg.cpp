/*
 * Builds a fixed box with the icon, the version and the model's formula, and an OK button that
 * closes it.
 */
#include "view/about_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace editor {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("About Pitchwright");
  auto* icon = new QLabel(this);
  icon->setPixmap(QIcon(":/pitchwright/pitchwright.png").pixmap(32, 32));
  // Adjacent literals are joined at compile time, so PITCHWRIGHT_VERSION must expand to a string
  // literal.
  auto* text = new QLabel("Pitchwright Version " PITCHWRIGHT_VERSION
                          "\n\n"
                          "Editor of speech melody with the command-response model:\n"
                          "ln F0 = ln Fb + phrase component + accent component.",
                          this);
  text->setObjectName("aboutText");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addWidget(text, 1);
  // Constructed on the dialog, this becomes its top layout and takes over the row added below.
  auto* column = new QVBoxLayout(this);
  column->addLayout(row);
  column->addWidget(buttons);
  setSizeGripEnabled(false);
}

}  // namespace editor
