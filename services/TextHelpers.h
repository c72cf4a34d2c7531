// Text services shared by objects, variables, functions, printer output, databases and RFID:
// the textual form of control characters, wide text in a font character set's code page, and
// small value-to-text conversions.
#pragma once

#include "platform/core/LogFont.h"
#include "platform/utility/TKadroContents.h"

#include <string>

// Control characters and the barcode function characters FNC1-FNC4 (U+00BC-U+00BF) become their
// names in angle brackets ("<ESC>", "<FNC1>"). Unless encodeLineBreaks is set, a CR-LF pair stays
// a line break; a lone CR or LF is always encoded. The result has the input's form (wide or
// narrow); narrowScan picks which form of the input is scanned. Narrow text is UTF-8, so the
// function characters are matched there as the characters U+00BC-U+00BF, never as the bytes
// 0xBC-0xBF that continue other characters.
TKadroContents EncodeSpecialChars(const TKadroContents& text, bool encodeLineBreaks, bool narrowScan);
// Names in angle brackets (exact upper case) and escapes "<#hh>" (hh two hexadecimal digits,
// not 00) become their characters; anything else stays as typed.
TKadroContents DecodeSpecialChars(const TKadroContents& text, bool narrowScan);

// The code page of a font character set (0 ANSI 1252, 128 Shift-JIS 932, 204 Russian 1251, ...);
// any other set gives the system's code page, which is UTF-8 (65001) here.
unsigned CharsetToCodePage(int charset);
// Wide text in the code page of the character set; narrow text is copied unchanged. Characters
// the code page lacks become '?'.
std::string ContentsToCharset(const TKadroContents& text, int charset);

// 'text'
TKadroContents SingleQuote(const TKadroContents& text);
// Replaces every occurrence of ch (non-zero) by replacement; the text keeps its form.
void ReplaceChar(TKadroContents& text, char16_t ch, char16_t replacement);

// Copies a font description whole: the five sizes and angles, the eight style and character-set
// bytes and all 32 bytes of the face name (bytes after a shorter face's end too), so that two
// descriptions compare equal byte for byte afterwards.
void CopyLogFont(LOGFONT& destination, const LOGFONT& source);

std::string IntToText(int value);
std::string StringToText(const std::string& value);
std::string CharToText(char value);
std::string BoolToText(bool value);

// The first `limit` characters of a UTF-8 text (the whole text when limit is 0 or less, or when
// the text is not longer).
std::string CutUtf8Characters(const std::string& text, int limit);
// The number of characters of a UTF-8 text.
int CountUtf8Characters(const std::string& text);
