// JPEG through libjpeg, from memory; library errors come back by longjmp with their message.
#include "platform/imaging/ImageLibrary.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>

namespace kadro::platform::imaging {

namespace {

// A picture's pixels, held to what a label's picture can take in memory: drawn, every pixel takes
// 32 bits, so 64 M pixels take 256 MB. The header is held to it before anything is decoded: a
// file of a few bytes that declares a vast picture is refused at once.
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}
void OutputMessage(j_common_ptr) {}

}  // namespace

std::optional<TDib> ReadJpeg(const uint8_t* data, size_t size, std::string* error) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.output_message = OutputMessage;
  std::strcpy(err.message, "JPEG picture cannot be read");
  std::optional<TDib> dib;
  std::vector<uint8_t> row;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    if (error) *error = err.message;
    return std::nullopt;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
    std::strcpy(err.message, "JPEG file without a picture");
    std::longjmp(err.jump, 1);
  }
  if (uint64_t(cinfo.image_width) * cinfo.image_height > kMaxPixels || cinfo.image_width == 0 || cinfo.image_height == 0) {
    std::strcpy(err.message, "JPEG picture size out of range");
    std::longjmp(err.jump, 1);
  }
  const bool gray = cinfo.jpeg_color_space == JCS_GRAYSCALE;
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const int w = int(cinfo.output_width), h = int(cinfo.output_height);
  // An allocation failure must not unwind through libjpeg's frames: it becomes a jump as well.
  bool allocated = true;
  try {
    dib.emplace(w, h, gray ? 8 : 24);
    row.resize(size_t(w) * size_t(cinfo.output_components));
  } catch (const std::bad_alloc&) {
    allocated = false;
  }
  if (!allocated) {
    std::strcpy(err.message, "not enough memory to read the picture");
    std::longjmp(err.jump, 1);
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = int(cinfo.output_scanline);
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    uint8_t* dst = dib->Bits() + size_t(dib->RowBytes()) * size_t(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      if (gray) {
        dst[x] = row[size_t(x)];
      } else if (cmyk) {
        // Adobe writes CMYK inverted; the product with K gives the colour.
        const uint8_t* p = &row[size_t(x) * 4];
        dst[x * 3] = uint8_t(p[2] * p[3] / 255);
        dst[x * 3 + 1] = uint8_t(p[1] * p[3] / 255);
        dst[x * 3 + 2] = uint8_t(p[0] * p[3] / 255);
      } else {
        dst[x * 3] = row[size_t(x) * 3 + 2];
        dst[x * 3 + 1] = row[size_t(x) * 3 + 1];
        dst[x * 3 + 2] = row[size_t(x) * 3];
      }
    }
  }
  if (cinfo.density_unit == 1 && cinfo.X_density > 0)
    dib->SetResolution(LONG(cinfo.X_density * 10000 / 254), LONG(cinfo.Y_density * 10000 / 254));
  else if (cinfo.density_unit == 2 && cinfo.X_density > 0)
    dib->SetResolution(LONG(cinfo.X_density * 100), LONG(cinfo.Y_density * 100));
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return dib;
}

}  // namespace kadro::platform::imaging
