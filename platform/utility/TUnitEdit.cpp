#include "platform/utility/TUnitEdit.h"

#include <cstdlib>

void TUnitEdit::SetValue(const TUnit& value) {
  unit_ = value.GetUnit();
  resolution_ = value.GetRes();
  SetText(value.Format());
}

double TUnitEdit::GetNumber() const { return std::strtod(GetText().c_str(), nullptr); }

void TUnitEdit::ConvertTo(int unit) {
  TUnit value(unit_, GetNumber(), resolution_);
  value.ConvertTo(unit);
  SetValue(value);
}

