// The main refresh: what each panel holds after full and partial evaluations, the
// selection shapes, the RMS deviation text and SetupAfterLoad.
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "view/editor_dlg.h"
#include "view/editor_ids.h"

using editor::CEditorDlg;
using editor::CPlotPanel;
using editor::PhraseCmd;
using editor::PlotSeries;
using editor::Rgb;
using editor::ToneCmd;
namespace ids = editor::ids;

namespace {

constexpr int kRows = 300;  // 3 s of F0 rows

// A started dialog in a folder of its own with an F0 table of kRows rows at 10 ms.
struct Fixture {
  Fixture() {
    QDir::setCurrent(folder.path());
    dlg.OnInitDialog();
    dlg.m_f0Table.SetColumns(2);
    dlg.m_f0Table.SetRows(kRows);
    for (int i = 0; i < kRows; ++i) dlg.m_f0Table.Row(i)[0] = i * 0.01;
    dlg.m_f0Panel.SetRange(-0.4, 3.0, std::log(50.0), std::log(450.0));
  }
  // F0 of every row set to the model (voiced) or 0 (unvoiced).
  void SetF0ToModel() {
    for (int i = 0; i < kRows; ++i) {
      dlg.m_f0Table.Row(i)[1] = std::exp(dlg.m_params.LnF0(i * 0.01));
    }
  }
  QTemporaryDir folder;
  CEditorDlg dlg;
};

void AddCommands(CEditorDlg& dlg) {
  dlg.m_params.Fb = 120.0;
  dlg.m_params.phrases.InsertFull(PhraseCmd{0.1, 2.5, 0.5, 2.0});
  dlg.m_params.phrases.InsertFull(PhraseCmd{1.5, 2.8, 0.3, 3.0});
  dlg.m_params.tones.InsertFull(ToneCmd{0.4, 0.7, 0.3, 0.0, 0.0, 0.0, 20.0});
  dlg.m_params.tones.InsertFull(ToneCmd{1.2, 1.6, 0.2, 2.0, 2.2, 0.1, 15.0});
}

std::vector<double> Pairs(const PlotSeries& s) {
  std::vector<double> out;
  for (std::size_t i = 0; i < s.count(); ++i) out.insert(out.end(), {s.x[i], s.y[i]});
  return out;
}

}  // namespace

class TestEditorRefresh : public QObject {
  Q_OBJECT

 private slots:
  void withoutARecording() {
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    CEditorDlg dlg;
    dlg.OnInitDialog();
    dlg.RefreshModel();
    const double lnFb = std::log(150.0);
    QCOMPARE(Pairs(dlg.F0Panel().Series(1)), (std::vector<double>{-100, lnFb, 100, lnFb}));
    QCOMPARE(dlg.F0Panel().Series(1).color, (Rgb{255, 85, 0}));
    QCOMPARE(dlg.F0Panel().Series(2).count(), size_t{0});
    QCOMPARE(dlg.F0Panel().Series(3).count(), size_t{0});
    for (const CPlotPanel* panel : {&dlg.TonePanel(), &dlg.PhrasePanel()}) {
      QCOMPARE(panel->Series(0).count(), size_t{0});
      QCOMPARE(panel->Series(1).count(), size_t{0});
      // The zero line reaches 100 s beyond the full range (0..1 before a load).
      QCOMPARE(Pairs(panel->Series(4)), (std::vector<double>{-100, 0, 101, 0}));
      QCOMPARE(panel->Series(4).color, (Rgb{0, 0, 0}));
      QCOMPARE(panel->yLabels.Count(), 3);
      QCOMPARE(QString::fromStdString(panel->yLabels.ItemAt(0).text), QString("- 1.0"));
      QCOMPARE(QString::fromStdString(panel->yLabels.ItemAt(1).text), QString("  0.0"));
      QCOMPARE(QString::fromStdString(panel->yLabels.ItemAt(2).text), QString("  1.0"));
      QCOMPARE(panel->yLabels.ItemAt(0).value, -1.0);
    }
    QCOMPARE(dlg.m_rmsText, QString("0.0Hz"));
    QCOMPARE(dlg.Edit(ids::kEditRms)->text(), QString("0.0Hz"));
  }

  void fullEvaluationFillsAllPanels() {
    Fixture f;
    CEditorDlg& dlg = f.dlg;
    AddCommands(dlg);
    f.SetF0ToModel();
    dlg.m_selTone = 2;
    dlg.m_selPhrase = 1;
    dlg.m_T1 = 1.25;  // a member shows in its box after the refresh
    dlg.RefreshModel();

    const PlotSeries& tone = dlg.TonePanel().Series(0);
    const PlotSeries& phrase = dlg.PhrasePanel().Series(0);
    const PlotSeries& phraseContour = dlg.F0Panel().Series(2);
    const PlotSeries& model = dlg.F0Panel().Series(3);
    QCOMPARE(tone.count(), size_t{kRows});
    QCOMPARE(model.count(), size_t{kRows});
    QCOMPARE(tone.color, (Rgb{255, 85, 0}));
    QCOMPARE(phraseContour.color, (Rgb{255, 204, 85}));
    QCOMPARE(model.color, (Rgb{0, 0, 255}));
    const double lnFb = std::log(120.0);
    for (int i : {0, 45, 130, 210, 299}) {
      const double t = i * 0.01;
      QCOMPARE(tone.x[i], t);
      QCOMPARE(tone.y[i], dlg.Params().ToneComponent(t));
      QCOMPARE(phrase.y[i], dlg.Params().PhraseComponent(t));
      QCOMPARE(phraseContour.y[i], lnFb + phrase.y[i]);
      QCOMPARE(model.y[i], lnFb + phrase.y[i] + tone.y[i]);
    }
    QVERIFY(tone.y[65] > 0.2);  // inside the first tone command

    // All shapes as one polyline; the selection in its own colour with corner stars.
    QCOMPARE(Pairs(dlg.TonePanel().Series(1)),
             (std::vector<double>{0.4, 0, 0.4, 0.3, 0.7, 0.3, 0.7, 0,  // first part
                                  0,   0, 0,   0,   0,   0,   0,   0,  // no second part
                                  1.2, 0, 1.2, 0.2, 1.6, 0.2, 1.6, 0,  //
                                  2.0, 0, 2.0, 0.1, 2.2, 0.1, 2.2, 0}));
    QCOMPARE(dlg.TonePanel().Series(1).color, (Rgb{0, 170, 0}));
    QCOMPARE(Pairs(dlg.PhrasePanel().Series(1)),
             (std::vector<double>{0.1, 0, 0.1, 0.5, 0.1, 0, 1.5, 0, 1.5, 0.3, 1.5, 0}));
    const std::vector<double> selectedTone{1.2, 0, 1.2, 0.2, 1.6, 0.2, 1.6, 0,
                                           2.0, 0, 2.0, 0.1, 2.2, 0.1, 2.2, 0};
    QCOMPARE(Pairs(dlg.TonePanel().Series(2)), selectedTone);
    QCOMPARE(Pairs(dlg.TonePanel().Series(3)), selectedTone);
    QCOMPARE(dlg.TonePanel().Series(2).markerStyle, '-');
    QCOMPARE(dlg.TonePanel().Series(3).markerStyle, '*');
    QCOMPARE(dlg.TonePanel().Series(3).color, (Rgb{0, 85, 255}));
    QCOMPARE(Pairs(dlg.PhrasePanel().Series(2)),
             (std::vector<double>{0.1, 0.5, 0.1, 0, 2.5, 0, 2.5, -0.25}));
    QCOMPARE(Pairs(dlg.F0Panel().Series(1)), (std::vector<double>{-100, lnFb, 100, lnFb}));

    QCOMPARE(dlg.m_rmsText, QString("0.0Hz"));
    QCOMPARE(dlg.Edit(ids::kEditT1)->text(), QString("1.25"));
    QCOMPARE(dlg.Edit(ids::kEditRms)->text(), QString("0.0Hz"));
  }

  void rmsDeviation_data() {
    QTest::addColumn<QList<double>>("offsetsHz");  // F0 minus model per voiced row
    QTest::addColumn<int>("oneHzRows");            // rows with F0 of exactly 1 Hz
    QTest::addColumn<QString>("text");
    QTest::newRow("exact") << QList<double>{0.0} << 0 << "0.0Hz";
    QTest::newRow("1 Hz rows do not count") << QList<double>{0.0} << 5 << "0.0Hz";
    QTest::newRow("plus and minus 10") << QList<double>{10.0, -10.0} << 0 << "9.8Hz";
    QTest::newRow("no voiced rows") << QList<double>{} << 3 << "0.0Hz";
  }
  void rmsDeviation() {
    QFETCH(QList<double>, offsetsHz);
    QFETCH(int, oneHzRows);
    QFETCH(QString, text);
    Fixture f;
    AddCommands(f.dlg);
    int row = 20;
    for (double d : offsetsHz) {
      f.dlg.m_f0Table.Row(row)[1] = std::exp(f.dlg.m_params.LnF0(row * 0.01)) + d;
      row += 10;
    }
    for (int i = 0; i < oneHzRows; ++i) f.dlg.m_f0Table.Row(200 + i)[1] = 1.0;
    f.dlg.RefreshModel();
    QCOMPARE(f.dlg.m_rmsText, text);
  }

  void dragsRecomputeOnlyWhatTheyChange() {
    Fixture f;
    CEditorDlg& dlg = f.dlg;
    AddCommands(dlg);
    dlg.m_selTone = 1;
    dlg.m_selPhrase = 2;
    dlg.RefreshModel();
    const std::vector<double> tone0 = dlg.TonePanel().Series(0).y;
    const std::vector<double> phrase0 = dlg.PhrasePanel().Series(0).y;

    // Base line drag: only ln Fb changes, even when commands changed meanwhile.
    dlg.m_params.tones.ItemAt(1).At12 = 0.6;
    dlg.m_params.Fb = 200.0;
    dlg.m_dragBaseline = 1;
    dlg.RefreshModel();
    QCOMPARE(dlg.TonePanel().Series(0).y, tone0);
    QCOMPARE(dlg.PhrasePanel().Series(0).y, phrase0);
    QCOMPARE(dlg.F0Panel().Series(3).y[50], std::log(200.0) + phrase0[50] + tone0[50]);
    dlg.m_dragBaseline = 0;

    // Tone handle drag: tone rows from T1 - 0.5 to T2 + 1.0 (s) anew, others stored.
    dlg.m_dragHandle = 1;
    dlg.m_handle = 1;
    dlg.RefreshModel();
    const std::vector<double>& tone1 = dlg.TonePanel().Series(0).y;
    QCOMPARE(tone1[50], dlg.Params().ToneComponent(0.5));  // 0.4 - 0.5 <= 0.5 <= 0.7 + 1.0
    QVERIFY(tone1[50] != tone0[50]);
    QCOMPARE(tone1[180], tone0[180]);  // 1.8 s lies after 1.7 s
    QCOMPARE(dlg.PhrasePanel().Series(0).y, phrase0);

    // Phrase handle drag: the phrase component anew, the tone component stored.
    const std::vector<double> toneStored = dlg.TonePanel().Series(0).y;
    dlg.m_params.phrases.ItemAt(2).Ap = 0.9;
    dlg.m_params.tones.ItemAt(2).At12 = -0.5;
    dlg.m_handle = 12;
    dlg.RefreshModel();
    QCOMPARE(dlg.TonePanel().Series(0).y, toneStored);
    QCOMPARE(dlg.PhrasePanel().Series(0).y[250], dlg.Params().PhraseComponent(2.5));
    QVERIFY(dlg.PhrasePanel().Series(0).y[250] != phrase0[250]);

    // A dirty model is evaluated in full even while dragging, and is clean afterwards.
    dlg.m_modelDirty = 1;
    dlg.RefreshModel();
    QCOMPARE(dlg.m_modelDirty, 0);
    QCOMPARE(dlg.TonePanel().Series(0).y[140], dlg.Params().ToneComponent(1.4));

    // After the drag the next refresh recomputes everything.
    dlg.m_dragHandle = 0;
    dlg.m_params.tones.ItemAt(2).At12 = 0.25;
    dlg.RefreshModel();
    QCOMPARE(dlg.TonePanel().Series(0).y[140], dlg.Params().ToneComponent(1.4));
  }

  void selectionOnlyRedrawsTheShapes() {
    Fixture f;
    CEditorDlg& dlg = f.dlg;
    AddCommands(dlg);
    dlg.m_selTone = 1;
    dlg.RefreshModel();
    const std::vector<double> tone0 = dlg.TonePanel().Series(0).y;
    dlg.m_params.tones.ItemAt(2).At12 = 0.9;
    dlg.m_selTone = 2;
    dlg.m_selPhrase = 7;  // beyond the count: no phrase shape
    dlg.m_selectionOnly = 1;
    dlg.RefreshModel();
    QCOMPARE(dlg.TonePanel().Series(0).y, tone0);
    QCOMPARE(dlg.TonePanel().Series(2).x[0], 1.2);
    QCOMPARE(dlg.TonePanel().Series(2).y[1], 0.9);
    QCOMPARE(dlg.PhrasePanel().Series(2).count(), size_t{0});
    QCOMPARE(dlg.PhrasePanel().Series(3).count(), size_t{0});
  }

  void setupAfterLoadSelectsTheFirstCommands() {
    Fixture f;
    CEditorDlg& dlg = f.dlg;
    AddCommands(dlg);
    dlg.m_f0Panel.SetRange(-0.2, 3.0, std::log(50.0), std::log(450.0));
    dlg.SetupAfterLoad();
    QCOMPARE(dlg.m_selTone, 1);
    QCOMPARE(dlg.m_selPhrase, 1);
    QCOMPARE(dlg.m_Fb, 120.0);
    QCOMPARE(dlg.m_T1, 0.4);
    QCOMPARE(dlg.m_T2, 0.7);
    QCOMPARE(dlg.m_At12, 0.3);
    QCOMPARE(dlg.m_T0, 0.1);
    QCOMPARE(dlg.m_T0e, 2.5);
    QCOMPARE(dlg.m_Ap, 0.5);
    QCOMPARE(dlg.Edit(ids::kEditT2)->text(), QString("0.7"));
    QCOMPARE(dlg.Edit(ids::kEditFb)->text(), QString("120"));
    QCOMPARE(dlg.Edit(ids::kEditT0e)->text(), QString("2.5"));
    const auto& r = dlg.m_sliderRange;
    QCOMPARE(r[CEditorDlg::kRangeT0].lower, -5.2);
    QCOMPARE(r[CEditorDlg::kRangeT4].upper, 8.0);
    QCOMPARE(r[CEditorDlg::kRangeAp].lower, -2.0);
    QCOMPARE(r[CEditorDlg::kRangeAt12].upper, 2.0);
    QCOMPARE(r[CEditorDlg::kRangeFb].lower, 50.0);
    QCOMPARE(r[CEditorDlg::kRangeFb].upper, 400.0);
    // The command panels start at -0.4 s at the latest and reach the F0 panel's end.
    for (const CPlotPanel* panel : {&dlg.TonePanel(), &dlg.PhrasePanel()}) {
      QCOMPARE(panel->FullXMin(), -0.4);
      QCOMPARE(panel->VisibleXMax(), 3.0);
      QCOMPARE(panel->FullRange().ymin, -1.0);
      QCOMPARE(panel->FullRange().ymax, 1.0);
    }
    QCOMPARE(dlg.TonePanel().Series(0).count(), size_t{kRows});

    dlg.m_params.tones.Clear();
    dlg.m_params.phrases.Clear();
    dlg.m_f0Panel.SetRange(-1.0, 2.0, 0, 1);
    dlg.SetupAfterLoad();
    QCOMPARE(dlg.m_selTone, 0);
    QCOMPARE(dlg.m_selPhrase, 0);
    QCOMPARE(dlg.TonePanel().FullXMin(), -1.0);
  }

  void theWindowShowsTheRefreshedCurves() {
    Fixture f;
    CEditorDlg& dlg = f.dlg;
    dlg.setWindowState(Qt::WindowNoState);
    dlg.resize(1000, 700);
    dlg.LayoutControls();
    dlg.m_params.Fb = 150.0;
    dlg.m_params.tones.InsertFull(ToneCmd{1.0, 1.5, 0.5, 0, 0, 0, 20.0});
    dlg.m_selTone = 1;
    dlg.SetupAfterLoad();
    const QImage image = dlg.grab().toImage();
    // The base line at ln 150 across the F0 panel.
    const CPlotPanel& f0 = dlg.F0Panel();
    const int baseRow = f0.YToPixel(std::log(150.0));
    QCOMPARE(image.pixel(f0.XToPixel(-0.3), baseRow), qRgb(255, 85, 0));
    // The model contour rises above the base line inside the tone command.
    const int x = f0.XToPixel(1.45);
    const int modelRow = f0.YToPixel(dlg.F0Panel().Series(3).y[145]);
    QVERIFY(modelRow < baseRow - 5);
    QCOMPARE(image.pixel(x, modelRow), qRgb(0, 0, 255));
    // The selected tone command's top-left corner star and its top edge.
    const CPlotPanel& tone = dlg.TonePanel();
    const int cx = tone.XToPixel(1.0);
    const int cy = tone.YToPixel(0.5);
    QCOMPARE(image.pixel(cx - 3, cy), qRgb(0, 85, 255));
    QCOMPARE(image.pixel(tone.XToPixel(1.25), cy), qRgb(0, 85, 255));
    // The zero line of the tone panel and its y label tick at 0.
    QCOMPARE(image.pixel(tone.XToPixel(2.5), tone.YToPixel(0.0)), qRgb(0, 0, 0));
  }
};

QTEST_MAIN(TestEditorRefresh)
#include "tst_editor_refresh.moc"
