#include "app/StartupDataFiles.h"

#include "services/CurrencyTable.h"
#include "services/DataFiles.h"
#include "services/DefaultObjectBlocks.h"
#include "services/DefaultPictures.h"
#include "services/TDeskTop.h"
#include "services/TExternalOpProvider.h"
#include "services/TRegProfile.h"
#include "functions/ExternalProviderInit.h"
#include "objects/TObjectDefaults.h"
#include "platform/framework/TXOwl.h"
#include "variables/TFormat.h"


void LoadDefaultPictures(TDeskTop& desk) { ReadDefaultPictures(desk.SystemDir); }

void LoadExternalProviders(TDeskTop&, const TRegProfile& special) {
  ReadExternalProviders(special, InitExternalProviders,
                        [](const std::string& text) { ShowStartupMessage(text, "Contents Provider Error"); });
}

// Without a single format no value can be checked: the start-up ends here, after telling the
// user (an automation client learns it from the failed start).
void LoadGlobalFormats(TDeskTop& desk) {
  ClearFormatList();
  if (LoadGlobalFormats(desk.SystemDir) > 0) return;
  if (!desk.AutomationLaunch) ShowStartupMessage(FormatsFileErrorText(desk.SystemDir), "Error");
  throw xmsg("break");
}

void LoadCurrencyTable(TDeskTop& desk) { ReadCurrencyTable(desk.SystemDir); }

// The blocks are the ones new objects take their defaults from. A damaged version file is told
// once: it is written anew, so the next start finds it sound.
void LoadDefaultObjectBlocks(TDeskTop& desk) {
  if (ReadDefaultObjectBlocks(desk.SystemDir, DefaultObjectBlocks()) == DefaultObjectsVersionState::Damaged)
    ShowStartupMessage(DamagedVersionFileText(desk.SystemDir), "Warning");
}

std::string DamagedVersionFileText(const std::string& systemFolder) {
  return "The file DEFVER.DV in the " + systemFolder +
         " folder is damaged. The default objects were kept and the file was written again.";
}

void InstallStartupDataFiles() {
  struct TReader : TDeskTopDataFiles {
    void UseSystemFolder(TDeskTop& desk) override { SetDefaultObjectsFolder(desk.SystemDir); }
    void LoadDefaultPictures(TDeskTop& desk) override { ::LoadDefaultPictures(desk); }
    void LoadExternalProviders(TDeskTop& desk, const TRegProfile& special) override {
      ::LoadExternalProviders(desk, special);
    }
    void LoadGlobalFormats(TDeskTop& desk) override { ::LoadGlobalFormats(desk); }
    void LoadCurrencyTable(TDeskTop& desk) override { ::LoadCurrencyTable(desk); }
    void LoadDefaultObjectBlocks(TDeskTop& desk) override { ::LoadDefaultObjectBlocks(desk); }
  };
  static TReader reader;
  SetDeskTopDataFiles(&reader);
}
