/*
 * Shows numbers as edit text and reads them back strictly: text that is not wholly a number gives
 * nullopt, never a partial value.
 */
#include "platform/utility/TNumEdit.h"

#include <cstdio>
#include <cstdlib>

void TNumEdit::SetNumber(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  SetText(text);
}

std::optional<double> TNumEdit::GetNumber() const {
  const std::string text = GetText();
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod returns 0 when it reads nothing; the unmoved end pointer tells empty text from a typed
  // 0.
  if (end == text.c_str()) return std::nullopt;
  while (*end == ' ') ++end;
  if (*end != '\0') return std::nullopt;
  return value;
}

std::optional<double> TBoundedNumEdit::GetValidNumber() const {
  const std::optional<double> value = GetNumber();
  // Both bounds are themselves valid: with 1 to 10, 10 passes and 10.5 does not.
  if (!value || *value < Lower || *value > Upper) return std::nullopt;
  return value;
}

std::optional<double> ValidNumberOf(TWindow& window, int id) {
  auto* edit = dynamic_cast<TBoundedNumEdit*>(window.ChildWithId(id));
  return edit != nullptr ? edit->GetValidNumber() : std::nullopt;
}
