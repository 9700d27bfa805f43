// Writer of delimited tables with a header line: tab-separated (TSV) or comma-separated
// (CSV), as R, pandas and Python's csv module read them. A field that holds the separator,
// a double quote, CR or LF is quoted, its double quotes doubled; lines end at LF.
#pragma once

#include <string>
#include <vector>

#include "base/status.h"

namespace formats::table {

enum class Separator { kTab, kComma };

struct Table {
  std::vector<std::string> columns;            // the header line
  std::vector<std::vector<std::string>> rows;  // each as many fields as columns, unchecked
};

// The file's text.
std::string Format(const Table& table, Separator separator);

// Format written to path through a temporary file (base::ReplaceFile).
base::Status Write(const std::string& path, const Table& table, Separator separator);

// The separator for a file name: kComma for a name ending in ".csv" (any letter case),
// else kTab.
Separator SeparatorForPath(const std::string& path);

}  // namespace formats::table
