// Independent readers for what the engine paints: zbar for linear codes, QR and PDF417,
// libdmtx for DataMatrix.
#pragma once

#include "platform/barcode/TBarCanvas.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kadro::test {

// Every symbol zbar finds in a grey image (one byte per pixel, rows top first), as
// "<symbology>:<data>".
std::vector<std::string> ReadWithZbar(const std::vector<uint8_t>& gray, int width, int height);
std::vector<std::string> ReadWithZbar(const TBarRasterCanvas& raster);
// The same for a PNG file (a picture the driver wrote); nullopt when the file is no PNG.
std::optional<std::vector<std::string>> ReadPngWithZbar(const std::string& path);
// The data of one of zbar's answers, without the symbology before it.
std::string ZbarData(const std::string& found);
// The data of the first DataMatrix libdmtx finds, or "".
std::string ReadWithDmtx(const std::vector<uint8_t>& gray, int width, int height);
std::string ReadWithDmtx(const TBarRasterCanvas& raster);

}  // namespace kadro::test
