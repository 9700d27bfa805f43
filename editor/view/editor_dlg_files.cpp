// Opening a recording with its companion files, and the PAC and CSV parameter files.
#include "view/editor_dlg.h"
#include "view/editor_ids.h"

namespace editor {

void CEditorDlg::OnOpenWav() {}
void CEditorDlg::OpenWavPath(const QString&) {}
void CEditorDlg::LoadRecording() {}
void CEditorDlg::OnOpenPac() {}
void CEditorDlg::OnSavePac() {}

}  // namespace editor
