// The product's pictures on a display: the splash window a start shows and the About box carry
// the pictures the program ships (a blue ground with a white label on it), not an empty face.
#include "app/TSplashDialog.h"
#include "app/kadroAboutDlg.h"
#include "platform/framework/TModule.h"
#include "platform/utility/TBitmapButton.h"
#include "services/TDeskTop.h"
#include "tests/platform/gtk/GtkFixture.h"

namespace {

class ProductPicturesDisplayTest : public kadro::test::GtkTest {
 protected:
  // The colour the screen shows at a point of a window's client area.
  COLORREF At(const TWindow& w, int x, int y) {
    const auto origin = Backend().ClientOriginOnScreen(w);
    if (!origin) return CLR_INVALID;
    return Backend().ScreenPixel(POINT{origin->x + x, origin->y + y}).value_or(CLR_INVALID);
  }
  static bool Blue(COLORREF c) { return c != CLR_INVALID && GetBValue(c) > GetRValue(c) + 60; }
  static bool White(COLORREF c) { return c != CLR_INVALID && GetRValue(c) > 240 && GetGValue(c) > 240 && GetBValue(c) > 240; }
};

TEST_F(ProductPicturesDisplayTest, TheSplashAndTheAboutBoxShowTheProductPicture) {
  // The splash, from the program's own module, as a start makes it.
  auto program = TModule::LoadProgramModule("kadro");
  TSplashDialog splash(nullptr, 22022, program.get());
  ASSERT_TRUE(splash.Create());
  splash.ShowWindow(SW_SHOW);
  splash.UpdateWindow();
  TBitmapButton& picture = *splash.Picture();
  // The ground above the label and the label's paper under its barcode.
  ASSERT_TRUE(WaitFor([&] { return Blue(At(picture, 250, 20)); }, 5000)) << std::hex << At(picture, 250, 20);
  EXPECT_TRUE(White(At(picture, 120, 275))) << std::hex << At(picture, 120, 275);
  splash.Destroy();

  // The About box, from the language module, writes its texts under the picture's art.
  auto language = TModule::LoadLanguageModule("RESENG.DLL");
  DeskTop.DialogFontFace = "DejaVu Sans";
  kadroAboutDlg about(nullptr, language.get());
  ASSERT_TRUE(about.Create());
  about.ShowWindow(SW_SHOW);
  ASSERT_TRUE(WaitFor([&] { return Blue(At(about.Picture(), 250, 20)); }, 5000)) << std::hex << At(about.Picture(), 250, 20);
  EXPECT_TRUE(White(At(about.Picture(), 120, 275)));
  about.Destroy();
}

}  // namespace
