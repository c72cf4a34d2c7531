// An edit of a number with a range and a number of decimals: on losing the focus it takes the
// text, keeps the number within the range and shows it with its decimals.
#pragma once

#include "platform/framework/TControl.h"

class TExNumEdit : public TEdit {
 public:
  TExNumEdit(TWindow* parent, int id, double minValue = 0, double maxValue = 0, int decimals = 0,
             TModule* module = nullptr);

  // min >= max means no range.
  void SetRange(double minValue, double maxValue);
  void SetDecimals(int decimals) { decimals_ = decimals < 0 ? 0 : decimals; }
  void SetValue(double value);
  // The number shown; text that is no number gives the last value.
  double GetValue() const;
  // Takes the text into the range and shows it again; answers whether it had to be moved.
  bool Clamp();

  void SetTransferBuffer(double* value);
  void Transfer(TTransferDirection direction) override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  double min_, max_;
  int decimals_;
  double value_ = 0;
  double* numberBuffer_ = nullptr;
};
