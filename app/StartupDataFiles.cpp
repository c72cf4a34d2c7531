#include "app/StartupDataFiles.h"

#include "app/CurrencyTable.h"
#include "app/DefaultObjectBlocks.h"
#include "app/DefaultPictures.h"
#include "app/TDeskTop.h"
#include "app/TExternalOpProvider.h"
#include "app/TRegProfile.h"
#include "functions/ExternalProviderInit.h"

void LoadDefaultPictures(TDeskTop& desk) { ReadDefaultPictures(desk.SystemDir); }

void LoadExternalProviders(TDeskTop&, const TRegProfile& special) {
  ReadExternalProviders(special, InitExternalProviders,
                        [](const std::string& text) { ShowStartupMessage(text, "Contents Provider Error"); });
}

// The formats of "FORMATS.DEF" are read with the format list they fill; until then the list
// starts with the barcode engine's formats only.
void LoadGlobalFormats(TDeskTop&) {}

void LoadCurrencyTable(TDeskTop& desk) { ReadCurrencyTable(desk.SystemDir); }

void LoadDefaultObjectBlocks(TDeskTop& desk) {
  static_assert(static_cast<int>(TDeskTop::BlockCount) >= static_cast<int>(DefaultObjectKinds));
  ReadDefaultObjectBlocks(desk.SystemDir, desk.DefaultBlocks.data());
}
