#pragma once

#include <vector>

// Per element of values, the median of the elements within halfWidth of it (fewer at the ends):
// the one at index size / 2 of the window sorted, as std::nth_element would place it. The
// window is kept sorted as it slides, an insertion and a removal per step instead of a
// selection over the whole window.
void slidingMedians(const std::vector<double> &values, int halfWidth, std::vector<double> &medians);
