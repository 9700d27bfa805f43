// Minimum and maximum of any index range of a series in O(log n): level k holds the
// extremes of the blocks of 2^k values, built once in O(n), 2n values in all. The plot
// panel draws a dense curve as one line per pixel column from them.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace editor {

class MinMaxPyramid {
 public:
  struct Extremes {
    double min = 0.0;
    double max = 0.0;
  };

  // Builds the levels over values (NaN values compare as neither extreme; callers keep
  // them out).
  void Build(std::span<const double> values);
  void Clear();
  bool Built() const { return m_built; }

  // Extremes of values[from, to) for the values the pyramid was built on; from < to <=
  // their count.
  Extremes Range(std::span<const double> values, std::size_t from, std::size_t to) const;

 private:
  bool m_built = false;
  // m_min[k - 1] and m_max[k - 1] hold level k >= 1.
  std::vector<std::vector<double>> m_min;
  std::vector<std::vector<double>> m_max;
};

}  // namespace editor
