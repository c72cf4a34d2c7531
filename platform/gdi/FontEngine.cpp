/*
 * Turns a LOGFONT into pixel metrics and character widths: fontconfig picks a font file, FreeType
 * opens it, and the font's design units are scaled and rounded here. Realize asks MatchFace for
 * the face, MatchFace loads it through FaceForFile, and the font listing realizes what it lists to
 * fill in the metrics. Results are kept in static maps and in the faces themselves without
 * locking, so calls must not overlap between threads. Loaded faces stay until the process ends,
 * which lets a RealizedFont hold a plain pointer to one.
 */
#include "platform/gdi/FontEngine.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

namespace kadro::platform::gdi {

namespace {

// The first call starts FreeType and later calls share the handle. If starting throws, the static
// stays uninitialised and the next call tries again.
FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) throw std::runtime_error("FreeType could not start");
    return l;
  }();
  return lib;
}

// Copies the first value found, because the string belongs to the pattern and goes away with it. A
// missing value gives an empty string.
std::string GetString(FcPattern* p, const char* object) {
  FcChar8* s = nullptr;
  if (FcPatternGetString(p, object, 0, &s) == FcResultMatch && s) return reinterpret_cast<const char*>(s);
  return {};
}

// Halves go away from zero: 2.5 gives 3, -2.5 gives -3.
int Round(double v) { return int(std::lround(v)); }

// Fills in FreeType's general values first and then overwrites them from the OS/2 and hhea tables
// where the font has them, so the order of the steps matters. Returns null when the file cannot be
// opened.
std::unique_ptr<FontFace> LoadFace(const std::string& file, int index, const std::string& family,
                                   const std::string& style, const std::string& format) {
  auto f = std::make_unique<FontFace>();
  if (FT_New_Face(Library(), file.c_str(), index, &f->face) != 0) return nullptr;
  FT_Face face = f->face;
  f->file = file;
  f->family = family.empty() && face->family_name ? face->family_name : family;
  f->style = style;
  // Scaling divides by this number, so a face that reports 0 gets 2048 instead.
  f->upem = face->units_per_EM ? face->units_per_EM : 2048;
  f->trueType = format == "TrueType" || format == "CFF";
  f->fixedPitch = FT_IS_FIXED_WIDTH(face);
  f->italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  f->weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? FW_BOLD : FW_NORMAL;
  f->xMin = int(face->bbox.xMin), f->xMax = int(face->bbox.xMax);
  // FreeType gives descents as negative numbers; here they are positive distances below the
  // baseline, so that ascent + descent is a height.
  f->hheaAscent = face->ascender, f->hheaDescent = -face->descender;
  f->hheaLineGap = std::max(0, face->height - (face->ascender - face->descender));
  f->winAscent = f->hheaAscent, f->winDescent = f->hheaDescent;
  // Underline positions count downwards from the baseline, strikeout positions upwards. Without a
  // strikeout of its own, a font of 2048 units gets one at 2048 * 26 / 100 = 532.
  f->underlinePos = -face->underline_position, f->underlineSize = face->underline_thickness;
  f->strikeoutPos = f->upem * 26 / 100, f->strikeoutSize = f->underlineSize;
  // FreeType marks a missing OS/2 table with version 0xFFFF, so a non-null pointer alone is not
  // enough.
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
    // Windows sizes a font's cell from the OS/2 "win" ascent and descent, not from hhea.
    f->winAscent = os2->usWinAscent;
    f->winDescent = os2->usWinDescent;
    f->avgCharWidth = os2->xAvgCharWidth;
    f->weight = os2->usWeightClass;
    // TEXTMETRIC holds these codes in single bytes; the cap at 255 keeps larger ones from wrapping
    // when Realize narrows them.
    f->firstChar = std::min<int>(os2->usFirstCharIndex, 255);
    f->lastChar = std::min<int>(os2->usLastCharIndex, 255);
    if (os2->yStrikeoutSize > 0) f->strikeoutPos = os2->yStrikeoutPosition, f->strikeoutSize = os2->yStrikeoutSize;
  }
  if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA))) {
    f->hheaAscent = hhea->Ascender, f->hheaDescent = -hhea->Descender, f->hheaLineGap = hhea->Line_Gap;
  }
  // The advance of "x" stands in for a missing average width. This has to follow the table
  // reading, which may supply the real one.
  if (f->avgCharWidth <= 0) f->avgCharWidth = f->GlyphOf(f->GlyphIndex('x')).advance;
  // Cairo uses the same FreeType face rather than one of its own, so the face must outlive
  // whatever cairo still draws with it.
  f->cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
  return f;
}

// Faces are loaded once per file and kept for the life of the process.
const FontFace* FaceForFile(const std::string& file, int index, const std::string& family,
                            const std::string& style, const std::string& format) {
  // A failed load is stored as null, so a file that cannot be opened is tried once. Family, style
  // and format are not part of the key: the values from the first call stay with the face.
  static std::map<std::pair<std::string, int>, std::unique_ptr<FontFace>> faces;
  auto key = std::make_pair(file, index);
  auto it = faces.find(key);
  if (it != faces.end()) return it->second.get();
  auto f = LoadFace(file, index, family, style, format);
  const FontFace* raw = f.get();
  faces.emplace(key, std::move(f));
  return raw;
}

// The low two bits of lfPitchAndFamily are the pitch, the high four the family. Fixed pitch is
// tested first, so a fixed-pitch FF_ROMAN request gives monospace, not serif.
const char* GenericFamily(const LOGFONT& lf) {
  const BYTE family = lf.lfPitchAndFamily & 0xF0;
  if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || family == FF_MODERN) return "monospace";
  if (family == FF_ROMAN) return "serif";
  return "sans-serif";
}

}  // namespace

// Index 0 is the font's missing-glyph shape, and also the answer when no face is loaded.
unsigned FontFace::GlyphIndex(char32_t ch) const { return face ? FT_Get_Char_Index(face, ch) : 0; }

// Measures a glyph on first use and keeps the result; references into the map stay valid as more
// glyphs are added. A glyph without an outline, such as a space, keeps its advance and stays
// marked empty. Loading overwrites the face's single glyph slot.
const FontFace::Glyph& FontFace::GlyphOf(unsigned glyphIndex) const {
  auto it = glyphs_.find(glyphIndex);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  if (face) {
    FT_Fixed adv = 0;
    if (FT_Get_Advance(face, glyphIndex, FT_LOAD_NO_SCALE, &adv) == 0) g.advance = int(adv);
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_SCALE) == 0 && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE &&
        face->glyph->outline.n_points > 0) {
      FT_BBox box;
      // The control box encloses the curves' control points, so it may be a little wider than the
      // ink itself.
      FT_Outline_Get_CBox(&face->glyph->outline, &box);
      g.xMin = int(box.xMin), g.xMax = int(box.xMax), g.empty = box.xMax <= box.xMin;
    }
  }
  return glyphs_.emplace(glyphIndex, g).first->second;
}

// Height and width are not part of the key because they play no role in the choice: one scalable
// face serves all sizes.
const FontFace& MatchFace(const LOGFONT& lf) {
  static std::map<std::tuple<std::string, int, bool, int>, const FontFace*> matches;
  // A face name may fill the whole array without a terminating zero, so the length is bounded by
  // LF_FACESIZE.
  const std::string requested(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
  // Replacing "don't care" before the key is built lets it share an entry with a request for
  // normal weight.
  const int weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : int(lf.lfWeight);
  const auto key = std::make_tuple(requested, weight, lf.lfItalic != 0, int(lf.lfPitchAndFamily));
  if (auto it = matches.find(key); it != matches.end()) return *it->second;

  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(requested.empty() ? GenericFamily(lf) : requested.c_str()));
  // The generic family comes second, so a name that is not installed falls back to a face of
  // similar kind.
  if (!requested.empty()) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(GenericFamily(lf)));
  FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pat, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  // Both substitutions must come before FcFontMatch: they apply the configured rules and fill in
  // the properties left open above.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  const FontFace* face = nullptr;
  if (match) {
    int index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    face = FaceForFile(GetString(match, FC_FILE), index, GetString(match, FC_FAMILY), GetString(match, FC_STYLE),
                       GetString(match, FC_FONTFORMAT));
    FcPatternDestroy(match);
  }
  if (!face) {
    // The caller gets a reference even when nothing could be loaded. This face has no FreeType
    // handle, so its glyphs are empty with advance 0, while its upem of 2048 keeps the divisions
    // valid.
    static const FontFace none;
    face = &none;
  }
  matches.emplace(key, face);
  return *face;
}

// Rounds to whole pixels glyph by glyph: 1139 units at emX 16 and upem 2048 are 8.9, so 9 pixels.
int RealizedFont::GlyphAdvance(unsigned glyph) const {
  return Round(double(face->GlyphOf(glyph).advance) * emX / face->upem);
}

int RealizedFont::Advance(char32_t ch) const {
  auto it = advances_.find(ch);
  if (it != advances_.end()) return it->second;
  const int adv = GlyphAdvance(face->GlyphIndex(ch));
  advances_.emplace(ch, adv);
  return adv;
}

// A + B + C adds up to Advance(ch). The ink is widened outwards to whole pixels: at emX 16 and
// upem 2048, ink from 100 to 1000 units lies between 0.78 and 7.81, so with an advance of 9 the
// result is A 0, B 8, C 1.
ABC RealizedFont::AbcWidths(char32_t ch) const {
  const FontFace::Glyph& g = face->GlyphOf(face->GlyphIndex(ch));
  const int adv = Advance(ch);
  ABC abc;
  if (g.empty) {
    // A blank glyph puts its advance into B. B is unsigned, so a negative advance goes to C
    // instead: -3 gives 0, 0, -3.
    abc.abcA = 0, abc.abcB = UINT(std::max(adv, 0)), abc.abcC = adv - int(abc.abcB);
    return abc;
  }
  const double s = emX / face->upem;
  const int left = int(std::floor(g.xMin * s));
  const int right = std::max(left + 1, int(std::ceil(g.xMax * s)));
  abc.abcA = left;
  abc.abcB = UINT(right - left);
  abc.abcC = adv - right;
  return abc;
}

std::shared_ptr<const RealizedFont> Realize(const LOGFONT& lf, int dpiX, int dpiY) {
  static std::map<std::string, std::shared_ptr<const RealizedFont>> cache;
  // The key holds the raw bytes of the LOGFONT, so an entry is shared when these match to the last
  // one, including those after the end of the face name.
  std::string key(reinterpret_cast<const char*>(&lf), sizeof lf);
  key += std::to_string(dpiX) + "," + std::to_string(dpiY);
  if (auto it = cache.find(key); it != cache.end()) return it->second;

  auto rf = std::make_shared<RealizedFont>();
  const FontFace& face = MatchFace(lf);
  rf->face = &face;
  rf->logFont = lf;
  rf->dpiX = dpiX, rf->dpiY = dpiY;
  // A positive lfHeight is converted through this cell. With ascent 1854, descent 434 and upem
  // 2048 the cell is 2288, so a height of 16 gives 16 * 2048 / 2288 = 14.3, an em of 14 pixels.
  const int cell = std::max(1, face.winAscent + face.winDescent);
  // Negative heights give the em size, positive ones the cell (ascent + descent), 0 a 12-point font.
  if (lf.lfHeight < 0) rf->emY = -lf.lfHeight;
  else if (lf.lfHeight > 0) rf->emY = Round(double(lf.lfHeight) * face.upem / cell);
  else rf->emY = Round(12.0 * dpiY / 72.0);
  rf->emY = std::max(rf->emY, 1);
  rf->emX = rf->emY;
  const int naturalAvg = std::max(1, Round(double(face.avgCharWidth) * rf->emY / face.upem));
  // lfWidth names the wanted average character width, so the horizontal em is stretched by its
  // ratio to the natural one: em 14, natural average 7 and lfWidth 14 give emX 28. Vertical
  // metrics keep emY.
  if (lf.lfWidth > 0) rf->emX = double(rf->emY) * lf.lfWidth / naturalAvg;

  const double sy = double(rf->emY) / face.upem, sx = rf->emX / face.upem;
  TEXTMETRIC& tm = rf->tm;
  tm.tmAscent = Round(face.winAscent * sy);
  tm.tmDescent = Round(face.winDescent * sy);
  // Summed from the rounded parts, so that ascent and descent fill the height exactly. In the
  // example above they are 13 and 3, the height is 16, and the internal leading is 16 - 14 = 2.
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - rf->emY);
  // The part of the hhea line spacing that the win cell does not already cover: a line gap of 200
  // with a win cell of 2288 against an hhea cell of 2188 leaves 100 units. A negative remainder
  // becomes 0 below.
  const int extra = face.hheaLineGap - ((face.winAscent + face.winDescent) - (face.hheaAscent + face.hheaDescent));
  tm.tmExternalLeading = std::max(0, Round(extra * sy));
  tm.tmAveCharWidth = lf.lfWidth > 0 ? lf.lfWidth : naturalAvg;
  tm.tmMaxCharWidth = Round((face.xMax - face.xMin) * sx);
  // Weight and the three style flags repeat the request, not the matched face, which may differ
  // from it.
  tm.tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
  tm.tmItalic = lf.lfItalic ? 255 : 0;
  tm.tmUnderlined = lf.lfUnderline ? 255 : 0;
  tm.tmStruckOut = lf.lfStrikeOut ? 255 : 0;
  tm.tmFirstChar = BYTE(face.firstChar);
  tm.tmLastChar = BYTE(face.lastChar);
  tm.tmDefaultChar = BYTE(face.firstChar > 0 ? face.firstChar - 1 : 0);
  tm.tmBreakChar = ' ';
  // Fixed pitch decides first, then the name: one with "Serif" but without "Sans" counts as roman,
  // so a "Sans Serif" stays swiss.
  BYTE family = FF_SWISS;
  if (face.fixedPitch) family = FF_MODERN;
  else if (face.family.find("Serif") != std::string::npos && face.family.find("Sans") == std::string::npos) family = FF_ROMAN;
  // Despite its name, a set TMPF_FIXED_PITCH bit means variable pitch in Windows, hence the
  // inverted test.
  tm.tmPitchAndFamily = BYTE((face.fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | (face.trueType ? TMPF_TRUETYPE : 0) | family);
  tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
  tm.tmDigitizedAspectX = dpiX;
  tm.tmDigitizedAspectY = dpiY;
  rf->underlinePos = Round(face.underlinePos * sy);
  // Line thicknesses are at least one pixel, so lines do not vanish at small sizes.
  rf->underlineSize = std::max(1, Round(face.underlineSize * sy));
  rf->strikeoutPos = Round(face.strikeoutPos * sy);
  rf->strikeoutSize = std::max(1, Round(face.strikeoutSize * sy));
  cache.emplace(key, rf);
  return rf;
}

static std::vector<FontFamilyInfo> ListFontsNow(const std::string& family, int dpiY);

std::vector<FontFamilyInfo> ListFonts(const std::string& family, int dpiY) {
  // The answers are kept per configuration: a text bound to its printer asks for its face on
  // every change of its contents, and asking fontconfig cost more than drawing the text.
  static FcConfig* listedFor = nullptr;
  static std::map<std::pair<std::string, int>, std::vector<FontFamilyInfo>> listed;
  FcConfig* config = FcConfigGetCurrent();
  // Answers from another configuration no longer hold, so they are dropped before the lookup
  // below.
  if (config != listedFor) {
    listed.clear();
    listedFor = config;
  }
  const auto key = std::make_pair(family, dpiY);
  if (const auto it = listed.find(key); it != listed.end()) return it->second;
  std::vector<FontFamilyInfo> out = ListFontsNow(family, dpiY);
  listed.emplace(key, out);
  return out;
}

// Works in two ways. Without a family it gives one entry per family name, with normal weight and
// upright; with a family, one entry per style, with that style's own weight and slant.
static std::vector<FontFamilyInfo> ListFontsNow(const std::string& family, int dpiY) {
  FcPattern* pat = FcPatternCreate();
  if (!family.empty()) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FONTFORMAT, FC_WEIGHT, FC_SLANT, FC_SPACING, nullptr);
  FcFontSet* set = FcFontList(nullptr, pat, os);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  std::vector<FontFamilyInfo> out;
  std::set<std::string> seen;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    const std::string fam = GetString(p, FC_FAMILY), style = GetString(p, FC_STYLE);
    // A longer name would be cut off in lfFaceName, which also needs room for its terminating
    // zero, and would then no longer name the family.
    if (fam.empty() || fam.size() >= LF_FACESIZE) continue;
    // Several files can carry the same family or style; the first one listed makes the entry and
    // the rest are skipped.
    if (!seen.insert(family.empty() ? fam : fam + "\n" + style).second) continue;
    FontFamilyInfo info;
    std::snprintf(info.logFont.lfFaceName, LF_FACESIZE, "%s", fam.c_str());
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(p, FC_SLANT, 0, &slant);
    FcPatternGetInteger(p, FC_SPACING, 0, &spacing);
    // Fontconfig counts weights on its own scale, where bold is 200; the conversion gives the
    // LOGFONT's 700.
    info.logFont.lfWeight = family.empty() ? FW_NORMAL : LONG(FcWeightToOpenType(weight));
    info.logFont.lfItalic = !family.empty() && slant != FC_SLANT_ROMAN;
    // Negative, so it is the em size that is 12 points: -16 at 96 dpi.
    info.logFont.lfHeight = -Round(12.0 * dpiY / 72.0);
    info.logFont.lfCharSet = ANSI_CHARSET;
    info.logFont.lfOutPrecision = 3;  // stroke precision, as outline fonts report it
    info.logFont.lfPitchAndFamily = BYTE(spacing == FC_MONO ? FIXED_PITCH : VARIABLE_PITCH);
    const std::string format = GetString(p, FC_FONTFORMAT);
    info.fontType = (format == "TrueType" || format == "CFF") ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
    info.style = style;
    // The name, weight, slant and pitch must be set by now, since they steer the match. The family
    // bits come from the resulting metrics and are added afterwards.
    info.tm = Realize(info.logFont, dpiY, dpiY)->tm;
    info.logFont.lfPitchAndFamily = BYTE(info.logFont.lfPitchAndFamily | (info.tm.tmPitchAndFamily & 0xF0));
    out.push_back(info);
  }
  if (set) FcFontSetDestroy(set);
  // Compares bytes, so capitals sort before small letters; styles order the entries within one
  // family.
  std::sort(out.begin(), out.end(), [](const FontFamilyInfo& a, const FontFamilyInfo& b) {
    return std::strcmp(a.logFont.lfFaceName, b.logFont.lfFaceName) < 0 ||
           (std::strcmp(a.logFont.lfFaceName, b.logFont.lfFaceName) == 0 && a.style < b.style);
  });
  return out;
}

namespace {

// Each character set with its script name and a language that stands for it: a face that
// supports the language covers the set.
struct CharsetLanguage {
  unsigned char charSet;
  const char* script;
  // Null where no language stands for the set; CoveredCharsets passes over such entries.
  const char* language;
};
// FamilyScripts answers in the order of this table.
constexpr CharsetLanguage kCharsetLanguages[] = {
    {ANSI_CHARSET, "Western", "en"},         {SYMBOL_CHARSET, "Symbol", nullptr},
    {SHIFTJIS_CHARSET, "Japanese", "ja"},     {HANGUL_CHARSET, "Hangul", "ko"},
    {GB2312_CHARSET, "CHINESE_GB2312", "zh-cn"}, {CHINESEBIG5_CHARSET, "CHINESE_BIG5", "zh-tw"},
    {GREEK_CHARSET, "Greek", "el"},           {TURKISH_CHARSET, "Turkish", "tr"},
    {VIETNAMESE_CHARSET, "Vietnamese", "vi"}, {HEBREW_CHARSET, "Hebrew", "he"},
    {ARABIC_CHARSET, "Arabic", "ar"},         {BALTIC_CHARSET, "Baltic", "lt"},
    {RUSSIAN_CHARSET, "Cyrillic", "ru"},      {THAI_CHARSET, "Thai", "th"},
    {EASTEUROPE_CHARSET, "Central European", "pl"}, {OEM_CHARSET, "OEM/DOS", nullptr},
};

}  // namespace

const char* ScriptOfCharset(unsigned char charSet) {
  for (const CharsetLanguage& c : kCharsetLanguages)
    if (c.charSet == charSet) return c.script;
  return "";
}

namespace {

// The character sets of every family, from one listing of all faces: fonts do not come and go
// while the program runs, and a listing per family would scan every face again.
const std::map<std::string, std::set<unsigned char>>& CoveredCharsets() {
  static const std::map<std::string, std::set<unsigned char>> covered = [] {
    std::map<std::string, std::set<unsigned char>> out;
    FcPattern* pat = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_LANG, nullptr);
    FcFontSet* set = FcFontList(nullptr, pat, os);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    for (int i = 0; set && i < set->nfont; ++i) {
      const std::string family = GetString(set->fonts[i], FC_FAMILY);
      if (family.empty()) continue;
      // The entry is made before the languages are read, so a family without language data is
      // present with an empty set. Further faces of the family add to the same set.
      std::set<unsigned char>& sets = out[family];
      FcLangSet* langs = nullptr;
      if (FcPatternGetLangSet(set->fonts[i], FC_LANG, 0, &langs) != FcResultMatch || langs == nullptr) continue;
      // Just an exact answer counts: a font that has Chinese for another territory reports a
      // difference, so "zh-tw" support does not bring in the "zh-cn" set.
      for (const CharsetLanguage& c : kCharsetLanguages)
        if (c.language != nullptr && FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(c.language)) == FcLangEqual)
          sets.insert(c.charSet);
    }
    if (set) FcFontSetDestroy(set);
    return out;
  }();
  return covered;
}

}  // namespace

std::vector<FontScript> FamilyScripts(const std::string& family) {
  std::vector<FontScript> out;
  if (family.empty()) return out;
  std::set<unsigned char> covered;
  const auto& all = CoveredCharsets();
  // Works on a copy, so the fallback below does not change the shared map. An unknown family ends
  // up with the same single Western entry.
  if (const auto found = all.find(family); found != all.end()) covered = found->second;
  // A face that names no language we know (a symbol font) still gets one entry.
  if (covered.empty()) covered.insert(ANSI_CHARSET);
  // Walks the table rather than the set, which would give the entries in numeric order.
  for (const CharsetLanguage& c : kCharsetLanguages)
    if (covered.count(c.charSet)) out.push_back(FontScript{c.charSet, c.script});
  return out;
}

}  // namespace kadro::platform::gdi
