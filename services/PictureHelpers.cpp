/*
 * Wraps a DIB in a bitmap file block, hands it to the image library and turns the block that comes
 * back into a new DIB. The source DIB is only read. Result code 0 is the success that both
 * TakeOver and SaveDib test for.
 */
#include "services/PictureHelpers.h"

#include "platform/imaging/ImageLibrary.h"

namespace {

std::unique_ptr<TDib> TakeOver(int result, const std::vector<uint8_t>& block) {
  // After a failed call the block is not parsed; a block that cannot be parsed ends as null too.
  if (result != 0) return nullptr;
  auto dib = TDib::FromPacked(block);
  return dib ? std::make_unique<TDib>(std::move(*dib)) : nullptr;
}

}  // namespace

std::optional<std::vector<uint8_t>> DibToPackedBmp(const TDib& dib) {
  const size_t size = dib.Size();
  std::vector<uint8_t> block(size + 14, 0);
  block[0] = 'B', block[1] = 'M';
  // A DIB of 1064 bytes with its bits at 40 gives a block of 1078 bytes and a bits offset of 54.
  WriteLE32(block.data() + 2, uint32_t(size + 14));
  WriteLE32(block.data() + 10, uint32_t(dib.BitsOffset() + 14));
  std::copy(dib.Packed().begin(), dib.Packed().end(), block.begin() + 14);
  return block;
}

std::unique_ptr<TDib> LoadDib(const std::string& path, std::string* error) {
  std::vector<uint8_t> block;
  const int result = dedoz4Read(path, block, error);
  return TakeOver(result, block);
}

std::unique_ptr<TDib> AdjustDibBrightness(const TDib& dib, long amount) {
  auto packed = DibToPackedBmp(dib);
  if (!packed) return nullptr;
  std::vector<uint8_t> out;
  const int result = dedoz4AdjustBrightness(*packed, out, amount);
  return TakeOver(result, out);
}

std::unique_ptr<TDib> TransformDib(const TDib& dib, double angle, long horizontal, long vertical) {
  auto packed = DibToPackedBmp(dib);
  if (!packed) return nullptr;
  std::vector<uint8_t> out;
  const int result = dedoz4Transform(*packed, out, static_cast<long>(angle), horizontal, vertical);
  return TakeOver(result, out);
}

std::unique_ptr<TDib> MirrorDib(const TDib& dib, long bits) {
  // Vertical mirroring is passed as 2, not 1: bits 3 gives horizontal 1 and vertical 2, with angle
  // 0 for no turn.
  return TransformDib(dib, 0, (bits & 1) ? 1 : 0, (bits & 2) ? 2 : 0);
}

bool SaveDib(const TDib& dib, const std::string& path, bool extended, long format, long option) {
  auto packed = DibToPackedBmp(dib);
  if (!packed) return false;
  return (extended ? dedoz4SaveEx(*packed, format, path, option) : dedoz4Save(*packed, path)) == 0;
}
