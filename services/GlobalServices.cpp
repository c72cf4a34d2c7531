/*
 * Keeps the check-digit library and the barcode engine in file-local owning pointers and hands out
 * bare pointers, which go stale once the object is released or built anew. The engine is given the
 * library's pointer at construction, so the library has to be created first or the engine gets
 * null. Listing formats needs the engine; the help-file names and the data-file check depend on
 * neither object.
 */
#include "services/GlobalServices.h"

#include "services/DataFiles.h"
#include "services/ErrorReport.h"
#include "services/RunLog.h"
#include "platform/barcode/TBarServerBase.h"
#include "platform/checkdigit/TAlgo.h"
#include "platform/core/Folders.h"
#include "platform/framework/TXOwl.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
std::unique_ptr<TAlgo> Algo;
std::unique_ptr<TBarServerBase> BarServer;
}  // namespace

std::string WinHelpFilePath;

TAlgo* GlobalAlgo() { return Algo.get(); }
TBarServerBase* GlobalBarServer() { return BarServer.get(); }

void SetHelpFileNames(const std::string& programFolder, const std::string& languageCode) {
  std::string winHelp = kadro::platform::JoinPath(programFolder, "qb" + languageCode + ".hlp");
  std::string htmlHelp = kadro::platform::JoinPath(programFolder, "qb" + languageCode + ".chm");
  // One existing file is enough to keep the language's own names for both, so the other path may
  // name a file that does not exist.
  if (!kadro::platform::FileExists(winHelp) && !kadro::platform::FileExists(htmlHelp)) {
    winHelp = kadro::platform::JoinPath(programFolder, "qbeng.hlp");
    htmlHelp = kadro::platform::JoinPath(programFolder, "qbeng.chm");
  }
  // The buffers the help files had were 260 characters.
  WinHelpFilePath = winHelp.substr(0, 259);
  // 259 characters leave room for the terminator in a buffer of 260; a longer path is cut, not
  // refused.
  HelpFilePath = htmlHelp.substr(0, 259);
  WriteRunLog("....HelpFileName Set\r\n");
}

void CheckSystemFolderAccess(const std::string& systemFolder) {
  const std::string path = FindDataFile(systemFolder, "pictures.def");
  char text[1024];
  if (kadro::platform::FileExists(path)) {
    // "r+" opens an existing file for writing without creating or truncating it, so the probe
    // leaves the contents untouched.
    if (std::FILE* f = std::fopen(path.c_str(), "r+")) {
      std::fclose(f);
      return;
    }
    std::snprintf(text, sizeof text,
                  "Application can not write to the %s directory. Please contact your system administrator to "
                  "change the access permissions.",
                  systemFolder.c_str());
  } else {
    std::snprintf(text, sizeof text,
                  "Vital system files can not be found (%s). Please reinstall the application or check your "
                  "network configuration!",
                  systemFolder.c_str());
  }
  // Reached from both failing branches, with text holding the message that fits: no write access,
  // or file not found.
  throw TXOwl(text);
}

void CreateCheckDigitLibrary(const std::string& systemFolder, const kadro::platform::ResourceModule* module) {
  Algo = std::make_unique<TAlgo>();
  Algo->Setup(systemFolder, module);
  WriteRunLog(".....Algo set\r\n");
}

void CreateBarcodeEngine(int languageId, const std::string& systemFolder, bool noKadroDriver, bool quietZones) {
  WriteRunLog(".....Creating TBarServerBase\r\n");
  // Ownership of the library stays here; the engine gets only the bare pointer.
  BarServer = std::make_unique<TBarServerBase>(languageId, systemFolder, true, Algo.get(), noKadroDriver, 12);
  WriteRunLog(".....Created TBarServerBase\r\n");
  BarServer->ProductCode = 6;
  BarServer->SetProperty("QuietZones", quietZones ? "true" : "false");
  BarServer->ReadCodepages(FindDataFile(systemFolder, "codepages.ini"));
}

int AddBarcodeEngineFormats(const std::function<void(const uint8_t* record)>& add) {
  // A null buffer of size 0 asks only for the count; the second call below fills the records.
  const int n = BarServer ? BarServer->EnumFormats(nullptr, 0) : 0;
  WriteRunLog(".....BarSserverBase Formats: %d\r\n", n);
  if (n <= 0) return 0;
  // Three formats of 52 bytes each, for example, need 156 bytes.
  std::vector<uint8_t> buffer(static_cast<size_t>(n) * kFormatDefSize);
  const int filled = BarServer->EnumFormats(buffer.data(), n);
  for (int i = 0; i < filled; ++i) {
    const uint8_t* record = buffer.data() + static_cast<size_t>(i) * kFormatDefSize;
    // The name sits at byte 2 and is at most 16 bytes, terminated or not.
    const std::string name(reinterpret_cast<const char*>(record + 2), strnlen(reinterpret_cast<const char*>(record + 2), 16));
    WriteRunLog("......BarServerBase Format: %d, %s\r\n", i + 1, name.c_str());
    // The record points into the local buffer, so add must copy whatever it wants to keep after
    // this function returns.
    if (add) add(record);
    WriteRunLog("......BarServerBase Format: %d, %s - CREATED\r\n", i + 1, name.c_str());
  }
  return filled;
}

void ReleaseBarcodeEngine() { BarServer.reset(); }
void ReleaseCheckDigitLibrary() { Algo.reset(); }

void ProgressBegin() {}
void ProgressEnd() {}
void ProgressNote(const char*) {}
void ProgressSetPos(int) {}
void ProgressStep() {}
void ProgressReset() {}
