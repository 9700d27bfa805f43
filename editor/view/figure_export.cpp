/*
 * Turns the window's panels into a page and paints that page to a file. BuildFigure copies and
 * restyles the panels, stacks them by their shares of the height and gives them one time range.
 * WriteFigure picks the output device by the file extension and hands a painter for it to
 * PaintFigure, which draws panels and titles the same way for the three formats, apart from the
 * vector line setting.
 */
#include "view/figure_export.h"

#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

#include "view/editor_dlg.h"
#include "view/qt_plot_canvas.h"

namespace editor {
namespace {

// Room at the left of the panels for the rotated axis titles, and below for the time title,
// pixels.
constexpr int kTitleWidthPx = 22;
constexpr int kTimeTitleHeightPx = 20;
constexpr int kOuterMarginPx = 4;
// Least distance of two time labels, pixels (as in the window).
constexpr int kTimeLabelSpacingPx = 60;
// Shares of the height: waveform, F0, accents, phrases.
constexpr double kWaveShare = 0.18;
constexpr double kF0Share = 0.46;
constexpr double kCommandShare = 0.27;
// Series of the window's tone and phrase panels that show the selection.
constexpr int kSeriesSelection = 2;
constexpr int kSeriesCorners = 3;
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

void PaintFigure(QPainter& painter, const FigurePanels& figure, bool vector) {
  painter.fillRect(QRect(QPoint(0, 0), figure.size), Qt::white);
  for (const FigurePanels::Panel& p : figure.panels) {
    // Painting works on a copy, so the const figure stays as it was built.
    CPlotPanel panel = p.panel;
    {
      QPainterCanvas canvas(painter);
      canvas.SetVectorLines(vector);
      panel.Paint(canvas);
    }
    const PixelRect& r = panel.PlotRect();
    painter.save();
    painter.setClipping(false);
    painter.setPen(Qt::black);
    painter.setFont(MakeQtFont(panel.font));
    // After the move and the quarter turn back, the text's x axis runs up the page and its y axis
    // to the right. The box from -h/2 to h/2 is therefore centred on the middle of the plot's
    // height.
    painter.translate(kOuterMarginPx, (r.top + r.bottom) / 2.0);
    painter.rotate(-90);
    // The title may reach 20 pixels beyond the plot at either end, which leaves room for it beside
    // a low panel.
    const int h = r.Height() + 40;
    painter.drawText(QRect(-h / 2, 0, h, kTitleWidthPx), Qt::AlignCenter, p.yTitle);
    painter.restore();
  }
  const PixelRect& t = figure.timeTitleBox;
  painter.setClipping(false);
  painter.setPen(Qt::black);
  if (!figure.panels.empty()) painter.setFont(MakeQtFont(figure.panels.back().panel.font));
  painter.drawText(QRect(t.left, t.top, t.Width(), t.Height()), Qt::AlignCenter, "Time (s)");
}

}  // namespace

FigureFormat FigureFormatOf(const QString& path) {
  // suffix() takes what follows the last dot, so "a.b.PDF" gives "pdf"; a name without a dot gives
  // an empty suffix and kUnknown.
  const QString ext = QFileInfo(path).suffix().toLower();
  if (ext == "pdf") return FigureFormat::kPdf;
  if (ext == "svg") return FigureFormat::kSvg;
  if (ext == "png") return FigureFormat::kPng;
  return FigureFormat::kUnknown;
}

FigurePanels BuildFigure(const CEditorDlg& dialog, const FigureOptions& options) {
  FigurePanels figure;
  figure.size = options.size;
  const int width = options.size.width();
  const int height = options.size.height() - kTimeTitleHeightPx;
  struct Part {
    const CPlotPanel* panel;
    double share;
    const char* title;
  };
  std::vector<Part> parts;
  if (options.waveform) parts.push_back({&dialog.WavePanel(), kWaveShare, "Amplitude"});
  parts.push_back({&dialog.F0Panel(), kF0Share, "F0 (Hz)"});
  parts.push_back({&dialog.TonePanel(), kCommandShare, "Accent"});
  parts.push_back({&dialog.PhrasePanel(), kCommandShare, "Phrase"});
  // Dividing by the sum makes the parts fill the height with or without the waveform: the shares
  // add up to 1.00 without it and 1.18 with it.
  double total = 0.0;
  for (const Part& p : parts) total += p.share;

  const CPlotPanel& f0 = dialog.F0Panel();
  const double from = options.hasFrom ? options.fromS : f0.FullXMin();
  const double to = options.hasTo ? options.toS : f0.FullXMax();
  double top = kOuterMarginPx;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    // For a page 600 high without the waveform, 580 - 8 = 572 pixels are shared out: F0 ends at 4
    // + 263.12 = 267.12, the accents at 421.56 and the phrases at 576.
    const double bottom = top + (height - 2 * kOuterMarginPx) * parts[k].share / total;
    FigurePanels::Panel p{*parts[k].panel, parts[k].title};
    CPlotPanel& panel = p.panel;
    panel.frameFill = kWhite;
    panel.framePen = kWhite;
    panel.plotPen = kBlack;
    panel.ClearSeries(kSeriesSelection);
    // Only the F0 panel keeps its series of this number, since the index means the corners in the
    // tone and phrase panels.
    if (parts[k].panel != &f0) panel.ClearSeries(kSeriesCorners);
    panel.SetOuterRect(
        {kTitleWidthPx, static_cast<int>(top), width - kOuterMarginPx, static_cast<int>(bottom)});
    panel.SetVisibleX(from, to);
    // The step depends on the visible range and the plot width, so the rectangle and the time
    // range have to be set first.
    const double step =
        NiceTickStep(panel.VisibleWidth(), panel.PlotRect().Width(), kTimeLabelSpacingPx);
    MakeStepTicks(panel.xLabels, from, to, step, "");
    // The panels share one time axis, so only the bottom one shows its labels.
    panel.xLabels.shown = k + 1 == parts.size();
    // Only the segment labels of the F0 panel are text; the others have none.
    figure.panels.push_back(std::move(p));
    // top stays a double, so rounding does not add up, and the next panel starts at the same whole
    // pixel where this one ends.
    top = bottom;
  }
  figure.timeTitleBox = {kTitleWidthPx, options.size.height() - kTimeTitleHeightPx,
                         width - kOuterMarginPx, options.size.height()};
  return figure;
}

QString WriteFigure(const FigurePanels& figure, const QString& path) {
  const FigureFormat format = FigureFormatOf(path);
  // Returning before the file is opened leaves the path untouched for an unknown extension.
  if (format == FigureFormat::kUnknown)
    return path + ": the figure formats are .pdf, .svg and .png";
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return "cannot write " + path + ": " + file.errorString();
  const QSize size = figure.size;
  bool painted = true;
  switch (format) {
    case FigureFormat::kPdf: {
      QPdfWriter writer(&file);
      writer.setResolution(72);  // one point a pixel of the panels
      writer.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
      // Without margins the painter's origin is the corner of the page, as the panel rectangles
      // expect.
      writer.setPageMargins(QMarginsF(0, 0, 0, 0));
      writer.setCreator("Pitchwright");
      QPainter painter;
      painted = painter.begin(&writer);
      if (painted) {
        PaintFigure(painter, figure, true);
        // end() finishes the document, and its result counts as part of the painting; it has to
        // come before the commit below.
        painted = painter.end();
      }
      break;
    }
    case FigureFormat::kSvg: {
      QSvgGenerator generator;
      generator.setOutputDevice(&file);
      generator.setSize(size);
      generator.setViewBox(QRect(QPoint(0, 0), size));
      generator.setTitle(QFileInfo(path).completeBaseName());
      QPainter painter;
      painted = painter.begin(&generator);
      if (painted) {
        PaintFigure(painter, figure, true);
        painted = painter.end();
      }
      break;
    }
    case FigureFormat::kPng:
    // kUnknown has already returned above; the label only completes the switch.
    case FigureFormat::kUnknown: {
      QImage image(size, QImage::Format_RGB32);
      image.fill(Qt::white);
      {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        PaintFigure(painter, figure, false);
      }
      painted = image.save(&file, "PNG");
      break;
    }
  }
  // If painting failed, commit() is not called and QSaveFile drops its temporary file when it is
  // destroyed.
  if (!painted || !file.commit()) return "cannot write " + path + ": " + file.errorString();
  return {};
}

}  // namespace editor
