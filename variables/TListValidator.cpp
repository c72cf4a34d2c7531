/*
 * Splits a list picture's text into its values once, at construction, and checks entries against
 * them: by their beginning while the user types, as a whole on completion.
 */
#include "variables/TListValidator.h"

#include "services/ErrorReport.h"
#include "variables/TListPicture.h"
#include "services/MessageIds.h"

TListValidator::TListValidator(const std::string& picture, bool autoFill) : TPXPictureValidator(picture, autoFill) {
  std::string list = picture;
  if (list.size() >= 2 && list.front() == '[' && list.back() == ']') list = list.substr(1, list.size() - 2);
  for (int n = 1;; ++n) {
    std::string item = ListPictureItem(list, n);
    if (item.empty()) break;
    items_.push_back(std::move(item));
  }
}

void TListValidator::Error(TWindow* owner) { ReportError(owner, Msg::ValueNotOneListEntries); }

bool TListValidator::IsValidInput(std::string& text, bool) {
  // An empty entry passes, so the field can be cleared. With AB and AC listed, A passes; AD and
  // ABC do not.
  if (text.empty()) return true;
  for (const std::string& item : items_)
    if (item.compare(0, text.size(), text) == 0) return true;
  return false;
}

bool TListValidator::IsValid(const std::string& text) {
  for (const std::string& item : items_)
    if (item == text) return true;
  return false;
}
