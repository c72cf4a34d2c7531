/*
 * Holds the toolbars' state for the whole process behind free functions that the program calls. A
 * typical call records its values in State() and passes them on to those bars that exist;
 * CreateBar later hands a new bar much of what was recorded before it. KBarsInit has to come
 * first, as most calls refuse to work until it has set the initialised flag. The recent files are
 * kept in the registry under the product key and are read anew whenever needed, while RefreshMenu
 * rebuilds them and the window list in the attached frame's menu. Return values follow two
 * conventions: the recent file, set-up and colour selection calls answer 0 for success, most
 * others 1.
 */
#include "platform/toolbars/ToolbarLibrary.h"

#include "platform/toolbars/KBarsMenu.h"
#include "platform/toolbars/TKBarWindow.h"

#include <cstring>
#include "platform/core/TextConv.h"
#include "platform/framework/MenuCommandOwner.h"
#include "platform/framework/Messages.h"
#include "platform/framework/TFrameWindow.h"
#include "platform/framework/TMenu.h"
#include "platform/registry/Registry.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace kadro::platform::toolbars {

namespace {
// Built on first use and shared by every function here; KBarsReset puts a fresh object in its
// place.
TToolbarLibraryState& State() {
  static TToolbarLibraryState state;
  return state;
}
// This is the limit for the stored list and also the number of menu ids set aside for it, so the
// two cannot drift apart.
constexpr long kMruMaxRoom = 16;
constexpr long kMruDefaultRoom = 4;

// The list's key, or 0 when it cannot be made. The caller closes it.
HKEY OpenMruKey() {
  // The path starts with the product key, so KBarsInit must have stored that before the list is
  // opened.
  HKEY key = 0;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, State().productKey + "\\MRU", KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 0;
  return key;
}

// How many files the list keeps: a missing Count gives 4, a Count of 40 is cut to 16, and a Count
// of 0 keeps none.
long MruRoom(HKEY key) {
  DWORD room = kMruDefaultRoom;
  if (!RegGetDword(key, "Count", &room)) return kMruDefaultRoom;
  return std::clamp<long>(static_cast<long>(room), 0, kMruMaxRoom);
}

// Missing or empty values are skipped, so with MRU0 and MRU2 present and MRU1 gone the second item
// is the one from MRU2. An index into the result need not match the number in a value's name.
std::vector<std::string> ReadMru(HKEY key) {
  std::vector<std::string> items;
  const long room = MruRoom(key);
  for (long i = 0; i < room; ++i) {
    std::string value;
    if (RegGetString(key, "MRU" + std::to_string(i), &value) && !value.empty()) items.push_back(value);
  }
  return items;
}

// Works on its own copy of the items, so cutting it to the room leaves the caller's list as it
// was.
void WriteMru(HKEY key, std::vector<std::string> items) {
  const long room = MruRoom(key);
  if (static_cast<long>(items.size()) > room) items.resize(static_cast<size_t>(room));
  // Runs over all 16 names and not just the room, so that values left from a longer list go away.
  // With a room of 4 and five items, MRU0 to MRU3 are written and MRU4 to MRU15 deleted.
  for (long i = 0; i < kMruMaxRoom; ++i) {
    const std::string name = "MRU" + std::to_string(i);
    if (i < static_cast<long>(items.size()))
      RegSetString(key, name, items[static_cast<size_t>(i)]);
    else
      RegDeleteValue(key, name);
  }
}

// Kept as a handle and looked up again at each use, so no pointer to the frame is held between
// calls.
HWND menuFrame = 0;
std::string mruEmptyText, windowsEmptyText;

// Reads the registry on every call and closes the key again; before KBarsInit, or without a key,
// the list is empty.
std::vector<std::string> MruItems() {
  HKEY key = State().initialised ? OpenMruKey() : 0;
  if (!key) return {};
  std::vector<std::string> items = ReadMru(key);
  RegCloseKey(key);
  return items;
}

// Where the item with the id lies: its menu (a popup inside) and its position there.
bool Locate(TMenu& menu, UINT id, TMenu*& owner, size_t& position) {
  auto& items = menu.Items();
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].kind == TMenu::TItem::Command && items[i].id == id) {
      owner = &menu;
      position = i;
      return true;
    }
    // The search goes into a popup before it moves on to the next item. owner and position are
    // written only on a match, and name the innermost menu that holds the item.
    if (items[i].popup && Locate(*items[i].popup, id, owner, position)) return true;
  }
  return false;
}

// Replaces the run of items with ids [first, first + room) by one item per text (numbered, with
// its mnemonic); with no texts one greyed item with the empty text keeps the place.
bool Refill(TMenu& menu, UINT first, UINT room, const std::vector<std::string>& texts, const std::string& emptyText) {
  TMenu* popup = nullptr;
  size_t at = 0;
  bool found = false;
  // One surviving item of the run is enough to find its place, whichever id it has; the lowest id
  // present is the one that counts.
  for (UINT id = first; id < first + room && !found; ++id) found = Locate(menu, id, popup, at);
  if (!found) return false;
  auto& items = popup->Items();
  std::erase_if(items, [&](const TMenu::TItem& i) { return i.kind == TMenu::TItem::Command && i.id >= first && i.id < first + room; });
  // Items ahead of the run keep their positions when it is erased, so the index still marks the
  // gap. The limit matters when other items of the run stood before the one found, as the menu may
  // then have become shorter than the index.
  at = std::min(at, items.size());
  std::vector<TMenu::TItem> fresh;
  for (size_t i = 0; i < texts.size() && i < room; ++i) {
    TMenu::TItem item;
    item.id = first + static_cast<UINT>(i);
    const std::string number = std::to_string(i + 1);
    // The first nine entries get their digit as mnemonic: index 0 gives "&1 " and the text, index
    // 9 gives "10 " and the text with no mnemonic.
    item.text = (i < 9 ? "&" + number : number) + " " + texts[i];
    fresh.push_back(std::move(item));
  }
  // The greyed item takes the first id of the run, so the next Refill can find the place again.
  // Without it an emptied list could never be filled again.
  if (fresh.empty()) {
    TMenu::TItem item;
    item.id = first;
    item.text = emptyText;
    item.enabled = false;
    fresh.push_back(std::move(item));
  }
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(fresh.begin()),
               std::make_move_iterator(fresh.end()));
  return true;
}

// Shows the current recent files and label windows in the attached frame's menu.
void RefreshMenu() {
  auto* frame = dynamic_cast<TFrameWindow*>(TWindow::FromHandle(menuFrame));
  TMenu* menu = frame != nullptr ? frame->GetMenu() : nullptr;
  if (menu == nullptr) return;
  std::vector<std::string> windows;
  // title refers to the entry in the state, so a changed caption is stored there as well. An entry
  // whose handle finds no window keeps its last title.
  for (auto& [child, title] : State().windowMenu) {
    // A window's title follows its caption (a label saved under a new name, its modified mark).
    if (TWindow* w = TWindow::FromHandle(child)) title = w->GetCaption();
    windows.push_back(title);
  }
  // Each list is found by its ids, and a menu without that list is left alone. Both must be
  // refilled before the move below, which takes the contents out of *menu.
  Refill(*menu, KBarsMruItem, static_cast<UINT>(kMruMaxRoom), MruItems(), mruEmptyText);
  Refill(*menu, KBarsWindowItem, KBarsWindowItemRoom, windows, windowsEmptyText);
  // The frame shows its menu anew.
  frame->SetMenu(std::make_unique<TMenu>(std::move(*menu)));
}

// Ids run on from the first one of each list, so an id less that first id is the entry's index.
bool IsMruItem(UINT id) { return id >= KBarsMruItem && id < KBarsMruItem + static_cast<UINT>(kMruMaxRoom); }
bool IsWindowItem(UINT id) { return id >= KBarsWindowItem && id < KBarsWindowItem + KBarsWindowItemRoom; }

}  // namespace

// Answers 0 when the handle is not a frame with a menu. The place-holder texts have to be read
// before RefreshMenu, which replaces the items that carry them.
long KBarsAttachMenu(HWND frame) {
  menuFrame = frame;
  auto* f = dynamic_cast<TFrameWindow*>(TWindow::FromHandle(frame));
  TMenu* menu = f != nullptr ? f->GetMenu() : nullptr;
  if (menu == nullptr) return 0;
  // The resource's place-holders name the empty lists.
  if (const TMenu::TItem* item = menu->FindItem(KBarsMruItem)) mruEmptyText = item->text;
  if (const TMenu::TItem* item = menu->FindItem(KBarsWindowItem)) windowsEmptyText = item->text;
  // The items of the lists are offered while they name a file or a window; choosing one is the
  // library's message to the frame.
  SetMenuCommandOwner(TMenuCommandOwner{
      [](UINT id) -> std::optional<bool> {
        // Compared with the list as it is now, so an id beyond its last entry is not offered. Ids
        // outside both runs get no answer, which leaves them to others.
        if (IsMruItem(id)) return id - KBarsMruItem < MruItems().size();
        if (IsWindowItem(id)) return id - KBarsWindowItem < State().windowMenu.size();
        return std::nullopt;
      },
      [](UINT id) { return KBarsMenuCommand(id); },
      [](UINT id) -> std::optional<UINT> {
        // Every id of a run is answered with the first id of that run, so a whole list counts as
        // one item here.
        if (IsMruItem(id)) return KBarsMruItem;
        if (IsWindowItem(id)) return KBarsWindowItem;
        return std::nullopt;
      }});
  RefreshMenu();
  return 1;
}

// Answers whether the id belongs to one of the two lists, not whether a message went out: an id
// past the end of its list still gives true but posts nothing.
bool KBarsMenuCommand(UINT id) {
  TWindow* frame = TWindow::FromHandle(menuFrame);
  if (IsMruItem(id)) {
    // The frame receives the index: the third recent file posts 2.
    if (frame != nullptr && id - KBarsMruItem < MruItems().size())
      frame->PostMessage(KBarsRecentFileMessage, id - KBarsMruItem, 0);
    return true;
  }
  if (IsWindowItem(id)) {
    const size_t index = id - KBarsWindowItem;
    // Here the child's handle is sent instead of the index, so the message still means the same
    // window if the list changes before it is handled.
    if (frame != nullptr && index < State().windowMenu.size())
      frame->PostMessage(KBarsActivateChildMessage, reinterpret_cast<WPARAM>(State().windowMenu[index].first), 0);
    return true;
  }
  return false;
}

long KBarsGetMRUText(long index, char* buffer, long size) {
  // Emptied before any check, so the caller finds a terminated string on every path that has a
  // usable buffer.
  if (buffer && size > 0) buffer[0] = '\0';
  if (!State().initialised) return 1;
  HKEY key = OpenMruKey();
  if (!key) return 0;
  const std::vector<std::string> items = ReadMru(key);
  RegCloseKey(key);
  if (index < 0 || index >= static_cast<long>(items.size()) || !buffer || size <= 0) return 0;
  const std::string& item = items[static_cast<size_t>(index)];
  // At most size - 1 bytes are copied, which leaves room for the terminator; the answer is the
  // length without it.
  const size_t n = std::min(item.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, item.data(), n);
  buffer[n] = '\0';
  return static_cast<long>(n);
}

long KBarsRemoveMRUItem(const std::string& path) {
  if (!State().initialised) return 1;
  HKEY key = OpenMruKey();
  if (!key) return 0;
  std::vector<std::string> items = ReadMru(key);
  // Paths are compared as exact strings, so another spelling of the same file stays. The registry
  // is written only when something was removed.
  const auto gone = std::remove(items.begin(), items.end(), path);
  if (gone != items.end()) {
    items.erase(gone, items.end());
    WriteMru(key, items);
  }
  RegCloseKey(key);
  RefreshMenu();
  return 0;
}

long KBarsAddMRUItem(const std::string& path) {
  if (!State().initialised) return 1;
  if (path.empty()) return 0;
  HKEY key = OpenMruKey();
  if (!key) return 0;
  std::vector<std::string> items = ReadMru(key);
  // The path is taken out before it goes to the front, so it never stands twice: adding C to A, B,
  // C gives C, A, B. With a room of 4, adding E to A, B, C, D drops D when the list is written.
  items.erase(std::remove(items.begin(), items.end(), path), items.end());
  items.insert(items.begin(), path);
  WriteMru(key, items);
  RegCloseKey(key);
  RefreshMenu();
  return 0;
}

// Only records the tool and counts the call; no bar is touched.
long KBarsCheckToolbox(long toolId) {
  if (!State().initialised) return 1;
  State().checkedTool = toolId;
  ++State().checkCalls;
  return 0;
}

// Clears just the flag: the recorded values stay and the bar windows are not closed.
long KBarsCloseBars() {
  if (!State().initialised) return 1;
  State().initialised = false;
  return 0;
}

// Sets only the fields given here, so lists, callbacks and bar handles recorded earlier remain
// after a second call.
long KBarsInit(long productCode, long languageId, const std::string& helpFile, long flags,
               const std::string& productKey, const std::string& productTitle) {
  TToolbarLibraryState& s = State();
  s.initialised = true;
  s.productCode = productCode;
  s.languageId = languageId;
  s.helpFile = helpFile;
  s.flags = flags;
  s.productKey = productKey;
  s.productTitle = productTitle;
  return 0;
}

long KBarsSetProductID(long productId) {
  if (!State().initialised) return 1;
  State().productId = productId;
  return 0;
}

long KBarsSetPrinterSafe(const std::string& printerName, long language) {
  if (!State().initialised) return 1;
  State().printerName = printerName;
  State().printerLanguage = language;
  return 0;
}

namespace {

bool Active() { return State().initialised; }

// Declared ahead because KBarsSetSelectedColor uses it before its definition.
TKBarWindow* Bar(int position);

}  // namespace

long KBarsSetSelectedColor(COLORREF colour, bool mixed) {
  if (!State().initialised) return 1;
  State().selectedColour = colour;
  State().selectedMixed = mixed;
  ++State().selectedColourCalls;
  // Position 2 is the right bar, which holds the colour palette; without it the colour is only
  // recorded.
  if (TKBarWindow* palette = Bar(2)) palette->ShowSelectedColour(colour, mixed);
  return 0;
}

namespace {

// position must be 0 to 3, as it indexes the handles directly. The result is null when the handle
// does not lead to a TKBarWindow, so callers test it each time.
TKBarWindow* Bar(int position) {
  return dynamic_cast<TKBarWindow*>(TWindow::FromHandle(State().bars[position]));
}

// A zoom of 0 (no label) shows an empty display.
std::string ZoomText(int zoom) { return zoom > 0 ? std::to_string(zoom) + "%" : std::string(); }

HWND CreateBar(int position, HWND parent, HWND frame) {
  if (!Active()) return 0;
  TWindow* host = TWindow::FromHandle(parent);
  if (host == nullptr) return 0;
  auto* bar = new TKBarWindow(host, position, frame);
  // The bar's window is made now only if the parent already has one.
  if (host->IsWindow()) bar->Create();
  State().bars[position] = bar->GetHandle();
  // From here on the new bar catches up with what was recorded before it existed: hidden commands
  // on any bar, the zoom at the bottom, barcode names and printer colours at the right, Tools
  // entries at the top.
  for (int command : State().hiddenCommands) bar->RemoveCommand(command);
  if (position == 3) bar->SetDisplay(ZoomText(State().zoom), "");
  if (position == 2 && !State().barcodeNames.empty()) bar->SetBarcodeNames(State().barcodeNames);
  if (position == 2 && !State().customColours.empty()) bar->SetCustomColours(State().customColours);
  if (position == 0)
    for (const auto& [id, text] : State().toolsMenu) bar->AddToolsEntry(id, text);
  // The bar tells the program how thick it wants its edge.
  if (State().barSizeCallBack) State().barSizeCallBack(position, TKBarWindow::Thickness);
  return bar->GetHandle();
}

// Orientation 1 is portrait and 2 landscape; any other value gives an empty text. Only a rotation
// above 0 adds to it, so 2 with 1 gives "Landscape (turned)", while 0 or a negative rotation
// leaves "Landscape".
std::string LayoutText(int orientation, int rotation) {
  if (orientation != 1 && orientation != 2) return {};
  std::string text = orientation == 2 ? "Landscape" : "Portrait";
  if (rotation >= 0) text += rotation ? " (turned)" : "";
  return text;
}

}  // namespace

// CreateBar calls this with the thickness, so it has to be set before the bars are created if the
// program is to hear of them then.
long KBarsSetBarSizeCallBack(TBarSizeCallBack callback) {
  if (!Active()) return 0;
  State().barSizeCallBack = std::move(callback);
  return 1;
}

long KBarsSetShowInspectorCallBack(std::function<int(int)> callback) {
  if (!Active()) return 0;
  State().inspectorCallBack = std::move(callback);
  return 1;
}

// The position is also the index under which the bar's handle is kept: 0 top, 1 left, 2 right, 3
// bottom.
HWND KBarsCreateTopBar(HWND parent, HWND frame) { return CreateBar(0, parent, frame); }
HWND KBarsCreateLeftBar(HWND parent, HWND frame) { return CreateBar(1, parent, frame); }
HWND KBarsCreateRightBar(HWND parent, HWND frame) { return CreateBar(2, parent, frame); }
HWND KBarsCreateBottomBar(HWND parent, HWND frame) { return CreateBar(3, parent, frame); }

long KBarsTextBarSetTarget(HWND target) {
  if (!Active()) return 0;
  State().textBarTarget = target;
  return 1;
}

namespace {

// The top bar shows the lists as they are now.
void ShowTextLists() {
  // Hands over both complete lists with selection and text each time, so a caller changes the
  // state first and then calls this. The numbers stored with the fonts are not shown and stay
  // behind.
  TKBarWindow* bar = dynamic_cast<TKBarWindow*>(TWindow::FromHandle(State().bars[0]));
  if (bar == nullptr) return;
  std::vector<std::string> fonts;
  for (const auto& font : State().fonts) fonts.push_back(font.first);
  bar->ShowTextLists(fonts, State().fontSel, State().fontText, State().sizes, State().sizeSel, State().sizeText);
}

void SendToTextTarget(UINT command) {
  // Posted and not sent, so the target handles the command later and reads the choice from the
  // state. The state must therefore be up to date before this call; with no target nothing
  // happens.
  if (State().textBarTarget) kadro::platform::PostMessage(State().textBarTarget, WM_COMMAND, command, 0);
}

bool ValidIndex(int index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

}  // namespace

long KBarsHideCommands(const int* commands, int count) {
  if (!Active() || commands == nullptr || count < 0) return 0;
  for (int i = 0; i < count; ++i) {
    // Each id is remembered once, so that bars created later drop the command too; existing bars
    // drop it at once.
    if (std::find(State().hiddenCommands.begin(), State().hiddenCommands.end(), commands[i]) == State().hiddenCommands.end())
      State().hiddenCommands.push_back(commands[i]);
    for (int b = 0; b < 4; ++b)
      if (TKBarWindow* bar = Bar(b)) bar->RemoveCommand(commands[i]);
  }
  return 1;
}

// Reports the thickness of each existing bar to the callback again and repaints those that have a
// window. The argument is not used.
long KBarsUpdateBarPositions(long) {
  if (!Active()) return 0;
  ++State().barPositionUpdates;
  for (int b = 0; b < 4; ++b) {
    TKBarWindow* bar = Bar(b);
    if (bar == nullptr) continue;
    if (State().barSizeCallBack) State().barSizeCallBack(b, TKBarWindow::Thickness);
    if (bar->IsWindow()) bar->Invalidate(true);
  }
  return 1;
}

long KBarsTextBarClearFontList() {
  if (!Active()) return 0;
  // Selection and text go together with the list, since an index into the old entries would mean
  // nothing in the new ones.
  State().fonts.clear();
  State().fontSel = -1;
  State().fontText.clear();
  ShowTextLists();
  return 1;
}

long KBarsTextBarClearSizeList() {
  if (!Active()) return 0;
  State().sizes.clear();
  State().sizeSel = -1;
  State().sizeText.clear();
  ShowTextLists();
  return 1;
}

// Appends, so the indexes of earlier fonts and the selection stay valid; the answer is the new
// entry's index, 0 for the first.
long KBarsTextBarAddFont(const std::string& text, uint32_t data) {
  if (!Active()) return 0;
  State().fonts.emplace_back(text, data);
  ShowTextLists();
  return static_cast<long>(State().fonts.size()) - 1;
}

long KBarsTextBarGetCount() { return Active() ? static_cast<long>(State().fonts.size()) : 0; }

std::string KBarsTextBarGetFontName(int index) {
  if (!Active() || !ValidIndex(index, State().fonts.size())) return std::string();
  return State().fonts[static_cast<size_t>(index)].first;
}

// Answers the number of bytes copied, or -1 for a bad buffer or index, so 0 can stand for an empty
// name. The name is limited to size - 1 bytes to leave room for the terminator.
long KBarsTextBarGetFontName(char* buffer, long size, int index) {
  if (buffer == nullptr || size <= 0) return -1;
  buffer[0] = '\0';
  if (!Active() || !ValidIndex(index, State().fonts.size())) return -1;
  const std::string_view cut = CutUtf8(State().fonts[static_cast<size_t>(index)].first, static_cast<size_t>(size - 1));
  std::memcpy(buffer, cut.data(), cut.size());
  buffer[cut.size()] = '\0';
  return static_cast<long>(cut.size());
}

uint32_t KBarsTextBarGetFontData(int index) {
  if (!Active() || !ValidIndex(index, State().fonts.size())) return 0;
  return State().fonts[static_cast<size_t>(index)].second;
}

int KBarsTextBarGetFontSelIndex() { return Active() ? State().fontSel : -1; }

// An index outside the list clears both selection and text. The target is not told;
// KBarsTextBarChooseFont does that for a pick by the user.
long KBarsTextBarSetFontSelIndex(int index) {
  if (!Active()) return 0;
  State().fontSel = ValidIndex(index, State().fonts.size()) ? index : -1;
  State().fontText = State().fontSel >= 0 ? State().fonts[static_cast<size_t>(index)].first : std::string();
  ShowTextLists();
  return 1;
}

// Drops the selection even if the text equals an entry, as no search is made.
long KBarsTextBarSetFontText(const std::string& text) {
  if (!Active()) return 0;
  State().fontSel = -1;
  State().fontText = text;
  ShowTextLists();
  return 1;
}

std::string KBarsTextBarGetFontText() { return Active() ? State().fontText : std::string(); }

long KBarsTextBarAddSize(const std::string& text) {
  if (!Active()) return 0;
  State().sizes.push_back(text);
  ShowTextLists();
  return static_cast<long>(State().sizes.size()) - 1;
}

namespace {

// A size text in tenths: digits with "." or "," before the one decimal; -1 when it is no size.
long SizeTenths(const std::string& text) {
  // "10,5" gives 105, "10" gives 100 and ",5" gives 5. Spaces are ignored, while a second
  // separator or any other character gives -1.
  long whole = 0, tenths = 0;
  int digits = 0, decimals = 0;
  bool separator = false;
  for (char c : text) {
    if ((c == '.' || c == ',') && !separator) {
      separator = true;
    } else if (c >= '0' && c <= '9' && !separator) {
      // Six digits at most keep the sum small: the largest result is 9999999.
      if (++digits > 6) return -1;
      whole = whole * 10 + (c - '0');
    } else if (c >= '0' && c <= '9') {
      // Further decimals are read but dropped without rounding, so "10,55" gives 105 like "10,5".
      if (++decimals == 1) tenths = c - '0';
    } else if (c != ' ') {
      return -1;
    }
  }
  return digits + decimals == 0 ? -1 : whole * 10 + tenths;
}

}  // namespace

int KBarsTextBarGetSizeIndex(const std::string& text) {
  if (!Active()) return -1;
  // The list matches sizes by their value: "10" of the standard list is the "10,0" of a font.
  const long wanted = SizeTenths(text);
  // The first entry that matches by text or value wins. The test for wanted >= 0 is needed because
  // two texts that are no sizes both give -1 and would otherwise match each other.
  for (size_t i = 0; i < State().sizes.size(); ++i)
    if (State().sizes[i] == text || (wanted >= 0 && SizeTenths(State().sizes[i]) == wanted)) return static_cast<int>(i);
  return -1;
}

int KBarsTextBarGetSizeSelIndex() { return Active() ? State().sizeSel : -1; }

long KBarsTextBarSetSizeSelIndex(int index) {
  if (!Active()) return 0;
  State().sizeSel = ValidIndex(index, State().sizes.size()) ? index : -1;
  State().sizeText = State().sizeSel >= 0 ? State().sizes[static_cast<size_t>(index)] : std::string();
  ShowTextLists();
  return 1;
}

std::string KBarsTextBarGetSizeText() { return Active() ? State().sizeText : std::string(); }

std::string KBarsTextBarGetSizeTextByIndex(int index) {
  if (!Active() || !ValidIndex(index, State().sizes.size())) return std::string();
  return State().sizes[static_cast<size_t>(index)];
}

// Shows the text without a selection, whether or not an entry has the same value;
// KBarsTextBarTypeSize is the call that looks for one.
long KBarsTextBarSetSizeText(const std::string& text) {
  if (!Active()) return 0;
  State().sizeSel = -1;
  State().sizeText = text;
  ShowTextLists();
  return 1;
}

long KBarsJustificationOn() { return Active() && State().justification ? 1 : 0; }

long KBarsTextBarChooseFont(int index) {
  if (!Active() || !ValidIndex(index, State().fonts.size())) return 0;
  // Selection first, message second: the target finds the new font in the state when it handles
  // the command. A size is chosen the same way, with 310 in place of 309.
  KBarsTextBarSetFontSelIndex(index);
  SendToTextTarget(309);
  return 1;
}

long KBarsTextBarTypeSize(const std::string& text) {
  if (!Active()) return 0;
  // A typed text that equals an entry selects it, as the list's edit field does.
  const int index = KBarsTextBarGetSizeIndex(text);
  // The text stays as typed even when it selects an entry: "10" with "10,0" in the list selects
  // that entry and keeps "10". Without a match the selection is -1.
  State().sizeSel = index;
  State().sizeText = text;
  SendToTextTarget(310);
  return 1;
}

long KBarsTextBarChooseSize(int index) {
  if (!Active() || !ValidIndex(index, State().sizes.size())) return 0;
  KBarsTextBarSetSizeSelIndex(index);
  SendToTextTarget(310);
  return 1;
}

long KBarsTextBarPressButton(int id) {
  if (!Active()) return 0;
  const auto known = State().buttons.find(id);
  // The pair holds enabled and checked. A button recorded as disabled sends nothing, one with no
  // record sends its plain id, and 301 recorded with checked 1 sends 311.
  if (known != State().buttons.end() && !known->second.first) return 0;
  UINT command = static_cast<UINT>(id);
  // The style buttons toggle: a checked button sends its "off" command.
  if ((id == 301 || id == 302 || id == 305) && known != State().buttons.end() && known->second.second == 1) command += 10;
  SendToTextTarget(command);
  return 1;
}

// Does what KBarsTextBarShowJustification does and then tells the target. The other call alone
// suits showing a state that must not come back as a command.
long KBarsTextBarSetJustification(bool on) {
  if (!KBarsTextBarShowJustification(on)) return 0;
  SendToTextTarget(KBarsJustifyCommand);
  return 1;
}

long KBarsTextBarShowJustification(bool on) {
  if (!Active()) return 0;
  State().justification = on;
  for (int position = 0; position < 4; ++position)
    if (TKBarWindow* bar = Bar(position)) bar->ShowJustification(on);
  return 1;
}

long KBarsUpdateBarcodeList(const void* records, int count) {
  if (!Active() || records == nullptr || count <= 0) return 0;
  std::vector<std::string> names;
  const char* p = static_cast<const char*>(records);
  // Records lie 76 bytes apart, the third at byte 152, and the name takes up to 64 bytes at the
  // start. The limit on the length allows a name that fills all 64 without a terminator. The
  // caller must supply count whole records.
  for (int i = 0; i < count; ++i, p += 76) names.emplace_back(p, strnlen(p, 64));
  State().barcodeNames = names;
  if (TKBarWindow* bar = Bar(2)) bar->SetBarcodeNames(names);
  return 1;
}

long KBarsSetCustomColors(const COLORREF* colours, int count) {
  if (!Active() || count < 0 || (colours == nullptr && count > 0)) return 0;
  // Keeps the first 16 colours at most. A count of 0, with or without a pointer, empties the list.
  State().customColours.assign(colours, colours + std::min(count, 16));
  if (TKBarWindow* bar = Bar(2)) bar->SetCustomColours(State().customColours);
  return 1;
}

// The right bar resolves the number, so the call fails while that bar does not exist. On failure
// it answers 1 and leaves *colour untouched.
long KBarsGetSelectedColor(int number, COLORREF* colour) {
  TKBarWindow* bar = Active() ? Bar(2) : nullptr;
  COLORREF c = 0;
  if (bar == nullptr || colour == nullptr || !bar->ColourOfPaletteNumber(number, c)) return 1;
  *colour = c;
  return 0;
}

long KBarsAddToolsMenu(int commandId, const std::string& text) {
  if (!Active()) return 0;
  State().toolsMenu.emplace_back(commandId, text);
  if (TKBarWindow* bar = Bar(0)) bar->AddToolsEntry(commandId, text);
  return 1;
}

long KBarsActivate(bool active) {
  if (!Active()) return 0;
  State().active = active;
  return 1;
}

long KBarsHideAll() {
  if (!Active()) return 0;
  State().hidden = true;
  for (int i = 0; i < 4; ++i)
    if (TKBarWindow* bar = Bar(i)) bar->ShowWindow(SW_HIDE);
  return 1;
}

long KBarsShowAll() {
  if (!Active()) return 0;
  State().hidden = false;
  for (int i = 0; i < 4; ++i)
    if (TKBarWindow* bar = Bar(i)) bar->ShowWindow(SW_SHOW);
  return 1;
}

long KBarsUpdateButtonState(int id, bool enabled, int checked) {
  if (!Active()) return 0;
  // Recorded as well as shown, because KBarsTextBarPressButton decides from this record. All four
  // bars are asked, as the id may sit on any of them.
  State().buttons[id] = {enabled, checked};
  for (int i = 0; i < 4; ++i)
    if (TKBarWindow* bar = Bar(i)) bar->SetButtonState(id, enabled, checked);
  return 1;
}

long KBarsUpdateButtonStates(ButtonState* states, int count) {
  if (!Active() || states == nullptr) return 0;
  ++State().buttonUpdateCalls;
  for (int i = 0; i < count; ++i) {
    if (!states[i].changed) continue;
    KBarsUpdateButtonState(states[i].id, states[i].enabled != 0, states[i].checked);
    // Clearing the mark in the caller's array means a second call with the same array passes on
    // only what has changed since.
    states[i].changed = 0;
  }
  return 1;
}

long BarsSetActiveMDIChild(HWND child) {
  if (!Active()) return 0;
  State().activeChild = child;
  ++State().activeChildCalls;
  return 1;
}

long KBarsUpdatePrintLayout(int orientation, int rotation) {
  if (!Active()) return 0;
  State().printOrientation = orientation;
  State().printRotation = rotation;
  ++State().printLayoutCalls;
  // SetDisplay replaces both texts, so the zoom is taken from the state here, just as
  // KBarsUpdateZoom takes the layout from it.
  if (TKBarWindow* bar = Bar(3)) bar->SetDisplay(ZoomText(State().zoom), LayoutText(orientation, rotation));
  return 1;
}

long KBarsUpdateZoom(int zoomPercent) {
  if (!Active()) return 0;
  State().zoom = zoomPercent;
  ++State().zoomCalls;
  if (TKBarWindow* bar = Bar(3))
    bar->SetDisplay(ZoomText(zoomPercent), LayoutText(State().printOrientation, State().printRotation));
  return 1;
}

long KBarsAddWindowMenuEntry(HWND child, const std::string& title) {
  if (!Active()) return 0;
  // No check for duplicates: a child added twice is listed twice, and KBarsRemoveWindowMenuEntry
  // then takes out both.
  State().windowMenu.emplace_back(child, title);
  RefreshMenu();
  return 1;
}

long KBarsRemoveWindowMenuEntry(HWND child) {
  if (!Active()) return 0;
  std::erase_if(State().windowMenu, [child](const auto& entry) { return entry.first == child; });
  RefreshMenu();
  return 1;
}

long KBarsDBBarClearList() {
  if (!Active()) return 0;
  State().databases.clear();
  State().databaseSelection.clear();
  State().databaseIndex = -1;
  return 1;
}

long KBarsDBBarAddDB(const std::string& name, long) {
  if (!Active()) return 0;
  State().databases.push_back(name);
  return 1;
}

// A negative index stands for no selection and leaves the text empty.
long KBarsDBBarSetSelIndex(int index) {
  if (!Active()) return 0;
  State().databaseIndex = index;
  State().databaseSelection = index >= 0 && index < static_cast<int>(State().databases.size())
                                  ? State().databases[static_cast<size_t>(index)]
                                  : std::string();
  return 1;
}

// The text is kept even if no database has that name, with the index at -1. The loop does not stop
// at a match, so among equal names the last one is selected.
long KBarsDBBarSetSelString(const std::string& text) {
  if (!Active()) return 0;
  State().databaseSelection = text;
  State().databaseIndex = -1;
  for (size_t i = 0; i < State().databases.size(); ++i)
    if (State().databases[i] == text) State().databaseIndex = static_cast<int>(i);
  return 1;
}

const TToolbarLibraryState& KBarsState() { return State(); }

// Forgets the bars' handles along with the rest of the state but closes no window. The command
// owner is replaced by an empty one so that the menu no longer calls into the lists here.
void KBarsReset() {
  State() = TToolbarLibraryState{};
  menuFrame = 0;
  SetMenuCommandOwner(TMenuCommandOwner{});
}

}  // namespace kadro::platform::toolbars
