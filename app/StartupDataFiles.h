// The data files that the preferences load reads from the system folder, one step each, in the
// order TDeskTop::Load calls them: default pictures ("PICTURES.DEF"), the external-function
// providers named in the section Special, formats ("FORMATS.DEF"), currencies ("EURO.DEF") and
// the default-object blocks (".DOB" files under "DEFVER.DV").
#pragma once

#include <string>

class TDeskTop;
class TRegProfile;

// A message of the start-up that needs the user's attention (text and title). It goes to the
// run log and to the error output; with a display it belongs in a message box.
void ShowStartupMessage(const std::string& text, const std::string& title);

void LoadDefaultPictures(TDeskTop& desk);
void LoadExternalProviders(TDeskTop& desk, const TRegProfile& special);
void LoadGlobalFormats(TDeskTop& desk);
void LoadCurrencyTable(TDeskTop& desk);
void LoadDefaultObjectBlocks(TDeskTop& desk);
// The message when no format could be read: the folder's permissions when "FORMATS.DEF" cannot
// be read, else the damage of that file.
std::string FormatsLoadErrorText(const std::string& systemFolder);
// The warning for a "DEFVER.DV" that holds no version.
std::string DamagedVersionFileText(const std::string& systemFolder);
