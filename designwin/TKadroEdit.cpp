/*
 * Implements an edit control that can insert special characters as tags such as <MODEA>, and a
 * subclass that adds validation and transfer of contents. A glyph button beside the edit opens a
 * menu built from the character table; the chosen command goes through EvCommand to
 * InsertSpecialChar or InsertCodeSetMode, which widen the text limit and then call InsertTag. In
 * the subclass, HandleMessage routes keys and focus changes to handlers that consult the
 * validator. Captions are UTF-8, but selections, limits and edits count UTF-16 units, so text is
 * converted before it is cut or joined. The static Refocusing pointer is shared by the subclass's
 * edits and suppresses focus checks while it is set.
 */
#include "designwin/TKadroEdit.h"

#include "platform/core/SpawnProgram.h"
#include "platform/core/TextConv.h"
#include "platform/framework/Messages.h"
#include "platform/framework/TClipboard.h"
#include "platform/framework/TMenu.h"
#include "platform/framework/TModule.h"
#include "platform/framework/TWindowBackend.h"
#include "platform/utility/TGlyphButtonXP.h"
#include "services/SpecialChars.h"
#include "services/TextHelpers.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace {

constexpr int kCutCommand = 28461, kCopyCommand = 28462, kPasteCommand = 28463, kDeleteCommand = 28464,
              kSelectAllCommand = 28465;
// Zero-based positions in the popup loaded from the menu resource; they must follow the resource
// if its items are rearranged.
constexpr size_t kSpecialSubMenu = 7, kCodeSetItem = 9;
// Indexed by the command's offset from CodeSetCommand, so the order must match the three command
// ids.
const char* const kCodeSetNames[] = {"MODEA", "MODEB", "MODEC"};

// The glyph button opens its edit's menu itself, so that any dialog holding the edit gets the
// menu without routing the button's command.
class TSpecialCharButton : public TGlyphButtonXP {
 public:
  TSpecialCharButton(TWindow* parent, int id, TKadroEdit& edit)
      : TGlyphButtonXP(parent, id, TKadroEdit::GlyphBitmapId, edit.GetModule()), edit_(edit) {}
  void Click() override {
    if (IsWindowEnabled()) edit_.PopupSpecialChars();
  }

 private:
  TKadroEdit& edit_;
};

int WideLength(const std::string& text) { return static_cast<int>(kadro::platform::Utf8ToUtf16(text).size()); }

// How many characters the tags of a text take beyond the characters they stand for.
int TagSurplus(const std::string& text) {
  // If a text holds one five-unit tag that decodes to a single character, the surplus is 4.
  return WideLength(text) - static_cast<int>(DecodeSpecialChars(TKadroContents(text), true).Wide().size());
}

}  // namespace

TKadroEdit::TKadroEdit(TWindow* parent, int id, int textLimit, TModule* module)
    : TEdit(parent, id, std::string(), module) {
  textLimit_ = textLimit;
}

void TKadroEdit::SetupWindow() {
  TEdit::SetupWindow();
  // With NoButton set or no parent the edit keeps its full width and gets no button.
  if (NoButton || GetParent() == nullptr) return;
  // The edit gives up 15 pixels on its right for the button, which overlaps it by 5.
  const int left = Attr.X, top = Attr.Y, right = Attr.X + Attr.W - 15, height = Attr.H;
  MoveWindow(left, top, right - left, height, false);
  auto* button = new TSpecialCharButton(GetParent(), GetId() + ButtonCommandBase, *this);
  // For an edit at X 10 with W 100, right is 95: the edit shrinks to 85 and the button starts at
  // 96.
  button->Attr.X = right + 1;
  button->Attr.Y = top;
  button->Attr.W = 20;
  button->Attr.H = height;
  button->Attr.Style &= ~static_cast<DWORD>(WS_TABSTOP);
  // A hidden edit gets a hidden button.
  if (!IsWindowVisible()) button->Attr.Style &= ~static_cast<DWORD>(WS_VISIBLE);
  if (GetParent()->IsWindow()) button->Create();
  // Right after the edit in z-order, so the tab order passes from the edit to its button.
  button->SetWindowPos(GetHandle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  glyphButton_ = button;
}

// Returns null when the module, the menu or its first popup is absent, and PopupSpecialChars then
// shows nothing.
std::unique_ptr<TMenu> TKadroEdit::BuildSpecialCharMenu() const {
  TModule* module = GetModule();
  std::unique_ptr<TMenu> bar = module != nullptr ? TMenu::Load(*module, MenuResourceId) : nullptr;
  if (!bar || bar->Items().empty() || !bar->Items()[0].popup) return nullptr;
  // The popup is moved out of the bar so that it outlives the bar, which is destroyed on return.
  std::unique_ptr<TMenu> popup = std::move(bar->Items()[0].popup);
  auto& items = popup->Items();
  // Erasing position 9 leaves the submenu at position 7 where the next line looks for it.
  if (!CodeSetFlag && items.size() > kCodeSetItem) items.erase(items.begin() + kCodeSetItem);
  if (items.size() <= kSpecialSubMenu || !items[kSpecialSubMenu].popup) return popup;
  auto& rows = items[kSpecialSubMenu].popup->Items();
  TValidator* validator = GetValidator();
  size_t inserted = 0;
  for (size_t n = 0; n < SpecialCharCount; ++n) {
    const SpecialCharRow& row = SpecialCharTable[n];
    std::string character;
    kadro::platform::AppendUtf8(character, row.code);
    // A character that the validator refuses as a complete text is not offered.
    if (validator != nullptr && !validator->IsValid(character)) continue;
    char text[96];
    std::snprintf(text, sizeof text, "%.3d    %s\t%s", static_cast<int>(row.code), row.mnemonic, row.description);
    TMenu::TItem item;
    // The id comes from the table index, not from the menu position. If row 0 is refused, row 1
    // stands first in the menu but keeps offset 1, and InsertSpecialChar still finds its row.
    item.id = static_cast<UINT>(SpecialCharCommand + static_cast<int>(n));
    item.text = text;
    // Inserting at the running count keeps table order and pushes the resource's own item behind
    // the new ones.
    rows.insert(rows.begin() + static_cast<long>(inserted), std::move(item));
    ++inserted;
  }
  // The resource's own item only stands in while no character may be typed.
  if (inserted > 0 && rows.size() > inserted) rows.erase(rows.begin() + static_cast<long>(inserted));
  return popup;
}

void TKadroEdit::PopupSpecialChars(const TWindow* button) {
  std::unique_ptr<TMenu> popup = BuildSpecialCharMenu();
  if (!popup) return;
  if (button == nullptr) button = glyphButton_;
  // 5 pixels left of and above the button's corner.
  POINT at{5, 5};
  if (button != nullptr && button->GetParent() != nullptr)
    at = button->GetParent()->ClientToScreen(POINT{button->Attr.X + 5, button->Attr.Y + 5});
  else if (GetParent() != nullptr)
    at = GetParent()->ClientToScreen(at);
  at.x -= 10;
  at.y -= 10;
  // TPM_RETURNCMD makes the menu return the chosen id instead of sending it, and 0 means it was
  // dismissed. The id is then run on this edit directly.
  const UINT command = popup->TrackPopupMenu(TPM_RETURNCMD, at, *this);
  if (command != 0) EvCommand(command, 0, 0);
}

// Tag commands are handled first and return early. The clipboard and delete commands then share
// one snapshot of caption and selection, which relies on start and end being ordered and inside
// the text: substr throws when its start lies past the end.
void TKadroEdit::EvCommand(UINT id, HWND control, UINT notifyCode) {
  const int command = static_cast<int>(id);
  if (command >= SpecialCharCommand && command < SpecialCharCommand + static_cast<int>(SpecialCharCount)) {
    InsertSpecialChar(command);
    return;
  }
  if (command >= CodeSetCommand && command <= CodeSetCommand + 2) {
    InsertCodeSetMode(command);
    return;
  }
  int start = 0, end = 0;
  GetSelection(start, end);
  const std::u16string wide = kadro::platform::Utf8ToUtf16(GetCaption());
  const std::u16string selected = wide.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
  auto replaceSelection = [&](const std::u16string& with) {
    const std::u16string next = wide.substr(0, static_cast<size_t>(start)) + with + wide.substr(static_cast<size_t>(end));
    SetCaption(kadro::platform::Utf16ToUtf8(next));
    modified_ = true;
    // The caret ends up behind the new text with nothing selected.
    SetSelection(start + static_cast<int>(with.size()), start + static_cast<int>(with.size()));
  };
  switch (command) {
    case CharacterMapCommand:
      ShowCharacterMap();
      return;
    case kSelectAllCommand:
      SetSelection(0, -1);
      return;
    case kCopyCommand:
    case kCutCommand:
      // An empty selection leaves the clipboard's present contents alone.
      if (!selected.empty()) {
        TClipboard clipboard(GetHandle());
        clipboard.EmptyClipboard();
        clipboard.SetClipboardData(CF_TEXT, kadro::platform::Utf16ToUtf8(selected));
        if (command == kCutCommand) replaceSelection(u"");
      }
      return;
    case kDeleteCommand:
      replaceSelection(u"");
      return;
    case kPasteCommand: {
      TClipboard clipboard(GetHandle());
      // When the clipboard holds no text, the selection stays as it is.
      if (std::optional<std::string> text = clipboard.GetClipboardData(CF_TEXT)) replaceSelection(kadro::platform::Utf8ToUtf16(*text));
      return;
    }
    default:
      TEdit::EvCommand(id, control, notifyCode);
  }
}

// Inserts at the start of the selection without replacing it: "ABCD" with "BC" selected and the
// tag <X> becomes "A<X>BCD", with the caret at 4.
void TKadroEdit::InsertTag(const std::string& tag) {
  const std::string text = GetCaption();
  int start = 0, end = 0;
  GetSelection(start, end);
  const std::u16string wide = kadro::platform::Utf8ToUtf16(text);
  const std::u16string wideTag = kadro::platform::Utf8ToUtf16(tag);
  // The whole text after the caret stays: nothing is cut to make room.
  const std::u16string next = wide.substr(0, static_cast<size_t>(start)) + wideTag + wide.substr(static_cast<size_t>(start));
  SetCaption(kadro::platform::Utf16ToUtf8(next));
  modified_ = true;
  const int caret = start + static_cast<int>(wideTag.size());
  SetSelection(caret, caret);
  // Sent last, so a listener that reads the edit finds the final text and caret.
  Notify(EN_CHANGE);
}

void TKadroEdit::InsertSpecialChar(int commandId) {
  const int row = commandId - SpecialCharCommand;
  if (row < 0 || row >= static_cast<int>(SpecialCharCount)) return;
  const std::string mnemonic = SpecialCharTable[row].mnemonic;
  // UserCharLimit counts characters, while textLimit_ counts the units their tags take. A tag is
  // two brackets longer than its mnemonic and stands for one character, hence the + 1. With a
  // limit of 10, no tags yet and a three-letter mnemonic this gives 10 + 0 + 3 + 1 = 14, room for
  // nine plain characters and the five-unit tag. The surplus is measured before the insertion, so
  // the new tag is added separately.
  if (UserCharLimit > 0)
    textLimit_ = UserCharLimit + TagSurplus(GetCaption()) + static_cast<int>(mnemonic.size()) + 1;
  InsertTag("<" + mnemonic + ">");
}

void TKadroEdit::InsertCodeSetMode(int commandId) {
  const int index = commandId - CodeSetCommand;
  if (index < 0 || index > 2) return;
  const std::string name = kCodeSetNames[index];
  // With a limit of 20 and no tags yet, <MODEA> raises textLimit_ to 20 + 0 + 5 + 5 = 30; the tag
  // itself takes 7 units.
  if (UserCharLimit > 0) textLimit_ = UserCharLimit + TagSurplus(GetCaption()) + static_cast<int>(name.size()) + 5;
  InsertTag("<" + name + ">");
}

void TKadroEdit::ShowCharacterMap() {
  const std::string program = kadro::platform::FindProgramOnPath("gucharmap");
  // Nothing happens when the program lookup comes back empty.
  if (!program.empty()) kadro::platform::StartProgram(program, {});
}

// ---------------------------------------------------------------------------------------------

TUnicodeKadroEdit* TUnicodeKadroEdit::Refocusing = nullptr;

TUnicodeKadroEdit::TUnicodeKadroEdit(TWindow* parent, int id, int textLimit, TModule* module)
    : TKadroEdit(parent, id, textLimit, module) {}

// Get cuts the text to textLimit_ units, and a limit of 0 or less means no cut. With limit 5 and a
// surrogate pair at positions 4 and 5, only 4 units are kept. Set shows the contents uncut, and
// any other direction just returns the size.
unsigned TUnicodeKadroEdit::TransferContents(TKadroContents& contents, TTransferDirection direction) {
  if (direction == TTransferDirection::Get) {
    std::u16string wide = kadro::platform::Utf8ToUtf16(GetCaption());
    if (textLimit_ > 0 && static_cast<int>(wide.size()) > textLimit_) {
      size_t keep = static_cast<size_t>(textLimit_);
      // A surrogate pair stays whole or goes whole.
      if (keep > 0 && wide[keep - 1] >= 0xD800 && wide[keep - 1] < 0xDC00) --keep;
      wide.resize(keep);
    }
    contents = TKadroContents(wide);
  } else if (direction == TTransferDirection::Set) {
    SetCaption(contents.IsEmpty() ? std::string() : contents.Narrow());
  }
  return sizeof(TKadroContents*);
}

// Reads the whole caption, without the cut to textLimit_ that a Get transfer makes.
TKadroContents TUnicodeKadroEdit::GetContents() const { return TKadroContents(GetCaption()); }

void TUnicodeKadroEdit::SetContents(const TKadroContents& contents) {
  // TransferContents takes a non-const reference, so a copy is passed.
  TKadroContents shown = contents;
  TransferContents(shown, TTransferDirection::Set);
  LimitText(textLimit_);
}

// Only the pointer is kept, so the contents must stay alive while transfers can run. Null turns
// transfer off.
void TUnicodeKadroEdit::SetTransferBuffer(TKadroContents* contents) {
  transfer_ = contents;
  TransferEnabled = contents != nullptr;
}

void TUnicodeKadroEdit::Transfer(TTransferDirection direction) {
  if (transfer_ != nullptr) TransferContents(*transfer_, direction);
}

void TUnicodeKadroEdit::InsertSpecialChar(int commandId) { TKadroEdit::InsertSpecialChar(commandId); }

// Works out the text a plain edit would produce, shows it, then lets the validator judge it and
// restores the old text, selection and modified flag on refusal. The state is therefore captured
// before anything changes.
void TUnicodeKadroEdit::EvChar(UINT ch) {
  const std::u16string before = kadro::platform::Utf8ToUtf16(GetCaption());
  int start = 0, end = 0;
  GetSelection(start, end);
  const bool appending = end == static_cast<int>(before.size());
  const bool wasModified = modified_;

  // What a plain edit does with the key.
  std::u16string next = before;
  int caret = start;
  if (ch == 8) {
    if (start != end) {
      next.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
    } else if (start > 0) {
      next.erase(static_cast<size_t>(start - 1), 1);
      caret = start - 1;
    }
  } else if (ch >= 32 || ch == 9 || ch == 13) {
    const std::u16string typed = ch == 13 ? std::u16string(u"\r\n") : std::u16string(1, static_cast<char16_t>(ch));
    // Selected text is about to be replaced, so it counts as free room: limit 10 with 10 units, 2
    // of them selected, leaves 2. Return needs 2 units for its line break. A key that does not fit
    // leaves next equal to before, and the steps below do nothing.
    const int room = textLimit_ > 0 ? textLimit_ - (static_cast<int>(before.size()) - (end - start)) : 1 << 30;
    if (static_cast<int>(typed.size()) <= room) {
      next = before.substr(0, static_cast<size_t>(start)) + typed + before.substr(static_cast<size_t>(end));
      caret = start + static_cast<int>(typed.size());
    }
  }
  if (next != before) {
    SetCaption(kadro::platform::Utf16ToUtf8(next));
    modified_ = true;
    SetSelection(caret, caret);
  }

  TValidator* validator = GetValidator();
  // Backspace is exempt, so a user can always delete back out of a partial entry.
  if (validator != nullptr && ch != 8 && next != before) {
    std::string text = GetCaption();
    const bool atEnd = caret == static_cast<int>(next.size());
    // With voOnAppend, only characters typed at the end are checked here. One typed in the middle
    // stays until Tab, loss of focus or CanClose checks the full text.
    if (!validator->HasOption(TValidator::voOnAppend) || (appending && atEnd)) {
      const bool valid = validator->IsValidInput(text, false);
      if (!valid) {
        SetCaption(kadro::platform::Utf16ToUtf8(before));
        modified_ = wasModified;
        SetSelection(start, end);
      } else {
        // The validator receives text by reference and may alter it, so a changed version is
        // written back.
        if (text != GetCaption()) SetCaption(text);
        if (appending) SetSelection(-1, -1);
        modified_ = true;
      }
    } else if (atEnd && !validator->IsValidInput(text, false)) {
      validator->Error(this);
    }
  }
  // Comparing with the starting text means a refused key sends no change notification.
  if (GetCaption() != kadro::platform::Utf16ToUtf8(before)) Notify(EN_CHANGE);
  // Escape inserts nothing and is handed to the parent as a key press.
  if (ch == 27 && GetParent() != nullptr) GetParent()->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
}

// True means the key is used up. Ctrl+Tab is swallowed, and plain Tab is held back with an error
// while the text is invalid.
bool TUnicodeKadroEdit::EvKeyDown(UINT key) {
  if (key != VK_TAB) return false;
  if (kadro::platform::GetKeyState(VK_CONTROL) < 0) return true;
  TValidator* validator = GetValidator();
  if (validator != nullptr && !validator->IsValid(GetCaption())) {
    validator->Error(this);
    return true;
  }
  return false;
}

void TUnicodeKadroEdit::EvKillFocus(HWND gainingFocus) {
  TValidator* validator = GetValidator();
  if (validator == nullptr || Refocusing != nullptr) return;
  TWindow* target = TWindow::FromHandle(gainingFocus);
  // No check is made when the focus goes to something that is not a known window.
  if (target == nullptr) return;
  // Cancel and the default button may take the focus: the dialog decides about them itself.
  if (target->GetId() == 1 || target->GetId() == 2) return;
  if (validator->IsValid(GetCaption())) return;
  // Set before posting and left set on return: until it is cleared, no edit of this class checks
  // its text on losing focus, so one invalid entry does not set off a chain of reports. The
  // message is posted, not sent, so the parent handles it after the focus change is over.
  Refocusing = this;
  if (GetParent() != nullptr) GetParent()->PostMessage(WM_CHILDINVALID, static_cast<WPARAM>(GetHandle()), 0);
}

bool TUnicodeKadroEdit::CanClose() {
  TValidator* validator = GetValidator();
  // A disabled edit is not validated, since the user could not correct it.
  if (validator == nullptr || !IsWindowEnabled() || validator->IsValid(GetCaption())) return TKadroEdit::CanClose();
  validator->Error(this);
  // Guards the SetFocus call: an edit of this class that loses the focus here would otherwise
  // check its own text and post a second report.
  Refocusing = this;
  SetFocus();
  Refocusing = nullptr;
  return false;
}

LRESULT TUnicodeKadroEdit::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CHAR:
      EvChar(static_cast<UINT>(wParam));
      // The character must not reach the base class, because EvChar has already applied it.
      return 0;
    case WM_KEYDOWN:
      if (EvKeyDown(static_cast<UINT>(wParam))) return 0;
      break;
    case WM_KILLFOCUS:
      EvKillFocus(static_cast<HWND>(wParam));
      break;
    case WM_GETDLGCODE: {
      LRESULT code = TKadroEdit::HandleMessage(msg, wParam, lParam);
      TValidator* validator = GetValidator();
      // While the text is invalid the edit asks the dialog for the Tab key, so EvKeyDown gets to
      // refuse it. With valid text, Tab stays with the dialog's own navigation.
      if (validator != nullptr && !validator->IsValid(GetCaption())) code |= DLGC_WANTTAB;
      return code;
    }
    default:
      break;
  }
  return TKadroEdit::HandleMessage(msg, wParam, lParam);
}
