/*
 * Decodes barcodes from grey pixels with zbar and libdmtx, so that tests can compare the decoded
 * text with what was encoded. Raster canvases and PNG files are first turned into one byte per
 * pixel and then take the same path as raw buffers. Both libraries hand out C objects that each
 * reader releases before it returns.
 */
#include "tests/support/BarcodeReaders.h"

#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"

#include <fstream>
#include <iterator>

#include <dmtx.h>
#include <zbar.h>

namespace kadro::test {
using namespace zbar;

std::vector<std::string> ReadWithZbar(const std::vector<uint8_t>& gray, int width, int height) {
  zbar_image_scanner_t* scanner = zbar_image_scanner_create();
  zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
  // Report UPC as UPC, not as the EAN-13 it also is.
  zbar_image_scanner_set_config(scanner, ZBAR_UPCA, ZBAR_CFG_ENABLE, 1);
  zbar_image_scanner_set_config(scanner, ZBAR_UPCE, ZBAR_CFG_ENABLE, 1);
  zbar_image_t* image = zbar_image_create();
  zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
  zbar_image_set_size(image, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // The null cleanup handler leaves the pixels with the caller: zbar reads them in place, so gray
  // must hold width * height bytes and outlive the image.
  zbar_image_set_data(image, gray.data(), gray.size(), nullptr);
  std::vector<std::string> found;
  // Zero means no symbol and a negative result an error; both give an empty list.
  if (zbar_scan_image(scanner, image) > 0) {
    // The explicit data length keeps zero bytes inside a symbol, where a plain C string would
    // stop.
    for (const zbar_symbol_t* s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s))
      found.push_back(std::string(zbar_get_symbol_name(zbar_symbol_get_type(s))) + ":" +
                      std::string(zbar_symbol_get_data(s), zbar_symbol_get_data_length(s)));
  }
  zbar_image_destroy(image);
  zbar_image_scanner_destroy(scanner);
  return found;
}

std::vector<std::string> ReadWithZbar(const TBarRasterCanvas& raster) {
  return ReadWithZbar(raster.GrayBytes(), raster.Width(), raster.Height());
}

std::optional<std::vector<std::string>> ReadPngWithZbar(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto dib = kadro::platform::imaging::ReadPng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr);
  if (!dib) return std::nullopt;
  const int w = dib->Width(), h = dib->Height();
  std::vector<uint8_t> gray(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Grey is the plain mean of the channels, so pure red becomes 255 / 3 = 85.
      const COLORREF c = dib->GetPixel(x, y);
      gray[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>((GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3);
    }
  return ReadWithZbar(gray, w, h);
}

// Cuts at the first colon only, so "QR-Code:A:B" gives "A:B". Without a colon, npos + 1 wraps to 0
// and the whole text comes back.
std::string ZbarData(const std::string& found) { return found.substr(found.find(':') + 1); }

std::string ReadWithDmtx(const std::vector<uint8_t>& gray, int width, int height) {
  // libdmtx takes a writable buffer.
  std::vector<uint8_t> pixels = gray;
  std::string out;
  DmtxImage* img = dmtxImageCreate(pixels.data(), width, height, DmtxPack8bppK);
  DmtxDecode* dec = dmtxDecodeCreate(img, 1);
  // The search for a region gives up after 5000 ms, so an image without a symbol cannot hold up
  // the test.
  DmtxTime timeout = dmtxTimeAdd(dmtxTimeNow(), 5000);
  if (DmtxRegion* reg = dmtxRegionFindNext(dec, &timeout)) {
    if (DmtxMessage* msg = dmtxDecodeMatrixRegion(dec, reg, DmtxUndefined)) {
      out.assign(reinterpret_cast<const char*>(msg->output), msg->outputIdx);
      dmtxMessageDestroy(&msg);
    }
    dmtxRegionDestroy(&reg);
  }
  // The decoder refers to the image and the image to pixels, so they are released in that order
  // while the buffer still exists.
  dmtxDecodeDestroy(&dec);
  dmtxImageDestroy(&img);
  return out;
}

std::string ReadWithDmtx(const TBarRasterCanvas& raster) {
  return ReadWithDmtx(raster.GrayBytes(), raster.Width(), raster.Height());
}

}  // namespace kadro::test
