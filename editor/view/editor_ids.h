// Control IDs of the main window. Each control's objectName is its ID as decimal text.
#pragma once

namespace editor::ids {

// Buttons
inline constexpr int kExit = 1;
inline constexpr int kOpenWav = 1000;
inline constexpr int kZoomIn = 1001;      // "+"
inline constexpr int kZoomOut = 1002;     // "-"
inline constexpr int kTimeScroll = 1003;  // horizontal scroll bar of the time axis
inline constexpr int kNextPhrase = 1004;  // ">"
inline constexpr int kPrevPhrase = 1005;  // "<"
inline constexpr int kNextTone = 1006;    // ">"
inline constexpr int kPrevTone = 1007;    // "<"
inline constexpr int kSaveWav = 1008;
inline constexpr int kOpenPac = 1010;
inline constexpr int kSavePac = 1011;
inline constexpr int kAddTone = 1028;    // hidden
inline constexpr int kAddPhrase = 1029;  // hidden
inline constexpr int kDeleteTone = 1030;
inline constexpr int kDeletePhrase = 1031;
inline constexpr int kReSynthesis = 1056;
inline constexpr int kAutoPac = 1057;
inline constexpr int kWholeRange = 1062;  // "="

// Value edit boxes
inline constexpr int kEditT1 = 1013;
inline constexpr int kEditT2 = 1015;
inline constexpr int kEditT3 = 1017;  // hidden
inline constexpr int kEditT4 = 1019;  // hidden
inline constexpr int kEditT0 = 1021;
inline constexpr int kEditAt12 = 1025;
inline constexpr int kEditAt34 = 1026;  // hidden
inline constexpr int kEditAp = 1027;
inline constexpr int kEditFb = 1033;
inline constexpr int kEditAlpha = 1049;
inline constexpr int kEditBeta = 1050;
inline constexpr int kEditGamma = 1051;
inline constexpr int kEditT0e = 1069;

// Text boxes
inline constexpr int kEditCursorTime = 1060;
inline constexpr int kEditCursorFreq = 1061;
inline constexpr int kEditRms = 1071;

// Sliders (all hidden)
inline constexpr int kSliderT1 = 1012;
inline constexpr int kSliderT2 = 1014;
inline constexpr int kSliderT3 = 1016;
inline constexpr int kSliderT4 = 1018;
inline constexpr int kSliderT0 = 1020;
inline constexpr int kSliderAt12 = 1022;
inline constexpr int kSliderAt34 = 1023;
inline constexpr int kSliderAp = 1024;
inline constexpr int kSliderFb = 1032;

// Group boxes
inline constexpr int kGroupTone = 1034;
inline constexpr int kGroupPhrase = 1035;
inline constexpr int kGroupTone2 = 1036;  // hidden
inline constexpr int kGroupParams = 1037;

// Static labels
inline constexpr int kLabelAa = 1040;
inline constexpr int kLabelAt34 = 1041;  // hidden
inline constexpr int kLabelAp = 1042;
inline constexpr int kLabelT0 = 1043;
inline constexpr int kLabelT1 = 1044;
inline constexpr int kLabelT2 = 1045;
inline constexpr int kLabelT3 = 1046;  // hidden
inline constexpr int kLabelT4 = 1047;  // hidden
inline constexpr int kLabelFb = 1048;
inline constexpr int kLabelAlpha = 1052;
inline constexpr int kLabelBeta = 1053;
inline constexpr int kLabelGamma = 1054;
inline constexpr int kLabelT0e = 1070;

// The pitch range dialog (view/pitch_range_dlg.h)
inline constexpr int kEditPitchMin = 1080;
inline constexpr int kEditPitchMax = 1081;
inline constexpr int kPitchRangeDefaults = 1082;

// System menu command of the About box.
inline constexpr int kAboutCommand = 16;

// Window timer of the playback cursor.
inline constexpr int kPlaybackTimer = 1;

}  // namespace editor::ids
