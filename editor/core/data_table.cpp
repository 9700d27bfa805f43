/*
 * Keeps the cells in one flat vector, row after row, each row one cell wider than the value column
 * count, so SetColumns has to run before SetRows.
 */
#include "core/data_table.h"

#include <stdexcept>
#include <utility>

namespace editor {

void DataTable::SetColumns(int k) {
  m_valueColumns = k < 0 ? 0 : k;
  m_names.assign(static_cast<std::size_t>(m_valueColumns) + 1, std::string());
  m_cells.clear();
  m_rows = 0;
}

std::size_t DataTable::SetRows(std::size_t n) {
  if (m_valueColumns == 0) return 0;
  m_cells.assign(n * (static_cast<std::size_t>(m_valueColumns) + 1), 0.0);
  m_rows = n;
  return n;
}

std::span<double> DataTable::Row(std::size_t i) {
  if (i >= m_rows) throw std::out_of_range("table row " + std::to_string(i));
  const std::size_t width = static_cast<std::size_t>(m_valueColumns) + 1;
  // With 2 value columns the width is 3 and row 4 starts at cell 12. SetColumns and SetRows
  // invalidate the span.
  return std::span<double>(m_cells.data() + i * width, width);
}

std::span<const double> DataTable::Row(std::size_t i) const {
  return const_cast<DataTable*>(this)->Row(i);
}

const std::string& DataTable::ColumnName(int c) const {
  return m_names.at(static_cast<std::size_t>(c));
}

void DataTable::SetColumnName(int c, std::string name) {
  m_names.at(static_cast<std::size_t>(c)) = std::move(name);
}

}  // namespace editor
