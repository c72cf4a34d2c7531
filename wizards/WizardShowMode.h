// The show mode of a wizard lives in the preference WizardUsage, one bit per wizard
// (TDeskTop::WizardText, ...): a set bit shows the wizard page by page, a clear one as one
// dialog. The wizards call these two from their set-up and from CBShowModeClicked.
#pragma once

class TWizzard;

// Before the wizard is shown: its dialog mode from its bit.
void ApplyWizardShowMode(TWizzard& wizard, int bit);
// After its show-mode box was clicked: the bit follows the box (checked = page by page) and the
// preferences are saved.
void StoreWizardShowMode(const TWizzard& wizard, int bit);
