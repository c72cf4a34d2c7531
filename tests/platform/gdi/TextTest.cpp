// Text metrics and output on device contexts of several resolutions, in the tests' pinned fonts.
#include "platform/gdi/TDC.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 12-point font as a device of the given resolution asks for it.
TFont Points(const char* face, int points, int dpi, int weight = FW_NORMAL) {
  // A negative height asks for the em size rather than the cell height. At 203 dpi, 12 points are
  // 33.8 pixels, so the font is asked for with -34.
  return TFont(face, -int(std::lround(points * dpi / 72.0)), 0, 0, 0, weight);
}

// Each advance is rounded to whole pixels before the sum. At 96 dpi the em is 16 pixels, giving 12
// + 9 + 4 + 4 + 9 = 38, where the unrounded sum would be about 36.5. The ascent 14.5 rounds to 14
// and the descent 3.4 to 3, hence the height 17.
struct DpiCase {
  int dpi;
  LONG helloWidth;  // "Hello" in Liberation Sans 12 pt: H 1479, e 1139, l 455, o 1139 of 2048 units
  LONG height;      // win ascent 1854 + descent 434 of 2048, each rounded
  LONG ascent;
};

// Joins the common fixture with the parameter source, so the test body runs once for each
// resolution with a fresh fixture.
class TextAtDpiTest : public kadro::test::KadroTest, public ::testing::WithParamInterface<DpiCase> {};

TEST_P(TextAtDpiTest, ExtentOfAKnownStringInThePinnedFont) {
  const DpiCase c = GetParam();
  // The device is only 100 pixels wide while "Hello" takes 114 at 300 dpi, so measuring must not
  // depend on the size of the page.
  TRecordingDC dc(TDeviceCaps::Printer(100, 100, c.dpi, c.dpi));
  dc.SelectObject(Points("Arial", 12, c.dpi));  // Arial falls back to its metric twin
  EXPECT_EQ(dc.GetTextFace(), "Liberation Sans");
  SIZE s;
  ASSERT_TRUE(dc.GetTextExtentPoint("Hello", s));
  EXPECT_EQ(s.cx, c.helloWidth);
  EXPECT_EQ(s.cy, c.height);
  SIZE w;
  ASSERT_TRUE(dc.GetTextExtentPointW(u"Hello", w));
  EXPECT_EQ(w, s);
  TEXTMETRIC tm;
  ASSERT_TRUE(dc.GetTextMetrics(tm));
  EXPECT_EQ(tm.tmHeight, c.height);
  EXPECT_EQ(tm.tmAscent, c.ascent);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  // Internal leading is the part of the height beyond the em: 17 - 16 = 1 at 96 dpi and 56 - 50 =
  // 6 at 300 dpi.
  EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - std::lround(12 * c.dpi / 72.0));
  EXPECT_EQ(tm.tmDigitizedAspectY, c.dpi);
  EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
  EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);  // set means variable pitch
}

// The three resolutions give em sizes of 16, 34 and 50 pixels, so rounding goes up in some glyphs
// and down in others.
INSTANTIATE_TEST_SUITE_P(Resolutions, TextAtDpiTest,
                         ::testing::Values(DpiCase{96, 38, 17, 14}, DpiCase{203, 79, 38, 31}, DpiCase{300, 114, 56, 45}));

class TextTest : public kadro::test::KadroTest {};

TEST_F(TextTest, WidthsAbcAndFitAgreeWithTheExtent) {
  TRecordingDC dc(TDeviceCaps::Printer(100, 100, 300, 300));
  dc.SelectObject(Points("Liberation Sans", 12, 300));
  // Both ends of the range count, so 'H' to 'L' fills five entries, and codes 0 to 255 below need
  // 256.
  INT widths[5];
  ASSERT_TRUE(dc.GetCharWidth('H', 'L', widths));
  EXPECT_EQ(widths[0], 36);  // 'H' 1479 * 50 / 2048
  ABC abc[256];
  ASSERT_TRUE(dc.GetCharABCWidths(0, 255, abc));
  for (int c : {int('H'), int('e'), int('W'), int('j'), int(' '), 0xE9}) {
    INT w;
    dc.GetCharWidth(UINT(c), UINT(c), &w);
    // The lead, the black width and the trail must add up to the advance. The middle part is cast
    // first so that a negative lead or trail is added as a signed number.
    EXPECT_EQ(abc[c].abcA + INT(abc[c].abcB) + abc[c].abcC, w) << c;
  }
  EXPECT_LT(abc['j'].abcA, 0);  // the hook of j reaches back under the letter before it
  INT eacute;
  // Code 0xE9 is the same letter in Windows-1252 and in Unicode, so the byte and wide calls must
  // agree on it.
  dc.GetCharWidthW(0xE9, 0xE9, &eacute);
  EXPECT_EQ(INT(abc[0xE9].abcA + abc[0xE9].abcB + abc[0xE9].abcC), eacute);
  INT euro[2];
  dc.GetCharWidth(0x80, 0x80, euro);  // code 0x80 of Windows-1252 is the euro sign
  dc.GetCharWidthW(0x20AC, 0x20AC, euro + 1);
  EXPECT_EQ(euro[0], euro[1]);

  SIZE whole;
  dc.GetTextExtentPoint("Hello world", whole);
  int fit = 0;
  INT dx[11];
  SIZE s;
  // The limit equals the width of "Hello" exactly, which shows that text reaching the limit still
  // fits. The limit affects only the fit count: the running widths cover all 11 characters and the
  // size is that of the whole string.
  ASSERT_TRUE(dc.GetTextExtentExPoint("Hello world", 114, &fit, dx, s));
  EXPECT_EQ(fit, 5);  // "Hello" is 114 wide
  EXPECT_EQ(dx[4], 114);
  EXPECT_EQ(dx[10], whole.cx);
  EXPECT_EQ(s, whole);
}

TEST_F(TextTest, CharacterExtraAndJustificationWidenTheExtent) {
  TRecordingDC dc(TDeviceCaps::Printer(100, 100, 96, 96));
  dc.SelectObject(Points("Liberation Sans", 12, 96));
  SIZE plain, spaced, justified;
  dc.GetTextExtentPoint("a b c", plain);
  dc.SetTextCharacterExtra(2);
  dc.GetTextExtentPoint("a b c", spaced);
  // The extra goes after each of the five characters, the last one included: 5 * 2 = 10.
  EXPECT_EQ(spaced.cx, plain.cx + 10);
  dc.SetTextCharacterExtra(0);
  // Spreads 7 pixels over the two spaces. They do not divide evenly, so this also checks that the
  // remainder is not lost. The character extra is cleared first to keep the two effects apart.
  dc.SetTextJustification(7, 2);
  dc.GetTextExtentPoint("a b c", justified);
  EXPECT_EQ(justified.cx, plain.cx + 7);
}

TEST_F(TextTest, MappingModeTurnsMetricsIntoLogicalUnits) {
  TRecordingDC dc(TDeviceCaps::Printer(100, 100, 300, 300));
  // The mode comes first because the window and viewport extents count only in a scalable mode.
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(2, 2);
  dc.SetViewportExt(1, 1);  // two logical units per pixel
  // 100 logical units are 50 pixels, the em of the 300 dpi case. Its 114 x 56 pixels come back
  // doubled, as 228 x 112.
  dc.SelectObject(TFont("Liberation Sans", -100));
  SIZE s;
  dc.GetTextExtentPoint("Hello", s);
  EXPECT_EQ(s.cx, 228);
  EXPECT_EQ(s.cy, 112);
}

TEST_F(TextTest, MissingFaceFallsBackAndBoldSelectsTheBoldFace) {
  TRecordingDC dc;
  dc.SelectObject(TFont("No Such Face 123", -16));
  EXPECT_EQ(dc.GetTextFace(), "Liberation Sans");
  dc.SelectObject(TFont("DejaVu Sans Mono", -16));
  TEXTMETRIC tm;
  dc.GetTextMetrics(tm);
  // A clear bit means fixed pitch, as this monospaced face must report.
  EXPECT_FALSE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
  SIZE narrow, bold;
  dc.SelectObject(TFont("Liberation Sans", -16));
  dc.GetTextExtentPoint("Wide words", narrow);
  dc.SelectObject(TFont("Liberation Sans", -16, 0, 0, 0, FW_BOLD));
  dc.GetTextExtentPoint("Wide words", bold);
  EXPECT_GT(bold.cx, narrow.cx);
  // A width asks for a horizontally scaled font: its average width becomes the width asked.
  dc.SelectObject(TFont("Liberation Sans", -16, 20));
  dc.GetTextMetrics(tm);
  EXPECT_EQ(tm.tmAveCharWidth, 20);
  SIZE wide;
  dc.GetTextExtentPoint("Wide words", wide);
  // The requested height is the same for both fonts, so the growth comes from the horizontal
  // scaling alone.
  EXPECT_GT(wide.cx, narrow.cx * 2);
}

TEST_F(TextTest, FontEnumerationListsThePinnedFamiliesAsTrueType) {
  TRecordingDC dc;
  std::vector<std::string> faces;
  dc.EnumFontFamilies(nullptr, [&](const LOGFONT& lf, const TEXTMETRIC&, int type) {
    EXPECT_TRUE(type & TRUETYPE_FONTTYPE) << lf.lfFaceName;
    faces.push_back(lf.lfFaceName);
    return true;
  });
  EXPECT_NE(std::find(faces.begin(), faces.end(), "Liberation Sans"), faces.end());
  EXPECT_NE(std::find(faces.begin(), faces.end(), "DejaVu Sans"), faces.end());
  EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end()));
  int styles = 0;
  // With a family name the callback gets the styles of that family. It answers true on the first
  // call and false on the second, so a count of 2 shows that a second style exists and that
  // nothing follows it.
  dc.EnumFontFamilies("Liberation Sans", [&](const LOGFONT&, const TEXTMETRIC&, int) { return ++styles < 2; });
  EXPECT_EQ(styles, 2);  // stopped by the callback
}

TEST_F(TextTest, ExtTextOutDrawsInsideItsCellAndHonoursOpaqueAndClipRects) {
  TMemoryDC dc;
  TBitmap bmp(200, 60);
  bmp.Fill(RGB(255, 255, 255));
  dc.SelectObject(bmp);
  dc.SelectObject(TFont("Liberation Sans", -40));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0, 0, 0));
  dc.ExtTextOut(10, 5, 0, nullptr, "II");
  // Counts pure black pixels in a rectangle whose right and bottom edges are left out. Other
  // shades are not counted, which is why the tests for ink use loose minimums while those for
  // empty areas demand zero.
  auto blackIn = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += bmp.GetPixel(x, y) == RGB(0, 0, 0);
    return n;
  };
  TEXTMETRIC tm;
  dc.GetTextMetrics(tm);
  SIZE ext = dc.GetTextExtent("II");
  EXPECT_GT(blackIn(10, 5, 10 + ext.cx, 5 + tm.tmHeight), 100);
  // The three strips lie above, left and right of the text cell.
  EXPECT_EQ(blackIn(0, 0, 200, 5) + blackIn(0, 0, 10, 60) + blackIn(10 + ext.cx, 0, 200, 60), 0);

  // Opaque rectangle in the background colour, text clipped to it.
  bmp.Fill(RGB(255, 255, 255));
  dc.SetBkColor(RGB(255, 0, 0));
  const RECT r{100, 10, 120, 50};
  // The text starts at y = 5, above the rectangle, and runs beyond its right side, so the clip has
  // to work on both edges. The rectangle is filled even though the background mode is still
  // transparent.
  dc.ExtTextOut(100, 5, ETO_OPAQUE | ETO_CLIPPED, &r, "WWWW");
  EXPECT_EQ(bmp.GetPixel(101, 11), RGB(255, 0, 0));
  EXPECT_EQ(bmp.GetPixel(125, 30), RGB(255, 255, 255));
  EXPECT_GT(blackIn(100, 10, 120, 50), 20);
  EXPECT_EQ(blackIn(120, 0, 200, 60) + blackIn(100, 0, 120, 10), 0);

  // Position arrays place each character: a large gap leaves white between them.
  bmp.Fill(RGB(255, 255, 255));
  // The first entry puts the second letter at 10 + 80 = 90, so columns 30 to 87 must stay white.
  // The last entry has no letter after it to move.
  const INT dx[] = {80, 10};
  dc.ExtTextOut(10, 5, 0, nullptr, "II", dx);
  EXPECT_GT(blackIn(10, 5, 30, 50), 20);
  EXPECT_EQ(blackIn(30, 0, 88, 60), 0);
  EXPECT_GT(blackIn(88, 5, 110, 50), 20);
}

TEST_F(TextTest, AlignmentMovesTheReferencePoint) {
  TMemoryDC dc;
  TBitmap bmp(300, 100);
  dc.SelectObject(bmp);
  dc.SelectObject(TFont("Liberation Sans", -40));
  dc.SetBkMode(OPAQUE);
  dc.SetBkColor(RGB(255, 0, 0));  // the opaque background shows the text cell exactly
  const SIZE ext = dc.GetTextExtent("Mm");
  TEXTMETRIC tm;
  dc.GetTextMetrics(tm);
  // The given point becomes the lower right corner of the cell, which then covers columns 200 -
  // ext.cx to 199 and rows 90 - tm.tmHeight to 89. Two opposite corners are checked inside, then
  // one pixel beyond each of the four sides.
  dc.SetTextAlign(TA_RIGHT | TA_BOTTOM);
  dc.ExtTextOut(200, 90, 0, nullptr, "Mm");
  EXPECT_EQ(bmp.GetPixel(200 - ext.cx, 89), RGB(255, 0, 0));
  EXPECT_EQ(bmp.GetPixel(199, 90 - tm.tmHeight), RGB(255, 0, 0));
  EXPECT_NE(bmp.GetPixel(200, 80), RGB(255, 0, 0));
  EXPECT_NE(bmp.GetPixel(199, 90), RGB(255, 0, 0));
  EXPECT_NE(bmp.GetPixel(199 - ext.cx, 80), RGB(255, 0, 0));
  EXPECT_NE(bmp.GetPixel(199, 89 - tm.tmHeight), RGB(255, 0, 0));
}

TEST_F(TextTest, CharacterPlacementReordersRightToLeftText) {
  TRecordingDC dc;
  dc.SelectObject(TFont("DejaVu Sans", -20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, HEBREW_CHARSET));
  EXPECT_TRUE(dc.GetFontLanguageInfo() & GCP_REORDER);
  dc.SetTextAlign(TA_RTLREADING);
  const std::u16string text = u"\u05D0\u05D1\u05D2 12";  // three Hebrew letters, a space, digits
  std::vector<UINT> order(text.size());
  std::vector<INT> dx(text.size());
  std::vector<char16_t> out(text.size() + 1);
  GCP_RESULTS r;
  r.lpOrder = order.data();
  r.lpDx = dx.data();
  r.lpOutString = out.data();
  // Goes in as the room in the arrays and comes back as the number of characters placed.
  r.nGlyphs = UINT(text.size());
  const DWORD size = dc.GetCharacterPlacementW(text, 0, r, GCP_REORDER);
  ASSERT_NE(size, 0u);
  EXPECT_EQ(r.nGlyphs, text.size());
  // Displayed from the left: the digits, the space, then the letters last to first.
  EXPECT_EQ(std::u16string(out.data(), r.nGlyphs), u"12 \u05D2\u05D1\u05D0");
  // The order array maps a position in the text to its place on the line: the first letter goes to
  // place 5, the far right, and the digit 1, at text position 4, goes to place 0.
  EXPECT_EQ(order[0], 5u);
  EXPECT_EQ(order[2], 3u);
  EXPECT_EQ(order[4], 0u);
  int sum = 0;
  for (UINT i = 0; i < r.nGlyphs; ++i) sum += dx[i];
  // The low word of the result is the total width, so it must equal the sum of the single
  // advances.
  EXPECT_EQ(LONG(LOWORD(size)), sum);
}

TEST_F(TextTest, ArabicShapingGivesPresentationForms) {
  TRecordingDC dc;
  dc.SelectObject(TFont("DejaVu Sans", -20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, ARABIC_CHARSET));
  const std::u16string text = u"\u0628\u0628\u0628";  // beh beh beh: initial, medial, final forms
  std::vector<char16_t> out(text.size() + 1);
  GCP_RESULTS r;
  r.lpOutString = out.data();
  r.nGlyphs = UINT(text.size());
  // Both flags are needed: one puts the letters in display order, the other replaces the base
  // letter by its joined forms. The order and width arrays are left unset, as only the string is
  // wanted.
  ASSERT_NE(dc.GetCharacterPlacementW(text, 0, r, GCP_REORDER | GCP_GLYPHSHAPE), 0u);
  ASSERT_EQ(r.nGlyphs, 3u);
  // In display order (left to right): final, medial, initial.
  EXPECT_EQ(std::u16string(out.data(), 3), u"\uFE90\uFE92\uFE91");
}

}  // namespace

namespace {

TEST_F(TextTest, TheNewerEnumerationGivesEachFaceOncePerScriptItCovers) {
  TRecordingDC dc;
  LOGFONT all{};
  // With no face name and this character set, the listing covers all faces in each of their
  // character sets.
  all.lfCharSet = DEFAULT_CHARSET;
  std::vector<std::pair<std::string, int>> dejaVu;
  dc.EnumFontFamiliesEx(all, [&](const ENUMLOGFONTEX& f, const TEXTMETRIC& tm, int type) {
    EXPECT_EQ(tm.tmCharSet, f.elfLogFont.lfCharSet);
    if (std::string(f.elfLogFont.lfFaceName) == "DejaVu Sans") {
      EXPECT_TRUE(type & TRUETYPE_FONTTYPE);
      dejaVu.emplace_back(f.elfScript, f.elfLogFont.lfCharSet);
    }
    return true;
  });
  const std::vector<std::pair<std::string, int>> expected = {
      {"Western", ANSI_CHARSET}, {"Greek", GREEK_CHARSET}, {"Cyrillic", RUSSIAN_CHARSET}};
  // Only these three entries are required, so further scripts reported for the face do not fail
  // the test.
  for (const auto& script : expected)
    EXPECT_NE(std::find(dejaVu.begin(), dejaVu.end(), script), dejaVu.end()) << script.first;

  // One face and one set: only that entry, and a callback answering false stops.
  LOGFONT greek{};
  std::snprintf(greek.lfFaceName, LF_FACESIZE, "DejaVu Sans");
  greek.lfCharSet = GREEK_CHARSET;
  int calls = 0;
  // The enumeration returns the callback's last answer, so stopping at once gives 0, and the
  // single call shows that nothing came after it.
  EXPECT_EQ(dc.EnumFontFamiliesEx(greek, [&](const ENUMLOGFONTEX& f, const TEXTMETRIC&, int) {
    ++calls;
    EXPECT_STREQ(f.elfScript, "Greek");
    return false;
  }), 0);
  EXPECT_EQ(calls, 1);
}

}  // namespace
