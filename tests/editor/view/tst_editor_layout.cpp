// The layout of the main window: at its minimum size, at the template size and at a
// common desktop size no two visible controls overlap (a group box only holds its own
// labels and boxes), every control lies inside the window and off the panels' plots,
// and the F0 panel keeps a plot of its own; the window never gets smaller than that.
#include <QGroupBox>
#include <QtTest>

#include "dialog_fixture.h"

using namespace editor;
using editor::test::DialogFixture;

namespace {

QRect ToQRect(const PixelRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

QString Describe(const QWidget* w) {
  return QString("%1 (%2) at %3,%4 %5x%6")
      .arg(w->objectName(), w->metaObject()->className())
      .arg(w->x())
      .arg(w->y())
      .arg(w->width())
      .arg(w->height());
}

}  // namespace

class TestEditorLayout : public QObject {
  Q_OBJECT

 private slots:
  void nothingOverlaps_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("minimum") << QSize(CEditorDlg::kMinWidth, CEditorDlg::kMinHeight);
    QTest::newRow("template") << QSize(CEditorDlg::kTemplateWidth, CEditorDlg::kTemplateHeight);
    QTest::newRow("1280 x 800") << QSize(1280, 800);
    QTest::newRow("1920 x 1080") << QSize(1920, 1080);
  }

  void nothingOverlaps() {
    QFETCH(QSize, size);
    DialogFixture f;
    CEditorDlg& d = f.d();
    d.resize(size);
    d.LayoutControls();
    QCOMPARE(d.size(), size);
    QList<QWidget*> shown;
    for (QWidget* w : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!w->isWindow() && !w->isHidden()) shown << w;
    }
    QVERIFY(shown.size() > 30);
    const QRect client = d.rect();
    const CPlotPanel* panels[] = {&d.WavePanel(), &d.F0Panel(), &d.TonePanel(), &d.PhrasePanel()};
    for (int i = 0; i < shown.size(); ++i) {
      const QWidget* a = shown[i];
      QVERIFY2(client.contains(a->geometry()), qPrintable(Describe(a) + " leaves the window"));
      for (const CPlotPanel* panel : panels) {
        QVERIFY2(!a->geometry().intersects(ToQRect(panel->PlotRect())),
                 qPrintable(Describe(a) + " lies on a panel's plot"));
      }
      for (int j = i + 1; j < shown.size(); ++j) {
        const QWidget* b = shown[j];
        if (!a->geometry().intersects(b->geometry())) continue;
        const bool held =
            (qobject_cast<const QGroupBox*>(a) != nullptr &&
             a->geometry().contains(b->geometry())) ||
            (qobject_cast<const QGroupBox*>(b) != nullptr && b->geometry().contains(a->geometry()));
        QVERIFY2(held, qPrintable(Describe(a) + " overlaps " + Describe(b)));
      }
    }
    // Each box is wide enough for a value such as -0.4800.
    for (int id : {ids::kEditAt12, ids::kEditT1, ids::kEditT2, ids::kEditAp, ids::kEditT0,
                   ids::kEditT0e, ids::kEditAlpha, ids::kEditBeta, ids::kEditGamma}) {
      const QLineEdit* box = d.Edit(id);
      QVERIFY2(box->width() >= box->fontMetrics().horizontalAdvance("-0.4800") + 6,
               qPrintable(Describe(box)));
    }
    QVERIFY(d.F0Panel().PlotRect().Height() >= 100);
    for (const CPlotPanel* panel : panels) QVERIFY(panel->PlotRect().Height() > 50);
  }

  // A window asked for less than its minimum keeps the minimum.
  void theWindowKeepsItsMinimumSize() {
    DialogFixture f;
    CEditorDlg& d = f.d();
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.resize(700, 500);
    QTRY_COMPARE(d.size(), QSize(CEditorDlg::kMinWidth, CEditorDlg::kMinHeight));
    QVERIFY(d.F0Panel().PlotRect().Height() >= 100);
  }
};

QTEST_MAIN(TestEditorLayout)
#include "tst_editor_layout.moc"
