/*
 * Converts small pieces of text between the forms the program needs: scrambled passwords, quoted
 * list values, bytes, wide and UTF-8 buffers, number conventions and file names. The functions
 * keep no state between calls; a few read the registry or the user's settings. Scrambling and
 * unscrambling share one worker and differ only in direction. Where text has to be cut to a
 * buffer, the cut is made on UTF-16 so that a surrogate pair is kept or dropped whole.
 */
#include "app/GeneralHelpers.h"

#include "app/DocFileAccess.h"
#include "app/TRegProfile.h"
#include "platform/core/TextConv.h"
#include "platform/registry/International.h"
#include "platform/registry/Registry.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Only the presence of the key counts; nothing is read from it.
bool IsDownloaderRegistered() {
  HKEY key = 0;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, "QBDownloader2.App", KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// An empty setting falls back to the default as a missing one does. A setting of one character is
// returned as it is, and Scramble then refuses it.
std::string PasswordScrambleKey() {
  TRegProfile special("Special", false, false);
  std::string key = special.GetString("PasswordScrambleKey", DefaultPasswordScrambleKey);
  return key.empty() ? std::string(DefaultPasswordScrambleKey) : key;
}

namespace {

// The scrambled text must survive every label form, the text form included, so it may hold no
// zero, line break or other control character: printable ASCII turns within printable ASCII
// (95 places) and bytes from 0x80 up turn within 0x80-0xFF (128 places); control characters,
// which a typed password never holds, stay as they are.
unsigned char Turn(unsigned char c, unsigned amount, bool forward) {
  unsigned base = 0, span = 0;
  if (c >= 0x20 && c <= 0x7E) {
    base = 0x20;
    span = 95;
  } else if (c >= 0x80) {
    base = 0x80;
    span = 128;
  } else {
    return c;
  }
  // The turn wraps within its own range: 'z' is place 90, and an amount of 100 is 5 steps in 95
  // places, so it lands on place 0, the space. Going back adds the span before subtracting,
  // because 0 - 5 would wrap round in unsigned arithmetic; 0 + 95 - 5 gives 90 again.
  const unsigned step = amount % span;
  const unsigned pos = c - base;
  const unsigned moved = forward ? (pos + step) % span : (pos + span - step) % span;
  return static_cast<unsigned char>(base + moved);
}

// The amounts depend on the key and the position alone, never on the text, so the same key undoes
// them. The result is assigned at the end, which lets text be a view of out itself. An empty text
// also answers 0, but it empties out, while a short key leaves it alone.
int Scramble(std::string_view key, std::string_view text, std::string& out, bool forward) {
  if (key.size() < 2) return 0;
  std::string result(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    // With the key "ab" the second character gets 98 + 7 = 105, which is 10 steps in the ASCII
    // range and turns 'a' into 'k'.
    const auto k = static_cast<unsigned char>(key[i % key.size()]);
    // The key character's value and its position spread the amounts over the whole span.
    const unsigned amount = k + 7u * static_cast<unsigned>(i % key.size());
    result[i] = static_cast<char>(Turn(static_cast<unsigned char>(text[i]), amount, forward));
  }
  out = std::move(result);
  return static_cast<int>(text.size());
}

bool NeedsQuotes(std::u16string_view v) {
  return v.find_first_of(u" ,\"") != std::u16string_view::npos;
}

}  // namespace

int ScrambleText(std::string_view key, std::string_view text, std::string& out) {
  return Scramble(key, text, out, true);
}

int UnscrambleText(std::string_view key, std::string_view text, std::string& out) {
  return Scramble(key, text, out, false);
}

// The text a "b" becomes "a ""b""". An empty value stays empty, without quotes. Quoting a value
// twice quotes the quotes again, so it must be done once.
int QuoteValue(std::string& value) {
  if (value.find_first_of(" ,\"") == std::string::npos) return 0;
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  value = std::move(quoted);
  return 0;
}

int QuoteValueW(TKadroContents& value) {
  const std::u16string w = value.Wide();
  if (!NeedsQuotes(w)) return 0;
  std::u16string quoted = u"\"";
  for (char16_t c : w) {
    if (c == u'"') quoted += u'"';
    quoted += c;
  }
  quoted += u'"';
  // The answer keeps the form it came in: wide contents stay wide, others go back to UTF-8.
  value = value.IsWide() ? TKadroContents(std::move(quoted)) : TKadroContents(kadro::platform::Utf16ToUtf8(quoted));
  return 0;
}

namespace {
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// Text beyond maxBytes is neither read nor checked: "4A6" with maxBytes 1 succeeds with 0x4A, but
// with maxBytes 2 it fails at the lone 6. After a failure the bytes already converted remain in
// out and no closing zero is written.
bool HexToBytes(std::string_view text, uint8_t* out, int maxBytes) {
  if (!out || maxBytes < 0) return false;
  int written = 0;
  size_t i = 0;
  while (i < text.size() && written < maxBytes) {
    if (i + 1 >= text.size()) return false;
    const int hi = Hex(text[i]);
    const int lo = Hex(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[written++] = static_cast<uint8_t>(hi * 16 + lo);
    i += 2;
  }
  out[written] = 0;
  return true;
}

bool ContentsToUtf8(const TKadroContents& text, char* out, int size) {
  if (!out || size < 0) return false;
  const std::string utf8 = text.Narrow();
  if (utf8.size() > static_cast<size_t>(size)) return false;
  std::memcpy(out, utf8.data(), utf8.size());
  out[utf8.size()] = 0;
  return true;
}

// Encodes the whole text anew after each character dropped, as UTF-8 lengths vary: "aé" takes 3
// bytes, so with size 2 only "a" is written. An empty text succeeds even with size 0, while a text
// of which nothing fits fails and leaves out untouched.
bool ContentsToUtf8Fit(const TKadroContents& text, char* out, int size) {
  if (!out || size < 0) return false;
  std::u16string w = text.Wide();
  if (w.empty()) return ContentsToUtf8(TKadroContents(std::u16string()), out, size);
  while (!w.empty()) {
    if (ContentsToUtf8(TKadroContents(w), out, size)) return true;
    // Drop one character: both halves of a surrogate pair go together.
    size_t cut = 1;
    if (w.size() >= 2 && w.back() >= 0xDC00 && w.back() <= 0xDFFF && w[w.size() - 2] >= 0xD800 &&
        w[w.size() - 2] <= 0xDBFF)
      cut = 2;
    w.resize(w.size() - cut);
  }
  return false;
}

void Utf8ToWide(std::string_view utf8, char16_t* out, int maxChars) {
  if (!out || maxChars < 1) return;
  const std::u16string w = kadro::platform::Utf8ToUtf16(utf8);
  const size_t max = static_cast<size_t>(maxChars);
  // Text of exactly maxChars characters is cut too, since the zero needs a place: with maxChars 4,
  // "abcd" becomes "abc".
  if (w.size() < max) {
    std::copy(w.begin(), w.end(), out);
    std::fill(out + w.size(), out + max, u'\0');
  } else {
    size_t n = max - 1;
    // Never leave half a surrogate pair at the cut.
    if (n > 0 && w[n - 1] >= 0xD800 && w[n - 1] <= 0xDBFF) --n;
    std::copy(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(n), out);
    std::fill(out + n, out + max, u'\0');
  }
}

std::string GetDecimalSeparator(const std::string& def) {
  const std::string sep = kadro::platform::UserDecimalSeparator();
  if (sep.empty()) return def;
  // The first character, whole: a separator may be a multi-byte UTF-8 character.
  const std::u16string w = kadro::platform::Utf8ToUtf16(sep);
  return kadro::platform::Utf16ToUtf8(w.substr(0, 1));
}

// The separator that comes last is the decimal one: "1.234,5" gives "," and "1,234.5" gives ".".
std::string DetectDecimalSeparator(const std::string& number) {
  const size_t dot = number.rfind('.');
  const size_t comma = number.rfind(',');
  if (comma == std::string::npos) return ".";
  if (dot != std::string::npos && dot > comma) return ".";
  return ",";
}

// Always changes to the other convention, whichever the number is in: "1.234,5" becomes "1234.5"
// and "1,234.5" becomes "1234,5". A lone separator counts as the decimal one, and a number without
// separators is returned as it is.
std::string NormalizeNumberText(const std::string& number) {
  const size_t dot = number.rfind('.');
  const size_t comma = number.rfind(',');
  if (dot == std::string::npos && comma == std::string::npos) return number;
  const bool pointDecimal = comma == std::string::npos || (dot != std::string::npos && dot > comma);
  const char decimal = pointDecimal ? '.' : ',';
  const char thousands = pointDecimal ? ',' : '.';
  const char replacement = pointDecimal ? ',' : '.';
  std::string out;
  out.reserve(number.size());
  for (char c : number) {
    if (c == thousands) continue;
    out += c == decimal ? replacement : c;
  }
  return out;
}

// Works on single UTF-16 units by fixed ranges, independent of the locale. Characters outside the
// ranges, surrogates included, pass unchanged.
std::string LowerFileText(std::string_view text) {
  std::u16string w = kadro::platform::Utf8ToUtf16(text);
  for (char16_t& c : w) {
    if (c >= u'A' && c <= u'Z') {
      c = static_cast<char16_t>(c + 32);
    } else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
      // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case.
      c = static_cast<char16_t>(c + 32);
    } else if (c >= 0x100 && c <= 0x137 && (c % 2) == 0) {
      // Here capitals and small letters alternate, the capital on the even code; from 0x139 and
      // from 0x179 the capital is on the odd one, which is why the ranges are tested apart.
      c = static_cast<char16_t>(c + 1);
    } else if (c >= 0x139 && c <= 0x148 && (c % 2) == 1) {
      c = static_cast<char16_t>(c + 1);
    } else if (c >= 0x14A && c <= 0x177 && (c % 2) == 0) {
      c = static_cast<char16_t>(c + 1);
    } else if (c == 0x178) {
      // The small form of this letter lies back in Latin-1, outside the alternating pairs.
      c = 0xFF;
    } else if (c >= 0x179 && c <= 0x17E && (c % 2) == 1) {
      c = static_cast<char16_t>(c + 1);
    } else if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) {
      c = static_cast<char16_t>(c + 32);
    } else if (c >= 0x410 && c <= 0x42F) {
      c = static_cast<char16_t>(c + 32);
    } else if (c >= 0x400 && c <= 0x40F) {
      c = static_cast<char16_t>(c + 80);
    }
  }
  return kadro::platform::Utf16ToUtf8(w);
}

// Lower-casing first lets "Box.LBL" be recognised. The extension is looked for anywhere in the
// name, so "box.lbl.old" gets nothing appended.
void NormalizeLabelFileName(std::string& name, std::string& out) {
  name = LowerFileText(name);
  out = name;
  if (name.find(".lbl") == std::string::npos && name.find(".lbt") == std::string::npos) out += ".lbl";
}

void GetSelectedFilePath(std::string& out, std::string_view selection, int index) {
  // Split at zeros; the list ends at the first empty entry.
  std::vector<std::string_view> parts;
  size_t pos = 0;
  while (pos < selection.size()) {
    const size_t end = selection.find('\0', pos);
    const std::string_view part = selection.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (part.empty()) break;
    parts.push_back(part);
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  if (parts.empty()) {
    out.clear();
    return;
  }
  const std::string folder(parts[0]);
  if (parts.size() == 1) {
    out = folder;
    return;
  }
  // The sign is tested before the cast, which would turn a negative index into a huge one. With a
  // folder and two names, indexes 0 and 1 give names and 2 gives the folder.
  if (index < 0 || static_cast<size_t>(index) + 1 >= parts.size()) {
    out = folder;
    return;
  }
  const char sep = IsHttpPath(folder) ? '/' : '\\';
  out = folder;
  // A root folder already ends in its separator and must not get a second.
  if (out.empty() || out.back() != sep) out += sep;
  out += parts[static_cast<size_t>(index) + 1];
}
