// The print road of automation documents: the print with options and the print session, run by
// the program's print runner. A run that breaks off throws its TXOwl (6515 aborted, 32742
// failed), so a client reads a failure and never a print that did not happen.
#pragma once

#include <string>

class kadroDocument;

struct TAutomationPrintRoad {
  // quantity -1 prints until stopped, -2 from a variable; mode 1 prints, 7 simulates. Throws
  // TXOwl when the run breaks off.
  static void PrintWithOptions(int quantity, int skip, int copies, int sets, const char* outputFile, int mode,
                               kadroDocument& doc, const std::string& jobLines);
  static void BeginPrintSession(const char* outputFile, int mode, kadroDocument& doc);
  static void SessionPrint(int quantity, int skip);
  static void EndPrintSession();
};
