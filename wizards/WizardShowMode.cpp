/*
 * Carries a wizard's bit of the shared DeskTop.WizardUsage into its dialog mode and back from its
 * box.
 */
#include "wizards/WizardShowMode.h"

#include "platform/framework/Messages.h"
#include "platform/utility/TWizzard.h"
#include "services/TDeskTop.h"

// WizardUsage 5 with bit 2 gives 0, so dialog mode is on.
void ApplyWizardShowMode(TWizzard& wizard, int bit) { wizard.SetDialogMode((DeskTop.WizardUsage & bit) == 0); }

void StoreWizardShowMode(const TWizzard& wizard, int bit) {
  // Any state other than BF_CHECKED clears the bit.
  if (wizard.ShowModeBox()->GetCheck() == BF_CHECKED)
    DeskTop.WizardUsage |= bit;
  else
    DeskTop.WizardUsage &= ~bit;
  DeskTop.Save(false);
}
