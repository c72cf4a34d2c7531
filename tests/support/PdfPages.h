// What a printed PDF shows on its pages, read back as a user's PDF viewer would.
#pragma once

#include <string>

namespace kadro::test {

// Checks that a series' six-digit counters 1 to count all stand in the text of a PDF (pdftotext,
// pages separated by form feeds), perPage of them on the first page and the rest after it.
void ExpectCountersOnTwoPages(const std::string& pdfText, int count, int perPage);

}  // namespace kadro::test
