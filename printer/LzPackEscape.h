// The bitmap packer of the label-printer driver's bitmap record (format 1): a small LZ77 form
// with one escape byte per block.
//
//   byte 0        the escape byte E: the least frequent byte value of the input (the smallest
//                 value among equally rare ones)
//   then tokens   a byte other than E stands for itself; E 0x00 stands for one byte E;
//                 E varint(L) varint(D) copies L bytes starting D bytes back
//
// varint: 7-bit groups, most significant first, 0x80 on every byte but the last. The driver's
// unpacker is LzUnpackEscape (platform/print/labeldriver/LzUnpack.h).
#pragma once

#include <cstddef>
#include <cstdint>

// Room the destination needs for an input of `length` bytes: every occurrence of the escape
// value costs one byte more, and no back-reference is longer than what it stands for.
inline constexpr size_t LzPackBound(size_t length) { return length + 1 + length / 256; }

// Packs `length` bytes into `destination`, which has LzPackBound(length) bytes of room. Returns
// the number of bytes written; 0 for an empty input.
size_t LzPackEscape(const uint8_t* source, uint8_t* destination, size_t length);

// The packer indexes the input a stretch at a time (memory about 4 bytes per position of a
// stretch and its window, and 2 MB of tables); the output is the same for any stretch.
inline constexpr size_t LzPackStretch = 1u << 20;
size_t LzPackEscape(const uint8_t* source, uint8_t* destination, size_t length, size_t stretch);
