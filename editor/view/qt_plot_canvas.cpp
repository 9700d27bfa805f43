#include "view/qt_plot_canvas.h"

#include <QFontMetrics>
#include <QPen>
#include <QRect>
#include <algorithm>
#include <cstdlib>

namespace editor {

namespace {

QColor ToQColor(Rgb c) { return QColor(c.r, c.g, c.b); }

// Lines longer than this are left to Qt's rasteriser, px.
constexpr int kMaxStepLinePx = 100000;

}  // namespace

QFont MakeQtFont(const FontSpec& fontSpec) {
  QFont font(QString::fromStdString(fontSpec.family));
  font.setBold(fontSpec.weight >= 600);
  font.setStyleStrategy(QFont::NoAntialias);
  font.setHintingPreference(QFont::PreferFullHinting);
  // The cell height counts ascent and descent; the pixel size of a font is its em,
  // which is smaller. Step down until the line fits the cell.
  int px = fontSpec.cellHeightPx;
  font.setPixelSize(px);
  while (px > 1 &&
         QFontMetrics(font).ascent() + QFontMetrics(font).descent() > fontSpec.cellHeightPx) {
    font.setPixelSize(--px);
  }
  return font;
}

QPainterCanvas::QPainterCanvas(QPainter& painter) : m_painter(painter) {
  m_painter.setRenderHint(QPainter::Antialiasing, false);
  m_painter.setRenderHint(QPainter::TextAntialiasing, false);
  m_painter.setBackgroundMode(Qt::TransparentMode);
}

QPainterCanvas::~QPainterCanvas() { FlushPoints(); }

void QPainterCanvas::FlushPolyline() {
  if (m_polyline.size() < 2) {
    m_polyline.clear();
    return;
  }
  m_painter.setPen(m_polylinePen);
  m_painter.setBrush(Qt::NoBrush);
  m_painter.drawPolyline(m_polyline);
  m_polyline.clear();
}

void QPainterCanvas::FlushPoints() {
  FlushPolyline();
  if (m_runs.empty()) return;
  m_painter.setPen(Qt::NoPen);
  m_painter.setBrush(m_pointsColor);
  m_painter.drawRects(m_runs.data(), static_cast<int>(m_runs.size()));
  m_painter.setBrush(Qt::NoBrush);
  m_runs.clear();
}

void QPainterCanvas::SetPen(Rgb color, int widthPx) {
  m_penColor = ToQColor(color);
  m_penWidth = widthPx < 1 ? 1 : widthPx;
}

void QPainterCanvas::SetBrush(Rgb color) { m_brushColor = ToQColor(color); }

void QPainterCanvas::SetFont(const FontSpec& font) {
  // Finding the pixel size measures the font; keep the last one.
  static FontSpec lastSpec;
  static QFont lastFont;
  if (!(font == lastSpec) || lastSpec.family.empty()) {
    lastFont = MakeQtFont(font);
    lastSpec = font;
  }
  m_painter.setFont(lastFont);
}

void QPainterCanvas::Rectangle(const PixelRect& r) {
  FlushPoints();
  if (r.right <= r.left || r.bottom <= r.top) return;
  m_painter.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), m_brushColor);
  // The outline lies inside the box, m_penWidth pixels thick.
  const int w = std::min({m_penWidth, r.Width(), r.Height()});
  m_painter.fillRect(QRect(r.left, r.top, r.Width(), w), m_penColor);
  m_painter.fillRect(QRect(r.left, r.bottom - w, r.Width(), w), m_penColor);
  m_painter.fillRect(QRect(r.left, r.top, w, r.Height()), m_penColor);
  m_painter.fillRect(QRect(r.right - w, r.top, w, r.Height()), m_penColor);
}

void QPainterCanvas::Ellipse(const PixelRect& r) {
  FlushPoints();
  if (r.right <= r.left || r.bottom <= r.top) return;
  QPen pen(m_penColor);
  pen.setWidth(0);
  m_painter.setPen(pen);
  m_painter.setBrush(m_brushColor);
  // An aliased outline of QRect(l, t, w - 1, h - 1) covers the columns l..l+w-1.
  m_painter.drawEllipse(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
  m_painter.setBrush(Qt::NoBrush);
}

void QPainterCanvas::MoveTo(int x, int y) { m_pos = QPoint(x, y); }

void QPainterCanvas::LineTo(int x, int y) {
  const QPoint to(x, y);
  if (to == m_pos) return;
  if (m_vectorLines) {
    QPen pen(m_penColor);
    pen.setWidth(m_penWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    if (m_polyline.isEmpty() || m_polyline.last() != m_pos || pen != m_polylinePen) {
      FlushPoints();
      m_polylinePen = pen;
      m_polyline << m_pos;
    }
    m_polyline << to;
    m_pos = to;
    return;
  }
  const int dx = std::abs(to.x() - m_pos.x());
  const int dy = -std::abs(to.y() - m_pos.y());
  if (m_penWidth > 1 || static_cast<long long>(dx) - dy > kMaxStepLinePx) {
    FlushPoints();
    QPen pen(m_penColor);
    pen.setWidth(m_penWidth == 1 ? 0 : m_penWidth);
    m_painter.setPen(pen);
    m_painter.drawLine(m_pos, to);
    m_pos = to;
    return;
  }
  // Lines of one colour are collected and drawn as one set of points.
  if (m_penColor != m_pointsColor) {
    FlushPoints();
    m_pointsColor = m_penColor;
  }
  // Bresenham's steps from the current position toward the end point, which stays
  // unset (Qt's own lines leave out the pixel at the larger coordinate instead). The
  // pixels go out as runs along the line's major axis, one rectangle per run.
  const int sx = m_pos.x() < to.x() ? 1 : -1;
  const int sy = m_pos.y() < to.y() ? 1 : -1;
  const bool steep = -dy > dx;
  int err = dx + dy;
  QPoint p = m_pos;
  QPoint runStart = p;
  QPoint runEnd = p;
  auto addRun = [this](QPoint a, QPoint b) {
    m_runs.push_back(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                           QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))));
  };
  while (p != to) {
    const int e2 = 2 * err;
    bool movedMinor = false;
    if (e2 >= dy) {
      err += dy;
      p.rx() += sx;
      movedMinor = steep;
    }
    if (e2 <= dx) {
      err += dx;
      p.ry() += sy;
      movedMinor = movedMinor || !steep;
    }
    if (p == to) break;
    if (movedMinor) {
      addRun(runStart, runEnd);
      runStart = p;
    }
    runEnd = p;
  }
  addRun(runStart, runEnd);
  m_pos = to;
}

void QPainterCanvas::DrawText(const std::string& text, const PixelRect& box, TextAlign align) {
  FlushPoints();
  if (box.right <= box.left || box.bottom <= box.top) return;
  const int flags = Qt::AlignTop | Qt::TextSingleLine |
                    (align == TextAlign::kCenter ? Qt::AlignHCenter : Qt::AlignRight);
  m_painter.setPen(QPen(Qt::black));
  m_painter.drawText(QRect(box.left, box.top, box.Width(), box.Height()), flags,
                     QString::fromStdString(text));
}

}  // namespace editor
