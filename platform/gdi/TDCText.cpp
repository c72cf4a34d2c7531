// Text on a device context: fonts realised at the device's resolution, integer advances from the
// font's design units, ExtTextOut with position arrays, opaque and clipped rectangles.
#include "platform/core/CairoTextLock.h"
#include "platform/core/TextConv.h"
#include "platform/gdi/FontEngine.h"
#include "platform/gdi/TDC.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <mutex>

using kadro::platform::gdi::RealizedFont;

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the other bytes are Latin-1.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                  0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                  0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Gives the Windows code page whose bytes a font of this character set shows. Sets not listed
// here, DEFAULT_CHARSET among them, count as Western 1252.
unsigned CodePageOfCharset(BYTE cs) {
  switch (cs) {
    case EASTEUROPE_CHARSET: return 1250;
    case RUSSIAN_CHARSET: return 1251;
    case GREEK_CHARSET: return 1253;
    case TURKISH_CHARSET: return 1254;
    case HEBREW_CHARSET: return 1255;
    case ARABIC_CHARSET: return 1256;
    case BALTIC_CHARSET: return 1257;
    case VIETNAMESE_CHARSET: return 1258;
    case THAI_CHARSET: return 874;
    default: return 1252;
  }
}

// Joins surrogate pairs so that each element is one code point: 0xD83D 0xDE00 becomes 0x10000 +
// 0xF400 + 0x200 = 0x1F600. A surrogate without its partner passes through unchanged.
std::u32string ToU32(std::u16string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    out.push_back(c);
  }
  return out;
}

// Puts the font's face on cr at its em size, turned by the text's angle (radians, counter-clockwise).
void UseFont(cairo_t* cr, const RealizedFont& font, double angle) {
  cairo_set_font_face(cr, font.face->cairoFace);
  cairo_matrix_t fm;
  cairo_matrix_init_scale(&fm, font.emX, font.emY);
  cairo_matrix_t rot;
  cairo_matrix_init_rotate(&rot, -angle);
  // The scaling acts first and the turn second. The other way round, a font with different emX and
  // emY would be slanted as well as turned. The angle is negated because y grows downwards on the
  // device.
  cairo_matrix_multiply(&fm, &fm, &rot);
  cairo_set_font_matrix(cr, &fm);
}

}  // namespace

std::shared_ptr<const RealizedFont> TDC::Font() const {
  LOGFONT lf = st_.font.GetObject();
  // Heights and widths are logical units; the font is realised in device pixels.
  lf.lfHeight = LONG(std::lround(lf.lfHeight * ScaleY()));
  lf.lfWidth = LONG(std::lround(lf.lfWidth * ScaleX()));
  // A height of 0 asks for a default size, so a small font that rounds to 0 is held at one pixel.
  // At a scale of 0.1, -3 becomes -0.3, rounds to 0 and is set to -1. The sign is kept because it
  // tells em height from cell height.
  if (st_.font.GetObject().lfHeight != 0 && lf.lfHeight == 0) lf.lfHeight = st_.font.GetObject().lfHeight < 0 ? -1 : 1;
  return kadro::platform::gdi::Realize(lf, caps_.dpiX, caps_.dpiY);
}

// Turns a single-byte code into the character it stands for in the font's character set. Under
// RUSSIAN_CHARSET, 0xE0 goes through code page 1251 and gives U+0430. Codes above 0xFF, ASCII and
// symbol fonts need no mapping, and a byte that cannot be converted is returned as it is.
char32_t TDC::CharFromCode(UINT code) const {
  if (code > 0xFF) return code;
  const BYTE cs = st_.font.GetObject().lfCharSet;
  if (cs == SYMBOL_CHARSET) return code;
  const unsigned cp = CodePageOfCharset(cs);
  if (code < 0x80) return code;
  if (cp == 1252) return code < 0xA0 ? kCp1252High[code - 0x80] : code;
  const char byte = char(code);
  auto utf8 = kadro::platform::ConvertEncoding(std::string_view(&byte, 1), kadro::platform::CodePageName(cp), "UTF-8");
  if (!utf8 || utf8->empty()) return code;
  const std::u16string w = kadro::platform::Utf8ToUtf16(*utf8);
  return w.empty() ? char32_t(code) : char32_t(w[0]);
}

// Narrow strings are read as UTF-8 whatever the font's character set is; only the single codes
// given to CharFromCode go through a code page.
std::u32string TDC::CodesFromNarrow(std::string_view text) const {
  return ToU32(kadro::platform::Utf8ToUtf16(text));
}

bool TDC::GetTextMetrics(TEXTMETRIC& tm) const {
  tm = Font()->tm;
  const double sx = ScaleX(), sy = ScaleY();
  // The realised metrics are in device pixels and are converted back to logical units. Each field
  // is rounded by itself, so the parts need not add up: at a scale of 2, ascent 7, descent 3 and
  // height 10 become 4, 2 and 5.
  if (sx != 1 || sy != 1) {
    auto ly = [&](LONG v) { return LONG(std::lround(v / sy)); };
    auto lx = [&](LONG v) { return LONG(std::lround(v / sx)); };
    tm.tmHeight = ly(tm.tmHeight), tm.tmAscent = ly(tm.tmAscent), tm.tmDescent = ly(tm.tmDescent);
    tm.tmInternalLeading = ly(tm.tmInternalLeading), tm.tmExternalLeading = ly(tm.tmExternalLeading);
    tm.tmAveCharWidth = lx(tm.tmAveCharWidth), tm.tmMaxCharWidth = lx(tm.tmMaxCharWidth);
  }
  return true;
}

std::string TDC::GetTextFace() const { return Font()->face->family; }

// Adds up advances in device pixels and converts the running total, not each advance, to logical
// units, so rounding errors do not pile up. dx therefore receives the extent from the start of the
// text up to and including each character. An empty text has width 0 but still the font's height.
bool TDC::TextExtent(const std::u32string& text, int maxExtent, int* fit, INT* dx, SIZE& size) const {
  const auto font = Font();
  const double sx = ScaleX(), sy = ScaleY();
  const int extraDev = int(std::lround(st_.charExtra * sx));
  const int breakDev = int(std::lround(st_.breakExtra * sx));
  int breaksLeft = st_.breakCount, breakRemaining = breakDev;
  long total = 0;
  int fitted = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    total += font->Advance(text[i]) + extraDev;
    if (text[i] == ' ' && breaksLeft > 0) {
      // The break extra is shared out evenly, the remainder to the first breaks.
      const int share = breakRemaining / breaksLeft;
      total += share;
      // Dividing what is left by the breaks left uses up the extra exactly: 10 pixels over 3
      // breaks give 3, 3 and 4. DrawText32 shares it out the same way, and the two must agree for
      // measured and drawn widths to match.
      breakRemaining -= share;
      --breaksLeft;
    }
    const long logical = std::lround(total / sx);
    if (dx) dx[i] = INT(logical);
    // The last condition lets only an unbroken run from the start count. Once a character fails to
    // fit, a later one cannot, even if a negative extra brings the total back under the limit.
    if (fit && maxExtent >= 0 && logical <= maxExtent && fitted == int(i)) fitted = int(i) + 1;
  }
  if (fit) *fit = fitted;
  size.cx = LONG(std::lround(total / sx));
  size.cy = LONG(std::lround(font->tm.tmHeight / sy));
  return true;
}

bool TDC::GetTextExtentPoint(std::string_view text, SIZE& size) const {
  return TextExtent(CodesFromNarrow(text), -1, nullptr, nullptr, size);
}
bool TDC::GetTextExtentPointW(std::u16string_view text, SIZE& size) const {
  return TextExtent(ToU32(text), -1, nullptr, nullptr, size);
}
SIZE TDC::GetTextExtent(std::string_view text) const {
  SIZE s;
  GetTextExtentPoint(text, s);
  return s;
}
bool TDC::GetTextExtentExPoint(std::string_view text, int maxExtent, int* fit, INT* dx, SIZE& size) const {
  return TextExtent(CodesFromNarrow(text), maxExtent, fit, dx, size);
}
bool TDC::GetTextExtentExPointW(std::u16string_view text, int maxExtent, int* fit, INT* dx, SIZE& size) const {
  return TextExtent(ToU32(text), maxExtent, fit, dx, size);
}

// Fills last - first + 1 entries, mapping each byte through the font's character set. These are
// bare advances: the character and break extras that TextExtent adds are left out.
bool TDC::GetCharWidth(UINT first, UINT last, INT* widths) const {
  if (!widths || last < first || last > 0xFF) return false;
  const auto font = Font();
  const double sx = ScaleX();
  for (UINT c = first; c <= last; ++c) widths[c - first] = INT(std::lround(font->Advance(CharFromCode(c)) / sx));
  return true;
}

// Takes the codes as Unicode code points, so nothing goes through CharFromCode and the range may
// run up to 0x10FFFF.
bool TDC::GetCharWidthW(UINT first, UINT last, INT* widths) const {
  if (!widths || last < first || last > 0x10FFFF) return false;
  const auto font = Font();
  const double sx = ScaleX();
  for (UINT c = first; c <= last; ++c) widths[c - first] = INT(std::lround(font->Advance(c) / sx));
  return true;
}

bool TDC::GetCharABCWidths(UINT first, UINT last, ABC* abc) const {
  if (!abc || last < first || last > 0xFF) return false;
  const auto font = Font();
  if (!font->face->trueType) return false;  // Windows answers ABC widths for outline fonts only
  const double sx = ScaleX();
  for (UINT c = first; c <= last; ++c) {
    ABC v = font->AbcWidths(CharFromCode(c));
    // The three parts are rounded separately, so at a scale other than 1 their sum can differ
    // slightly from the width GetCharWidth gives.
    if (sx != 1) v.abcA = INT(std::lround(v.abcA / sx)), v.abcB = UINT(std::lround(v.abcB / sx)), v.abcC = INT(std::lround(v.abcC / sx));
    abc[c - first] = v;
  }
  return true;
}

// As GetCharABCWidths, but the codes are already Unicode. It too returns false for a face that is
// not TrueType, leaving abc untouched.
bool TDC::GetCharABCWidthsW(UINT first, UINT last, ABC* abc) const {
  if (!abc || last < first || last > 0x10FFFF) return false;
  const auto font = Font();
  if (!font->face->trueType) return false;
  const double sx = ScaleX();
  for (UINT c = first; c <= last; ++c) {
    ABC v = font->AbcWidths(c);
    if (sx != 1) v.abcA = INT(std::lround(v.abcA / sx)), v.abcB = UINT(std::lround(v.abcB / sx)), v.abcC = INT(std::lround(v.abcC / sx));
    abc[c - first] = v;
  }
  return true;
}

// Passes through ExtTextOut, so the call is also recorded under that name.
bool TDC::TextOut(int x, int y, std::string_view text) { return ExtTextOut(x, y, 0, nullptr, text, nullptr); }

// dx is read by code point after decoding, not by byte: a two-byte UTF-8 letter takes one entry.
bool TDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, std::string_view text, const INT* dx) {
  Record("ExtTextOut", std::to_string(x) + "," + std::to_string(y) + " \"" + std::string(text) + "\" opt " + std::to_string(options) +
                           (dx ? " dx" : ""));
  return DrawText32(x, y, options, rect, CodesFromNarrow(text), dx);
}

bool TDC::ExtTextOutW(int x, int y, UINT options, const RECT* rect, std::u16string_view text, const INT* dx) {
  Record("ExtTextOut", std::to_string(x) + "," + std::to_string(y) + " \"" + kadro::platform::Utf16ToUtf8(text) + "\" opt " +
                           std::to_string(options) + (dx ? " dx" : ""));
  std::u32string codes;
  // Glyph indexes are not characters, so each unit is copied as it stands. ToU32 could take two
  // neighbouring indexes for a surrogate pair and merge them.
  if (options & ETO_GLYPH_INDEX) codes.assign(text.begin(), text.end());
  else codes = ToU32(text);
  return DrawText32(x, y, options, rect, codes, dx);
}

// Common end of the text output calls. It works out the advances and the start of the baseline in
// device pixels, moves the current position if asked, and then either adds the outlines to an open
// path or paints background, glyphs and lines in that order.
bool TDC::DrawText32(int x, int y, UINT options, const RECT* rect, const std::u32string& text, const INT* dx) {
  const auto font = Font();
  const auto* face = font->face;
  const double sx = ScaleX();
  const bool glyphIndex = options & ETO_GLYPH_INDEX;
  POINT origin{x, y};
  if (st_.textAlign & TA_UPDATECP) origin = st_.current;

  // Advances in device pixels along the baseline.
  std::vector<double> adv(text.size());
  {
    const int extraDev = int(std::lround(st_.charExtra * sx));
    int breaksLeft = st_.breakCount, breakRemaining = int(std::lround(st_.breakExtra * sx));
    for (size_t i = 0; i < text.size(); ++i) {
      // Given distances replace the font's advances entirely, so neither the character extra nor
      // the break extra is added to them.
      if (dx) {
        adv[i] = dx[i] * sx;
        // With ETO_PDY the array holds x and y pairs, so the third character's advance is at
        // dx[4].
        if (options & ETO_PDY) adv[i] = dx[2 * i] * sx;
        continue;
      }
      adv[i] = (glyphIndex ? font->GlyphAdvance(text[i]) : font->Advance(text[i])) + extraDev;
      if (!glyphIndex && text[i] == ' ' && breaksLeft > 0) {
        const int share = breakRemaining / breaksLeft;
        adv[i] += share;
        breakRemaining -= share;
        --breaksLeft;
      }
    }
  }
  double width = 0;
  for (double a : adv) width += a;

  // Baseline direction from the escapement (tenths of a degree, counter-clockwise).
  const double angle = font->logFont.lfEscapement / 10.0 * M_PI / 180.0;
  // An escapement of 900 gives an angle of 90 degrees and the direction (0, -1): the text runs up
  // the device, and "downwards" across it points right.
  const double ux = std::cos(angle), uy = -std::sin(angle);  // along the baseline
  const double vx = std::sin(angle), vy = std::cos(angle);   // downwards, across it
  double ox, oy;
  DevPoint(origin.x, origin.y, ox, oy);
  // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM, so the masked
  // values are compared whole instead of testing single bits.
  const UINT h = st_.textAlign & (TA_CENTER | TA_RIGHT);
  const UINT v = st_.textAlign & TA_BASELINE;
  double along = 0;
  if (h == TA_CENTER) along = -width / 2;
  else if (h == TA_RIGHT) along = -width;
  double across = 0;
  // The baseline lies one ascent below a top reference point and one descent above a bottom one.
  // With TA_BASELINE the point is already on it.
  if (v == TA_TOP) across = font->tm.tmAscent;
  else if (v == TA_BOTTOM) across = -font->tm.tmDescent;
  const double bx = ox + ux * along + vx * across, by = oy + uy * along + vy * across;  // baseline start

  // Left-aligned text moves the position right by its width, right-aligned text moves it left, and
  // centred text leaves it. The start of the baseline was computed above from the old position, so
  // this must stay after it.
  if (st_.textAlign & TA_UPDATECP) {
    // The current position moves to the end of the text (or stays for right alignment).
    if (h == TA_LEFT) origin.x += LONG(std::lround(width / sx));
    else if (h == TA_RIGHT) origin.x -= LONG(std::lround(width / sx));
    st_.current = origin;
  }
  // Glyphs go through cairo's scaled fonts, which other threads use too.
  const std::lock_guard fonts(kadro::platform::CairoTextMutex());
  // While a path is being recorded the text only adds its glyph outlines to it: no background,
  // underline or strikeout is drawn, and AfterDraw is not called.
  if (pathCr_) {
    if (face->cairoFace) {
      cairo_save(pathCr_);
      UseFont(pathCr_, *font, angle);
      std::vector<cairo_glyph_t> glyphs(text.size());
      double pos = 0;
      for (size_t i = 0; i < text.size(); ++i) {
        glyphs[i].index = glyphIndex ? text[i] : face->GlyphIndex(text[i]);
        glyphs[i].x = bx + ux * pos, glyphs[i].y = by + uy * pos;
        pos += adv[i];
      }
      cairo_glyph_path(pathCr_, glyphs.data(), int(glyphs.size()));
      // The current path is not part of the state cairo saves, so the outlines stay while the font
      // and its matrix are put back.
      cairo_restore(pathCr_);
    }
    return true;
  }
  cairo_t* cr = Cairo();
  if (!cr) return false;
  const bool mono = IsMonochrome();
  auto setColor = [&](COLORREF c) {
    // DevColor gives red in bits 16 to 23 and blue in the lowest byte, the reverse of a COLORREF.
    const uint32_t p = DevColor(c);
    cairo_set_source_rgb(cr, ((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0, (p & 0xFF) / 255.0);
  };
  cairo_save(cr);
  ApplyClip(cr);
  // Keeps the edges of filled boxes hard. Glyph smoothing is set separately through the font
  // options further down.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  RECT devRect{};
  if (rect) devRect = DeviceRect(rect->left, rect->top, rect->right, rect->bottom);
  if (rect && (options & ETO_OPAQUE)) {
    setColor(st_.bkColor);
    cairo_rectangle(cr, devRect.left, devRect.top, devRect.Width(), devRect.Height());
    cairo_fill(cr);
  }
  // This clip stays until the final cairo_restore, so it also cuts the text background, underline
  // and strikeout.
  if (rect && (options & ETO_CLIPPED)) {
    cairo_rectangle(cr, devRect.left, devRect.top, devRect.Width(), devRect.Height());
    cairo_clip(cr);
  }
  // The cell box of the text along the baseline, from ascent to descent.
  auto cellPath = [&](double from, double to, double top, double bottom) {
    const double pts[4][2] = {{from, top}, {to, top}, {to, bottom}, {from, bottom}};
    for (int k = 0; k < 4; ++k) {
      const double px = bx + ux * pts[k][0] + vx * pts[k][1], py = by + uy * pts[k][0] + vy * pts[k][1];
      if (k == 0) cairo_move_to(cr, px, py);
      else cairo_line_to(cr, px, py);
    }
    cairo_close_path(cr);
  };
  if (st_.bkMode == OPAQUE && !text.empty()) {
    setColor(st_.bkColor);
    cellPath(0, width, -font->tm.tmAscent, font->tm.tmDescent);
    cairo_fill(cr);
  }
  if (face->cairoFace && !text.empty()) {
    UseFont(cr, *font, angle);
    cairo_font_options_t* fo = cairo_font_options_create();
    // On a monochrome device smoothed edges would produce shades between text and background, so
    // glyphs are drawn with hard edges there.
    cairo_font_options_set_antialias(fo, mono ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, fo);
    cairo_font_options_destroy(fo);
    std::vector<cairo_glyph_t> glyphs(text.size());
    double pos = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      glyphs[i].index = glyphIndex ? text[i] : face->GlyphIndex(text[i]);
      // Glyph origins on whole pixels keep the text as crisp and as repeatable as the metrics.
      glyphs[i].x = std::round(bx + ux * pos), glyphs[i].y = std::round(by + uy * pos);
      // Turned text keeps its exact positions; rounding each glyph to a pixel would make the
      // letters step off the slanted baseline.
      if (angle != 0) glyphs[i].x = bx + ux * pos, glyphs[i].y = by + uy * pos;
      pos += adv[i];
    }
    setColor(st_.textColor);
    cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
  }
  if (font->logFont.lfUnderline && !text.empty()) {
    setColor(st_.textColor);
    cellPath(0, width, font->underlinePos - font->underlineSize / 2.0, font->underlinePos + (font->underlineSize + 1) / 2);
    cairo_fill(cr);
  }
  if (font->logFont.lfStrikeOut && !text.empty()) {
    setColor(st_.textColor);
    // strikeoutPos counts upwards from the baseline while cellPath counts downwards, hence the
    // minus sign. underlinePos already counts downwards.
    cellPath(0, width, -font->strikeoutPos, -font->strikeoutPos + font->strikeoutSize);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  AfterDraw();
  return true;
}

// Reports the device's own fonts first, then the listed ones. A null or empty face selects all of
// them. The callback ends the enumeration by returning false, which gives 0; otherwise the result
// is 1, even if no font matched.
int TDC::EnumFontFamilies(const char* face, const std::function<bool(const LOGFONT&, const TEXTMETRIC&, int)>& callback) const {
  int last = 1;
  for (const TDeviceFont& f : DeviceFonts()) {
    if (face && *face && std::strncmp(face, f.logFont.lfFaceName, LF_FACESIZE) != 0) continue;
    if (!callback(f.logFont, f.tm, DEVICE_FONTTYPE)) return 0;
  }
  for (const auto& f : kadro::platform::gdi::ListFonts(face ? face : "", caps_.dpiY)) {
    if (!callback(f.logFont, f.tm, f.fontType)) return 0;
  }
  return last;
}

int TDC::EnumFontFamiliesEx(const LOGFONT& match,
                            const std::function<bool(const ENUMLOGFONTEX&, const TEXTMETRIC&, int)>& callback) const {
  namespace gdi = kadro::platform::gdi;
  // A face name may fill its array without a closing zero, so its length is bounded by LF_FACESIZE
  // here and in the comparison below.
  const std::string face(match.lfFaceName, strnlen(match.lfFaceName, LF_FACESIZE));
  // DEFAULT_CHARSET in the request accepts any character set; any other value must match exactly.
  auto wanted = [&](BYTE charSet) { return match.lfCharSet == DEFAULT_CHARSET || match.lfCharSet == charSet; };
  auto report = [&](const LOGFONT& lf, const TEXTMETRIC& tm, int type, const std::string& style, const char* script) {
    ENUMLOGFONTEX elf;
    elf.elfLogFont = lf;
    std::snprintf(elf.elfFullName, sizeof elf.elfFullName, "%s", lf.lfFaceName);
    std::snprintf(elf.elfStyle, sizeof elf.elfStyle, "%s", style.c_str());
    std::snprintf(elf.elfScript, sizeof elf.elfScript, "%s", script);
    return callback(elf, tm, type);
  };
  for (const TDeviceFont& f : DeviceFonts()) {
    if (!face.empty() && face != std::string(f.logFont.lfFaceName, strnlen(f.logFont.lfFaceName, LF_FACESIZE))) continue;
    if (!wanted(f.logFont.lfCharSet)) continue;
    if (!report(f.logFont, f.tm, DEVICE_FONTTYPE, "Regular", gdi::ScriptOfCharset(f.logFont.lfCharSet))) return 0;
  }
  std::vector<std::string> families;
  for (const auto& f : gdi::ListFonts(face, caps_.dpiY)) {
    // One entry per family, also when a face name lists its styles.
    if (std::find(families.begin(), families.end(), f.logFont.lfFaceName) != families.end()) continue;
    families.emplace_back(f.logFont.lfFaceName);
    // A family is reported once for each script it covers that was asked for. The character set is
    // written into copies of both the LOGFONT and the metrics, so that the two agree and the
    // callback can create a font for that script from what it receives.
    for (const gdi::FontScript& script : gdi::FamilyScripts(f.logFont.lfFaceName)) {
      if (!wanted(script.charSet)) continue;
      LOGFONT lf = f.logFont;
      lf.lfCharSet = script.charSet;
      TEXTMETRIC tm = f.tm;
      tm.tmCharSet = script.charSet;
      if (!report(lf, tm, f.fontType, f.style, script.script)) return 0;
    }
  }
  return 1;
}
