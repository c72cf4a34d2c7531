// PNG through libpng, from and to memory. Errors of libpng come back by longjmp; nothing with a
// destructor is alive between setjmp and the calls that may jump.
#include "platform/imaging/ImageLibrary.h"

#include <libdeflate.h>
#include <png.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

namespace kadro::platform::imaging {

namespace {

constexpr uint32_t kMaxSide = 1u << 16;
// A picture's pixels, held to what a label's picture can take in memory: drawn, every pixel takes
// 32 bits, so 64 M pixels take 256 MB. The header is held to it before anything is decoded: a
// file of a few bytes that declares a vast picture is refused at once.
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

void ReadFn(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (n > r->size - r->pos) png_error(png, "PNG data cut short");
  std::memcpy(out, r->data + r->pos, n);
  r->pos += n;
}

void ErrorFn(png_structp png, png_const_charp msg) {
  auto* text = static_cast<char*>(png_get_error_ptr(png));
  std::snprintf(text, 200, "%s", msg);
  png_longjmp(png, 1);
}
void WarningFn(png_structp, png_const_charp) {}

void WriteFn(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void FlushFn(png_structp) {}

// One deflate set-up a thread, kept for every picture that thread writes: making one costs more
// than compressing a label printer's page.
struct Compressor {
  libdeflate_compressor* c = libdeflate_alloc_compressor(1);
  ~Compressor() {
    if (c) libdeflate_free_compressor(c);
  }
};

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v) {
  const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  out.insert(out.end(), b, b + 4);
}

// Appends a chunk whose data is already at the end of out (after its length and type, which
// start at `start`), and its check sum.
void CloseChunk(std::vector<uint8_t>& out, size_t start) {
  const size_t length = out.size() - start - 8;
  for (int i = 0; i < 4; ++i) out[start + size_t(i)] = uint8_t(length >> (24 - 8 * i));
  PutBigEndian(out, libdeflate_crc32(0, out.data() + start + 4, out.size() - start - 4));
}
size_t OpenChunk(std::vector<uint8_t>& out, const char* type) {
  const size_t start = out.size();
  out.insert(out.end(), 4, 0);
  out.insert(out.end(), type, type + 4);
  return start;
}

// Whether n bytes at a and b are alike: sixteen at a time, the last sixteen over the ones before
// where n is no multiple of them. Inline, as most rows of a page are held against the row above
// and found equal.
inline bool SameBytes(const uint8_t* a, const uint8_t* b, size_t n) {
#if defined(__SSE2__)
  if (n >= 16) {
    const auto differ = [a, b](size_t at) {
      return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at)));
    };
    __m128i any = differ(n - 16);
    for (size_t k = 0; k + 16 < n; k += 16) any = _mm_or_si128(any, differ(k));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
  }
#endif
  return std::memcmp(a, b, n) == 0;
}

// The sum of a row's n bytes (32,767 at most), and of each weighted by how many bytes it stands
// from the row's end (the last by 1): what the row adds to a zlib check sum's two sums. Sixteen
// bytes at a time: a chunk adds its bytes weighted 16 down to 1, and sixteen times the bytes
// before it, to the second.
inline std::pair<uint64_t, uint64_t> RowSums(const uint8_t* r, size_t n) {
  uint64_t sum = 0, weighted = 0;
  size_t k = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i high = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9), low = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  __m128i sums = zero, before = zero, dots = zero;  // 64-bit, 64-bit and 32-bit lanes
  for (; k + 16 <= n; k += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + k));
    before = _mm_add_epi64(before, sums);
    sums = _mm_add_epi64(sums, _mm_sad_epu8(bytes, zero));
    dots = _mm_add_epi32(dots, _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), high),
                                             _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), low)));
  }
  uint64_t s[2], b[2];
  uint32_t d[4];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(s), sums);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(b), before);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), dots);
  sum = s[0] + s[1];
  weighted = 16 * (b[0] + b[1]) + d[0] + d[1] + d[2] + d[3];
#endif
  // The bytes past the last sixteen: each adds the sum so far to the second.
  for (; k < n; ++k) {
    sum += r[k];
    weighted += sum;
  }
  return {sum, weighted};
}

// A Huffman code goes highest bit first.
constexpr uint32_t Reversed(uint32_t code, int length) {
  uint32_t reversed = 0;
  for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
  return reversed;
}

// A symbol's or a length's code with its extra bits after it, as they go out.
struct Coded {
  uint32_t Bits = 0;
  int Count = 0;
};

// The fixed literal and length codes, reversed once for all pictures.
struct FixedCodes {
  Coded Of[288];
  constexpr FixedCodes() {
    for (unsigned s = 0; s < 288; ++s) {
      const auto [code, length] = s < 144   ? std::pair{0x30 + s, 8}
                                  : s < 256 ? std::pair{0x190 + (s - 144), 9}
                                  : s < 280 ? std::pair{s - 256, 7}
                                            : std::pair{0xC0 + (s - 280), 8};
      Of[s] = Coded{Reversed(code, length), length};
    }
  }
};
constexpr FixedCodes kFixed;

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Every match length's code with its extra bits, made once.
struct LengthTable {
  Coded Of[259];
  constexpr LengthTable() {
    for (size_t length = 3; length <= 258; ++length) {
      int l = 28;
      while (kLengthBase[l] > length) --l;
      const Coded& symbol = kFixed.Of[257 + l];
      Of[length] = Coded{symbol.Bits | uint32_t(length - kLengthBase[l]) << symbol.Count, symbol.Count + kLengthExtra[l]};
    }
  }
};
constexpr LengthTable kLengths;

constexpr Coded DistanceCode(size_t distance) {
  int d = 29;
  while (kDistanceBase[d] > distance) --d;
  return Coded{Reversed(uint32_t(d), 5) | uint32_t(distance - kDistanceBase[d]) << 5, 5 + kDistanceExtra[d]};
}

// The deflate stream (in its zlib wrapper) of a bi-level picture's rows, each behind a "no
// filter" byte, made here in one pass with deflate's fixed codes: a row equal to the one above
// is a copy of it (most rows of a label's page: blank stretches, bars, frames' sides), bytes as
// they are in the row above a copy of those, a run of one byte a copy of the byte before, and the
// rest literal bytes. Far quicker than a general match search, on such pictures. Only for rows
// that deflate can reach back to (Fits).
class RowDeflater {
 public:
  explicit RowDeflater(size_t rowBytes)
      : n_(rowBytes + 1), rowBack_(DistanceCode(n_ <= 32768 ? n_ : 1)), byteBack_(DistanceCode(1)) {}

  // A row copy reaches back one row, and is a match of three bytes or more.
  bool Fits() const { return n_ >= 3 && n_ <= 32768; }
  // The most bytes the stream of `rows` rows takes: nine bits a byte at worst, the ends, and
  // the eight bytes a flush of the bits stores past the last one it fills.
  size_t Bound(size_t rows) const { return (n_ * rows * 9) / 8 + 64; }

  // Writes the stream at `out` (Bound bytes of room); answers its length.
  size_t Deflate(const uint8_t* const* rows, size_t count, uint8_t* out) {
    out_ = out;
    bits_ = 0;
    filled_ = 0;
    const uint8_t header[2] = {0x78, 0x01};  // deflate, 32 KB window, fastest
    std::memcpy(out_, header, 2);
    out_ += 2;
    Put(1, 1);  // the last block
    Put(1, 2);  // of fixed codes
    // The check sum goes a row at a time: a row adds the sum of its bytes to the first sum, and
    // to the second its length times the first sum before it and each byte weighted by how many
    // bytes it stands from the row's end (its filter byte, 0, adds the first sum to the second).
    // A row equal to the one above adds what that one did, with no pass over its bytes.
    constexpr uint64_t kMod = 65521;
    const size_t row = n_ - 1;
    const uint64_t rowLength = row % kMod;
    uint64_t a = 1, b = 0;
    uint64_t rowSum = 0, rowWeighted = 0;
    for (size_t y = 0; y < count; ++y) {
      const uint8_t* r = rows[y];
      const bool copy = y > 0 && SameBytes(r, rows[y - 1], row);
      if (!copy) {
        const auto [sum, weighted] = RowSums(r, row);
        rowSum = sum % kMod;
        rowWeighted = weighted % kMod;
      }
      // a stays below the modulus, so that b, reduced once at the end, takes 2^32 a row at most.
      b += a * (rowLength + 1) + rowWeighted;
      a += rowSum;
      if (a >= kMod) a -= kMod;
      if (copy) {
        Copy(n_, rowBack_);
        continue;
      }
      Put(kFixed.Of[0]);  // the filter byte
      const uint8_t* above = y > 0 ? rows[y - 1] : nullptr;
      // Where a copy starts, found for the whole row at once: dots as they are in the row above
      // for three bytes or more (a letter's rows differ from each other in a few bytes), a copy
      // from one row back; a byte followed by three like it, the byte and a copy from one byte
      // back. The bytes between go out as they are, with no test each.
      MarkStarts(r, above, row);
      for (size_t i = 0; i < row;) {
        const size_t at = NextStart(i, row);
        Literals(r + i, at - i);
        i = at;
        if (at == row) break;
        const size_t same = MarkedFrom(sameAbove_, at);
        if (same >= 3) {
          Copy(same, rowBack_);
          i = at + same;
          continue;
        }
        const size_t run = 1 + MarkedFrom(samePrevious_, at + 1);
        Put(kFixed.Of[r[at]]);
        Copy(run - 1, byteBack_);
        i = at + run;
      }
    }
    Put(kFixed.Of[256]);  // end of block
    if (filled_ > 0) *out_++ = static_cast<uint8_t>(bits_);
    b %= kMod;
    const uint32_t adler = uint32_t(b << 16 | a);
    for (int shift = 24; shift >= 0; shift -= 8) *out_++ = static_cast<uint8_t>(adler >> shift);
    return static_cast<size_t>(out_ - out);
  }

 private:
  // A bit a byte of a row (the longest a copy reaches over), and a last word of none.
  using Marks = std::array<uint64_t, 32768 / 64 + 2>;

  // Bits go in from the lowest, into a word that goes out whole bytes at a time: Flush stores
  // all eight of its bytes and moves on by the bytes filled (the room has the spare bytes, see
  // Bound), keeping at most seven bits, so that 56 more can come before the next.
  void Add(uint64_t value, int count) {
    bits_ |= value << filled_;
    filled_ += count;
  }
  void Flush() {
    const uint64_t word = std::endian::native == std::endian::little ? bits_ : __builtin_bswap64(bits_);
    std::memcpy(out_, &word, 8);  // the lowest bits first
    out_ += filled_ >> 3;
    bits_ >>= filled_ & 56;
    filled_ &= 7;
  }
  // No more than 31 bits at once.
  void Put(uint32_t value, int count) {
    Add(value, count);
    Flush();
  }
  void Put(const Coded& c) { Put(c.Bits, c.Count); }
  // Bytes as they are, six (at most 54 bits) between flushes.
  void Literals(const uint8_t* p, size_t n) {
    for (; n >= 6; p += 6, n -= 6) {
      for (int k = 0; k < 6; ++k) Add(kFixed.Of[p[k]].Bits, kFixed.Of[p[k]].Count);
      Flush();
    }
    for (; n > 0; ++p, --n) Add(kFixed.Of[*p].Bits, kFixed.Of[*p].Count);
    Flush();
  }
  // Marks (starts_, a bit a byte) the bytes of row r a copy starts at: the first of three or
  // more alike with the row above, or a byte the next three bytes repeat.
  void MarkStarts(const uint8_t* r, const uint8_t* above, size_t row) {
    const size_t words = (row + 63) / 64 + 1;  // and a last one of none, for the shifts below
    std::fill_n(sameAbove_.begin(), words, 0);
    std::fill_n(samePrevious_.begin(), words, 0);
    words_ = words;
    // Bit k of `mask` for byte at + k.
    const auto mark = [](Marks& bits, size_t at, uint64_t mask) {
      bits[at >> 6] |= mask << (at & 63);
      if ((at & 63) > 48) bits[(at >> 6) + 1] |= mask >> (64 - (at & 63));
    };
    size_t i = 0;
#if defined(__SSE2__)
    if (row >= 16) {
      // Sixteen bytes at a time, the last sixteen over the ones before where the row is no
      // multiple of them (a byte compared twice marks the same).
      const auto chunk = [&](size_t at) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + at));
        if (above) {
          const __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + at));
          mark(sameAbove_, at, uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, up))));
        }
        // The first chunk's first byte is held against nothing (and unmarked below).
        const __m128i before = at > 0 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + at - 1)) : _mm_slli_si128(bytes, 1);
        mark(samePrevious_, at, uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, before))));
      };
      for (; i + 16 <= row; i += 16) chunk(i);
      if (i < row) chunk(row - 16);
      i = row;
    }
#endif
    for (; i < row; ++i) {
      if (above) sameAbove_[i >> 6] |= uint64_t(r[i] == above[i]) << (i & 63);
      if (i > 0) samePrevious_[i >> 6] |= uint64_t(r[i] == r[i - 1]) << (i & 63);
    }
    samePrevious_[0] &= ~uint64_t(1);  // the first byte has none before it
    const auto from = [](const Marks& bits, size_t w, int k) {
      return bits[w] >> k | bits[w + 1] << (64 - k);
    };
    for (size_t w = 0; w + 1 < words; ++w)
      starts_[w] = (sameAbove_[w] & from(sameAbove_, w, 1) & from(sameAbove_, w, 2)) |
                   (from(samePrevious_, w, 1) & from(samePrevious_, w, 2) & from(samePrevious_, w, 3));
    starts_[words - 1] = 0;
  }
  // How many bytes from i on are marked in `bits` without a break (none past the row is).
  static size_t MarkedFrom(const Marks& bits, size_t i) {
    size_t k = i;
    for (;;) {
      const int left = 64 - int(k & 63);
      const int ones = std::countr_one(bits[k >> 6] >> (k & 63));
      if (ones < left) return k + size_t(ones) - i;
      k += size_t(left);
    }
  }
  // The first byte from i on a copy starts at; `row` when none does.
  size_t NextStart(size_t i, size_t row) const {
    for (size_t w = i >> 6; w + 1 < words_; ++w) {
      const uint64_t bits = w == (i >> 6) ? starts_[w] & (~uint64_t(0) << (i & 63)) : starts_[w];
      if (bits) return std::min(row, w * 64 + size_t(std::countr_zero(bits)));
    }
    return row;
  }
  // `length` (3 or more) bytes copied from the distance coded `d` back (one row, or one byte),
  // as matches of 3 to 258 bytes, each its length's code and the distance's together.
  void Copy(size_t length, const Coded& d) {
    while (length > 0) {
      size_t take = std::min<size_t>(length, 258);
      if (length - take > 0 && length - take < 3) take = length - 3;  // leave a whole match
      const Coded& l = kLengths.Of[take];
      Put(l.Bits | d.Bits << l.Count, l.Count + d.Count);
      length -= take;
    }
  }
  size_t n_;
  // A bit a byte of the row at hand: the bytes as in the row above, as the byte before, and
  // where copies start. Kept here, not on the heap: small blocks freed by a picture worker make
  // the heap sort itself out at the worker's next large allocation, and that cost more than the
  // whole search.
  Marks sameAbove_, samePrevious_, starts_;
  size_t words_ = 0;
  Coded rowBack_, byteBack_;  // the distances of a copy from the row above and of a run
  uint8_t* out_ = nullptr;
  uint64_t bits_ = 0;
  int filled_ = 0;
};

// A palette picture the quick way, into a file put together here, from its rows top to bottom
// (each `rowBytes` of `bpp` bits a dot): a bi-level picture's rows go through the row deflater
// above, others (each behind a "no filter" byte) through one whole-buffer deflate at the lowest
// level. A resolution of 0 writes none. The file goes into `out` (emptied first, its memory
// kept); empty when the picture could not be made.
void EncodeRowsFast(const uint8_t* const* rows, int w, int h, int bpp, std::vector<RGBQUAD> colours, LONG xPelsPerMeter,
                    LONG yPelsPerMeter, std::vector<uint8_t>& out) {
  out.clear();
  thread_local Compressor compressor;
  if (!compressor.c) return;
  const size_t rowBytes = (size_t(w) * size_t(bpp) + 7) / 8;
  RowDeflater rowDeflater(rowBytes);
  const bool biLevel = bpp == 1 && rowDeflater.Fits();
  std::vector<uint8_t> raw;
  if (!biLevel) {
    raw.resize((rowBytes + 1) * size_t(h));
    for (int y = 0; y < h; ++y) {
      uint8_t* dst = raw.data() + (rowBytes + 1) * size_t(y);
      dst[0] = 0;  // no filter
      std::memcpy(dst + 1, rows[y], rowBytes);
    }
  }
  if (colours.empty()) colours.push_back(RGBQUAD{0, 0, 0, 0});
  if (colours.size() > (size_t(1) << bpp)) colours.resize(size_t(1) << bpp);
  const size_t bound = biLevel ? rowDeflater.Bound(size_t(h)) : libdeflate_zlib_compress_bound(compressor.c, raw.size());
  // The stream goes first into room the thread keeps (the bound is far above what a label's
  // page packs to, and would be whitened for every picture), then into the file's bytes. A
  // larger picture's room is its own, and goes with it.
  constexpr size_t kKeptRoom = size_t(1) << 20;
  thread_local std::vector<uint8_t> kept;
  std::vector<uint8_t> own;
  std::vector<uint8_t>& packing = bound <= kKeptRoom ? kept : own;
  if (packing.size() < bound) packing.resize(bound);
  const size_t packed = biLevel ? rowDeflater.Deflate(rows, size_t(h), packing.data())
                                : libdeflate_zlib_compress(compressor.c, raw.data(), raw.size(), packing.data(), bound);
  if (packed == 0) return;
  out.reserve(8 + 25 + 12 + 3 * colours.size() + 21 + 12 + packed + 12);
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.insert(out.end(), kSignature, kSignature + 8);
  size_t chunk = OpenChunk(out, "IHDR");
  PutBigEndian(out, uint32_t(w));
  PutBigEndian(out, uint32_t(h));
  const uint8_t header[5] = {uint8_t(bpp), 3, 0, 0, 0};  // palette colours, deflate, no filter, no interlace
  out.insert(out.end(), header, header + 5);
  CloseChunk(out, chunk);
  chunk = OpenChunk(out, "PLTE");
  for (const RGBQUAD& q : colours) {
    const uint8_t rgb[3] = {q.rgbRed, q.rgbGreen, q.rgbBlue};
    out.insert(out.end(), rgb, rgb + 3);
  }
  CloseChunk(out, chunk);
  if (xPelsPerMeter > 0 && yPelsPerMeter > 0) {
    chunk = OpenChunk(out, "pHYs");
    PutBigEndian(out, uint32_t(xPelsPerMeter));
    PutBigEndian(out, uint32_t(yPelsPerMeter));
    out.push_back(1);  // dots a metre
    CloseChunk(out, chunk);
  }
  chunk = OpenChunk(out, "IDAT");
  out.insert(out.end(), packing.begin(), packing.begin() + static_cast<std::ptrdiff_t>(packed));
  CloseChunk(out, chunk);
  chunk = OpenChunk(out, "IEND");
  CloseChunk(out, chunk);
}

std::vector<uint8_t> EncodePaletteFast(const TDib& dib) {
  const int w = dib.Width(), h = dib.Height();
  const size_t stride = size_t(dib.RowBytes());
  std::vector<const uint8_t*> rows(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) rows[size_t(y)] = dib.Bits() + stride * size_t(h - 1 - y);  // a DIB's rows go up
  const BITMAPINFOHEADER hdr = dib.Header();
  std::vector<uint8_t> out;
  EncodeRowsFast(rows.data(), w, h, dib.BitsPerPixel(), dib.Colors(), hdr.biXPelsPerMeter, hdr.biYPelsPerMeter, out);
  return out;
}

}  // namespace

std::optional<TDib> ReadPng(const uint8_t* data, size_t size, std::string* error) {
  char message[200] = "PNG picture cannot be read";
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, message, ErrorFn, WarningFn);
  if (!png) {
    if (error) *error = "out of memory";
    return std::nullopt;
  }
  png_infop info = png_create_info_struct(png);
  Reader reader{data, size, 0};
  // Everything the decode produces lives in these, made before setjmp.
  std::vector<png_bytep> rows;
  std::vector<uint8_t> pixels;
  std::vector<RGBQUAD> table;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    if (error) *error = message;
    return std::nullopt;
  }
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_set_read_fn(png, &reader, ReadFn);
  png_read_info(png, info);
  const uint32_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if (uint64_t(w) * h > kMaxPixels) png_error(png, "PNG picture too large");
  const int colorType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  int outBpp = 24;
  if (colorType == PNG_COLOR_TYPE_PALETTE && !png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_colorp palette = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &palette, &count);
    table.resize(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) table[size_t(i)] = RGBQUAD{palette[i].blue, palette[i].green, palette[i].red, 0};
    outBpp = depth == 1 ? 1 : depth <= 4 ? 4 : 8;
    if (depth == 2) png_set_packing(png);  // two-bit indices widened to bytes
  } else if (colorType == PNG_COLOR_TYPE_GRAY && depth == 1 && !png_get_valid(png, info, PNG_INFO_tRNS)) {
    table = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    outBpp = 1;
  } else {
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    if (colorType & PNG_COLOR_MASK_ALPHA || png_get_valid(png, info, PNG_INFO_tRNS)) {
      // Transparent parts go over white, as the picture would print on a label.
      png_color_16 white{0, 255, 255, 255, 255};
      png_set_background(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    }
    png_set_bgr(png);
  }
  if (depth == 2 && outBpp == 4) outBpp = 8;
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  // An allocation failure must not unwind through libpng's frames: it becomes a libpng error.
  bool allocated = true;
  try {
    pixels.resize(rowBytes * h);
    rows.resize(h);
  } catch (const std::bad_alloc&) {
    allocated = false;
  }
  if (!allocated) png_error(png, "not enough memory to read the picture");
  for (uint32_t y = 0; y < h; ++y) rows[y] = pixels.data() + rowBytes * y;
  png_read_image(png, rows.data());
  png_uint_32 resX = 0, resY = 0;
  int unit = 0;
  png_get_pHYs(png, info, &resX, &resY, &unit);
  png_destroy_read_struct(&png, &info, nullptr);

  TDib dib(int(w), int(h), outBpp, table);
  if (unit == PNG_RESOLUTION_METER) dib.SetResolution(LONG(resX), LONG(resY));
  const size_t dibRow = size_t(dib.RowBytes());
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* dst = dib.Bits() + dibRow * (h - 1 - y);
    const uint8_t* src = pixels.data() + rowBytes * y;
    if (outBpp == 24) {
      std::memcpy(dst, src, std::min<size_t>(size_t(w) * 3, rowBytes));
    } else if (outBpp == 8 && depth == 2) {
      for (uint32_t x = 0; x < w; ++x) dst[x] = src[x];
    } else {
      std::memcpy(dst, src, std::min(rowBytes, dibRow));
    }
  }
  return dib;
}

std::vector<uint8_t> EncodeBiLevelPngFast(const uint8_t* const* rows, int width, int height) {
  std::vector<uint8_t> png;
  EncodeBiLevelPngFast(rows, width, height, png);
  return png;
}

void EncodeBiLevelPngFast(const uint8_t* const* rows, int width, int height, std::vector<uint8_t>& png) {
  png.clear();
  if (width <= 0 || height <= 0) return;
  EncodeRowsFast(rows, width, height, 1, {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}}, 0, 0, png);
}

std::vector<uint8_t> EncodePng(const TDib& dib, PngSpeed speed) {
  if (speed == PngSpeed::Fast && dib.BitsPerPixel() <= 8 && dib.Width() > 0 && dib.Height() > 0) return EncodePaletteFast(dib);
  std::vector<uint8_t> out;
  char message[200] = "";
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, message, ErrorFn, WarningFn);
  if (!png) return {};
  png_infop info = png_create_info_struct(png);
  const int w = dib.Width(), h = dib.Height(), bpp = dib.BitsPerPixel();
  std::vector<uint8_t> rowsData;
  std::vector<png_bytep> rows;
  std::vector<png_color> palette;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, WriteFn, FlushFn);
  const bool indexed = bpp <= 8;
  png_set_IHDR(png, info, uint32_t(w), uint32_t(h), indexed ? bpp : 8, indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (indexed) {
    for (const RGBQUAD& q : dib.Colors()) palette.push_back(png_color{q.rgbRed, q.rgbGreen, q.rgbBlue});
    if (palette.empty()) palette.push_back(png_color{0, 0, 0});
    png_set_PLTE(png, info, palette.data(), int(palette.size()));
  }
  const BITMAPINFOHEADER hdr = dib.Header();
  if (hdr.biXPelsPerMeter > 0 && hdr.biYPelsPerMeter > 0)
    png_set_pHYs(png, info, uint32_t(hdr.biXPelsPerMeter), uint32_t(hdr.biYPelsPerMeter), PNG_RESOLUTION_METER);
  if (speed == PngSpeed::Fast) {
    // A quick deflate; rows of one or a few bits a dot gain nothing from a filter search, other
    // rows take the one filter that suits most pictures.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, bpp < 8 ? PNG_FILTER_NONE : PNG_FILTER_SUB);
    // A small hash table and window: setting up deflate's default tables (a quarter of a
    // megabyte, made and whitened for every picture) costs many times the compression of a
    // label's page, which finds its repeats within a few rows anyway.
    png_set_compression_mem_level(png, 2);
    png_set_compression_window_bits(png, 13);
  }
  png_write_info(png, info);
  const size_t rowBytes = indexed ? (size_t(w) * bpp + 7) / 8 : size_t(w) * 3;
  if (!indexed) rowsData.resize(rowBytes * size_t(h));
  rows.resize(size_t(h));
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = dib.Bits() + size_t(dib.RowBytes()) * size_t(h - 1 - y);
    if (indexed) {
      // Palette rows are the PNG's rows as they stand: the writer reads them in place.
      rows[size_t(y)] = const_cast<uint8_t*>(src);
      continue;
    }
    uint8_t* dst = rowsData.data() + rowBytes * size_t(y);
    const int step = bpp / 8;
    for (int x = 0; x < w; ++x) dst[x * 3] = src[x * step + 2], dst[x * 3 + 1] = src[x * step + 1], dst[x * 3 + 2] = src[x * step];
    rows[size_t(y)] = dst;
  }
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace kadro::platform::imaging
