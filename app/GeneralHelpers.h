// Stateless helpers used across the program: the downloader check, the label password
// scrambler, quoting for comma-separated lists, hexadecimal and UTF-8 conversions, decimal
// separators of number texts, label file names and multiple-selection paths.
#pragma once

#include "platform/utility/TKadroContents.h"

#include <cstdint>
#include <string>
#include <string_view>

// Whether the font downloader's automation server ("QBDownloader2.App") is registered.
bool IsDownloaderRegistered();

// The key the label password is scrambled with: the machine-wide setting "PasswordScrambleKey"
// of the section Special, else the program's default key. Changing it makes the passwords of
// labels saved before unreadable.
std::string PasswordScrambleKey();
inline constexpr const char* DefaultPasswordScrambleKey = "Kdr5";

// Reversible scrambling of the label password. out receives as many characters as text has;
// the result is that count. A key of fewer than 2 characters gives 0 and leaves out alone.
int ScrambleText(std::string_view key, std::string_view text, std::string& out);
int UnscrambleText(std::string_view key, std::string_view text, std::string& out);

// Values holding a space, comma or double quote are enclosed in double quotes with their own
// double quotes doubled; others stay. Both return 0.
int QuoteValue(std::string& value);
int QuoteValueW(TKadroContents& value);

// Pairs of hexadecimal digits into bytes, at most maxBytes, followed by a zero (out holds
// maxBytes + 1). False at the first pair that is not two hex digits or a lone last digit.
bool HexToBytes(std::string_view text, uint8_t* out, int maxBytes);

inline bool HasFlags(uint32_t value, uint32_t mask) { return (value & mask) == mask; }

// The contents as UTF-8 with a zero after it, when it fits into size bytes (out holds size + 1);
// false and nothing written otherwise.
bool ContentsToUtf8(const TKadroContents& text, char* out, int size);
// The same, dropping last characters until it fits; false when nothing would be left.
bool ContentsToUtf8Fit(const TKadroContents& text, char* out, int size);
// UTF-8 into a wide buffer of maxChars characters: shorter text is zero-filled to the end,
// longer text is cut to maxChars - 1 characters and a zero.
void Utf8ToWide(std::string_view utf8, char16_t* out, int maxChars);

// The user's decimal separator (first character), def when the settings give none.
std::string GetDecimalSeparator(const std::string& def);
// "." when the last "." comes after the last "," or there is no ","; else ",".
std::string DetectDecimalSeparator(const std::string& number);
// Rewrites a number from one decimal convention into the other, dropping thousands separators.
std::string NormalizeNumberText(const std::string& number);

// Lower-cases name in place; out is the name with ".lbl" appended unless it holds ".lbl" or ".lbt".
void NormalizeLabelFileName(std::string& name, std::string& out);

// One path of a file dialog's selection buffer: "folder\0name\0name\0\0", or a single
// "path\0\0". index 0 is the first name; an index past the last gives the folder alone.
void GetSelectedFilePath(std::string& out, std::string_view selection, int index);

// Lower case of UTF-8 text for file names: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic.
std::string LowerFileText(std::string_view text);
