/*
 * Writes metafiles value by value in little-endian order: a header, records that set the window to
 * the bitmap's pixels, one record holding the packed bitmap, and an end record. The headers state
 * sizes that are summed up before anything is written, so a record that grows or is added must be
 * changed in those sums too. Two small functions put the clipboard's header before a Windows
 * metafile and take it off again.
 */
#include "platform/gdi/DibMetafiles.h"

#include "platform/gdi/TDib.h"

namespace kadro::platform {

namespace {

constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr size_t kMetafilePictHeader = 12;

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

void PutS32(std::vector<uint8_t>& out, int32_t v) { Put32(out, static_cast<uint32_t>(v)); }

}  // namespace

std::vector<uint8_t> MakeEnhMetafileOfDib(const TDib& dib, int32_t frameRight, int32_t frameBottom,
                                          const std::u16string& description) {
  const int32_t w = dib.Width(), h = dib.Height();
  const std::vector<uint8_t>& packed = dib.Packed();
  const auto bmiSize = static_cast<uint32_t>(dib.BitsOffset());
  const auto bitsSize = static_cast<uint32_t>(packed.size() - dib.BitsOffset());
  // The description: the text, then two terminating zeros, padded to whole 32-bit words.
  std::u16string text = description;
  text.push_back(u'\0');
  text.push_back(u'\0');
  // For "abc" the text is 3 + 2 = 5 characters, one zero makes it 6, and the header comes to 88 +
  // 12 = 100 bytes.
  if (text.size() % 2 != 0) text.push_back(u'\0');
  const auto headerSize = static_cast<uint32_t>(88 + text.size() * 2);
  // The record's length counts the pixels rounded up to four bytes, so 10 bytes take 12, while
  // bitsSize itself is written unrounded.
  const uint32_t stretchSize = 80 + bmiSize + ((bitsSize + 3) & ~3u);
  // Window extent and origin say how the bitmap's pixels map onto the frame.
  const uint32_t total = headerSize + 16 + 16 + stretchSize + 20;

  std::vector<uint8_t> out;
  out.reserve(total);
  // Header.
  Put32(out, 1);
  Put32(out, headerSize);
  // Bounds include their last pixel: a bitmap 100 wide ends at 99.
  for (int32_t v : {0, 0, w - 1, h - 1}) PutS32(out, v);
  for (int32_t v : {0, 0, frameRight, frameBottom}) PutS32(out, v);
  Put32(out, 0x464D4520);
  Put32(out, 0x10000);
  Put32(out, total);
  // Five records: header, window extent, window origin, bitmap, end of file.
  Put32(out, 5);
  Put16(out, 1);
  Put16(out, 0);
  // Counts both terminating zeros but not the padding, so "abc" gives 5.
  Put32(out, static_cast<uint32_t>(description.size() + 2));
  Put32(out, 88);
  Put32(out, 0);
  PutS32(out, w);
  PutS32(out, h);
  // From hundredths of a millimetre to whole ones, at least 1: 2540 gives 25, and 99 gives 1.
  PutS32(out, frameRight / 100 > 0 ? frameRight / 100 : 1);
  PutS32(out, frameBottom / 100 > 0 ? frameBottom / 100 : 1);
  for (char16_t c : text) Put16(out, static_cast<uint16_t>(c));
  for (uint32_t v : {9u, 16u, static_cast<uint32_t>(w), static_cast<uint32_t>(h)}) Put32(out, v);
  for (uint32_t v : {10u, 16u, 0u, 0u}) Put32(out, v);
  // The bitmap over the whole frame.
  Put32(out, 81);
  Put32(out, stretchSize);
  for (int32_t v : {0, 0, w - 1, h - 1}) PutS32(out, v);
  for (int32_t v : {0, 0, 0, 0, w, h}) PutS32(out, v);  // destination x, y; source x, y, width, height
  Put32(out, 80);
  Put32(out, bmiSize);
  // Offsets count from the start of the record, whose fixed part is 80 bytes.
  Put32(out, 80 + bmiSize);
  Put32(out, bitsSize);
  Put32(out, 0);  // the colours are RGB values
  Put32(out, kSrcCopy);
  PutS32(out, w);
  PutS32(out, h);
  out.insert(out.end(), packed.begin(), packed.end());
  while ((out.size() % 4) != 0) out.push_back(0);
  // End of file.
  for (uint32_t v : {14u, 20u, 0u, 16u, 20u}) Put32(out, v);
  return out;
}

std::vector<uint8_t> MakeWindowsMetafileOfDib(const TDib& dib) {
  const int32_t w = dib.Width(), h = dib.Height();
  if (w <= 0 || h <= 0 || w > 32767 || h > 32767) return {};
  std::vector<uint8_t> bits = dib.Packed();
  if (bits.size() % 2 != 0) bits.push_back(0);
  // Sizes here are in 16-bit words: 3 for the record's size and function, 11 for its parameters,
  // then the bitmap. A bitmap of 1000 bytes gives 3 + 11 + 500 = 514.
  const auto stretchWords = static_cast<uint32_t>(3 + 11 + bits.size() / 2);
  const uint32_t totalWords = 9 + 5 + 5 + stretchWords + 3;
  std::vector<uint8_t> out;
  out.reserve(totalWords * 2);
  // Header: memory metafile, 9 words, version 3.
  for (uint16_t v : {1, 9, 0x0300}) Put16(out, v);
  Put32(out, totalWords);
  Put16(out, 0);
  // The header wants the largest record's size; this one has at least 14 words, the others 5, 5
  // and 3.
  Put32(out, stretchWords);
  Put16(out, 0);
  // Window origin and extent (parameters y first).
  Put32(out, 5);
  Put16(out, 0x020B);
  Put16(out, 0);
  Put16(out, 0);
  Put32(out, 5);
  Put16(out, 0x020C);
  Put16(out, static_cast<uint16_t>(h));
  Put16(out, static_cast<uint16_t>(w));
  // The bitmap: raster operation, usage, source height, width, y, x, destination height, width, y, x.
  Put32(out, stretchWords);
  Put16(out, 0x0F43);
  Put32(out, kSrcCopy);
  for (int v : {0, h, w, 0, 0, h, w, 0, 0}) Put16(out, static_cast<uint16_t>(v));
  out.insert(out.end(), bits.begin(), bits.end());
  Put32(out, 3);
  Put16(out, 0);
  return out;
}

std::vector<uint8_t> MakeMetafilePict(const std::vector<uint8_t>& wmf, int32_t mapMode, int32_t xExt, int32_t yExt) {
  std::vector<uint8_t> out;
  out.reserve(kMetafilePictHeader + wmf.size());
  PutS32(out, mapMode);
  PutS32(out, xExt);
  PutS32(out, yExt);
  out.insert(out.end(), wmf.begin(), wmf.end());
  return out;
}

std::vector<uint8_t> MetafileOfMetafilePict(const std::vector<uint8_t>& pict) {
  if (pict.size() < kMetafilePictHeader) return {};
  return std::vector<uint8_t>(pict.begin() + kMetafilePictHeader, pict.end());
}

}  // namespace kadro::platform
