// The automation interface of a label document ("IKadroLabel"): file name, save, print with a
// request text, one job-language command, print sessions and a preview picture, and after them
// every member of the document's label ("ILabel"). Methods answer true or false; why a call
// failed is read from the application's ErrorID and DetailedMessage.
#pragma once

#include "platform/ole/TAutoClass.h"

#include <string>

class kadroDocument;

extern TAutoClass* kadroDocumentClass;

struct kadroDocumentAutomation {
  class TThisCommand;
  class TCommand_FileName;
  class TCommand_app;
  class TCommand_Save;
  class TCommand_FuncPrint;
  class TCommand_FuncExecuteMacro;
  class TCommand_FuncExportToZerivadu;
  class TCommand_FuncSessionStart;
  class TCommand_FuncSessionPrint;
  class TCommand_FuncSessionEnd;
  class TCommand_FuncGetLabelPreview;
  class TCommand_dtr;
  static TAutoSymbol* Table();

  // The document's operations behind the members.
  static bool Print(kadroDocument& doc, const std::string& request);
  static bool SessionStart(kadroDocument& doc);
  static bool SessionPrint(kadroDocument& doc, const std::string& request);
  static bool SessionEnd(kadroDocument& doc);
  static bool ExecuteMacro(kadroDocument& doc, const std::u16string& macro);
  static bool GetLabelPreview(kadroDocument& doc, const std::string& file, int32_t width, int32_t height);
};
