/*
 * Starts the helper programs behind the tool commands and opens the stock manager's window. The
 * converter is sought beside the program and the font downloader in a folder named by the
 * registry, and both are looked for before they are started. The stock manager is reached through
 * the shared StockManagerProxy, which is set up on first need and kept for later calls.
 */
#include "app/ToolLaunchers.h"

#include "platform/core/Folders.h"
#include "platform/core/SpawnProgram.h"
#include "platform/registry/Registry.h"
#include "platform/toolbars/TPrinterInstallation.h"
#include "services/ErrorReport.h"
#include "services/TIStockManagerProxy.h"
#include "services/CommandIds.h"

using namespace kadro::platform;

namespace {
constexpr int kFontDownloaderMissing = 32540;
}  // namespace

bool StartPrinterSettings() { return toolbars::StartPrinterSettings(); }

std::string LabelConverterPath() { return JoinPath(ProgramDir(), "tagconv5"); }

bool CanStartLabelConverter() { return !FindProgramOnPath(LabelConverterPath()).empty(); }

bool StartLabelConverter() { return CanStartLabelConverter() && StartProgram(LabelConverterPath(), {}); }

void RunFontDownloaderCommand(int command) {
  if (command != static_cast<int>(Cmd::FontDownloaderFirst)) return;
  HKEY key = 0;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, FontDownloaderKey, KEY_READ, &key) != ERROR_SUCCESS) return;
  BYTE data[260] = {};
  DWORD size = sizeof data - 1;  // the last byte stays the terminating zero
  DWORD type = 0;
  // The result is kept and judged only after the key is closed, so that no exit leaves the key
  // open.
  const LONG read = RegQueryValueEx(key, "AppDir", &type, data, &size);
  RegCloseKey(key);
  std::string folder(reinterpret_cast<const char*>(data));
  // An empty folder would put the downloader in the current folder: taken as not registered.
  if (read != ERROR_SUCCESS || folder.empty()) return;
  if (folder.back() != '/') folder += '/';
  const std::string program = folder + FontDownloaderProgram;
  if (FindProgramOnPath(program).empty() || !FileExists(program)) {
    const std::string extra = "Path=" + program;
    ReportError(nullptr, kFontDownloaderMissing, nullptr, extra.c_str());
    return;
  }
  StartProgram(program, {});
}

void OpenStockManagerWindow(long clientWindow) {
  const long result = StockManagerProxy ? 0 : InitStockManager();
  // An existing proxy counts as initialised. A failed OpenManager is reported but keeps the proxy,
  // unlike a failed initialisation.
  if (result == 0 && StockManagerProxy) {
    if (StockManagerProxy->OpenManager(clientWindow, nullptr) < 0) ReportStockManagerFailure(*StockManagerProxy);
    return;
  }
  if (StockManagerProxy) {
    // The report needs the proxy, so it comes before Unbind and reset.
    ReportStockManagerFailure(*StockManagerProxy);
    StockManagerProxy->Unbind();
    StockManagerProxy.reset();
  }
}
