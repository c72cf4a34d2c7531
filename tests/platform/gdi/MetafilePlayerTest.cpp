// The metafile player on metafiles the tests write themselves: both forms drawn into a bitmap
// and probed, the placeable header, and damaged files refused.
#include "platform/gdi/MetafilePlayer.h"

#include <gtest/gtest.h>

#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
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

}  // namespace
