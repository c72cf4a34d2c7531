// Character placement: the order and shapes in which a text is displayed.
#include "platform/core/CairoTextLock.h"
#include "platform/core/TextConv.h"
#include "platform/gdi/FontEngine.h"
#include "platform/gdi/TDC.h"

#include <cmath>

// Places a text as it will be displayed: Pango shapes it and puts it in visual order, and the
// outcome is copied into the caller's GCP_RESULTS arrays. The public calls widen their text to one
// code per UTF-16 unit, so character indexes in the results count those units, and pass it to
// CharacterPlacement. That holds the Cairo text mutex to its end, which also guards the cache in
// PresentationForm, as the cache has no lock of its own. Each output array is optional, and
// lengths are divided by the DC's scale to give logical units.
DWORD TDC::GetFontLanguageInfo() const {
  const BYTE cs = st_.font.GetObject().lfCharSet;
  if (cs == HEBREW_CHARSET) return GCP_REORDER | GCP_DIACRITIC;
  if (cs == ARABIC_CHARSET) return GCP_REORDER | GCP_GLYPHSHAPE | GCP_LIGATE | GCP_DIACRITIC | GCP_KASHIDA;
  return 0;
}

DWORD TDC::GetCharacterPlacementW(std::u16string_view text, int, GCP_RESULTS& results, DWORD flags) const {
  std::u32string codes;
  for (char16_t c : text) codes.push_back(c);
  return CharacterPlacement(codes, results, flags);
}

DWORD TDC::GetCharacterPlacement(std::string_view text, int, GCP_RESULTS& results, DWORD flags) const {
  const std::u16string w = kadro::platform::Utf8ToUtf16(text);
  std::u32string codes(w.begin(), w.end());
  return CharacterPlacement(codes, results, flags);
}

#include <hb.h>
#include <pango/pangocairo.h>

#include <map>
#include <mutex>

namespace {

// Reverse character map of a font for the presentation forms, so that a shaped glyph can be
// given back as the character that draws it (what a printer-resident font expects).
char32_t PresentationForm(PangoFont* font, unsigned glyph) {
  // Built once per font and kept. The reference taken below stops the font from being freed, so
  // its address cannot come back as the key of another font.
  static std::map<PangoFont*, std::map<unsigned, char32_t>> maps;
  auto it = maps.find(font);
  if (it == maps.end()) {
    g_object_ref(font);
    std::map<unsigned, char32_t> m;
    if (hb_font_t* hb = pango_font_get_hb_font(font)) {
      auto add = [&](char32_t from, char32_t to) {
        for (char32_t u = from; u <= to; ++u) {
          hb_codepoint_t g = 0;
          // emplace keeps the first entry, so when several codes share a glyph the earliest range
          // added, and the lowest code in it, wins.
          if (hb_font_get_nominal_glyph(hb, u, &g) && g) m.emplace(unsigned(g), u);
        }
      };
      add(0xFB50, 0xFDFF);
      add(0xFE70, 0xFEFF);
      add(0xFB1D, 0xFB4F);
    }
    it = maps.emplace(font, std::move(m)).first;
  }
  auto g = it->second.find(glyph);
  return g == it->second.end() ? 0 : g->second;
}

PangoFontMap* FontMap() {
  static PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  return map;
}

}  // namespace

DWORD TDC::CharacterPlacement(const std::u32string& text, GCP_RESULTS& r, DWORD flags) const {
  if (text.empty()) return 0;
  // The font map and cairo's scaled fonts are shared with the other threads' texts.
  const std::lock_guard fonts(kadro::platform::CairoTextMutex());
  const auto font = Font();
  std::string utf8;
  // Pango reports clusters as byte offsets into the UTF-8 text, so each byte remembers its
  // character. A one-byte letter followed by a two-byte one gives 0, 1, 1.
  std::vector<size_t> byteToChar;
  for (size_t i = 0; i < text.size(); ++i) {
    const std::u16string one = text[i] > 0xFFFF ? std::u16string{char16_t(0xD800 + ((text[i] - 0x10000) >> 10)),
                                                                  char16_t(0xDC00 + ((text[i] - 0x10000) & 0x3FF))}
                                                 : std::u16string(1, char16_t(text[i]));
    const std::string bytes = kadro::platform::Utf16ToUtf8(one);
    utf8 += bytes;
    byteToChar.insert(byteToChar.end(), bytes.size(), i);
  }
  const bool rtl = (st_.textAlign & TA_RTLREADING) != 0;
  PangoContext* ctx = pango_font_map_create_context(FontMap());
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(ctx, fo);
  cairo_font_options_destroy(fo);
  if (rtl) pango_context_set_base_dir(ctx, PANGO_DIRECTION_RTL);
  PangoLayout* layout = pango_layout_new(ctx);
  // Without TA_RTLREADING the base direction comes from the text itself; with it, the
  // right-to-left base set above must hold.
  pango_layout_set_auto_dir(layout, !rtl);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, font->face->family.c_str());
  pango_font_description_set_weight(desc, PangoWeight(font->logFont.lfWeight ? font->logFont.lfWeight : FW_NORMAL));
  pango_font_description_set_style(desc, font->logFont.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_font_description_set_absolute_size(desc, double(font->emY) * PANGO_SCALE);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  pango_layout_set_text(layout, utf8.data(), int(utf8.size()));

  struct Glyph {
    unsigned id;
    int width;
    size_t ch;
    PangoFont* font;
  };
  std::vector<Glyph> glyphs;
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  for (GSList* l = line ? line->runs : nullptr; l; l = l->next) {
    auto* run = static_cast<PangoGlyphItem*>(l->data);
    for (int g = 0; g < run->glyphs->num_glyphs; ++g) {
      const PangoGlyphInfo& gi = run->glyphs->glyphs[g];
      if (gi.glyph == PANGO_GLYPH_EMPTY) continue;
      // log_clusters counts from the start of the run's item, hence the added item offset. Runs
      // come in visual order, so glyphs does too.
      const size_t byte = size_t(run->item->offset + run->glyphs->log_clusters[g]);
      glyphs.push_back({gi.glyph & ~PANGO_GLYPH_UNKNOWN_FLAG, gi.geometry.width, byte < byteToChar.size() ? byteToChar[byte] : 0,
                        run->item->analysis.font});
    }
  }
  const double sx = ScaleX(), sy = ScaleY();
  // The caller's nGlyphs caps the output. Zero sets no cap, so the arrays must then have room for
  // every glyph.
  const size_t n = std::min<size_t>(glyphs.size(), r.nGlyphs ? r.nGlyphs : glyphs.size());
  // Advances by cumulative rounding, so that their sum is the rounded width of the whole line.
  double cum = 0;
  long prev = 0;
  std::vector<int> caret(text.size(), -1);
  for (size_t v = 0; v < n; ++v) {
    const long start = prev;
    cum += double(glyphs[v].width) / PANGO_SCALE;
    // Three glyphs of 3.4 pixels at scale 1 end at 3, 7 and 10, giving advances of 3, 4 and 3.
    const long end = std::lround(cum / sx);
    if (r.lpDx) r.lpDx[v] = INT(end - start);
    prev = end;
    if (r.lpGlyphs) r.lpGlyphs[v] = WORD(glyphs[v].id);
    if (r.lpOutString) {
      char32_t c = text[glyphs[v].ch];
      if (flags & GCP_GLYPHSHAPE)
        if (char32_t form = PresentationForm(glyphs[v].font, glyphs[v].id)) c = form;
      r.lpOutString[v] = c > 0xFFFF ? u'?' : char16_t(c);
    }
    if (caret[glyphs[v].ch] < 0) caret[glyphs[v].ch] = int(v);
    if (r.lpCaretPos && glyphs[v].ch < text.size()) r.lpCaretPos[glyphs[v].ch] = INT(start);
  }
  if (r.lpOrder) {
    // Characters folded into another's glyph (ligatures) take the position of the one before.
    int last = 0;
    // nGlyphs must still hold the caller's capacity here, so it is overwritten only further down.
    // With caret at 1, -1, 0 the order becomes 1, 1, 0.
    for (size_t i = 0; i < text.size() && i < (r.nGlyphs ? r.nGlyphs : text.size()); ++i) {
      if (caret[i] >= 0) last = caret[i];
      r.lpOrder[i] = UINT(last);
    }
  }
  if (r.lpOutString && n < r.nGlyphs) r.lpOutString[n] = 0;
  r.nGlyphs = UINT(n);
  r.nMaxFit = INT(text.size());
  // The font pointers in glyphs are borrowed from the layout, so it is released only after their
  // last use.
  g_object_unref(layout);
  g_object_unref(ctx);
  const long height = std::lround(font->tm.tmHeight / sy);
  // Packs the width, which is the sum of the advances, in the low word and the line height in the
  // high word, both in logical units.
  return MAKELONG(WORD(prev), WORD(height));
}
