/*
 * Draws the set-up's preview controls and picture buttons into bitmaps in memory and checks single
 * pixels. A Surface is filled with a green ground first, so a pixel that is still green was left
 * untouched by the control. Expected pixels come from the same module pictures that the controls
 * load, or from colours painted by the test. Where a control keeps state, such as the paper's
 * direction or a preview made once, the test draws or sets it repeatedly and checks what stays.
 */
#include "labelsetup/TLabelPreview.h"

#include "label/TLabel.h"
#include "platform/framework/SysColors.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TModule.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "tests/labelfile/SampleLabel.h"
#include "tests/objects/ObjectTestSupport.h"

#include <memory>

namespace {

constexpr COLORREF kGround = RGB(0, 128, 0);

// A picture surface to draw a control onto, filled with a colour no picture uses.
struct Surface {
  Surface(int w, int h) : bitmap(w, h) {
    dc.SelectObject(bitmap);
    dc.FillRect(RECT{0, 0, w, h}, TBrush(kGround));
  }
  // The bitmap leaves the DC before the members are destroyed, so it isn't deleted while still
  // selected.
  ~Surface() { dc.RestoreBitmap(); }
  COLORREF At(int x, int y) const { return bitmap.GetPixel(x, y); }
  TBitmap bitmap;
  TMemoryDC dc;
};

class TLabelPreviewTest : public LabelTest {
 protected:
  void SetUp() override {
    LabelTest::SetUp();
    module_ = TModule::LoadLanguageModule("RESENG.DLL");
  }
  std::unique_ptr<TModule> module_;
};

TEST_F(TLabelPreviewTest, ThePrinterLayoutPicksOneOfFourPicturesAndDrawsItTransparently) {
  // The picture number is 1 for landscape plus 2 when a known driver rotation differs from the
  // rotated flag. For {1, true, 0} that gives 1 + 2 = 3, for {1, true, 1} only 1.
  const struct {
    int rotated;
    bool landscape;
    int driverRotation;
    int picture;
  } cases[] = {
      {0, false, -1, 0}, {0, false, 1, 2}, {0, true, -1, 1}, {0, true, 1, 3},
      {1, false, 1, 0},  {1, false, 0, 2}, {1, true, 1, 1},  {1, true, 0, 3},
      // Rotated output with no rotation known counts as not rotated.
      {1, false, -1, 0}, {1, true, -1, 1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    TPrinterLayout layout(nullptr, 1380, 1584, label.get(), module_.get());
    layout.SetState(c.rotated, c.landscape);
    layout.SetDriverRotation(c.driverRotation);
    EXPECT_EQ(layout.ChoosePicture(), c.picture) << i;

    Surface s(64, 64);
    layout.Draw(s.dc, RECT{0, 0, 64, 64});
    EXPECT_EQ(layout.GetChosenPicture(), c.picture) << i;
    const auto picture = module_->LoadBitmap(1584 + static_cast<unsigned>(c.picture));
    ASSERT_TRUE(picture) << i;
    // The pixel at (1, 1) names the picture's transparent colour; where the picture has it, the
    // ground must show.
    const COLORREF transparent = picture->GetPixel(1, 1);
    const int x0 = (64 - picture->Width()) / 2, y0 = (64 - picture->Height()) / 2;
    int mismatches = 0, seeThrough = 0;
    for (int y = 0; y < picture->Height(); ++y)
      for (int x = 0; x < picture->Width(); ++x) {
        const COLORREF p = picture->GetPixel(x, y);
        const COLORREF want = p == transparent ? kGround : p;
        seeThrough += p == transparent;
        mismatches += s.At(x0 + x, y0 + y) != want;
      }
    EXPECT_EQ(mismatches, 0) << i;
    // Without one transparent pixel in the picture the transparency would not have been tested at
    // all.
    EXPECT_GT(seeThrough, 0) << i;
    EXPECT_EQ(s.At(0, 0), kGround) << i;
  }
}

TEST_F(TLabelPreviewTest, ThePreviewPaperIsUprightUnlessItIsWiderThanHigh) {
  // A control of 60 x 90: upright paper from x 10 to 50, lying paper from y 15 to 75.
  const struct {
    long width, height;
    bool lying;
  } cases[] = {{1000, 2000, false}, {2000, 1000, true}, {1500, 1500, false}};
  for (const auto& c : cases) {
    TLabelPreview preview(nullptr, 1379, label.get(), module_.get());
    preview.SetPaperSize(c.width, c.height);
    Surface s(60, 90);
    preview.Draw(s.dc, RECT{0, 0, 60, 90});
    const COLORREF paper = RGB(255, 255, 255);
    // x 4 lies left of the upright paper and y 5 above the lying one, so each probe hits paper in
    // just one of the two positions. The square paper, 1500 x 1500, counts as upright.
    EXPECT_EQ(s.At(4, 45), c.lying ? paper : kGround) << c.width << "x" << c.height;
    EXPECT_EQ(s.At(30, 5), c.lying ? kGround : paper) << c.width << "x" << c.height;
    EXPECT_EQ(s.At(12, 45), paper);
    // The picture in its own size in the middle.
    const auto picture = module_->LoadBitmap(TLabelPreview::PictureId);
    ASSERT_TRUE(picture);
    const int x0 = (60 - picture->Width()) / 2, y0 = (90 - picture->Height()) / 2;
    EXPECT_EQ(s.At(x0 + 4, y0 + 4), picture->GetPixel(4, 4));
    EXPECT_EQ(s.At(x0, y0), picture->GetPixel(0, 0));
  }
}

TEST_F(TLabelPreviewTest, TurningThePaperExchangesItsSidesOnlyWhenTheFlagChanges) {
  TLabelPreview preview(nullptr, 1379, label.get(), module_.get());
  preview.SetPaperSize(1000, 3000);
  // The starting direction is read, not assumed; setting the same flag again must leave 1000 x
  // 3000 alone, and only the opposite flag exchanges the sides.
  const bool start = preview.IsLandscape();
  preview.SetLandscape(start);
  EXPECT_EQ(preview.PaperWidth(), 1000);
  EXPECT_EQ(preview.PaperHeight(), 3000);
  preview.SetLandscape(!start);
  EXPECT_EQ(preview.PaperWidth(), 3000);
  EXPECT_EQ(preview.PaperHeight(), 1000);
  EXPECT_EQ(preview.PaperRect(60, 90).top, 15) << "lying now";
  preview.SetLandscape(start);
  EXPECT_EQ(preview.PaperWidth(), 1000);
}

TEST_F(TLabelPreviewTest, ALabelButtonShowsItsFaceAloneUntilItGetsAPicture) {
  TLabelButton button(nullptr, 227, module_.get());
  Surface face(40, 30);
  button.DrawItem(face.dc, RECT{0, 0, 40, 30});
  EXPECT_EQ(face.At(20, 15), GetSysColor(COLOR_BTNFACE));

  TBitmap source(10, 10);
  TMemoryDC sourceDC;
  sourceDC.SelectObject(source);
  sourceDC.FillRect(RECT{0, 0, 10, 10}, TBrush(RGB(255, 0, 0)));
  // The second fill covers x 0 to 4 of the red source. Stretched from 10 to 40 pixels, x 5 comes
  // from the blue half and x 35 from the red.
  sourceDC.FillRect(RECT{0, 0, 5, 10}, TBrush(RGB(0, 0, 255)));
  button.SetPicture(&sourceDC, SIZE{10, 10});
  Surface s(40, 30);
  button.DrawItem(s.dc, RECT{0, 0, 40, 30});
  // Stretched over the whole item: the left half blue, the right half red.
  EXPECT_EQ(s.At(5, 15), RGB(0, 0, 255));
  EXPECT_EQ(s.At(35, 15), RGB(255, 0, 0));
  // The source stays selected until the last drawing is done and is released before both objects
  // go.
  sourceDC.RestoreBitmap();
}

TEST_F(TLabelPreviewTest, ThePreviewButtonKeepsThePreviewOfItsFirstDrawing) {
  TLabelPreviewButton none(nullptr, nullptr, 958, module_.get());
  Surface empty(50, 50);
  none.DrawItem(empty.dc, RECT{0, 0, 50, 50});
  EXPECT_EQ(empty.At(25, 25), kGround) << "no label, nothing drawn";

  kadro::test::FillSampleLabel(*label, 0, false);  // 100 mm x 50 mm
  TLabelPreviewButton button(nullptr, label.get(), 958, module_.get());
  Surface s(100, 100);
  button.DrawItem(s.dc, RECT{0, 0, 100, 100});
  ASSERT_TRUE(button.Preview());
  EXPECT_EQ(button.Preview()->Width(), 100);
  // The label across the middle on black.
  EXPECT_EQ(s.At(50, 50), RGB(255, 255, 255));
  EXPECT_EQ(s.At(50, 5), RGB(0, 0, 0));

  // A surface of another size shows that the kept picture is stretched to the item and not made
  // anew.
  Surface larger(200, 60);
  button.DrawItem(larger.dc, RECT{0, 0, 200, 60});
  EXPECT_EQ(button.Preview()->Width(), 100) << "made once";
  EXPECT_EQ(larger.At(100, 30), RGB(255, 255, 255));
}

TEST_F(TLabelPreviewTest, TheIconButtonShowsTheProgramsLabelIcon) {
  TApplication app("test");  // the application object holds no pictures of its own
  const std::shared_ptr<const TBitmap> icon = TModule::ProgramPictures().LoadBitmap(TLabelIconButton::IconId);
  ASSERT_NE(icon, nullptr);
  TLabelIconButton button(nullptr, 935, module_.get());
  Surface s(40, 40);
  button.DrawItem(s.dc, RECT{0, 0, 40, 40});
  // Every pixel of the icon but its transparent colour shows as the icon has it.
  const COLORREF transparent = icon->GetPixel(1, 1);
  int shown = 0;
  for (int y = 0; y < icon->Height() && y < 40; ++y)
    for (int x = 0; x < icon->Width() && x < 40; ++x) {
      if (icon->GetPixel(x, y) == transparent) continue;
      EXPECT_EQ(s.At(x, y), icon->GetPixel(x, y)) << x << "," << y;
      ++shown;
    }
  // The loop skips transparent pixels, so this count proves that enough of the icon was compared.
  EXPECT_GT(shown, 50);
  EXPECT_NE(s.At(16, 2), RGB(0, 64, 192)) << "not the question mark";
}

}  // namespace
