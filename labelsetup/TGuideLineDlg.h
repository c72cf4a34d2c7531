// The guide line dialog: the position of one guide line of the label editor and whether it runs
// horizontally or vertically. It works on the caller's record; OK (1) and Delete (106) both take
// the edited values back into it.
//
// RunNewGuideLine and RunEditGuideLine are what the label view's commands do with it.
#pragma once

#include "variables/TGuideLine.h"
#include "platform/core/WinTypes.h"
#include "platform/utility/THelpDialog.h"

class TLabel;
class TRadioButton;
class TUnitEdit;

class TGuideLineDlg : public THelpDialog {
 public:
  static constexpr unsigned Template = 315;
  static constexpr int PositionId = 102;
  static constexpr int VerticalId = 103;
  static constexpr int HorizontalId = 104;
  static constexpr int DeleteId = 106;

  TGuideLineDlg(TWindow* parent, unsigned resId, TGuideLine& line, TModule* module = nullptr);

  bool CanClose() override;
  TUnitEdit* PositionEdit() const { return position_; }
  TRadioButton* VerticalButton() const { return vertical_; }
  TRadioButton* HorizontalButton() const { return horizontal_; }

 protected:
  void SetupWindow() override;

 private:
  void CmDelete() { CloseWindow(DeleteId); }

  TGuideLine& line_;
  TUnitEdit* position_;
  TRadioButton* vertical_;
  TRadioButton* horizontal_;

  DECLARE_RESPONSE_TABLE(TGuideLineDlg);
};

// The command for a new guide line: the dialog on a fresh record; on OK the line is added to
// the label. Answers the dialog's result.
int RunNewGuideLine(TWindow* parent, TLabel& label, TModule* module = nullptr);
// The properties of the guide line at a logical point of the label: on OK the edited line
// replaces it, on Delete it is removed (what was typed is then dropped). Answers the dialog's
// result, 0 when no guide line lies there.
int RunEditGuideLine(TWindow* parent, TLabel& label, POINT point, TModule* module = nullptr);
