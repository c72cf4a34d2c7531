// The application's automation interface (class "kadroApp"): Application, Quit, ErrorID and
// DetailedMessage with their Internal aliases. The last error they read is the error report's
// SilentError record.
#pragma once

#include "platform/ole/TAutoClass.h"

// The class record, built at start-up (MakeAutomationClasses).
extern TAutoClass* kadroAppClass;

struct kadroAppAutomation {
  class TThisCommand;
  class TCommand_DetailedMessage;
  class TCommand_ErrorID;
  class TCommand_app;
  class TCommand_dtr;
  static TAutoSymbol* Table();
};
