// Text conversions: UTF-8 (our narrow text) <-> UTF-16 (wide text) and code pages through iconv.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kadro::platform {

// Invalid UTF-8 sequences become U+FFFD; lone surrogates in UTF-16 likewise.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Appends the UTF-8 bytes of one code point (1 to 4 bytes; the value is not checked).
void AppendUtf8(std::string& out, char32_t cp);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// The longest prefix of at most maxBytes bytes that does not split a UTF-8 character.
std::string_view CutUtf8(std::string_view text, size_t maxBytes);

// Converts between two iconv encodings ("UTF-8", "CP1252", "UTF-16LE", ...).
// Characters the target cannot hold become '?'; an unknown encoding gives nullopt.
std::optional<std::string> ConvertEncoding(std::string_view bytes, const std::string& from,
                                           const std::string& to);

// The iconv name of a Windows code page number (1252 -> "CP1252", 65001 -> "UTF-8", 932 -> "CP932").
std::string CodePageName(unsigned codePage);

// ASCII-only case helpers (the program compares names and keys in ASCII case).
std::string ToUpperAscii(std::string_view text);
std::string ToLowerAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

}  // namespace kadro::platform
