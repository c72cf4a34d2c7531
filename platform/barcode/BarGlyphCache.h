// The glyphs of a symbol's human-readable lines, shaped once a font instead of once a line.
//
// Every label's number differs, so pango laid out and shaped each line afresh: itemising,
// shaping through harfbuzz, measuring, all under the process's text lock. A line of plain
// printable ASCII in one font comes out of that as one glyph a character, each with the same
// advance and offsets wherever it stands, as long as the font neither kerns nor joins the pairs
// the line holds. The cache learns each character's glyph from the lines pango lays out, checks
// its own layout of every such line against pango's (glyphs, ink and logical extents), and lays
// a line out by itself once every neighbouring pair in it has been checked that way. A character
// whose glyph or advance changes with its neighbours (kerning) is left to pango for good, and so
// is a font whose lines ever come out otherwise than the cache would lay them out.
#pragma once

#include "platform/barcode/TBarcodeData.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <array>
#include <bitset>
#include <memory>
#include <string>
#include <vector>

namespace kadro::platform::barcode {

// A line laid out as pango would lay it out: its glyphs at the points pango's cairo renderer
// draws them (layout coordinates: the layout's top-left at 0, 0) and its extents in pango units.
struct BarGlyphLine {
  cairo_scaled_font_t* Font = nullptr;  // the cache's reference
  std::vector<cairo_glyph_t> Glyphs;
  PangoRectangle Ink{}, Logical{};
};

class BarGlyphCache {
 public:
  BarGlyphCache();
  ~BarGlyphCache();
  BarGlyphCache(const BarGlyphCache&) = delete;
  BarGlyphCache& operator=(const BarGlyphCache&) = delete;

  // Lays `utf8` out in the font from the glyphs already checked; false when pango must lay it
  // out (a character or a pair of neighbours not yet checked, text beyond printable ASCII, or a
  // font left to pango). Touches neither pango nor cairo.
  bool Lay(const std::string& utf8, const TBarFont& font, int pixelHeight, BarGlyphLine& line);
  // Learns from `layout`, which pango has just laid out with `utf8` in the font, in a context
  // with no turn. Calls pango and cairo: the caller holds the text lock.
  void Learn(PangoLayout* layout, const std::string& utf8, const TBarFont& font, int pixelHeight);

 private:
  static constexpr int First = 0x20, Count = 0x7F - 0x20;
  struct Glyph {
    bool Known = false;
    bool Contextual = false;  // seen with two shapes or advances: never laid out here
    PangoGlyph Id = 0;
    int Width = 0, XOffset = 0, YOffset = 0;
    PangoRectangle Ink{};
  };
  struct Font {
    TBarFont Face;
    int PixelHeight = 0;
    bool Pango = false;  // a line came out otherwise than laid out here: always through pango
    cairo_scaled_font_t* Scaled = nullptr;
    int Baseline = 0, LogicalY = 0, LogicalHeight = 0;
    std::array<Glyph, Count> Glyphs{};
    std::bitset<Count * Count> Pairs;  // neighbours checked together
  };
  Font* Find(const TBarFont& font, int pixelHeight);
  static bool Plain(const std::string& utf8);
  // The line from the font's glyphs (every character known).
  static void Compose(const Font& f, const std::string& utf8, BarGlyphLine& line);

  std::vector<std::unique_ptr<Font>> fonts_;
  Font* last_ = nullptr;
};

}  // namespace kadro::platform::barcode
