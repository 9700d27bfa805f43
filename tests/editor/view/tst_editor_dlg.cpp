// The main window: its controls by ID with captions and states, the layout for a given
// client size, the start-up switches and the snapshot of the empty window.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "view/about_dlg.h"
#include "view/editor_app.h"
#include "view/editor_dlg.h"
#include "view/editor_ids.h"

using editor::CEditorApp;
using editor::CEditorDlg;
using editor::PixelRect;
namespace ids = editor::ids;

namespace {

// Buttons, labels and group boxes have a caption; edits, sliders and scroll bars give an empty
// string, which is what their rows in the table expect.
QString Caption(QWidget* w) {
  if (auto* b = qobject_cast<QPushButton*>(w)) return b->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
  return QString();
}

// Names the kind of a control as the table below writes it. QSlider and QScrollBar are siblings
// under QAbstractSlider, so neither cast catches the other. The question mark matches no row and
// makes the comparison fail.
QString Kind(QWidget* w) {
  if (qobject_cast<QPushButton*>(w)) return "button";
  if (qobject_cast<QLineEdit*>(w)) return "edit";
  if (qobject_cast<QLabel*>(w)) return "static";
  if (qobject_cast<QGroupBox*>(w)) return "group";
  if (qobject_cast<QScrollBar*>(w)) return "scrollbar";
  if (auto* s = qobject_cast<QSlider*>(w)) {
    return s->orientation() == Qt::Horizontal ? "hslider" : "vslider";
  }
  return "?";
}

// Runs the dialog's start-up in a folder of its own, with config.txt holding `config`
// when it is not empty.
struct StartedDialog {
  // The current folder must change before OnInitDialog, which looks for config.txt there. It
  // belongs to the whole process, so a second StartedDialog moves it again; the first has finished
  // its start-up by then.
  explicit StartedDialog(const QByteArray& config = {}) {
    QDir::setCurrent(folder.path());
    if (!config.isEmpty()) {
      // The file object ends with this block, which flushes and closes the file before the dialog
      // reads it.
      QFile f(folder.filePath("config.txt"));
      f.open(QIODevice::WriteOnly);
      f.write(config);
    }
    dlg.OnInitDialog();
  }
  // Declared before dlg, so the folder outlives the dialog and is removed after it.
  QTemporaryDir folder;
  CEditorDlg dlg;
};

QString PitchwrightPath() { return QString(BUILD_ROOT_DIR) + "/editor/view/Pitchwright"; }

}  // namespace

// Most slots drive a dialog inside this process. Three start the built Pitchwright program instead
// and judge it from outside, by its exit code and, for the two snapshot runs, by pixels of the
// image it saved.
class TestEditorDlg : public QObject {
  Q_OBJECT

 private slots:
  void controlsByIdWithCaptionsAndStates_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("enabled");
    struct Row {
      int id;
      const char* kind;
      const char* caption;
      bool hidden;
      bool enabled;
    };
    const Row rows[] = {
        {1000, "button", "Open Wav", false, true},
        {1008, "button", "Save Wav", false, true},
        {1010, "button", "Open PAC", false, true},
        {1011, "button", "Save PAC", false, true},
        {1056, "button", "ReSynthesis", false, false},
        {1057, "button", "Auto Pac", false, false},
        {1033, "edit", "", false, true},
        {1048, "static", "Fb", false, true},
        {1028, "button", "Add", true, true},
        {1007, "button", "<", false, true},
        {1006, "button", ">", false, true},
        {1030, "button", "Delete", false, true},
        {1029, "button", "Add", true, true},
        {1005, "button", "<", false, true},
        {1004, "button", ">", false, true},
        {1031, "button", "Delete", false, true},
        {1002, "button", "-", false, true},
        {1062, "button", "=", false, true},
        {1001, "button", "+", false, true},
        {1003, "scrollbar", "", false, true},
        {1034, "group", " Tone command ", false, true},
        {1040, "static", "Aa", false, true},
        {1025, "edit", "", false, true},
        {1044, "static", "T1", false, true},
        {1013, "edit", "", false, true},
        {1045, "static", "T2", false, true},
        {1015, "edit", "", false, true},
        {1036, "group", " Tone command (Second command) ", true, true},
        {1041, "static", "At34", true, true},
        {1026, "edit", "", true, true},
        {1046, "static", "T3", true, true},
        {1017, "edit", "", true, true},
        {1047, "static", "T4", true, true},
        {1019, "edit", "", true, true},
        {1035, "group", " Phrase command ", false, true},
        {1042, "static", "Ap", false, true},
        {1027, "edit", "", false, true},
        {1043, "static", "T0", false, true},
        {1021, "edit", "", false, true},
        {1070, "static", "T0e", false, true},
        {1069, "edit", "", false, true},
        {1037, "group", " Parameters ", false, true},
        {1052, "static", "alpha", false, true},
        {1049, "edit", "", false, true},
        {1053, "static", "beta", false, true},
        {1050, "edit", "", false, true},
        {1054, "static", "gamma", false, true},
        {1051, "edit", "", false, true},
        {1060, "edit", "", false, true},
        {1061, "edit", "", false, true},
        {1071, "edit", "", false, true},
        {1032, "vslider", "", true, true},
        {1012, "hslider", "", true, true},
        {1014, "hslider", "", true, true},
        {1016, "hslider", "", true, true},
        {1018, "hslider", "", true, true},
        {1020, "hslider", "", true, true},
        {1022, "vslider", "", true, true},
        {1023, "vslider", "", true, true},
        {1024, "vslider", "", true, true},
        {1, "button", "Exit", false, true},
    };
    // Guards the table against a lost row. startsWithItsInitialState finds the same number of
    // controls in the dialog, so a control added there needs a row here and a new count in both
    // places.
    QCOMPARE(std::size(rows), size_t{61});
    for (const Row& r : rows) {
      QTest::newRow(QByteArray::number(r.id).constData())
          << r.id << QString(r.kind) << QString(r.caption) << r.hidden << r.enabled;
    }
  }
  void controlsByIdWithCaptionsAndStates() {
    QFETCH(int, id);
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(bool, hidden);
    QFETCH(bool, enabled);
    StartedDialog started;
    // The lookup works because the dialog base gives each control its ID, in decimal, as object
    // name.
    auto* w = started.dlg.findChild<QWidget*>(QString::number(id));
    QVERIFY(w != nullptr);
    QCOMPARE(Kind(w), kind);
    QCOMPARE(Caption(w), caption);
    // isHidden() tells whether the control itself was hidden, even while its window is not on the
    // screen; isVisible() would also depend on the window.
    QCOMPARE(w->isHidden(), hidden);
    QCOMPARE(w->isEnabled(), enabled);
  }

  void startsWithItsInitialState() {
    StartedDialog started;
    CEditorDlg& dlg = started.dlg;
    QCOMPARE(dlg.windowTitle(), QString("Pitchwright"));
    QVERIFY(dlg.windowState() & Qt::WindowMaximized);
    QVERIFY(dlg.Button(ids::kOpenWav)->isDefault());
    // The pattern accepts names made of digits alone, so helper widgets without an ID are not
    // counted.
    QCOMPARE(dlg.findChildren<QWidget*>(QRegularExpression("^\\d+$")).size(), 61);
    // Value boxes show their members, 0 at start, right-aligned.
    for (int id : {1013, 1021, 1015, 1017, 1019, 1027, 1025, 1026, 1033, 1049, 1050, 1051, 1069}) {
      QCOMPARE(dlg.Edit(id)->text(), QString("0"));
      QVERIFY(dlg.Edit(id)->alignment() & Qt::AlignRight);
    }
    QCOMPARE(dlg.Edit(ids::kEditRms)->text(), QString());
    QCOMPARE(dlg.ScrollBar(ids::kTimeScroll)->minimum(), 0);
    QCOMPARE(dlg.ScrollBar(ids::kTimeScroll)->maximum(), 200);
    QCOMPARE(dlg.ScrollBar(ids::kTimeScroll)->value(), 0);
    for (int id : {1020, 1012, 1014, 1016, 1018}) QCOMPARE(dlg.Slider(id)->maximum(), 2000);
    for (int id : {1024, 1022, 1023, 1032}) QCOMPARE(dlg.Slider(id)->maximum(), 100);
    QCOMPARE(dlg.m_scrollMax, 200);
    QCOMPARE(dlg.m_handle, -1);
    QCOMPARE(dlg.m_selTone, 0);
    // The folder of this dialog has no config.txt, so this is the default of the setting.
    QCOMPARE(dlg.m_settings.bUsePACFormat, 1);
    QVERIFY(!dlg.F0Panel().segmentLabels.shown);
    QVERIFY(dlg.WavePanel().segmentLabels.shown);
    QCOMPARE(dlg.Params().Fb, 150.0);
  }

  void pacButtonsFollowTheSetting() {
    // The blanks around the equals sign are part of the test: the value must still be read as 0.
    // It disables both PAC buttons and leaves Open Wav alone.
    StartedDialog csv("[PAC]\nbUsePACFormat = 0\n");
    QCOMPARE(csv.dlg.m_settings.bUsePACFormat, 0);
    QVERIFY(!csv.dlg.Button(ids::kOpenPac)->isEnabled());
    QVERIFY(!csv.dlg.Button(ids::kSavePac)->isEnabled());
    QVERIFY(csv.dlg.Button(ids::kOpenWav)->isEnabled());
    StartedDialog pac("[PAC]\nbUsePACFormat=1\n");
    QVERIFY(pac.dlg.Button(ids::kOpenPac)->isEnabled());
  }

  void layoutForAClientSize() {
    StartedDialog started;
    CEditorDlg& dlg = started.dlg;
    // Start-up leaves the window maximised; that state is cleared first so that the size set next
    // holds.
    dlg.setWindowState(Qt::WindowNoState);
    dlg.resize(1000, 700);
    // The layout is called directly because the window is not shown, and Qt holds back the resize
    // event of a hidden window until it is.
    dlg.LayoutControls();
    const int W = 1000;
    const int H = 700;
    struct Place {
      int id;
      QRect rect;
    };
    // Places are written from the right and bottom edges where controls move with them: at 1000 by
    // 700, control 1030 lands at x = 1000 - 86 = 914 and y = 700 - 351 = 349. Controls that start
    // hidden are not listed.
    const Place places[] = {
        {1000, {W - 86, 10, 70, 30}},       {1008, {W - 86, 44, 70, 30}},
        {1010, {W - 86, 84, 70, 30}},       {1011, {W - 86, 118, 70, 30}},
        {1057, {W - 86, 152, 70, 30}},      {1048, {W - 86, 186, 30, 18}},
        {1033, {W - 86, 204, 70, 20}},      {1056, {W - 90, 232, 80, 30}},
        {1060, {13, H - 377, 60, 15}},      {1061, {76, H - 377, 60, 15}},
        {1071, {W - 163, H - 377, 60, 15}}, {1030, {W - 86, H - 351, 70, 30}},
        {1007, {W - 86, H - 311, 20, 20}},  {1006, {W - 36, H - 311, 20, 20}},
        {1031, {W - 86, H - 212, 70, 30}},  {1005, {W - 86, H - 172, 20, 20}},
        {1004, {W - 36, H - 172, 20, 20}},  {1003, {10, H - 82, W - 110, 15}},
        {1002, {W - 86, H - 82, 20, 20}},   {1062, {W - 61, H - 82, 20, 20}},
        {1001, {W - 36, H - 82, 20, 20}},   {1034, {10, H - 62, 290, 60}},
        {1040, {15, H - 37, 22, 20}},       {1025, {39, H - 37, 65, 20}},
        {1044, {108, H - 37, 22, 20}},      {1013, {132, H - 37, 65, 20}},
        {1045, {201, H - 37, 22, 20}},      {1015, {225, H - 37, 65, 20}},
        {1035, {310, H - 62, 290, 60}},     {1042, {315, H - 37, 22, 20}},
        {1027, {339, H - 37, 65, 20}},      {1043, {408, H - 37, 22, 20}},
        {1021, {432, H - 37, 65, 20}},      {1070, {501, H - 37, 22, 20}},
        {1069, {525, H - 37, 65, 20}},      {1037, {610, H - 62, 290, 60}},
        {1052, {615, H - 37, 32, 20}},      {1049, {649, H - 37, 55, 20}},
        {1053, {708, H - 37, 32, 20}},      {1050, {742, H - 37, 55, 20}},
        {1054, {801, H - 37, 32, 20}},      {1051, {835, H - 37, 55, 20}},
        {1, {W - 40, H - 40, 30, 30}},
    };
    for (const Place& p : places) {
      QCOMPARE(dlg.Control(p.id)->geometry(), p.rect);
    }
    // Right and bottom edges are exclusive, and neighbouring panels share one row: the wave panel
    // ends before 130 and the F0 panel starts at 129. The right edge is W - 100 and the last
    // bottom edge is H - 82, the top of the scroll bar.
    QCOMPARE(dlg.WavePanel().OuterRect(), (PixelRect{10, 10, 900, 130}));
    QCOMPARE(dlg.F0Panel().OuterRect(), (PixelRect{10, 129, 900, 340}));
    QCOMPARE(dlg.TonePanel().OuterRect(), (PixelRect{10, 339, 900, 479}));
    QCOMPARE(dlg.PhrasePanel().OuterRect(), (PixelRect{10, 478, 900, 618}));
    // The plot lies inside the panel with margins of 50 on the left, 10 at the top and right, and
    // 30 at the bottom: 10 + 50 = 60 and 340 - 30 = 310.
    QCOMPARE(dlg.F0Panel().PlotRect(), (PixelRect{60, 139, 890, 310}));
  }

  void everyResizeAfterTheFirstLaysOut() {
    StartedDialog started;
    CEditorDlg& dlg = started.dlg;
    dlg.setWindowState(Qt::WindowNoState);
    dlg.show();
    // Once the window is exposed its first size has passed, the one that does not lay out; each of
    // the sizes below must.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    for (const QSize size : {QSize(900, 650), QSize(1100, 720), QSize(1000, 640)}) {
      dlg.resize(size);
      // The window system may deliver the new size later, so the test waits for it before it looks
      // at the controls.
      QTRY_COMPARE(dlg.size(), size);
      QCOMPARE(dlg.Button(ids::kExit)->geometry(),
               QRect(size.width() - 40, size.height() - 40, 30, 30));
      // For a height of 650 the panels end at 650 - 82 = 568.
      QCOMPARE(dlg.PhrasePanel().OuterRect().bottom, size.height() - 82);
    }
  }

  void everyWindowSkipsOnlyItsOwnFirstSize() {
    // However many windows came before, a new one's creation size only clears its flag;
    // its next size message lays out.
    const int W = CEditorDlg::kTemplateWidth;
    const int H = CEditorDlg::kTemplateHeight;
    const QRect laidOut(W - 40, H - 40, 30, 30);
    // The second round matters: a flag shared between windows would already be cleared by the
    // first one and behave differently here.
    for (int window = 1; window <= 2; ++window) {
      CEditorDlg dlg;
      // The button must not be at its final place yet, or the check after OnSize would prove
      // nothing.
      QVERIFY2(dlg.Button(ids::kExit)->geometry() != laidOut,
               qPrintable(QString("window %1").arg(window)));
      // The first explicit call already lays out, because the constructor has used up the size
      // that is skipped.
      dlg.OnSize(W, H);
      QCOMPARE(dlg.Button(ids::kExit)->geometry(), laidOut);
      QCOMPARE(dlg.PhrasePanel().OuterRect().bottom, H - 82);
    }
  }

  void exitNeedsNumbersEscapeCloses() {
    StartedDialog started;
    CEditorDlg& dlg = started.dlg;
    editor::ScriptedPrompts prompts;
    dlg.SetPrompts(&prompts);
    dlg.setWindowState(Qt::WindowNoState);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    {
      // With its signals blocked the box takes the bad text silently, so no handler of the edit
      // reacts and the Exit button is the first to check it.
      const QSignalBlocker quiet(dlg.Edit(ids::kEditGamma));
      dlg.Edit(ids::kEditGamma)->setText("high");
    }
    QTest::mouseClick(dlg.Button(ids::kExit), Qt::LeftButton);
    QVERIFY(dlg.isVisible());
    QCOMPARE(prompts.MessageTexts(), QStringList{"Please enter a number."});
    {
      const QSignalBlocker quiet(dlg.Edit(ids::kEditGamma));
      dlg.Edit(ids::kEditGamma)->setText("0.7");
    }
    // Now every box holds a number: the exchange succeeds, stores 0.7 in m_gamma and the window
    // closes as accepted.
    QTest::mouseClick(dlg.Button(ids::kExit), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.m_gamma, 0.7);

    dlg.show();
    // Escape closes as rejected and asks for no valid numbers.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
  }

  void aboutBoxOnF1AndTheSystemCommand() {
    StartedDialog started;
    CEditorDlg& dlg = started.dlg;
    dlg.setWindowState(Qt::WindowNoState);
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QVERIFY(!dlg.windowIcon().isNull());
    QStringList opened;
    // The About box is modal, so the call that opens it returns only after it is closed. The timer
    // set before each call fires inside the box's own event loop, notes the title and closes it.
    auto closeAbout = [&opened] {
      if (auto* about = qobject_cast<editor::CAboutDlg*>(QApplication::activeModalWidget())) {
        opened << about->windowTitle();
        about->accept();
      }
    };
    QTimer::singleShot(0, closeAbout);
    QTest::keyClick(&dlg, Qt::Key_F1);
    QTimer::singleShot(0, closeAbout);
    dlg.OnSysCommand(ids::kAboutCommand | 0x3);  // the low four bits do not count
    dlg.OnSysCommand(0xF000);                    // the size command: nothing
    // Exactly two titles: one from F1 and one from the system command. The size command adds none.
    QCOMPARE(opened, (QStringList{"About Pitchwright", "About Pitchwright"}));
    QVERIFY(dlg.isVisible());
  }

  void registrationSwitches_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ends");
    QTest::newRow("dash") << QStringList{"-RegServer"} << true;
    QTest::newRow("slash") << QStringList{"/UnregServer"} << true;
    QTest::newRow("case ignored") << QStringList{"-regserver"} << true;
    // Only the last argument counts. Here the switch is last and ends the program; in the row
    // "more after it" another word follows and it does not.
    QTest::newRow("after other words") << QStringList{"x.wav", "/UNREGSERVER"} << true;
    QTest::newRow("no switch char") << QStringList{"RegServer"} << false;
    QTest::newRow("more after it") << QStringList{"-RegServer", "x"} << false;
    // An absolute path also begins with a slash, but the rest of the word must be the switch name
    // and nothing more.
    QTest::newRow("path") << QStringList{"/home/u/RegServer.wav"} << false;
    QTest::newRow("nothing") << QStringList{} << false;
  }
  void registrationSwitches() {
    QFETCH(QStringList, args);
    QFETCH(bool, ends);
    QCOMPARE(CEditorApp::IsRegistrationSwitch(args), ends);
  }

  void options() {
    auto o = CEditorApp::ParseOptions({"x.wav", "--snapshot", "out.png", "--size", "640x480"});
    QCOMPARE(o.error, QString());
    QCOMPARE(o.wavPath, QString("x.wav"));
    QCOMPARE(o.snapshotPath, QString("out.png"));
    QCOMPARE(o.size, QSize(640, 480));
    // Four ways to fail, each reported in the error text: an option without its value, a size with
    // a zero side, an unknown option and a second recording.
    QVERIFY(!CEditorApp::ParseOptions({"--snapshot"}).error.isEmpty());
    QVERIFY(!CEditorApp::ParseOptions({"--snapshot", "a.png", "--size", "0x3"}).error.isEmpty());
    QVERIFY(!CEditorApp::ParseOptions({"--frobnicate"}).error.isEmpty());
    QVERIFY(!CEditorApp::ParseOptions({"a.wav", "b.wav"}).error.isEmpty());
  }

  void registrationSwitchEndsTheProgramWithoutAWindow() {
    QProcess p;
    p.start(PitchwrightPath(), {"-RegServer"});
    // A program that opened its window instead would keep running and miss this bound.
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
  }

  void startsUnderXvfb() {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty()) QSKIP("Xvfb is not installed");
    // An X server of our own on a free display, which it names on standard output.
    QProcess server;
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    QVERIFY(server.waitForStarted(10000));
    QByteArray display;
    // The number may arrive in pieces, so reading goes on until the line end; otherwise the 1 of a
    // display 12 could pass for the whole. The loop gives up after 100 waits of up to 100 ms,
    // about 10 s.
    for (int i = 0; i < 100 && !display.contains('\n'); ++i) {
      server.waitForReadyRead(100);
      display += server.readAllStandardOutput();
    }
    QVERIFY2(!display.trimmed().isEmpty(), "Xvfb named no display");

    QTemporaryDir folder;
    const QString png = folder.filePath("xvfb.png");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Forces the X11 platform plugin for the child, whatever platform this test itself runs on.
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", ":" + QString::fromLatin1(display.trimmed()));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder.path());
    p.start(PitchwrightPath(), {"--snapshot", png});
    // The result is kept and checked only after the server has been stopped, since a failing
    // QVERIFY leaves the function at once.
    const bool finished = p.waitForFinished(60000);
    server.terminate();
    server.waitForFinished(10000);
    QVERIFY(finished);
    QCOMPARE(p.exitCode(), 0);
    // Without a window manager nothing maximises the window: it keeps its design size.
    const QImage image(png);
    QCOMPARE(image.size(), QSize(CEditorDlg::kTemplateWidth, CEditorDlg::kTemplateHeight));
    // The left frame column of the top panel, in the same colour the next test calls frame.
    QCOMPARE(image.pixel(10, 70), qRgb(85, 85, 255));
  }

  void snapshotOfTheEmptyWindow() {
    QTemporaryDir folder;
    const QString png = folder.filePath("empty.png");
    QProcess p;
    // The program starts in the empty folder, so no config.txt of another place can change what it
    // draws.
    p.setWorkingDirectory(folder.path());
    p.start(PitchwrightPath(), {"--snapshot", png, "--size", "1000x700"});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 0);
    QImage image(png);
    QCOMPARE(image.size(), QSize(1000, 700));
    const QRgb frame = qRgb(85, 85, 255);
    const QRgb frameFill = qRgb(255, 255, 245);
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    // Each panel: frame at its outer left column, fill inside it, the plot border at the
    // margins and the white plot area.
    struct Panel {
      int top, bottom;
    };
    for (const Panel& panel : {Panel{10, 130}, Panel{129, 340}, Panel{339, 479}, Panel{478, 618}}) {
      // The middle row of the panel, away from its horizontal borders: (10 + 130) / 2 = 70 for the
      // first and (129 + 340) / 2 = 234 for the second.
      const int y = (panel.top + panel.bottom) / 2;
      QCOMPARE(image.pixel(10, y), frame);
      // Column 899 is the last of the panel, because its right edge of 900 is exclusive.
      QCOMPARE(image.pixel(899, y), frame);
      QCOMPARE(image.pixel(30, y), frameFill);
      // The plot border starts 50 pixels inside the panel, at 10 + 50 = 60, and its last column is
      // 889, one before the exclusive edge of 890.
      QCOMPARE(image.pixel(60, y), black);
      QCOMPARE(image.pixel(889, y), black);
      QCOMPARE(image.pixel(400, y), white);
      QCOMPARE(image.pixel(400, panel.top + 10), black);
      // The lower margin of 30 and the exclusive edge together make 31: for the F0 panel 340 - 31
      // = 309, the last row of a plot that ends before 310.
      QCOMPARE(image.pixel(400, panel.bottom - 31), black);
    }
    // The controls at the right of the panels are drawn where the layout puts them:
    // nothing of the frame colour right of the panels.
    QVERIFY(image.pixel(950, 35) != frame);
  }
};

QTEST_MAIN(TestEditorDlg)
#include "tst_editor_dlg.moc"
