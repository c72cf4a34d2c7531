/*
 * Passes the application's calls on to the toolbar library, with ToolbarLibraryReady as the gate
 * they share. The toolbox check also remembers the last tool id, and the functions with fixed ids
 * at the end all go through it.
 */
#include "app/ToolbarCalls.h"

#include "app/GlobalObjects.h"
#include "platform/toolbars/TPrinterInstallation.h"
#include "platform/toolbars/ToolbarLibrary.h"

namespace toolbars = kadro::platform::toolbars;

namespace {
// Starts at 0, so a first call with id 0 is taken as a repeat and not sent.
long g_lastToolChecked = 0;
}  // namespace

long BarsCheckToolbox(long toolId) {
  if (!ToolbarLibraryReady) return 0;
  if (toolId == g_lastToolChecked) return 0;
  // Stored only once the library is ready, so an id turned away earlier can still be sent. It is
  // stored whatever the library answers: the ids 201, 201, 202 reach it as 201, 202.
  g_lastToolChecked = toolId;
  return toolbars::KBarsCheckToolbox(toolId);
}

long BarsGetMRUText(long index, char* buffer, long size) {
  // The buffer is left untouched on this path, so a caller must not read it after a 0 without
  // having filled it first.
  if (!ToolbarLibraryReady) return 0;
  return toolbars::KBarsGetMRUText(index, buffer, size);
}

long BarsRemoveMRUItem(const std::string& path) {
  if (!ToolbarLibraryReady) return 0;
  return toolbars::KBarsRemoveMRUItem(path);
}

long BarsAddMRUItem(const std::string& path) {
  if (!ToolbarLibraryReady) return 0;
  return toolbars::KBarsAddMRUItem(path);
}

long BarsHideCommands(const int* commands, int count) {
  if (!ToolbarLibraryReady) return 0;
  return toolbars::KBarsHideCommands(commands, count);
}

long BarsUpdateBarPositions(long flag) {
  if (!ToolbarLibraryReady) return 0;
  return toolbars::KBarsUpdateBarPositions(flag);
}

long BarsInstallPrinter(long openLabels, HWND owner) {
  if (!ToolbarLibraryReady) return 0;
  return toolbars::KBarsInstallPrinter(openLabels, owner);
}

long BarsUninstallPrinter(const std::string& inUse, HWND owner) {
  if (!ToolbarLibraryReady) return 0;
  return toolbars::KBarsUninistalPrinter(inUse, owner);
}

long BarsCloseBars() {
  if (!ToolbarLibraryReady) return 0;
  // With the flag cleared first, a second close returns 0 above and does not reach the library
  // again.
  ToolbarLibraryReady = false;
  return toolbars::KBarsCloseBars();
}

void CheckPointerTool() { BarsCheckToolbox(201); }
void CheckToolboxItem202() { BarsCheckToolbox(202); }
void CheckToolboxItem203() { BarsCheckToolbox(203); }
void CheckToolboxItem204() { BarsCheckToolbox(204); }
void CheckToolboxItem205() { BarsCheckToolbox(205); }
void CheckToolboxItem206() { BarsCheckToolbox(206); }
void CheckToolboxItem207() { BarsCheckToolbox(207); }
void CheckToolboxItem211() { BarsCheckToolbox(211); }
void CheckToolboxItem213() { BarsCheckToolbox(213); }
void CheckToolboxItem214() { BarsCheckToolbox(214); }
void CheckToolboxItem219() { BarsCheckToolbox(219); }
void CheckToolboxItem220() { BarsCheckToolbox(220); }
