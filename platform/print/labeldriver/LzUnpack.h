// The label-printer driver's unpacker of packed bitmap data (bitmap record format 1): the
// inverse of the program's LzPackEscape. The packed stream comes from outside, so every length
// and distance is checked against the output written so far and the room left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kadro::platform {

// Unpacks into `destination` (room `capacity`). Returns the number of bytes written, or -1
// for a stream that is malformed (cut varint, a distance before the start, a copy past the
// room) or that would produce more than `capacity` bytes.
long LzUnpackEscape(const uint8_t* source, size_t packedLength, uint8_t* destination, size_t capacity);

// Convenience form: the whole result, or nullopt for a malformed stream or one that does not
// give exactly `expectedLength` bytes.
std::optional<std::vector<uint8_t>> LzUnpackEscape(const std::vector<uint8_t>& packed, size_t expectedLength);

}  // namespace kadro::platform
