// Value boxes, selection steps, adding and deleting commands, and the hidden sliders.
#include "view/editor_dlg.h"
#include "view/editor_ids.h"

namespace editor {

void CEditorDlg::OnChangeT1() {}
void CEditorDlg::OnChangeT0() {}
void CEditorDlg::OnChangeT2() {}
void CEditorDlg::OnChangeT3() {}
void CEditorDlg::OnChangeT4() {}
void CEditorDlg::OnChangeAp() {}
void CEditorDlg::OnChangeAt12() {}
void CEditorDlg::OnChangeAt34() {}
void CEditorDlg::OnChangeFb() {}
void CEditorDlg::OnChangeAlpha() {}
void CEditorDlg::OnChangeBeta() {}
void CEditorDlg::OnChangeGamma() {}
void CEditorDlg::OnChangeT0e() {}

void CEditorDlg::SelectTone() {}
void CEditorDlg::SelectPhrase() {}
void CEditorDlg::OnPrevTone() {}
void CEditorDlg::OnNextTone() {}
void CEditorDlg::OnPrevPhrase() {}
void CEditorDlg::OnNextPhrase() {}
void CEditorDlg::OnDeleteTone() {}
void CEditorDlg::OnDeletePhrase() {}
void CEditorDlg::OnAddTone() {}
void CEditorDlg::OnAddPhrase() {}

void CEditorDlg::ValueToSlider(double, int, double, double, int) {}
double CEditorDlg::SliderToValue(int, double lower, double, int) const { return lower; }

}  // namespace editor
