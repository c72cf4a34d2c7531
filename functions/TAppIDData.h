// One row of the GS1-128 wizard: an application identifier with the prompted variable that will
// supply its value. The row owns its variable and puts it into the wizard's list of new variables
// until the row is dropped.
#pragma once

#include <cstdint>

class TLabel;
class TPromptVar;
class TVars;

class TAppIDData {
 public:
  // With makeVariable, makes a fixed-value prompted variable under the first ID from 1 up that
  // neither the wizard's list nor the label's own list uses, and adds it to the wizard's list.
  TAppIDData(TLabel* label, TVars* vars, bool makeVariable);
  // Takes the variable out of the wizard's list (without deleting it there) and deletes it.
  ~TAppIDData();
  TAppIDData(const TAppIDData&) = delete;
  TAppIDData& operator=(const TAppIDData&) = delete;

  TPromptVar* Variable = nullptr;  // owned; null when the row has none
  int32_t AppID = 0;               // ID of the row's TAppID, 0 for none yet
  uint8_t Mode = 1;                // the wizard's choice for the row
  TLabel* Label;
  TVars* Vars;                     // the wizard's list of new variables (not owned)
  int32_t Number = 0;              // the wizard's count for the row
};
