// Showing help: the WinHelp call or the HTML help viewer, whichever the program installed.
#pragma once

#include "platform/core/WinTypes.h"

#include <cstdint>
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

// While set, a command opens the help topic of its id instead of running.
extern bool ContextHelpArmed;
// For a command about to run: while context help is armed, disarms it, shows the command's topic
// and answers true (the command does not run); otherwise false.
bool ShowContextHelpInstead(HWND window, UINT topic);
