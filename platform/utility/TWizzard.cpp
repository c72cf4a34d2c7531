#include "platform/utility/TWizzard.h"

#include "platform/framework/Messages.h"

DEFINE_RESPONSE_TABLE1(TWizzard, TDialog)
EV_CHILD_NOTIFY(TWizzard::ShowModeId, BN_CLICKED, EvShowModeClicked),
END_RESPONSE_TABLE;

TWizzard::TWizzard(TWindow* parent, const TWizzardCategory& category, const TWizzardSection& section, unsigned page,
                   unsigned resId, TModule* module, int classNumber)
    : TDialog(parent, resId, module), category_(category), section_(section), page_(page), classNumber_(classNumber) {
  showMode_ = new TCheckBox(this, ShowModeId);
}

void TWizzard::DisableCheckBoxes(bool showMode, bool) {
  if (showMode && showMode_->GetHandle()) showMode_->EnableWindow(false);
}
