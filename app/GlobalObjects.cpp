/*
 * Brings up the program's shared services one after another and takes them down again at exit. The
 * preferences are loaded early because the system folder and language they hold are passed to the
 * later steps. The services themselves are kept in their own modules; the only state defined here
 * is the flag of the toolbar library. Teardown does not rely on a complete start: the proxies are
 * tested before they are unbound.
 */
#include "app/GlobalObjects.h"

#include "app/StartupDataFiles.h"
#include "services/CurrencyTable.h"
#include "services/DocFileAccess.h"
#include "services/DefaultPictures.h"
#include "services/ErrorReport.h"
#include "services/GlobalServices.h"
#include "services/ProjectRCVersion.h"
#include "app/LanguageSelection.h"
#include "services/RunLog.h"
#include "app/StartFlags.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "services/TExternalOpProvider.h"
#include "services/TISessionProxy.h"
#include "services/TIStockManagerProxy.h"
#include "services/TKadroProfile.h"
#include "services/TRegProfile.h"
#include "functions/TAppID.h"
#include "objects/TObjectDefaults.h"
#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"
#include "platform/filelib/DocFileLibrary.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TXOwl.h"
#include "platform/toolbars/ToolbarLibrary.h"
#include "variables/TFormat.h"

#include <exception>

bool ToolbarLibraryReady = false;

namespace {

constexpr long kProductCode = 6;

constexpr const char* kEngineBroken = "Application component (ARDS5) is not installed properly. Please reinstall application!";

// The database engine's session. An engine that is not there costs a run-log line: the program
// works on without databases (a label's lookup then says it cannot connect). An engine that is
// there but will not start is broken: the program says so and stops.
void ConnectDatabaseSession(int languageId) {
  // A session that already exists is kept, so a second call changes nothing.
  if (SessionProxy) return;
  auto session = std::make_unique<TISessionProxy>();
  const bool bound = session->Bind(TISessionProxy::ProgId);
  if (!bound)
    WriteRunLog(".....Bind error for %s: %s\n", TISessionProxy::ProgId, session->LastBindError().c_str());
  WriteRunLog("....ARDS5 session intialized\r\n");
  if (!bound) return;
  // Stored only once bound, so a non-null SessionProxy is a bound one, and stored before
  // Initialize, so that DestructGlobals can still unbind it when the set-up throws.
  SessionProxy = std::move(session);
  try {
    SessionProxy->Initialize(kProductCode, languageId, kadro::platform::Utf8ToUtf16(HelpFilePath));
    SessionProxy->PutProp206(1);
    SessionProxy->Call207(2);
  } catch (...) {
    kadro::platform::MessageBox(0, kEngineBroken, "Fatal Error", MB_OK);
    throw;
  }
}

}  // namespace

void NameBuiltInFormats() {
  constexpr unsigned kFirstFormatName = 7598;
  for (TFormat* format : FormatList()) {
    // Only ids 0 to 7 have a message: id 3 takes 7598 + 3 = 7601. A format whose text cannot be
    // loaded keeps the name it has.
    if (format->ID < 0 || format->ID > 7) continue;
    std::string name;
    if (LoadResString(nullptr, kFirstFormatName + static_cast<unsigned>(format->ID), name) > 0)
      format->Name = TKadroContents(name);
  }
}

int AddBarcodeEngineFormatsToFormatList() {
  return AddBarcodeEngineFormats([](const uint8_t* record) { AddEngineFormats(record, 1); });
}

long InitToolbarLibrary() {
  const long answer = kadro::platform::toolbars::KBarsInit(kProductCode, DeskTop.CurrentLanguageId(), HelpFilePath, 8,
                                                           ProductRegistryKey, KadroProductName);
  if (answer == 0) ToolbarLibraryReady = true;
  return answer;
}

long SetToolbarProductId(long productId) {
  if (!ToolbarLibraryReady) return 0;
  return kadro::platform::toolbars::KBarsSetProductID(productId);
}

void ConstructGlobals() {
  ReleaseExternalProviders();
  WriteRunLog("....ConstructGlobals BEGIN\r\n");

  InstallStartupDataFiles();
  DeskTop.Load();
  const int languageId = DeskTop.CurrentLanguageId();
  const std::string& system = DeskTop.SystemDir;

  // Comes before the toolbar library and the database session, which are both handed HelpFilePath.
  SetHelpFileNames(ProgramFolder(), LanguageCodeOf(languageId));
  // Checked before the libraries that are given this folder are created.
  CheckSystemFolderAccess(system);

  CreateCheckDigitLibrary(system, ResModule);
  // The engine must exist before its formats can be added to the list in the next step.
  CreateBarcodeEngine(languageId, system, NoKadroDriver, DeskTop.EnableQuietZonesByDefault);
  AddBarcodeEngineFormatsToFormatList();

  if (!AutomationStart && !SilentSwitch) {
    InitToolbarLibrary();
    // Needs no test of the start before it: without a started library the call just answers 0.
    SetToolbarProductId(2);
  }

  InitDocFileLibrary();

  LoadApplicationIdentifiers(system, languageId);
  WriteRunLog(".....InitAppIDList DONE\r\n");

  // Comes last, so when it throws, the services above are already built and are left for
  // DestructGlobals to release.
  ConnectDatabaseSession(languageId);
}

void DestructGlobals() {
  ReleaseBarcodeEngine();
  if (!DeskTop.AutomationLaunch) DeskTop.Save(false);
  ReleaseCurrencyTable();
  ClearFormatList();
  ReleaseDefaultPictures();
  ClearApplicationIdentifiers();
  ReleaseCheckDigitLibrary();
  // Unbinding comes before the proxy is destroyed, and the reset makes a second teardown skip it.
  if (StockManagerProxy) {
    StockManagerProxy->Unbind();
    StockManagerProxy.reset();
  }
  if (SessionProxy) {
    SessionProxy->Unbind();
    SessionProxy.reset();
  }
  ReleaseExternalProviders();
  ReleaseErrorHandlerProxy();
  ReleaseSilentErrorProxy();
  DropProfileCache();
  // The default-object blocks go with the preferences that loaded them.
  ClearKindDefaultsBlocks();
  ToolbarLibraryReady = false;
}
