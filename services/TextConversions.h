// Text conversions between the program's forms: quoting for comma-separated lists, hexadecimal
// digits into bytes, and contents into fixed UTF-8 and wide buffers.
#pragma once

#include "platform/utility/TKadroContents.h"

#include <cstdint>
#include <string>
#include <string_view>

// Values holding a space, comma or double quote are enclosed in double quotes with their own
// double quotes doubled; others stay. Both return 0.
int QuoteValue(std::string& value);
int QuoteValueW(TKadroContents& value);

// Pairs of hexadecimal digits into bytes, at most maxBytes, followed by a zero (out holds
// maxBytes + 1). False at the first pair that is not two hex digits or a lone last digit.
bool HexToBytes(std::string_view text, uint8_t* out, int maxBytes);

// The contents as UTF-8 with a zero after it, when it fits into size bytes (out holds size + 1);
// false and nothing written otherwise.
bool ContentsToUtf8(const TKadroContents& text, char* out, int size);
// The same, dropping last characters until it fits; false when nothing would be left.
bool ContentsToUtf8Fit(const TKadroContents& text, char* out, int size);
// UTF-8 into a wide buffer of maxChars characters: shorter text is zero-filled to the end,
// longer text is cut to maxChars - 1 characters and a zero.
void Utf8ToWide(std::string_view utf8, char16_t* out, int maxChars);
