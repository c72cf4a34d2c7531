/*
 * Answers lines of printable ASCII from glyph measurements taken out of layouts pango made
 * earlier. Lay either composes a line or refuses it; after a refusal the caller can have pango lay
 * the line out and pass that layout to Learn, which keeps its glyphs and neighbour pairs once
 * Compose gives pango's own extents with them. Lay and Learn share the font records and the last
 * one found, which Lay changes without taking a lock, so two threads must not use one cache at the
 * same time.
 */
#include "platform/barcode/BarGlyphCache.h"

#include "platform/core/CairoTextLock.h"

#include <algorithm>
#include <mutex>

namespace kadro::platform::barcode {

namespace {
bool SameRect(const PangoRectangle& a, const PangoRectangle& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
// Adds a glyph's ink to a line's as pango does: an empty rectangle adds nothing.
void UniteInk(PangoRectangle& line, const PangoRectangle& glyph) {
  if (glyph.width == 0 || glyph.height == 0) return;
  // A line still empty takes the glyph's rectangle whole; uniting would stretch the ink to the
  // point 0, 0.
  if (line.width == 0 || line.height == 0) {
    line = glyph;
    return;
  }
  const int x = std::min(line.x, glyph.x), y = std::min(line.y, glyph.y);
  // x is the new left edge while line.x is still the old one, so line.x must change last: 0 wide
  // 10 with 8 wide 6 gives max(10, 14) - 0 = 14.
  line.width = std::max(line.x + line.width, glyph.x + glyph.width) - x;
  line.height = std::max(line.y + line.height, glyph.y + glyph.height) - y;
  line.x = x, line.y = y;
}
}  // namespace

BarGlyphCache::BarGlyphCache() = default;

BarGlyphCache::~BarGlyphCache() {
  // Letting a cairo font go is what must never meet another thread's text (see CairoTextLock.h).
  const std::lock_guard lock(CairoTextMutex());
  for (const auto& f : fonts_)
    if (f->Scaled) cairo_scaled_font_destroy(f->Scaled);
}

bool BarGlyphCache::Plain(const std::string& utf8) {
  return !utf8.empty() && std::all_of(utf8.begin(), utf8.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= First && u < First + Count;
  });
}

BarGlyphCache::Font* BarGlyphCache::Find(const TBarFont& font, int pixelHeight) {
  // The pointer stays good while fonts_ grows, because each record has its own allocation and none
  // is removed.
  if (last_ && last_->PixelHeight == pixelHeight && last_->Face == font) return last_;
  for (const auto& f : fonts_)
    if (f->PixelHeight == pixelHeight && f->Face == font) return last_ = f.get();
  return nullptr;
}

void BarGlyphCache::Compose(const Font& f, const std::string& utf8, BarGlyphLine& line) {
  line.Font = f.Scaled;
  line.Glyphs.clear();
  line.Ink = PangoRectangle{};
  // Pango's cairo renderer draws a glyph at the line's origin plus the advances before it and
  // its own offsets, the line's origin being the layout's left edge at its first baseline.
  const double baseY = static_cast<double>(f.Baseline) / PANGO_SCALE;
  // Advances add up in whole pango units and are divided glyph by glyph, so no rounding builds up
  // along the line.
  int x = 0;
  for (const char c : utf8) {
    const Glyph& g = f.Glyphs[static_cast<size_t>(static_cast<unsigned char>(c) - First)];
    if (g.Id != PANGO_GLYPH_EMPTY)
      line.Glyphs.push_back(cairo_glyph_t{g.Id, static_cast<double>(x + g.XOffset) / PANGO_SCALE,
                                          g.YOffset == 0 ? baseY : baseY + static_cast<double>(g.YOffset) / PANGO_SCALE});
    UniteInk(line.Ink, PangoRectangle{x + g.Ink.x + g.XOffset, g.Ink.y + g.YOffset, g.Ink.width, g.Ink.height});
    x += g.Width;
  }
  // Glyph ink is measured from the baseline, the line's from the layout's top.
  line.Ink.y += f.Baseline;
  line.Logical = PangoRectangle{0, f.LogicalY, x, f.LogicalHeight};
}

bool BarGlyphCache::Lay(const std::string& utf8, const TBarFont& font, int pixelHeight, BarGlyphLine& line) {
  if (!Plain(utf8)) return false;
  const Font* f = Find(font, pixelHeight);
  if (!f || f->Pango) return false;
  // Count is no character's index, so the first character has no pair to check.
  size_t previous = Count;
  for (const char c : utf8) {
    const auto i = static_cast<size_t>(static_cast<unsigned char>(c) - First);
    if (!f->Glyphs[i].Known) return false;
    // For A then B the bit is 33 * 95 + 34 = 3169.
    if (previous < Count && !f->Pairs.test(previous * Count + i)) return false;
    previous = i;
  }
  Compose(*f, utf8, line);
  return true;
}

void BarGlyphCache::Learn(PangoLayout* layout, const std::string& utf8, const TBarFont& font, int pixelHeight) {
  if (!Plain(utf8)) return;
  Font* f = Find(font, pixelHeight);
  if (!f) {
    fonts_.push_back(std::make_unique<Font>());
    f = last_ = fonts_.back().get();
    f->Face = font;
    f->PixelHeight = pixelHeight;
  }
  if (f->Pango) return;
  // One run of one glyph a character, in character order, drawn by one cairo font.
  PangoLayoutLine* first = pango_layout_get_line_readonly(layout, 0);
  if (pango_layout_get_line_count(layout) != 1 || !first || !first->runs || first->runs->next) return;
  const auto* run = static_cast<const PangoGlyphItem*>(first->runs->data);
  const PangoGlyphString* glyphs = run->glyphs;
  if (!glyphs || glyphs->num_glyphs != static_cast<int>(utf8.size()) || run->item->offset != 0) return;
  PangoFont* pangoFont = run->item->analysis.font;
  if (!pangoFont || !PANGO_IS_CAIRO_FONT(pangoFont)) return;
  cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(pangoFont));
  if (!scaled || cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) return;
  // The reference held on f->Scaled keeps its address from being reused, so comparing pointers is
  // enough.
  if (f->Scaled && f->Scaled != scaled) {
    f->Pango = true;  // the same font came back as another cairo font: trust neither
    return;
  }

  // Work goes into a copy, so a line given up halfway leaves no half-learnt glyphs in f.
  Font learnt = *f;
  learnt.Scaled = scaled;
  learnt.Baseline = pango_layout_get_baseline(layout);
  for (int i = 0; i < glyphs->num_glyphs; ++i) {
    const PangoGlyphInfo& info = glyphs->glyphs[i];
    if (glyphs->log_clusters[i] != i || (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG)) return;
    Glyph g;
    g.Known = true;
    g.Id = info.glyph;
    g.Width = info.geometry.width;
    g.XOffset = info.geometry.x_offset;
    g.YOffset = info.geometry.y_offset;
    if (g.Id != PANGO_GLYPH_EMPTY) pango_font_get_glyph_extents(pangoFont, g.Id, &g.Ink, nullptr);
    const auto c = static_cast<size_t>(static_cast<unsigned char>(utf8[static_cast<size_t>(i)]) - First);
    Glyph& known = learnt.Glyphs[c];
    if (known.Contextual) return;
    // Earlier characters of this same line count too, since their glyphs are already in learnt.
    if (known.Known && (known.Id != g.Id || known.Width != g.Width || known.XOffset != g.XOffset ||
                        known.YOffset != g.YOffset || !SameRect(known.Ink, g.Ink))) {
      // A glyph that changes with its neighbours (a kerned pair): lines with it are pango's.
      f->Glyphs[c].Known = false;
      // Marked in f because learnt is dropped on return.
      f->Glyphs[c].Contextual = true;
      return;
    }
    known = g;
  }
  PangoRectangle ink{}, logical{};
  pango_layout_get_extents(layout, &ink, &logical);
  // The first accepted line sets the logical height; later lines are checked against it.
  if (!f->Scaled) learnt.LogicalY = logical.y, learnt.LogicalHeight = logical.height;
  BarGlyphLine mine;
  Compose(learnt, utf8, mine);
  if (!SameRect(mine.Ink, ink) || !SameRect(mine.Logical, logical) || (f->Scaled && learnt.Baseline != f->Baseline)) {
    f->Pango = true;
    return;
  }
  // Learning AB7 sets A-B and B-7: Lay then accepts B7 but still refuses 7A.
  for (size_t i = 1; i < utf8.size(); ++i)
    learnt.Pairs.set(static_cast<size_t>(static_cast<unsigned char>(utf8[i - 1]) - First) * Count +
                     static_cast<size_t>(static_cast<unsigned char>(utf8[i]) - First));
  // One reference a font, taken before the move below fills f->Scaled.
  if (!f->Scaled) cairo_scaled_font_reference(scaled);
  *f = std::move(learnt);
}

}  // namespace kadro::platform::barcode
