// Painting a plot panel into an image: the pixels of frames, lines, markers and label
// texts at the positions the panel computes, without antialiasing.
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTest>

#include "core/plot_panel.h"
#include "view/qt_plot_canvas.h"

using editor::CPlotPanel;
using editor::PixelRect;
using editor::QPainterCanvas;
using editor::Rgb;

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

QImage Render(CPlotPanel& panel, QSize size = QSize(240, 160)) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::gray);
  QPainter painter(&image);
  QPainterCanvas canvas(painter);
  panel.Paint(canvas);
  return image;
}

// Pixels of one colour inside a rectangle (right and bottom exclusive).
QList<QPoint> PixelsOf(const QImage& image, QRgb color, const QRect& area) {
  QList<QPoint> out;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixel(x, y) == color) out << QPoint(x, y);
    }
  }
  return out;
}

// A panel with its plot rectangle at (50, 10)-(230, 130): bounds columns 51..229,
// rows 11..129; x 0..178 and y 0..118 map one unit to one pixel.
CPlotPanel Panel() {
  CPlotPanel panel;
  panel.SetOuterRect(PixelRect{0, 0, 240, 160});
  panel.SetRange(0.0, 178.0, 0.0, 118.0);
  return panel;
}

int Px(double x) { return 51 + static_cast<int>(x); }
int Py(double y) { return 129 - static_cast<int>(y); }

}  // namespace

class TestQPainterCanvas : public QObject {
  Q_OBJECT

 private slots:
  void frameAndPlotRectangle() {
    CPlotPanel panel = Panel();
    const QImage image = Render(panel);
    const QRgb frame = qRgb(85, 85, 255);
    // Two frame pixels inside the outer rectangle, then the frame fill.
    QCOMPARE(image.pixel(0, 80), frame);
    QCOMPARE(image.pixel(1, 80), frame);
    QCOMPARE(image.pixel(2, 80), qRgb(255, 255, 245));
    QCOMPARE(image.pixel(239, 80), frame);
    QCOMPARE(image.pixel(120, 159), frame);
    // The plot border covers columns 50..229 and rows 10..129.
    QCOMPARE(image.pixel(50, 60), kBlack);
    QCOMPARE(image.pixel(229, 60), kBlack);
    QCOMPARE(image.pixel(230, 60), qRgb(255, 255, 245));
    QCOMPARE(image.pixel(120, 10), kBlack);
    QCOMPARE(image.pixel(120, 129), kBlack);
    QCOMPARE(image.pixel(120, 60), kWhite);
  }

  void lineSeriesWithoutEndPixelAndClipped() {
    CPlotPanel panel = Panel();
    const QRgb blue = qRgb(0, 0, 255);
    // A horizontal line from x 10 to 40 at y 50, then out of the window to the right.
    panel.SetSeries(std::vector<double>{10, 40, 400}, std::vector<double>{50, 50, 50}, '-',
                    Rgb{0, 0, 255}, 0);
    // A diagonal from (100, 20) to (110, 30).
    panel.SetSeries(std::vector<double>{100, 110}, std::vector<double>{20, 30}, '-', Rgb{0, 0, 255},
                    1);
    const QImage image = Render(panel);
    const int row = Py(50);
    QCOMPARE(image.pixel(Px(10), row), blue);
    QCOMPARE(image.pixel(Px(39), row), blue);
    QCOMPARE(image.pixel(Px(40), row), blue);  // the start of the next segment
    // The clipped segment runs to the right bound (229), leaving its end pixel unset.
    QCOMPARE(image.pixel(228, row), blue);
    QCOMPARE(image.pixel(229, row), kBlack);  // plot border, not the series
    QCOMPARE(image.pixel(Px(9), row), kWhite);
    const QList<QPoint> diagonal = PixelsOf(image, blue, QRect(Px(95), Py(35), 25, 25));
    QCOMPARE(diagonal.size(), 10);  // 11 pixels of the line, end pixel unset
    QVERIFY(diagonal.contains(QPoint(Px(100), Py(20))));
    QVERIFY(!diagonal.contains(QPoint(Px(110), Py(30))));
  }

  void linesInEveryDirectionStopBeforeTheirEnd() {
    // Reference: one pixel per step of Bresenham's line, the end point left out.
    auto reference = [](QPoint a, QPoint b) {
      QSet<QPoint> out;
      const int dx = std::abs(b.x() - a.x());
      const int dy = -std::abs(b.y() - a.y());
      const int sx = a.x() < b.x() ? 1 : -1;
      const int sy = a.y() < b.y() ? 1 : -1;
      int err = dx + dy;
      while (a != b) {
        out.insert(a);
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, a.rx() += sx;
        if (e2 <= dx) err += dx, a.ry() += sy;
      }
      return out;
    };
    quint32 seed = 12345;
    auto next = [&seed](int n) {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<int>((seed >> 8) % static_cast<quint32>(n));
    };
    for (int i = 0; i < 300; ++i) {
      const QPoint a(next(40), next(40));
      const QPoint b = i < 8 ? a + QPoint(i % 3 - 1, i / 3 - 1) : QPoint(next(40), next(40));
      QImage image(40, 40, QImage::Format_RGB32);
      image.fill(Qt::white);
      {
        QPainter painter(&image);
        QPainterCanvas canvas(painter);
        canvas.SetPen(Rgb{0, 0, 0}, 1);
        canvas.MoveTo(a.x(), a.y());
        canvas.LineTo(b.x(), b.y());
      }
      const QList<QPoint> drawn = PixelsOf(image, kBlack, image.rect());
      const QSet<QPoint> got(drawn.begin(), drawn.end());
      QVERIFY2(got == reference(a, b), qPrintable(QString("(%1,%2)-(%3,%4): %5 pixels, want %6")
                                                      .arg(a.x())
                                                      .arg(a.y())
                                                      .arg(b.x())
                                                      .arg(b.y())
                                                      .arg(got.size())
                                                      .arg(reference(a, b).size())));
    }
  }

  void markerShapes() {
    CPlotPanel panel = Panel();
    panel.SetSeries(std::vector<double>{20}, std::vector<double>{60}, '+', Rgb{255, 0, 0}, 0);
    panel.SetSeries(std::vector<double>{60}, std::vector<double>{60}, '*', Rgb{0, 200, 0}, 1);
    panel.SetSeries(std::vector<double>{100}, std::vector<double>{60}, 'x', Rgb{0, 0, 200}, 2);
    panel.SetSeries(std::vector<double>{140}, std::vector<double>{60}, 'o', Rgb{200, 0, 200}, 3);
    // Outside the window: nothing.
    panel.SetSeries(std::vector<double>{20}, std::vector<double>{200}, '+', Rgb{1, 1, 1}, 4);
    const QImage image = Render(panel);

    const QList<QPoint> plus = PixelsOf(image, qRgb(255, 0, 0), image.rect());
    QList<QPoint> expected;
    for (int d = -2; d <= 2; ++d) expected << QPoint(Px(20), Py(60) + d);
    for (int d = -2; d <= 2; ++d) {
      if (d != 0) expected << QPoint(Px(20) + d, Py(60));
    }
    QCOMPARE(QSet<QPoint>(plus.begin(), plus.end()),
             QSet<QPoint>(expected.begin(), expected.end()));

    // '*': vertical -3..+3, horizontal -3..+3, diagonals -2..+2.
    const QList<QPoint> star = PixelsOf(image, qRgb(0, 200, 0), image.rect());
    const QPoint c(Px(60), Py(60));
    for (const QPoint d : {QPoint(0, -3), QPoint(0, 3), QPoint(-3, 0), QPoint(3, 0), QPoint(-2, -2),
                           QPoint(2, 2), QPoint(2, -2), QPoint(-2, 2)}) {
      QVERIFY2(star.contains(c + d), qPrintable(QString("missing %1,%2").arg(d.x()).arg(d.y())));
    }
    QVERIFY(!star.contains(c + QPoint(0, 4)));
    QVERIFY(!star.contains(c + QPoint(3, 3)));

    const QList<QPoint> cross = PixelsOf(image, qRgb(0, 0, 200), image.rect());
    const QPoint x(Px(100), Py(60));
    QCOMPARE(cross.size(), 9);
    QVERIFY(cross.contains(x) && cross.contains(x + QPoint(-2, -2)) &&
            cross.contains(x + QPoint(2, -2)) && cross.contains(x + QPoint(-2, 2)));

    // 'o': the outline stays within the box (-2..+1), the inside is the plot fill.
    const QList<QPoint> ring = PixelsOf(image, qRgb(200, 0, 200), image.rect());
    const QPoint o(Px(140), Py(60));
    QVERIFY(!ring.isEmpty());
    for (const QPoint& p : ring) {
      QVERIFY(p.x() >= o.x() - 2 && p.x() <= o.x() + 1 && p.y() >= o.y() - 2 && p.y() <= o.y() + 1);
    }
    QCOMPARE(PixelsOf(image, qRgb(1, 1, 1), image.rect()).size(), 0);
  }

  void noAntialiasing() {
    CPlotPanel panel = Panel();
    panel.SetSeries(std::vector<double>{0, 50, 90, 178}, std::vector<double>{0, 100, 13, 118}, '-',
                    Rgb{0, 0, 255}, 0);
    panel.xLabels.MakeTicks(0, 178, 50, 1);
    panel.yLabels.MakeTicks(0, 118, 40, 0);
    const QImage image = Render(panel);
    QSet<QRgb> colors;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) colors.insert(image.pixel(x, y));
    }
    const QSet<QRgb> allowed{qRgb(0, 0, 255), kBlack, kWhite, qRgb(85, 85, 255),
                             qRgb(255, 255, 245)};
    QCOMPARE(colors - allowed, QSet<QRgb>());
  }

  void labelsInTheirBoxes() {
    CPlotPanel panel = Panel();
    panel.xLabels.Allocate(1);
    panel.xLabels.SetLabel(0, 89.0, "1.5");
    panel.yLabels.Allocate(1);
    panel.yLabels.SetLabel(0, 59.0, "120.4");
    panel.segmentLabels.Allocate(1);
    panel.segmentLabels.SetLabel(0, 120.0, "word");
    const QImage image = Render(panel, QSize(240, 200));
    const int px = Px(89);
    const int py = Py(59);
    // Tick marks: 5 pixels up from the bottom bound, 5 right of the left bound.
    QCOMPARE(image.pixel(px, 129), kBlack);
    QCOMPARE(image.pixel(px, 125), kBlack);
    QCOMPARE(image.pixel(px, 124), kWhite);
    QCOMPARE(image.pixel(51, py), kBlack);
    QCOMPARE(image.pixel(55, py), kBlack);
    QCOMPARE(image.pixel(56, py), kWhite);
    // The x label text lies in (px-50, 134, px+50, 154), centred on px and at its top.
    const QList<QPoint> xText = PixelsOf(image, kBlack, QRect(0, 131, 240, 40));
    QVERIFY(!xText.isEmpty());
    int left = 1000, right = -1, top = 1000, bottom = -1;
    for (const QPoint& p : xText) {
      left = std::min(left, p.x()), right = std::max(right, p.x());
      top = std::min(top, p.y()), bottom = std::max(bottom, p.y());
    }
    QVERIFY2(std::abs((left + right) / 2 - px) <= 2,
             qPrintable(QString("%1..%2 x %3..%4").arg(left).arg(right).arg(top).arg(bottom)));
    QVERIFY(top >= 134 && top <= 138);
    QVERIFY(bottom < 134 + 12);
    // The y label is right-aligned to column left bound - 5 = 46, from row py - 10 on.
    const QList<QPoint> yText = PixelsOf(image, kBlack, QRect(0, py - 12, 49, 26));
    QVERIFY(!yText.isEmpty());
    int yRight = -1, yTop = 1000;
    for (const QPoint& p : yText) yRight = std::max(yRight, p.x()), yTop = std::min(yTop, p.y());
    QVERIFY2(yRight <= 45 && yRight >= 42, qPrintable(QString::number(yRight)));
    QVERIFY(yTop >= py - 10);
    // The segment label: its boundary line and its text centred in the band from the
    // left bound (the y labels are shown) to the boundary.
    const int sx = Px(120);
    QCOMPARE(image.pixel(sx, 11), kBlack);
    QCOMPARE(image.pixel(sx, 100), kBlack);
    const QList<QPoint> segText = PixelsOf(image, kBlack, QRect(52, 14, sx - 53, 14));
    QVERIFY(!segText.isEmpty());
    int sl = 1000, sr = -1;
    for (const QPoint& p : segText) sl = std::min(sl, p.x()), sr = std::max(sr, p.x());
    QVERIFY2(std::abs((sl + sr) / 2 - (51 + sx) / 2) <= 2, qPrintable(QString::number(sl)));
  }

  void labelFontIsABoldArialMetricMatchOf12Pixels() {
    const QFont font = editor::MakeQtFont(editor::FontSpec{"Arial", 12, 700});
    const QFontInfo info(font);
    qInfo("label font: %s, %d px", qPrintable(info.family()), info.pixelSize());
    QVERIFY(info.bold());
    QVERIFY(QFontMetrics(font).ascent() + QFontMetrics(font).descent() <= 12);
    QVERIFY(QFontMetrics(font).ascent() + QFontMetrics(font).descent() >= 10);
    // With fonts-liberation installed, "Arial" resolves to its metric match.
    if (QFontDatabase::families().contains("Liberation Sans")) {
      QCOMPARE(info.family(), QString("Liberation Sans"));
    }
  }
};

QTEST_MAIN(TestQPainterCanvas)
#include "tst_qpainter_canvas.moc"
