// Pictures and cursors of a resource module: PNG files named in the module's picture list, a
// cursor with its hot spot, and the cursor a window shows when the pointer comes over it.
#include "platform/framework/TCursor.h"
#include "platform/framework/TModule.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "tests/platform/framework/FrameworkFixture.h"

namespace {

using kadro::platform::ResourceModule;

class PictureResourceTest : public FrameworkTest {
 protected:
  // A module folder with a 3x2 picture (each pixel its own colour) in two files.
  std::unique_ptr<TModule> MakeModule(const std::string& list) {
    const std::string folder = InHome("module");
    WriteFile(folder + "/strings.txt", "1 = x\n");
    TDib dib(3, 2, 24);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) dib.SetPixel(x, y, Colour(x, y));
    const std::vector<uint8_t> png = kadro::platform::imaging::EncodePng(dib);
    WriteFile(folder + "/tool.png", std::string(png.begin(), png.end()));
    WriteFile(folder + "/pen.png", std::string(png.begin(), png.end()));
    WriteFile(folder + "/broken.png", std::string(png.begin(), png.begin() + 20));
    WriteFile(InHome("outside.png"), std::string(png.begin(), png.end()));
    WriteFile(folder + "/pictures.txt", list);
    return std::make_unique<TModule>("test", std::make_shared<ResourceModule>(ResourceModule::FromFolder(folder, "TST")));
  }
  static COLORREF Colour(int x, int y) { return RGB(40 + 60 * x, 100 * y, 7); }
};

TEST_F(PictureResourceTest, PicturesAndCursorsComeFromTheModulesPngFiles) {
  auto module = MakeModule(
      "# pictures of the test module\n"
      "300 BITMAP tool.png\n"
      "310 CURSOR pen.png 2 1   # the pen's tip\n"
      "311 CURSOR pen.png 9 -4\n"
      "320 BITMAP broken.png\n"
      "321 BITMAP ../outside.png\n"
      "322 ICON tool.png\n");
  auto bitmap = module->LoadBitmap(300);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_EQ(bitmap->Width(), 3);
  ASSERT_EQ(bitmap->Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(bitmap->GetPixel(x, y), Colour(x, y)) << x << "," << y;
  // Loading again gives the same picture, not a new copy.
  EXPECT_EQ(module->LoadBitmap(300), bitmap);

  auto pen = module->LoadCursor(310);
  ASSERT_TRUE(pen.has_value());
  ASSERT_NE(pen->Picture(), nullptr);
  EXPECT_EQ(pen->Picture()->GetPixel(2, 1), Colour(2, 1));
  EXPECT_EQ(pen->HotSpot(), (POINT{2, 1}));
  // A hot spot off the picture is kept on its edge.
  EXPECT_EQ(module->LoadCursor(311)->HotSpot(), (POINT{2, 0}));
  EXPECT_EQ(module->LoadCursor(IDC_CROSS)->StandardId(), IDC_CROSS);

  // Not there: an unknown id, the wrong kind, a file that is no picture, a file outside the
  // module's folder, a kind the list does not know.
  EXPECT_EQ(module->LoadBitmap(999), nullptr);
  EXPECT_FALSE(module->LoadCursor(300).has_value());
  EXPECT_EQ(module->LoadBitmap(310), nullptr);
  EXPECT_EQ(module->LoadBitmap(320), nullptr);
  EXPECT_EQ(module->LoadBitmap(321), nullptr);
  EXPECT_EQ(module->LoadBitmap(322), nullptr);
  EXPECT_EQ(TModule("bare").LoadBitmap(300), nullptr);
}

TEST_F(PictureResourceTest, TheWindowUnderThePointerShowsItsCursorOrItsParents) {
  auto module = MakeModule("310 CURSOR pen.png 2 1\n");
  TApplication app{"test"};
  TWindow top(nullptr, "top");
  top.Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  top.Attr.W = 300, top.Attr.H = 200;
  auto* penArea = new TWindow(&top, "pen area");
  penArea->Attr.Style = WS_CHILD | WS_VISIBLE;
  penArea->Attr.W = 100, penArea->Attr.H = 100;
  auto* inner = new TWindow(penArea, "inner");
  inner->Attr.Style = WS_CHILD | WS_VISIBLE;
  inner->Attr.X = 10, inner->Attr.Y = 10, inner->Attr.W = 20, inner->Attr.H = 20;
  top.Create();
  ASSERT_TRUE(penArea->SetCursor(module.get(), 310));
  EXPECT_FALSE(penArea->SetCursor(module.get(), 999));
  ASSERT_TRUE(top.SetCursor(nullptr, IDC_IBEAM));

  struct TCase {
    POINT at;
    const TBitmap* picture;
    unsigned standard;
  };
  const TBitmap* pen = module->LoadCursor(310)->Picture();
  for (const TCase& c : {TCase{{50, 50}, pen, IDC_ARROW}, TCase{{15, 15}, pen, IDC_ARROW},
                         TCase{{200, 150}, nullptr, IDC_IBEAM}}) {
    TCursor::Set(TCursor(IDC_WAIT));
    kadro::platform::PostMouse(top, WM_MOUSEMOVE, c.at, 0);
    app.PumpWaitingMessages();
    EXPECT_EQ(TCursor::Current().Picture(), c.picture) << c.at.x << "," << c.at.y;
    EXPECT_EQ(TCursor::Current().StandardId(), c.standard) << c.at.x << "," << c.at.y;
  }
  EXPECT_EQ(TCursor::Current().HotSpot(), (POINT{}));
}

}  // namespace
