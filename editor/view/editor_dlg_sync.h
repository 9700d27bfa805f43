// Helpers shared by the handler files of CEditorDlg: loading the value members and the
// hidden sliders from the commands.
#pragma once

#include "core/model_params.h"

namespace editor {

class CEditorDlg;

inline constexpr int kSliderHorizontal = 1;
inline constexpr int kSliderVertical = -1;

// m_T1, m_T2, m_At12, m_T3, m_T4 and m_At34 from a tone command.
void LoadToneMembers(CEditorDlg& d, const ToneCmd& c);
// m_T0, m_T0e and m_Ap from a phrase command.
void LoadPhraseMembers(CEditorDlg& d, const PhraseCmd& c);
// The six tone sliders, the T0 and Ap sliders, the Fb slider from the members.
void LoadToneSliders(CEditorDlg& d);
void LoadPhraseSliders(CEditorDlg& d);
void LoadFbSlider(CEditorDlg& d);

}  // namespace editor
