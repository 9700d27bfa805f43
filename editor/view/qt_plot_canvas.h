// PlotCanvas over a QPainter, with the raster rules of the panels: no antialiasing,
// lines without their end pixel, rectangles and ellipses inside their box, and label
// texts in the top row of their box, cut at its edges.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <vector>

#include "core/plot_canvas.h"

namespace editor {

// The Qt font for a FontSpec: the family at the pixel size whose line height (ascent
// plus descent) is the cell height, bold for weights of 600 and above, not antialiased.
QFont MakeQtFont(const FontSpec& fontSpec);

class QPainterCanvas : public PlotCanvas {
 public:
  explicit QPainterCanvas(QPainter& painter);
  // Lines as vector paths (one polyline per connected run of one pen) instead of pixel
  // runs, for PDF and SVG figures; off by default.
  void SetVectorLines(bool on) { m_vectorLines = on; }
  // Draws what is still collected.
  ~QPainterCanvas() override;

  void SetPen(Rgb color, int widthPx) override;
  void SetBrush(Rgb color) override;
  void SetFont(const FontSpec& font) override;
  void Rectangle(const PixelRect& r) override;
  void Ellipse(const PixelRect& r) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void DrawText(const std::string& text, const PixelRect& box, TextAlign align) override;

 private:
  QPainter& m_painter;
  QColor m_penColor{Qt::black};
  int m_penWidth = 1;
  QColor m_brushColor{Qt::white};
  QPoint m_pos;
  void FlushPoints();

  // Vector mode: the polyline being collected, drawn with m_polylinePen on flush.
  bool m_vectorLines = false;
  QPolygon m_polyline;
  QPen m_polylinePen;
  void FlushPolyline();

  std::vector<QRect> m_runs;  // pixel runs of lines not drawn yet, all of m_pointsColor
  QColor m_pointsColor{Qt::black};
};

}  // namespace editor
