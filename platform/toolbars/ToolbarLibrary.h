// The docking toolbar library of the design window. Its state is set once at start-up; the
// design window asks it for its bars only after that worked.
#pragma once

#include "platform/core/WinTypes.h"
#include "platform/framework/Messages.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kadro::platform::toolbars {

// Starts the library for a product. Answers 0 on success.
long KBarsInit(long productCode, long languageId, const std::string& helpFile, long flags,
               const std::string& productKey, const std::string& productTitle);
// Tells the library which edition of the product runs. Answers 0 on success.
long KBarsSetProductID(long productId);

// Tells the library the printer the active label prints on and its printer language (1, 2, 3
// for the three command languages of our label printers, 0 for any other), so that the bars show
// the printer's own tools. Safe to call before the library started: it is then ignored.
long KBarsSetPrinterSafe(const std::string& printerName, long language);
// The colour of the selected objects: the palette shows its button pressed; `mixed` (several
// colours, or none) presses none. 1 when the library is not started.
long KBarsSetSelectedColor(COLORREF colour, bool mixed);

// One button's state as the program keeps it for the library: the library applies the records
// whose changed field is nonzero and clears that field. 16 bytes, as the library reads them.
struct ButtonState {
  int32_t id = 0;
  int32_t checked = 0;
  int32_t enabled = 0;
  int32_t changed = 1;
};

// Messages the library sends to the window it was last told is the active label window: a
// colour chosen in the palette (wParam the COLORREF, lParam 0 text / 1 fill), a barcode kind
// chosen in the barcode palette (wParam its index), a zoom chosen in the zoom display (wParam
// the percent). The side bars hear WM_USER + 501 with their new thickness in wParam.
inline constexpr UINT KBM_PALETTECOLOUR = 1526;
inline constexpr UINT KBM_DEFAULTBARCODE = 1527;
inline constexpr UINT KBM_ZOOM = 1529;
inline constexpr UINT KBM_BARSIZE = WM_USER + 501;

// Until KBarsInit succeeded every call below does nothing and answers 0.
// The thickness of a bar changed: position 0 top, 1 left, 2 right, 3 bottom; size in pixels.
using TBarSizeCallBack = std::function<long(int position, int size)>;
long KBarsSetBarSizeCallBack(TBarSizeCallBack callback);
long KBarsSetShowInspectorCallBack(std::function<int(int)> callback);
// Creates the library's bar of an edge inside parent (the program's side bar); commands go to
// frame. Answers the bar's window handle.
HWND KBarsCreateTopBar(HWND parent, HWND frame);
HWND KBarsCreateLeftBar(HWND parent, HWND frame);
HWND KBarsCreateRightBar(HWND parent, HWND frame);
HWND KBarsCreateBottomBar(HWND parent, HWND frame);
// The window the text-formatting bar sends its commands to.
long KBarsTextBarSetTarget(HWND target);

// The text-formatting bar: a font list whose entries carry a data word, a size list that also
// takes a typed size, the style, alignment and justification buttons. Its commands go to the
// target window: 309 a font was chosen, 310 a size was chosen or typed (Enter), 301/311 bold
// on/off, 302/312 italic, 305/315 underline, 306-308 alignment, 508/509 a size step, 510/511
// the list filters.
long KBarsTextBarClearFontList();
long KBarsTextBarClearSizeList();
// Appends an entry; its index is its position.
long KBarsTextBarAddFont(const std::string& text, uint32_t data);
long KBarsTextBarGetCount();
// The entry's text into buffer (cut to size - 1 bytes, never inside a character); its length,
// or -1 when there is no such entry.
long KBarsTextBarGetFontName(char* buffer, long size, int index);
std::string KBarsTextBarGetFontName(int index);
uint32_t KBarsTextBarGetFontData(int index);
// -1: none.
int KBarsTextBarGetFontSelIndex();
long KBarsTextBarSetFontSelIndex(int index);
// Shows a face that is not in the list (the selection goes).
long KBarsTextBarSetFontText(const std::string& text);
// The face the font box shows (the selected entry's text, or a face shown that is not listed).
std::string KBarsTextBarGetFontText();
long KBarsTextBarAddSize(const std::string& text);
// The entry with exactly that text; -1 when none.
int KBarsTextBarGetSizeIndex(const std::string& text);
int KBarsTextBarGetSizeSelIndex();
long KBarsTextBarSetSizeSelIndex(int index);
// The text in the size box (typed or selected).
std::string KBarsTextBarGetSizeText();
std::string KBarsTextBarGetSizeTextByIndex(int index);
// Shows a size that is not in the list (the selection goes).
long KBarsTextBarSetSizeText(const std::string& text);
// 1 while the justification button is down.
long KBarsJustificationOn();

// What the user does in the text bar (the display back end and tests call these): picks a font
// entry, types a size and presses Enter, picks a size entry, presses a button (the style buttons
// send the "on" or "off" command by their state), toggles the justification button.
long KBarsTextBarChooseFont(int index);
long KBarsTextBarTypeSize(const std::string& text);
long KBarsTextBarChooseSize(int index);
long KBarsTextBarPressButton(int id);
long KBarsTextBarSetJustification(bool on);
// The command the justification button sends to the text bar's target when it is toggled.
inline constexpr unsigned KBarsJustifyCommand = 304;
// The program shows the justification of what is selected: the button goes down or up, and no
// command is sent.
long KBarsTextBarShowJustification(bool on);
// The barcode palette: count records of the barcode engine (76 bytes each; the name at the start).
long KBarsUpdateBarcodeList(const void* records, int count);
// The printer's own colours, shown in the colour palette after the fixed ones (at most 16);
// a count of 0 takes them away.
long KBarsSetCustomColors(const COLORREF* colours, int count);
// The colour of a palette number (the number a palette button sends): 0 with the colour filled
// in, non-zero when the palette has no such colour.
long KBarsGetSelectedColor(int number, COLORREF* colour);
// An entry of the Tools menu; choosing it sends the command to the frame.
long KBarsAddToolsMenu(int commandId, const std::string& text);
long KBarsActivate(bool active);
long KBarsHideAll();
long KBarsShowAll();
// Applies the records whose changed field is set, and clears it.
long KBarsUpdateButtonStates(ButtonState* states, int count);
long KBarsUpdateButtonState(int id, bool enabled, int checked);
// The active label window (0: none): it receives the palette and zoom messages.
long BarsSetActiveMDIChild(HWND child);
// The print-layout display (DEVMODE orientation, print rotation or -1) and the zoom display.
long KBarsUpdatePrintLayout(int orientation, int rotation);
long KBarsUpdateZoom(int zoomPercent);
// The window menu: the label windows listed by the library.
long KBarsAddWindowMenuEntry(HWND child, const std::string& title);
// Takes a closed label window off that list.
long KBarsRemoveWindowMenuEntry(HWND child);

// The Database bar's list of connections.
long KBarsDBBarClearList();
long KBarsDBBarAddDB(const std::string& name, long data);
long KBarsDBBarSetSelIndex(int index);
long KBarsDBBarSetSelString(const std::string& text);
// The recent-file list, kept in the user's registry under the product key given at start-up,
// section "MRU": "Count" is the list's room (4 unless set, at most 16) and "MRU0", "MRU1", ...
// hold the paths, the newest first. Each call answers 1 before the library started.
//
// The text of item `index` (from 0) into `buffer` (cut to `size` - 1 characters, terminated):
// its length, or 0 when there is no such item.
long KBarsGetMRUText(long index, char* buffer, long size);
// Takes a path off the list; 0 also when it was not on it.
long KBarsRemoveMRUItem(const std::string& path);
// Puts a path at the top of the list; the oldest drops off when the list is full.
long KBarsAddMRUItem(const std::string& path);
// Shows `toolId` as the toolbox's current tool.
long KBarsCheckToolbox(long toolId);
// Takes the buttons of these commands off the bars (the commands the program does not offer).
long KBarsHideCommands(const int* commands, int count);
// Lays the bars out again: each bar tells its thickness through the bar-size call-back.
long KBarsUpdateBarPositions(long flag);
// Closes the bars at the end of the program; the library must be started again afterwards.
long KBarsCloseBars();

// What the last calls passed (diagnostics and tests); reset by KBarsReset.
struct TToolbarLibraryState {
  bool initialised = false;
  long productCode = 0;
  long languageId = 0;
  std::string helpFile;
  long flags = 0;
  std::string productKey;
  std::string productTitle;
  long productId = 0;
  std::string printerName;
  long printerLanguage = 0;
  HWND activeChild = 0;
  // How often BarsSetActiveMDIChild was called (also with the same window).
  int activeChildCalls = 0;
  int printOrientation = 0;
  int printRotation = 0;
  int printLayoutCalls = 0;
  int zoom = 0;
  int zoomCalls = 0;
  int buttonUpdateCalls = 0;
  // The state the library shows per button id: enabled, checked.
  std::map<int, std::pair<bool, int>> buttons;
  std::vector<std::pair<int, std::string>> toolsMenu;
  std::vector<COLORREF> customColours;
  std::vector<std::pair<HWND, std::string>> windowMenu;
  bool active = false;
  bool hidden = false;
  HWND textBarTarget = 0;
  std::vector<std::pair<std::string, uint32_t>> fonts;
  int fontSel = -1;
  std::string fontText;
  std::vector<std::string> sizes;
  int sizeSel = -1;
  std::string sizeText;
  bool justification = false;
  std::vector<std::string> barcodeNames;
  HWND bars[4] = {0, 0, 0, 0};
  std::vector<std::string> databases;
  std::string databaseSelection;
  int databaseIndex = -1;
  TBarSizeCallBack barSizeCallBack;
  std::function<int(int)> inspectorCallBack;
  long checkedTool = 0;
  std::vector<int> hiddenCommands;
  int barPositionUpdates = 0;
  long checkCalls = 0;
  COLORREF selectedColour = 0;
  bool selectedMixed = true;
  int selectedColourCalls = 0;
};
const TToolbarLibraryState& KBarsState();
void KBarsReset();

}  // namespace kadro::platform::toolbars
