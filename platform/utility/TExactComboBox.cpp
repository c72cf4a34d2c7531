/*
 * Orders and finds combo rows by text or by text id. Sorted insertion is a linear walk that asks
 * the virtual Before, so a derived class changes the order by overriding that one method. The
 * UTF-8 combo also mirrors the rows in texts_, which its insert, delete and clear methods update
 * after the base call, and which drawing, measuring and the buffer form of GetString read. A row
 * index must therefore mean the same row in both.
 */
#include "platform/utility/TExactComboBox.h"

#include "platform/framework/Messages.h"
#include "platform/framework/TClientDC.h"
#include "platform/framework/TModule.h"
#include "platform/utility/TUtf8ListBox.h"

#include <algorithm>

#include <optional>
#include <string>

namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The next character of UTF-8 text as a code point; a broken sequence counts byte by byte.
char32_t NextCodePoint(const std::string& s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The high bits of the first byte give the length: 0xC3 shifted right by 5 is 6, so two bytes. A
  // stray continuation byte gives 0 and is taken alone below.
  const int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (length <= 1 || i + static_cast<size_t>(length) > s.size()) {
    ++i;
    return b;
  }
  // The mask drops the length bits, then each following byte adds six: for C3 89, 0xC3 & 0x1F is
  // 3, and (3 << 6) | 9 is 0xC9, "É".
  char32_t cp = b & (0xFF >> (length + 1));
  for (int k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((c & 0xC0) != 0x80) {
      // Moves on by one byte only, so the byte that broke the sequence is read next as a possible
      // start of its own.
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
  // One key per character, indexed from U+00C0: "É" is 0xC9, index 9, which gives 'e'. The '*' and
  // '/' only fill the places of the multiplication and division signs, which the test below keeps
  // out.
  static const char32_t* const latin1 =
      U"aaaaaaaceeeeiiiidnooooo*ouuuuyts"   // U+00C0 .. U+00DF
      U"aaaaaaaceeeeiiiidnooooo/ouuuuyty";  // U+00E0 .. U+00FF
  if (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) return latin1[c - 0xC0];
  return c;
}

}  // namespace

// A text that is not found gives -1, and passing that on clears the selection.
int TExactComboBox::SelectExact(const std::string& text) {
  const int row = FindExactString(text);
  SetSelIndex(row);
  return row;
}

// Bytes are compared unsigned, so those from 0x80 up sort after ASCII even where char is signed.
// When one text begins the other, the shorter goes first: "Ab" sorts before "abc". Texts that
// differ only in ASCII case are equal here, neither before the other.
bool TSortedComboBox::Before(const std::string& a, const std::string& b) const {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(FoldAscii(a[i])), y = static_cast<unsigned char>(FoldAscii(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// The walk relies on the rows already being in Before's order. InsertString is virtual, so in the
// UTF-8 combo this also stores the text in texts_.
int TSortedComboBox::AddSorted(const std::string& text, uint32_t itemData) {
  int at = 0;
  // After the rows that sort before it or equal to it: equal texts keep their order of adding.
  while (at < GetCount() && !Before(text, GetString(at))) ++at;
  const int row = InsertString(text, at);
  SetItemData(row, itemData);
  return row;
}

// Compares key by key, each index moving by the length of its own character, so "é" with two bytes
// lines up with "e" with one.
bool TUtf8SortedComboBox::Before(const std::string& a, const std::string& b) const {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t x = NextCodePoint(a, i), y = NextCodePoint(b, j);
    const char32_t kx = SortKey(x), ky = SortKey(y);
    if (kx != ky) return kx < ky;
  }
  // One text ran out first: a sorts before b only if b is the one with characters left.
  if (i < a.size() || j < b.size()) return j < b.size();
  // Same letters: the plain text decides, so the order does not depend on which came first.
  return a < b;
}

// Without a text for the id, the row shows the id as a number. The id goes into the item data
// either way, so SelectTextId and GetSelTextId work for such a row too.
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

// ---------------------------------------------------------------------------------------------

TUtf8SortedComboBox::TUtf8SortedComboBox(TWindow* parent, int id, int textLimit, TModule* module)
    : TSortedComboBox(parent, id, module), textLimit_(textLimit) {}

// Same place as AddSorted would find, after equal rows; the virtual InsertString then updates
// texts_.
int TUtf8SortedComboBox::AddString(const std::string& text) {
  int at = 0;
  while (at < GetCount() && !Before(text, TSortedComboBox::GetString(at))) ++at;
  return InsertString(text, at);
}

int TUtf8SortedComboBox::InsertString(const std::string& text, int index) {
  const int at = TSortedComboBox::InsertString(text, index);
  if (at < 0) return at;
  // Uses the row the base answered, not the requested index, which may differ from it. A failed
  // insert has returned already and leaves texts_ as it was.
  texts_.insert(texts_.begin() + std::min<size_t>(static_cast<size_t>(at), texts_.size()), text);
  return at;
}

int TUtf8SortedComboBox::DeleteString(int index) {
  const int left = TSortedComboBox::DeleteString(index);
  if (left < 0) return left;
  // Erased before the measuring below, so the removed text no longer counts towards the width.
  if (index >= 0 && static_cast<size_t>(index) < texts_.size()) texts_.erase(texts_.begin() + index);
  // Only a deletion sets the combo's extent: to its widest remaining row.
  int widest = 0;
  // Measuring needs a device context of the window; without a window the extent becomes 0.
  if (IsWindow()) {
    TClientDC dc(*this);
    for (const std::string& text : texts_)
      widest = std::max(widest, kadro::platform::utf8items::ItemWidth(dc, text, (Attr.Style & LBS_USETABSTOPS) != 0));
  }
  extent_ = widest;
  return left;
}

void TUtf8SortedComboBox::ClearList() {
  TSortedComboBox::ClearList();
  texts_.clear();
}

int TUtf8SortedComboBox::GetString(char* buffer, size_t size, int index) const {
  if (index < 0 || static_cast<size_t>(index) >= texts_.size()) return -1;
  return kadro::platform::utf8items::CopyItem(texts_[static_cast<size_t>(index)], buffer, size);
}

void TUtf8SortedComboBox::ODADrawEntire(TDC& dc, const DRAWITEMSTRUCT& item) {
  const auto index = static_cast<int>(item.itemID);
  // With no selection itemID is -1 cast to unsigned; the cast back to int gives -1 again, and an
  // empty text is drawn.
  const std::string text = index >= 0 && static_cast<size_t>(index) < texts_.size() ? texts_[static_cast<size_t>(index)] : std::string();
  kadro::platform::utf8items::DrawItem(dc, item, text, (Attr.Style & LBS_USETABSTOPS) != 0, IsWindowEnabled());
}

void TUtf8SortedComboBox::Paint(TDC& dc, bool, const RECT& rect) {
  // The selection field: the selected row, or an empty field.
  DRAWITEMSTRUCT item;
  item.CtlType = ODT_COMBOBOX;
  item.CtlID = static_cast<UINT>(GetId());
  item.itemID = static_cast<UINT>(GetSelIndex());
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = IsWindowEnabled() ? 0 : ODS_DISABLED;
  item.hwndItem = GetHandle();
  item.rcItem = RECT{0, 0, Attr.W, std::min<int>(Attr.H, GetItemHeight())};
  (void)rect;
  ODADrawEntire(dc, item);
}
