/*
 * Formats a number to fixed decimals and strips trailing zeros, so 2.50 becomes 2.5 and -0.00
 * becomes 0.
 */
#include "core/number_text.h"

#include <cmath>

namespace editor {

std::string FormatRounded(double value, int decimals) {
  std::string text = FormatFixed(value, decimals);
  if (!std::isfinite(value)) return text;
  // Without a point the zeros are significant: 100 must not shrink to 1.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

}  // namespace editor
