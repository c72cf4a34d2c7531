/*
 * Turns one text record into dots on a label page in three steps. Read checks the record's bytes
 * and fills a LabelTextRun, LayLabelText draws that run upright with a font and turns it into a
 * grey cell, and PutLabelText copies the cell onto the page in the ink colour. DrawLabelText joins
 * the last two steps. The grey cell holds no ink colour or page position, so the page is touched
 * only in the last step.
 */
#include "platform/print/labeldriver/LabelText.h"

#include <algorithm>
#include <vector>

#include "platform/core/TextConv.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "platform/print/RecordBytes.h"
#include "platform/print/labeldriver/LabelPage.h"

namespace kadro::platform {

namespace {

// Pairs bytes low byte first, so 41 00 gives 'A'; an odd last byte is dropped.
std::u16string FromUtf16Le(std::span<const uint8_t> bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) text.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
  return text;
}

// A right-to-left line in the order it is seen, its joined letters shaped, as the program draws
// such a line itself. A line the placement cannot give back (characters beyond 16 bits) stays
// as it came.
std::u16string SeenOrder(TDC& dc, const std::u16string& text) {
  const bool surrogates = std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= 0xD800 && c <= 0xDFFF; });
  if (surrogates) return text;
  // Shaping may change the number of characters, so there is room for twice the text and one more.
  // nGlyphs carries this room in and the count written out, which sets the length of the result.
  std::vector<char16_t> shown(2 * text.size() + 1, 0);
  GCP_RESULTS r{};
  r.lpOutString = shown.data();
  r.nGlyphs = static_cast<UINT>(shown.size());
  // Right-to-left reading is switched on for the placement call only; the old alignment is put
  // back before the result is tested, so both returns leave the context as it was.
  const UINT align = dc.SetTextAlign(dc.GetTextAlign() | TA_RTLREADING);
  const DWORD got = dc.GetCharacterPlacementW(text, 0, r, GCP_REORDER | GCP_GLYPHSHAPE);
  dc.SetTextAlign(align);
  if (got == 0 || r.nGlyphs == 0) return text;
  return std::u16string(shown.data(), r.nGlyphs);
}

}  // namespace

std::optional<LabelTextRun> LabelTextRun::Read(std::span<const uint8_t> p, std::string& why) {
  const uint16_t layout = p.size() >= 2 ? GetU16(p, 0) : 0;
  // The header is one byte shorter than its layout number, and its last two bytes hold the text
  // length. With layout 47 the length stands at 44 and the text starts at 46, so ten bytes of text
  // need a record of exactly 56.
  const size_t header = layout == 113 ? 112 : layout == 47 ? 46 : layout == 31 ? 30 : 0;
  if (header == 0 || p.size() < header) {
    why = "text record of a wrong layout";
    return std::nullopt;
  }
  const size_t length = GetU16(p, header - 2);
  if (header + length != p.size()) {
    why = "text record whose length disagrees with its text";
    return std::nullopt;
  }
  LabelTextRun run;
  const bool old = layout == 31;
  run.Face = GetText(p, 2, old ? 16 : 32);
  // The old layout has a 16-byte face name, so its numbers start at 18 instead of 34; its spacing
  // and flags are taken as 0, which means its text is always read as 8-bit.
  const size_t at = old ? 18 : 34;
  run.Width = GetU16(p, at);
  run.Height = GetI16(p, at + 2);
  run.Spacing = old ? 0 : GetI16(p, at + 4);
  run.Rotation = GetU16(p, at + 6) & 3;
  run.Flags = old ? 0 : GetU16(p, at + 8);
  const std::span<const uint8_t> text = p.subspan(header, length);
  if (run.Flags & Wide) {
    if (length % 2 != 0) {
      why = "wide text of an odd number of bytes";
      return std::nullopt;
    }
    run.Text = FromUtf16Le(text);
  } else {
    const std::string narrow(text.begin(), text.end());
    const std::optional<std::string> wide = ConvertEncoding(narrow, "CP1252", "UTF-16LE");
    const std::string& bytes = wide ? *wide : narrow;
    run.Text = FromUtf16Le(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  }
  return run;
}

LabelTextCell LayLabelText(const RECT& cell, const LabelTextRun& run) {
  LabelTextCell laid;
  const int w = static_cast<int>(cell.right - cell.left), h = static_cast<int>(cell.bottom - cell.top);
  if (w < 1 || h < 1) return laid;
  // The line is laid out upright in a strip as long as the run and as high as the line, and the
  // strip is then turned into the cell.
  const bool across = (run.Rotation & 1) != 0;
  // For a quarter or three-quarter turn the sides swap: a cell 40 wide and 200 high gets a strip
  // 200 long and 40 high.
  const int along = across ? h : w, high = across ? w : h;
  TBitmap strip(along, high, 1, 32);
  strip.Fill(RGB(255, 255, 255));
  if (!run.Text.empty()) {
    TMemoryDC dc;
    dc.SelectObject(strip);
    LOGFONT lf{};
    const size_t n = std::min(run.Face.size(), sizeof lf.lfFaceName - 1);
    std::copy_n(run.Face.data(), n, lf.lfFaceName);
    lf.lfHeight = run.Height;
    lf.lfWidth = run.Width;
    lf.lfWeight = (run.Flags & LabelTextRun::Bold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (run.Flags & LabelTextRun::Italic) ? 1 : 0;
    lf.lfUnderline = (run.Flags & LabelTextRun::Underline) ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    dc.SelectObject(TFont(lf));
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_TOP | TA_LEFT);
    dc.SetTextCharacterExtra(std::max(0, run.Spacing));
    // This needs the font already selected, and the line is measured after reordering, so
    // alignment uses the width of what is really drawn.
    const std::u16string shown = (run.Flags & LabelTextRun::RightToLeft) ? SeenOrder(dc, run.Text) : run.Text;
    SIZE size{};
    dc.GetTextExtentPointW(shown, size);
    int x = 0;
    // Right wins when both flags are set. A run longer than the strip gets a negative start: 120
    // dots in 100 start at -20 when right aligned, at -10 when centred.
    if (run.Flags & LabelTextRun::Right) x = along - size.cx;
    else if (run.Flags & LabelTextRun::Centre) x = (along - size.cx) / 2;
    dc.ExtTextOutW(x, 0, 0, nullptr, shown);
    dc.RestoreFont();
    dc.RestoreBitmap();
  }
  // The strip's dots in the cell's orientation: a quarter turn counter-clockwise starts the run
  // at the cell's bottom edge.
  std::vector<uint8_t> grey(static_cast<size_t>(w) * static_cast<size_t>(h), 255);
  const uint32_t* dots = strip.Pixels();
  const bool inverse = (run.Flags & LabelTextRun::Inverse) != 0;
  for (int v = 0; v < high; ++v)
    for (int u = 0; u < along; ++u) {
      const uint32_t d = dots[static_cast<size_t>(v) * static_cast<size_t>(along) + static_cast<size_t>(u)];
      const int level = (static_cast<int>((d >> 16) & 0xFF) + static_cast<int>((d >> 8) & 0xFF) + static_cast<int>(d & 0xFF)) / 3;
      // Mirroring is done along the run before the turn, so it works the same for every rotation.
      const int uu = (run.Flags & LabelTextRun::Mirror) ? along - 1 - u : u;
      int x = uu, y = v;
      switch (run.Rotation & 3) {
        // In a cell 40 by 200, the strip's first dot (0, 0) lands at (0, 199) and the run climbs;
        // with three turns it lands at (39, 0) and the run descends.
        case 1: x = v, y = h - 1 - uu; break;
        case 2: x = w - 1 - uu, y = h - 1 - v; break;
        case 3: x = w - 1 - v, y = uu; break;
        default: break;
      }
      grey[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = static_cast<uint8_t>(inverse ? 255 - level : level);
    }
  laid.Width = w;
  laid.Height = h;
  laid.Inverse = inverse;
  laid.Grey = std::move(grey);
  return laid;
}

// Only the left and top of `cell` are used; the size comes from the laid-out text. An empty cell
// puts nothing.
void PutLabelText(LabelPage& page, const RECT& cell, const RECT& clip, const LabelTextCell& text, uint32_t ink) {
  const int w = text.Width, h = text.Height;
  if (w < 1 || h < 1) return;
  const std::vector<uint8_t>& grey = text.Grey;
  if (text.Inverse) {
    page.PutGray(cell.left, cell.top, w, h, grey.data(), ink, clip);
    return;
  }
  // Only the letters are put: what lies between them stays as it was.
  std::vector<uint32_t> cellDots(grey.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
      // Grey 127 becomes ink and 128 keeps the page's dot, so edges are hard here. The page is
      // read back at this moment, so whatever lies under the text must be drawn first.
      cellDots[i] = grey[i] < 128 ? ink : page.At(cell.left + x, cell.top + y);
    }
  page.Put(cell.left, cell.top, w, h, cellDots.data(), clip);
}

void DrawLabelText(LabelPage& page, const RECT& cell, const RECT& clip, const LabelTextRun& run, uint32_t ink) {
  PutLabelText(page, cell, clip, LayLabelText(cell, run), ink);
}

}  // namespace kadro::platform
