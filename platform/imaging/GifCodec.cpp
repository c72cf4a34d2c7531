// GIF through giflib, from memory: the first image of the file on its logical screen.
#include "platform/imaging/ImageLibrary.h"

#include <gif_lib.h>

#include <cstring>

namespace kadro::platform::imaging {

namespace {

// A picture's pixels, held to what a label's picture can take in memory: drawn, every pixel takes
// 32 bits, so 64 M pixels take 256 MB. The header is held to it before anything is decoded: a
// file of a few bytes that declares a vast picture is refused at once.
constexpr int64_t kMaxPixels = int64_t(1) << 26;

struct Source {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

int ReadFn(GifFileType* gif, GifByteType* out, int n) {
  auto* s = static_cast<Source*>(gif->UserData);
  const size_t take = std::min(size_t(n < 0 ? 0 : n), s->size - s->pos);
  std::memcpy(out, s->data + s->pos, take);
  s->pos += take;
  return int(take);
}

}  // namespace

std::optional<TDib> ReadGif(const uint8_t* data, size_t size, std::string* error) {
  Source src{data, size, 0};
  int code = 0;
  GifFileType* gif = DGifOpen(&src, ReadFn, &code);
  auto fail = [&](const std::string& why) -> std::optional<TDib> {
    if (gif) DGifCloseFile(gif, &code);
    if (error) *error = why;
    return std::nullopt;
  };
  if (!gif) return fail("not a GIF file");
  if (int64_t(gif->SWidth) * gif->SHeight > kMaxPixels) return fail("GIF picture too large");
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
    const char* why = GifErrorString(gif->Error);
    return fail(std::string("GIF picture cannot be read: ") + (why ? why : "damaged file"));
  }
  const SavedImage& img = gif->SavedImages[0];
  const GifImageDesc& d = img.ImageDesc;
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  if (!map || map->ColorCount <= 0 || map->ColorCount > 256) return fail("GIF picture without colours");
  const int w = gif->SWidth > 0 ? gif->SWidth : d.Width, h = gif->SHeight > 0 ? gif->SHeight : d.Height;
  if (w <= 0 || h <= 0 || d.Width <= 0 || d.Height <= 0 || !img.RasterBits) return fail("GIF picture size out of range");
  // A transparent colour shows white, as on a label.
  int transparent = -1;
  GraphicsControlBlock gcb;
  if (DGifSavedExtensionToGCB(gif, 0, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
  std::vector<RGBQUAD> table;
  for (int i = 0; i < map->ColorCount; ++i) {
    const GifColorType& c = map->Colors[i];
    table.push_back(i == transparent ? RGBQUAD{255, 255, 255, 0} : RGBQUAD{c.Blue, c.Green, c.Red, 0});
  }
  int background = gif->SBackGroundColor < map->ColorCount ? gif->SBackGroundColor : 0;
  if (transparent >= 0 && transparent < map->ColorCount) background = transparent;
  TDib dib(w, h, 8, table);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) dib.SetIndex(x, y, background);
  for (int y = 0; y < d.Height; ++y)
    for (int x = 0; x < d.Width; ++x) {
      const int tx = d.Left + x, ty = d.Top + y;
      if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;  // parts outside the screen are cut off
      const int index = img.RasterBits[size_t(y) * size_t(d.Width) + size_t(x)];
      dib.SetIndex(tx, ty, index < map->ColorCount ? index : background);
    }
  DGifCloseFile(gif, &code);
  return dib;
}

}  // namespace kadro::platform::imaging
