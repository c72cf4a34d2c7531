// Picture transformations through the image library: a picture goes in as a packed bitmap file
// block (the 14-byte file header and the DIB), and what the library gives back becomes a new
// DIB. Every operation answers none on any failure; callers report their own message.
#pragma once

#include "platform/gdi/TDib.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// "BM", total size, two reserved words 0, offset of the pixel bits; then the whole DIB.
std::optional<std::vector<uint8_t>> DibToPackedBmp(const TDib& dib);
// error, when given, receives the reader's reason for a file it could not read.
std::unique_ptr<TDib> LoadDib(const std::string& path, std::string* error = nullptr);
std::unique_ptr<TDib> AdjustDibBrightness(const TDib& dib, long amount);
// Turns by the angle truncated toward zero (counter-clockwise degrees) and mirrors.
std::unique_ptr<TDib> TransformDib(const TDib& dib, double angle, long horizontal, long vertical);
// bits: bit 0 mirrors horizontally, bit 1 vertically.
std::unique_ptr<TDib> MirrorDib(const TDib& dib, long bits);
// Plain save (by the file's extension) unless extended; then format 1 BMP, 2 PCX, 3 PNG.
bool SaveDib(const TDib& dib, const std::string& path, bool extended, long format, long option);
