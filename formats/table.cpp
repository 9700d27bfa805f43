/*
 * Builds the whole table in memory, header and rows going through the same line and field helpers,
 * before the text is handed to base::ReplaceFile in one call.
 */
#include "formats/table.h"

#include <cctype>

#include "base/files.h"

namespace formats::table {
namespace {

void AppendField(std::string& out, const std::string& field, char separator) {
  const char special[] = {separator, '"', '\r', '\n'};
  // The length is passed because special has no terminating null. A field such as a"b comes out as
  // "a""b", while a plain one is copied unquoted.
  if (field.find_first_of(special, 0, sizeof special) == std::string::npos) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    out += c;
    if (c == '"') out += '"';
  }
  out += '"';
}

void AppendLine(std::string& out, const std::vector<std::string>& fields, char separator) {
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k > 0) out += separator;
    AppendField(out, fields[k], separator);
  }
  out += '\n';
}

}  // namespace

std::string Format(const Table& table, Separator separator) {
  const char sep = separator == Separator::kTab ? '\t' : ',';
  std::string out;
  AppendLine(out, table.columns, sep);
  for (const auto& row : table.rows) AppendLine(out, row, sep);
  return out;
}

base::Status Write(const std::string& path, const Table& table, Separator separator) {
  return base::ReplaceFile(path, Format(table, separator));
}

Separator SeparatorForPath(const std::string& path) {
  // A shorter name can't hold the ending, and size() - 4 would wrap around.
  if (path.size() < 4) return Separator::kTab;
  std::string end = path.substr(path.size() - 4);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".csv" ? Separator::kComma : Separator::kTab;
}

}  // namespace formats::table
