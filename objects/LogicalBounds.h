// The lengths and positions an object reads from a label file, in logical units (0.01 mm). A
// damaged or hand-edited file may give any 32-bit number, and drawing adds, halves and scales
// them: held to ten metres either way, every such sum stays far from the ends of 32 bits, and no
// real label comes near the bound.
#pragma once

#include <algorithm>
#include <cstdint>

inline constexpr int32_t kMaxLogicalExtent = 1'000'000;

inline int32_t BoundedLogical(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, -kMaxLogicalExtent, kMaxLogicalExtent));
}
