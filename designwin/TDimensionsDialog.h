// The read-only panel of a label window that shows the label's size, offsets, gaps, labels
// across and down and corner radii in the label's unit (shown in the sheet-layout mode).
#pragma once

#include "platform/utility/THelpDialog.h"
#include "platform/utility/TUnit.h"

class TLabel;

class TDimensionsDialog : public THelpDialog {
 public:
  // The values the panel shows, in control order (ids 107, 108, 111, 109, 123, 114, 112, 110,
  // 124, 115); one record shared by all panels, rewritten on every refresh.
  struct TTransfer {
    TUnit LabelHeight, LabelWidth, GapX, OffsetX, RadiusX;
    int WebX = 0;
    TUnit GapY, OffsetY, RadiusY;
    int WebY = 0;
  };
  static TTransfer Transfer;

  TDimensionsDialog(TWindow* parent, unsigned resId = 12, TModule* module = nullptr);

  void SetLabel(TLabel* label);
  TLabel* GetLabel() const { return Label; }
  int GetUnit() const { return Unit; }
  // Copies the label's settings into the record, converted to the label's unit; nothing
  // without a label.
  void Refresh();
  bool IdleAction(long) { return false; }

 protected:
  void SetupWindow() override;

 private:
  TLabel* Label = nullptr;
  int Unit = 0;
};
