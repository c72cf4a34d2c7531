/*
 * Carries a file dialog's settings and its answer through one flat byte block. RunFileDialog
 * checks the block, builds a TFileChooser that copies the fields it needs, and lets either the GTK
 * chooser or the installed responder fill in the answer. StoreAnswer then writes the names, the
 * read-only flag and the filter position back into the same block. Text field widths are worked
 * out from the offset table, so that table has to stay in ascending order.
 */
#include "platform/filelib/FileDialogs.h"

#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"
#include "platform/filelib/GtkFileChooser.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TWindowBackend.h"

namespace kadro::platform::filelib {

namespace {

// The text fields in block order; each runs to the next offset.
constexpr size_t kTextFields[] = {ChosenFileOffset, FilterOffset, InitialFolderOffset, InitialNameOffset,
                                  DefaultExtOffset, FlagsOffset};

void PutChar(std::vector<uint8_t>& block, size_t at, char16_t c) {
  block[at] = static_cast<uint8_t>(c & 0xFF);
  block[at + 1] = static_cast<uint8_t>(c >> 8);
}

char16_t GetChar(const std::vector<uint8_t>& block, size_t at) {
  return static_cast<char16_t>(block[at] | (block[at + 1] << 8));
}

}  // namespace

size_t FieldChars(size_t offset) {
  // The last offset only closes the field before it; asking for it, or for an offset that starts
  // no text field, gives 0. The folder field runs from 0x11212 to 0x1141C: 0x20A bytes, so 261
  // characters.
  for (size_t i = 0; i + 1 < std::size(kTextFields); ++i)
    if (kTextFields[i] == offset) return (kTextFields[i + 1] - offset) / 2;
  return 0;
}

std::vector<uint8_t> NewDialogBlock() {
  std::vector<uint8_t> block(DialogBlockSize, 0);
  PutBlockValue(block, BlockSizeOffset, DialogBlockSize);
  return block;
}

void PutBlockValue(std::vector<uint8_t>& block, size_t offset, uint32_t value) {
  if (offset + 4 > block.size()) return;
  // Lowest byte first, whatever the machine's own order: 0x1183C is stored as 3C 18 01 00.
  for (int i = 0; i < 4; ++i) block[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetBlockValue(const std::vector<uint8_t>& block, size_t offset) {
  if (offset + 4 > block.size()) return 0;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(block[offset + i]) << (8 * i);
  return v;
}

void PutBlockText(std::vector<uint8_t>& block, size_t offset, const std::u16string& text) {
  const size_t room = FieldChars(offset);
  // Room 0 has to leave here: room - 1 below is unsigned and would wrap to a huge count.
  if (room == 0 || offset + room * 2 > block.size()) return;
  // One character is kept back for the terminator, so a folder of 300 characters is cut to 260.
  const size_t n = std::min(text.size(), room - 1);
  for (size_t i = 0; i < n; ++i) PutChar(block, offset + 2 * i, text[i]);
  PutChar(block, offset + 2 * n, 0);
}

std::u16string GetBlockText(const std::vector<uint8_t>& block, size_t offset) {
  const size_t room = FieldChars(offset);
  std::u16string text;
  if (offset + room * 2 > block.size()) return text;
  for (size_t i = 0; i < room; ++i) {
    const char16_t c = GetChar(block, offset + 2 * i);
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

void PutChosenList(std::vector<uint8_t>& block, const std::vector<std::u16string>& list) {
  const size_t room = FieldChars(ChosenFileOffset);
  if (block.size() < ChosenFileOffset + room * 2) return;
  size_t used = 0;
  for (const std::u16string& entry : list) {
    // The entry, its terminator and the list's closing empty name must all fit.
    if (entry.empty() || used + entry.size() + 2 > room) break;
    for (char16_t c : entry) PutChar(block, ChosenFileOffset + 2 * used++, c);
    PutChar(block, ChosenFileOffset + 2 * used++, 0);
  }
  // The empty name that GetChosenList stops at. When no entry was stored, this zero lands at the
  // front and the field reads back as an empty list.
  PutChar(block, ChosenFileOffset + 2 * used, 0);
}

std::vector<std::u16string> GetChosenList(const std::vector<uint8_t>& block) {
  std::vector<std::u16string> list;
  const size_t room = FieldChars(ChosenFileOffset);
  if (block.size() < ChosenFileOffset + room * 2) return list;
  std::u16string current;
  for (size_t i = 0; i < room; ++i) {
    const char16_t c = GetChar(block, ChosenFileOffset + 2 * i);
    if (c != 0) {
      current.push_back(c);
      continue;
    }
    // A second zero in a row ends the list. A name still unterminated when the field runs out is
    // not pushed, so it is dropped.
    if (current.empty()) break;
    list.push_back(current);
    current.clear();
  }
  return list;
}

std::vector<TFileChooser::Filter> ParseFilterText(const std::string& text) {
  std::vector<TFileChooser::Filter> filters;
  size_t start = 0;
  while (start < text.size()) {
    const size_t bar = text.find('|', start);
    // A description without a bar after it is dropped, while a last pattern needs no closing bar:
    // "Labels|*.lbl|All|*.*" gives two filters.
    if (bar == std::string::npos) break;
    const size_t end = text.find('|', bar + 1);
    TFileChooser::Filter f;
    f.description = text.substr(start, bar - start);
    f.pattern = text.substr(bar + 1, (end == std::string::npos ? text.size() : end) - bar - 1);
    filters.push_back(f);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return filters;
}

TFileChooser::TFileChooser(bool save, const std::vector<uint8_t>& block)
    : TWindow(nullptr, save ? "Save As" : "Open"), save_(save) {
  flags_ = GetBlockValue(block, FlagsOffset);
  filters_ = ParseFilterText(Utf16ToUtf8(GetBlockText(block, FilterOffset)));
  folder_ = Utf16ToUtf8(GetBlockText(block, InitialFolderOffset));
  // No folder given (no labels folder is set, a label never saved): the user's documents, where
  // the program's own files go, rather than whatever folder the program was started in.
  if (folder_.empty()) folder_ = DocumentsDir();
  name_ = Utf16ToUtf8(GetBlockText(block, InitialNameOffset));
  defaultExt_ = Utf16ToUtf8(GetBlockText(block, DefaultExtOffset));
  const uint32_t index = GetBlockValue(block, FilterIndexOffset);
  // 0 stands for no choice and becomes the first filter. A position beyond the list is not refused
  // here, so whoever indexes with it must check the range, as WithExtension does.
  filterPosition_ = index == 0 ? 1 : static_cast<int>(index);
}

void TFileChooser::Choose(const std::string& path) { chosen_ = {path}; }

void TFileChooser::ChooseMany(const std::string& folder, const std::vector<std::string>& names) {
  chosen_ = {folder};
  chosen_.insert(chosen_.end(), names.begin(), names.end());
}

namespace {

// A name saved without an extension gets the one of the chosen filter ("*.lbl"), else the
// default extension.
std::string WithExtension(const std::string& path, const std::vector<TFileChooser::Filter>& filters, int filterPosition,
                          const std::string& defaultExt) {
  const size_t slash = path.find_last_of('/');
  const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  // Any dot in the name counts as an extension, so "label.v2" is left alone. Dots in folder names
  // don't matter, since only the part after the last slash is examined.
  if (name.empty() || name.find('.') != std::string::npos) return path;
  std::string ext;
  if (filterPosition >= 1 && static_cast<size_t>(filterPosition) <= filters.size()) {
    // The filter's first pattern when it names one extension ("*.lbl;*.lbt" gives ".lbl").
    const std::string& pattern = filters[static_cast<size_t>(filterPosition - 1)].pattern;
    const std::string first = pattern.substr(0, pattern.find(';'));
    // A wildcard after "*." names no single extension, so "*.*" falls through to the default one.
    if (first.rfind("*.", 0) == 0 && first.size() > 2 && first.find_first_of("*?", 2) == std::string::npos)
      ext = first.substr(2);
  }
  if (ext.empty()) ext = defaultExt;
  // The default may come as "lbl" or ".lbl"; dropping the leading dot gives one dot in the result
  // either way.
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  return ext.empty() ? path : path + "." + ext;
}

}  // namespace

void TFileChooser::StoreAnswer(std::vector<uint8_t>& block) const {
  std::vector<std::u16string> list;
  // The list is empty only for the first entry, so a save completes just that name; an open stores
  // names as chosen.
  for (const std::string& s : chosen_) list.push_back(Utf8ToUtf16(save_ && list.empty() ? WithExtension(s, filters_, filterPosition_, defaultExt_) : s));
  PutChosenList(block, list);
  // The old tick is cleared first, so a reused block doesn't keep it; the other flags survive.
  uint32_t flags = GetBlockValue(block, FlagsOffset) & ~DialogReadOnly;
  if (readOnly_) flags |= DialogReadOnly;
  PutBlockValue(block, FlagsOffset, flags);
  PutBlockValue(block, FilterIndexOffset, static_cast<uint32_t>(filterPosition_));
}

namespace {

long RunFileDialog(bool save, std::vector<uint8_t>& block, std::function<TFileChooser::Preview(const std::string&)> selectionChanged,
                   const std::string& title = {}) {
  if (block.size() != DialogBlockSize || GetBlockValue(block, BlockSizeOffset) != DialogBlockSize) return 2;
  TFileChooser chooser(save, block);
  if (!title.empty()) chooser.SetCaption(title);
  chooser.OnSelectionChanged = std::move(selectionChanged);
  int answer = IDCANCEL;
  // An installed responder wins even when there is a display. With neither, the answer stays
  // IDCANCEL.
  if (GetWindowBackend().HasDisplay() && !GetDialogResponder()) {
    answer = RunGtkFileChooser(chooser, static_cast<HWND>(GetBlockValue(block, OwnerOffset)));
  } else if (const TDialogResponder& responder = GetDialogResponder()) {
    answer = responder(chooser);
  }
  // Leaving before StoreAnswer keeps the caller's block unchanged on a cancel.
  if (answer != IDOK) return 1;
  chooser.StoreAnswer(block);
  // Reads the list back because an empty or oversized first name is not stored; such an answer
  // counts as cancelled.
  return GetChosenList(block).empty() ? 1 : 0;
}

}  // namespace

long KadroFileOpenDialog(std::vector<uint8_t>& block, std::function<TFileChooser::Preview(const std::string&)> selectionChanged) {
  return RunFileDialog(false, block, std::move(selectionChanged));
}

long KadroFileSaveDialog(std::vector<uint8_t>& block, const std::string& title) {
  return RunFileDialog(true, block, nullptr, title);
}

}  // namespace kadro::platform::filelib
