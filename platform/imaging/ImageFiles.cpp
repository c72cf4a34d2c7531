// Format detection, BMP and PCX, file access and the library's entry points.
#include "platform/imaging/ImageLibrary.h"

#include "platform/core/TextConv.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace kadro::platform::imaging {

namespace {

// A picture's pixels, held to what a label's picture can take in memory: drawn, every pixel takes
// 32 bits, so 64 M pixels take 256 MB. The header is held to it before anything is decoded: a
// file of a few bytes that declares a vast picture is refused at once.
constexpr int64_t kMaxPixels = int64_t(1) << 26;
constexpr uint64_t kMaxFileSize = uint64_t(1) << 30;
// No picture on a label needs more; a header that asks for more is refused before allocating.
constexpr uint64_t kMaxDecodedBytes = uint64_t(256) << 20;

// Gives the reason to a caller that asked for it (error may be null) and hands back the empty
// result, so that a reader can refuse a file in one return statement.
std::optional<TDib> Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return std::nullopt;
}

// Declared here because ReadImage calls it from outside the unnamed namespace, before its body
// comes.
std::optional<TDib> ReadDetected(const uint8_t* data, size_t size, std::string* error);

// Only the path is lowered, so ext must be given in lower case. The length test comes first
// because the subtraction would wrap around for a name shorter than ext.
bool EndsWith(const std::string& s, const char* ext) {
  const std::string lower = kadro::platform::ToLowerAscii(s);
  const size_t n = std::strlen(ext);
  return lower.size() >= n && lower.compare(lower.size() - n, n, ext) == 0;
}

}  // namespace

// Each test checks n before it reads a byte, so a block of any length, even an empty one, can be
// passed. The order of the last two tests does not matter: a bare DIB starts with 40, 12, 108 or
// 124, never with PCX's 0x0A.
ImageFormat DetectFormat(const uint8_t* d, size_t n) {
  if (n >= 2 && d[0] == 'B' && d[1] == 'M') return ImageFormat::Bmp;
  if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) return ImageFormat::Png;
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return ImageFormat::Jpeg;
  if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0)) return ImageFormat::Gif;
  if (n >= 4 && (std::memcmp(d, "II*\0", 4) == 0 || std::memcmp(d, "MM\0*", 4) == 0)) return ImageFormat::Tiff;
  // One byte is too weak a sign, so version, encoding and bits per pixel must be plausible too.
  // This is wider than what ReadPcx takes: a picture of 2 or 4 bits a pixel is recognised here and
  // refused there, with a reason that names PCX.
  if (n >= 4 && d[0] == 0x0A && d[1] <= 5 && d[2] <= 1 && (d[3] == 1 || d[3] == 2 || d[3] == 4 || d[3] == 8)) return ImageFormat::Pcx;
  // A bare DIB (the clipboard and label-file form) starts with its header size.
  if (n >= 4 && (ReadLE32(d) == 40 || ReadLE32(d) == 12 || ReadLE32(d) == 108 || ReadLE32(d) == 124)) return ImageFormat::Bmp;
  return ImageFormat::Unknown;
}

ImageFormat FormatOfPath(const std::string& path) {
  if (EndsWith(path, ".bmp") || EndsWith(path, ".dib")) return ImageFormat::Bmp;
  if (EndsWith(path, ".png")) return ImageFormat::Png;
  if (EndsWith(path, ".pcx")) return ImageFormat::Pcx;
  if (EndsWith(path, ".jpg") || EndsWith(path, ".jpeg")) return ImageFormat::Jpeg;
  if (EndsWith(path, ".gif")) return ImageFormat::Gif;
  if (EndsWith(path, ".tif") || EndsWith(path, ".tiff")) return ImageFormat::Tiff;
  return ImageFormat::Unknown;
}

// The readers may let std::bad_alloc out of their buffers; it is turned into an ordinary error
// here. A caller that uses one of them directly has to catch it itself.
std::optional<TDib> ReadImage(const uint8_t* data, size_t size, std::string* error) {
  if (!data || size == 0) return Fail(error, "the file is empty");
  try {
    return ReadDetected(data, size, error);
  } catch (const std::bad_alloc&) {
    return Fail(error, "not enough memory to read the picture");
  }
}

namespace {

std::optional<TDib> ReadDetected(const uint8_t* data, size_t size, std::string* error) {
  switch (DetectFormat(data, size)) {
    case ImageFormat::Bmp: return ReadBmp(data, size, error);
    case ImageFormat::Png: return ReadPng(data, size, error);
    case ImageFormat::Jpeg: return ReadJpeg(data, size, error);
    case ImageFormat::Pcx: return ReadPcx(data, size, error);
    case ImageFormat::Gif: return ReadGif(data, size, error);
    case ImageFormat::Tiff: return ReadTiff(data, size, error);
    default: return Fail(error, "not a picture format that can be read");
  }
}

}  // namespace

std::optional<TDib> ReadImageFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "the file cannot be opened: " + path);
  in.seekg(0, std::ios::end);
  const auto end = in.tellg();
  // The limit is tested before the buffer is made, so the size of the file alone cannot ask for
  // more than 1 GB.
  if (end < 0 || uint64_t(end) > kMaxFileSize) return Fail(error, "the file is too large: " + path);
  in.seekg(0);
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(static_cast<size_t>(end));
  } catch (const std::bad_alloc&) {
    return Fail(error, "not enough memory to read the picture: " + path);
  }
  // An empty file skips the read and goes on to ReadImage, which refuses it as empty.
  if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
    return Fail(error, "the file cannot be read: " + path);
  return ReadImage(bytes.data(), bytes.size(), error);
}

// --- BMP ----------------------------------------------------------------------------------------

std::optional<TDib> ReadBmp(const uint8_t* data, size_t size, std::string* error) {
  // Without the file header's "BM" the whole block is taken as a bare DIB, at the end of the
  // method.
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
    // 14 bytes of file header and 12 of the smallest DIB header: enough for the reads at offsets
    // 10 and 14 below.
    if (size < 14 + 12) return Fail(error, "bitmap file cut short");
    const uint32_t offBits = ReadLE32(data + 10);
    const uint8_t* dib = data + 14;
    const size_t dibSize = size - 14;
    const uint32_t headerSize = ReadLE32(dib);
    // The pixel offset in the file header may leave a gap after the colour table; close it.
    if (headerSize >= 40 && headerSize <= 124 && dibSize >= 40 && offBits >= 14 + headerSize && offBits <= size) {
      const int bpp = ReadLE16(dib + 14);
      const uint32_t compression = ReadLE32(dib + 16);
      uint64_t colors = ReadLE32(dib + 32);
      // A count of 0 stands for a full table: 2 colours at 1 bit, 16 at 4 bits, 256 at 8 bits.
      if (bpp <= 8 && colors == 0) colors = 1u << std::min(bpp, 8);
      if (bpp > 8) colors = 0;
      // Counted in 64 bits, as a colour count from the file times 4 can pass 32 bits. The three
      // 4-byte masks follow only a 40-byte header; longer ones hold them inside. Example: 8 bits,
      // 40-byte header, count 0 gives 14 + 40 + 1024 = 1078; with a pixel offset of 1100, the 22
      // bytes from 1078 on are left out.
      const uint64_t tableEnd = 14 + uint64_t(headerSize) + (compression == BI_BITFIELDS && headerSize == 40 ? 12 : 0) + colors * 4;
      // Only a real gap costs a copy; otherwise the DIB is read where it lies.
      if (offBits > tableEnd && tableEnd <= size) {
        std::vector<uint8_t> packed(data + 14, data + tableEnd);
        packed.insert(packed.end(), data + offBits, data + size);
        return TDib::FromPacked(packed, error);
      }
    }
    return TDib::FromPacked(dib, dibSize, error);
  }
  return TDib::FromPacked(data, size, error);
}

std::vector<uint8_t> EncodeBmp(const TDib& dib) {
  const auto& packed = dib.Packed();
  // The block starts as zeros, which leaves the file header's reserved bytes 6 to 9 at 0.
  std::vector<uint8_t> out(14 + packed.size());
  out[0] = 'B', out[1] = 'M';
  WriteLE32(out.data() + 2, uint32_t(out.size()));
  // The pixel offset counts from the start of the file, so the 14 bytes of the file header are
  // added to the DIB's own offset.
  WriteLE32(out.data() + 10, uint32_t(14 + dib.BitsOffset()));
  std::copy(packed.begin(), packed.end(), out.begin() + 14);
  return out;
}

// --- PCX ----------------------------------------------------------------------------------------

namespace {

// Reads the PCX scan-line stream one line at a time. A run may go on into the next line (some
// writers do that), so what is left of it is carried over.
class PcxLineReader {
 public:
  PcxLineReader(const uint8_t* d, size_t begin, size_t end, bool rle) : d_(d), pos_(begin), end_(end), rle_(rle) {}

  // Fills one line, or answers false when the data ends first. Example with lines of 4 bytes: the
  // pair C6 11 is a run of six; four go into this line, and the two left in runLeft_ open the next
  // one before another byte is read.
  bool Next(uint8_t* line, size_t length) {
    size_t out = 0;
    while (out < length) {
      if (runLeft_ == 0) {
        if (pos_ >= end_) return false;
        uint8_t b = d_[pos_++];
        runLeft_ = 1;
        // Two high bits set mark a run, with its length, 0 to 63, in the low six. A run of 0 uses
        // up its value byte, writes nothing, and the loop reads on. In uncompressed data each byte
        // is a run of one.
        if (rle_ && (b & 0xC0) == 0xC0) {
          runLeft_ = b & 0x3F;
          if (pos_ >= end_) return false;
          b = d_[pos_++];
        }
        runValue_ = b;
      }
      const size_t count = std::min(runLeft_, length - out);
      std::memset(line + out, runValue_, count);
      out += count;
      runLeft_ -= count;
    }
    return true;
  }

 private:
  const uint8_t* d_;
  size_t pos_, end_;
  bool rle_;
  size_t runLeft_ = 0;
  uint8_t runValue_ = 0;
};

}  // namespace

std::optional<TDib> ReadPcx(const uint8_t* d, size_t n, std::string* error) {
  // The header is 128 bytes, so every fixed offset read below lies within the data.
  if (n < 128 || d[0] != 0x0A) return Fail(error, "not a PCX file");
  const int bitsPerPixel = d[3];
  // The corners are inclusive: 0 to 639 is a width of 640. As 16-bit values they allow sides of up
  // to 65536, whose product needs the 64-bit multiplication below.
  const int xmin = ReadLE16(d + 4), ymin = ReadLE16(d + 6), xmax = ReadLE16(d + 8), ymax = ReadLE16(d + 10);
  const int planes = d[65];
  const int bytesPerLine = ReadLE16(d + 66);
  if (xmax < xmin || ymax < ymin) return Fail(error, "PCX picture size out of range");
  const int width = xmax - xmin + 1, height = ymax - ymin + 1;
  if (int64_t(width) * height > kMaxPixels) return Fail(error, "PCX picture too large");
  const bool mono = bitsPerPixel == 1 && planes == 1;
  const bool ega = bitsPerPixel == 1 && planes == 4;
  const bool indexed = bitsPerPixel == 8 && planes == 1;
  const bool rgb = bitsPerPixel == 8 && planes == 3;
  if (!mono && !ega && !indexed && !rgb) return Fail(error, "PCX layout not supported");
  // The pixel loop relies on this to stay inside a plane's line: 10 dots of 1 bit need 2 bytes, so
  // a line length of 1 is refused.
  if (int64_t(bytesPerLine) * 8 < int64_t(width) * bitsPerPixel) return Fail(error, "PCX line length smaller than the picture");
  const int depth = mono ? 1 : ega ? 4 : indexed ? 8 : 24;
  if (uint64_t(TDib::RowBytes(width, depth)) * uint64_t(height) > kMaxDecodedBytes)
    return Fail(error, "PCX picture too large");
  // A scan line holds its planes one after another; plane p starts at p * bytesPerLine.
  const size_t lineBytes = size_t(bytesPerLine) * planes;

  // The header's sizes are only claims: before anything is allocated, the data must be able to
  // hold that many scan lines (a compressed pair of bytes gives at most 63).
  const size_t end = indexed && n >= 128 + 769 ? n - 769 : n;
  // Any other encoding value is read as uncompressed bytes.
  const bool rle = d[2] == 1;
  const uint64_t needed = uint64_t(lineBytes) * uint64_t(height);
  const uint64_t available = uint64_t(end - 128);
  // Refuses only what cannot possibly fit: 101 compressed bytes give at most 50 * 63 + 1 = 3151.
  // Data that passes here and still runs out is caught line by line below.
  if (needed > (rle ? available / 2 * 63 + (available % 2) : available)) return Fail(error, "PCX data cut short");

  std::vector<RGBQUAD> table;
  if (mono) table = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  if (ega)
    for (int i = 0; i < 16; ++i) table.push_back(RGBQUAD{d[16 + i * 3 + 2], d[16 + i * 3 + 1], d[16 + i * 3], 0});
  if (indexed) {
    // The palette is the file's last 769 bytes: the mark 0x0C and 256 triples of red, green, blue.
    // They were kept out of the scan data through end, so the line reader cannot take them for
    // pixels. RGBQUAD holds blue first, hence the reversed offsets.
    if (n < 128 + 769 || d[n - 769] != 0x0C) return Fail(error, "PCX palette missing");
    for (int i = 0; i < 256; ++i) table.push_back(RGBQUAD{d[n - 768 + i * 3 + 2], d[n - 768 + i * 3 + 1], d[n - 768 + i * 3], 0});
  }
  TDib dib(width, height, depth, table);
  std::vector<uint8_t> line(lineBytes);
  // One reader serves all lines, since it carries a run from one to the next.
  PcxLineReader reader(d, 128, end, rle);
  for (int y = 0; y < height; ++y) {
    if (!reader.Next(line.data(), line.size())) return Fail(error, "PCX data cut short");
    for (int x = 0; x < width; ++x) {
      if (mono) {
        // The leftmost dot is the highest bit: x = 10 is in byte 1, shifted down by 5.
        dib.SetIndex(x, y, (line[x >> 3] >> (7 - (x & 7))) & 1);
      } else if (ega) {
        int v = 0;
        // Each plane gives one bit of the index, plane 0 the lowest: a dot set in planes 0 and 2
        // has index 5.
        for (int p = 0; p < 4; ++p) v |= ((line[p * bytesPerLine + (x >> 3)] >> (7 - (x & 7))) & 1) << p;
        dib.SetIndex(x, y, v);
      } else if (indexed) {
        dib.SetIndex(x, y, line[x]);
      } else {
        dib.SetPixel(x, y, RGB(line[x], line[bytesPerLine + x], line[2 * bytesPerLine + x]));
      }
    }
  }
  const int hdpi = ReadLE16(d + 12), vdpi = ReadLE16(d + 14);
  // Dots an inch to dots a metre (an inch is 0.0254 m): 300 becomes 11811. A header with either
  // value at 0 leaves the DIB's resolution alone.
  if (hdpi > 0 && vdpi > 0) dib.SetResolution(LONG(hdpi * 10000 / 254), LONG(vdpi * 10000 / 254));
  return dib;
}

std::vector<uint8_t> EncodePcx24(const TDib& dib) {
  const int w = dib.Width(), h = dib.Height();
  const int bytesPerLine = (w + 1) & ~1;  // lines hold an even number of bytes
  std::vector<uint8_t> out(128, 0);
  out[0] = 0x0A, out[1] = 5, out[2] = 1, out[3] = 8;
  WriteLE16(out.data() + 8, uint16_t(std::max(w - 1, 0)));
  WriteLE16(out.data() + 10, uint16_t(std::max(h - 1, 0)));
  const BITMAPINFOHEADER hdr = dib.Header();
  // Back to dots an inch, rounded: 11811 * 254 = 2999994, which would be cut to 299 without the
  // added 5000. A DIB without a resolution is written as 96.
  const int dpiX = hdr.biXPelsPerMeter > 0 ? int((hdr.biXPelsPerMeter * 254 + 5000) / 10000) : 96;
  const int dpiY = hdr.biYPelsPerMeter > 0 ? int((hdr.biYPelsPerMeter * 254 + 5000) / 10000) : 96;
  WriteLE16(out.data() + 12, uint16_t(dpiX));
  WriteLE16(out.data() + 14, uint16_t(dpiY));
  out[65] = 3;
  WriteLE16(out.data() + 66, uint16_t(bytesPerLine));
  WriteLE16(out.data() + 68, 1);
  std::vector<uint8_t> line(size_t(bytesPerLine) * 3);
  for (int y = 0; y < h; ++y) {
    std::fill(line.begin(), line.end(), 0);
    for (int x = 0; x < w; ++x) {
      const COLORREF c = dib.GetPixel(x, y);
      line[size_t(x)] = GetRValue(c);
      line[size_t(bytesPerLine + x)] = GetGValue(c);
      line[size_t(2 * bytesPerLine + x)] = GetBValue(c);
    }
    // Runs of up to 63 within each plane's line; a lone byte of 0xC0 or more needs a run of one.
    for (int p = 0; p < 3; ++p) {
      const uint8_t* s = line.data() + size_t(p) * bytesPerLine;
      // The run search stops at the end of the plane's line, so no run crosses into the next plane
      // or line. Five bytes of 11 become C5 11, a lone C8 becomes C1 C8, and a lone 20 stays as it
      // is.
      for (int i = 0; i < bytesPerLine;) {
        int run = 1;
        while (i + run < bytesPerLine && run < 63 && s[i + run] == s[i]) ++run;
        if (run > 1 || (s[i] & 0xC0) == 0xC0) out.push_back(uint8_t(0xC0 | run));
        out.push_back(s[i]);
        i += run;
      }
    }
  }
  return out;
}

bool WriteImageFile(const TDib& dib, const std::string& path, ImageFormat format, std::string* error) {
  // Only Unknown looks at the extension; a given format wins over the name. A name ending in .jpg,
  // .gif or .tif is recognised too, but ends in the error below.
  if (format == ImageFormat::Unknown) format = FormatOfPath(path);
  std::vector<uint8_t> bytes;
  switch (format) {
    case ImageFormat::Bmp: bytes = EncodeBmp(dib); break;
    case ImageFormat::Png: bytes = EncodePng(dib); break;
    case ImageFormat::Pcx: bytes = EncodePcx24(dib); break;
    default:
      if (error) *error = "pictures are written as BMP, PNG or PCX only";
      return false;
  }
  // EncodePng reports failure by an empty block. This is settled before the file is opened, as
  // opening it empties a file already there.
  if (bytes.empty()) {
    if (error) *error = "the picture could not be encoded";
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Closed before the test, so that an error in writing out the last buffered bytes is seen as
  // well. A file that could not be opened also ends up here.
  out.close();
  if (!out) {
    if (error) *error = "the file cannot be written: " + path;
    return false;
  }
  return true;
}

}  // namespace kadro::platform::imaging

// --- the library's entry points -------------------------------------------------------------------

using namespace kadro::platform::imaging;

namespace {
// Stricter than ReadImage, which would also take a bare DIB or another picture format: the entry
// points below ask for the file header. The reason for a failure is dropped; they answer only a
// number.
std::optional<TDib> FromPackedBmp(const std::vector<uint8_t>& packed) {
  if (packed.size() < 14 || packed[0] != 'B' || packed[1] != 'M') return std::nullopt;
  return ReadImage(packed.data(), packed.size(), nullptr);
}
}  // namespace

int dedoz4Read(const std::string& path, std::vector<uint8_t>& dib, std::string* error) {
  auto d = ReadImageFile(path, error);
  if (!d) return 1;
  // The output is set only on success; after a failure the caller's block is as it was.
  dib = d->Packed();
  return 0;
}

int dedoz4AdjustBrightness(const std::vector<uint8_t>& packedBmp, std::vector<uint8_t>& dib, long amount) {
  auto d = FromPackedBmp(packedBmp);
  if (!d) return 1;
  dib = AdjustBrightness(*d, amount).Packed();
  return 0;
}

int dedoz4Transform(const std::vector<uint8_t>& packedBmp, std::vector<uint8_t>& dib, long angle, long horizontal, long vertical) {
  auto d = FromPackedBmp(packedBmp);
  if (!d) return 1;
  // The turn comes before the mirroring, and the order shows: after a quarter turn, a horizontal
  // mirror swaps what were the top and bottom of the source.
  TDib t = Rotate(*d, angle);
  if (horizontal || vertical) t = Mirror(t, horizontal != 0, vertical != 0);
  dib = t.Packed();
  return 0;
}

int dedoz4Save(const std::vector<uint8_t>& packedBmp, const std::string& path) {
  auto d = FromPackedBmp(packedBmp);
  if (!d) return 1;
  // 1 means that the input could not be read, 2 that the picture could not be encoded or written.
  return WriteImageFile(*d, path, ImageFormat::Unknown) ? 0 : 2;
}

int dedoz4SaveEx(const std::vector<uint8_t>& packedBmp, long format, const std::string& path, long) {
  auto d = FromPackedBmp(packedBmp);
  if (!d) return 1;
  // Any number other than 1, 2 or 3 leaves the choice to the path's extension.
  const ImageFormat f = format == 1 ? ImageFormat::Bmp : format == 2 ? ImageFormat::Pcx : format == 3 ? ImageFormat::Png
                                                                                                      : ImageFormat::Unknown;
  return WriteImageFile(*d, path, f) ? 0 : 2;
}

int dedoz4BmpTo24BitPCX(const std::vector<uint8_t>& packedBmp, std::vector<uint8_t>& pcx) {
  auto d = FromPackedBmp(packedBmp);
  if (!d) return 1;
  pcx = EncodePcx24(*d);
  return 0;
}

int dedoz4PNG2Dib(const std::vector<uint8_t>& png, std::vector<uint8_t>& dib) {
  // ReadImage takes every format it can detect, so the signature is tested first to refuse
  // anything but PNG.
  if (DetectFormat(png.data(), png.size()) != ImageFormat::Png) return 1;
  auto d = ReadImage(png.data(), png.size(), nullptr);
  if (!d) return 1;
  dib = d->Packed();
  return 0;
}

int dedoz4Dib2PNG(const std::vector<uint8_t>& packedBmp, std::vector<uint8_t>& png) {
  auto d = FromPackedBmp(packedBmp);
  if (!d) return 1;
  png = EncodePng(*d);
  return png.empty() ? 2 : 0;
}
