// Fonts for the device contexts: a LOGFONT is matched through fontconfig, loaded with FreeType and
// measured from the font's own design units, so that the integer metrics of a font at a given
// pixel size are the same on every machine that has the same font files. Used by platform/gdi
// only; callers go through TDC.
#pragma once

#include "platform/gdi/WinGdi.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct FT_FaceRec_* FT_Face;
typedef struct _cairo_font_face cairo_font_face_t;

namespace kadro::platform::gdi {

// One font file face as fontconfig found it.
struct FontFace {
  FT_Face face = nullptr;
  cairo_font_face_t* cairoFace = nullptr;
  std::string family;
  std::string style;
  std::string file;
  int upem = 2048;
  int winAscent = 0, winDescent = 0;
  int hheaAscent = 0, hheaDescent = 0, hheaLineGap = 0;
  int avgCharWidth = 0;
  int xMin = 0, xMax = 0;
  int weight = FW_NORMAL;
  bool italic = false;
  bool fixedPitch = false;
  bool trueType = true;
  int firstChar = 32, lastChar = 255;
  int strikeoutPos = 0, strikeoutSize = 0, underlinePos = 0, underlineSize = 0;

  struct Glyph {
    int advance = 0;  // design units
    int xMin = 0, xMax = 0;
    bool empty = true;
  };
  const Glyph& GlyphOf(unsigned glyphIndex) const;
  unsigned GlyphIndex(char32_t ch) const;

 private:
  mutable std::map<unsigned, Glyph> glyphs_;
};

// The face matched for a LOGFONT (fontconfig decides the fallback for missing faces).
const FontFace& MatchFace(const LOGFONT& lf);

// A font realised at a pixel size on one device: every metric in whole device pixels.
struct RealizedFont {
  const FontFace* face = nullptr;
  LOGFONT logFont{};
  int emY = 0;       // pixels per em, vertical
  double emX = 0;    // pixels per em, horizontal (differs when lfWidth asks for it)
  int dpiX = 96, dpiY = 96;
  TEXTMETRIC tm{};
  int underlinePos = 0, underlineSize = 1, strikeoutPos = 0, strikeoutSize = 1;

  int Advance(char32_t ch) const;
  ABC AbcWidths(char32_t ch) const;
  int GlyphAdvance(unsigned glyph) const;

 private:
  mutable std::map<char32_t, int> advances_;
};

// The realised font for a LOGFONT whose height and width are already in device pixels.
std::shared_ptr<const RealizedFont> Realize(const LOGFONT& deviceLogFont, int dpiX, int dpiY);

struct FontFamilyInfo {
  LOGFONT logFont{};
  TEXTMETRIC tm{};
  int fontType = TRUETYPE_FONTTYPE;
  std::string style;
};
// Every family (face empty) or every style of one family known to fontconfig, sorted by name.
std::vector<FontFamilyInfo> ListFonts(const std::string& family, int dpiY);

// The Windows character sets a family covers, judged from the languages fontconfig says its
// faces support, each with its script name; in the order the sets are numbered, Western first.
struct FontScript {
  unsigned char charSet;
  const char* script;
};
std::vector<FontScript> FamilyScripts(const std::string& family);
// The script name of a character set ("Western" for 0, "Cyrillic" for 204; "" when unknown).
const char* ScriptOfCharset(unsigned char charSet);

}  // namespace kadro::platform::gdi
