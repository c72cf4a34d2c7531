#include "platform/toolbars/ToolbarLibrary.h"

#include "platform/toolbars/TKBarWindow.h"

#include <cstring>

namespace kadro::platform::toolbars {

namespace {
TToolbarLibraryState& State() {
  static TToolbarLibraryState state;
  return state;
}
}  // namespace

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

TKBarWindow* Bar(int position) {
  return dynamic_cast<TKBarWindow*>(TWindow::FromHandle(State().bars[position]));
}

HWND CreateBar(int position, HWND parent, HWND frame) {
  if (!Active()) return 0;
  TWindow* host = TWindow::FromHandle(parent);
  if (host == nullptr) return 0;
  auto* bar = new TKBarWindow(host, position, frame);
  if (host->IsWindow()) bar->Create();
  State().bars[position] = bar->GetHandle();
  if (position == 3) bar->SetDisplay(std::to_string(State().zoom) + "%", "");
  if (position == 2 && !State().barcodeNames.empty()) bar->SetBarcodeNames(State().barcodeNames);
  if (position == 0)
    for (const auto& [id, text] : State().toolsMenu) bar->AddToolsEntry(id, text);
  // The bar tells the program how thick it wants its edge.
  if (State().barSizeCallBack) State().barSizeCallBack(position, TKBarWindow::Thickness);
  return bar->GetHandle();
}

std::string LayoutText(int orientation, int rotation) {
  std::string text = orientation == 2 ? "Landscape" : "Portrait";
  if (rotation >= 0) text += rotation ? " (turned)" : "";
  return text;
}

}  // namespace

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

HWND KBarsCreateTopBar(HWND parent, HWND frame) { return CreateBar(0, parent, frame); }
HWND KBarsCreateLeftBar(HWND parent, HWND frame) { return CreateBar(1, parent, frame); }
HWND KBarsCreateRightBar(HWND parent, HWND frame) { return CreateBar(2, parent, frame); }
HWND KBarsCreateBottomBar(HWND parent, HWND frame) { return CreateBar(3, parent, frame); }

long KBarsTextBarSetTarget(HWND target) {
  if (!Active()) return 0;
  State().textBarTarget = target;
  return 1;
}

long KBarsUpdateBarcodeList(const void* records, int count) {
  if (!Active() || records == nullptr || count <= 0) return 0;
  std::vector<std::string> names;
  const char* p = static_cast<const char*>(records);
  for (int i = 0; i < count; ++i, p += 76) names.emplace_back(p, strnlen(p, 64));
  State().barcodeNames = names;
  if (TKBarWindow* bar = Bar(2)) bar->SetBarcodeNames(names);
  return 1;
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
  if (TKBarWindow* bar = Bar(3)) bar->SetDisplay(std::to_string(State().zoom) + "%", LayoutText(orientation, rotation));
  return 1;
}

long KBarsUpdateZoom(int zoomPercent) {
  if (!Active()) return 0;
  State().zoom = zoomPercent;
  ++State().zoomCalls;
  if (TKBarWindow* bar = Bar(3))
    bar->SetDisplay(std::to_string(zoomPercent) + "%", LayoutText(State().printOrientation, State().printRotation));
  return 1;
}

long KBarsAddWindowMenuEntry(HWND child, const std::string& title) {
  if (!Active()) return 0;
  State().windowMenu.emplace_back(child, title);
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

long KBarsDBBarSetSelIndex(int index) {
  if (!Active()) return 0;
  State().databaseIndex = index;
  State().databaseSelection = index >= 0 && index < static_cast<int>(State().databases.size())
                                  ? State().databases[static_cast<size_t>(index)]
                                  : std::string();
  return 1;
}

long KBarsDBBarSetSelString(const std::string& text) {
  if (!Active()) return 0;
  State().databaseSelection = text;
  State().databaseIndex = -1;
  for (size_t i = 0; i < State().databases.size(); ++i)
    if (State().databases[i] == text) State().databaseIndex = static_cast<int>(i);
  return 1;
}

const TToolbarLibraryState& KBarsState() { return State(); }

void KBarsReset() { State() = TToolbarLibraryState{}; }

}  // namespace kadro::platform::toolbars
