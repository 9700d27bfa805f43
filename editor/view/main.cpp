// Pitchwright: the desktop editor of speech melody.
#include "view/editor_app.h"

int main(int argc, char** argv) { return editor::CEditorApp().Run(argc, argv); }
