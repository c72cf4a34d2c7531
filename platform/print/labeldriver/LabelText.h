// A line of printer-font text as our label-printer driver prints it: the text record (6115)
// read into its fields, and drawn in the cell the program announced for it.
//
// The printer draws its resident fonts itself. Here they are drawn with the face the record
// names, matched the way the program's own device contexts match it, so that the driver's
// pictures show the same glyphs as the program's preview of the label.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/WinTypes.h"

namespace kadro::platform {

class LabelPage;

struct LabelTextRun {
  std::string Face;
  int Width = 0;     // dots; 0 the font's own width
  int Height = 0;    // dots, negative as in a LOGFONT (the character height)
  int Spacing = 0;   // extra dots between characters
  int Rotation = 0;  // quarter turns counter-clockwise
  uint16_t Flags = 0;
  std::u16string Text;

  static constexpr uint16_t Bold = 0x0002, Italic = 0x0004, Inverse = 0x0008, Underline = 0x0040, Mirror = 0x0100,
                            LeftToRight = 0x0400, RightToLeft = 0x0800, Wide = 0x1000, Centre = 0x4000, Right = 0x8000;

  // The record's fields for its layout (31, 47 or 113); nullopt when the layout is unknown or the
  // length disagrees with the text. 8-bit text is read in code page 1252, the printer's own.
  static std::optional<LabelTextRun> Read(std::span<const uint8_t> record, std::string& why);
};

// A run laid out in its cell: a grey byte a dot of the cell, in the cell's orientation (dark is
// ink; for an inverse run the letters are light on dark).
struct LabelTextCell {
  int Width = 0, Height = 0;
  bool Inverse = false;
  std::vector<uint8_t> Grey;
};
// Lays the run out through the program's fonts. The font engine keeps its caches for the thread
// that draws the labels, so this runs there; putting the cell on a page runs anywhere.
LabelTextCell LayLabelText(const RECT& cell, const LabelTextRun& run);
void PutLabelText(LabelPage& page, const RECT& cell, const RECT& clip, const LabelTextCell& text, uint32_t ink);

// Draws the run into `cell` (page dots), clipped to `clip`: the text starts at the cell's edge
// its rotation makes the top, aligned along the run by the centre and right flags; a right-to-left
// run comes in the order it is typed and is drawn in the order it is seen; an inverse
// run makes the whole cell `ink` with the text left white; a mirrored run reads backwards.
// Dots outside the glyphs are left as they were, so a text over a box shows the box.
void DrawLabelText(LabelPage& page, const RECT& cell, const RECT& clip, const LabelTextRun& run, uint32_t ink);

}  // namespace kadro::platform
