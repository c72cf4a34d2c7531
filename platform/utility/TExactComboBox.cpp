#include "platform/utility/TExactComboBox.h"

#include "platform/framework/TModule.h"

#include <optional>
#include <string>

namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The next character of UTF-8 text as a code point; a broken sequence counts byte by byte.
char32_t NextCodePoint(const std::string& s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (length <= 1 || i + static_cast<size_t>(length) > s.size()) {
    ++i;
    return b;
  }
  char32_t cp = b & (0xFF >> (length + 1));
  for (int k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((c & 0xC0) != 0x80) {
      ++i;
      return b;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += static_cast<size_t>(length);
  return cp;
}

// The base letter of a Latin-1 accented letter, lower case; other characters as they are.
char32_t SortKey(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c - U'A' + U'a';
  static const char32_t* const latin1 =
      U"aaaaaaaceeeeiiiidnooooo*ouuuuyts"   // U+00C0 .. U+00DF
      U"aaaaaaaceeeeiiiidnooooo/ouuuuyty";  // U+00E0 .. U+00FF
  if (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) return latin1[c - 0xC0];
  return c;
}

}  // namespace

int TExactComboBox::SelectExact(const std::string& text) {
  const int row = FindExactString(text);
  SetSelIndex(row);
  return row;
}

bool TSortedComboBox::Before(const std::string& a, const std::string& b) const {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(FoldAscii(a[i])), y = static_cast<unsigned char>(FoldAscii(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

int TSortedComboBox::AddSorted(const std::string& text, uint32_t itemData) {
  int at = 0;
  // After the rows that sort before it or equal to it: equal texts keep their order of adding.
  while (at < GetCount() && !Before(text, GetString(at))) ++at;
  const int row = InsertString(text, at);
  SetItemData(row, itemData);
  return row;
}

bool TUtf8SortedComboBox::Before(const std::string& a, const std::string& b) const {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t x = NextCodePoint(a, i), y = NextCodePoint(b, j);
    const char32_t kx = SortKey(x), ky = SortKey(y);
    if (kx != ky) return kx < ky;
  }
  if (i < a.size() || j < b.size()) return j < b.size();
  // Same letters: the plain text decides, so the order does not depend on which came first.
  return a < b;
}

int TTrComboBox::AddTextId(unsigned textId) {
  TModule* module = GetModule();
  const std::optional<std::string> text = module ? module->LoadString(textId) : std::nullopt;
  const int row = AddString(text ? *text : std::to_string(textId));
  SetItemData(row, textId);
  return row;
}

int TTrComboBox::SelectTextId(unsigned textId) {
  for (int row = 0; row < GetCount(); ++row)
    if (GetItemData(row) == textId) {
      SetSelIndex(row);
      return row;
    }
  SetSelIndex(-1);
  return -1;
}

unsigned TTrComboBox::GetSelTextId(unsigned def) const {
  const int row = GetSelIndex();
  return row < 0 ? def : GetItemData(row);
}
