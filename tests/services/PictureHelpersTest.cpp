// Picture helpers: packed bitmap blocks and the image-library wrappers.
#include "services/PictureHelpers.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

namespace {

class PictureHelpersTest : public kadro::test::KadroTest {};

// Red and blue sit in opposite corners of a 3 by 2 picture, so a pixel's new place shows which
// axis a transform moved.
TDib Sample() {
  TDib dib(3, 2, 24);
  dib.SetPixel(0, 0, RGB(255, 0, 0));
  dib.SetPixel(2, 1, RGB(0, 0, 255));
  return dib;
}

TEST_F(PictureHelpersTest, PackedBlockHasTheFileHeaderBeforeTheDib) {
  const TDib dib(2, 2, 1);
  const auto block = DibToPackedBmp(dib);
  ASSERT_TRUE(block);
  // 14 bytes of file header, 40 of info header, 8 for two palette entries and 8 for two rows
  // padded to four bytes each: 70 in all.
  ASSERT_EQ(block->size(), 14 + 40 + 8 + 8);
  const std::vector<uint8_t> header = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 14 + 40 + 8, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(block->begin(), block->begin() + 14), header);
  EXPECT_TRUE(std::equal(dib.Packed().begin(), dib.Packed().end(), block->begin() + 14));
}

TEST_F(PictureHelpersTest, TransformsGiveNewPictures) {
  const TDib dib = Sample();
  auto m = MirrorDib(dib, 3);  // both ways
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetPixel(2, 1), RGB(255, 0, 0));
  EXPECT_EQ(m->GetPixel(0, 0), RGB(0, 0, 255));
  auto h = MirrorDib(dib, 1);
  EXPECT_EQ(h->GetPixel(2, 0), RGB(255, 0, 0));
  auto t = TransformDib(dib, 90.9, 0, 0);  // the angle is truncated to 90
  ASSERT_TRUE(t);
  // A quarter turn swaps the sides: 3 by 2 becomes 2 by 3, and the red corner goes from (0,0) to
  // (0,2).
  EXPECT_EQ(t->Width(), 2);
  EXPECT_EQ(t->GetPixel(0, 2), RGB(255, 0, 0));
  auto b = AdjustDibBrightness(dib, 100);
  // Sample leaves this pixel unset, so the expected 100 also depends on a new picture starting out
  // black.
  EXPECT_EQ(b->GetPixel(1, 1), RGB(100, 100, 100));
}

TEST_F(PictureHelpersTest, SaveAndLoadThroughTheLibrary) {
  const TDib dib = Sample();
  const std::string png = InHome("pic.png"), pcx = InHome("pic.pcx");
  ASSERT_TRUE(SaveDib(dib, png, false, 0, 0));
  auto back = LoadDib(png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Packed(), dib.Packed());
  ASSERT_TRUE(SaveDib(dib, pcx, true, 2, 0));
  EXPECT_EQ(LoadDib(pcx)->GetPixel(2, 1), RGB(0, 0, 255));
  EXPECT_FALSE(SaveDib(dib, InHome("no/such/folder/x.png"), false, 0, 0));
  EXPECT_EQ(LoadDib(InHome("missing.bmp")), nullptr);
  // A PNG signature takes 8 bytes and the header chunk 25, so 30 bytes end inside that chunk.
  WriteFile(InHome("cut.png"), ReadFile(png).substr(0, 30));
  EXPECT_EQ(LoadDib(InHome("cut.png")), nullptr);
  // The picture object tells the user why a file would not load: the reader's reason comes back.
  std::string error;
  EXPECT_EQ(LoadDib(InHome("cut.png"), &error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
