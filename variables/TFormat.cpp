/*
 * Decides which characters a variable's value may hold and in what order a counter walks through
 * them. A format keeps a bit set of 256 codes; IDs 500 to 999 step through the ordered CharList
 * instead. Global formats are filled from INI sections or 52-byte records and pass through
 * AddGlobalFormat, which gives ownership to GlobalStore() and a sorted raw pointer to
 * FormatList(), so the two must change together. GetFirstChar and StepChar define the counting
 * order, and the character listing and the sample texts are built on them.
 */
#include "variables/TFormat.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "services/DataFiles.h"
#include "services/StringResources.h"
#include "services/TKadroProfile.h"
#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"
#include "variables/TPicture.h"
#include "variables/VarText.h"
#include "services/MessageIds.h"

namespace {

constexpr uint32_t kCodeCount = 256;

// Decimal codes separated by commas, ranges written with dots: 48..57,65..70. Reading stops at a
// character that belongs nowhere, keeping every code read up to it, the last one included.
// Answers the number of codes stored, or -1 when the text does not begin with a code.
int ParseCodeList(const std::string& text, std::vector<int64_t>& out, size_t size) {
  // For "48..57,65" the first number is 48, the dots lead on to 57 and the codes 48 to 57 are
  // stored; the comma is then skipped to reach 65, which ends the text. That makes eleven codes.
  out.clear();
  size_t pos = 0;
  const auto isDigit = [&](size_t p) { return p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])); };
  const auto skipToDigit = [&] {
    while (pos < text.size() && !isDigit(pos)) ++pos;
  };
  const auto readNumber = [&](int64_t& v) {
    v = 0;
    int digits = 0;
    // Ten digits at most keep the value far inside int64_t, whatever the text holds.
    while (isDigit(pos) && digits < 10) {
      v = v * 10 + (text[pos] - '0');
      ++pos;
      ++digits;
    }
    return digits > 0;
  };
  if (text.empty()) return 0;
  while (true) {
    if (out.size() >= size) break;
    int64_t v = 0;
    // Can fail only for the first number, since later rounds begin where skipToDigit has stopped
    // on a digit.
    if (!readNumber(v)) return -1;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos >= text.size()) {
      out.push_back(v);
      break;
    }
    const char c = text[pos];
    if (c == ',') {
      out.push_back(v);
      skipToDigit();
      if (pos >= text.size()) break;
      continue;
    }
    if (c == '.') {
      skipToDigit();
      int64_t upper = 0;
      if (!readNumber(upper)) break;
      // The size test bounds the loop: with room for 256 codes, 0..9999999999 stores 0 to 255 and
      // stops. An upper end below the lower one stores nothing.
      for (int64_t x = v; x <= upper && out.size() < size; ++x) out.push_back(x);
      skipToDigit();
      if (pos >= text.size()) break;
      continue;
    }
    out.push_back(v);
    break;
  }
  return static_cast<int>(out.size());
}

// The test against 128 comes first because isalnum and ispunct are defined only for unsigned char
// values and EOF.
bool IsSampleCharacter(uint32_t c) {
  return c < 128 && (std::isalnum(static_cast<int>(c)) || std::ispunct(static_cast<int>(c)) || c == ' ' || c == '\t');
}

// Owner of the global formats; FormatList() holds the same formats in search order.
std::vector<std::unique_ptr<TFormat>>& GlobalStore() {
  static std::vector<std::unique_ptr<TFormat>> store;
  return store;
}

std::string& PlaceholderCache() {
  static std::string cache;
  return cache;
}
// Kept apart from the text, because an empty cache could also be a loaded text that is empty.
bool& PlaceholderLoaded() {
  static bool loaded = false;
  return loaded;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TFormatDef

TFormatDef TFormatDef::FromBytes(const uint8_t* b) {
  // The record holds Reserved at byte 0, the name at 2, the ID at 18 and the code set at 20.
  // Putting the numbers together byte by byte gives the same result on any host byte order.
  TFormatDef d;
  d.Reserved = static_cast<uint16_t>(b[0] | (b[1] << 8));
  std::memcpy(d.Name, b + 2, sizeof d.Name);
  d.ID = static_cast<int16_t>(static_cast<uint16_t>(b[18] | (b[19] << 8)));
  std::memcpy(d.Codes.data(), b + 20, d.Codes.size());
  return d;
}

void TFormatDef::ToBytes(uint8_t* b) const {
  b[0] = static_cast<uint8_t>(Reserved & 0xFF);
  b[1] = static_cast<uint8_t>(Reserved >> 8);
  std::memcpy(b + 2, Name, sizeof Name);
  const auto id = static_cast<uint16_t>(ID);
  b[18] = static_cast<uint8_t>(id & 0xFF);
  b[19] = static_cast<uint8_t>(id >> 8);
  std::memcpy(b + 20, Codes.data(), Codes.size());
}

// ---------------------------------------------------------------------------------------------
// TFormat

TFormat::TFormat() { Codes.fill(0xFF); }

// The delegated constructor sets every code bit, so a format made this way allows all 256 codes
// until it is narrowed.
TFormat::TFormat(int32_t id, const TKadroContents& name) : TFormat() {
  ID = id;
  Name = name;
}

TFormat::TFormat(const TFormatDef& def) {
  ID = def.ID;
  // The record's name may fill all 16 bytes without a terminator.
  Name = std::string(def.Name, strnlen(def.Name, sizeof def.Name));
  Codes = def.Codes;
  CanIncrement = true;
  // Needs ID and Codes in place already, as both calls read them.
  PadChar = IsAllowed(' ') ? ' ' : static_cast<unsigned char>(GetFirstChar(true, false));
}

// On false only ID has changed. LoadGlobalFormats takes that answer as the end of the file.
bool TFormat::Load(const std::string& path, int n) {
  TKadroProfile profile("FORMAT" + std::to_string(n), path);
  ID = profile.GetInt("ID", -1);
  if (ID < 0) return false;
  Name = vartext::Left(profile.ReadString("Name", ""), 200);
  CanIncrement = kadro::platform::EqualsNoCase(profile.ReadString("Can increment", "false"), "true");
  const std::string pad = profile.ReadString("Default pad character", "");
  const auto padCodes = vartext::Decode(pad);
  // PadChar is a single byte, so an empty entry or a first character above 255 falls back to a
  // space.
  PadChar = padCodes.empty() || padCodes[0] > 255 ? ' ' : static_cast<unsigned char>(padCodes[0]);
  // The constructor allowed everything; without this the listed codes would add nothing to the
  // set.
  AllowNone();
  std::vector<int64_t> codes;
  ParseCodeList(profile.ReadString("Codes", ""), codes, kCodeCount);
  for (int64_t c : codes) {
    if (c == 0) break;  // a code 0 ends the list
    // Must come before the narrowing cast: 4294967361 would otherwise turn into 65 and allow "A".
    if (c > 255) continue;
    SetAllowed(static_cast<uint32_t>(c), true);
  }
  return true;
}

bool TFormat::IsAllowed(uint32_t code) const {
  if (code >= kCodeCount) return false;
  // The highest bit of a byte stands for its lowest code. Code 65 lies in byte 8 with remainder 1,
  // so its mask is 0x80 >> 1 = 0x40.
  return (Codes[code / 8] & (0x80u >> (code % 8))) != 0;
}

void TFormat::SetAllowed(uint32_t code, bool allowed) {
  if (code >= kCodeCount) return;
  const auto bit = static_cast<uint8_t>(0x80u >> (code % 8));
  if (allowed)
    Codes[code / 8] |= bit;
  else
    Codes[code / 8] &= static_cast<uint8_t>(~bit);
}

// The picture judges the value as given; the character test comes second. An empty text that the
// picture accepts is therefore valid in any format.
bool TFormat::IsValidValue(const TKadroContents& value, TPicture* picture) const {
  if (picture && !picture->IsValid(value)) return false;
  std::string text = value.Narrow();
  if (picture && picture->Type == PictureBinary) {
    TKadroContents converted;
    picture->Convert(value, converted, picture);
    text = converted.Narrow();
  }
  for (uint32_t c : vartext::Decode(text))
    if (!Accepts(c)) return false;
  return true;
}

// Compares the code sets alone; the order in CharList and format 0's wider rule in Accepts play no
// part.
bool TFormat::IsSubsetOf(const TFormat& other) const {
  for (uint32_t c = 0; c < kCodeCount; ++c)
    if (IsAllowed(c) && !other.IsAllowed(c)) return false;
  return true;
}

// The sets must match exactly: a missing digit or one further character makes the answer false.
bool TFormat::IsNumericOnly() const {
  for (uint32_t c = 0; c < kCodeCount; ++c)
    if (IsAllowed(c) != (c >= '0' && c <= '9')) return false;
  return true;
}

// Formats 6 and 7 are tied to date and time pictures. For numbers and money a format must accept
// every digit as well as minus, comma and point, tested with one text that contains them all.
bool TFormat::SuitsPictureType(int pictureType) const {
  if (ID == 6) return pictureType == PictureDate;
  if (ID == 7) return pictureType == PictureTime;
  if (pictureType == PictureNumber || pictureType == PictureMoney) {
    TPicture plain;
    return IsValidValue(TKadroContents("01234567890-,."), &plain);
  }
  return true;
}

// Answers 0 when there is no such character. A digits-only set gives "0", or "1" when the second
// is asked for; format 0 answers these two the other way round unless ignoreFormat0 is set. An own
// list gives its first entry and ignores the second flag.
uint32_t TFormat::GetFirstChar(bool second, bool ignoreFormat0) const {
  if (ID == 0 && !ignoreFormat0) return second ? '0' : '1';
  if (HasOwnCharList()) {
    const auto list = vartext::Decode(CharList);
    return list.empty() ? 0 : list.front();
  }
  uint32_t lowest = kCodeCount;
  for (uint32_t c = 0; c < kCodeCount; ++c)
    if (IsAllowed(c)) {
      lowest = c;
      break;
    }
  if (lowest == kCodeCount) return 0;
  if (!second) return lowest;
  for (uint32_t c = lowest + 1; c < kCodeCount; ++c)
    if (IsAllowed(c)) return c;
  return 0;
}

uint32_t TFormat::StepChar(uint32_t ch, int n, int* carryOut) const {
  if (carryOut) *carryOut = 0;
  // A step of 0 hands back the character even if the format does not allow it.
  if (n == 0) return ch;
  const int dir = n > 0 ? 1 : -1;
  // A step walks the characters the format allows, in their order, turning over (a carry) past
  // the last one. It is worked out at once, so a step of a billion costs what a step of one does.
  std::vector<uint32_t> order;
  int64_t at = 0;  // where the walk starts: a place in the order, or between two places
  if (!HasOwnCharList()) {
    for (uint32_t code = 0; code < kCodeCount; ++code)
      if (IsAllowed(code)) order.push_back(code);
    // A code beyond the table starts from its end the step moves away from.
    const uint32_t r = ch >= kCodeCount ? (dir > 0 ? kCodeCount - 1 : 0) : ch;
    const auto below = std::lower_bound(order.begin(), order.end(), r);
    const bool allowed = below != order.end() && *below == r;
    // Not allowed itself, it lies between the allowed codes below it and those above.
    at = (below - order.begin()) - (allowed || dir < 0 ? 0 : 1);
  } else {
    // The search finds the first place of a repeated character, so stepping from a later copy
    // continues behind the first one.
    order = vartext::Decode(CharList);
    const auto found = std::find(order.begin(), order.end(), ch);
    // A character that is not in the list starts before its first place going up, and turns
    // over at once to the last going down.
    at = found != order.end() ? found - order.begin() : (dir > 0 ? -1 : 0);
  }
  // A set that holds no character has nothing to step to.
  if (order.empty()) return 0;
  const int64_t size = static_cast<int64_t>(order.size());
  // Added in 64 bits, so even the largest int step cannot overflow, nor can the negation below.
  const int64_t moved = at + static_cast<int64_t>(n);
  int64_t turns = 0;
  // With the ten digits, "9" plus 1 gives moved 10, one turn and place 0: "0" with carry 1. "0"
  // minus 11 gives moved -11, turns -((11 + 9) / 10) = -2 and place 9: "9" with carry -2. The
  // division rounds away from zero so that place never becomes negative.
  if (moved >= size) turns = moved / size;
  else if (moved < 0) turns = -((-moved + size - 1) / size);
  const int64_t place = moved - turns * size;
  if (carryOut) *carryOut = static_cast<int>(turns);
  return order[static_cast<size_t>(place)];
}

void TFormat::GetAllowedCharacters(std::string& s, bool flag) const {
  std::vector<uint32_t> out;
  out.push_back(GetFirstChar(false, flag));
  bool stop = false;
  if (HasOwnCharList()) {
    auto list = vartext::Decode(CharList);
    std::sort(list.begin(), list.end());
    // A repeated character would keep the walk below from ending: in "ABAC" the second A steps to
    // B again and no carry ever comes. Such a list contributes its first character only.
    stop = std::adjacent_find(list.begin(), list.end()) != list.end();
  }
  if (!stop) {
    // Format 0 without the flag is listed from "1" up to "z" at most, not through its whole code
    // set.
    const bool stopAtZ = ID == 0 && !flag;
    if (!(stopAtZ && out.back() == 'z')) {
      while (true) {
        int carry = 0;
        const uint32_t next = StepChar(out.back(), 1, &carry);
        if (next == 0 || carry != 0) break;
        out.push_back(next);
        if (stopAtZ && next == 'z') break;
      }
    }
  }
  // A leading 0 means that no first character exists, or is code 0 itself; neither goes into the
  // text.
  if (out.front() == 0) out.erase(out.begin());
  s += vartext::Encode(out);
}

int TFormat::CompareValues(const TKadroContents& a, const TKadroContents& b, TPicture* picture) const {
  if (picture) {
    const int r = picture->CompareValues(a, b);
    // A picture's -2 means that it leaves the decision to the character comparison below.
    if (r != -2) return r;
  }
  // Leading pad characters do not count, then the longer rest is the greater one. With digits
  // only, "007" and "12" become "7" and "12", so the first is smaller although its text is longer.
  const uint32_t pad = IsNumericOnly() ? '0' : GetFirstChar(false, false);
  const auto ca = vartext::Decode(a.Narrow());
  const auto cb = vartext::Decode(b.Narrow());
  size_t ia = 0, ib = 0;
  while (ia < ca.size() && ca[ia] == pad) ++ia;
  while (ib < cb.size() && cb[ib] == pad) ++ib;
  const auto restA = static_cast<int>(ca.size() - ia);
  const auto restB = static_cast<int>(cb.size() - ib);
  if (restA != restB) return restA - restB;
  for (; ia < ca.size(); ++ia, ++ib) {
    // Codes compare as unsigned numbers, so accented letters sort after the ASCII range.
    if (ca[ia] != cb[ib]) return static_cast<int>(ca[ia]) - static_cast<int>(cb[ib]);
  }
  return 0;
}

// First tries the placeholder fitted to the width; if the format refuses it, or force is set, the
// text is made of the format's own characters.
int TFormat::MakeSampleText(TKadroContents& out, int width, int lines, bool force) const {
  const auto placeholder = vartext::Decode(SamplePlaceholder());
  const int L = static_cast<int>(placeholder.size());
  if (width < 1) {
    out = TKadroContents(std::string());
    return 0;
  }
  std::vector<uint32_t> made;
  if (width < L) {
    if (width == 1) {
      made = {'*'};
    } else if (width == 2) {
      made = {'<', '>'};
    } else {
      made.push_back('<');
      made.insert(made.end(), static_cast<size_t>(width - 2), ' ');
      made.push_back('>');
    }
  } else if (width > L) {
    if (L > 0) made.push_back(placeholder.front());
    // Half of the spare room goes before the middle part, the rest after it. A placeholder of 6 in
    // a width of 9 gets one space on the left and two on the right.
    made.insert(made.end(), static_cast<size_t>((width - L) / 2), ' ');
    if (L > 2) made.insert(made.end(), placeholder.begin() + 1, placeholder.end() - 1);
    while (static_cast<int>(made.size()) < width - 1) made.push_back(' ');
    if (L > 1) made.push_back(placeholder.back());
  } else {
    made = placeholder;
  }
  const int lineCount = lines < 1 ? 1 : lines;
  std::string text;
  const std::string sample = vartext::Encode(made);
  TPicture plain;
  if (!force && IsValidValue(TKadroContents(sample), &plain)) {
    for (int i = 0; i < lineCount; ++i) {
      if (i) text += "\r\n";
      text += sample;
    }
    out = TKadroContents(text);
    return 1;
  }
  // The format's own characters in counting order, printable ones only.
  uint32_t c = ID == 0 ? 'A' : GetFirstChar(true, false);
  // Answers -1 if no printable character turns up within 256 steps, so a set without any cannot
  // loop forever.
  const auto nextPrintable = [&](uint32_t from, bool includeFrom) -> int64_t {
    uint32_t r = from;
    if (includeFrom && IsSampleCharacter(r) && (ID == 0 || IsAllowed(r))) return r;
    for (uint32_t turn = 0; turn < kCodeCount; ++turn) {
      int carry = 0;
      r = StepChar(r, 1, &carry);
      if (r == 0 && !IsAllowed(0)) return -1;
      if (IsSampleCharacter(r)) return r;
    }
    return -1;
  };
  int64_t cur = nextPrintable(c, true);
  if (cur < 0) {
    out = TKadroContents(std::string());
    return 0;
  }
  std::vector<uint32_t> codes;
  for (int line = 0; line < lineCount; ++line) {
    if (line) {
      codes.push_back('\r');
      codes.push_back('\n');
    }
    // The walk goes on across line ends: digits only, two lines of width 4, gives "1234" and
    // "5678".
    for (int i = 0; i < width; ++i) {
      codes.push_back(static_cast<uint32_t>(cur));
      cur = nextPrintable(static_cast<uint32_t>(cur), false);
      if (cur < 0) {
        out = TKadroContents(std::string());
        return 0;
      }
    }
  }
  out = TKadroContents(vartext::Encode(codes));
  return 1;
}

std::string TFormat::GetValidatorCharacters() const {
  if (HasOwnCharList()) return CharList;
  std::vector<uint32_t> codes;
  TPicture plain;
  // Begins at 1, so the NUL code never gets into the set.
  for (uint32_t c = 1; c < kCodeCount; ++c)
    if (IsValidValue(TKadroContents(vartext::Encode(c)), &plain)) codes.push_back(c);
  return vartext::Encode(codes);
}

// ---------------------------------------------------------------------------------------------
// Lists

void AddFormat(TFormats& list, TFormat* format) {
  // Compared as unsigned, an ID of -1 sorts behind all the others.
  const auto id = static_cast<uint32_t>(format->ID);
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const TFormat* f) { return static_cast<uint32_t>(f->ID) >= id; });
  list.insert(it, format);
}

TFormat* FindFormatByID(const TFormats& list, int32_t id) {
  for (TFormat* f : list)
    if (f->ID == id) return f;
  return nullptr;
}

TFormats& FormatList() {
  static TFormats list;
  return list;
}

// The ID must be final before the call, since it fixes the place in the list. The raw pointer
// stays valid when the store grows, because only the unique_ptr objects move.
TFormat* AddGlobalFormat(std::unique_ptr<TFormat> format) {
  TFormat* raw = format.get();
  GlobalStore().push_back(std::move(format));
  AddFormat(FormatList(), raw);
  return raw;
}

// Sections must be numbered from 0 without a gap: after FORMAT0 and FORMAT1, a missing FORMAT2
// ends the reading even if FORMAT3 exists. Formats already in the list stay there.
int LoadGlobalFormats(const std::string& folder) {
  const std::string path = FindDataFile(folder, "FORMATS.DEF");
  int count = 0;
  for (int n = 0;; ++n) {
    auto format = std::make_unique<TFormat>();
    if (!format->Load(path, n)) break;
    AddGlobalFormat(std::move(format));
    ++count;
  }
  return count;
}

// The caller's buffer must hold count times 52 bytes; each record is copied, so the buffer is not
// needed afterwards.
void AddEngineFormats(const uint8_t* records, int count) {
  for (int i = 0; i < count; ++i) {
    const TFormatDef def = TFormatDef::FromBytes(records + static_cast<size_t>(i) * TFormatDef::kSize);
    AddGlobalFormat(std::make_unique<TFormat>(def));
  }
}

void ClearFormatList() {
  // The pointers go before their owners, so the list never holds a freed format. Pointers obtained
  // earlier from the list are invalid afterwards.
  FormatList().clear();
  GlobalStore().clear();
}

std::string FormatsFileErrorText(const std::string& folder) {
  return "Can not read the FORMATS.DEF file from the " + folder +
         " folder. Check the permissions for the folder or reinstall the application.";
}

const std::string& SamplePlaceholder() {
  if (!PlaceholderLoaded()) {
    PlaceholderCache() = LoadResString(Msg::ValuePlaceholder);
    PlaceholderLoaded() = true;
  }
  return PlaceholderCache();
}

// The next SamplePlaceholder() call loads the text again. References handed out before refer to
// the same string and see it emptied.
void ResetSamplePlaceholder() {
  PlaceholderLoaded() = false;
  PlaceholderCache().clear();
}
