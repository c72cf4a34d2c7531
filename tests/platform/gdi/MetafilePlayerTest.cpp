// The metafile player on metafiles the tests write themselves: both forms drawn into a bitmap
// and probed, the placeable header, and damaged files refused.
#include "platform/gdi/MetafilePlayer.h"

#include <gtest/gtest.h>

#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "platform/gdi/TDib.h"
#include "tests/support/MetafileWriter.h"

using kadro::platform::InspectMetafile;
using kadro::platform::MetafileKind;
using kadro::platform::PlayMetafile;

namespace {

// Plays into a white 80 x 40 bitmap with a 10-pixel margin around the target.
TBitmap Played(const std::vector<uint8_t>& bytes, bool* ok) {
  TBitmap bmp(100, 60);
  bmp.Fill(RGB(255, 255, 255));
  TMemoryDC dc;
  dc.SelectObject(bmp);
  *ok = PlayMetafile(dc, bytes, RECT{10, 10, 90, 50});
  return bmp;
}

TEST(MetafilePlayer, BothFormsDrawTheSamePicture) {
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> files = {
      {"wmf", kadro::test::TwoHalvesWmf()},
      {"placeable wmf", kadro::platform::MakePlaceableWmf(kadro::test::TwoHalvesWmf(), 200, 100, 1000)},
      {"emf", kadro::test::TwoHalvesEmf()},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    bool ok = false;
    const TBitmap bmp = Played(bytes, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(bmp.GetPixel(12, 12) & 0xFFFFFF, RGB(255, 0, 0));  // inside the red square
    EXPECT_EQ(bmp.GetPixel(48, 48) & 0xFFFFFF, RGB(255, 0, 0));
    EXPECT_EQ(bmp.GetPixel(70, 30) & 0xFFFFFF, RGB(0, 0, 255));  // centre of the circle
    EXPECT_EQ(bmp.GetPixel(88, 12) & 0xFFFFFF, RGB(255, 255, 255)) << "outside the circle's corner";
    EXPECT_EQ(bmp.GetPixel(5, 5) & 0xFFFFFF, RGB(255, 255, 255)) << "nothing outside the target";
    EXPECT_EQ(bmp.GetPixel(95, 55) & 0xFFFFFF, RGB(255, 255, 255));
  }
}

TEST(MetafilePlayer, InspectionTellsTheFormAndFrame) {
  auto plain = InspectMetafile(kadro::test::TwoHalvesWmf());
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->Kind, MetafileKind::Wmf);
  EXPECT_EQ(plain->Frame, (RECT{0, 0, 200, 100}));
  auto placeable = InspectMetafile(kadro::platform::MakePlaceableWmf(kadro::test::TwoHalvesWmf(), 200, 100, 400));
  ASSERT_TRUE(placeable);
  EXPECT_EQ(placeable->Kind, MetafileKind::PlaceableWmf);
  EXPECT_EQ(placeable->UnitsPerInch, 400);
  auto emf = InspectMetafile(kadro::test::TwoHalvesEmf());
  ASSERT_TRUE(emf);
  EXPECT_EQ(emf->Kind, MetafileKind::Emf);
  EXPECT_EQ(emf->FrameMm100, (RECT{0, 0, 2000, 1000}));
  // The placeable header's checksum is the XOR of its first ten words.
  const auto bytes = kadro::platform::MakePlaceableWmf(kadro::test::TwoHalvesWmf(), 200, 100, 1000);
  uint16_t sum = 0;
  for (size_t i = 0; i < 20; i += 2) sum ^= static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8);
  EXPECT_EQ(bytes[20] | bytes[21] << 8, sum);
  EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24, 0x9AC6CDD7u);
}

TEST(MetafilePlayer, DamagedMetafilesAreRefused) {
  for (const auto& whole : {kadro::test::TwoHalvesWmf(), kadro::test::TwoHalvesEmf()}) {
    for (size_t cut : {size_t(10), whole.size() / 2, whole.size() - 2}) {
      SCOPED_TRACE(cut);
      std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(cut));
      std::string why;
      EXPECT_FALSE(InspectMetafile(part, &why));
      EXPECT_FALSE(why.empty());
      bool ok = true;
      Played(part, &ok);
      EXPECT_FALSE(ok);
    }
  }
  // A record that claims more than the file holds, and a polygon counting more points than its record.
  auto lying = kadro::test::WmfWriter().Add(0x0324, {60000, 1, 2}).Bytes();
  EXPECT_FALSE(InspectMetafile(lying));
  auto huge = kadro::test::TwoHalvesWmf();
  huge[18] = huge[19] = huge[20] = 0xFF;  // first record's size
  EXPECT_FALSE(InspectMetafile(huge));
  auto handle = kadro::test::EmfWriter(10, 10, 100, 100).Add(39, {0x7FFFFFFF, 0, 0, 0}).Bytes();
  EXPECT_FALSE(InspectMetafile(handle)) << "an object slot beyond any picture's needs";
}

// A 2 x 2 bitmap of one colour, packed as a metafile carries it.
std::vector<uint8_t> PackedDib(COLORREF colour) {
  TDib dib(2, 2, 24);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) dib.SetPixel(x, y, colour);
  return dib.Packed();
}

std::vector<uint16_t> Words(const std::vector<uint8_t>& bytes) {
  std::vector<uint16_t> out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) out.push_back(static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8));
  return out;
}

std::vector<uint32_t> Longs(const std::vector<uint8_t>& bytes) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i + 3 < bytes.size(); i += 4)
    out.push_back(uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
                  uint32_t(bytes[i + 3]) << 24);
  return out;
}

// Whether a pixel of the area has the colour's hue: its own channel well above the others.
bool AnyPixelOf(const TBitmap& bmp, RECT area, int channel) {
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      const COLORREF c = bmp.GetPixel(x, y);
      const int v[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
      if (v[channel] > 100 && v[(channel + 1) % 3] < 60 && v[(channel + 2) % 3] < 60) return true;
    }
  return false;
}

// What a presentation holds besides shapes: a stretched bitmap and text in a font of its own,
// whose slot moves the brush after it to the next one.
TEST(MetafilePlayer, BitmapsAndTextAreDrawn) {
  std::vector<uint16_t> stretch = {0x0020, 0x00CC, 0, 2, 2, 0, 0, 100, 100, 0, 0};  // SRCCOPY, usage, src, dest
  for (uint16_t w : Words(PackedDib(RGB(0, 0, 255)))) stretch.push_back(w);
  std::vector<uint16_t> font(9, 0);
  font[0] = static_cast<uint16_t>(-60);  // character height 60 of the 200 x 100 window
  font[4] = 700;
  for (uint16_t w : Words({'S', 'a', 'n', 's', 0, 0})) font.push_back(w);
  const auto wmf = kadro::test::WmfWriter()
                       .Add(0x020B, {0, 0})
                       .Add(0x020C, {100, 200})
                       .Add(0x0F43, stretch)              // the left half blue
                       .Add(0x02FB, font)                 // font -> slot 0
                       .Add(0x012D, {0})
                       .Add(0x0209, {0xFF00, 0})          // green text
                       .Add(0x0102, {1})                  // transparent
                       .Add(0x0521, {4, 'W' | 'W' << 8, 'W' | 'W' << 8, 20, 110})
                       .Add(0x02FC, {0, 0x00FF, 0, 0})    // red brush -> slot 1
                       .Add(0x012D, {1})
                       .Add(0x041B, {100, 200, 80, 180})  // a red corner: bottom, right, top, left
                       .Bytes();

  std::vector<uint32_t> emfStretch = {0, 0, 100, 100, 0, 0, 0, 0, 2, 2, 80, 40, 120, 16, 0, 0x00CC0020, 100, 100};
  for (uint32_t v : Longs(PackedDib(RGB(0, 0, 255)))) emfStretch.push_back(v);
  std::vector<uint32_t> emfFont = {1, static_cast<uint32_t>(-60), 0, 0, 0, 700, 0, 0};
  for (uint32_t v : Longs({'S', 0, 'a', 0, 'n', 0, 's', 0})) emfFont.push_back(v);
  emfFont.resize(1 + 5 + 2 + 16, 0);
  std::vector<uint32_t> emfText = {0, 0, 0, 0, 1, 0x3F800000, 0x3F800000, 110, 20, 4, 72, 0, 0, 0, 0, 0, 0,
                                   'W' | 'W' << 16, 'W' | 'W' << 16};
  const auto emf = kadro::test::EmfWriter(199, 99, 2000, 1000)
                       .Add(9, {200, 100})
                       .Add(10, {0, 0})
                       .Add(81, emfStretch)
                       .Add(82, emfFont)
                       .Add(39, {2, 0, 0x0000FF, 0})
                       .Add(37, {1})
                       .Add(24, {0x00FF00})
                       .Add(18, {1})
                       .Add(84, emfText)
                       .Add(37, {2})
                       .Add(43, {180, 80, 200, 100})
                       .Bytes();
  for (const auto& [name, bytes] : {std::pair{"wmf", wmf}, std::pair{"emf", emf}}) {
    SCOPED_TRACE(name);
    bool ok = false;
    const TBitmap bmp = Played(bytes, &ok);
    ASSERT_TRUE(ok);
    // The target is (10, 10)-(90, 50): the window's x halves, its y halves.
    EXPECT_EQ(bmp.GetPixel(15, 15) & 0xFFFFFF, RGB(0, 0, 255));
    EXPECT_EQ(bmp.GetPixel(45, 45) & 0xFFFFFF, RGB(0, 0, 255));
    EXPECT_EQ(bmp.GetPixel(55, 15) & 0xFFFFFF, RGB(255, 255, 255)) << "the bitmap stays in its rectangle";
    EXPECT_TRUE(AnyPixelOf(bmp, RECT{52, 16, 88, 40}, 1)) << "green text right of the bitmap";
    EXPECT_FALSE(AnyPixelOf(bmp, RECT{52, 16, 88, 40}, 0));
    EXPECT_EQ(bmp.GetPixel(86, 47) & 0xFFFFFF, RGB(255, 0, 0)) << "the brush after the font";
  }
}

}  // namespace
