/*
 * Checks that a DataTable holds rows only once it has value columns, and that ResetParameters puts
 * the edited F0Table settings back to fixed defaults.
 */
#include "core/data_table.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/f0_table.h"

namespace editor {
namespace {

TEST(DataTable, RowsNeedValueColumns) {
  DataTable t;
  EXPECT_EQ(t.SetRows(5), 0u);
  EXPECT_EQ(t.RowCount(), 0u);
  t.SetColumns(2);
  // Two value columns make rows of three cells, so with three rows as well, index 3 is already out
  // of range for rows and column names alike.
  ASSERT_EQ(t.SetRows(3), 3u);
  ASSERT_EQ(t.Row(2).size(), 3u);
  t.Row(2)[1] = 110.0;
  EXPECT_EQ(t.Row(2)[1], 110.0);
  EXPECT_EQ(t.Row(0)[1], 0.0);
  EXPECT_THROW(t.Row(3), std::out_of_range);
  t.SetColumnName(1, "f0_hz");
  EXPECT_EQ(t.ColumnName(1), "f0_hz");
  EXPECT_THROW(t.SetColumnName(3, "x"), std::out_of_range);
  t.SetColumns(1);  // new columns drop the rows
  EXPECT_EQ(t.RowCount(), 0u);
  EXPECT_EQ(t.ColumnName(0), "");
}

TEST(F0Table, ResetRestoresComputationDefaults) {
  F0Table t;
  t.minF0Hz = 60.0;
  t.medianWidth1 = 0;
  t.ResetParameters();
  EXPECT_EQ(t.minF0Hz, 80.0);
  EXPECT_EQ(t.maxF0Hz, 420.0);
  EXPECT_EQ(t.timeStepS, 0.01);
  EXPECT_EQ(t.voicingThreshold, 0.45);
  EXPECT_EQ(t.silenceThreshold, 0.03);
  EXPECT_EQ(t.peakRatio, 0.91);
  EXPECT_EQ(t.medianWidth1, 5);
  EXPECT_EQ(t.medianWidth2, 0);
}

}  // namespace
}  // namespace editor
