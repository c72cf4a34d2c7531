// The application's calls into the docking toolbar library. Each does nothing and answers 0
// while the library has not started (ToolbarLibraryReady clear), so that an early or a late
// call (before the frame, after the bars closed) cannot reach a library that is not there.
#pragma once

#include <string>

#include "platform/core/WinTypes.h"

// Checks a tool of the toolbox; a tool id equal to the last one sent is not sent again.
long BarsCheckToolbox(long toolId);
long BarsGetMRUText(long index, char* buffer, long size);
long BarsRemoveMRUItem(const std::string& path);
long BarsAddMRUItem(const std::string& path);
long BarsHideCommands(const int* commands, int count);
long BarsUpdateBarPositions(long flag);
// Printer installation and removal (see TPrinterInstallation).
long BarsInstallPrinter(long openLabels, HWND owner);
long BarsUninstallPrinter(const std::string& inUse, HWND owner);
// Clears ToolbarLibraryReady before the library closes its bars.
long BarsCloseBars();

// The label view shows its current tool through these, each with its fixed tool id.
void CheckPointerTool();
void CheckToolboxItem202();
void CheckToolboxItem203();
void CheckToolboxItem204();
void CheckToolboxItem205();
void CheckToolboxItem206();
void CheckToolboxItem207();
void CheckToolboxItem211();
void CheckToolboxItem213();
void CheckToolboxItem214();
void CheckToolboxItem219();
void CheckToolboxItem220();
