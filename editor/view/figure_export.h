// Figures for papers from the editor's panels: the F0 panel with the model contour above,
// the accent commands as boxes and the phrase commands as impulses below (optionally the
// waveform on top), on one time axis, with axis titles and without any control. Painted by
// the panels' own drawing code (CPlotPanel::Paint) onto a PDF page or an SVG drawing
// (vector graphics) or a PNG image.
//
//   Pitchwright rec.wav [--pac x.PAC] --figure fig.pdf|fig.svg|fig.png [--size WxH]
//               [--from S --to S] [--waveform]
#pragma once

#include <QSize>
#include <QString>
#include <vector>

#include "core/plot_panel.h"

namespace editor {

class CEditorDlg;

struct FigureOptions {
  QSize size{800, 600};  // pixels of a PNG; points (1/72 inch) of a PDF page; SVG units
  bool waveform = false;
  bool hasFrom = false, hasTo = false;
  double fromS = 0.0;  // the time window; by default the F0 panel's whole range
  double toS = 0.0;
};

// The panels of a figure, placed on its page, and the titles beside them.
struct FigurePanels {
  QSize size;
  struct Panel {
    CPlotPanel panel;
    QString yTitle;
  };
  std::vector<Panel> panels;  // top to bottom; the last one carries the time labels
  PixelRect timeTitleBox;     // where "Time (s)" goes
};

// Kinds of figure file, by the file name's extension (letter case ignored).
enum class FigureFormat { kPdf, kSvg, kPng, kUnknown };
FigureFormat FigureFormatOf(const QString& path);

// Copies of the window's panels as the figure shows them: the model and the commands of
// the window, without the selection, over the time window of options.
FigurePanels BuildFigure(const CEditorDlg& dialog, const FigureOptions& options);

// Writes the figure to path (through a temporary file: an existing file stays as it was on
// failure). Returns an empty string, or what went wrong ("cannot write fig.pdf", "fig.eps:
// the figure formats are .pdf, .svg and .png").
QString WriteFigure(const FigurePanels& figure, const QString& path);

}  // namespace editor
