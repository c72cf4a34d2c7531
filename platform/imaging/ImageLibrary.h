// The image library: picture files to DIBs and back, and the transformations the label pictures
// need. Every reader checks each size and length in a file against what it goes into, so that an
// unreadable, truncated or lying file gives a clear error and never a crash.
#pragma once

#include "platform/gdi/TDib.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kadro::platform::imaging {

enum class ImageFormat { Unknown, Bmp, Png, Jpeg, Pcx, Gif, Tiff };

// The format of a file's bytes, from their signature (PCX by its header, as it has none).
ImageFormat DetectFormat(const uint8_t* data, size_t size);
// The format a file name asks for when saving, by its extension.
ImageFormat FormatOfPath(const std::string& path);

// Reading: a DIB, or nothing with the reason in error.
std::optional<TDib> ReadImage(const uint8_t* data, size_t size, std::string* error = nullptr);
std::optional<TDib> ReadImageFile(const std::string& path, std::string* error = nullptr);
std::optional<TDib> ReadBmp(const uint8_t* data, size_t size, std::string* error);
std::optional<TDib> ReadPng(const uint8_t* data, size_t size, std::string* error);
std::optional<TDib> ReadJpeg(const uint8_t* data, size_t size, std::string* error);
std::optional<TDib> ReadPcx(const uint8_t* data, size_t size, std::string* error);
std::optional<TDib> ReadGif(const uint8_t* data, size_t size, std::string* error);
std::optional<TDib> ReadTiff(const uint8_t* data, size_t size, std::string* error);

// Writing. A BMP file is the 14-byte file header and the packed DIB; PNG keeps palette depths
// (1, 4, 8 bits) as palette images; PCX is always written with 24 bits.
std::vector<uint8_t> EncodeBmp(const TDib& dib);
// Fast: a low deflate level and no filter search, for pictures written by the thousand (a
// label printer's pages); a few times quicker for a somewhat larger file.
enum class PngSpeed { Small, Fast };
std::vector<uint8_t> EncodePng(const TDib& dib, PngSpeed speed = PngSpeed::Small);
// A black-and-white picture (0 black, 1 white, a row's first dot in its first byte's highest bit)
// from its rows top to bottom, each (width + 7) / 8 bytes: the bytes EncodePng(dib, Fast) gives
// for the same dots in a 1-bit DIB of black and white with no resolution, without the DIB.
std::vector<uint8_t> EncodeBiLevelPngFast(const uint8_t* const* rows, int width, int height);
// The same into `png` (emptied first; empty when the picture could not be made), whose memory a
// caller writing many pictures keeps from one to the next.
void EncodeBiLevelPngFast(const uint8_t* const* rows, int width, int height, std::vector<uint8_t>& png);
std::vector<uint8_t> EncodePcx24(const TDib& dib);
bool WriteImageFile(const TDib& dib, const std::string& path, ImageFormat format, std::string* error = nullptr);

// Transformations; each gives a new DIB of the same depth.
// Turns counter-clockwise by whole degrees: quarter turns move pixels exactly, other angles
// sample into the turned bounding box with a white background.
TDib Rotate(const TDib& dib, long degrees);
TDib Mirror(const TDib& dib, bool horizontal, bool vertical);
// Adds amount (-255 .. 255) to each colour channel, clamped.
TDib AdjustBrightness(const TDib& dib, long amount);

}  // namespace kadro::platform::imaging

// The library's own entry points, on packed bitmap files (the 14-byte file header followed by a
// DIB) held in byte blocks; each answers 0 on success. Output blocks hold a plain DIB (or, for
// the encoders, the encoded file).
// dedoz4Read gives the reason a file could not be read in error, when asked.
int dedoz4Read(const std::string& path, std::vector<uint8_t>& dib, std::string* error = nullptr);
int dedoz4AdjustBrightness(const std::vector<uint8_t>& packedBmp, std::vector<uint8_t>& dib, long amount);
int dedoz4Transform(const std::vector<uint8_t>& packedBmp, std::vector<uint8_t>& dib, long angle, long horizontal, long vertical);
int dedoz4Save(const std::vector<uint8_t>& packedBmp, const std::string& path);
// format: 1 BMP, 2 PCX (24 bits), 3 PNG; 0 by the file's extension. option is reserved.
int dedoz4SaveEx(const std::vector<uint8_t>& packedBmp, long format, const std::string& path, long option);
int dedoz4BmpTo24BitPCX(const std::vector<uint8_t>& packedBmp, std::vector<uint8_t>& pcx);
int dedoz4PNG2Dib(const std::vector<uint8_t>& png, std::vector<uint8_t>& dib);
int dedoz4Dib2PNG(const std::vector<uint8_t>& packedBmp, std::vector<uint8_t>& png);
