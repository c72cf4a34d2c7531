// Code 128 with the code sets the data names. The tags "<MODEA>", "<MODEB>" and "<MODEC>" (the
// barcode wizard's glyph menu inserts them) choose the set for what follows them; the first one
// picks the start character. Data without a tag is left to the encoder's own choice of sets.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kadro::platform::barcode {

// Whether the text holds a code-set tag.
bool HasCode128SetTags(const std::u16string& text);

struct Code128Symbols {
  std::vector<int> values;  // start, data and set changes, check character, stop (0 to 106)
  std::u16string readable;  // the data characters, without tags and function codes
};

// The symbol characters of the text. False, with the reason, when a character does not belong
// to the set chosen for it (set C takes pairs of digits and FNC1 only).
bool EncodeCode128Sets(const std::u16string& text, Code128Symbols& out, std::string* error);

// The widths in modules of the bars and spaces of one symbol character, bar first: six of them,
// seven for the stop; empty outside 0 to 106.
std::string_view Code128Pattern(int value);

}  // namespace kadro::platform::barcode
