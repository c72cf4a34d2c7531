/*
 * Keeps a TUnit behind an edit's text. GetUnit reads the text without storing it, while Clamp
 * stores it, moves it into the range and rewrites the text. Clamp runs when the focus leaves,
 * before the parent is told.
 */
#include "platform/utility/TUnitEdit.h"

#include "platform/framework/Messages.h"
#include "platform/utility/TNumberText.h"

#include <cmath>

namespace {
// Logical units (0.01 mm) per centimetre.
constexpr double kLogicalPerCm = 1000.0;
}  // namespace

void TUnitEdit::SetRange(double minCm, double maxCm) {
  minCm_ = minCm;
  maxCm_ = maxCm;
}

void TUnitEdit::SetUnit(const TUnit& value) {
  value_ = value;
  SetText(value_.Format());
}

TUnit TUnitEdit::GetUnit() const {
  TUnit shown = value_;
  // Only the number is replaced, in a copy, so unit and resolution stay those of the last value
  // set.
  if (const std::optional<double> number = ParseNumberText(GetText())) shown.SetValue(*number);
  return shown;
}

bool TUnitEdit::Clamp() {
  value_ = GetUnit();
  bool moved = false;
  if (minCm_ < maxCm_) {
    const long logical = value_.GetIntValue();
    // The bounds are compared in whole logical units, whatever unit is shown: a minimum of 2.5 cm
    // becomes 2500.
    const long low = std::lround(minCm_ * kLogicalPerCm), high = std::lround(maxCm_ * kLogicalPerCm);
    if (logical < low || logical > high) {
      value_.SetIntValue(logical < low ? low : high);
      moved = true;
    }
  }
  SetText(value_.Format());
  return moved;
}

void TUnitEdit::SetTransferBuffer(TUnit* value) {
  unitBuffer_ = value;
  TransferEnabled = value != nullptr;
}

void TUnitEdit::Transfer(TTransferDirection direction) {
  if (!unitBuffer_) return;
  if (direction == TTransferDirection::Set) SetUnit(*unitBuffer_);
  if (direction == TTransferDirection::Get) *unitBuffer_ = GetUnit();
}

LRESULT TUnitEdit::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The base handles the focus loss first, then Clamp settles the value, so a parent that calls
  // GetUnit on this message reads one already within the range.
  const LRESULT result = TEdit::HandleMessage(msg, wParam, lParam);
  if (msg == WM_KILLFOCUS && IsWindow()) {
    Clamp();
    if (TWindow* parent = GetParent())
      parent->SendMessage(UnitChangedMessage, static_cast<WPARAM>(GetId()), static_cast<LPARAM>(GetHandle()));
  }
  return result;
}
