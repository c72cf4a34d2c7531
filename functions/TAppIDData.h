// One row of the GS1-128 wizard: an application identifier with the prompted variable that will
// supply its value. The row owns its variable and puts it into the wizard's list of new variables
// until the row is dropped.
#pragma once

#include <cstdint>

class TAppID;
class TLabelCore;
class TPromptVar;
class TVar;
class TVars;

class TAppIDData {
 public:
  // With makeVariable, makes a fixed-value prompted variable under the first ID from 1 up that
  // neither the wizard's list nor the label's own list uses, and adds it to the wizard's list.
  TAppIDData(TLabelCore* label, TVars* vars, bool makeVariable);
  // Takes the variable out of the wizard's list (without deleting it there) and deletes it.
  ~TAppIDData();
  TAppIDData(const TAppIDData&) = delete;
  TAppIDData& operator=(const TAppIDData&) = delete;

  // Becomes a copy of the source row: a copy of its variable under a free ID in this row's list
  // (none when the source has none), its identifier, length index and check-digit choice.
  void Assign(const TAppIDData& source);
  // Fits the row's variable to the identifier's rules: length within the limits where the
  // identifier adjusts it, fixed length, numeric or free characters.
  void ApplyAppID(const TAppID& appId);

  bool CheckDigitComputed() const { return Mode != 0; }

  TPromptVar* Variable = nullptr;  // owned; null when the row has none
  // A variable of the label that supplies the row's value instead (a counter, a clock, another
  // object's value), as a label may carry it: not owned, and kept as it is.
  TVar* Feed = nullptr;
  int32_t AppID = 0;               // ID of the row's TAppID, 0 for none yet
  uint8_t Mode = 1;                // 1: the identifier's check digit is computed, 0: typed
  TLabelCore* Label;
  TVars* Vars;                     // the wizard's list of new variables (not owned)
  // For an identifier with a decimal multiplier the number of decimals (0 to 9); for one with a
  // length choice the index of the length 1, 3, 5 ... 19.
  int32_t Number = 0;

 private:
  void DropVariable();
  int FreeID() const;
};
