// The crash report: a handler for the fatal signals (SEGV, BUS, FPE, ILL, ABRT) that appends a
// report to "UAELog.txt" in the temporary folder, tells the user the program must close, and
// then lets the signal take its default course, so that the system's core handler still files
// the crash.
//
// Everything the handler does is async-signal-safe: the log path and the closing message are
// prepared when the handler is installed, the report is formatted by our own small formatter
// into stack buffers, and the module is looked up by reading /proc/self/maps with read(2).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kadro::platform {

// The text that closes the program after a crash, and its caption.
inline constexpr const char* kCrashMessageText =
    "The program has encountered an error and needs to close. Any changes to the document since last save may have been lost.";
inline constexpr const char* kCrashMessageCaption = "Unexpected Program Error";

// Installs the handler on an alternate stack. `tempFolder` is where
// "UAELog.txt" goes. When `boxProgram` is not empty and a display is there, the handler starts it
// with the single argument `boxSwitch` to show the closing message in a box (the crashed process
// itself cannot safely draw). `version`, when not empty, goes into each report as the line
// "Version: " and the text (at most 159 bytes), so a report says which build crashed.
// Installing again replaces the prepared path, program and version.
void InstallCrashFilter(const std::string& tempFolder, const std::string& boxProgram = {},
                        const std::string& boxSwitch = {}, const std::string& version = {});
// Whether a report was written in this process (each process writes at most one).
bool CrashReportWritten();

// The report's code for a signal and its si_code: the exception codes of the table where one
// fits, else 0xE0000000 + the signal number.
uint32_t CrashCodeForSignal(int signal, int signalCode);
// The name of a code; for a code of our own range the signal's description; else "".
const char* ExceptionCodeName(uint32_t code);

// The module (mapped file) holding `address`: its path into `name` (at most `nameSize` - 1
// characters, terminated), the mapping number of that file counted from 1 and the offset within
// that mapping. Section 0, offset 0 and an empty name when no mapped file holds the address.
void FindFaultModule(uintptr_t address, char* name, size_t nameSize, unsigned* section, uintptr_t* offset);

}  // namespace kadro::platform
