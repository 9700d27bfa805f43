// Value boxes, selection steps, adding and deleting commands, and the hidden value
// sliders of the main window.
#include <QDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSlider>

#include "core/slider_mapping.h"
#include "view/editor_dlg.h"
#include "view/editor_dlg_sync.h"
#include "view/editor_ids.h"
#include "view/time_input_dlg.h"

namespace editor {

namespace {

constexpr int kHorizontal = kSliderHorizontal;
constexpr int kVertical = kSliderVertical;

// Times the "Add" dialog proposes: shortly before the end of the tone panel, and near
// the start for a phrase command.
constexpr double kAddToneBeforeEndS = 0.2;
constexpr double kAddPhraseProposedS = 0.1;

// Asks for a time in the time-entry dialog; nothing on Cancel.
std::optional<double> AskTime(CEditorDlg& d, double proposedS) {
  CTimeInputDlg dlg(proposedS, &d);
  dlg.SetPrompts(&d.Prompts());
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  return dlg.m_time;
}

// Where a value box stores its member: a field of the selected tone or phrase command,
// or a value of the parameter set.
enum class Target { kTone, kPhrase, kParams };

struct ValueBox {
  double CEditorDlg::*member;
  Target target;
  double ToneCmd::*toneField = nullptr;
  double PhraseCmd::*phraseField = nullptr;
  double ModelParams::*paramsField = nullptr;
  int sliderId = 0;  // 0: the box has no slider
  CEditorDlg::SliderRangeIndex range = CEditorDlg::kRangeCount;
  int direction = kHorizontal;
};

ValueBox ToneBox(double CEditorDlg::*member, double ToneCmd::*field, int sliderId = 0,
                 CEditorDlg::SliderRangeIndex range = CEditorDlg::kRangeCount,
                 int direction = kHorizontal) {
  return {member, Target::kTone, field, nullptr, nullptr, sliderId, range, direction};
}

ValueBox PhraseBox(double CEditorDlg::*member, double PhraseCmd::*field, int sliderId = 0,
                   CEditorDlg::SliderRangeIndex range = CEditorDlg::kRangeCount,
                   int direction = kHorizontal) {
  return {member, Target::kPhrase, nullptr, field, nullptr, sliderId, range, direction};
}

ValueBox ParamsBox(double CEditorDlg::*member, double ModelParams::*field, int sliderId = 0,
                   CEditorDlg::SliderRangeIndex range = CEditorDlg::kRangeCount,
                   int direction = kHorizontal) {
  return {member, Target::kParams, nullptr, nullptr, field, sliderId, range, direction};
}

// Whether text is the start of a number being typed ("", "-", ".", "1e", "2.5e-") rather
// than a number or other text.
bool IsIncompleteNumber(const QString& text) {
  static const QRegularExpression kPrefix(R"(^\s*[+-]?((\d+\.?\d*|\.\d+)[eE][+-]?|\.)?\s*$)");
  return kPrefix.match(text).hasMatch() && !CDialogBase::ParseDouble(text);
}

// The edit-change handler of one value box.
void ValueBoxChanged(CEditorDlg& d, int boxId, const ValueBox& box) {
  // While the box holds only the start of a number, wait for the rest: the message and
  // the refresh would put the old value back under the caret, so that "-20" typed over
  // 150 would become 15020. The exchange on closing still reports a box left so.
  const QLineEdit* edit = d.Edit(boxId);
  if (edit != nullptr && IsIncompleteNumber(edit->text())) return;
  // A box that does not hold a number stops the exchange there (with the message); the
  // handler goes on with the members as they are, and the refresh shows them again.
  d.UpdateData(true);
  const double value = d.*box.member;
  // Typing on in the same box adds to the same undo step.
  d.m_doc.BeginStep();
  switch (box.target) {
    case Target::kTone:
      d.m_doc.SetToneValue(box.toneField, value);
      break;
    case Target::kPhrase:
      d.m_doc.SetPhraseValue(box.phraseField, value);
      break;
    case Target::kParams:
      d.m_doc.SetParamsValue(box.paramsField, value);
      break;
  }
  d.m_doc.EndStep(boxId);
  if (box.sliderId != 0) {
    const CEditorDlg::SliderRange& r = d.m_sliderRange[box.range];
    d.ValueToSlider(value, box.sliderId, r.lower, r.upper, box.direction);
  }
  d.RefreshModel();
}

}  // namespace

void CEditorDlg::OnChangeT1() {
  ValueBoxChanged(*this, ids::kEditT1,
                  ToneBox(&CEditorDlg::m_T1, &ToneCmd::T1, ids::kSliderT1, kRangeT1));
}
void CEditorDlg::OnChangeT2() {
  ValueBoxChanged(*this, ids::kEditT2,
                  ToneBox(&CEditorDlg::m_T2, &ToneCmd::T2, ids::kSliderT2, kRangeT2));
}
void CEditorDlg::OnChangeT3() {
  ValueBoxChanged(*this, ids::kEditT3,
                  ToneBox(&CEditorDlg::m_T3, &ToneCmd::T3, ids::kSliderT3, kRangeT3));
}
void CEditorDlg::OnChangeT4() {
  ValueBoxChanged(*this, ids::kEditT4,
                  ToneBox(&CEditorDlg::m_T4, &ToneCmd::T4, ids::kSliderT4, kRangeT4));
}
void CEditorDlg::OnChangeAt12() {
  ValueBoxChanged(
      *this, ids::kEditAt12,
      ToneBox(&CEditorDlg::m_At12, &ToneCmd::At12, ids::kSliderAt12, kRangeAt12, kVertical));
}
void CEditorDlg::OnChangeAt34() {
  ValueBoxChanged(
      *this, ids::kEditAt34,
      ToneBox(&CEditorDlg::m_At34, &ToneCmd::At34, ids::kSliderAt34, kRangeAt34, kVertical));
}
void CEditorDlg::OnChangeBeta() {
  ValueBoxChanged(*this, ids::kEditBeta, ToneBox(&CEditorDlg::m_beta, &ToneCmd::beta));
}
void CEditorDlg::OnChangeT0() {
  ValueBoxChanged(*this, ids::kEditT0,
                  PhraseBox(&CEditorDlg::m_T0, &PhraseCmd::T0, ids::kSliderT0, kRangeT0));
}
void CEditorDlg::OnChangeT0e() {
  ValueBoxChanged(*this, ids::kEditT0e, PhraseBox(&CEditorDlg::m_T0e, &PhraseCmd::T0e));
}
void CEditorDlg::OnChangeAp() {
  ValueBoxChanged(
      *this, ids::kEditAp,
      PhraseBox(&CEditorDlg::m_Ap, &PhraseCmd::Ap, ids::kSliderAp, kRangeAp, kVertical));
}
void CEditorDlg::OnChangeAlpha() {
  ValueBoxChanged(*this, ids::kEditAlpha, PhraseBox(&CEditorDlg::m_alpha, &PhraseCmd::alpha));
}
void CEditorDlg::OnChangeFb() {
  ValueBoxChanged(
      *this, ids::kEditFb,
      ParamsBox(&CEditorDlg::m_Fb, &ModelParams::Fb, ids::kSliderFb, kRangeFb, kVertical));
}
void CEditorDlg::OnChangeGamma() {
  ValueBoxChanged(*this, ids::kEditGamma, ParamsBox(&CEditorDlg::m_gamma, &ModelParams::gamma));
}

void CEditorDlg::ValueToSlider(double value, int sliderId, double lower, double upper,
                               int direction) {
  QSlider* slider = Slider(sliderId);
  if (slider == nullptr) return;
  const std::optional<int> pos =
      ValueToSliderPosition(value, slider->minimum(), slider->maximum(), lower, upper, direction);
  if (!pos) return;
  const QSignalBlocker quiet(slider);
  slider->setValue(*pos);
}

double CEditorDlg::SliderToValue(int sliderId, double lower, double upper, int direction) const {
  const QSlider* slider = Slider(sliderId);
  if (slider == nullptr) return lower;
  // The position, not the value: during a slider action the value follows only after
  // the notification.
  return SliderPositionToValue(slider->sliderPosition(), slider->minimum(), slider->maximum(),
                               lower, upper, direction);
}

namespace {

void SetSliderFrom(CEditorDlg& d, double value, int sliderId, CEditorDlg::SliderRangeIndex r,
                   int direction) {
  d.ValueToSlider(value, sliderId, d.m_sliderRange[r].lower, d.m_sliderRange[r].upper, direction);
}

}  // namespace

void LoadFbSlider(CEditorDlg& d) {
  SetSliderFrom(d, d.m_Fb, ids::kSliderFb, CEditorDlg::kRangeFb, kVertical);
}

void LoadToneSliders(CEditorDlg& d) {
  SetSliderFrom(d, d.m_T1, ids::kSliderT1, CEditorDlg::kRangeT1, kHorizontal);
  SetSliderFrom(d, d.m_T2, ids::kSliderT2, CEditorDlg::kRangeT2, kHorizontal);
  SetSliderFrom(d, d.m_T3, ids::kSliderT3, CEditorDlg::kRangeT3, kHorizontal);
  SetSliderFrom(d, d.m_T4, ids::kSliderT4, CEditorDlg::kRangeT4, kHorizontal);
  SetSliderFrom(d, d.m_At12, ids::kSliderAt12, CEditorDlg::kRangeAt12, kVertical);
  SetSliderFrom(d, d.m_At34, ids::kSliderAt34, CEditorDlg::kRangeAt34, kVertical);
}

void LoadPhraseSliders(CEditorDlg& d) {
  SetSliderFrom(d, d.m_T0, ids::kSliderT0, CEditorDlg::kRangeT0, kHorizontal);
  SetSliderFrom(d, d.m_Ap, ids::kSliderAp, CEditorDlg::kRangeAp, kVertical);
}

void LoadToneMembers(CEditorDlg& d, const ToneCmd& c) {
  d.m_T1 = c.T1;
  d.m_T2 = c.T2;
  d.m_At12 = c.At12;
  d.m_T3 = c.T3;
  d.m_T4 = c.T4;
  d.m_At34 = c.At34;
}

void LoadPhraseMembers(CEditorDlg& d, const PhraseCmd& c) {
  d.m_T0 = c.T0;
  d.m_T0e = c.T0e;
  d.m_Ap = c.Ap;
}

void CEditorDlg::SelectTone() {
  m_lastPickedPhrase = false;
  m_doc.SelectTone(m_selTone);
  m_selectionOnly = 1;
  RefreshModel();
  m_selectionOnly = 0;
  if (m_selTone >= 1) {
    LoadToneMembers(*this, m_params.tones.ItemAt(m_selTone));
    LoadToneSliders(*this);
    m_beta = m_params.tones.ItemAt(m_selTone).beta;
  }
  UpdateData(false);
}

void CEditorDlg::SelectPhrase() {
  m_lastPickedPhrase = true;
  m_doc.SelectPhrase(m_selPhrase);
  m_selectionOnly = 1;
  RefreshModel();
  m_selectionOnly = 0;
  if (m_selPhrase >= 1) {
    const PhraseCmd& c = m_params.phrases.ItemAt(m_selPhrase);
    LoadPhraseMembers(*this, c);
    m_alpha = c.alpha;
    LoadPhraseSliders(*this);
  }
  UpdateData(false);
}

void CEditorDlg::OnPrevTone() {
  m_doc.SelectTone(m_selTone - 1);
  SelectTone();
}

void CEditorDlg::OnNextTone() {
  m_doc.SelectTone(m_selTone + 1);
  SelectTone();
}

void CEditorDlg::OnPrevPhrase() {
  m_doc.SelectPhrase(m_selPhrase - 1);
  SelectPhrase();
}

void CEditorDlg::OnNextPhrase() {
  m_doc.SelectPhrase(m_selPhrase + 1);
  SelectPhrase();
}

void CEditorDlg::OnDeleteTone() {
  const int n = m_params.tones.Count();
  m_doc.DeleteSelectedTone();
  if (n > 0) {
    SelectTone();
    RefreshModel();
  }
  if (n == 1 && m_params.tones.Count() == 0) {
    m_T1 = 0.0;
    m_T2 = 0.0;
    m_At12 = 0.0;
    m_beta = ResetValues::kBeta;
    // The box only: the model keeps its gamma until the gamma box is edited.
    m_gamma = ResetValues::kGamma;
    UpdateData(false);
  }
}

void CEditorDlg::OnDeletePhrase() {
  const int m = m_params.phrases.Count();
  m_doc.DeleteSelectedPhrase();
  if (m > 0) {
    SelectPhrase();
    RefreshModel();
  }
  if (m == 1 && m_params.phrases.Count() == 0) {
    m_T0 = 0.0;
    m_Ap = 0.0;
    m_alpha = ResetValues::kAlpha;
    UpdateData(false);
  }
}

void CEditorDlg::OnAddTone() {
  const std::optional<double> t = AskTime(*this, m_tonePanel.FullXMax() - kAddToneBeforeEndS);
  if (!t) return;
  const int pos = m_doc.AddTone(*t);
  if (pos == 0) return;
  LoadToneMembers(*this, m_params.tones.ItemAt(pos));
  UpdateData(false);
  LoadToneSliders(*this);
  RefreshModel();
}

void CEditorDlg::OnAddPhrase() {
  const std::optional<double> t = AskTime(*this, kAddPhraseProposedS);
  if (!t) return;
  const int pos = m_doc.AddPhrase(*t);
  if (pos == 0) return;
  m_T0 = m_params.phrases.ItemAt(pos).T0;
  m_Ap = m_params.phrases.ItemAt(pos).Ap;
  UpdateData(false);
  LoadPhraseSliders(*this);
  RefreshModel();
}

void CEditorDlg::OnDeleteSelected() {
  if (m_lastPickedPhrase) {
    OnDeletePhrase();
  } else {
    OnDeleteTone();
  }
}

void CEditorDlg::OnUndo() {
  if (m_doc.Undo()) ShowDocument();
}

void CEditorDlg::OnRedo() {
  if (m_doc.Redo()) ShowDocument();
}

void CEditorDlg::ShowDocument() {
  m_Fb = m_params.Fb;
  m_gamma = m_params.gamma;
  if (const ToneCmd* c = m_doc.SelectedTone()) {
    LoadToneMembers(*this, *c);
    m_beta = c->beta;
  } else {
    LoadToneMembers(*this, ToneCmd{});
    m_beta = m_params.tones.defaultBeta;
  }
  if (const PhraseCmd* c = m_doc.SelectedPhrase()) {
    LoadPhraseMembers(*this, *c);
    m_alpha = c->alpha;
  } else {
    LoadPhraseMembers(*this, PhraseCmd{});
    m_alpha = m_params.phrases.defaultAlpha;
  }
  LoadFbSlider(*this);
  LoadToneSliders(*this);
  LoadPhraseSliders(*this);
  UpdateData(false);
  m_handle = -1;
  RefreshModel();
}

}  // namespace editor
