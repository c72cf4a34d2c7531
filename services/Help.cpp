/*
 * Sends help requests to one of two back ends: an installed HTML viewer gets them translated from
 * the WinHelp codes, otherwise the WinHelp call gets them unchanged.
 */
#include "services/Help.h"

#include "services/ErrorReport.h"
#include "services/GlobalServices.h"

std::unique_ptr<THtmlHelpDll> HtmlHelpDll;
std::function<bool(HWND, const std::string&, UINT, uintptr_t)> WinHelpCall;
HWND HelpMainWindow = 0;
bool ContextHelpArmed = false;

bool ShowContextHelpInstead(HWND window, UINT topic) {
  if (!ContextHelpArmed) return false;
  // Cleared before help is shown, so just one command is diverted even if the help fails to open.
  ContextHelpArmed = false;
  ShowHelp(window, HELP_CONTEXT, topic);
  return true;
}

bool ShowHelp(HWND window, UINT command, uintptr_t data) {
  // Matters for the WinHelp call only; the HTML viewer is passed 0 as owner.
  if (!window) window = HelpMainWindow;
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
