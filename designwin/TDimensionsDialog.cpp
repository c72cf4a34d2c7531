/*
 * Builds a child panel of unit and number edits and fills it from a label's settings. Refresh
 * copies the settings into the static Transfer record, converts them there and hands them to the
 * edits by control id; SetupWindow runs it once the base class has set the window up. SetLabel
 * only stores the pointer, so an open panel shows the new label after the next Refresh.
 */
#include "designwin/TDimensionsDialog.h"

#include "label/TLabel.h"
#include "platform/utility/TNumEdit.h"
#include "platform/utility/TUnitEdit.h"

TDimensionsDialog::TTransfer TDimensionsDialog::Transfer;

TDimensionsDialog::TDimensionsDialog(TWindow* parent, unsigned resId, TModule* module)
    : THelpDialog(parent, resId, module) {
  Attr.Style = WS_CHILD;
  // Display only: the edits show the record and take no input.
  for (int id : {107, 108, 111, 109, 123}) new TUnitEdit(this, id);
  new TNumEdit(this, 114);
  for (int id : {112, 110, 124}) new TUnitEdit(this, id);
  new TNumEdit(this, 115);
}

void TDimensionsDialog::SetLabel(TLabel* label) { Label = label; }

void TDimensionsDialog::SetupWindow() {
  THelpDialog::SetupWindow();
  Refresh();
}

void TDimensionsDialog::Refresh() {
  if (Label == nullptr) return;
  TLabelSettings& s = Label->GetSettings();
  TTransfer& t = Transfer;
  t.LabelHeight = s.ULabelSizeY;
  t.LabelWidth = s.ULabelSizeX;
  t.GapX = s.UGapX;
  t.OffsetX = s.ULabelOffsetX;
  t.RadiusX = s.URadiusX;
  t.WebX = s.WebX;
  t.GapY = s.UGapY;
  t.OffsetY = s.ULabelOffsetY;
  t.RadiusY = s.URadiusY;
  t.WebY = s.WebY;
  Unit = Label->GetUnit();
  // WebX and WebY are plain counts and stay out of the conversion.
  for (TUnit* u : {&t.LabelHeight, &t.LabelWidth, &t.GapX, &t.OffsetX, &t.RadiusX, &t.GapY, &t.OffsetY, &t.RadiusY})
    u->ConvertTo(Unit);
  const std::pair<int, const TUnit*> units[] = {{107, &t.LabelHeight}, {108, &t.LabelWidth}, {111, &t.GapX},
                                                {109, &t.OffsetX},     {123, &t.RadiusX},    {112, &t.GapY},
                                                {110, &t.OffsetY},     {124, &t.RadiusY}};
  // An id whose control is absent or of another class is skipped, and the remaining edits are
  // still filled.
  for (const auto& [id, u] : units)
    if (auto* edit = dynamic_cast<TUnitEdit*>(ChildWithId(id))) {
      edit->SetUnit(*u);
      edit->ConvertTo(Unit);
    }
  if (auto* edit = dynamic_cast<TNumEdit*>(ChildWithId(114))) edit->SetNumber(t.WebX);
  if (auto* edit = dynamic_cast<TNumEdit*>(ChildWithId(115))) edit->SetNumber(t.WebY);
}
