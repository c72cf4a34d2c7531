#include "platform/print/PrinterPropertiesDialog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/framework/TControl.h"
#include "platform/framework/TDialog.h"
#include "platform/framework/Messages.h"
#include "platform/framework/TModule.h"

namespace kadro::platform {

namespace {

// Paper sizes travel in tenths of a millimetre in a 16-bit field.
constexpr int kLargestTenths = 32767;

std::string Millimetres(int16_t tenths) {
  if (tenths <= 0) return std::string();
  char text[16];
  if (tenths % 10 == 0)
    std::snprintf(text, sizeof text, "%d", tenths / 10);
  else
    std::snprintf(text, sizeof text, "%d.%d", tenths / 10, tenths % 10);
  return text;
}

// Tenths of a millimetre from a typed size; 0 for an empty text, -1 for one that is no size.
int Tenths(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return 0;
  std::string number = text.substr(first, text.find_last_not_of(' ') - first + 1);
  for (char& c : number)
    if (c == ',') c = '.';
  char* end = nullptr;
  const double mm = std::strtod(number.c_str(), &end);
  if (end == number.c_str() || *end != '\0' || !std::isfinite(mm)) return -1;
  const long tenths = std::lround(mm * 10);
  return tenths >= 1 && tenths <= kLargestTenths ? static_cast<int>(tenths) : -1;
}

class PrinterPropertiesDialog : public TDialog {
 public:
  static constexpr int IdName = 101, IdPortrait = 102, IdLandscape = 103, IdWidth = 104, IdLength = 105;

  PrinterPropertiesDialog(TModule* module, TWindow* parent, const std::string& printerName, DEVMODE& devMode)
      : TDialog(parent, PrinterPropertiesTemplate, module), name_(printerName), devMode_(devMode) {
    SetCaption("Properties of " + printerName);
    nameText_ = new TStatic(this, IdName);
    portrait_ = new TRadioButton(this, IdPortrait);
    landscape_ = new TRadioButton(this, IdLandscape);
    width_ = new TEdit(this, IdWidth);
    length_ = new TEdit(this, IdLength);
  }

  bool CanClose() override {
    if (!TDialog::CanClose()) return false;
    const int width = Tenths(width_->GetText()), length = Tenths(length_->GetText());
    // A size that is none keeps the dialog open on its edit.
    if (width < 0) {
      width_->SetFocus();
      return false;
    }
    if (length < 0) {
      length_->SetFocus();
      return false;
    }
    // Only what the user changed is written: an OK that changes nothing leaves the settings
    // byte for byte as they were.
    const int16_t orientation = landscape_->GetCheck() == BF_CHECKED ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    if (orientation != (devMode_.dmOrientation() == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT))
      devMode_.SetOrientation(orientation);
    if (width > 0 && width != devMode_.dmPaperWidth()) devMode_.SetPaperWidth(static_cast<int16_t>(width));
    if (length > 0 && length != devMode_.dmPaperLength()) devMode_.SetPaperLength(static_cast<int16_t>(length));
    return true;
  }

 protected:
  void SetupWindow() override {
    TDialog::SetupWindow();
    nameText_->SetText(name_);
    const bool landscape = devMode_.dmOrientation() == DMORIENT_LANDSCAPE;
    portrait_->SetCheck(landscape ? BF_UNCHECKED : BF_CHECKED);
    landscape_->SetCheck(landscape ? BF_CHECKED : BF_UNCHECKED);
    width_->SetText(Millimetres(devMode_.dmPaperWidth()));
    length_->SetText(Millimetres(devMode_.dmPaperLength()));
  }

 private:
  std::string name_;
  DEVMODE& devMode_;
  TStatic* nameText_;
  TRadioButton *portrait_, *landscape_;
  TEdit *width_, *length_;
};

}  // namespace

int ShowPrinterProperties(TModule* module, TWindow* parent, const std::string& printerName, DEVMODE& devMode) {
  // The dialog edits a copy, so that Cancel or a refused OK leaves the caller's settings whole.
  DEVMODE edited = devMode;
  PrinterPropertiesDialog dialog(module, parent, printerName, edited);
  const int answer = dialog.Execute();
  if (answer == IDOK) devMode = edited;
  return answer;
}

}  // namespace kadro::platform
