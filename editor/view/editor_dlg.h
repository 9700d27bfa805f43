// The main window of Pitchwright: four plot panels (waveform, F0 with the model, tone
// commands, phrase commands), the value boxes of the selected commands and the model,
// and the buttons of the file, extraction and resynthesis actions. It owns the document
// (parameter set, selection, dirty flags; core/editor_document.h), the F0 table, the
// recording and the panels for the life of the program, and keeps only what it shows of
// the document. Every change of the model ends in RefreshModel.
//
// The implementation is split by concern:
//   editor_dlg.cpp          construction, controls, initialisation, layout, paint, events
//   editor_dlg_refresh.cpp  RefreshModel, SetupAfterLoad and the shape builders
//   editor_dlg_values.cpp   value boxes, selection steps, add and delete, sliders
//   editor_dlg_mouse.cpp    mouse editing in the panels
//   editor_dlg_scroll.cpp   scroll bar, zoom and playback
//   editor_dlg_files.cpp    opening recordings and parameter files
//   editor_dlg_tools.cpp    Praat link, resynthesis and the automatic extraction
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "core/component_cache.h"
#include "core/editor_document.h"
#include "core/f0_table.h"
#include "core/model_params.h"
#include "core/plot_panel.h"
#include "io/editor_settings.h"
#include "io/praat_link.h"
#include "io/recording.h"
#include "io/speech_frame.h"
#include "view/auto_extract_dlg.h"
#include "view/dialog_base.h"
#include "view/sound_player.h"

class QPaintEvent;
class QResizeEvent;
class QMouseEvent;
class QShowEvent;
class QContextMenuEvent;
class QWheelEvent;
class QKeyEvent;
class QLabel;
class QPainter;

namespace editor {

// Key and button flags passed to the mouse handlers, as the classic window messages
// carry them.
inline constexpr unsigned kMkLButton = 0x0001;
inline constexpr unsigned kMkRButton = 0x0002;
inline constexpr unsigned kMkShift = 0x0004;
inline constexpr unsigned kMkControl = 0x0008;
inline constexpr unsigned kMkMButton = 0x0010;

// Scroll codes passed to OnHScroll and OnVScroll.
inline constexpr int kSbLineLeft = 0;
inline constexpr int kSbLineRight = 1;
inline constexpr int kSbPageLeft = 2;
inline constexpr int kSbPageRight = 3;
inline constexpr int kSbThumbPosition = 4;
inline constexpr int kSbThumbTrack = 5;
inline constexpr int kSbLeft = 6;
inline constexpr int kSbRight = 7;
inline constexpr int kSbEndScroll = 8;

class CEditorDlg : public CDialogBase {
  Q_OBJECT

 public:
  // Size of the dialog template in pixels (595 x 390 dialog units of an 8-point font).
  static constexpr int kTemplateWidth = 893;
  static constexpr int kTemplateHeight = 634;
  // The smallest client size at which no two controls overlap and every panel keeps its
  // plot; it fits the template size (what a bare X server gives the window).
  static constexpr int kMinWidth = 880;
  static constexpr int kMinHeight = 630;
  static constexpr const char* kCaption = "Pitchwright";
  static constexpr const char* kAboutText = "&About Pitchwright...";
  // Titles of the four panels, drawn in their top right corners.
  static constexpr const char* kWaveTitle = "Waveform";
  static constexpr const char* kF0Title = "F0 (Hz)";
  static constexpr const char* kToneTitle = "Accent commands";
  static constexpr const char* kPhraseTitle = "Phrase commands";

  // Value ranges of the hidden sliders, in this order.
  enum SliderRangeIndex {
    kRangeFb,
    kRangeAt34,
    kRangeAt12,
    kRangeAp,
    kRangeT4,
    kRangeT3,
    kRangeT2,
    kRangeT1,
    kRangeT0,
    kRangeCount
  };
  struct SliderRange {
    double upper = 0.0;
    double lower = 0.0;
  };

  explicit CEditorDlg(QWidget* parent = nullptr);
  ~CEditorDlg() override;

  // The dialog initialisation; runs once, before the window is first shown (also when
  // a test calls it itself).
  void OnInitDialog();
  bool Initialised() const { return m_initialised; }
  // Whether the initialisation makes the Praat link ready (on by default).
  void SetPraatAtStart(bool on) { m_praatAtStart = on; }

  // Places the panels and the visible controls for the current client size (laid out at
  // least at kMinWidth x kMinHeight).
  void LayoutControls();
  // The size message: the window's first one (as it is created) only clears the flag,
  // every later one lays out.
  void OnSize(int width, int height);
  // System-menu commands; 16 opens the About box.
  void OnSysCommand(int id);
  void ShowAbout();

  // The context menu's exports of the open recording's model (editor_dlg_export.cpp):
  // each asks for a file name (proposed beside the recording) and says what failed.
  // True when the file was written.
  static constexpr const char* kExportFigureText = "Export figure...";
  static constexpr const char* kExportTextGridText = "Export TextGrid...";
  static constexpr const char* kExportPitchTierText = "Export PitchTier...";
  bool ExportFigure();
  bool ExportTextGrid();
  bool ExportPitchTier();
  // The context menu's pitch range of the F0 analysis (editor_dlg_tools.cpp): the dialog
  // of view/pitch_range_dlg.h; an accepted change goes into the settings file (a failure
  // is told and keeps the old range). True when the range was kept.
  static constexpr const char* kPitchRangeText = "Pitch range...";
  bool OnPitchRange();

  // Part of the main refresh (editor_dlg_refresh.cpp).
  void RefreshModel();
  void SetupAfterLoad();
  // Shapes of all tone (8 points each) and phrase (3 points each) commands in list
  // order (ToneShapes, PhraseShapes of core/model_curves.h); return the number of points.
  int BuildToneShapes(std::vector<double>& x, std::vector<double>& y) const;
  int BuildPhraseShapes(std::vector<double>& x, std::vector<double>& y) const;

  // Value boxes, selection, add and delete, sliders (editor_dlg_values.cpp).
  void OnChangeT1();
  void OnChangeT0();
  void OnChangeT2();
  void OnChangeT3();
  void OnChangeT4();
  void OnChangeAp();
  void OnChangeAt12();
  void OnChangeAt34();
  void OnChangeFb();
  void OnChangeAlpha();
  void OnChangeBeta();
  void OnChangeGamma();
  void OnChangeT0e();
  void SelectTone();
  void SelectPhrase();
  void OnPrevTone();
  void OnNextTone();
  void OnPrevPhrase();
  void OnNextPhrase();
  void OnDeleteTone();
  void OnDeletePhrase();
  void OnAddTone();
  void OnAddPhrase();
  // Sets slider sliderId from value in [lower, upper]; direction > 0 horizontal.
  void ValueToSlider(double value, int sliderId, double lower, double upper, int direction);
  double SliderToValue(int sliderId, double lower, double upper, int direction) const;

  // Mouse editing (editor_dlg_mouse.cpp). flags: kMk* bits; point in client pixels.
  void OnLButtonDown(unsigned flags, QPoint point);
  void OnMouseMove(unsigned flags, QPoint point);
  void OnLButtonUp(unsigned flags, QPoint point);
  void OnLButtonDblClk(unsigned flags, QPoint point);
  void OnRButtonDown(unsigned flags, QPoint point);
  void ResetModel();

  // Scrolling, zoom and playback (editor_dlg_scroll.cpp). code: kSb*; sourceId: the
  // scroll bar or slider.
  void OnHScroll(int code, int position, int sourceId);
  void OnVScroll(int code, int position, int sourceId);
  void OnZoomIn();
  void OnZoomOut();
  void OnWholeRange();
  void UpdateThumb();
  // Time labels of the four panels for their visible windows: 1-2-5 steps whose labels
  // never overlap, in seconds.
  void UpdateTimeTicks();
  // Starts or stops the playback of m_wavPath with the moving cursor.
  void TogglePlayback();
  // Plays path from its beginning with the cursor running from time 0 (also used by
  // the resynthesis).
  void StartPlayback(const QString& path);
  // The sound output; Qt Multimedia's unless replaced (the dialog does not own it).
  void SetSoundPlayer(SoundPlayer* player);
  // Shades the time selection over the painted waveform and F0 panels.
  void DrawSelection(QPainter& painter) const;
  void DrawPanelTitles(QPainter& painter) const;
  // Draws the playback cursor over the painted panels.
  void DrawPlaybackCursor(QPainter& painter) const;
  // Puts the mouse pointer on a client point (onto a grabbed handle).
  void MovePointerTo(QPoint clientPoint);

  // Files (editor_dlg_files.cpp).
  void OnOpenWav();
  // Opens the recording at path as "Open Wav" does after its dialog.
  void OpenWavPath(const QString& path);
  // The same for a name as the file system spells it: any bytes, UTF-8 or not (a name
  // from the command line), never decoded and encoded again.
  void OpenWavFile(const std::string& path);
  // The open recording's name for the file system: the bytes it was opened with, or
  // m_wavPath in Qt's encoding of file names when that was set otherwise.
  std::string WavFile() const;
  void LoadRecording();
  void OnOpenPac();
  void OnSavePac();
  // Ctrl+S: Save PAC while its button is enabled.
  void OnSavePacKey();
  // Reads m_pacPath into the model and shows it ("Open PAC", "Auto Pac"); tells the
  // user about commands that did not fit and files that are no PAC file.
  void LoadPac();
  // Reads the recording's CSV parameter set (created empty where missing).
  void LoadCsvSet();

  // Saves the parameter set as "Save PAC" does; true only when the file was written.
  bool SavePac();
  // Asks "Save changes?" when the parameter set has unsaved changes. True when the
  // caller may go on: nothing to save, Discard, or Save with the file written.
  bool MayDiscardChanges();
  static constexpr const char* kSaveChangesQuestion = "Save changes?";

  // Undo and redo of the parameter set (editor_dlg_values.cpp): the boxes, sliders and
  // panels show the document again afterwards.
  void OnUndo();
  void OnRedo();
  // Loads the boxes and sliders from the document's selection and refreshes the model.
  void ShowDocument();
  // The window title: the recording (or the program name), with " *" while the parameter
  // set has unsaved changes.
  void UpdateTitle();
  // Removes the selected command of the panel last picked from (the Delete key).
  void OnDeleteSelected();
  // Zooms the time window by factor (< 1 in) about time anchorS, within the full range.
  void ZoomAbout(double anchorS, double factor);
  // Plays the time selection, or without one the visible time window of the recording, or
  // stops a playback (Space).
  void TogglePlayVisible();

  // The time selection (editor_dlg_selection.cpp): Shift+drag in the waveform or F0
  // panel makes it, a click there or Escape clears it; it is shaded in both panels and
  // its start, end and duration are shown in the selection text.
  bool HasSelection() const { return m_hasSelection; }
  double SelectionStartS() const { return std::min(m_selAnchorS, m_selEndS); }
  double SelectionEndS() const { return std::max(m_selAnchorS, m_selEndS); }
  // Selects [startS, endS] (either order) within the panels' full range.
  void SetSelection(double startS, double endS);
  void ClearSelection();
  // Shows the selection as the visible time window (Ctrl+E); nothing without one.
  void OnZoomToSelection();
  // "0.500 - 1.250 s (0.750 s)", shown in the label of this objectName.
  static QString SelectionText(double startS, double endS);
  static constexpr const char* kSelectionTextName = "selectionText";

  // Outside tools (editor_dlg_tools.cpp).
  void OnSaveWav();
  void OnReSynthesis();
  void OnAutoPac();
  // Makes the Praat link ready (may ask where Praat is).
  void EnsurePraat();
  // Runs a request of the Praat link on a thread of its own with the busy box of
  // busy_run.h (Cancel stops the link's wait) and returns its outcome; the window takes
  // no input meanwhile.
  bool RunPraat(const QString& text, const std::function<bool()>& request);
  // Has Praat write the recording's Pitch file (opening a recording without one).
  void RequestPitch(const QString& wavPath);
  // What opening a recording needs of Praat: EnsurePraat and RequestPitch of this window.
  RecordingServices PraatServices();

  // Read access for tests and snapshots.
  const EditorDocument& Document() const { return m_doc; }
  const ModelParams& Params() const { return m_doc.params; }
  const CPlotPanel& WavePanel() const { return m_wavePanel; }
  const CPlotPanel& F0Panel() const { return m_f0Panel; }
  const CPlotPanel& TonePanel() const { return m_tonePanel; }
  const CPlotPanel& PhrasePanel() const { return m_phrasePanel; }

 protected:
  void DoDataExchange(DataExchange& dx) override;
  void OnTimer(int id) override;

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  // Escape clears a time selection before it closes the window.
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Exit and Escape (also the close box) ask about unsaved changes first.
  void OnOK() override;
  void OnCancel() override;

 public:
  // ---- state (public so that the handlers of each concern and their tests reach it) ----
  EditorSettings m_settings;

  double m_T1 = 0.0;
  double m_T0 = 0.0;
  double m_T2 = 0.0;
  double m_T3 = 0.0;
  double m_T4 = 0.0;
  double m_Ap = 0.0;
  double m_At12 = 0.0;
  double m_At34 = 0.0;
  double m_Fb = 0.0;
  double m_alpha = 0.0;
  double m_beta = 0.0;
  double m_gamma = 0.0;
  double m_T0e = 0.0;
  QString m_rmsText;
  QString m_cursorTimeText;
  QString m_cursorFreqText;

  std::array<SliderRange, kRangeCount> m_sliderRange{};
  int m_scrollMin = 0;
  int m_scrollMax = 200;

  // The document, and the names the handlers and the tests know its state by.
  EditorDocument m_doc;
  ModelParams& m_params = m_doc.params;
  int& m_selPhrase = m_doc.selPhrase;
  int& m_selTone = m_doc.selTone;
  int& m_modelDirty = m_doc.modelDirty;
  // The components of the last refresh, so that a drag step recomputes only the
  // responses of the commands it moves.
  ComponentCache m_componentCache;

  QString m_paramCsvPath;
  QString m_phraseCsvPath;
  QString m_toneCsvPath;
  QString m_pacPath;

  CPlotPanel m_f0Panel;
  CPlotPanel m_wavePanel;
  CPlotPanel m_tonePanel;
  CPlotPanel m_phrasePanel;

  F0Table m_f0Table;
  CSpeechFrame m_speech;

  QString m_wavPath;  // for the dialogs and the title; WavFile() for the file system
  std::string m_wavFile;
  QString m_wavDir;
  QString m_wavTitle;

  int m_selectionOnly = 0;  // the next refresh redraws only the selection shapes
  int m_dragBaseline = 0;
  int m_dragHandle = 0;
  QPoint m_mouseDown;
  int m_handle = -1;
  int m_labelsLoaded = 0;
  int m_f0FromFile = 0;
  int m_playing = 0;
  std::int64_t m_playStart = 0;

  // Outside tools (editor_dlg_tools.cpp): the link to Praat and the settings of "Auto
  // Pac", kept from run to run. The settings dialog has no parent, so that its control
  // IDs (1060, 1061 among them) stay out of the main window's tree of controls.
  PraatLink m_praat;
  CAutoExtractDlg m_autoDlg;
  QString m_titleBase = kCaption;   // the title without the unsaved-changes mark
  bool m_lastPickedPhrase = false;  // the Delete key removes a phrase command
  int m_cursorX = 0;                // x pixel of the playback cursor last drawn
  bool m_cursorShown = false;       // the cursor line is on the screen
  bool m_hasSelection = false;      // a time selection is shown
  bool m_selecting = false;         // a Shift+drag is making it
  double m_selAnchorS = 0.0;        // where the drag began
  double m_selEndS = 0.0;           // where it is now
  QLabel* m_selectionText = nullptr;

 private:
  void CreateControls();
  // LoadRecording's work; false (message shown, nothing changed) when the WAV cannot
  // be read.
  bool LoadRecordingFiles();
  void ConnectControls();
  // Rectangle of a panel for QWidget::update (right and bottom exclusive).
  static QRect ToQRect(const PixelRect& r);
  void InvalidatePanel(const CPlotPanel& panel);
  // The four panels in the order they are zoomed and scrolled.
  std::array<CPlotPanel*, 4> TimePanels();
  // Client pixels of the cursor line at column x.
  QRect CursorColumn(int x) const;

  QTemporaryDir m_excerptDir;  // the visible window as a WAV file of its own (Space)
  QtSoundPlayer m_qtSound;
  SoundPlayer* m_sound = &m_qtSound;

  bool m_initialised = false;
  bool m_praatAtStart = true;
  bool m_firstSize = true;  // no size message seen yet by this window
};

}  // namespace editor
