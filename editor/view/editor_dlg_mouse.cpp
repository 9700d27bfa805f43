// Mouse editing in the panels: command handles, the Fb base line, adding commands with
// the right button, the model reset and the readouts under the pointer.
#include "view/editor_dlg.h"
#include "view/editor_ids.h"

namespace editor {

void CEditorDlg::OnLButtonDown(unsigned, QPoint point) { m_mouseDown = point; }
void CEditorDlg::OnMouseMove(unsigned, QPoint) {}
void CEditorDlg::OnLButtonUp(unsigned, QPoint) {
  m_dragBaseline = 0;
  m_dragHandle = 0;
}
void CEditorDlg::OnLButtonDblClk(unsigned, QPoint) {}
void CEditorDlg::OnRButtonDown(unsigned, QPoint) {}
void CEditorDlg::ResetModel() {}

}  // namespace editor
