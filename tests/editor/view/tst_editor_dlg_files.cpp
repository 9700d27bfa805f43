// Opening recordings with and without their companion files, the PAC and CSV parameter
// files, and the start with a recording, through the real main window with scripted
// answers. No Praat runs: HOME is a fresh folder and there is no display.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "dialog_fixture.h"
#include "io/pac_file.h"

namespace fs = std::filesystem;
using namespace editor;
using editor::test::DialogFixture;

namespace {

// Both roots come from compile-time definitions, so the tests find their data from whatever folder
// they are started in. Tests that write copy files out of these folders first.
const fs::path kData = fs::path(TEST_DATA_DIR) / "editor";
const fs::path kExamples = fs::path(PROJECT_SOURCE_DIR) / "examples";

// Binary mode keeps the bytes as stored, so comparing two results shows that a file was not
// touched. A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is a temporary that closes at the end of the statement, so the text is in the file
// before the caller opens it. Existing content is replaced.
void WriteAll(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// A last line without a newline counts too, so "a\nb" gives 2.
int LineCount(const fs::path& p) {
  std::ifstream in(p);
  int n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

// Three header lines, then five entries with an end time each. The shipped TextGrid gives four
// labels, so the label count tells which of the two sources was used.
const char* kLabels =
    "separator ;\nfields 1\n#\n0.120000 26 #\n0.450000 26 a_blue\n0.900000 26 line\n"
    "1.190000 26 #\n1.197000 26 #\n";

}  // namespace

// Drives the real window from outside: a test puts companion files beside a copied recording,
// queues the answers the dialogs will get, calls a handler such as OnOpenWav, then compares the
// window's fields, plots and recorded messages with the files on disk. Each test function and each
// data row gets a new folder and a new window through init(), so nothing carries over except HOME.
// Answers must be queued before the handler runs, because the handler asks for them while it is
// running.
class TestEditorDlgFiles : public QObject {
  Q_OBJECT

 private:
  // Lives as long as the test object, because HOME points into it for the whole run.
  QTemporaryDir m_home;
  std::unique_ptr<QTemporaryDir> m_dir;
  // Declared after m_dir, so on destruction of the test object the window goes before its folder.
  std::unique_ptr<DialogFixture> m_f;

  fs::path Dir() const { return m_dir->path().toStdString(); }
  CEditorDlg& D() { return m_f->d(); }

  // Copies blue-line.wav into the test folder as name, with the companions listed
  // ("Pitch", "TextGrid", "lab", "f0_ascii").
  fs::path Recording(const std::string& name, const QStringList& companions) {
    // copy_file throws when the target exists, so a name can be used only once per test folder.
    const fs::path wav = Dir() / (name + ".wav");
    fs::copy_file(kData / "blue-line.wav", wav);
    for (const QString& ext : companions) {
      const fs::path to = Dir() / (name + "." + ext.toStdString());
      if (ext == "lab") {
        WriteAll(to, kLabels);
      } else if (ext == "f0_ascii") {
        std::string lines;
        // 120 rows, of which rows 10 to 99 are voiced at 110 Hz. That gives 90 voiced rows, and a
        // row count that differs from the 118 made from the Pitch file.
        for (int k = 0; k < 120; ++k) lines += k >= 10 && k < 100 ? "110 1 500 0.9\n" : "0 0 0 0\n";
        WriteAll(to, lines);
      } else {
        fs::copy_file(kData / ("blue-line." + ext.toStdString()), to);
      }
    }
    return wav;
  }

  void Open(const fs::path& wav) {
    // The answer is queued first; OnOpenWav takes it when it asks for a file.
    m_f->prompts.fileAnswers << Q(wav);
    D().OnOpenWav();
  }

 private slots:
  void initTestCase() {
    // No Praat's pid file is found in a fresh home.
    qputenv("HOME", m_home.path().toLocal8Bit());
  }

  // Qt Test calls this before every test function and before every data row, so file names and
  // message counts start afresh each time.
  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_f = std::make_unique<DialogFixture>();
  }

  void opening_data() {
    QTest::addColumn<QStringList>("companions");
    QTest::addColumn<bool>("f0FromFile");
    QTest::addColumn<bool>("labels");
    // -1 means that the F0 is computed and no exact row count is expected; such rows are only held
    // to the lower bound of 100.
    QTest::addColumn<int>("f0Rows");
    // blue-line.Pitch: 116 frames from x1 = 0.0237 s, so 2 leading unvoiced lines.
    QTest::newRow("nothing") << QStringList{} << false << false << -1;
    QTest::newRow("Pitch") << QStringList{"Pitch"} << true << false << 118;
    QTest::newRow("TextGrid") << QStringList{"TextGrid"} << false << true << -1;
    QTest::newRow("lab, f0_ascii") << QStringList{"lab", "f0_ascii"} << true << true << 120;
    // With everything present, 120 rows instead of 118 show that f0_ascii wins over Pitch, and
    // five labels instead of four show that lab wins over TextGrid.
    QTest::newRow("all four") << QStringList{"Pitch", "TextGrid", "lab", "f0_ascii"} << true << true
                              << 120;
  }

  void opening() {
    QFETCH(QStringList, companions);
    QFETCH(bool, f0FromFile);
    QFETCH(bool, labels);
    QFETCH(int, f0Rows);
    const fs::path wav = Recording("take", companions);
    // Taken before opening, so the later comparison can show that an existing label file is not
    // rewritten.
    const std::string labBefore = fs::exists(Dir() / "take.lab") ? ReadAll(Dir() / "take.lab") : "";
    // Gives the model a command to lose; without it the check for zero phrases at the end would
    // prove nothing.
    D().m_params.phrases.InsertFull({0.5, 1.0, 0.4, 2.0});
    QVERIFY(!D().Button(ids::kAutoPac)->isEnabled());
    Open(wav);

    QCOMPARE(m_f->Messages(), QStringList());
    QCOMPARE(m_f->prompts.fileRequests, QStringList{"open /recordings/x.wav"});
    QCOMPARE(D().m_wavPath, Q(wav));
    QCOMPARE(D().m_wavDir, Q(Dir()));
    QCOMPARE(D().m_wavTitle, QString("take"));
    QCOMPARE(D().windowTitle(), Q(wav));
    QVERIFY(D().Button(ids::kAutoPac)->isEnabled());
    QVERIFY(D().Button(ids::kReSynthesis)->isEnabled());

    // Waveform: every 16th sample from 0 s, full range from -0.4 s.
    const PlotSeries& wave = D().WavePanel().Series(0);
    // Integer division: 19159 / 16 is 1197 points, and the 7 samples left over add none. Points
    // are 0.001 s apart, so the last lies at 1.196 s.
    QCOMPARE(wave.count(), std::size_t(19159 / 16));
    QCOMPARE(wave.markerStyle, '-');
    QCOMPARE(wave.color, (Rgb{0, 170, 85}));
    QCOMPARE(wave.x[1], 16.0 / 16000.0);
    const double last = wave.x.back();
    QCOMPARE(D().WavePanel().FullRange().xmin, -0.4);
    QCOMPARE(D().WavePanel().FullRange().xmax, last);
    QCOMPARE(D().F0Panel().FullRange().xmax, last);
    // The F0 axis is in natural logarithms of Hz, so its limits and the plotted points must both
    // be logs.
    QCOMPARE(D().F0Panel().FullRange().ymin, std::log(50.0));
    QCOMPARE(D().WavePanel().xLabels.ItemAt(0).text, std::string("-0.4 s"));
    QCOMPARE(D().WavePanel().xLabels.Count(), 8);  // -0.4 s ... 1.0 s in 0.2 s for 1.197 s
    QCOMPARE(D().F0Panel().yLabels.ItemAt(1).text, std::string("70 Hz"));
    QCOMPARE(D().TonePanel().xLabels.Count(), 8);

    // F0 points: magenta from a file, red when computed; unvoiced rows exactly 0.
    const PlotSeries& f0 = D().F0Panel().Series(0);
    QCOMPARE(D().m_f0FromFile, f0FromFile ? 1 : 0);
    QCOMPARE(f0.markerStyle, '+');
    QCOMPARE(f0.color, f0FromFile ? (Rgb{255, 0, 255}) : (Rgb{255, 0, 0}));
    QCOMPARE(f0.count(), std::size_t(D().m_f0Table.RowCount()));
    if (f0Rows >= 0) QCOMPARE(int(D().m_f0Table.RowCount()), f0Rows);
    QVERIFY(D().m_f0Table.RowCount() > 100);
    int voiced = 0;
    for (std::size_t j = 0; j < f0.count(); ++j) {
      const double f = D().m_f0Table.F0At(j);
      // The logarithm of 0 is minus infinity, so unvoiced rows are plotted at 0 instead. A voiced
      // row of 110 Hz is plotted at about 4.70.
      QCOMPARE(f0.y[j], f > 0 ? std::log(f) : 0.0);
      voiced += f > 0;
    }
    QVERIFY(voiced > 20);
    QCOMPARE(D().Params().frameCount, int(D().m_f0Table.RowCount()));
    // Opening with only a Pitch file writes the converted take.f0_ascii, while a computed contour
    // leaves no such file behind.
    QCOMPARE(fs::exists(Dir() / "take.f0_ascii"), f0FromFile);
    if (companions == QStringList{"Pitch"}) QCOMPARE(LineCount(Dir() / "take.f0_ascii"), 118);

    // Labels: from the label file, or converted from the TextGrid.
    QCOMPARE(D().m_labelsLoaded, labels ? 1 : 0);
    QCOMPARE(D().F0Panel().segmentLabels.shown, labels);
    if (companions.contains("lab")) {
      QCOMPARE(ReadAll(Dir() / "take.lab"), labBefore);
      // Segment labels count from 0, so item 1 is the second entry. The phrase and tone lists
      // count from 1.
      QCOMPARE(D().F0Panel().segmentLabels.Count(), 5);
      QCOMPARE(D().F0Panel().segmentLabels.ItemAt(1).text, std::string("a_blue"));
    } else if (labels) {
      QVERIFY(fs::exists(Dir() / "take.lab"));
      QCOMPARE(D().F0Panel().segmentLabels.Count(), 4);
    }

    // The model is reset: no commands, default values in the boxes.
    QCOMPARE(D().Params().phrases.Count(), 0);
    QCOMPARE(D().Params().Fb, 150.0);
    QCOMPARE(m_f->BoxText(ids::kEditGamma), QString("0.9"));
  }

  void cancelMissingAndUnreadableFiles() {
    const fs::path wav = Recording("good", {"lab"});
    Open(wav);
    // The size of the good recording's plot and table, against which every failed opening below is
    // compared.
    const std::size_t points = D().WavePanel().Series(0).count();
    const std::size_t rows = D().m_f0Table.RowCount();

    m_f->prompts.fileAnswers << "";
    D().OnOpenWav();
    QCOMPARE(D().m_wavPath, Q(wav));

    // A missing file: said, and the next dialog starts with its name.
    const fs::path missing = Dir() / "missing.wav";
    Open(missing);
    QCOMPARE(m_f->Messages(), QStringList{"Wave File not Found!"});
    // A missing file still takes over m_wavPath although the plots stay. That is why the good
    // recording is opened again before the unreadable files, which must leave the path alone.
    QCOMPARE(D().m_wavPath, Q(missing));
    QCOMPARE(D().WavePanel().Series(0).count(), points);
    m_f->prompts.fileAnswers << "";
    D().OnOpenWav();
    QCOMPARE(m_f->prompts.fileRequests.last(), "open " + Q(missing));

    // Files that are no readable WAV: a message, the open recording stays whole.
    Open(wav);
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string junk(3000, '\0');
    for (char& c : junk) c = static_cast<char>(random());
    // 44 bytes is the length of a plain PCM WAV header, so this case announces samples that do not
    // follow.
    const std::string header = ReadAll(wav).substr(0, 44);
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"empty.wav", ""},
        {"junk.wav", junk},
        {"header-only.wav", header},
        {"riff-junk.wav", "RIFF" + junk},
        {"text.wav", "not a recording\n"},
    };
    for (const auto& [name, content] : bad) {
      WriteAll(Dir() / name, content);
      // Messages pile up during a test, so each file is measured against the count just before it:
      // exactly one more is allowed.
      const int before = int(m_f->Messages().size());
      Open(Dir() / name);
      QVERIFY2(m_f->Messages().size() == before + 1, name.c_str());
      QVERIFY2(m_f->Messages().last().startsWith("Cannot read the recording"),
               qPrintable(m_f->Messages().last()));
      QCOMPARE(D().m_wavPath, Q(wav));
      QCOMPARE(D().m_wavTitle, QString("good"));
      QCOMPARE(D().windowTitle(), Q(wav));
      QCOMPARE(D().WavePanel().Series(0).count(), points);
      QCOMPARE(std::size_t(D().m_f0Table.RowCount()), rows);
      QCOMPARE(D().m_labelsLoaded, 1);
    }
  }

  // Broken companions must not keep the recording from opening. Messages are not checked, since
  // random content may or may not cause them; what must hold is the path and one plotted point per
  // table row.
  void junkCompanionFilesOpen() {
    std::mt19937 random(11);
    for (int round = 0; round < 6; ++round) {
      const std::string name = "junk" + std::to_string(round);
      const fs::path wav = Recording(name, {});
      for (const char* ext : {"Pitch", "TextGrid", "lab", "f0_ascii"}) {
        // Lengths run from 0 to 3999 bytes, so an empty file is possible.
        std::string text(static_cast<std::size_t>(random() % 4000), '\0');
        // Odd rounds use arbitrary bytes. Even rounds draw from 19 characters found in numbers and
        // quoted text, which gets further into a parser before it fails.
        for (char& c : text)
          c = round % 2 ? static_cast<char>(random()) : "0123456789 .-=\n[]\"e"[random() % 19];
        // About half of the files start like a Praat text file and announce 99999999 frames, far
        // more than the file can hold.
        if (random() % 2) text = std::string("File type = \"ooTextFile\"\nnx = 99999999\n") + text;
        WriteAll(Dir() / (name + "." + ext), text);
      }
      Open(wav);
      QCOMPARE(D().m_wavPath, Q(wav));
      QCOMPARE(D().F0Panel().Series(0).count(), std::size_t(D().m_f0Table.RowCount()));
    }
  }

  void savePacAndOpenItAgain() {
    const fs::path wav = Recording("rec", {"f0_ascii"});
    Open(wav);
    // More decimals than a PAC file keeps, so the rounding to 123.4568 can be seen after reading
    // back.
    D().m_params.Fb = 123.456789;
    D().m_params.phrases.InsertFull({-0.2, 0.0, 0.35, 2.0});
    D().m_params.phrases.InsertFull({0.61234567, 1.1, -0.25, 3.0});
    // This tone has a second part (0.7, 0.8, 0.1), which the PAC file does not carry; T3 and At34
    // come back as 0.
    D().m_params.tones.InsertFull({0.3, 0.6, 0.25, 0.7, 0.8, 0.1, 20.0});
    D().m_params.tones.InsertFull({1.1, 1.5, -0.4, 0, 0, 0, 18.5});

    // Typed without extension: x.PAC is written, its first line is the path without it.
    const fs::path typed = Dir() / "saved";
    m_f->prompts.fileAnswers << Q(typed);
    D().OnSavePac();
    // The proposed name is the recording's own with the extension replaced.
    QCOMPARE(m_f->prompts.fileRequests.last(), "save " + Q(Dir() / "rec.PAC"));
    QCOMPARE(m_f->Messages(), QStringList());
    const fs::path pac = Dir() / "saved.PAC";
    QCOMPARE(D().m_pacPath, Q(pac));
    const std::string written = ReadAll(pac);
    // After the path and five blank lines come the 120 F0 rows, 2 phrases, 2 tones and Fb with
    // four decimals.
    QVERIFY(written.starts_with(typed.string() + "\n\n\n\n\n\n 120\n 2\n 2\n123.4568\n  0.01\n"));
    QVERIFY(written.find("  0.6123  1.1000 -0.2500  3.0000\n") != std::string::npos);

    // The file exists now: only Yes replaces it.
    D().m_params.phrases.Clear();
    // The phrases are gone from the model now, so a save that ignored the answer would change the
    // file and be noticed.
    for (MsgResult answer : {MsgResult::kNo, MsgResult::kCancel}) {
      m_f->prompts.fileAnswers << Q(pac);
      m_f->prompts.messageAnswers.push_back(answer);
      D().OnSavePac();
      QCOMPARE(m_f->Messages().last(),
               QString::fromUtf8("The file exists already. Overwrite it\xEF\xBC\x9F"));
      QCOMPARE(m_f->prompts.messages.back().buttons, MsgButtons::kYesNoCancel);
      QCOMPARE(ReadAll(pac), written);
    }
    D().m_params.phrases.InsertFull({-0.2, 0.0, 0.35, 2.0});
    D().m_params.phrases.InsertFull({0.61234567, 1.1, -0.25, 3.0});

    // Open PAC reads it back: four decimals, no second tone part, gamma 0.9.
    D().m_params.ResetModel();
    // Set away from 0.9, so the value found afterwards must come from opening the file.
    D().m_gamma = 0.5;
    m_f->prompts.fileAnswers << Q(pac);
    D().OnOpenPac();
    // These are the two overwrite questions from above; opening the file adds no message.
    QCOMPARE(m_f->Messages().size(), 2);
    const ModelParams& p = D().Params();
    QCOMPARE(p.Fb, 123.4568);
    QCOMPARE(p.phrases.Count(), 2);
    QCOMPARE(p.phrases.ItemAt(2).T0, 0.6123);
    QCOMPARE(p.phrases.ItemAt(2).Ap, -0.25);
    QCOMPARE(p.tones.Count(), 2);
    QCOMPARE(p.tones.ItemAt(1).T3, 0.0);
    QCOMPARE(p.tones.ItemAt(1).At34, 0.0);
    QCOMPARE(p.tones.ItemAt(2).beta, 18.5);
    QCOMPARE(p.gamma, 0.9);
    // The last commands have 3.0 and 18.5, so a PAC file does not hand its last constants to the
    // window. A CSV set does, as csvSetInCsvMode shows.
    QCOMPARE(D().m_alpha, 2.0);
    QCOMPARE(D().m_beta, 20.0);
    QCOMPARE(m_f->BoxText(ids::kEditGamma), QString("0.9"));
    QCOMPARE(D().m_selTone, 1);
    QCOMPARE(D().m_handle, -1);
    QCOMPARE(D().TonePanel().VisibleXMin(), D().WavePanel().VisibleXMin());

    // Yes replaces it.
    D().m_params.tones.Clear();
    // The tones were just cleared, so reading back no tones but two phrases proves that the old
    // file was replaced.
    m_f->prompts.fileAnswers << Q(pac);
    m_f->prompts.messageAnswers.push_back(MsgResult::kYes);
    D().OnSavePac();
    ModelParams back;
    QCOMPARE(ReadPacFile(pac.string(), back).status, 1);
    QCOMPARE(back.tones.Count(), 0);
    QCOMPARE(back.phrases.Count(), 2);
  }

  void openPacFromConturonAndMissingPac() {
    const fs::path wav = kExamples / "speech.wav";
    m_f->prompts.fileAnswers << Q(kExamples / "speech.PAC");
    // Only the path is set and no recording is loaded; the proposed PAC name is derived from this
    // path alone.
    D().m_wavPath = Q(wav);
    D().OnOpenPac();
    QCOMPARE(m_f->prompts.fileRequests.last(), "open " + Q(kExamples / "speech.PAC"));
    QCOMPARE(m_f->Messages(), QStringList());
    ModelParams expected;
    // The same file read directly, without the window, supplies the expected values.
    QCOMPARE(ReadPacFile((kExamples / "speech.PAC").string(), expected).status, 1);
    QVERIFY(expected.phrases.Count() > 0 && expected.tones.Count() > 0);
    QCOMPARE(D().Params().phrases.Count(), expected.phrases.Count());
    QCOMPARE(D().Params().tones.Count(), expected.tones.Count());
    QCOMPARE(D().Params().Fb, expected.Fb);
    QCOMPARE(D().m_Fb, expected.Fb);

    const int phrases = D().Params().phrases.Count();
    m_f->prompts.fileAnswers << Q(Dir() / "none.PAC");
    D().OnOpenPac();
    QCOMPARE(m_f->Messages(), QStringList{"Pac File not found!"});
    QCOMPARE(D().Params().phrases.Count(), phrases);

    // A file that is no PAC file: said, the model stays.
    WriteAll(Dir() / "text.PAC", "hello\nworld\n");
    m_f->prompts.fileAnswers << Q(Dir() / "text.PAC");
    D().OnOpenPac();
    QCOMPARE(m_f->Messages().size(), 2);
    QCOMPARE(D().Params().phrases.Count(), phrases);

    // Junk PAC files and CSV sets never take the window down.
    std::mt19937 random(5);
    D().m_settings.bUsePACFormat = 0;
    for (int round = 0; round < 8; ++round) {
      // Odd rounds start with a valid layout that announces 99 phrases, 99 tones and an Fb close
      // to the largest double. Even rounds have no header.
      std::string text = round % 2 ? "x\n\n\n\n\n\n 10\n99\n99\n1e308\n" : "";
      text.resize(text.size() + random() % 3000);
      // Only the second half is overwritten; the first keeps the header and the zero bytes that
      // resize added. With 2000 bytes added to the 23 of the header, junk starts at byte 1011.
      // Rounds 0, 1, 4 and 5 use arbitrary bytes, the others number characters, so each mix with
      // and without a header occurs twice.
      for (std::size_t i = text.size() / 2; i < text.size(); ++i)
        text[i] = round % 4 < 2 ? static_cast<char>(random()) : "0123456789 .-e,\n"[random() % 16];
      WriteAll(Dir() / "junk.PAC", text);
      m_f->prompts.fileAnswers << Q(Dir() / "junk.PAC");
      D().OnOpenPac();
      // A list holds at most 100 commands, whatever the file announces.
      QVERIFY(D().Params().phrases.Count() <= 100);
      // A new name in each round, because Recording cannot copy over an existing file.
      const fs::path wav = Recording("csvjunk" + std::to_string(round), {"f0_ascii"});
      for (const char* end : {"_tone.csv", "_phrase.csv", "_param.csv"})
        WriteAll(Dir() / ("csvjunk" + std::to_string(round) + end), text);
      Open(wav);
      QCOMPARE(D().m_wavPath, Q(wav));
    }
  }

  void commandsBeyondTheListsAreCounted() {
    std::string pac = "many\n\n\n\n\n\n 400\n105\n102\n120.0\n0.01\n0.0\n0\n\n\n\n\n\n\n\n";
    for (int i = 0; i < 105; ++i) pac += " " + std::to_string(i * 0.01) + " 5.0 0.3 2.0\n";
    // Each tone lasts 0.02 s and the next starts 0.03 s after it began, so none overlap and only
    // the list limit can drop any.
    for (int i = 0; i < 102; ++i)
      pac += " " + std::to_string(i * 0.03) + " " + std::to_string(i * 0.03 + 0.02) + " 0.2 20.0\n";
    WriteAll(Dir() / "many.PAC", pac);
    m_f->prompts.fileAnswers << Q(Dir() / "many.PAC");
    D().OnOpenPac();
    QCOMPARE(D().Params().phrases.Count(), 100);
    QCOMPARE(D().Params().tones.Count(), 100);
    // Both surpluses, 105 - 100 phrases and 102 - 100 tones, are reported in one message.
    QCOMPARE(m_f->Messages().size(), 1);
    const QString text = m_f->Messages()[0];
    QVERIFY2(text.contains("5 phrase commands") && text.contains("2 tone commands") &&
                 text.contains("left out"),
             qPrintable(text));
  }

  void csvSetInCsvMode() {
    // Must be set before opening, because opening the recording is what loads the CSV set.
    D().m_settings.bUsePACFormat = 0;
    const fs::path wav = Recording("csv", {"f0_ascii"});
    // Commas, spaces and a blank line are mixed on purpose of the check: all must separate values.
    // Each phrase takes three values, and T0e, which is not among them, ends up 0.
    WriteAll(Dir() / "csv_phrase.csv", "0.25, 0.3, 2.0\n\n1.8 0.2 2.5\n");
    // A tone takes seven values and line ends do not close it: 15 values make two full tones and a
    // third that has only its T1, 2.0.
    WriteAll(Dir() / "csv_tone.csv", "0.3,0.6,0.25,0.7,0.9,0.1,18\n1.1 1.4 0.4 0 0 0 19 2.0\n");
    WriteAll(Dir() / "csv_param.csv", "120\n");
    Open(wav);
    QCOMPARE(m_f->Messages(), QStringList());
    const ModelParams& p = D().Params();
    QCOMPARE(p.phrases.Count(), 2);
    QCOMPARE(p.phrases.ItemAt(1).T0, 0.25);
    QCOMPARE(p.phrases.ItemAt(2).Ap, 0.2);
    QCOMPARE(p.phrases.ItemAt(2).T0e, 0.0);
    QCOMPARE(p.phrases.defaultAlpha, 2.5);
    // The alpha of the last phrase becomes the window's current value.
    QCOMPARE(D().m_alpha, 2.5);
    // The eighth value of the second tone line starts a third command.
    QCOMPARE(p.tones.Count(), 3);
    QCOMPARE(p.tones.ItemAt(1).At34, 0.1);
    QCOMPARE(p.tones.ItemAt(3).T1, 2.0);
    QCOMPARE(D().m_beta, 19.0);
    QCOMPARE(p.Fb, 120.0);
    QCOMPARE(D().m_Fb, 120.0);
    QCOMPARE(m_f->BoxText(ids::kEditFb), QString("120"));
    QCOMPARE(D().m_phraseCsvPath, Q(Dir() / "csv_phrase.csv"));

    // Missing files are created empty: no commands, Fb 130.
    const fs::path other = Recording("bare", {});
    Open(other);
    for (const char* end : {"_tone.csv", "_phrase.csv", "_param.csv"})
      QVERIFY(fs::exists(Dir() / (std::string("bare") + end)));
    QCOMPARE(D().Params().phrases.Count(), 0);
    QCOMPARE(D().Params().Fb, 130.0);
  }

  void startWithARecordingAndSnapshot() {
    const fs::path wav = Recording("shot", {"f0_ascii", "lab"});
    const QString png = Q(Dir() / "shot.png");
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    // A separate process, so the program's own start and command line are tested. It inherits the
    // HOME set in initTestCase.
    run.start(QString(BUILD_ROOT_DIR) + "/editor/view/Pitchwright",
              {Q(wav), "--snapshot", png, "--size", "1000x700"});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 0);
    QImage image(png);
    // An image that could not be loaded has size 0 x 0, so this also fails when no snapshot was
    // written.
    QCOMPARE(image.size(), QSize(1000, 700));
    int green = 0, magenta = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb c = image.pixel(x, y);
        // Only exact colour matches count, so blended edge pixels are left out. Green is the
        // waveform, and magenta the F0 points read from a file, which is why f0_ascii is supplied.
        green += c == qRgb(0, 170, 85);
        magenta += c == qRgb(255, 0, 255);
      }
    QVERIFY2(green > 500, qPrintable(QString::number(green)));
    QVERIFY2(magenta > 100, qPrintable(QString::number(magenta)));
    // The window alone asks for nothing and writes nothing beside the recording.
    QVERIFY(!fs::exists(Dir() / "shot.Pitch"));
  }
};

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestEditorDlgFiles)
#include "tst_editor_dlg_files.moc"
