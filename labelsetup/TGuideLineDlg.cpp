/*
 * Asks for a guide line's position and direction and carries the answer into the label. Both entry
 * functions run the dialog on a local line, which CanClose fills from the controls. The label
 * changes only after Execute returns: OK adds or overwrites a line, DeleteId removes one, and
 * other results leave it alone.
 */
#include "labelsetup/TGuideLineDlg.h"

#include "label/TLabel.h"
#include "platform/framework/Messages.h"
#include "platform/utility/TUnitEdit.h"

DEFINE_RESPONSE_TABLE1(TGuideLineDlg, THelpDialog)
EV_COMMAND(TGuideLineDlg::DeleteId, CmDelete),
END_RESPONSE_TABLE;

TGuideLineDlg::TGuideLineDlg(TWindow* parent, unsigned resId, TGuideLine& line, TModule* module)
    : THelpDialog(parent, resId, module), line_(line) {
  position_ = new TUnitEdit(this, PositionId);
  vertical_ = new TRadioButton(this, VerticalId);
  horizontal_ = new TRadioButton(this, HorizontalId);
}

void TGuideLineDlg::SetupWindow() {
  THelpDialog::SetupWindow();
  position_->SetUnit(line_.Position);
  vertical_->SetCheck(line_.Horizontal ? BF_UNCHECKED : BF_CHECKED);
  horizontal_->SetCheck(line_.Horizontal ? BF_CHECKED : BF_UNCHECKED);
}

// Writes nothing to the line while the base class refuses to close. Position keeps the entered
// length with its unit, while x and y are derived from it: a horizontal line at 2500 gets x = 0, y
// = 2500.
bool TGuideLineDlg::CanClose() {
  if (!THelpDialog::CanClose()) return false;
  line_.Position = position_->GetUnit();
  line_.Horizontal = horizontal_->GetCheck() == BF_CHECKED;
  const auto at = static_cast<int32_t>(line_.Position.GetIntValue());
  line_.x = line_.Horizontal ? 0 : at;
  line_.y = line_.Horizontal ? at : 0;
  return true;
}

int RunNewGuideLine(TWindow* parent, TLabel& label, TModule* module) {
  TGuideLine line;
  TGuideLineDlg dialog(parent, TGuideLineDlg::Template, line, module);
  const int result = dialog.Execute();
  if (result == IDOK) label.AddGuideLine(line.Horizontal, POINT{line.Horizontal ? 0 : line.x, line.Horizontal ? line.y : 0});
  return result;
}

int RunEditGuideLine(TWindow* parent, TLabel& label, POINT point, TModule* module) {
  const int index = label.FindGuideLineNear(point, false, false, false);
  // With no guide line near the point, the caller gets 0 and no dialog opens.
  if (index < 0) return 0;
  // The dialog edits a copy: Delete must not leave what was typed behind.
  TGuideLine line = label.Settings.GuideLines[static_cast<size_t>(index)];
  TGuideLineDlg dialog(parent, TGuideLineDlg::Template, line, module);
  const int result = dialog.Execute();
  if (result == IDOK)
    label.Settings.GuideLines[static_cast<size_t>(index)] = line;
  else if (result == TGuideLineDlg::DeleteId)
    label.DeleteGuideLineAt(point);
  return result;
}
