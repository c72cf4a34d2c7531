// The metafiles that carry a rendering to other programs: played back they show the bitmap over
// their frame, and their fixed fields are as the formats want them.
#include "platform/gdi/DibMetafiles.h"

#include <gtest/gtest.h>

#include "platform/gdi/MetafilePlayer.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "platform/gdi/TDib.h"

namespace kp = kadro::platform;

namespace {

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// A 4 x 2 picture: red, green, blue, white across the top; black below.
TDib Sample() {
  TDib dib(4, 2, 24);
  const COLORREF top[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
  for (int x = 0; x < 4; ++x) {
    dib.SetPixel(x, 0, top[x]);
    dib.SetPixel(x, 1, RGB(0, 0, 0));
  }
  return dib;
}

TEST(DibMetafiles, BothFormsPlayBackAsTheBitmapOverTheirFrame) {
  const TDib dib = Sample();
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> files = {
      {"emf", kp::MakeEnhMetafileOfDib(dib, 400, 200, u"KADRO Label")},
      {"wmf", kp::MakeWindowsMetafileOfDib(dib)},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(kp::InspectMetafile(bytes).has_value());
    // Played at ten times the size: each source pixel becomes a 10 x 10 square.
    TBitmap bmp(40, 20);
    bmp.Fill(RGB(128, 128, 128));
    TMemoryDC dc;
    dc.SelectObject(bmp);
    ASSERT_TRUE(kp::PlayMetafile(dc, bytes, RECT{0, 0, 40, 20}));
    dc.RestoreBitmap();
    EXPECT_EQ(bmp.GetPixel(5, 5) & 0xFFFFFF, RGB(255, 0, 0));
    EXPECT_EQ(bmp.GetPixel(15, 5) & 0xFFFFFF, RGB(0, 255, 0));
    EXPECT_EQ(bmp.GetPixel(25, 5) & 0xFFFFFF, RGB(0, 0, 255));
    EXPECT_EQ(bmp.GetPixel(35, 5) & 0xFFFFFF, RGB(255, 255, 255));
    EXPECT_EQ(bmp.GetPixel(20, 15) & 0xFFFFFF, RGB(0, 0, 0));
  }
}

TEST(DibMetafiles, TheEnhancedHeaderCarriesFrameAndDescription) {
  const std::vector<uint8_t> emf = kp::MakeEnhMetafileOfDib(Sample(), 2500, 1200, u"KADRO Label");
  EXPECT_EQ(Le32(emf, 0), 1u);
  // Frame in 0.01 mm.
  EXPECT_EQ(Le32(emf, 24), 0u);
  EXPECT_EQ(Le32(emf, 32), 2500u);
  EXPECT_EQ(Le32(emf, 36), 1200u);
  EXPECT_EQ(Le32(emf, 40), 0x464D4520u);
  EXPECT_EQ(Le32(emf, 48), emf.size());
  EXPECT_EQ(Le32(emf, 52), 5u);  // header, window extent and origin, bitmap, end
  EXPECT_EQ(Le32(emf, 60), 13u);  // "KADRO Label" and two zeros
  EXPECT_EQ(Le32(emf, 64), 88u);
  const std::u16string text(reinterpret_cast<const char16_t*>(emf.data() + 88), 11);
  EXPECT_EQ(text, u"KADRO Label");
  EXPECT_EQ(Le32(emf, emf.size() - 20), 14u);
}

TEST(DibMetafiles, TheMetafilePictureIsAHeaderBeforeTheMetafile) {
  const std::vector<uint8_t> wmf = kp::MakeWindowsMetafileOfDib(Sample());
  const std::vector<uint8_t> pict = kp::MakeMetafilePict(wmf, kp::kMapModeAnisotropic, 2500, 1200);
  const std::vector<uint8_t> header(pict.begin(), pict.begin() + 12);
  EXPECT_EQ(header, (std::vector<uint8_t>{0x08, 0, 0, 0, 0xC4, 0x09, 0, 0, 0xB0, 0x04, 0, 0}));
  EXPECT_EQ(kp::MetafileOfMetafilePict(pict), wmf);
  EXPECT_TRUE(kp::MetafileOfMetafilePict({1, 2, 3}).empty());
  // The size in words stands in the header.
  EXPECT_EQ(Le32(wmf, 6) * 2, wmf.size());
  // Too large for the 16-bit records: none.
  EXPECT_TRUE(kp::MakeWindowsMetafileOfDib(TDib(40000, 1, 24)).empty());
}

}  // namespace
