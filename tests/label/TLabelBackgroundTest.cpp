// The background picture of a label: placed by its mode, shown in the view under the objects,
// and printed through our label printer and through a plain printer that writes PDF.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "objects/TRectangle.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "richobjects/TGraphics.h"
#include "services/ErrorReport.h"
#include "tests/printrun/PrintRunFixture.h"

#include <gtest/gtest.h>

namespace {

namespace imaging = kadro::platform::imaging;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// A picture of w x h pixels: its left half black, its right half red (or another colour).
std::string HalfBlackHalfRed(int w, int h, COLORREF right = kRed) {
  TDib dib(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) dib.SetPixel(x, y, x < w / 2 ? kBlack : right);
  const std::vector<uint8_t> png = imaging::EncodePng(dib);
  return std::string(png.begin(), png.end());
}

// The smallest rectangle holding every pixel darker than mid grey; empty when there is none.
RECT DarkBounds(const TDib& dib) {
  RECT r{dib.Width(), dib.Height(), 0, 0};
  for (int y = 0; y < dib.Height(); ++y)
    for (int x = 0; x < dib.Width(); ++x) {
      const COLORREF c = dib.GetPixel(x, y);
      if (GetRValue(c) >= 128 || GetGValue(c) >= 128 || GetBValue(c) >= 128) continue;
      r = RECT{std::min<LONG>(r.left, x), std::min<LONG>(r.top, y), std::max<LONG>(r.right, x + 1),
               std::max<LONG>(r.bottom, y + 1)};
    }
  return r.right > r.left ? r : RECT{};
}

class BackgroundTest : public PrintRunTest {
 protected:
  // An embedded background picture as a label file keeps it (a PNG), made into the picture.
  void Embed(const std::string& png, int mode, int rotation = 0, bool print = true) {
    label->BackgroundPictureHas = true;
    label->BackgroundPictureEmbedded = true;
    label->BackgroundPictureKind = 1;
    label->BackgroundPicturePng = true;
    label->BackgroundPictureData = png;
    label->BackgroundPictureMode = mode;
    label->BackgroundPictureRotation = rotation;
    label->BackgroundPictureFlag = print;
    label->RebuildBackgroundPicture(true);
  }
  // A label of 50 x 30 mm with nothing on it but a picture stretched over it.
  void BackgroundOnly(COLORREF right) {
    TLabelSettings& s = label->GetSettings();
    s.LabelSizeX = s.PaperSizeX = s.PageSizeX = 5000;
    s.LabelSizeY = s.PaperSizeY = s.PageSizeY = 3000;
    s.WebX = s.WebY = 1;
    Embed(HalfBlackHalfRed(100, 60, right), 3);
  }
  // The size of a length in label units at dpi dots per inch.
  static long Dots(long units, int dpi) { return units * dpi / 2540; }
};

TEST_F(BackgroundTest, ThePictureIsPlacedByItsMode) {
  // 254 dpi: one pixel of the picture is 0.1 mm; the label is 80 x 60 mm.
  InitDeviceScale(label->PrinterScale, 254, 254);
  label->GetSettings().LabelSizeX = 8000;
  label->GetSettings().LabelSizeY = 6000;
  struct Case {
    int mode, rotation, w, h;
    RECT rect;
    int placement;
  } cases[] = {
      {1, 0, 200, 100, {3000, 2500, 5000, 3500}, 2},       // centred at its own size
      {1, 90, 200, 100, {3500, 2000, 4500, 4000}, 2},      // turned: its sides swap
      {1, 0, 1000, 800, {-1000, -1000, 9000, 7000}, 2},    // larger than the label: beyond its corner
      {3, 0, 200, 100, {0, 0, 8000, 6000}, 0},             // stretched over the label
      {4, 0, 200, 100, {10, 1010, 7990, 4990}, 1},         // fitted, one dot inside every edge
      {4, 270, 200, 100, {2510, 10, 5490, 5990}, 1},       // fitted after a turn
      {0, 0, 200, 100, {0, 0, 2000, 1000}, -1},            // any other mode: where it was made
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.rotation << " degrees, " << c.w << " x " << c.h);
    Embed(HalfBlackHalfRed(c.w, c.h), c.mode, c.rotation);
    ASSERT_NE(label->GetBackgroundPicture(), nullptr);
    EXPECT_EQ(label->GetBackgroundPicture()->Rect, c.rect);
    EXPECT_EQ(label->BackgroundPlacement, c.placement);
  }
  // The name of the picture finds it like the name of an object.
  EXPECT_EQ(label->FindObjectByName(label->GetBackgroundPicture()->Name), label->GetBackgroundPicture());
}

TEST_F(BackgroundTest, ALinkedPictureThatCannotBeReadIsReportedAndLeftOut) {
  SilentMode = true;
  SilentError = {};
  label->BackgroundPictureHas = true;
  label->BackgroundPictureEmbedded = false;
  label->BackgroundPicturePath = InHome("gone.png");
  label->RebuildBackgroundPicture(true);
  EXPECT_EQ(label->GetBackgroundPicture(), nullptr);
  EXPECT_EQ(SilentError.ErrorID % 10000, 1064);
  EXPECT_NE(SilentError.detailedMessage.find("FileName=" + InHome("gone.png")), std::string::npos)
      << SilentError.detailedMessage;
  SilentMode = false;
  SilentError = {};

  // A readable one is shown from its file.
  const std::string png = HalfBlackHalfRed(40, 20);
  const std::string path = InHome("back.png");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(png.data(), 1, png.size(), f);
  std::fclose(f);
  label->BackgroundPicturePath = path;
  label->RebuildBackgroundPicture(true);
  ASSERT_NE(label->GetBackgroundPicture(), nullptr);
  EXPECT_EQ(label->GetBackgroundPicture()->GetDib()->Width(), 40);

  // Dropping the file links takes it into the label: it is made again without its file.
  label->ClearUnlinkedGraphics();
  EXPECT_TRUE(label->BackgroundPictureEmbedded);
  std::filesystem::remove(path);
  label->RebuildBackgroundPicture(true);
  ASSERT_NE(label->GetBackgroundPicture(), nullptr);
  EXPECT_EQ(label->GetBackgroundPicture()->GetDib()->Width(), 40);
  EXPECT_EQ(label->GetBackgroundPicture()->GetDib()->GetPixel(0, 0), kBlack);
  EXPECT_EQ(label->GetBackgroundPicture()->GetDib()->GetPixel(39, 19), kRed);
}

// The view: the picture over the label under the objects, cut at the label's edge unless the
// label leaves it uncut.
TEST_F(BackgroundTest, TheViewShowsThePictureUnderTheObjects) {
  InitDeviceScale(label->PrinterScale, 254, 254);
  TLabelSettings& s = label->GetSettings();
  s.PhysPageSizeX = s.PageSizeX = 10000;
  s.PhysPageSizeY = s.PageSizeY = 6000;
  s.LabelOffsetX = s.LabelOffsetY = 1000;
  s.LabelSizeX = 8000;
  s.LabelSizeY = 4000;
  label->DrawOrigin = POINT{100, 100};
  label->ClientSize = SIZE{640, 400};
  // Centred, 100 x 50 mm: larger than the label by 10 mm on every side.
  Embed(HalfBlackHalfRed(1000, 500), 1);
  auto* box = Place(new TRectangle(label.get(), label->NewObjectId(), 5000, 1000, 2000, 2000, false, false, false));
  box->FillStyle = 1;
  for (bool clipping : {true, false}) {
    SCOPED_TRACE(clipping ? "clipped" : "not clipped");
    label->BackgroundClipping = clipping;
    TBitmap view(label->ClientSize.cx, label->ClientSize.cy);
    {
      TWindowDC dc(view);
      const POINT o = label->GetOrigin();
      label->Painter.Paint(dc, RECT{o.x, o.y, o.x + label->ClientSize.cx, o.y + label->ClientSize.cy});
    }
    auto at = [&](int32_t x, int32_t y) {
      const POINT p = ToDevicePoint(label->ScreenScale, x, y);
      return view.GetPixel(100 + p.x, 100 + p.y);
    };
    EXPECT_EQ(at(1000, 2000), kBlack) << "the picture's left half";
    EXPECT_EQ(at(7000, 300), kRed) << "its right half";
    EXPECT_NE(at(6000, 2000), kRed) << "the box lies above it";
    // Beyond the label's right edge, inside the picture.
    EXPECT_EQ(at(8300, 2000) == kRed, !clipping);
  }
}

// Our label printer: the picture goes into the label's picture raster, the driver's page shows
// the black half over the label's left half; without its print flag nothing is printed.
TEST_F(BackgroundTest, ALabelPrinterPrintsThePicture) {
  Bind("kadro-tl203.model");  // monochrome
  label->GetPrinter().GetDevMode().WriteU16(DevModeOffset::PaperLength, 300);
  BackgroundOnly(RGB(255, 255, 255));
  const bool printed = Print(1);
  for (const auto& r : driver->Records())
    if (r.Refused) ADD_FAILURE() << r.Code << ": " << r.Reason;
  ASSERT_TRUE(printed) << lastError;
  std::optional<TDib> page = imaging::ReadImageFile(Picture(1));
  ASSERT_TRUE(page);
  const RECT ink = DarkBounds(*page);
  EXPECT_NEAR(ink.left, 0, 2);
  EXPECT_NEAR(ink.top, 0, 2);
  EXPECT_NEAR(ink.right, Dots(2500, 203), 3) << "the black half ends in the middle";
  EXPECT_NEAR(ink.bottom, Dots(3000, 203), 3);

  std::filesystem::remove(Picture(1));
  label->BackgroundPictureFlag = false;
  ASSERT_TRUE(Print(1)) << lastError;
  // A page the driver drew nothing on leaves no picture, or a white one.
  page = imaging::ReadImageFile(Picture(1));
  if (page) {
    EXPECT_EQ(DarkBounds(*page), RECT{}) << "a picture for the screen only";
  }
}

// A plain printer: the PDF page, drawn again at 100 dpi, shows the black half where the label
// stands on the page.
TEST_F(BackgroundTest, APlainPrinterPrintsThePicture) {
  if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm (poppler-utils) missing";
  MakePlainLabel();
  BackgroundOnly(kRed);
  ASSERT_TRUE(Print(1)) << lastError;
  const std::string pdf = InHome("office.pdf"), out = InHome("office-page");
  ASSERT_EQ(std::system(("pdftoppm -r 100 -png -singlefile '" + pdf + "' '" + out + "'").c_str()), 0);
  std::optional<TDib> page = imaging::ReadImageFile(out + ".png");
  ASSERT_TRUE(page);
  const RECT ink = DarkBounds(*page);
  EXPECT_NEAR(ink.right - ink.left, Dots(2500, 100), 2);
  EXPECT_NEAR(ink.bottom - ink.top, Dots(3000, 100), 2);
  // The red half beside it.
  const COLORREF beside = page->GetPixel(ink.right + Dots(1200, 100), (ink.top + ink.bottom) / 2);
  EXPECT_GT(GetRValue(beside), 200);
  EXPECT_LT(GetGValue(beside), 60);
}

}  // namespace
