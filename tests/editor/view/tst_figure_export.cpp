// Figures of the panels: PDF pages rendered by pdftoppm show the model at the pixels of the
// panel mapping, SVG files are XML with paths of the F0 points, model and commands, and
// what cannot be read or written ends with a status other than 0.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <cmath>

#include "view/editor_app.h"
#include "view/editor_dlg.h"
#include "view/figure_export.h"
#include "view/ui_prompts.h"

using namespace editor;

namespace {

QString PitchwrightPath() { return QString(BUILD_ROOT_DIR) + "/editor/view/Pitchwright"; }
const QString kExamples = QString(PROJECT_SOURCE_DIR) + "/examples/";
constexpr int kModelSeries = 3;  // of the F0 panel
const QSize kSize(900, 600);

// A folder with the example recording, its contour and its PAC file.
struct ExampleFolder {
  QTemporaryDir dir;
  ExampleFolder() {
    for (const char* name : {"speech.wav", "speech.f0_ascii", "speech.PAC"})
      QFile::copy(kExamples + name, dir.filePath(name));
  }
  QString File(const QString& name) const { return dir.filePath(name); }
};

int RunPitchwright(const QStringList& args, const QString& cwd, QString* err = nullptr) {
  QProcess p;
  p.setWorkingDirectory(cwd);
  p.start(PitchwrightPath(), args);
  if (!p.waitForFinished(60000)) return -1;
  if (err != nullptr) *err = QString::fromLocal8Bit(p.readAllStandardError());
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A pixel of the model's blue (also where pdftoppm smooths the line's edge).
bool IsBlue(QRgb c) { return qBlue(c) - std::max(qRed(c), qGreen(c)) > 60; }

}  // namespace

class TestFigureExport : public QObject {
  Q_OBJECT

 private slots:
  void pdfShowsTheModelWhereThePanelMapsIt() {
    ExampleFolder folder;
    QString err;
    QCOMPARE(RunPitchwright({folder.File("speech.wav"), "--figure", folder.File("fig.pdf"),
                             "--size", "900x600"},
                            folder.dir.path(), &err),
             0);
    QProcess render;
    render.start("pdftoppm",
                 {"-r", "72", "-png", "-singlefile", folder.File("fig.pdf"), folder.File("page")});
    QVERIFY(render.waitForFinished(30000));
    QCOMPARE(render.exitCode(), 0);
    const QImage page(folder.File("page.png"));
    QCOMPARE(page.size(), kSize);

    // The same figure in this process gives the mapping of the F0 panel.
    CEditorDlg dialog;
    BatchPrompts batch;
    dialog.SetPrompts(&batch);
    dialog.SetPraatAtStart(false);
    dialog.OnInitDialog();
    CEditorApp::Options options;
    options.wavPath = folder.File("speech.wav");
    QVERIFY(CEditorApp::LoadForBatch(dialog, options));
    QCOMPARE(dialog.Params().phrases.Count(), 4);  // the PAC file beside the recording
    FigureOptions figureOptions;
    figureOptions.size = kSize;
    const FigurePanels figure = BuildFigure(dialog, figureOptions);
    const CPlotPanel& f0 = figure.panels.front().panel;
    const PlotSeries& model = f0.Series(kModelSeries);
    QVERIFY(model.count() > 600);
    // The model includes the phrase component: ln Fb + phrase + accent at 3 s.
    const std::size_t at3 = 300;
    QVERIFY(std::fabs(model.y[at3] - dialog.Params().LnF0(model.x[at3])) < 1e-9);
    QVERIFY(dialog.Params().PhraseComponent(model.x[at3]) > 0.1);

    int sampled = 0, hit = 0, shiftedHit = 0;
    const PixelRect bounds = f0.VisibleBounds();
    for (std::size_t k = 0; k < model.count(); k += 7) {
      const int x = f0.XToPixel(model.x[k]);
      const int y = f0.YToPixel(model.y[k]);
      if (!bounds.Contains(x, y) || !bounds.Contains(x, y + 12)) continue;
      ++sampled;
      const auto near = [&](int cx, int cy) {
        for (int dx = -1; dx <= 1; ++dx)
          for (int dy = -1; dy <= 1; ++dy)
            if (IsBlue(page.pixel(cx + dx, cy + dy))) return true;
        return false;
      };
      hit += near(x, y) ? 1 : 0;
      shiftedHit += near(x, y + 12) ? 1 : 0;
    }
    QVERIFY(sampled > 50);
    // The F0 points cover the curve in a few places; a curve 12 pixels off would miss.
    QVERIFY2(hit >= sampled * 8 / 10, qPrintable(QString("%1 of %2").arg(hit).arg(sampled)));
    QVERIFY(shiftedHit < sampled / 5);

    QProcess text;
    text.start("pdftotext", {folder.File("fig.pdf"), "-"});
    QVERIFY(text.waitForFinished(30000));
    // pdftotext may split a word where the glyphs stand apart ("Tim e").
    const QString words = QString::fromUtf8(text.readAllStandardOutput()).remove(' ');
    for (const char* title : {"F0(Hz)", "Accent", "Phrase", "Time(s)"})
      QVERIFY2(words.contains(title), title);
  }

  void svgHoldsPathsOfPointsModelAndCommands() {
    ExampleFolder folder;
    QCOMPARE(RunPitchwright({folder.File("speech.wav"), "--figure", folder.File("fig.svg")},
                            folder.dir.path()),
             0);
    QFile file(folder.File("fig.svg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QSet<QString> strokes;
    int paths = 0;
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      if (xml.name() == QLatin1String("g")) {
        const QString stroke = xml.attributes().value("stroke").toString();
        if (!stroke.isEmpty()) strokes.insert(stroke.toLower());
      }
      if (xml.name() == QLatin1String("path") || xml.name() == QLatin1String("polyline")) ++paths;
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(paths > 10);
    QVERIFY(strokes.contains("#0000ff"));  // model contour
    QVERIFY(strokes.contains("#ff00ff"));  // F0 points from the contour file
    QVERIFY(strokes.contains("#00aa00"));  // command boxes and impulses
  }

  void failuresEndWithAStatus_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing recording")
        << QStringList{"none.wav", "--figure", "f.pdf"} << 1 << "cannot read the recording";
    QTest::newRow("no WAV data") << QStringList{"speech.PAC", "--figure", "f.pdf"} << 1
                                 << "cannot read the recording";
    QTest::newRow("missing PAC file")
        << QStringList{"speech.wav", "--pac", "none.PAC", "--figure", "f.pdf"} << 1
        << "cannot read the PAC file";
    QTest::newRow("PAC file of text")
        << QStringList{"speech.wav", "--pac", "speech.f0_ascii", "--figure", "f.pdf"} << 1
        << "cannot read the PAC file";
    QTest::newRow("folder missing")
        << QStringList{"speech.wav", "--figure", "no/such/f.pdf"} << 1 << "cannot write";
    QTest::newRow("unknown format")
        << QStringList{"speech.wav", "--figure", "f.eps"} << 2 << "FILE.pdf, FILE.svg or FILE.png";
    QTest::newRow("snapshot as PDF")
        << QStringList{"speech.wav", "--snapshot", "f.pdf"} << 2 << "writes PNG files";
    QTest::newRow("snapshot of a missing recording")
        << QStringList{"none.wav", "--snapshot", "f.png"} << 1 << "cannot read the recording";
    QTest::newRow("figure without recording")
        << QStringList{"--figure", "f.pdf"} << 2 << "needs a recording";
    QTest::newRow("window backwards")
        << QStringList{"speech.wav", "--figure", "f.pdf", "--from", "2", "--to", "1"} << 2
        << "--to must lie after --from";
  }

  void failuresEndWithAStatus() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    ExampleFolder folder;
    QString err;
    QCOMPARE(RunPitchwright(args, folder.dir.path(), &err), status);
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY(!QFile::exists(folder.File("f.pdf")));
    QVERIFY(!QFile::exists(folder.File("f.png")));
  }
};

QTEST_MAIN(TestFigureExport)
#include "tst_figure_export.moc"
