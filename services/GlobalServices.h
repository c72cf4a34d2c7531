// The process-wide services that start-up builds once after the preferences are loaded and
// exit tears down: the check-digit library, the barcode engine (with its formats for the global
// format list), the help-file names and the progress hooks. Each step is one call here;
// ConstructGlobals runs them in order and DestructGlobals releases them in order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TAlgo;
class TBarServerBase;

namespace kadro::platform {
class ResourceModule;
}

// The services; null until built and after they are released.
TAlgo* GlobalAlgo();
TBarServerBase* GlobalBarServer();

// The WinHelp file's path (the HTML Help path is HelpFilePath of the error report).
extern std::string WinHelpFilePath;

// Help files: "qb" + the language code + ".hlp" / ".chm" in the program folder; when neither
// exists, both take "eng" in place of the code. Sets WinHelpFilePath and HelpFilePath.
void SetHelpFileNames(const std::string& programFolder, const std::string& languageCode);

// The data-file check of start-up: "pictures.def" in the system folder must exist and open for
// reading and writing. Throws TXOwl with the text to show when it does not.
void CheckSystemFolderAccess(const std::string& systemFolder);

// Builds the check-digit library and sets it up with the system folder and the language module.
void CreateCheckDigitLibrary(const std::string& systemFolder, const kadro::platform::ResourceModule* module);

// Builds the barcode engine for the language and system folder (logging its steps), product code
// 6, quiet zones after the preference, and reads "codepages.ini" of the system folder.
void CreateBarcodeEngine(int languageId, const std::string& systemFolder, bool noKadroDriver, bool quietZones);

// Hands each of the engine's built-in formats (52-byte records) to add, logging count and names;
// answers the count (0 without an engine).
int AddBarcodeEngineFormats(const std::function<void(const uint8_t* record)>& add);


// DestructGlobals' releases, each safe to call when there is nothing to release.
void ReleaseBarcodeEngine();
void ReleaseCheckDigitLibrary();

// Progress hooks of the label-file reader and writer and of start-up; they have no effect.
void ProgressBegin();
void ProgressEnd();
void ProgressNote(const char* text);
void ProgressSetPos(int position);
void ProgressStep();
void ProgressReset();
