/*
 * Judges the page split by where each counter's first occurrence lies relative to the first form
 * feed.
 */
#include "tests/support/PdfPages.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace kadro::test {

void ExpectCountersOnTwoPages(const std::string& pdfText, int count, int perPage) {
  const size_t secondPage = pdfText.find('\f');
  ASSERT_NE(secondPage, std::string::npos);
  for (int n = 1; n <= count; ++n) {
    char value[16];
    std::snprintf(value, sizeof value, "%06d", n);
    const size_t at = pdfText.find(value);
    ASSERT_NE(at, std::string::npos) << value;
    // With perPage 4, 000004 must stand before the feed and 000005 after it.
    EXPECT_EQ(at < secondPage, n <= perPage) << value;
  }
}

}  // namespace kadro::test
