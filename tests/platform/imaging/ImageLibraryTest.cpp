// The image library: round trips through every written format, the fixture files of the other
// formats, and files that are truncated or lie about their sizes.
#include "platform/imaging/ImageLibrary.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace kadro::platform::imaging;

namespace {

std::vector<uint8_t> Fixture(const std::string& name) {
  std::ifstream in(kadro::test::FixturesDir() + "/imaging/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string s = ss.str();
  return std::vector<uint8_t>(s.begin(), s.end());
}

TDib Pattern(int bpp, int w = 13, int h = 7) {
  TDib dib(w, h, bpp);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (bpp <= 8) dib.SetIndex(x, y, (x * 3 + y) % (1 << bpp));
      else dib.SetPixel(x, y, RGB(x * 19, y * 36, (x * y * 5) & 0xFF));
    }
  dib.SetResolution(11811, 11811);  // 300 dpi
  return dib;
}

class ImageLibraryTest : public kadro::test::KadroTest {};

TEST_F(ImageLibraryTest, PngKeepsEveryDepthAndPixel) {
  for (const PngSpeed speed : {PngSpeed::Small, PngSpeed::Fast})
    for (int bpp : {1, 4, 8, 24}) {
      SCOPED_TRACE(testing::Message() << "bits " << bpp << (speed == PngSpeed::Fast ? " fast" : " small"));
      const TDib dib = Pattern(bpp);
      const auto png = EncodePng(dib, speed);
      ASSERT_FALSE(png.empty());
      EXPECT_EQ(DetectFormat(png.data(), png.size()), ImageFormat::Png);
      std::string why;
      auto back = ReadPng(png.data(), png.size(), &why);
      ASSERT_TRUE(back) << why;
      EXPECT_EQ(back->Packed(), dib.Packed());
    }
  // 32-bit pictures come back with 24 bits and the same colours.
  const TDib dib32 = Pattern(32);
  const auto png = EncodePng(dib32);
  auto back = ReadPng(png.data(), png.size(), nullptr);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->BitsPerPixel(), 24);
  EXPECT_EQ(back->GetPixel(12, 6), dib32.GetPixel(12, 6));
}

// A label printer's page the quick way: a sheet of one bit a dot with blank stretches, bars
// repeated down many rows, scattered dots and a frame, at widths that leave part of the last
// byte, whose rows are one or two bytes, or past the longest single copy of a row (258 bytes,
// and just past it). It reads back (every check sum of the file and its deflate checked by the
// reader) dot for dot, with its palette and resolution, and the long runs keep it small.
TEST_F(ImageLibraryTest, FastPngOfABiLevelPageReadsBackDotForDot) {
  const struct {
    int w, h;
  } sizes[] = {{837, 1201}, {2056, 40}, {2064, 40}, {2072, 40}, {4100, 40}, {9, 5}, {17, 3}, {1, 1}};
  for (const auto& size : sizes) {
    const int w = size.w, h = size.h;
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    TDib page(w, h, 1, {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}});
    page.SetResolution(7992, 7992);  // 203 dpi
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        bool ink = false;
        if (y >= h / 12 && y < h / 3) ink = (x / 3) % 5 < 2;  // bars
        if (y >= h / 2 && y < h / 2 + h / 30 + 1) {
          seed = seed * 1103515245u + 12345u;
          ink = (seed >> 16) % 7 == 0;  // letters' scattered dots
        }
        if (x == 0 || x == w - 1 || y == 0 || y == h - 1) ink = true;  // a frame
        page.SetIndex(x, y, ink ? 0 : 1);
      }
    const auto png = EncodePng(page, PngSpeed::Fast);
    ASSERT_FALSE(png.empty());
    if (h > 100) {
      EXPECT_LT(png.size(), page.Size() / 4);
    }
    std::string why;
    auto back = ReadPng(png.data(), png.size(), &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->BitsPerPixel(), 1);
    EXPECT_EQ(back->Packed(), page.Packed());
    // The same dots handed in as rows top to bottom, with no picture around them (the label
    // driver's workers write their pages so): the very bytes of the picture without a resolution.
    TDib bare = page;
    bare.SetResolution(0, 0);
    std::vector<const uint8_t*> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) rows[static_cast<size_t>(y)] = bare.Bits() + static_cast<size_t>(bare.RowBytes()) * static_cast<size_t>(h - 1 - y);
    EXPECT_TRUE(EncodeBiLevelPngFast(rows.data(), w, h) == EncodePng(bare, PngSpeed::Fast));
  }
}

// Rows of a label printer's page for the quick bi-level PNG, with every kind of stretch its
// deflate codes: blank rows, bars repeated down many rows, rows that differ from the one above in
// a few bytes (a letter's), scattered dots, runs of one byte after a different one, and a frame
// down both sides. The bits past a row's last dot are 0.
std::vector<uint8_t> LabelLikeRows(int w, int h) {
  const size_t rowBytes = (static_cast<size_t>(w) + 7) / 8;
  std::vector<uint8_t> rows(rowBytes * static_cast<size_t>(h), 0xFF);
  uint32_t seed = 99;
  const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int y = 0; y < h; ++y) {
    uint8_t* row = rows.data() + rowBytes * static_cast<size_t>(y);
    const int band = (y * 6) / std::max(h, 1);
    if (band == 1) {
      for (int x = 0; x < w; ++x)
        if ((x / 3) % 5 < 2) row[x / 8] = static_cast<uint8_t>(row[x / 8] & ~(0x80 >> (x & 7)));
    } else if (band == 2 && y > 0) {
      std::memcpy(row, row - rowBytes, rowBytes);
      for (int k = 0; k < 3; ++k) row[next() % rowBytes] = static_cast<uint8_t>(next());
    } else if (band == 3) {
      for (size_t i = 0; i < rowBytes; ++i) row[i] = next() % 3 == 0 ? static_cast<uint8_t>(next()) : 0xFF;
    } else if (band == 4) {
      for (size_t i = 0; i < rowBytes;) {
        const size_t run = std::min<size_t>(rowBytes - i, 1 + next() % 9);
        std::memset(row + i, static_cast<int>(next() & 0xFF), run);
        i += run;
      }
    }
    row[0] = static_cast<uint8_t>(row[0] & 0x7F);
    const int last = w - 1;
    row[last / 8] = static_cast<uint8_t>(row[last / 8] & ~(0x80 >> (last & 7)));
    if (const int spare = w & 7) row[rowBytes - 1] = static_cast<uint8_t>(row[rowBytes - 1] & (0xFF00u >> spare));
  }
  return rows;
}

// The quick bi-level PNG's bytes are pinned: a label printer's pictures are compared file for
// file between builds, so a change of its coding (a match cut elsewhere, another check sum) must
// be a deliberate one. Each reads back to its rows; a page all white or all black, taller than
// the check sum's modulus in bytes, holds the check sum's arithmetic (the reader checks it).
TEST_F(ImageLibraryTest, FastBiLevelPngBytesStayAsTheyWere) {
  const struct {
    int w, h;
    size_t size;
    uint64_t digest;
    int fill;  // -1 label-like rows, else every byte
  } cases[] = {
      {837, 1201, 32965, 0x7f126bdbca63770full, -1},  {2064, 60, 4083, 0x52e7c85af6f047edull, -1},
      {2072, 60, 4102, 0x1071724142209bdbull, -1},    {4100, 48, 6362, 0x2ec047b09f4d9779ull, -1},
      {17, 12, 124, 0xf9bfd875e9b999f2ull, -1},       {1, 1, 88, 0xfa1e34bf9d7fa838ull, -1},
      {2000, 3000, 9084, 0x9e4d2901cb2ee567ull, 0xFF}, {1600, 3000, 9084, 0x5ca3aa87921eefa1ull, 0x00},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " fill " << c.fill);
    std::vector<uint8_t> data = LabelLikeRows(c.w, c.h);
    const size_t rowBytes = (static_cast<size_t>(c.w) + 7) / 8;
    if (c.fill >= 0) std::fill(data.begin(), data.end(), static_cast<uint8_t>(c.fill));
    std::vector<const uint8_t*> rows(static_cast<size_t>(c.h));
    for (int y = 0; y < c.h; ++y) rows[static_cast<size_t>(y)] = data.data() + rowBytes * static_cast<size_t>(y);
    const std::vector<uint8_t> png = EncodeBiLevelPngFast(rows.data(), c.w, c.h);
    uint64_t digest = 0xcbf29ce484222325ull;  // FNV-1a
    for (const uint8_t b : png) digest = (digest ^ b) * 0x100000001b3ull;
    EXPECT_EQ(png.size(), c.size);
    EXPECT_EQ(digest, c.digest) << std::hex << "0x" << digest;
    std::string why;
    const auto back = ReadPng(png.data(), png.size(), &why);
    ASSERT_TRUE(back) << why;
    ASSERT_EQ(back->Width(), c.w);
    ASSERT_EQ(back->Height(), c.h);
    int differing = 0;
    for (int y = 0; y < c.h; ++y)
      differing += std::memcmp(back->Bits() + static_cast<size_t>(back->RowBytes()) * static_cast<size_t>(c.h - 1 - y),
                               rows[static_cast<size_t>(y)], rowBytes) != 0;
    EXPECT_EQ(differing, 0);
  }
}

// Every row length from 1 to 140 bytes (where the row's search works sixteen bytes at a time,
// ends in part of sixteen, and crosses a word of its marks at every place), each with part of its
// last byte spare: every picture reads back dot for dot, and their bytes together are those the
// coding gave before (one digest over all of them).
TEST_F(ImageLibraryTest, FastBiLevelPngOfEveryRowLengthStaysAsItWas) {
  uint64_t digest = 0xcbf29ce484222325ull;  // FNV-1a
  for (int rowBytes = 1; rowBytes <= 140; ++rowBytes) {
    const int w = rowBytes * 8 - rowBytes % 8, h = 40;
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    const std::vector<uint8_t> data = LabelLikeRows(w, h);
    std::vector<const uint8_t*> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) rows[static_cast<size_t>(y)] = data.data() + static_cast<size_t>(rowBytes) * static_cast<size_t>(y);
    const std::vector<uint8_t> png = EncodeBiLevelPngFast(rows.data(), w, h);
    for (const uint8_t b : png) digest = (digest ^ b) * 0x100000001b3ull;
    std::string why;
    const auto back = ReadPng(png.data(), png.size(), &why);
    ASSERT_TRUE(back) << why;
    int differing = 0;
    for (int y = 0; y < h; ++y)
      differing += std::memcmp(back->Bits() + static_cast<size_t>(back->RowBytes()) * static_cast<size_t>(h - 1 - y),
                               rows[static_cast<size_t>(y)], static_cast<size_t>(rowBytes)) != 0;
    EXPECT_EQ(differing, 0);
  }
  EXPECT_EQ(digest, 0x524291a4b6bf7eb7ull) << std::hex << "0x" << digest;
}

TEST_F(ImageLibraryTest, BmpFileIsTheFileHeaderAndThePackedDib) {
  const TDib dib = Pattern(8, 3, 2);
  const auto bmp = EncodeBmp(dib);
  ASSERT_EQ(bmp.size(), 14 + dib.Size());
  const uint8_t header[14] = {'B', 'M', uint8_t(bmp.size()), uint8_t(bmp.size() >> 8), 0, 0, 0, 0, 0, 0, 0x36, 0x04, 0, 0};
  EXPECT_TRUE(std::equal(header, header + 14, bmp.begin()));  // bits after 14 + 40 + 256 * 4
  auto back = ReadImage(bmp.data(), bmp.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Packed(), dib.Packed());
  // A pixel offset beyond the colour table (a gap some writers leave) is followed.
  auto gapped = bmp;
  gapped.insert(gapped.begin() + 14 + 40 + 1024, {0xEE, 0xEE});
  gapped[10] = 0x38;
  back = ReadImage(gapped.data(), gapped.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Packed(), dib.Packed());
}

TEST_F(ImageLibraryTest, PcxIsWrittenWithTwentyFourBitsAndRunLengths) {
  TDib dib(3, 1, 24);
  dib.SetPixel(0, 0, RGB(0xC5, 0x10, 0x10));
  dib.SetPixel(1, 0, RGB(0xC5, 0x10, 0x20));
  dib.SetPixel(2, 0, RGB(0x01, 0x10, 0x30));
  dib.SetResolution(11811, 11811);  // 300 dpi, which the header keeps
  const auto pcx = EncodePcx24(dib);
  ASSERT_EQ(pcx.size(), 128u + 11);
  EXPECT_EQ(pcx[0], 0x0A);
  EXPECT_EQ(pcx[3], 8);   // bits per pixel and plane
  EXPECT_EQ(pcx[65], 3);  // planes
  EXPECT_EQ(pcx[66], 4);  // bytes per plane line, even
  const std::vector<uint8_t> data(pcx.begin() + 128, pcx.end());
  // red: C5 C5 needs a run of 2, then 01, then the pad byte 00; green: four bytes 10 10 10 00;
  // blue: 10 20 30 00.
  EXPECT_EQ(data, (std::vector<uint8_t>{0xC2, 0xC5, 0x01, 0x00, 0xC3, 0x10, 0x00, 0x10, 0x20, 0x30, 0x00}));
  EXPECT_EQ(pcx.size(), 128u + data.size());
  auto back = ReadPcx(pcx.data(), pcx.size(), nullptr);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Packed(), dib.Packed());
  const TDib big = Pattern(24, 200, 9);
  const auto p2 = EncodePcx24(big);
  auto b2 = ReadImage(p2.data(), p2.size());
  ASSERT_TRUE(b2);
  for (int x = 0; x < 200; x += 7) EXPECT_EQ(b2->GetPixel(x, 8), big.GetPixel(x, 8));
}

TEST_F(ImageLibraryTest, ReadsJpegGifAndTiffFixtures) {
  auto jpeg = Fixture("quadrants.jpg");
  std::string why;
  auto j = ReadImage(jpeg.data(), jpeg.size(), &why);
  ASSERT_TRUE(j) << why;
  EXPECT_EQ(j->Width(), 16);
  EXPECT_EQ(j->BitsPerPixel(), 24);
  auto near = [](COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) < 24 && std::abs(GetGValue(a) - GetGValue(b)) < 24 &&
           std::abs(GetBValue(a) - GetBValue(b)) < 24;
  };
  EXPECT_TRUE(near(j->GetPixel(3, 3), RGB(255, 0, 0)));
  EXPECT_TRUE(near(j->GetPixel(12, 3), RGB(0, 0, 255)));
  EXPECT_TRUE(near(j->GetPixel(3, 12), RGB(255, 255, 255)));
  EXPECT_TRUE(near(j->GetPixel(12, 12), RGB(0, 0, 0)));
  EXPECT_EQ(j->Header().biXPelsPerMeter, 11811);

  auto gif = Fixture("palette.gif");
  auto g = ReadImage(gif.data(), gif.size(), &why);
  ASSERT_TRUE(g) << why;
  EXPECT_EQ(g->Width(), 4);
  EXPECT_EQ(g->Height(), 3);
  EXPECT_EQ(g->GetPixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(g->GetPixel(1, 0), RGB(0, 255, 0));
  EXPECT_EQ(g->GetPixel(2, 1), RGB(255, 255, 255));  // the transparent colour shows white
  EXPECT_EQ(g->GetPixel(3, 2), RGB(0, 0, 255));

  auto tif = Fixture("rgb.tif");
  auto t = ReadImage(tif.data(), tif.size(), &why);
  ASSERT_TRUE(t) << why;
  EXPECT_EQ(t->Width(), 3);
  EXPECT_EQ(t->GetPixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(t->GetPixel(2, 0), RGB(0, 0, 255));
  EXPECT_EQ(t->GetPixel(0, 1), RGB(10, 20, 30));
  EXPECT_EQ(t->Header().biXPelsPerMeter, 7874);
}

TEST_F(ImageLibraryTest, TruncatedFilesGiveAnErrorNeverACrash) {
  std::vector<std::vector<uint8_t>> files = {Fixture("quadrants.jpg"), Fixture("palette.gif"), Fixture("rgb.tif"),
                                             EncodePng(Pattern(24)), EncodeBmp(Pattern(4)), EncodePcx24(Pattern(24))};
  for (const auto& file : files) {
    ASSERT_FALSE(file.empty());
    for (size_t cut : {size_t(1), size_t(5), size_t(20), file.size() / 2, file.size() - 1}) {
      if (cut >= file.size()) continue;
      std::vector<uint8_t> part(file.begin(), file.begin() + long(cut));
      std::string why;
      const auto dib = ReadImage(part.data(), part.size(), &why);
      if (!dib) {
        EXPECT_FALSE(why.empty()) << int(file[0]) << " cut at " << cut;
      }
    }
  }
}

TEST_F(ImageLibraryTest, FilesThatLieAboutTheirSizeAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  auto patch = [](std::vector<uint8_t> b, size_t at, std::vector<uint8_t> v) {
    std::copy(v.begin(), v.end(), b.begin() + long(at));
    return b;
  };
  const auto png = EncodePng(Pattern(24));
  const auto bmp = EncodeBmp(Pattern(24));
  const auto pcx = EncodePcx24(Pattern(24));
  const auto gif = Fixture("palette.gif");
  const std::vector<Case> cases = {
      {"PNG width 2^31", patch(png, 16, {0x7F, 0xFF, 0xFF, 0xFF})},
      {"PNG height 60000 x width 60000", patch(patch(png, 16, {0, 0, 0xEA, 0x60}), 20, {0, 0, 0xEA, 0x60})},
      {"BMP height much larger than the bits", patch(bmp, 14 + 8, {0x00, 0x00, 0x10, 0x00})},
      {"BMP width negative", patch(bmp, 14 + 4, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"PCX picture larger than its data", patch(pcx, 10, {0xFF, 0x7F})},
      {"PCX line shorter than the width", patch(pcx, 66, {0x01, 0x00})},
      {"GIF screen 65535 x 65535", patch(gif, 6, {0xFF, 0xFF, 0xFF, 0xFF})},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(ReadImage(c.bytes.data(), c.bytes.size(), &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
  std::string why;
  EXPECT_FALSE(ReadImageFile(InHome("missing.png"), &why));
  EXPECT_NE(why.find("missing.png"), std::string::npos);
  const std::string junk = WriteFile(InHome("junk.png"), "not a picture at all");
  EXPECT_FALSE(ReadImageFile(junk, &why));
}

// Hostile files found by damaging real ones: each is refused with its reason, without
// allocating what the header claims (the sanitizer build also checks that nothing leaks).
TEST_F(ImageLibraryTest, HostileFixturesAreRefusedWithoutHugeAllocations) {
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"huge-lines.pcx", "PCX data cut short"},   // 65536 lines of 3 x 5158 bytes in 16 bytes of data
      {"huge-planes.pcx", "PCX data cut short"},  // 65536 lines of 4 x 65535 bytes
      {"palette-cut-in-data.png", ""},            // palette picture whose image data stops halfway
  };
  for (const auto& c : cases) {
    const auto bytes = Fixture(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    std::string why;
    EXPECT_FALSE(ReadImage(bytes.data(), bytes.size(), &why)) << c.file;
    EXPECT_FALSE(why.empty()) << c.file;
    if (*c.reason) {
      EXPECT_EQ(why, c.reason) << c.file;
    }
    std::vector<uint8_t> dib;
    EXPECT_NE(dedoz4PNG2Dib(bytes, dib), 0) << c.file;
  }
}

// A header asking for more than any label picture needs is refused before its data is looked at;
// one just under the cap is read.
TEST_F(ImageLibraryTest, DecodedSizeIsCapped) {
  auto header = [](int bpp, int planes, int bytesPerLine, int xmax, int ymax) {
    std::vector<uint8_t> h(128, 0);
    h[0] = 0x0A, h[1] = 5, h[2] = 1, h[3] = uint8_t(bpp), h[65] = uint8_t(planes);
    h[8] = uint8_t(xmax), h[9] = uint8_t(xmax >> 8), h[10] = uint8_t(ymax), h[11] = uint8_t(ymax >> 8);
    h[66] = uint8_t(bytesPerLine), h[67] = uint8_t(bytesPerLine >> 8);
    return h;
  };
  // 16384 x 16384 at 24 bits: 768 MB decoded.
  auto big = header(8, 3, 16384, 16383, 16383);
  big.resize(big.size() + 64, 0xC1);
  std::string why;
  EXPECT_FALSE(ReadImage(big.data(), big.size(), &why));
  EXPECT_EQ(why, "PCX picture too large");
  // 2048 x 2048 at 24 bits, every line one run per plane.
  auto fits = header(8, 3, 2048, 2047, 2047);
  for (int line = 0; line < 2048 * 3; ++line)
    for (int run = 0; run < 2048; run += 63) fits.insert(fits.end(), {uint8_t(0xC0 | std::min(63, 2048 - run)), 0x80});
  const auto dib = ReadImage(fits.data(), fits.size(), &why);
  ASSERT_TRUE(dib) << why;
  EXPECT_EQ(dib->Width(), 2048);
  EXPECT_EQ(dib->GetPixel(2047, 2047), RGB(0x80, 0x80, 0x80));
}

// A GIF of a few bytes whose logical screen is vast (the picture would be its background) is
// refused from its header, before a pixel is made.
TEST_F(ImageLibraryTest, APictureIsHeldToTheMemoryItNeedsFromItsHeader) {
  auto gif = [](int width, int height) {
    std::vector<uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a', uint8_t(width), uint8_t(width >> 8), uint8_t(height),
                                  uint8_t(height >> 8), 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    // One pixel of image at the corner, then the end.
    const uint8_t image[] = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    bytes.insert(bytes.end(), std::begin(image), std::end(image));
    return bytes;
  };
  const struct {
    int width, height;
    bool read;
  } cases[] = {{19789, 10752, false}, {8193, 8192, false}, {65535, 65535, false}, {40, 30, true}};
  for (const auto& c : cases) {
    const auto bytes = gif(c.width, c.height);
    std::string why;
    const auto dib = ReadImage(bytes.data(), bytes.size(), &why);
    EXPECT_EQ(dib.has_value(), c.read) << c.width << " x " << c.height << ": " << why;
    if (!c.read) {
      EXPECT_EQ(why, "GIF picture too large");
    } else if (dib) {
      EXPECT_EQ(dib->Width(), c.width);
    }
  }
}

TEST_F(ImageLibraryTest, RotationMirrorAndBrightness) {
  TDib dib(3, 2, 24);
  dib.SetPixel(0, 0, RGB(255, 0, 0));  // red top left
  dib.SetPixel(2, 1, RGB(0, 0, 255));  // blue bottom right
  const TDib q = Rotate(dib, 90);      // counter-clockwise: top left goes to bottom left
  ASSERT_EQ(q.Width(), 2);
  ASSERT_EQ(q.Height(), 3);
  EXPECT_EQ(q.GetPixel(0, 2), RGB(255, 0, 0));
  EXPECT_EQ(q.GetPixel(1, 0), RGB(0, 0, 255));
  EXPECT_EQ(Rotate(Rotate(dib, 90), 270).Packed(), dib.Packed());
  EXPECT_EQ(Rotate(Rotate(dib, 180), -180).Packed(), dib.Packed());
  EXPECT_EQ(Rotate(dib, 360).Packed(), dib.Packed());
  const TDib turned = Rotate(Pattern(24, 20, 10), 30);
  EXPECT_EQ(turned.Width(), 23);  // 20 cos 30 + 10 sin 30 = 22.3
  EXPECT_EQ(turned.Height(), 19);
  EXPECT_EQ(turned.GetPixel(0, 0), RGB(255, 255, 255));
  const TDib m = Mirror(dib, true, false);
  EXPECT_EQ(m.GetPixel(2, 0), RGB(255, 0, 0));
  EXPECT_EQ(Mirror(Mirror(dib, true, true), true, true).Packed(), dib.Packed());
  const TDib pal = Rotate(Pattern(1, 9, 5), 90);
  EXPECT_EQ(pal.BitsPerPixel(), 1);
  const TDib light = AdjustBrightness(dib, 100);
  EXPECT_EQ(light.GetPixel(0, 0), RGB(255, 100, 100));
  EXPECT_EQ(light.GetPixel(1, 0), RGB(100, 100, 100));
  const TDib grey = AdjustBrightness(Pattern(8, 2, 1), -300);
  EXPECT_EQ(grey.GetColor(255).rgbRed, 0);
}

TEST_F(ImageLibraryTest, LibraryEntryPointsWorkOnPackedBitmapFiles) {
  const TDib dib = Pattern(24, 5, 4);
  const auto packed = EncodeBmp(dib);
  std::vector<uint8_t> out;
  ASSERT_EQ(dedoz4Transform(packed, out, 0, 1, 2), 0);
  EXPECT_EQ(out, Mirror(dib, true, true).Packed());
  ASSERT_EQ(dedoz4Transform(packed, out, 90, 0, 0), 0);
  EXPECT_EQ(out, Rotate(dib, 90).Packed());
  ASSERT_EQ(dedoz4AdjustBrightness(packed, out, 10), 0);
  EXPECT_EQ(out, AdjustBrightness(dib, 10).Packed());
  std::vector<uint8_t> pcx, png, back;
  ASSERT_EQ(dedoz4BmpTo24BitPCX(packed, pcx), 0);
  EXPECT_EQ(pcx, EncodePcx24(dib));
  ASSERT_EQ(dedoz4Dib2PNG(packed, png), 0);
  ASSERT_EQ(dedoz4PNG2Dib(png, back), 0);
  EXPECT_EQ(back, dib.Packed());
  const std::string path = InHome("out.png");
  ASSERT_EQ(dedoz4SaveEx(packed, 3, path, 0), 0);
  ASSERT_EQ(dedoz4Read(path, back), 0);
  EXPECT_EQ(back, dib.Packed());
  ASSERT_EQ(dedoz4Save(packed, InHome("out.bmp")), 0);
  EXPECT_EQ(ReadFile(InHome("out.bmp")), std::string(packed.begin(), packed.end()));
  EXPECT_NE(dedoz4Transform(std::vector<uint8_t>{'B', 'M', 1}, out, 0, 0, 0), 0);
  EXPECT_NE(dedoz4Read(InHome("none.bmp"), out), 0);
}

}  // namespace
