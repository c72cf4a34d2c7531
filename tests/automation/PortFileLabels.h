// The labels a job of our label-printer driver holds in its port file: the copies each page's
// print-parameter record (function 6098) asks for, added up; -1 for a stream that does not read
// as whole records.
#pragma once

#include <cstdint>
#include <string>

namespace kadro::test {

inline int LabelsInJobStream(const std::string& stream) {
  int labels = 0;
  size_t at = 0;
  while (at + 6 <= stream.size()) {
    const auto* b = reinterpret_cast<const uint8_t*>(stream.data() + at);
    const size_t length = b[0] | (b[1] << 8);
    const int code = static_cast<int16_t>(b[2] | (b[3] << 8));
    if (length < 4 || at + 2 + length > stream.size()) return -1;
    if (code == 6098 && length >= 8) labels += b[8] | (b[9] << 8);
    at += 2 + length;
  }
  return at == stream.size() ? labels : -1;
}

}  // namespace kadro::test
