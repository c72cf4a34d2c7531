// The data files that the preferences load reads from the system folder, one step each, in the
// order TDeskTop::Load calls them: default pictures ("PICTURES.DEF"), the external-function
// providers named in the section Special, formats ("FORMATS.DEF"), currencies ("EURO.DEF") and
// the default-object blocks (".DOB" files under "DEFVER.DV").
#pragma once

#include "services/TDeskTop.h"

#include <string>

class TDeskTop;
class TRegProfile;

// Installs these steps as the preferences load's reader of the data files.
void InstallStartupDataFiles();

void LoadDefaultPictures(TDeskTop& desk);
void LoadExternalProviders(TDeskTop& desk, const TRegProfile& special);
void LoadGlobalFormats(TDeskTop& desk);
void LoadCurrencyTable(TDeskTop& desk);
void LoadDefaultObjectBlocks(TDeskTop& desk);
// The warning for a "DEFVER.DV" that holds no version.
std::string DamagedVersionFileText(const std::string& systemFolder);
