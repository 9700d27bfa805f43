// Writer of TextGrids in Praat's long text format, with interval and point tiers:
//   File type = "ooTextFile"
//   Object class = "TextGrid"
//
//   xmin = 0
//   xmax = 2.5
//   tiers? <exists>
//   size = 2
//   item []:
//       item [1]:
//           class = "IntervalTier"
//           name = "accent"
//           xmin = 0
//           xmax = 2.5
//           intervals: size = 3
//           intervals [1]:
//               xmin = 0
//               xmax = 0.31
//               text = ""
//   ...
//           class = "TextTier"
//           name = "phrase"
//           ...
//           points: size = 1
//           points [1]:
//               number = 0.12
//               mark = "0.500"
// Numbers are the shortest text that reads back as the same double, whatever the locale;
// a double quote in a text is doubled. Interval tiers cover the whole domain: the gaps
// between the given intervals become intervals with empty text.
#pragma once

#include <string>
#include <vector>

#include "base/status.h"

namespace formats::textgrid {

struct GridInterval {
  double xminS = 0.0;
  double xmaxS = 0.0;
  std::string text;
};

struct GridPoint {
  double timeS = 0.0;
  std::string mark;
};

struct GridTier {
  std::string name;
  bool pointTier = false;               // TextTier of marks; else IntervalTier of intervals
  std::vector<GridInterval> intervals;  // in time order, not overlapping, within the domain
  std::vector<GridPoint> marks;         // in time order, within the domain
};

struct Grid {
  double xminS = 0.0;
  double xmaxS = 0.0;
  std::vector<GridTier> tiers;
};

// The file's text. Intervals that overlap the one before, or lie outside the domain, are
// cut to what is left (dropped when nothing is).
std::string Format(const Grid& grid);

// Format written to path through a temporary file (base::ReplaceFile).
base::Status Write(const std::string& path, const Grid& grid);

}  // namespace formats::textgrid
