// Construction, controls, initialisation, layout, painting and the routing of window
// events of the main window.
#include "view/editor_dlg.h"

#include <QAbstractSlider>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QSlider>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

#include "core/scroll_maths.h"
#include "view/about_dlg.h"
#include "view/editor_ids.h"
#include "view/qt_plot_canvas.h"
#include "view/value_edit.h"

// Q_INIT_RESOURCE declares a function outside the current scope, so Qt requires it to be used at
// global level. That is why this small wrapper stands before the namespace and the constructor
// calls it. The call also keeps the linker from dropping the resource data when it sits in a
// static library.
static void InitEditorResources() { Q_INIT_RESOURCE(pitchwright); }

namespace editor {

namespace {

// Widths of the labels in the groups under the panels: "T0e", and the longer "gamma".
constexpr int kGroupLabelWidth = 22;
constexpr int kParamLabelWidth = 32;

// One wheel step halves the visible time window.
constexpr double kWheelZoomIn = 0.5;

// Position ranges of the hidden sliders.
constexpr int kTimeSliderMax = 2000;
constexpr int kValueSliderMax = 100;

// The scroll code of a slider or scroll bar action.
int ScrollCode(int action) {
  // The left and right codes serve vertical sliders as well, because OnHScroll and OnVScroll
  // receive the same set. SliderNoAction, or an action not listed, becomes kSbEndScroll. The end
  // of a drag is no action in Qt, so ConnectControls sends kSbThumbPosition from sliderReleased
  // instead.
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      return kSbLineLeft;
    case QAbstractSlider::SliderSingleStepAdd:
      return kSbLineRight;
    case QAbstractSlider::SliderPageStepSub:
      return kSbPageLeft;
    case QAbstractSlider::SliderPageStepAdd:
      return kSbPageRight;
    case QAbstractSlider::SliderToMinimum:
      return kSbLeft;
    case QAbstractSlider::SliderToMaximum:
      return kSbRight;
    case QAbstractSlider::SliderMove:
      return kSbThumbTrack;
    default:
      return kSbEndScroll;
  }
}

// Packs the buttons still held and the modifiers into one word, so a left press with Shift gives
// kMkLButton | kMkShift. Qt leaves the button just let go out of buttons(), so on a release
// OnLButtonUp gets flags without kMkLButton.
unsigned MouseFlags(const QMouseEvent* event) {
  unsigned flags = 0;
  if (event->buttons() & Qt::LeftButton) flags |= kMkLButton;
  if (event->buttons() & Qt::RightButton) flags |= kMkRButton;
  if (event->buttons() & Qt::MiddleButton) flags |= kMkMButton;
  if (event->modifiers() & Qt::ShiftModifier) flags |= kMkShift;
  if (event->modifiers() & Qt::ControlModifier) flags |= kMkControl;
  return flags;
}

}  // namespace

// Builds the window in a fixed order: resources, window properties and font first, then the
// controls, then their connections, which look the controls up by ID and so need them to exist.
// Settings, slider ranges and the first layout wait for OnInitDialog, which runs on the first
// show.
CEditorDlg::CEditorDlg(QWidget* parent) : CDialogBase(parent) {
  InitEditorResources();
  setWindowTitle(kCaption);
  // This replaces the whole flag set. Qt::Window keeps the dialog a top-level window even when it
  // has a parent.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(false);
  // Without tracking, Qt sends move events only while a button is held, and OnMouseMove would miss
  // plain hovering.
  setMouseTracking(true);
  setMinimumSize(kMinWidth, kMinHeight);
  // The template's 8-point dialog font: 11 pixels at 96 dots per inch.
  QFont dialogFont("Arial");
  dialogFont.setPixelSize(11);
  // The stretch is a percentage: 82 asks for glyphs at 82 % of the normal width. The fixed label
  // widths and boxes in LayoutControls leave little room for a wider font.
  dialogFont.setStretch(82);
  setFont(dialogFont);
  CreateControls();
  ConnectControls();
  resize(kTemplateWidth, kTemplateHeight);
  // The window gets its template size as it is created: its first size message.
  OnSize(kTemplateWidth, kTemplateHeight);
}

CEditorDlg::~CEditorDlg() = default;

// Creates each control through AddControl, which ties it to its ID; the rest of the class reaches
// it by that ID with Button, Edit, Slider or Control. Creation order decides more than stacking:
// Qt's default Tab order follows it too. Nothing gets a position here, as LayoutControls does
// that.
void CEditorDlg::CreateControls() {
  auto button = [this](int id, const char* caption) {
    return AddControl(id, new QPushButton(QString::fromUtf8(caption), this));
  };
  auto valueEdit = [this](int id, int decimals) {
    QLineEdit* e = AddControl(id, new CValueEdit(decimals, this));
    // The window's undo keys reach the document, not the box's own typing history.
    e->installEventFilter(this);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
  };
  // The three readout boxes made with this are plain line edits without the event filter, so they
  // keep their own undo keys.
  auto textEdit = [this](int id) { return AddControl(id, new QLineEdit(this)); };
  auto label = [this](int id, const char* caption, bool right) {
    QLabel* l = AddControl(id, new QLabel(QString::fromUtf8(caption), this));
    l->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return l;
  };
  auto group = [this](int id, const char* caption) {
    return AddControl(id, new QGroupBox(QString::fromUtf8(caption), this));
  };
  auto slider = [this](int id, Qt::Orientation orientation) {
    QSlider* s = AddControl(id, new QSlider(orientation, this));
    s->setTickPosition(QSlider::NoTicks);
    // Position 0 at the top, as on a classic vertical trackbar.
    if (orientation == Qt::Vertical) s->setInvertedAppearance(true);
    s->setAccessibleName(orientation == Qt::Vertical ? "Slider2" : "Slider1");
    // The sliders stay hidden but are fully live: ConnectControls wires their scroll messages and
    // OnInitDialog gives them ranges.
    s->hide();
    return s;
  };

  // In the order of the dialog template, so that later controls lie on top.
  button(ids::kOpenWav, "Open Wav")->setDefault(true);
  button(ids::kSaveWav, "Save Wav");
  button(ids::kOpenPac, "Open PAC");
  button(ids::kSavePac, "Save PAC");
  button(ids::kReSynthesis, "ReSynthesis");
  button(ids::kAutoPac, "Auto Pac");
  valueEdit(ids::kEditFb, kHertzDecimals);
  label(ids::kLabelFb, "Fb", false);
  // A child hidden explicitly before its window is shown stays hidden when the window appears. The
  // hidden controls still exist under their IDs, so ConnectControls and DoDataExchange can use
  // them like the visible ones.
  button(ids::kAddTone, "Add")->hide();
  button(ids::kPrevTone, "<");
  button(ids::kNextTone, ">");
  button(ids::kDeleteTone, "Delete");
  button(ids::kAddPhrase, "Add")->hide();
  button(ids::kPrevPhrase, "<");
  button(ids::kNextPhrase, ">");
  button(ids::kDeletePhrase, "Delete");
  button(ids::kZoomOut, "-");
  button(ids::kWholeRange, "=");
  button(ids::kZoomIn, "+");
  AddControl(ids::kTimeScroll, new QScrollBar(Qt::Horizontal, this));
  group(ids::kGroupTone, " Tone command ");
  label(ids::kLabelAa, "Aa", true);
  // The box labelled "Aa" goes by the ID kEditAt12 and is exchanged with m_At12.
  valueEdit(ids::kEditAt12, kAmplitudeDecimals);
  label(ids::kLabelT1, "T1", false);
  valueEdit(ids::kEditT1, kSecondsDecimals);
  label(ids::kLabelT2, "T2", false);
  valueEdit(ids::kEditT2, kSecondsDecimals);
  group(ids::kGroupTone2, " Tone command (Second command) ")->hide();
  label(ids::kLabelAt34, "At34", true)->hide();
  valueEdit(ids::kEditAt34, kAmplitudeDecimals)->hide();
  label(ids::kLabelT3, "T3", false)->hide();
  valueEdit(ids::kEditT3, kSecondsDecimals)->hide();
  label(ids::kLabelT4, "T4", false)->hide();
  valueEdit(ids::kEditT4, kSecondsDecimals)->hide();
  group(ids::kGroupPhrase, " Phrase command ");
  label(ids::kLabelAp, "Ap", true);
  valueEdit(ids::kEditAp, kAmplitudeDecimals);
  label(ids::kLabelT0, "T0", false);
  valueEdit(ids::kEditT0, kSecondsDecimals);
  label(ids::kLabelT0e, "T0e", false);
  valueEdit(ids::kEditT0e, kSecondsDecimals);
  group(ids::kGroupParams, " Parameters ");
  label(ids::kLabelAlpha, "alpha", true);
  valueEdit(ids::kEditAlpha, kAsTyped);
  label(ids::kLabelBeta, "beta", true);
  valueEdit(ids::kEditBeta, kAsTyped);
  label(ids::kLabelGamma, "gamma", true);
  valueEdit(ids::kEditGamma, kAsTyped);
  textEdit(ids::kEditCursorTime);
  textEdit(ids::kEditCursorFreq);
  textEdit(ids::kEditRms);
  // The selection text is no control of the dialog's own and so has no ID.
  m_selectionText = new QLabel(this);
  // As Control(id) cannot find this label, LayoutControls places it through the member, and
  // outside code can look it up by this object name.
  m_selectionText->setObjectName(kSelectionTextName);
  m_selectionText->hide();
  slider(ids::kSliderFb, Qt::Vertical);
  slider(ids::kSliderT1, Qt::Horizontal);
  slider(ids::kSliderT2, Qt::Horizontal);
  slider(ids::kSliderT3, Qt::Horizontal);
  slider(ids::kSliderT4, Qt::Horizontal);
  slider(ids::kSliderT0, Qt::Horizontal);
  slider(ids::kSliderAt12, Qt::Vertical);
  slider(ids::kSliderAt34, Qt::Vertical);
  slider(ids::kSliderAp, Qt::Vertical);
  button(ids::kExit, "Exit");
}

// Wires the controls to member handlers by means of tables of IDs and member pointers. It must run
// after CreateControls, and once only, since a second run would connect each signal twice and call
// the handlers double.
void CEditorDlg::ConnectControls() {
  struct Click {
    int id;
    void (CEditorDlg::*handler)();
  };
  const Click clicks[] = {
      {ids::kOpenWav, &CEditorDlg::OnOpenWav},
      {ids::kSaveWav, &CEditorDlg::OnSaveWav},
      {ids::kOpenPac, &CEditorDlg::OnOpenPac},
      {ids::kSavePac, &CEditorDlg::OnSavePac},
      {ids::kReSynthesis, &CEditorDlg::OnReSynthesis},
      {ids::kAutoPac, &CEditorDlg::OnAutoPac},
      {ids::kZoomIn, &CEditorDlg::OnZoomIn},
      {ids::kZoomOut, &CEditorDlg::OnZoomOut},
      {ids::kWholeRange, &CEditorDlg::OnWholeRange},
      {ids::kNextPhrase, &CEditorDlg::OnNextPhrase},
      {ids::kPrevPhrase, &CEditorDlg::OnPrevPhrase},
      {ids::kNextTone, &CEditorDlg::OnNextTone},
      {ids::kPrevTone, &CEditorDlg::OnPrevTone},
      {ids::kAddTone, &CEditorDlg::OnAddTone},
      {ids::kAddPhrase, &CEditorDlg::OnAddPhrase},
      {ids::kDeleteTone, &CEditorDlg::OnDeleteTone},
      {ids::kDeletePhrase, &CEditorDlg::OnDeletePhrase},
      {ids::kExit, &CEditorDlg::OnOK},
  };
  for (const Click& c : clicks) {
    // clicked() carries a bool that the handlers do not take; Qt drops surplus signal arguments.
    connect(Button(c.id), &QPushButton::clicked, this, c.handler);
  }

  const Click changes[] = {
      {ids::kEditT1, &CEditorDlg::OnChangeT1},     {ids::kEditT0, &CEditorDlg::OnChangeT0},
      {ids::kEditT2, &CEditorDlg::OnChangeT2},     {ids::kEditT3, &CEditorDlg::OnChangeT3},
      {ids::kEditT4, &CEditorDlg::OnChangeT4},     {ids::kEditAp, &CEditorDlg::OnChangeAp},
      {ids::kEditAt12, &CEditorDlg::OnChangeAt12}, {ids::kEditAt34, &CEditorDlg::OnChangeAt34},
      {ids::kEditFb, &CEditorDlg::OnChangeFb},     {ids::kEditAlpha, &CEditorDlg::OnChangeAlpha},
      {ids::kEditBeta, &CEditorDlg::OnChangeBeta}, {ids::kEditGamma, &CEditorDlg::OnChangeGamma},
      {ids::kEditT0e, &CEditorDlg::OnChangeT0e},
  };
  for (const Click& c : changes) {
    // textChanged fires for text set by the program as well as for typing. A handler can therefore
    // run while code writes into its box, unless the signals are blocked at that time.
    connect(Edit(c.id), &QLineEdit::textChanged, this, c.handler);
  }

  // Scroll bar and sliders: each action becomes a scroll message with its code and the
  // position it moves to. The handler reads the old position from value() and sets
  // the new one with setSliderPosition().
  auto scrollMessages = [this](QAbstractSlider* s, int id) {
    // The orientation does not change later, so it is read once and captured by value in both
    // lambdas.
    const bool horizontal = s->orientation() == Qt::Horizontal;
    // Qt emits actionTriggered after it has moved sliderPosition() but before value() follows.
    // With a single step of 1 and the bar at 40, a click on the right arrow arrives as
    // kSbLineRight with position 41 while value() is still 40. After the handler returns, Qt sets
    // value() to whatever slider position the handler left.
    connect(s, &QAbstractSlider::actionTriggered, this, [this, s, id, horizontal](int action) {
      const int code = ScrollCode(action);
      if (horizontal) {
        OnHScroll(code, s->sliderPosition(), id);
      } else {
        OnVScroll(code, s->sliderPosition(), id);
      }
    });
    // A drag thus gives a run of kSbThumbTrack messages and closes with one kSbThumbPosition,
    // which lets a handler tell the final position from those on the way.
    connect(s, &QAbstractSlider::sliderReleased, this, [this, s, id, horizontal] {
      if (horizontal) {
        OnHScroll(kSbThumbPosition, s->sliderPosition(), id);
      } else {
        OnVScroll(kSbThumbPosition, s->sliderPosition(), id);
      }
    });
  };
  scrollMessages(ScrollBar(ids::kTimeScroll), ids::kTimeScroll);
  for (int id : {ids::kSliderT0, ids::kSliderT1, ids::kSliderT2, ids::kSliderT3, ids::kSliderT4,
                 ids::kSliderAp, ids::kSliderAt12, ids::kSliderAt34, ids::kSliderFb}) {
    scrollMessages(Slider(id), id);
  }

  // Linux window managers have no system menu to extend: the About box is on F1 and
  // in the context menu of the window.
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, [this] { OnSysCommand(ids::kAboutCommand); });

  struct Key {
    QKeySequence keys;
    void (CEditorDlg::*handler)();
  };
  const Key keys[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_Z), &CEditorDlg::OnUndo},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &CEditorDlg::OnRedo},
      {QKeySequence(Qt::CTRL | Qt::Key_Y), &CEditorDlg::OnRedo},
      {QKeySequence(Qt::CTRL | Qt::Key_S), &CEditorDlg::OnSavePacKey},
      {QKeySequence(Qt::Key_Delete), &CEditorDlg::OnDeleteSelected},
      {QKeySequence(Qt::Key_Plus), &CEditorDlg::OnZoomIn},
      {QKeySequence(Qt::Key_Minus), &CEditorDlg::OnZoomOut},
      {QKeySequence(Qt::Key_Equal), &CEditorDlg::OnWholeRange},
      {QKeySequence(Qt::Key_Space), &CEditorDlg::TogglePlayVisible},
      {QKeySequence(Qt::CTRL | Qt::Key_E), &CEditorDlg::OnZoomToSelection},
  };
  for (const Key& k : keys) {
    // The shortcuts act while this window is active. A focused QLineEdit claims plain typing keys
    // such as minus, space and Delete by accepting the ShortcutOverride event, so they edit the
    // text there and do not zoom, play or delete. A focused push button makes no such claim, so
    // Space plays rather than presses it.
    auto* shortcut = new QShortcut(k.keys, this);
    connect(shortcut, &QShortcut::activated, this, k.handler);
  }
}

void CEditorDlg::OnSavePacKey() {
  // The key does what the button does, and only when the button is there to press.
  if (Button(ids::kSavePac)->isEnabled()) SavePac();
}

// Qt offers a key to the focused widget as ShortcutOverride before it looks for shortcuts, and a
// line edit would accept the undo keys for itself. Returning true keeps the event from the box.
// The filter is installed on the value boxes alone; other events go on to the base class.
bool CEditorDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // The cast relies on Qt delivering ShortcutOverride as a QKeyEvent, so the type test has to
    // come first.
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeyCombination combo = key->keyCombination();
    const bool undoKey = combo == (Qt::CTRL | Qt::Key_Z) || combo == (Qt::CTRL | Qt::Key_Y) ||
                         combo == (Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    // Left unaccepted, the key goes to the window's shortcut.
    if (undoKey) return true;
  }
  return CDialogBase::eventFilter(watched, event);
}

// Reads the boxes into the members first, so a failed read keeps the window open before any
// question about unsaved changes is put. Only when both steps agree does the dialog close as
// accepted.
void CEditorDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (!MayDiscardChanges()) return;
  CloseAccepted();
}

// Leaves out the reading of the boxes, so text that cannot be read does not stop the window from
// being cancelled.
void CEditorDlg::OnCancel() {
  if (!MayDiscardChanges()) return;
  CloseRejected();
}

void CEditorDlg::OnInitDialog() {
  // showEvent calls this every time, and a window can be shown repeatedly, for example after being
  // minimised. The flag is set before the work starts, so a show event that arrives in the middle
  // of it returns here as well.
  if (m_initialised) return;
  m_initialised = true;
  // 1. Controls exist; the value members are shown.
  UpdateData(false);
  // 2. The About entry goes to F1 and the context menu (ConnectControls).
  // 3. The window icon.
  setWindowIcon(QIcon(":/pitchwright/pitchwright.png"));
  // 4. Settings.
  m_settings.ReadSettings();
  m_pacPath.clear();
  // 5. File buttons.
  Button(ids::kOpenWav)->setEnabled(true);
  Button(ids::kSaveWav)->setEnabled(true);
  Button(ids::kOpenPac)->setEnabled(m_settings.bUsePACFormat != 0);
  Button(ids::kSavePac)->setEnabled(m_settings.bUsePACFormat != 0);
  // 6. Time scroll bar.
  m_scrollMin = 0;
  m_scrollMax = 200;
  QScrollBar* scroll = ScrollBar(ids::kTimeScroll);
  scroll->setRange(m_scrollMin, m_scrollMax);
  scroll->setSingleStep(1);
  // The page step is a tenth of the range: (200 - 0) / 10 = 20. Qt also derives the length of the
  // thumb from it, here 20 / (200 + 20), about a eleventh of the groove.
  scroll->setPageStep((m_scrollMax - m_scrollMin) / 10);
  scroll->setValue(0);
  // 7. No recording, no selection.
  m_wavPath.clear();
  m_wavFile.clear();
  m_selPhrase = 0;
  m_selTone = 0;
  // 8. Slider ranges.
  for (int id : {ids::kSliderT0, ids::kSliderT1, ids::kSliderT2, ids::kSliderT3, ids::kSliderT4}) {
    Slider(id)->setRange(0, kTimeSliderMax);
  }
  for (int id : {ids::kSliderAp, ids::kSliderAt12, ids::kSliderAt34, ids::kSliderFb}) {
    Slider(id)->setRange(0, kValueSliderMax);
  }
  // 9.
  LayoutControls();
  // 10.
  m_f0Panel.segmentLabels.shown = false;
  m_dragBaseline = 0;
  m_dragHandle = 0;
  m_playing = 0;
  // 11.
  Button(ids::kAutoPac)->setEnabled(false);
  Button(ids::kReSynthesis)->setEnabled(false);
  // 12.
  m_selectionOnly = 0;
  m_handle = -1;
  m_modelDirty = 0;
  // 13. Opens maximised.
  setWindowState(windowState() | Qt::WindowMaximized);
  // 14. (A snapshot of the empty window needs no Praat.)
  if (m_praatAtStart) EnsurePraat();
  // 15. Focus to the first control.
  Button(ids::kOpenWav)->setFocus();
}

// One list serves both directions: UpdateData(true) moves the boxes into the members and
// UpdateData(false) the members into the boxes. A new value box needs a line here or its member
// and its text drift apart. The three readouts are exchanged as text, so they need not hold a
// number.
void CEditorDlg::DoDataExchange(DataExchange& dx) {
  dx.Double(ids::kEditT1, m_T1);
  dx.Double(ids::kEditT0, m_T0);
  dx.Double(ids::kEditT2, m_T2);
  dx.Double(ids::kEditT3, m_T3);
  dx.Double(ids::kEditT4, m_T4);
  dx.Double(ids::kEditAp, m_Ap);
  dx.Double(ids::kEditAt12, m_At12);
  dx.Double(ids::kEditAt34, m_At34);
  dx.Double(ids::kEditFb, m_Fb);
  dx.Double(ids::kEditAlpha, m_alpha);
  dx.Double(ids::kEditBeta, m_beta);
  dx.Double(ids::kEditGamma, m_gamma);
  dx.Double(ids::kEditT0e, m_T0e);
  dx.Text(ids::kEditRms, m_rmsText);
  dx.Text(ids::kEditCursorTime, m_cursorTimeText);
  dx.Text(ids::kEditCursorFreq, m_cursorFreqText);
}

// ---- layout ----

void CEditorDlg::LayoutControls() {
  // Below the minimum size the layout stops shrinking and is cut off at the window's edge, which
  // keeps the widths and heights computed below from turning negative.
  const int W = std::max(width(), kMinWidth);
  const int H = std::max(height(), kMinHeight);
  struct Place {
    int id, left, top, width, height;
  };
  // The column of buttons right of the panels: the file buttons and the model's Fb
  // above the tone panel, each panel's command buttons beside it, the zoom beside the
  // scroll bar and Exit in the corner.
  const int column = W - 86;
  // clang-format off
  const Place places[] = {
      {ids::kOpenWav, column, 10, 70, 30},
      {ids::kSaveWav, column, 44, 70, 30},
      {ids::kOpenPac, column, 84, 70, 30},
      {ids::kSavePac, column, 118, 70, 30},
      {ids::kAutoPac, column, 152, 70, 30},
      {ids::kLabelFb, column, 186, 30, 18},
      {ids::kEditFb, column, 204, 70, 20},
      {ids::kReSynthesis, W - 90, 232, 80, 30},
      {ids::kEditCursorTime, 13, H - 377, 60, 15},
      {ids::kEditCursorFreq, 76, H - 377, 60, 15},
      {ids::kEditRms, W - 163, H - 377, 60, 15},
      {ids::kDeleteTone, column, H - 351, 70, 30},
      {ids::kPrevTone, column, H - 311, 20, 20},
      {ids::kNextTone, W - 36, H - 311, 20, 20},
      {ids::kDeletePhrase, column, H - 212, 70, 30},
      {ids::kPrevPhrase, column, H - 172, 20, 20},
      {ids::kNextPhrase, W - 36, H - 172, 20, 20},
      {ids::kTimeScroll, 10, H - 82, W - 110, 15},
      {ids::kZoomOut, column, H - 82, 20, 20},
      {ids::kWholeRange, W - 61, H - 82, 20, 20},
      {ids::kZoomIn, W - 36, H - 82, 20, 20},
      {ids::kExit, W - 40, H - 40, 30, 30},
  };
  // clang-format on
  for (const Place& p : places) {
    // Control fetches by ID, so each ID in the table must have been created in CreateControls.
    Control(p.id)->setGeometry(p.left, p.top, p.width, p.height);
  }
  // Between the cursor readouts and the RMS box.
  m_selectionText->setGeometry(140, H - 377, 240, 15);

  // The three groups share the width under the panels; each holds three label and box
  // pairs of equal width.
  struct Group {
    int id;
    int labelWidth;
    std::array<std::array<int, 2>, 3> pairs;  // label and box IDs
  };
  const Group groups[] = {
      {ids::kGroupTone,
       kGroupLabelWidth,
       {{{ids::kLabelAa, ids::kEditAt12},
         {ids::kLabelT1, ids::kEditT1},
         {ids::kLabelT2, ids::kEditT2}}}},
      {ids::kGroupPhrase,
       kGroupLabelWidth,
       {{{ids::kLabelAp, ids::kEditAp},
         {ids::kLabelT0, ids::kEditT0},
         {ids::kLabelT0e, ids::kEditT0e}}}},
      {ids::kGroupParams,
       kParamLabelWidth,
       {{{ids::kLabelAlpha, ids::kEditAlpha},
         {ids::kLabelBeta, ids::kEditBeta},
         {ids::kLabelGamma, ids::kEditGamma}}}},
  };
  constexpr int kGroupGap = 10;
  constexpr int kInner = 5;  // group frame to its first label and after its last box
  // Takes the panels' width less two gaps, in three parts. For W = 1000 that is (1000 - 110 - 20)
  // / 3 = 290, giving groups at 10, 310 and 610, the last ending at 900 with the panels. The
  // division drops any remainder, so the row may end up to 2 pixels short.
  const int groupWidth = (W - 110 - 2 * kGroupGap) / 3;
  const int pairWidth = (groupWidth - 2 * kInner) / 3;
  int left = 10;
  for (const Group& g : groups) {
    Control(g.id)->setGeometry(left, H - 62, groupWidth, 60);
    int x = left + kInner;
    for (const auto& [labelId, editId] : g.pairs) {
      Control(labelId)->setGeometry(x, H - 37, g.labelWidth, 20);
      // The box starts 2 pixels after its label and leaves 4 before the next pair. A group of 290
      // has pairs of (290 - 10) / 3 = 93, so a box is 93 - 22 - 6 = 65 wide, or 55 beside the
      // wider parameter labels.
      Control(editId)->setGeometry(x + g.labelWidth + 2, H - 37, pairWidth - g.labelWidth - 6, 20);
      x += pairWidth;
    }
    left += groupWidth + kGroupGap;
  }

  // The rectangles are left, top, right, bottom. The wave panel keeps its place at the top, and
  // the tone and phrase panels stay 140 high at the bottom, so the F0 panel takes up all change in
  // height. Neighbours overlap by one pixel (130 against 129, H - 360 against H - 361), which
  // makes their borders fall together.
  m_wavePanel.SetOuterRect(PixelRect{10, 10, W - 100, 130});
  m_f0Panel.SetOuterRect(PixelRect{10, 129, W - 100, H - 360});
  m_tonePanel.SetOuterRect(PixelRect{10, H - 361, W - 100, H - 221});
  m_phrasePanel.SetOuterRect(PixelRect{10, H - 222, W - 100, H - 82});
  update();
}

void CEditorDlg::OnSize(int, int) {
  // The constructor's own call uses up this flag, so the first real resize event already lays the
  // controls out. The arguments are not needed, since LayoutControls reads the current size
  // itself.
  if (m_firstSize) {
    m_firstSize = false;
    return;
  }
  LayoutControls();
}

void CEditorDlg::resizeEvent(QResizeEvent* event) {
  CDialogBase::resizeEvent(event);
  OnSize(event->size().width(), event->size().height());
}

void CEditorDlg::showEvent(QShowEvent* event) {
  // Initialisation goes before the base class, so that the ranges, texts and layout are in place
  // before the first paint.
  OnInitDialog();
  CDialogBase::showEvent(event);
}

// ---- painting ----

QRect CEditorDlg::ToQRect(const PixelRect& r) {
  return QRect(r.left, r.top, r.Width(), r.Height());
}

// Only schedules a repaint; paintEvent does the drawing later. As neighbouring panels overlap, the
// region also touches the panel next to it, whose Paint then runs too.
void CEditorDlg::InvalidatePanel(const CPlotPanel& panel) { update(ToQRect(panel.OuterRect())); }

// Paints from back to front: the panels, then the selection, the titles and the playback cursor
// over them. A minimised window gets its icon alone.
void CEditorDlg::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (isMinimized()) {
    const QIcon icon = windowIcon();
    const int size = style()->pixelMetric(QStyle::PM_LargeIconSize);
    const QRect client = rect();
    // Adding 1 before halving rounds the margin up: a client width of 101 and an icon of 32 give
    // (101 - 32 + 1) / 2 = 35.
    painter.fillRect(client, palette().window());
    icon.paint(&painter, (client.width() - size + 1) / 2, (client.height() - size + 1) / 2, size,
               size);
    return;
  }
  {
    QPainterCanvas canvas(painter);  // draws its last lines as it goes
    // Panels outside the region to repaint are left as they are on the screen.
    for (CPlotPanel* panel : {&m_wavePanel, &m_f0Panel, &m_tonePanel, &m_phrasePanel}) {
      if (event->region().intersects(ToQRect(panel->OuterRect()))) panel->Paint(canvas);
    }
  }
  // The inner block has ended by now, so the canvas has been destroyed and has drawn its last
  // lines. Were it still alive, those lines would land on top of the overlays.
  DrawSelection(painter);
  DrawPanelTitles(painter);
  DrawPlaybackCursor(painter);
}

void CEditorDlg::DrawPanelTitles(QPainter& painter) const {
  QFont font = painter.font();
  font.setPointSizeF(font.pointSizeF() * 0.85);
  painter.setFont(font);
  // The pen is not restored on return, so DrawPlaybackCursor, which paintEvent calls next, starts
  // with it.
  painter.setPen(palette().color(QPalette::PlaceholderText));
  const QFontMetrics metrics(font);
  const std::pair<const CPlotPanel*, const char*> panels[] = {{&m_wavePanel, kWaveTitle},
                                                              {&m_f0Panel, kF0Title},
                                                              {&m_tonePanel, kToneTitle},
                                                              {&m_phrasePanel, kPhraseTitle}};
  for (const auto& [panel, title] : panels) {
    const PixelRect& plot = panel->PlotRect();
    // Inside the plot's top right corner, clear of the value labels on the left and the
    // time labels below.
    const QString text = QString::fromUtf8(title);
    const int x = plot.right - metrics.horizontalAdvance(text) - 4;
    // A title is left out when it would not fit the plot's width, or when the plot is lower than
    // two lines of text: at a line height of 14, anything under 28 pixels.
    if (x <= plot.left || plot.Height() < 2 * metrics.height()) continue;
    // drawText takes the baseline, not the top of the text; adding the ascent puts the top 2
    // pixels below the plot's edge.
    painter.drawText(x, plot.top + metrics.ascent() + 2, text);
  }
}

// ---- mouse routing ----

void CEditorDlg::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    OnLButtonDown(MouseFlags(event), p);
  } else if (event->button() == Qt::RightButton) {
    OnRButtonDown(MouseFlags(event), p);
  } else {
    CDialogBase::mousePressEvent(event);
  }
}

void CEditorDlg::mouseMoveEvent(QMouseEvent* event) {
  // While a button is held Qt keeps sending moves to this window, so the point can lie outside it,
  // even at negative coordinates.
  OnMouseMove(MouseFlags(event), event->position().toPoint());
}

void CEditorDlg::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    OnLButtonUp(MouseFlags(event), event->position().toPoint());
  } else {
    CDialogBase::mouseReleaseEvent(event);
  }
}

// Qt reports the second press of a double click here and not in mousePressEvent. OnLButtonDown
// therefore runs for the first press alone, while OnLButtonUp runs for both releases.
void CEditorDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    OnLButtonDblClk(MouseFlags(event), event->position().toPoint());
  } else {
    CDialogBase::mouseDoubleClickEvent(event);
  }
}

void CEditorDlg::wheelEvent(QWheelEvent* event) {
  const QPoint p = event->position().toPoint();
  // Only the sign of the turn counts, not its size. A purely sideways turn gives 0, matches no
  // panel and goes to the base class.
  const int turn = event->angleDelta().y();
  for (CPlotPanel* panel : TimePanels()) {
    if (turn == 0 || !panel->PlotRect().Contains(p.x(), p.y())) continue;
    // Zooms about the time under the pointer, with a factor of 0.5 forwards and 1 / 0.5 = 2
    // backwards: a window of 4 s is asked to become 2 s or 8 s. The loop ends at the first panel
    // that contains the pointer, so one event zooms once.
    ZoomAbout(panel->PixelToX(p.x()), turn > 0 ? kWheelZoomIn : 1.0 / kWheelZoomIn);
    event->accept();
    return;
  }
  CDialogBase::wheelEvent(event);
}

void CEditorDlg::contextMenuEvent(QContextMenuEvent* event) {
  // The right button adds commands in the tone and phrase panels.
  const QPoint p = event->pos();
  if (m_tonePanel.PlotRect().Contains(p.x(), p.y()) ||
      m_phrasePanel.PlotRect().Contains(p.x(), p.y())) {
    return;
  }
  QMenu menu(this);
  QAction* about = menu.addAction(QString::fromUtf8(kAboutText));
  menu.addSeparator();
  QAction* figure = menu.addAction(QString::fromUtf8(kExportFigureText));
  QAction* textGrid = menu.addAction(QString::fromUtf8(kExportTextGridText));
  QAction* pitchTier = menu.addAction(QString::fromUtf8(kExportPitchTierText));
  // The exports need a recording, so they are greyed out while m_wavPath is empty.
  for (QAction* a : {figure, textGrid, pitchTier}) a->setEnabled(!m_wavPath.isEmpty());
  menu.addSeparator();
  QAction* pitchRange = menu.addAction(QString::fromUtf8(kPitchRangeText));
  // Blocks until the menu closes and returns null when it is dismissed, in which case none of the
  // comparisons below match. The actions belong to the menu, which lives until the end of this
  // method.
  QAction* chosen = menu.exec(event->globalPos());
  if (chosen == pitchRange) OnPitchRange();
  if (chosen == about) OnSysCommand(ids::kAboutCommand);
  if (chosen == figure) ExportFigure();
  if (chosen == textGrid) ExportTextGrid();
  if (chosen == pitchTier) ExportPitchTier();
}

// ---- system commands ----

void CEditorDlg::OnSysCommand(int id) {
  // The mask ignores the low four bits, as Windows asks for system command IDs: 0x0012 counts as
  // 0x0010. kAboutCommand must therefore have those bits clear, or nothing would match it.
  if ((id & 0xFFF0) == ids::kAboutCommand) ShowAbout();
}

void CEditorDlg::ShowAbout() {
  CAboutDlg about(this);
  // Modal: the call returns when the box is closed, and the dialog on the stack is destroyed right
  // after.
  about.exec();
}

}  // namespace editor
