// The "Pitch range" dialog: the lowest and highest F0 in whole Hz for Praat's Pitch
// request and the built-in tracker. Empty boxes (or Defaults) leave each analysis its
// own default range.
#pragma once

#include "io/pitch_range.h"
#include "view/dialog_base.h"

namespace editor {

class CPitchRangeDlg : public CDialogBase {
  Q_OBJECT

 public:
  static constexpr const char* kCaption = "Pitch range";
  static constexpr const char* kMinText = "Lowest pitch (Hz):";
  static constexpr const char* kMaxText = "Highest pitch (Hz):";
  static constexpr const char* kDefaultsHint =
      "Used for recordings opened without an F0 file. Empty: Praat 80-400 Hz, the built-in "
      "tracker 80-420 Hz.";
  static constexpr const char* kWholeHzText = "Please enter the pitch range in whole Hz.";

  // The boxes show range (empty when unset); sampleRateHz is the open recording's rate
  // (0 without one) for the check of the highest pitch.
  CPitchRangeDlg(PitchRange range, double sampleRateHz, QWidget* parent = nullptr);

  // OK keeps the boxes in m_range and closes when CheckPitchRange accepts them (or both
  // are empty); otherwise it shows the reason and stays open.
  PitchRange m_range;

 protected:
  void OnOK() override;

 private:
  double m_sampleRateHz = 0.0;
};

}  // namespace editor
