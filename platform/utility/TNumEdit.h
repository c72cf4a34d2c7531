#pragma once

#include "platform/framework/TControl.h"

#include <optional>

// An edit of a number; the bounded one answers only numbers inside its bounds (a dialog refuses
// its OK otherwise, where the wizards' TExNumEdit moves the number into its range).
class TNumEdit : public TEdit {
 public:
  TNumEdit(TWindow* parent, int id, TModule* module = nullptr) : TEdit(parent, id, std::string(), module) {}
  void SetNumber(double value, int decimals = 0);
  // The number typed, or nullopt when the text is not one.
  std::optional<double> GetNumber() const;
};

class TBoundedNumEdit : public TNumEdit {
 public:
  TBoundedNumEdit(TWindow* parent, int id, double lower, double upper, double step, TModule* module = nullptr)
      : TNumEdit(parent, id, module), Lower(lower), Upper(upper), Step(step) {}
  // The number typed when it is one inside the bounds.
  std::optional<double> GetValidNumber() const;
  double Lower, Upper, Step;
};

// The valid number of a window's bounded number edit `id`; none when it holds none (or is no
// such edit).
std::optional<double> ValidNumberOf(TWindow& window, int id);
