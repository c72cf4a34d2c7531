// The global objects built at start-up and torn down at exit.
#pragma once

// Loads the preferences and the data files of the system folder, checks that the folder can be
// written, and builds the process-wide services in order: the check-digit library, the barcode
// engine (whose formats join the global format list), the toolbar and file libraries, the GS1
// application identifiers and the database engine's session. Each step writes its run-log line.
// Throws what the preferences load throws, TXOwl when the system folder is missing or read-only,
// and what the session's set-up throws after its fatal message.
void ConstructGlobals();
// The barcode engine's formats into the global format list, after the formats of "FORMATS.DEF".
int AddBarcodeEngineFormatsToFormatList();
// The built-in formats 0 to 7 take their names from the language module (messages 7598 on).
void NameBuiltInFormats();
// Releases what ConstructGlobals built, in order, saving the preferences first (unless started
// for automation). Safe to call when ConstructGlobals failed half-way or never ran.
void DestructGlobals();

// The toolbar library's wrappers: the byte telling that it started, set by ConstructGlobals
// unless the program runs for automation or silently. Every toolbar call of the design window
// tests it first.
extern bool ToolbarLibraryReady;
// Starts the toolbar library for this product; sets ToolbarLibraryReady when it answers 0.
long InitToolbarLibrary();
// Tells the toolbar library the product edition; 0 without a started library.
long SetToolbarProductId(long productId);
