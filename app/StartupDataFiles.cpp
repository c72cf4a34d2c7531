#include "app/StartupDataFiles.h"

#include "app/TDeskTop.h"
#include "app/TRegProfile.h"

// The readers of these files come with the global lists they fill; until then each step reads
// nothing and the lists stay empty.
void LoadDefaultPictures(TDeskTop&) {}
void LoadExternalProviders(TDeskTop&, const TRegProfile&) {}
void LoadGlobalFormats(TDeskTop&) {}
void LoadCurrencyTable(TDeskTop&) {}
void LoadDefaultObjectBlocks(TDeskTop&) {}
