#pragma once

#include "platform/framework/TControl.h"
#include "platform/utility/TUnit.h"

// An edit that shows a length with its unit's precision and converts it between units.
class TUnitEdit : public TEdit {
 public:
  TUnitEdit(TWindow* parent, int id, TModule* module = nullptr) : TEdit(parent, id, std::string(), module) {}
  // The value shown: its number in its unit's precision.
  void SetValue(const TUnit& value);
  // Shows the value it holds in another unit.
  void ConvertTo(int unit);
  int GetUnit() const { return unit_; }
  double GetNumber() const;

 private:
  int unit_ = 0;
  int resolution_ = 0;
};

