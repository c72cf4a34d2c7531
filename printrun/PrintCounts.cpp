/*
 * Checks one set of counts in a fixed order and answers the first reason to refuse it, or an empty
 * text.
 */
#include "printrun/PrintCounts.h"

#include <cstdint>

std::string PrintCountsOutOfRange(const TPrintCounts& c, int64_t labelsPerSheet) {
  if (c.TooLarge) return "A count does not fit in 32 bits: at most 2147483647.";
  if (c.Quantity < 1 && !c.QuantityIsWord) return "The quantity must be 1 or more, UNLIMITED or VARIABLE.";
  if (labelsPerSheet > 0 && (c.Skip < 0 || c.Skip >= labelsPerSheet))
    return "The labels to skip must be 0 to " + std::to_string(labelsPerSheet - 1) + ", fewer than a sheet holds.";
  if (c.Copies < 1) return "The copies must be 1 or more.";
  if (c.Sets < 1) return "The label sets must be 1 or more.";
  // The quantity of a word is negative, so it counts as 1 here.
  const int64_t each = c.QuantityIsWord ? 1 : c.Quantity;
  // Each factor fits in 32 bits, so the first product fits in 64; the second is checked before.
  const int64_t labels = each * c.Copies;
  // 50000 labels of 50000 copies make 2500000000 and are refused at the first test, before the
  // sets are multiplied in.
  if (labels > INT32_MAX || labels * c.Sets > INT32_MAX)
    return "The labels asked for (quantity times copies times label sets) must not exceed 2147483647.";
  return {};
}
