/*
 * Fills the automation server registry with the program's own servers, so that code asking for one
 * of these ProgIDs gets an object built here. Each ProgID is paired with a factory that makes a
 * new shared object per call.
 */
#include "platform/servers/OutsideServers.h"

#include "platform/ole/AutoServerRegistry.h"
#include "platform/servers/DbEngineServer.h"
#include "platform/servers/ErrorHandlerServer.h"
#include "platform/servers/QuickPrintDialogServer.h"
#include "platform/servers/RFIDDialogServer.h"
#include "platform/servers/RichTextEditorServer.h"
#include "platform/servers/StockManagerServer.h"
#include "platform/servers/UtilitiesServer.h"

#include <memory>

namespace kadro::platform {

void RegisterOutsideServers() {
  static bool done = false;
  if (done) return;
  // Set before the registrations, so even a call made while they run returns at the check above.
  done = true;
  // The factory captures nothing; the objects it makes share no state through it.
  RegisterAutoServer("KLog5.ErrorHandler", [] { return std::make_shared<ErrorHandlerServer>(); });
  RegisterAutoServer("KLog5.SilentError", [] { return std::make_shared<SilentErrorServer>(); });
  RegisterAutoServer("ARDS5.DBSession", [] { return std::make_shared<DbSessionServer>(); });
  RegisterAutoServer("KUtilities5.Utilities", [] { return std::make_shared<UtilitiesServer>(); });
  RegisterAutoServer("KUtilities5.QuickPrintDialog", [] { return std::make_shared<QuickPrintDialogServer>(); });
  RegisterAutoServer("KRFIDDialog5.RFIDDialog", [] { return std::make_shared<RFIDDialogServer>(); });
  RegisterAutoServer("kRichEdit5.RichTextEditor", [] { return std::make_shared<RichTextEditorServer>(); });
  RegisterAutoServer("KStockManager5.StockManager", [] { return std::make_shared<StockManagerServer>(); });
}

}  // namespace kadro::platform
