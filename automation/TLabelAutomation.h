// The automation face of one label ("ILabel", 76 members: its lists, printer and print
// parameters, printing with a job id, exports, store/recall, previews and a few editing and state
// members) and of its page settings ("ILabelSettings"). A label document's face "IKadroLabel"
// extends ILabel on the document's label.
#pragma once

#include "platform/ole/TAutoClass.h"

#include <string>

class TLabel;
class TLabelSettings;

extern TAutoClass* kadroLabelClass;
extern TAutoClass* kadroLabelSettingsClass;

struct TLabelAutomation {
  static TAutoSymbol* Table();
  static TAutoSymbol* SettingsTable();
  // The label kept by its document (release mode 0).
  static TAutoDescriptor Describe(TLabel* label);
  // The label of a served label document; null for other objects.
  static TAutoServed* LabelOfDocument(TAutoServed* document);

  // The members that reach the print road of the label's document.
  static std::string PrintAndGetJobID(TLabel& label, const std::string& request, const std::string& extra);
  static bool SetPrintJobName(const std::string& name);
  // Exports the label into its printer's store `variant`, printing into `file` (and, asked for,
  // writing the variables into a ".lvr" file beside it), unattended and silent; false without a
  // label document and its window, or when a check or the run refused.
  static bool ExportToPrinter(TLabel& label, int32_t variant, const std::string& file, bool variableFile);
};
