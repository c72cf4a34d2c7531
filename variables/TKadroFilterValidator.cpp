#include "variables/TKadroFilterValidator.h"

#include <cctype>

#include "platform/core/TextConv.h"
#include "platform/framework/TControl.h"
#include "services/ErrorReport.h"
#include "services/TextHelpers.h"
#include "variables/TDatePicture.h"
#include "services/MessageIds.h"

int AttachValidatorTo(TEdit* edit, std::unique_ptr<TValidator> validator) {
  if (!edit) return -2;
  edit->SetValidator(std::move(validator));
  return 0;
}

namespace {

std::string Decoded(const std::string& text) { return DecodeSpecialChars(TKadroContents(text), true).Narrow(); }

std::string DateSet(const TDatePicture* picture) {
  const std::string& p = picture->Text;
  if (p.find('/') != std::string::npos) return "0-9/";
  if (p.find('.') != std::string::npos) return "0-9.";
  return "0-9-";
}

// The designators written between "{" and "}", split at the first ",": at most 4 characters each.
void Designators(const std::string& picture, std::string& am, std::string& pm) {
  const size_t open = picture.find('{'), close = picture.find('}');
  if (open == std::string::npos || close == std::string::npos || close < open) return;
  const std::string inner = picture.substr(open + 1, close - open - 1);
  const size_t comma = inner.find(',');
  if (comma == std::string::npos) return;
  am = std::string(kadro::platform::CutUtf8(inner.substr(0, comma), 4));
  pm = std::string(kadro::platform::CutUtf8(inner.substr(comma + 1), 4));
}

std::string TimeSet(const TTimePicture* picture) {
  std::string am, pm;
  Designators(picture->Text, am, pm);
  std::string set = "0-9:";
  // The blank between the time and its designator has to be typed too.
  if (!am.empty() || !pm.empty()) set += " ";
  // A "-" among the designator characters would read as a range; it goes last, where it stands
  // for itself.
  bool dash = false;
  for (char c : am + pm) {
    if (c == '-') dash = true;
    else set += c;
  }
  return dash ? set + "-" : set;
}

}  // namespace

void TKadroFilterValidator::Error(TWindow* owner) { ReportError(owner, Msg::ValueNotValidVariable); }

bool TKadroFilterValidator::IsValidInput(std::string& text, bool suppressFill) {
  std::string decoded = Decoded(text);
  return TFilterValidator::IsValidInput(decoded, suppressFill);
}

bool TKadroFilterValidator::IsValid(const std::string& text) {
  const std::string decoded = Decoded(text);
  return TFilterValidator::IsValid(decoded) && (!printable_ || printable_(decoded));
}

TDateValidator::TDateValidator(TDatePicture* picture) : TFilterValidator(DateSet(picture)), picture_(picture) {}

void TDateValidator::Error(TWindow* owner) { ReportError(owner, Msg::DateNotValid); }

bool TDateValidator::IsValid(const std::string& text) {
  return TFilterValidator::IsValid(text) && picture_->IsValid(TKadroContents(text));
}

TTimeValidator::TTimeValidator(TTimePicture* picture) : TFilterValidator(TimeSet(picture)), picture_(picture) {
  Designators(picture->Text, am_, pm_);
}

void TTimeValidator::Error(TWindow* owner) { ReportError(owner, Msg::TimeNotValid); }

bool TTimeValidator::IsValid(const std::string& text) {
  const size_t blank = text.find(' ');
  const bool first = DesignatorFirst(picture_->Text) && blank != std::string::npos;
  const std::string time = first ? text.substr(blank + 1, 19) : text.substr(0, std::min<size_t>(blank, 19));
  if (!TFilterValidator::IsValid(time)) return false;
  // The other part must be one of the picture's designators: anything else would be read as
  // the afternoon and printed as something the user did not type.
  if (blank != std::string::npos) {
    const std::string designator = first ? text.substr(0, blank) : text.substr(blank + 1);
    if (!designator.empty() && !kadro::platform::EqualsNoCase(designator, am_) &&
        !kadro::platform::EqualsNoCase(designator, pm_))
      return false;
  }
  return picture_->IsValid(TKadroContents(text));
}
