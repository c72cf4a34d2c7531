/*
 * Shows a number with a fixed count of decimals and the user's decimal separator, and reads it
 * back from the text. The text is the working value: value_ only remembers the last number set and
 * steps in when the text does not parse. Losing the focus runs Clamp, which parses, limits and
 * formats in one pass.
 */
#include "platform/utility/TExNumEdit.h"

#include "platform/framework/Messages.h"
#include "platform/registry/International.h"
#include "platform/utility/TNumberText.h"

#include <cstdio>

TExNumEdit::TExNumEdit(TWindow* parent, int id, double minValue, double maxValue, int decimals, TModule* module)
    : TEdit(parent, id, std::string(), module), min_(minValue), max_(maxValue), decimals_(decimals < 0 ? 0 : decimals) {}

void TExNumEdit::SetRange(double minValue, double maxValue) {
  min_ = minValue;
  max_ = maxValue;
}

// value_ keeps the number unrounded while the text holds the rounded one; GetValue prefers the
// text. With 2 decimals, 1.239 is shown as 1.24.
void TExNumEdit::SetValue(double value) {
  value_ = value;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals_ > 15 ? 15 : decimals_, value);
  const std::string decimal = kadro::platform::UserDecimalSeparator();
  std::string shown;
  // snprintf's '.' is exchanged for the separator, which may be longer than one character; an
  // empty separator leaves the '.'.
  for (const char* c = text; *c; ++c) shown += *c == '.' && !decimal.empty() ? decimal : std::string(1, *c);
  SetText(shown);
}

double TExNumEdit::GetValue() const {
  const std::optional<double> number = ParseNumberText(GetText());
  return number ? *number : value_;
}

// With a range of 1 to 10, the text 25 becomes 10 and the answer is true. SetValue runs even when
// nothing moved, so unreadable text is replaced by the last value and the decimals are restored.
bool TExNumEdit::Clamp() {
  double v = GetValue();
  bool moved = false;
  if (min_ < max_ && (v < min_ || v > max_)) {
    v = v < min_ ? min_ : max_;
    moved = true;
  }
  SetValue(v);
  return moved;
}

void TExNumEdit::SetTransferBuffer(double* value) {
  numberBuffer_ = value;
  TransferEnabled = value != nullptr;
}

void TExNumEdit::Transfer(TTransferDirection direction) {
  if (!numberBuffer_) return;
  if (direction == TTransferDirection::Set) SetValue(*numberBuffer_);
  if (direction == TTransferDirection::Get) *numberBuffer_ = GetValue();
}

LRESULT TExNumEdit::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = TEdit::HandleMessage(msg, wParam, lParam);
  // The base handles the message first; the window is then checked again, as Clamp writes to its
  // text.
  if (msg == WM_KILLFOCUS && IsWindow()) Clamp();
  return result;
}
