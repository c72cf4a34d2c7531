// The counts a program asks a print for: labels, positions left empty on the first sheet, copies
// of each label and label sets. Job lines, automation requests and print sessions share their
// bounds, so that no road prints a count another refuses.
#pragma once

#include <cstdint>
#include <string>

// The message of counts out of range ("A print count is out of range."), the reason its detail.
inline constexpr int kPrintCountOutOfRange = 1278;

struct TPrintCounts {
  int32_t Quantity = 0;
  // The quantity was a word: UNLIMITED (-1) or VARIABLE (-2). A number below 1 is out of range.
  bool QuantityIsWord = false;
  int32_t Skip = 0;
  int32_t Copies = 1;
  int32_t Sets = 1;
  // A number did not fit in 32 bits (it reads as the nearest end).
  bool TooLarge = false;
};

// Why the counts are out of range, as a sentence for the report's detail; empty when in range.
// labelsPerSheet bounds the skip; 0 leaves the skip unchecked (a request that ignores a skip it
// cannot use). The labels asked for (quantity times copies times sets; copies times sets for a
// word) must fit in 32 bits: a print never counts past what its counters hold.
std::string PrintCountsOutOfRange(const TPrintCounts& counts, int64_t labelsPerSheet);
