// A symbol's human-readable line drawn from glyphs shaped before gives the very dots pango's
// layout of the line gives, whatever the font, size, alignment, colour and what lies under it;
// lines the glyphs cannot stand for (letters beyond ASCII, fonts that kern or join) stay pango's.
#include <string>
#include <vector>

#include "platform/barcode/TBarCanvas.h"
#include "tests/support/KadroFixture.h"

namespace {

struct FontCase {
  TBarFont Font;
  int PixelHeight;
};

constexpr int kWidth = 320, kHeight = 64;

// What lies under the line: a bar through its middle and a grey patch, then the line.
void Paint(TBarRasterCanvas& canvas, const std::string& text, const FontCase& f, int align, COLORREF colour) {
  canvas.Clear();
  canvas.FillRect(RECT{40, 20, 44, 60}, RGB(0, 0, 0));
  canvas.FillRect(RECT{120, 30, 170, 40}, RGB(128, 128, 128));
  // An odd width centres a line on half a dot now and then.
  const RECT box{7, 12, 7 + 287 + align, 12 + f.PixelHeight + f.PixelHeight / 3};
  canvas.DrawText(text, box, align, f.Font, f.PixelHeight, 0, colour);
}

TEST(BarGlyphTextTest, LinesFromKnownGlyphsGiveTheDotsPangoGives) {
  const std::vector<FontCase> fonts = {
      {{"DejaVu Sans", 0, 400, false}, 11}, {{"DejaVu Sans", 0, 400, false}, 23}, {{"DejaVu Sans", 0, 700, false}, 14},
      {{"DejaVu Serif", 0, 400, true}, 17}, {{"DejaVu Sans Mono", 0, 400, false}, 13},
      {{"Liberation Sans", 0, 400, false}, 16}, {{"Liberation Serif", 0, 400, false}, 19}, {{"Liberation Mono", 0, 700, true}, 12},
  };
  // Digits (a counter's line), letters that kern or join in many fonts, spaces, punctuation,
  // one character, and letters beyond ASCII.
  const std::vector<std::string> texts = {"0000417", "9876543210", "0101", "AB-12 cd", "WAVE To.", "office fi",
                                          "x",       "1 2",        "(5)/7", "\xC3\x84\xC3\x96 12"};
  const std::vector<COLORREF> colours = {RGB(0, 0, 0), RGB(200, 30, 30)};
  for (const FontCase& f : fonts) {
    SCOPED_TRACE(f.Font.Face + " " + std::to_string(f.Font.Weight) + (f.Font.Italic ? " italic " : " ") +
                 std::to_string(f.PixelHeight));
    // One canvas learns the glyphs from pango's layouts of the lines, then draws them again.
    TBarRasterCanvas warm(kWidth, kHeight);
    for (const std::string& text : texts) Paint(warm, text, f, 0, colours[0]);
    int fromGlyphs = 0;
    for (size_t i = 0; i < texts.size(); ++i)
      for (const COLORREF colour : colours) {
        SCOPED_TRACE(texts[i]);
        const int align = static_cast<int>(i % 3);
        const int before = warm.LinesFromKnownGlyphs();
        Paint(warm, texts[i], f, align, colour);
        const bool known = warm.LinesFromKnownGlyphs() > before;
        fromGlyphs += known;
        if (i + 1 == texts.size()) {
          EXPECT_FALSE(known);  // beyond ASCII: always pango's
        }
        if (i < 3) {
          EXPECT_TRUE(known);  // digits: no font here kerns them
        }
        // A canvas of its own lays the line out through pango.
        TBarRasterCanvas fresh(kWidth, kHeight);
        Paint(fresh, texts[i], f, align, colour);
        ASSERT_EQ(fresh.LinesFromKnownGlyphs(), 0);
        const std::vector<uint8_t> a = fresh.GrayBytes(), b = warm.GrayBytes();
        size_t differing = 0, inked = 0;
        for (size_t p = 0; p < a.size(); ++p) differing += a[p] != b[p], inked += a[p] < 128;
        EXPECT_EQ(differing, 0u);
        EXPECT_GT(inked, 160u);  // the bar (160 dots) and the line were drawn
      }
    EXPECT_GE(fromGlyphs, 6);
  }
}

}  // namespace
