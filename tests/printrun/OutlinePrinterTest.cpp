// A printer declared as following contours (a cutting plotter, an engraver) gets the outlines of
// the label's texts and shapes instead of their filled forms; any other printer the filled ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/imaging/ImageLibrary.h"
#include "printer/TKadroPrinters.h"
#include "tests/printrun/PrintRunFixture.h"

namespace {

class OutlinePrinterTest : public PrintRunTest {
 protected:
  // The office printer of the fixture, declared following contours or not, and the printer list
  // read again as the program reads it.
  void Declare(bool outline) {
    auto p = kadro::platform::FindPrinter("Office");
    ASSERT_TRUE(p);
    p->Outline = outline;
    ASSERT_EQ(kadro::platform::AddPrinter(*p), ERROR_SUCCESS);
    VerifyPrinters(nullptr, false);
    ASSERT_EQ(IsPrinterFlagged("Office"), outline);
  }
  // The one page printed, drawn again at 300 dpi.
  std::optional<TDib> PrintedPage(const std::string& name) {
    if (!Print(1)) return std::nullopt;
    const std::string out = InHome(name);
    if (std::system(("pdftoppm -r 300 -png -singlefile '" + Port() + "' '" + out + "'").c_str()) != 0) return std::nullopt;
    return kadro::platform::imaging::ReadImageFile(out + ".png");
  }
  static bool Dark(const TDib& page, int x, int y) {
    const COLORREF c = page.GetPixel(x, y);
    return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
  }
  // Where the label stands on the page: the top-left corner of its frame, the first dark dot.
  static POINT FrameCorner(const TDib& page) {
    POINT corner{page.Width(), page.Height()};
    for (int y = 0; y < page.Height(); ++y)
      for (int x = 0; x < page.Width(); ++x)
        if (Dark(page, x, y)) {
          corner.x = std::min<LONG>(corner.x, x);
          corner.y = std::min<LONG>(corner.y, y);
        }
    return corner;
  }
  // Dark dots within a label rectangle (0.01 mm) of a 300 dpi page whose frame (at 1 mm from
  // the label's corner) has its corner at `frame`.
  static int DarkIn(const TDib& page, POINT frame, const RECT& r) {
    const int dx = frame.x - 100 * 300 / 2540, dy = frame.y - 100 * 300 / 2540;
    int dark = 0;
    for (int y = r.top * 300 / 2540 + dy; y < r.bottom * 300 / 2540 + dy && y < page.Height(); ++y)
      for (int x = r.left * 300 / 2540 + dx; x < r.right * 300 / 2540 + dx && x < page.Width(); ++x)
        if (x >= 0 && y >= 0 && Dark(page, x, y)) ++dark;
    return dark;
  }
};

TEST_F(OutlinePrinterTest, TextsAndShapesPrintAsTheirOutlines) {
  if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm (poppler-utils) missing";
  MakeLabel("", 1, 1, true);
  // A frame 1.5 mm thick and a large greeting beside the barcode, whose strokes are wide enough
  // to be hollow.
  frame->ThicknessX = frame->ThicknessY = 150;
  greeting->Rect = RECT{2200, 1100, 4800, 2700};
  greeting->PtSizeY = 360;
  greeting->RecalcContents();
  greeting->PrepareRendering(false);
  greeting->RecalcLayout();
  label->UpdateObjects();
  // The middle of the frame's left edge, and the contour lines along it.
  const RECT band{100 + 50, 1000, 100 + 100, 2000};
  struct Case {
    bool outline;
    const char* name;
  };
  int filledText = 0;
  for (const Case c : {Case{false, "filled"}, Case{true, "outline"}}) {
    SCOPED_TRACE(c.name);
    Declare(c.outline);
    std::filesystem::remove(Port());
    const std::optional<TDib> page = PrintedPage(c.name);
    ASSERT_TRUE(page) << "no page printed";
    const POINT corner = FrameCorner(*page);
    ASSERT_LT(corner.x, page->Width()) << "nothing printed";
    const int edgeMiddle = DarkIn(*page, corner, band);
    const int outer = DarkIn(*page, corner, RECT{90, 1000, 130, 2000});
    const int textDots = DarkIn(*page, corner, greeting->Rect);
    const int bandDots = (band.right - band.left) * 300 / 2540 * ((band.bottom - band.top) * 300 / 2540);
    EXPECT_GT(outer, 0) << "the frame's outer edge";
    EXPECT_GT(textDots, 50) << "the greeting";
    if (!c.outline) {
      EXPECT_GT(edgeMiddle, bandDots * 9 / 10) << "a filled frame is solid across its edge";
      filledText = textDots;
    } else {
      EXPECT_LT(edgeMiddle, bandDots / 10) << "between its two contours the frame stays open";
      EXPECT_LT(textDots, filledText * 3 / 4) << "the letters are drawn round, not filled";
    }
  }
}

}  // namespace
