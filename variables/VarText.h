// Character-level helpers of variable values. Values are UTF-8; formats, pictures and lengths
// count characters (code points), and a format's code set covers the codes 0 to 255, which are
// the Latin-1 code points. A code point above 255 is a character no code set holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vartext {

// The code points of a UTF-8 text (an invalid byte counts as its own code 0x80..0xFF).
std::vector<uint32_t> Decode(std::string_view text);
// A code point written as UTF-8; code 0 gives a one-byte text holding NUL.
std::string Encode(uint32_t code);
std::string Encode(const std::vector<uint32_t>& codes);
// Number of characters of a UTF-8 text.
int Length(std::string_view text);
// The first n characters (the whole text when shorter).
std::string Left(std::string_view text, int n);
// Spaces removed at both ends.
std::string TrimSpaces(std::string_view text);
// n copies of a character.
std::string Repeat(uint32_t code, int n);

}  // namespace vartext
