// Metafiles that carry one picture: an enhanced metafile and a Windows metafile each drawing a
// device-independent bitmap over their whole frame, the forms in which other programs take a
// rendering from the clipboard. The clipboard's metafile picture is the Windows metafile after
// a header of three little-endian 32-bit values: mapping mode, extent across and down.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TDib;

namespace kadro::platform {

inline constexpr int32_t kMapModeAnisotropic = 8;

// The enhanced metafile: bounds are the bitmap's pixels, the frame (0, 0, frameRight,
// frameBottom) in 0.01 mm, and the description as the header's text.
std::vector<uint8_t> MakeEnhMetafileOfDib(const TDib& dib, int32_t frameRight, int32_t frameBottom,
                                          const std::u16string& description);
// The Windows metafile: window origin (0, 0), extent the bitmap's size. Empty for a bitmap of
// more than 32767 pixels across or down, which the 16-bit records cannot hold.
std::vector<uint8_t> MakeWindowsMetafileOfDib(const TDib& dib);
// The clipboard's metafile picture: the three header values, then the metafile.
std::vector<uint8_t> MakeMetafilePict(const std::vector<uint8_t>& wmf, int32_t mapMode, int32_t xExt, int32_t yExt);
// The metafile of a clipboard metafile picture (empty when the bytes are shorter than the header).
std::vector<uint8_t> MetafileOfMetafilePict(const std::vector<uint8_t>& pict);

}  // namespace kadro::platform
