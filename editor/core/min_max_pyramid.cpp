#include "core/min_max_pyramid.h"

#include <algorithm>

namespace editor {

void MinMaxPyramid::Build(std::span<const double> values) {
  Clear();
  const double* lower = values.data();
  const double* upper = values.data();
  std::size_t size = values.size();
  while (size > 1) {
    const std::size_t next = (size + 1) / 2;
    std::vector<double> mins(next);
    std::vector<double> maxs(next);
    for (std::size_t i = 0; i < next; ++i) {
      const std::size_t a = 2 * i;
      const std::size_t b = std::min(a + 1, size - 1);
      mins[i] = std::min(lower[a], lower[b]);
      maxs[i] = std::max(upper[a], upper[b]);
    }
    m_min.push_back(std::move(mins));
    m_max.push_back(std::move(maxs));
    lower = m_min.back().data();
    upper = m_max.back().data();
    size = next;
  }
  m_built = true;
}

void MinMaxPyramid::Clear() {
  m_min.clear();
  m_max.clear();
  m_built = false;
}

MinMaxPyramid::Extremes MinMaxPyramid::Range(std::span<const double> values, std::size_t from,
                                             std::size_t to) const {
  Extremes out{values[from], values[from]};
  auto take = [&](std::size_t level, std::size_t i) {
    const double lo = level == 0 ? values[i] : m_min[level - 1][i];
    const double hi = level == 0 ? values[i] : m_max[level - 1][i];
    out.min = std::min(out.min, lo);
    out.max = std::max(out.max, hi);
  };
  // Bottom up: an odd left end or an odd right end is a block of its own at this level;
  // the rest pairs up into the blocks of the next.
  std::size_t a = from;
  std::size_t b = to;
  for (std::size_t level = 0; a < b; ++level) {
    if (a & 1) take(level, a++);
    if (b & 1) take(level, --b);
    a >>= 1;
    b >>= 1;
  }
  return out;
}

}  // namespace editor
