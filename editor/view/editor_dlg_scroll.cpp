// Time scroll bar, zoom buttons, slider notifications and playback with its cursor.
#include "view/editor_dlg.h"
#include "view/editor_ids.h"

namespace editor {

void CEditorDlg::OnHScroll(int, int, int) {}
void CEditorDlg::OnVScroll(int, int, int) {}
void CEditorDlg::OnZoomIn() {}
void CEditorDlg::OnZoomOut() {}
void CEditorDlg::OnWholeRange() {}
void CEditorDlg::UpdateThumb() {}
void CEditorDlg::TogglePlayback() {}
void CEditorDlg::OnTimer(int) {}

}  // namespace editor
