// An edit of a length: it shows a TUnit in its own unit and precision, keeps it within a range
// given in centimetres, and tells its parent when the user left it with a new value.
#pragma once

#include "platform/framework/TControl.h"
#include "platform/utility/TUnit.h"

class TUnitEdit : public TEdit {
 public:
  // Sent to the parent after the edit lost the focus and took its value: wParam the edit's id,
  // lParam its handle.
  static constexpr UINT UnitChangedMessage = 0x602;

  TUnitEdit(TWindow* parent, int id, TModule* module = nullptr) : TEdit(parent, id, std::string(), module) {}

  // The range in centimetres; min >= max means no range.
  void SetRange(double minCm, double maxCm);
  // Shows a value (in its unit, with its resolution).
  void SetUnit(const TUnit& value);
  // The value shown: the text read in the value's unit; text that is no number keeps the last
  // value.
  TUnit GetUnit() const;
  // Takes the text, keeps the value within the range and shows it again; answers whether the
  // value had to be moved into the range.
  bool Clamp();

  void SetTransferBuffer(TUnit* value);
  void Transfer(TTransferDirection direction) override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  TUnit value_;
  double minCm_ = 0, maxCm_ = 0;
  TUnit* unitBuffer_ = nullptr;
};
