// The Praat link (pitch, resynthesis, saving the resynthesised recording) and the
// automatic extraction.
#include "view/editor_dlg.h"
#include "view/editor_ids.h"

namespace editor {

void CEditorDlg::OnSaveWav() {}
void CEditorDlg::OnReSynthesis() {}
void CEditorDlg::OnAutoPac() {}
void CEditorDlg::EnsurePraat() {}

}  // namespace editor
