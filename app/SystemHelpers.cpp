/*
 * Provides small platform services over a little shared state. Help goes to the HTML viewer when
 * HtmlHelpDll is set and otherwise to WinHelpCall, while the wait cursor is a pair of file-local
 * values that the window layer reads back. InitStockManager creates the shared proxy, binds it and
 * then hands it the language, help file and system folder, so the error language and the help path
 * have to be set before it is called.
 */
#include "app/SystemHelpers.h"

#include "app/ErrorReport.h"
#include "app/GlobalServices.h"
#include "app/RunLog.h"
#include "app/TIStockManagerProxy.h"
#include "app/TRegProfile.h"
#include "platform/core/TextConv.h"

#include <unistd.h>

std::unique_ptr<THtmlHelpDll> HtmlHelpDll;
std::function<bool(HWND, const std::string&, UINT, uintptr_t)> WinHelpCall;
HWND HelpMainWindow = 0;
std::unique_ptr<TIStockManagerProxy> StockManagerProxy;

bool ShowHelp(HWND window, UINT command, uintptr_t data) {
  if (!window) window = HelpMainWindow;
  // The choice rests on the object being there, not on its viewer: an HtmlHelpDll with an empty
  // viewer answers false and does not fall back to WinHelp. The window matters on this path alone.
  if (!HtmlHelpDll) return WinHelpCall && WinHelpCall(window, WinHelpFilePath, command, data);
  UINT hh;
  switch (command) {
    case HELP_QUIT: hh = HH_CLOSE_ALL; break;
    case HELP_CONTENTS:
    case HELP_FINDER: hh = HH_DISPLAY_TOC; break;
    case HELP_CONTEXTMENU: hh = HH_TP_HELP_CONTEXTMENU; break;
    case HELP_WM_HELP: hh = HH_TP_HELP_WM_HELP; break;
    default: hh = HH_HELP_CONTEXT; break;
  }
  // The viewer is not owned by a window; a topic the file lacks opens the general one.
  if (HtmlHelpDll->HtmlHelp(0, HelpFilePath, hh, data)) return true;
  return HtmlHelpDll->HtmlHelp(0, HelpFilePath, hh, 9999999);
}

void FillGradient(TDC& dc, const RECT& rect, COLORREF top, COLORREF bottom) {
  if (top == 0xFFFFFFFF) top = RGB(255, 255, 255);
  TRIVERTEX v[2];
  v[0].x = rect.left - 1, v[0].y = rect.top - 1;
  // Gradient vertices take 16-bit colour channels, so each 8-bit value moves to the high byte:
  // 0x80 becomes 0x8000.
  v[0].Red = USHORT(GetRValue(top) << 8), v[0].Green = USHORT(GetGValue(top) << 8), v[0].Blue = USHORT(GetBValue(top) << 8);
  v[1].x = rect.right, v[1].y = rect.bottom;
  v[1].Red = USHORT(GetRValue(bottom) << 8), v[1].Green = USHORT(GetGValue(bottom) << 8), v[1].Blue = USHORT(GetBValue(bottom) << 8);
  // Names the vertices by index: 0 is the upper left corner, 1 the lower right.
  GRADIENT_RECT r{0, 1};
  dc.GradientFill(v, 2, &r, 1, GRADIENT_FILL_RECT_V);
}

namespace {
TCursorShape currentCursor = TCursorShape::Arrow;
TCursorShape savedCursor = TCursorShape::Arrow;
}  // namespace

void BeginWaitCursor() {
  // One saved value is all there is: a second Begin before the End would save Wait itself, and End
  // would then leave the wait cursor on.
  savedCursor = currentCursor;
  currentCursor = TCursorShape::Wait;
}
void EndWaitCursor() { currentCursor = savedCursor; }
TCursorShape CurrentCursor() { return currentCursor; }

ProjectRCVersion::ProjectRCVersion(HINSTANCE) {
  // The version block of this build: the numbers the build system gives the program.
  name_ = "Kadro";
  version_ = std::to_string(KADRO_VERSION_MAJOR) + "." + std::to_string(KADRO_VERSION_MINOR) + "." +
             std::to_string(KADRO_VERSION_PATCH) + "." + std::to_string(KADRO_BUILD_NUMBER);
  copyright_ = "Copyright (C) the Kadro developers";
  // Keeps the low 16 bits, so build 65537 answers 1 here while the version text shows the full
  // number.
  build_ = KADRO_BUILD_NUMBER & 0xFFFF;
}

// The text getters hand out pointers into this object's own strings, so the object must outlive
// their use.
bool ProjectRCVersion::GetProductName(const char*& text) const { text = name_.c_str(); return true; }
bool ProjectRCVersion::GetProductVersion(const char*& text) const { text = version_.c_str(); return true; }
bool ProjectRCVersion::GetLegalCopyright(const char*& text) const { text = copyright_.c_str(); return true; }
bool ProjectRCVersion::GetBuildNumber(long& number) const { number = build_; return true; }

bool TNTSecurity::GetEffectiveRights(const std::string& path, DWORD& rights) const {
  // A path that does not exist answers false and leaves rights untouched. An existing one with
  // neither right answers true with rights 0.
  if (::access(path.c_str(), F_OK) != 0) return false;
  rights = 0;
  if (::access(path.c_str(), R_OK) == 0) rights |= ReadRight;
  if (::access(path.c_str(), W_OK) == 0) rights |= WriteRight;
  return true;
}

TAutoVal TIStockManagerProxy::Initialize(long application, long languageId, const std::string& helpFile,
                                         const std::string& systemFolder, const std::string& productKey) {
  using kadro::platform::Utf8ToUtf16;
  return Call(5, {TAutoVal(int32_t(application)), TAutoVal(int32_t(languageId)), TAutoVal(Utf8ToUtf16(helpFile)),
                  TAutoVal(Utf8ToUtf16(systemFolder)), TAutoVal(Utf8ToUtf16(productKey))});
}

long InitStockManager() {
  if (StockManagerProxy) return 0;
  StockManagerProxy = std::make_unique<TIStockManagerProxy>();
  if (!StockManagerProxy->Bind(TIStockManagerProxy::ProgId))
    WriteRunLog(".....Bind error for %s: %s\n", TIStockManagerProxy::ProgId, StockManagerProxy->LastBindError().c_str());
  // An unbound server cannot be called: that is the failure the caller sees.
  if (!StockManagerProxy->IsBound()) {
    // Dropping the unbound proxy lets a later call try the binding again, since an existing proxy
    // answers 0 at once.
    StockManagerProxy.reset();
    return -666;
  }
  const std::string systemFolder = TRegProfile("DESKTOP", true, true).GetString("System directory");
  const TAutoVal result = StockManagerProxy->Initialize(6, ErrorHandlerLanguageId, HelpFilePath, systemFolder,
                                                        "SOFTWARE\\OrvekTechnologies\\Zarezur Ida\\2.0");
  const long r = result.AsLong();
  // The server's 1 is turned into the caller's 0; other numbers pass unchanged.
  return r == 1 ? 0 : r;
}
