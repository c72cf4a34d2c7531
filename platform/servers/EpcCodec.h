// The 96-bit EPC binary encodings of the RFID dialog server's conversion method.
//
// Encoding ids are the server's own (the label file stores them as a tag field's encoding):
//
//   id  scheme    header  parts, in block order (bits)
//   1   SGTIN-96  0x30    filter (3), company prefix (P), item reference (44 - P), serial (38)
//   2   SSCC-96   0x31    filter (3), company prefix (P), serial reference (58 - P)
//   3   SGLN-96   0x32    filter (3), company prefix (P), location reference (41 - P), extension (41)
//   4   GRAI-96   0x33    filter (3), company prefix (P), asset type (44 - P), serial (38)
//   5   GIAI-96   0x34    filter (3), company prefix (P), individual asset reference (82 - P)
//   6   GID-96    0x35    general manager (28), object class (24), serial (36)
//
// Parts are decimal digits. The company prefix is given with its leading zeros: its 6 to 12
// digits choose the partition value and with it P and the digits the next part may have. The
// header and partition are not parts; SSCC-96 ends with 24 zero bits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kadro::platform {

// The encoding id of an EPC header value; 0 when none.
int EpcEncodingOfHeader(int header);
// The number of bits of an encoding; 0 for an unknown id.
int EpcBitLength(int encodingId);
// Encodes the parts; false with the reason in error.
bool EncodeEpc(int encodingId, const std::vector<std::string>& parts, std::string& hex, std::string& error);
// The bit length of each part as EncodeEpc would write it; false with the reason in error.
bool EpcPartLengths(int encodingId, const std::vector<std::string>& parts, std::vector<int>& bits,
                    std::string& error);

// The values of a conversion input: decimal encoding id, then each part, each followed by ",";
// a value in double quotes may hold commas, its own double quotes doubled.
std::vector<std::string> SplitConversionInput(const std::string& input);

}  // namespace kadro::platform
