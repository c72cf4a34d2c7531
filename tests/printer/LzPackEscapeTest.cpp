#include "printer/LzPackEscape.h"

#include "platform/print/labeldriver/LzUnpack.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Pack(const Bytes& in) {
  Bytes out(LzPackBound(in.size()));
  out.resize(LzPackEscape(in.data(), out.data(), in.size()));
  return out;
}

// The packer as its format was first defined: a plain scan of every earlier position. The
// packer proper must choose exactly the same tokens, only faster.
Bytes ReferencePack(const Bytes& in) {
  Bytes out;
  if (in.empty()) return out;
  size_t counts[256] = {};
  for (uint8_t b : in) ++counts[b];
  uint8_t e = 0;
  for (int v = 1; v < 256; ++v)
    if (counts[v] < counts[e]) e = static_cast<uint8_t>(v);
  out.push_back(e);
  auto varint = [&](uint32_t v) {
    int n = v < 0x80 ? 1 : v < 0x4000 ? 2 : v < 0x200000 ? 3 : v < 0x10000000 ? 4 : 5;
    for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(((v >> (7 * i)) & 0x7F) | (i ? 0x80 : 0)));
  };
  auto literal = [&](uint8_t b) {
    out.push_back(b);
    if (b == e) out.push_back(0);
  };
  size_t p = 0, r = in.size();
  while (r > 3) {
    const size_t w = std::min<size_t>(p, 100000);
    size_t L = 3, D = 0;
    for (size_t d = 3; d <= w; ++d) {
      const size_t c = p - d;
      if (in[c] != in[p]) continue;
      if (p + L < in.size() && in[c + L] != in[p + L]) continue;
      const size_t limit = std::min(r, d);
      size_t k = 0;
      while (k < limit && in[c + k] == in[p + k]) ++k;
      if (k > L) {
        L = k;
        D = d;
      }
    }
    const bool ref = L >= 8 || (L == 4 && D <= 127) || (L == 5 && D <= 0x3FFF) || (L == 6 && D <= 0x1FFFFF) ||
                     (L == 7 && D <= 0xFFFFFFF);
    if (ref) {
      out.push_back(e);
      varint(static_cast<uint32_t>(L));
      varint(static_cast<uint32_t>(D));
      p += L;
      r -= L;
    } else {
      literal(in[p]);
      ++p;
      --r;
    }
  }
  while (r-- > 0) literal(in[p++]);
  return out;
}

TEST(LzPackEscapeTest, PacksTheDocumentedExamplesByteForByte) {
  EXPECT_EQ(Pack(Bytes(3, 0x00)), (Bytes{0x01, 0x00, 0x00, 0x00}));
  EXPECT_EQ(Pack(Bytes{}), Bytes{});

  // 1000 x 0xFF: four literals, then matches that double until they reach the current position.
  const Bytes run = Pack(Bytes(1000, 0xFF));
  const Bytes expected = {0x00, 0xFF, 0xFF, 0xFF, 0xFF,  // escape 0x00, four literals
                          0x00, 0x04, 0x04, 0x00, 0x08, 0x08, 0x00, 0x10, 0x10, 0x00, 0x20, 0x20,
                          0x00, 0x40, 0x40, 0x00, 0x81, 0x00, 0x81, 0x00, 0x00, 0x82, 0x00, 0x82, 0x00,
                          0x00, 0x83, 0x68, 0x83, 0x68};
  EXPECT_EQ(run, expected);
  EXPECT_EQ(run.size(), 35u);
}

TEST(LzPackEscapeTest, EscapesEveryOccurrenceOfTheRarestValue) {
  // Every value occurs twice except 0x07, which occurs once and so becomes the escape byte.
  Bytes in;
  for (int v = 0; v < 256; ++v) in.push_back(static_cast<uint8_t>(v));
  for (int v = 255; v >= 0; --v)
    if (v != 7) in.push_back(static_cast<uint8_t>(v));
  const Bytes out = Pack(in);
  ASSERT_GE(out.size(), 1u);
  EXPECT_EQ(out[0], 0x07);
  EXPECT_EQ(out, ReferencePack(in));
  const Bytes escaped = {0x06, 0x07, 0x00, 0x08};
  const auto pos = std::search(out.begin() + 1, out.end(), escaped.begin(), escaped.end());
  EXPECT_NE(pos, out.end()) << "the escape value as data is written E 0x00";
  EXPECT_EQ(kadro::platform::LzUnpackEscape(out, in.size()), in);
}

TEST(LzPackEscapeTest, ChoosesTheSameTokensAsThePlainScan) {
  // Small alphabets give many equal matches (shortest distance must win) and short matches
  // at the distance limits of lengths 4 and 5; long inputs reach past the 100000-byte window.
  std::mt19937 rng(12345);
  struct Case {
    size_t size;
    int alphabet;
    int runChance;  // per mille: start a run of one value
  };
  std::vector<Case> cases = {{4, 2, 0},     {5, 1, 0},      {64, 2, 0},     {3000, 2, 0},
                             {3000, 4, 50}, {20000, 3, 0}, {20000, 16, 20}, {20000, 256, 5}};
  // The plain scan takes seconds on the longest inputs, so the normal run reaches just past the
  // window and KADRO_LONG_TESTS=1 runs the full sizes.
  if (kadro::test::LongTests())
    cases.insert(cases.end(), {{150000, 2, 30}, {230000, 256, 2}});
  else
    cases.insert(cases.end(), {{110000, 2, 30}, {110000, 256, 50}});
  for (const Case& c : cases) {
    Bytes in;
    while (in.size() < c.size) {
      const uint8_t v = static_cast<uint8_t>(rng() % c.alphabet);
      if (static_cast<int>(rng() % 1000) < c.runChance)
        in.insert(in.end(), 1 + rng() % 3000, v);
      else
        in.push_back(v);
    }
    in.resize(c.size);
    const Bytes packed = Pack(in);
    ASSERT_EQ(packed, ReferencePack(in)) << "size " << c.size << " alphabet " << c.alphabet;
    // Indexing the input a shorter stretch at a time changes nothing.
    for (size_t stretch : {977u, 65536u}) {
      Bytes again(LzPackBound(in.size()));
      again.resize(LzPackEscape(in.data(), again.data(), in.size(), stretch));
      ASSERT_EQ(again, packed) << "stretch " << stretch << " size " << c.size;
    }
    ASSERT_LE(packed.size(), LzPackBound(in.size()));
    ASSERT_EQ(kadro::platform::LzUnpackEscape(packed, in.size()), in);
  }
}

TEST(LzPackEscapeTest, RepeatedRowsRoundTripWithinTheSizeBound) {
  // A raster of repeated rows with a few changes, long enough that matches reach the window.
  std::mt19937 rng(7);
  const size_t row = 150;
  Bytes pattern(row);
  for (auto& b : pattern) b = static_cast<uint8_t>(rng() % 4 == 0 ? rng() : 0);
  Bytes in;
  for (int y = 0; y < 3000; ++y) {
    in.insert(in.end(), pattern.begin(), pattern.end());
    if (y % 97 == 0) pattern[rng() % row] ^= 0xFF;
  }
  const Bytes packed = Pack(in);
  EXPECT_LT(packed.size(), in.size() / 20);
  EXPECT_EQ(kadro::platform::LzUnpackEscape(packed, in.size()), in);
  EXPECT_EQ(packed, ReferencePack(in));
}

TEST(LzPackEscapeTest, RandomBytesStayWithinTheBound) {
  std::mt19937 rng(99);
  for (size_t size : {1u, 2u, 255u, 256u, 4096u, 1u << 20}) {
    Bytes in(size);
    for (auto& b : in) b = static_cast<uint8_t>(rng());
    const Bytes packed = Pack(in);
    EXPECT_LE(packed.size(), LzPackBound(size)) << size;
    EXPECT_EQ(kadro::platform::LzUnpackEscape(packed, size), in) << size;
  }
}

TEST(LzUnpackEscapeTest, RefusesMalformedStreams) {
  struct Case {
    Bytes packed;
    size_t capacity;
    long expected;
  };
  const Case cases[] = {
      {{0x00, 0x41, 0x42, 0x43, 0x44, 0x00, 0x04, 0x04}, 8, 8},  // a good stream
      {{0x00, 0x41, 0x00, 0x04, 0x05}, 16, -1},                    // distance before the start
      {{0x00, 0x41, 0x41, 0x00, 0x09, 0x02}, 4, -1},               // copy past the room
      {{0x00, 0x41, 0x00}, 4, -1},                                 // escape at the end
      {{0x00, 0x41, 0x00, 0x81}, 4, -1},                           // varint cut short
      {{0x00, 0x41, 0x00, 0x01, 0x00}, 4, -1},                     // distance 0
      {{0x00, 0x41, 0x42}, 1, -1},                                 // literals past the room
      {{0x00, 0x00, 0x81, 0x80, 0x80, 0x80, 0x80, 0x00}, 4, -1},   // varint of six groups
  };
  for (const Case& c : cases) {
    Bytes out(c.capacity);
    EXPECT_EQ(kadro::platform::LzUnpackEscape(c.packed.data(), c.packed.size(), out.data(), out.size()), c.expected);
  }
}

}  // namespace

namespace {

TEST(LzPackEscapeTest, ALabelRasterPacksAsThePlainScan) {
  // What the packer really gets: white rows inside a frame, lines of blocky glyphs whose rows
  // repeat four times, a barcode of one row repeated, and the same label again with other text.
  std::mt19937 rng(31);
  const size_t rowBytes = 40, rows = 300;
  Bytes in;
  for (int copy = 0; copy < 2; ++copy) {
    Bytes label(rowBytes * rows, 0x00);
    auto at = [&](size_t y, size_t x) -> uint8_t& { return label[y * rowBytes + x]; };
    for (size_t y = 0; y < rows; ++y) {
      at(y, 0) = 0xFC;
      at(y, rowBytes - 1) = 0x3F;
      if (y < 4 || y >= rows - 4) std::fill(&at(y, 0), &at(y, 0) + rowBytes, 0xFF);
    }
    for (size_t line = 0; line < 3; ++line)
      for (size_t c = 2; c < rowBytes - 2; ++c)
        for (size_t cell = 0; cell < 8; ++cell) {
          const uint8_t glyph = rng() % 3 ? 0x00 : static_cast<uint8_t>(rng());
          for (size_t y = 0; y < 4; ++y) at(20 + line * 40 + cell * 4 + y, c) = glyph;
        }
    Bytes bars(rowBytes, 0);
    for (size_t x = 3; x < rowBytes - 3; ++x) bars[x] = static_cast<uint8_t>(rng() % 2 ? 0xF0 : 0x0F);
    for (size_t y = 150; y < 260; ++y) std::copy(bars.begin() + 1, bars.end() - 1, &at(y, 1));
    in.insert(in.end(), label.begin(), label.end());
  }
  const Bytes packed = Pack(in);
  EXPECT_EQ(packed, ReferencePack(in));
  EXPECT_LT(packed.size(), in.size() / 3);
  EXPECT_EQ(kadro::platform::LzUnpackEscape(packed, in.size()), in);
}

}  // namespace
