// The file library's open and save dialogs. The caller and the library exchange one fixed block
// of 0x1183C bytes: sizes and flags as little-endian 32-bit values, every text UTF-16 and
// zero-terminated in a field of its own. Nothing is ever written past the end of its field: a
// text that does not fit is cut (one field) or ends the list (the chosen names).
//
// Without a display the dialog is a TFileChooser handed to the installed dialog responder, which
// chooses the names, the filter and the read-only box; without a responder the dialog is
// cancelled. With the GTK back end it is the desktop's file chooser.
#pragma once

#include "platform/framework/TWindow.h"
#include "platform/gdi/TDib.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kadro::platform::filelib {

inline constexpr uint32_t DialogBlockSize = 0x1183C;
inline constexpr size_t BlockSizeOffset = 0x0;
inline constexpr size_t OwnerOffset = 0x4;
inline constexpr size_t ChosenFileOffset = 0x212;
inline constexpr size_t FilterOffset = 0x10212;
inline constexpr size_t InitialFolderOffset = 0x11212;
inline constexpr size_t InitialNameOffset = 0x1141C;
inline constexpr size_t DefaultExtOffset = 0x11626;
inline constexpr size_t FlagsOffset = 0x11834;
inline constexpr size_t FilterIndexOffset = 0x11838;

// Dialog flags: the read-only box was ticked (out); hide the read-only box; several files may
// be chosen.
inline constexpr uint32_t DialogReadOnly = 0x1;
inline constexpr uint32_t DialogHideReadOnly = 0x4;
inline constexpr uint32_t DialogMultiSelect = 0x200;

// The room of a text field in characters (up to the next field, the terminator included).
size_t FieldChars(size_t offset);

// Reading and writing the block's fields. Writes stop at the field's end and always leave the
// text terminated; reads stop at the terminator or the field's end.
void PutBlockValue(std::vector<uint8_t>& block, size_t offset, uint32_t value);
uint32_t GetBlockValue(const std::vector<uint8_t>& block, size_t offset);
void PutBlockText(std::vector<uint8_t>& block, size_t offset, const std::u16string& text);
std::u16string GetBlockText(const std::vector<uint8_t>& block, size_t offset);
// The chosen-file field as a list: one entry for a single file (its whole path), or the folder
// followed by the names; a name that does not fit ends the list, so the field never overflows.
void PutChosenList(std::vector<uint8_t>& block, const std::vector<std::u16string>& list);
std::vector<std::u16string> GetChosenList(const std::vector<uint8_t>& block);
// A new, zeroed block with its size field set.
std::vector<uint8_t> NewDialogBlock();

// What the dialog shows and, after a responder or the user chose, what was chosen.
class TFileChooser : public TWindow {
 public:
  struct Filter {
    std::string description;
    std::string pattern;  // ";"-separated patterns
  };
  TFileChooser(bool save, const std::vector<uint8_t>& block);

  bool IsSave() const { return save_; }
  bool AllowsMany() const { return (flags_ & DialogMultiSelect) != 0; }
  bool ShowsReadOnlyBox() const { return (flags_ & DialogHideReadOnly) == 0; }
  const std::vector<Filter>& Filters() const { return filters_; }
  // The block's folder, else the user's documents folder.
  const std::string& InitialFolder() const { return folder_; }
  const std::string& InitialName() const { return name_; }
  const std::string& DefaultExtension() const { return defaultExt_; }
  // The 1-based filter shown first.
  int FilterPosition() const { return filterPosition_; }

  // The answer: one path, or (several) a folder and bare names in it; the 1-based filter; the
  // read-only box.
  void Choose(const std::string& path);
  void ChooseMany(const std::string& folder, const std::vector<std::string>& names);
  void SelectFilter(int position) { filterPosition_ = position; }
  void SetReadOnly(bool on) { readOnly_ = on; }

  // What a preview pane shows of the selected file: a picture (none: no picture) and lines of
  // text.
  struct Preview {
    std::optional<TDib> picture;
    std::string text;
  };
  // The file the user has selected so far changed; the answer is the preview of it.
  std::function<Preview(const std::string&)> OnSelectionChanged;
  Preview SelectionChanged(const std::string& path) {
    return OnSelectionChanged ? OnSelectionChanged(path) : Preview{};
  }

  // Writes the answer into the block.
  void StoreAnswer(std::vector<uint8_t>& block) const;

 private:
  bool save_;
  uint32_t flags_;
  std::vector<Filter> filters_;
  std::string folder_, name_, defaultExt_;
  int filterPosition_ = 1;
  std::vector<std::string> chosen_;
  bool readOnly_ = false;
};

// The filters of the filter field, written "description|pattern|description|pattern|".
std::vector<TFileChooser::Filter> ParseFilterText(const std::string& text);

// 0 when a file was chosen (the block holds the answer), 1 when the dialog was cancelled, 2 for a
// block that is not one (wrong size field).
// With a selection handler, every change of the selected file is told to it while the dialog runs.
long KadroFileOpenDialog(std::vector<uint8_t>& block,
                         std::function<TFileChooser::Preview(const std::string&)> selectionChanged = nullptr);
// A title names the dialog (empty: the toolkit's "Save As").
long KadroFileSaveDialog(std::vector<uint8_t>& block, const std::string& title = {});

}  // namespace kadro::platform::filelib
