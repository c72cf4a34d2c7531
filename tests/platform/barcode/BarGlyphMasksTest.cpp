// A symbol's human-readable line put into a record canvas from its glyphs' coverage, without
// cairo, gives the very grey levels cairo gives the line on a raster canvas: whatever the font and
// size, the line's place to a fraction of a dot, its colour, and what lies under it (bars, grey,
// another line's letters).
#include <string>
#include <vector>

#include "platform/barcode/TBarCanvas.h"
#include "platform/barcode/TBarRecordCanvas.h"
#include "tests/support/KadroFixture.h"

namespace {

struct FontCase {
  TBarFont Font;
  int PixelHeight;
};

constexpr int kWidth = 330, kHeight = 70;

// The same painting on either canvas: a bar and a grey block under the line, a line of eights
// the line partly covers, then the line, in a box whose width centres it on half a dot now and
// then and whose left edge moves it by a dot.
void Paint(TBarCanvas& canvas, const std::string& text, const FontCase& f, int align, int shift, COLORREF colour) {
  canvas.FillRect(RECT{40, 20, 44, 66}, RGB(0, 0, 0));
  canvas.FillRect(RECT{120, 30, 170, 40}, RGB(128, 128, 128));
  canvas.DrawText("888", RECT{150, 14, 230, 14 + f.PixelHeight + 6}, 0, f.Font, f.PixelHeight, 0, RGB(0, 0, 0));
  const RECT box{7 + shift, 12, 7 + shift + 287 + align, 12 + f.PixelHeight + f.PixelHeight / 3};
  canvas.DrawText(text, box, align, f.Font, f.PixelHeight, 0, colour);
}

TEST(BarGlyphMasksTest, LinesFromTheGlyphsCoverageGiveTheGreyCairoGives) {
  const std::vector<FontCase> fonts = {
      {{"DejaVu Sans", 0, 400, false}, 11},      {{"DejaVu Sans", 0, 400, false}, 24},   {{"DejaVu Sans", 0, 700, false}, 9},
      {{"DejaVu Serif", 0, 400, true}, 17},      {{"DejaVu Sans Mono", 0, 400, false}, 13},
      {{"Liberation Sans", 0, 400, false}, 16},  {{"Liberation Serif", 0, 700, true}, 15}, {{"Liberation Mono", 0, 700, true}, 12},
  };
  // A counter's digits; slanted and wide letters whose neighbours' edges share dots; spaces and
  // punctuation; one character.
  const std::vector<std::string> texts = {"0000417", "9876543210", "1111", "//\\\\//", "W.W.M", "jfjf", "1 2", "(5)/7", "x"};
  const std::vector<COLORREF> colours = {RGB(0, 0, 0), RGB(200, 30, 30), RGB(90, 90, 90)};
  int fromCoverage = 0, lines = 0;
  for (const FontCase& f : fonts) {
    SCOPED_TRACE(f.Font.Face + " " + std::to_string(f.Font.Weight) + (f.Font.Italic ? " italic " : " ") +
                 std::to_string(f.PixelHeight));
    for (size_t i = 0; i < texts.size(); ++i)
      for (const COLORREF colour : colours)
        for (const int shift : {0, 1}) {
          SCOPED_TRACE(texts[i] + " colour " + std::to_string(colour) + " shift " + std::to_string(shift));
          const int align = static_cast<int>(i % 3);
          TBarRasterCanvas raster(kWidth, kHeight);
          Paint(raster, texts[i], f, align, shift, colour);
          TBarRecordCanvas recorded(kWidth, kHeight);
          Paint(recorded, texts[i], f, align, shift, colour);
          fromCoverage += recorded.LinesFromCoverage();
          lines += 2;
          const std::vector<uint8_t> a = raster.GrayBytes(), b = recorded.GrayBytes();
          size_t differing = 0, inked = 0;
          for (size_t p = 0; p < a.size(); ++p) differing += a[p] != b[p], inked += a[p] < 128;
          EXPECT_EQ(differing, 0u);
          EXPECT_GT(inked, 184u);  // the bar (184 dots) and the lines were drawn
        }
  }
  // The lines of known glyphs (all but a font's first few, laid out by pango) came from coverage.
  EXPECT_GT(fromCoverage, lines * 3 / 4);
}

}  // namespace
