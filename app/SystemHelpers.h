// Thin services over the platform that several parts of the program share: help, the gradient
// fill, the wait cursor, the program's version information, file-rights queries and the first
// binding of the stock-manager server.
#pragma once

#include "platform/gdi/TDC.h"

#include <functional>
#include <memory>
#include <string>

// Help requests (the WinHelp command codes).
constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_CONTENTS = 0x0003;
constexpr UINT HELP_CONTEXTMENU = 0x000A;
constexpr UINT HELP_FINDER = 0x000B;
constexpr UINT HELP_WM_HELP = 0x000C;
// HTML Help commands.
constexpr UINT HH_DISPLAY_TOC = 1;
constexpr UINT HH_HELP_CONTEXT = 15;
constexpr UINT HH_TP_HELP_CONTEXTMENU = 16;
constexpr UINT HH_TP_HELP_WM_HELP = 17;
constexpr UINT HH_CLOSE_ALL = 18;

// The HTML help viewer. The viewer itself is outside the program: whoever shows help (the GTK
// front end, a browser launcher, a test) installs the call; it answers whether a window shows.
class THtmlHelpDll {
 public:
  using Viewer = std::function<bool(HWND owner, const std::string& file, UINT command, uintptr_t data)>;
  explicit THtmlHelpDll(Viewer viewer) : viewer_(std::move(viewer)) {}
  bool IsLoaded() const { return static_cast<bool>(viewer_); }
  bool HtmlHelp(HWND owner, const std::string& file, UINT command, uintptr_t data) const {
    return viewer_ && viewer_(owner, file, command, data);
  }

 private:
  Viewer viewer_;
};

// At most one, made at start-up; without it, help goes to the WinHelp call.
extern std::unique_ptr<THtmlHelpDll> HtmlHelpDll;
// The WinHelp call: (window, file, command, data) -> success. None installed answers false.
extern std::function<bool(HWND, const std::string&, UINT, uintptr_t)> WinHelpCall;
// The main window's handle, used when a caller passes none.
extern HWND HelpMainWindow;

bool ShowHelp(HWND window, UINT command, uintptr_t data);

// A vertical two-colour gradient over the rectangle (a top colour of -1 means white).
void FillGradient(TDC& dc, const RECT& rect, COLORREF top, COLORREF bottom);

// The wait cursor; the calls do not nest. The cursor in use is kept for the window layer.
enum class TCursorShape { Arrow, Wait };
void BeginWaitCursor();
void EndWaitCursor();
TCursorShape CurrentCursor();

// The program's own version information.
class ProjectRCVersion {
 public:
  explicit ProjectRCVersion(HINSTANCE module = 0);
  ~ProjectRCVersion() = default;
  bool GetProductName(const char*& text) const;
  bool GetProductVersion(const char*& text) const;
  bool GetLegalCopyright(const char*& text) const;
  bool GetBuildNumber(long& number) const;

 private:
  std::string name_, version_, copyright_;
  long build_ = 0;
};

// File rights: what the current user may do with a file or printer path. Made for one query.
class TNTSecurity {
 public:
  static constexpr DWORD ReadRight = 0x80000000;   // GENERIC_READ
  static constexpr DWORD WriteRight = 0x40000000;  // GENERIC_WRITE
  TNTSecurity() = default;
  // The effective rights on a path; false when the path cannot be asked about.
  bool GetEffectiveRights(const std::string& path, DWORD& rights) const;
};

// Binds the stock-manager server once and initialises it: 0 when ready, -666 on failure.
long InitStockManager();
