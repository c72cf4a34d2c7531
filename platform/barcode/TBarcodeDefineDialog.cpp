#include "platform/barcode/TBarcodeDefineDialog.h"

#include <cstdlib>
#include <string>

#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TBarcodeData.h"
#include "platform/framework/Messages.h"

namespace bc = kadro::platform::barcode;

struct TBarcodeDefineDialog::State {
  TBarcodeData data;
};

namespace {

// A positive whole number of dots, or -1 for anything else.
long DefineDots(const std::string& text) {
  if (text.empty()) return -1;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  return (end && *end == 0 && v > 0 && v <= 10000) ? v : -1;
}

}  // namespace

TBarcodeDefineDialog::TBarcodeDefineDialog(TWindow* parent, const TBarcodeData& data, [[maybe_unused]] int unit,
                                           int preference)
    : TDialog(parent, ResId), state_(new State{data}), preference_(preference) {
  types_ = new TListBox(this, TypeId);
  module_ = new TEdit(this, ModuleId);
  height_ = new TEdit(this, HeightId);
  textNone_ = new TRadioButton(this, TextNoneId);
  textBelow_ = new TRadioButton(this, TextBelowId);
  textAbove_ = new TRadioButton(this, TextAboveId);
  rotation_ = new TListBox(this, RotationId);
  separate_ = new TCheckBox(this, SeparateTextId);
}

TBarcodeDefineDialog::~TBarcodeDefineDialog() { delete state_; }

const TBarcodeData& TBarcodeDefineDialog::Result() const { return state_->data; }

TRadioButton* TBarcodeDefineDialog::TextRadio(int position) const {
  switch (position) {
    case BarTextNone: return textNone_;
    case BarTextAbove: return textAbove_;
    default: return textBelow_;
  }
}

void TBarcodeDefineDialog::SetupWindow() {
  TDialog::SetupWindow();
  const TBarcodeData& d = state_->data;
  types_->ClearList();
  for (const bc::BarcodeType& t : bc::AllTypes()) {
    const int at = types_->AddString(t.name);
    types_->SetItemData(at, static_cast<uint32_t>(t.id));
    if (t.id == d.Type) types_->SetSelIndex(at);
  }
  module_->SetText(std::to_string(d.ModuleWidth));
  height_->SetText(std::to_string(d.BarHeight));
  TextRadio(d.TextPosition)->Check();
  rotation_->ClearList();
  for (const char* r : {"0", "90", "180", "270"}) rotation_->AddString(r);
  rotation_->SetSelIndex(d.Rotation % 4);
  separate_->SetCheck(d.SeparateText ? BF_CHECKED : BF_UNCHECKED);
}

bool TBarcodeDefineDialog::CanClose() {
  const int sel = types_->GetSelIndex();
  const bc::BarcodeType* type = sel < 0 ? nullptr : bc::FindType(static_cast<int32_t>(types_->GetItemData(sel)));
  const long module = DefineDots(module_->GetText());
  const bool linear = type && type->shape == bc::SymbolShape::Linear;
  const long height = linear ? DefineDots(height_->GetText()) : 0;
  // Every value must make sense before anything is taken.
  if (!type || module < 0 || height < 0) return false;
  TBarcodeData& d = state_->data;
  if (type->id != d.Type) {
    d.Type = type->id;
    d.TypeName = type->name;
    d.FormatID = type->formatId;
    d.MultiLine = type->multiLine;
    d.PrinterValueAllowed = type->printerValue;
  }
  d.ModuleWidth = static_cast<int32_t>(module);
  d.BarHeight = static_cast<int32_t>(height);
  d.TextPosition = textNone_->GetCheck() == BF_CHECKED    ? BarTextNone
                   : textAbove_->GetCheck() == BF_CHECKED ? BarTextAbove
                                                          : BarTextBelow;
  d.Rotation = static_cast<uint8_t>(std::max(0, rotation_->GetSelIndex()));
  d.SeparateText = separate_->GetCheck() == BF_CHECKED;
  return true;
}
