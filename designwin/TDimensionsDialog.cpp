#include "designwin/TDimensionsDialog.h"

#include "label/TLabel.h"

TDimensionsDialog::TTransfer TDimensionsDialog::Transfer;

TDimensionsDialog::TDimensionsDialog(TWindow* parent, unsigned resId, TModule* module)
    : TDialog(parent, resId, module) {
  Attr.Style = WS_CHILD;
}

void TDimensionsDialog::SetLabel(TLabel* label) { Label = label; }

void TDimensionsDialog::SetupWindow() {
  TDialog::SetupWindow();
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
  for (TUnit* u : {&t.LabelHeight, &t.LabelWidth, &t.GapX, &t.OffsetX, &t.RadiusX, &t.GapY, &t.OffsetY, &t.RadiusY})
    u->ConvertTo(Unit);
}
