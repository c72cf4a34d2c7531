// Tests on bit masks.
#pragma once

#include <cstdint>

inline bool HasFlags(uint32_t value, uint32_t mask) { return (value & mask) == mask; }
