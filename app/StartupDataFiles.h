// The data files that the preferences load reads from the system folder, one step each, in the
// order TDeskTop::Load calls them: default pictures ("PICTURES.DEF"), the external-function
// providers named in the section Special, formats ("FORMATS.DEF"), currencies ("EURO.DEF") and
// the default-object blocks (".DOB" files under "DEFVER.DV").
#pragma once

class TDeskTop;
class TRegProfile;

void LoadDefaultPictures(TDeskTop& desk);
void LoadExternalProviders(TDeskTop& desk, const TRegProfile& special);
void LoadGlobalFormats(TDeskTop& desk);
void LoadCurrencyTable(TDeskTop& desk);
void LoadDefaultObjectBlocks(TDeskTop& desk);
