#include "platform/print/labeldriver/LzUnpack.h"

namespace kadro::platform {

namespace {

// At most five groups make a 32-bit value.
bool ReadVarint(const uint8_t* source, size_t length, size_t* pos, uint32_t* value) {
  uint64_t v = 0;
  for (int groups = 0; groups < 5; ++groups) {
    if (*pos >= length) return false;
    const uint8_t b = source[(*pos)++];
    v = (v << 7) | (b & 0x7F);
    if (!(b & 0x80)) {
      if (v > 0xFFFFFFFFu) return false;
      *value = static_cast<uint32_t>(v);
      return true;
    }
  }
  return false;
}

}  // namespace

long LzUnpackEscape(const uint8_t* source, size_t packedLength, uint8_t* destination, size_t capacity) {
  if (packedLength == 0) return 0;
  const uint8_t escape = source[0];
  size_t in = 1;
  size_t out = 0;
  while (in < packedLength) {
    const uint8_t b = source[in++];
    if (b != escape) {
      if (out >= capacity) return -1;
      destination[out++] = b;
      continue;
    }
    if (in >= packedLength) return -1;
    if (source[in] == 0x00) {
      ++in;
      if (out >= capacity) return -1;
      destination[out++] = escape;
      continue;
    }
    uint32_t length = 0;
    uint32_t distance = 0;
    if (!ReadVarint(source, packedLength, &in, &length) || !ReadVarint(source, packedLength, &in, &distance))
      return -1;
    if (distance == 0 || distance > out || length > capacity - out) return -1;
    // Byte by byte: a copy may overlap what it writes.
    const uint8_t* from = destination + (out - distance);
    for (uint32_t i = 0; i < length; ++i) destination[out + i] = from[i];
    out += length;
  }
  return static_cast<long>(out);
}

std::optional<std::vector<uint8_t>> LzUnpackEscape(const std::vector<uint8_t>& packed, size_t expectedLength) {
  std::vector<uint8_t> out(expectedLength);
  const long n = LzUnpackEscape(packed.data(), packed.size(), out.data(), out.size());
  if (n < 0 || static_cast<size_t>(n) != expectedLength) return std::nullopt;
  return out;
}

}  // namespace kadro::platform
