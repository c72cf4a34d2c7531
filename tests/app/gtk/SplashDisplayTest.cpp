// The splash on a display while the start holds the loop: what it shows must reach the screen
// without the loop's help, its picture and every status line the printer check writes.
#include "app/TSplashDialog.h"
#include "platform/framework/TModule.h"
#include "platform/utility/TBitmapButton.h"
#include "tests/platform/gtk/GtkFixture.h"

#include <set>

namespace {

class SplashDisplayTest : public kadro::test::GtkTest {
 protected:
  // The colours the screen shows over a rectangle of a window's client area, every step-th pixel.
  std::set<COLORREF> ColoursOn(const TWindow& w, const RECT& r, int step) {
    std::set<COLORREF> colours;
    const auto origin = Backend().ClientOriginOnScreen(w);
    if (!origin) return colours;
    for (LONG y = r.top; y < r.bottom; y += step)
      for (LONG x = r.left; x < r.right; x += step)
        if (auto c = Backend().ScreenPixel({origin->x + x, origin->y + y})) colours.insert(*c);
    return colours;
  }
};

TEST_F(SplashDisplayTest, ThePictureAndEachStatusLineReachTheScreenWhileTheLoopIsHeld) {
  auto program = TModule::LoadProgramModule("kadro");
  TSplashDialog splash(nullptr, 22022, program.get());
  splash.Create();
  splash.ShowWindow(SW_SHOW);
  splash.PaintNow();
  // From here on nothing runs the loop, as during the start.
  const RECT picture{0, 0, 500, 400};
  const auto shown = ColoursOn(*splash.Picture(), picture, 16);
  ASSERT_FALSE(shown.empty()) << "the splash is not on the screen";
  EXPECT_GT(shown.size(), 3u) << "the picture is not drawn";
  EXPECT_EQ(shown.count(RGB(0, 0, 0)) == 1 && shown.size() == 1, false) << "a black box";

  const RECT field{0, 0, 500, 20};
  const auto empty = ColoursOn(*splash.StatusField(), field, 2);
  splash.ShowStatus("Checking printer: ", "Shelf Printer");
  EXPECT_EQ(Backend().FieldText(*splash.StatusField()).value_or(""), "Checking printer: Shelf Printer");
  const auto written = ColoursOn(*splash.StatusField(), field, 2);
  EXPECT_GT(written.size(), empty.size()) << "the status line did not reach the screen";
  splash.Destroy();
}

}  // namespace
