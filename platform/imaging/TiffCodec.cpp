// TIFF through libtiff, from memory: the first directory as RGB.
#include "platform/imaging/ImageLibrary.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace kadro::platform::imaging {

namespace {

// A picture's pixels, held to what a label's picture can take in memory: drawn, every pixel takes
// 32 bits, so 64 M pixels take 256 MB. The header is held to it before anything is decoded: a
// file of a few bytes that declares a vast picture is refused at once.
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;

struct Source {
  const uint8_t* data;
  size_t size;
  toff_t pos;
};

tsize_t ReadProc(thandle_t h, tdata_t buf, tsize_t n) {
  auto* s = static_cast<Source*>(h);
  if (n <= 0 || s->pos >= s->size) return 0;
  const size_t take = std::min(size_t(n), size_t(s->size - s->pos));
  std::memcpy(buf, s->data + s->pos, take);
  s->pos += take;
  return tsize_t(take);
}
tsize_t WriteProc(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t SeekProc(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<Source*>(h);
  toff_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? toff_t(s->size) : 0;
  s->pos = base + off;
  return s->pos;
}
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return toff_t(static_cast<Source*>(h)->size); }
int MapProc(thandle_t, tdata_t*, toff_t*) { return 0; }
void UnmapProc(thandle_t, tdata_t, toff_t) {}

std::string& LastMessage() {
  static std::string message;
  return message;
}
void Handler(const char*, const char* fmt, va_list ap) {
  char buf[256];
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  LastMessage() = buf;
}
void Silent(const char*, const char*, va_list) {}

}  // namespace

std::optional<TDib> ReadTiff(const uint8_t* data, size_t size, std::string* error) {
  TIFFSetErrorHandler(Handler);
  TIFFSetWarningHandler(Silent);
  LastMessage().clear();
  Source src{data, size, 0};
  TIFF* tif = TIFFClientOpen("picture", "rm", &src, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc, UnmapProc);
  auto fail = [&](const std::string& why) -> std::optional<TDib> {
    if (tif) TIFFClose(tif);
    if (error) *error = LastMessage().empty() ? why : why + ": " + LastMessage();
    return std::nullopt;
  };
  if (!tif) return fail("TIFF picture cannot be read");
  uint32_t w = 0, h = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  if (w == 0 || h == 0 || uint64_t(w) * h > kMaxPixels) return fail("TIFF picture size out of range");
  std::vector<uint32_t> raster(size_t(w) * h);
  if (!TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) return fail("TIFF picture cannot be read");
  float xres = 0, yres = 0;
  uint16_t unit = RESUNIT_INCH;
  const bool hasRes = TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres);
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  TIFFClose(tif);
  TDib dib(int(w), int(h), 24);
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* dst = dib.Bits() + size_t(dib.RowBytes()) * (h - 1 - y);
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t p = raster[size_t(y) * w + x];
      // Over white where the picture is transparent.
      const uint32_t a = TIFFGetA(p);
      dst[x * 3] = uint8_t(TIFFGetB(p) + (255 - a));
      dst[x * 3 + 1] = uint8_t(TIFFGetG(p) + (255 - a));
      dst[x * 3 + 2] = uint8_t(TIFFGetR(p) + (255 - a));
    }
  }
  if (hasRes && xres > 0 && yres > 0) {
    const double perMeter = unit == RESUNIT_CENTIMETER ? 100.0 : 10000.0 / 254.0;
    dib.SetResolution(LONG(xres * perMeter + 0.5), LONG(yres * perMeter + 0.5));
  }
  return dib;
}

}  // namespace kadro::platform::imaging
