// Little-endian fields of the records exchanged with printer drivers. Reads outside the record
// give 0 and writes outside it are dropped, so a short or lying record can never make either
// side read or write past its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace kadro::platform {

inline bool FieldFits(std::span<const uint8_t> b, size_t offset, size_t n) {
  return offset <= b.size() && n <= b.size() - offset;
}

inline uint16_t GetU16(std::span<const uint8_t> b, size_t offset) {
  if (!FieldFits(b, offset, 2)) return 0;
  return static_cast<uint16_t>(b[offset] | (b[offset + 1] << 8));
}
inline int16_t GetI16(std::span<const uint8_t> b, size_t offset) { return static_cast<int16_t>(GetU16(b, offset)); }
inline uint32_t GetU32(std::span<const uint8_t> b, size_t offset) {
  if (!FieldFits(b, offset, 4)) return 0;
  return static_cast<uint32_t>(b[offset]) | (static_cast<uint32_t>(b[offset + 1]) << 8) |
         (static_cast<uint32_t>(b[offset + 2]) << 16) | (static_cast<uint32_t>(b[offset + 3]) << 24);
}
inline int32_t GetI32(std::span<const uint8_t> b, size_t offset) { return static_cast<int32_t>(GetU32(b, offset)); }

inline void PutU16(std::span<uint8_t> b, size_t offset, uint16_t v) {
  if (!FieldFits(b, offset, 2)) return;
  b[offset] = static_cast<uint8_t>(v);
  b[offset + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutI16(std::span<uint8_t> b, size_t offset, int16_t v) { PutU16(b, offset, static_cast<uint16_t>(v)); }
inline void PutU32(std::span<uint8_t> b, size_t offset, uint32_t v) {
  if (!FieldFits(b, offset, 4)) return;
  for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutI32(std::span<uint8_t> b, size_t offset, int32_t v) { PutU32(b, offset, static_cast<uint32_t>(v)); }

// A NUL-terminated text in a field of `room` bytes: at most room - 1 bytes of text, the rest
// zero. Cut at a byte boundary; the caller cuts UTF-8 at a character first when it matters.
inline void PutText(std::span<uint8_t> b, size_t offset, size_t room, std::string_view text) {
  if (room == 0 || !FieldFits(b, offset, room)) return;
  const size_t n = std::min(text.size(), room - 1);
  std::memset(b.data() + offset, 0, room);
  std::memcpy(b.data() + offset, text.data(), n);
}
// The text of a field of `room` bytes, up to its first NUL (or the whole field without one).
inline std::string GetText(std::span<const uint8_t> b, size_t offset, size_t room) {
  if (offset >= b.size()) return {};
  room = std::min(room, b.size() - offset);
  const char* p = reinterpret_cast<const char*>(b.data() + offset);
  return std::string(p, strnlen(p, room));
}

}  // namespace kadro::platform
