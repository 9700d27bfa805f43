// A table of doubles with named columns: column 0 is the time in seconds, followed by
// a number of value columns. Rows are stored one after the other.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace editor {

class DataTable {
 public:
  DataTable() = default;
  DataTable(const DataTable&) = default;
  DataTable(DataTable&&) noexcept = default;
  DataTable& operator=(const DataTable&) = default;
  DataTable& operator=(DataTable&&) noexcept = default;
  virtual ~DataTable() = default;

  // Sets k value columns (k + 1 columns in all); the names become empty and the rows
  // are dropped. k < 0 counts as 0.
  void SetColumns(int k);
  // Replaces the cells by n rows of zeros and returns n; returns 0 and changes nothing
  // while the table has no value columns.
  std::size_t SetRows(std::size_t n);

  int ValueColumnCount() const { return m_valueColumns; }
  std::size_t RowCount() const { return m_rows; }

  // Row i (0..RowCount()-1): its k + 1 cells. Out-of-range i throws std::out_of_range.
  std::span<double> Row(std::size_t i);
  std::span<const double> Row(std::size_t i) const;
  double TimeAt(std::size_t i) const { return Row(i)[0]; }

  // Name of column c (0..k); empty until set.
  const std::string& ColumnName(int c) const;
  void SetColumnName(int c, std::string name);

 private:
  std::vector<std::string> m_names;
  std::vector<double> m_cells;
  std::size_t m_rows = 0;
  int m_valueColumns = 0;
};

}  // namespace editor
