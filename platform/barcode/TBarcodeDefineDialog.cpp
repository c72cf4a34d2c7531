/*
 * Lets the user edit a private copy of a barcode description, which Result hands back. SetupWindow
 * fills the controls from the copy, and CanClose checks them and writes them back in one go. The
 * font is the exception: FontClicked changes the copy as soon as a font is chosen. The type list
 * can be refilled in another order at any time, so a type is identified by the number stored with
 * its entry and not by its place in the list.
 */
#include "platform/barcode/TBarcodeDefineDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TBarcodeData.h"
#include "platform/framework/Messages.h"
#include "platform/framework/TControl.h"

namespace bc = kadro::platform::barcode;

// Owned by the dialog and deleted with it, so the reference from Result is valid only while the
// dialog lives.
struct TBarcodeDefineDialog::State {
  TBarcodeData data;
};

namespace {

// A positive whole number of dots, or -1 for anything else.
long DefineDots(const std::string& text) {
  if (text.empty()) return -1;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // The whole text must be the number: "12" gives 12, while "12a", "0" and "10001" give -1. A
  // number too big for strtol comes back as the largest or smallest long and fails the range check
  // as well.
  return (end && *end == 0 && v > 0 && v <= 10000) ? v : -1;
}

// The readable line's height is kept in printer dots; a font selection speaks in points.
int32_t DefineDpi(const TBarcodeData& d) { return d.DeviceDpi > 0 ? d.DeviceDpi : 300; }
// An inch has 72 points, so 720 tenths: 33 dots at 300 dpi are 79.2, rounded to 79. Below 720 dpi
// a tenth is finer than a dot, so TenthsToDots leads back to the same 33.
int32_t DotsToTenths(int32_t dots, int32_t dpi) { return static_cast<int32_t>(std::lround(dots * 720.0 / dpi)); }
int32_t TenthsToDots(int32_t tenths, int32_t dpi) {
  // At least one dot, because a height of 0 means the engine's own size: one tenth at 300 dpi is
  // 0.42 dots and would round to 0.
  return std::max<int32_t>(1, static_cast<int32_t>(std::lround(tenths * dpi / 720.0)));
}

}  // namespace

TBarcodeDefineDialog::TBarcodeDefineDialog(TWindow* parent, const TBarcodeData& data, [[maybe_unused]] int unit,
                                           int preference, TBarFontDialogCallback fontDialog)
    : TDialog(parent, ResId), state_(new State{data}), preference_(preference), fontDialog_(std::move(fontDialog)) {
  types_ = new TListBox(this, TypeId);
  module_ = new TEdit(this, ModuleId);
  height_ = new TEdit(this, HeightId);
  textNone_ = new TRadioButton(this, TextNoneId);
  textBelow_ = new TRadioButton(this, TextBelowId);
  textAbove_ = new TRadioButton(this, TextAboveId);
  rotation_ = new TListBox(this, RotationId);
  separate_ = new TCheckBox(this, SeparateTextId);
  font_ = new TButton(this, FontId);
  fontName_ = new TStatic(this, FontNameId);
  sortByName_ = new TCheckBox(this, SortByNameId);
}

TBarcodeDefineDialog::~TBarcodeDefineDialog() { delete state_; }

const TBarcodeData& TBarcodeDefineDialog::Result() const { return state_->data; }

TRadioButton* TBarcodeDefineDialog::TextRadio(int position) const {
  switch (position) {
    case BarTextNone: return textNone_;
    case BarTextAbove: return textAbove_;
    // A position with no button of its own shows as below, and CanClose then stores it as
    // BarTextBelow.
    default: return textBelow_;
  }
}

void TBarcodeDefineDialog::SetupWindow() {
  TDialog::SetupWindow();
  const TBarcodeData& d = state_->data;
  sortByName_->SetCheck((preference_ & PreferSortByName) ? BF_CHECKED : BF_UNCHECKED);
  FillTypes();
  module_->SetText(std::to_string(d.ModuleWidth));
  height_->SetText(std::to_string(d.BarHeight));
  TextRadio(d.TextPosition)->Check();
  rotation_->ClearList();
  // The order matters: the index is the number of quarter turns, so entry 3 is 270 degrees, and
  // CanClose stores the index as it is.
  for (const char* r : {"0", "90", "180", "270"}) rotation_->AddString(r);
  rotation_->SetSelIndex(d.Rotation % 4);
  separate_->SetCheck(d.SeparateText ? BF_CHECKED : BF_UNCHECKED);
  // Without a font selection to call, the button is disabled; FontClicked checks for the same
  // case.
  font_->EnableWindow(static_cast<bool>(fontDialog_));
  ShowFont();
}

// The engine's types, in its order or by name; the chosen one stays chosen.
void TBarcodeDefineDialog::FillTypes() {
  // Read before the list is cleared, since the user's choice lives only in the list until
  // CanClose. With nothing selected, as on the first filling, the description's own type is used.
  const int sel = types_->GetSelIndex();
  const int32_t chosen = sel >= 0 ? static_cast<int32_t>(types_->GetItemData(sel)) : state_->data.Type;
  std::vector<const bc::BarcodeType*> types;
  for (const bc::BarcodeType& t : bc::AllTypes()) types.push_back(&t);
  // The sort compares bytes, so capitals come before small letters, and types of equal name keep
  // the engine's order.
  if (preference_ & PreferSortByName)
    std::stable_sort(types.begin(), types.end(),
                     [](const bc::BarcodeType* a, const bc::BarcodeType* b) { return std::string(a->name) < b->name; });
  types_->ClearList();
  for (const bc::BarcodeType* t : types) {
    const int at = types_->AddString(t->name);
    types_->SetItemData(at, static_cast<uint32_t>(t->id));
    if (t->id == chosen) types_->SetSelIndex(at);
  }
}

void TBarcodeDefineDialog::ShowFont() {
  const TBarcodeData& d = state_->data;
  // The font's own height wins, then TextSizeY. If both are 0 there is no size to show and the
  // face stands alone. With 33 dots at 300 dpi the label ends in "7.9 pt".
  const int32_t dots = d.TextFont.Height > 0 ? d.TextFont.Height : d.TextSizeY;
  char text[160];
  if (dots > 0)
    std::snprintf(text, sizeof text, "%s %.1f pt", d.TextFont.Face.c_str(), DotsToTenths(dots, DefineDpi(d)) / 10.0);
  else
    std::snprintf(text, sizeof text, "%s", d.TextFont.Face.c_str());
  fontName_->SetText(text);
}

void TBarcodeDefineDialog::FontClicked() {
  if (!fontDialog_) return;
  TBarcodeData& d = state_->data;
  const int32_t dpi = DefineDpi(d);
  TBarFontChoice choice;
  choice.Face = d.TextFont.Face;
  const int32_t dots = d.TextFont.Height > 0 ? d.TextFont.Height : d.TextSizeY;
  // With no size known, the choice keeps its default of 80 tenths, 8 points.
  if (dots > 0) choice.PointSize = DotsToTenths(dots, dpi);
  choice.Weight = d.TextFont.Weight;
  choice.Italic = d.TextFont.Italic;
  // A cancelled selection, an empty face or a size of 0 or less leaves the description untouched.
  if (!fontDialog_(this, choice) || choice.Face.empty() || choice.PointSize <= 0) return;
  d.TextFont.Face = choice.Face;
  d.TextFont.Weight = choice.Weight;
  d.TextFont.Italic = choice.Italic;
  d.TextFont.Height = TenthsToDots(choice.PointSize, dpi);
  // The line is laid out, and printed as a text of its own, at the font's size.
  d.TextSizeY = d.TextFont.Height;
  d.TextSizeX = 0;  // the face's natural width
  ShowFont();
}

void TBarcodeDefineDialog::EvCommand(UINT id, HWND control, UINT notifyCode) {
  if (id == FontId) {
    FontClicked();
    return;
  }
  if (id == SortByNameId) {
    // The base handler runs first, and the box's state is read after it. Only the sort bit of
    // preference_ changes; the other bits stay.
    TDialog::EvCommand(id, control, notifyCode);
    preference_ = sortByName_->GetCheck() == BF_CHECKED ? (preference_ | PreferSortByName)
                                                        : (preference_ & ~PreferSortByName);
    FillTypes();
    return;
  }
  TDialog::EvCommand(id, control, notifyCode);
}

bool TBarcodeDefineDialog::CanClose() {
  const int sel = types_->GetSelIndex();
  // No selection and a number the engine does not know both end as null, which keeps the dialog
  // open.
  const bc::BarcodeType* type = sel < 0 ? nullptr : bc::FindType(static_cast<int32_t>(types_->GetItemData(sel)));
  const long module = DefineDots(module_->GetText());
  const bool linear = type && type->shape == bc::SymbolShape::Linear;
  // The height field counts only for linear types. For the others its text is ignored, even if it
  // is no number, and BarHeight is stored as 0.
  const long height = linear ? DefineDots(height_->GetText()) : 0;
  // Every value must make sense before anything is taken.
  if (!type || module < 0 || height < 0) return false;
  TBarcodeData& d = state_->data;
  // Only a change of type brings in the new type's format, length and flags. With the same type
  // the description keeps its own values, which may differ from the type's defaults.
  if (type->id != d.Type) {
    d.Type = type->id;
    d.TypeName = type->name;
    d.FormatID = type->formatId;
    const bc::TypeLength length = bc::LengthOf(*type);
    d.Length = length.length;
    d.FixedLength = length.fixed;
    d.MultiLine = type->multiLine;
    d.PrinterValueAllowed = type->printerValue;
  }
  d.ModuleWidth = static_cast<int32_t>(module);
  d.BarHeight = static_cast<int32_t>(height);
  d.TextPosition = textNone_->GetCheck() == BF_CHECKED    ? BarTextNone
                   : textAbove_->GetCheck() == BF_CHECKED ? BarTextAbove
                                                          : BarTextBelow;
  // A list without a selection gives a negative index, which is taken as no rotation.
  d.Rotation = static_cast<uint8_t>(std::max(0, rotation_->GetSelIndex()));
  d.SeparateText = separate_->GetCheck() == BF_CHECKED;
  return true;
}
