/*
 * Passes a dialog's Help command to one handler shared by all dialogs. Until a handler is set the
 * command does nothing. A dialog whose topic is 0 is reported by its resource id instead.
 */
#include "platform/utility/THelpDialog.h"


DEFINE_RESPONSE_TABLE1(THelpDialog, TDialog)
  EV_COMMAND(IDHELP, CmHelp),
END_RESPONSE_TABLE;

namespace {

// A function-local static is built on first use, so a handler can be set even during static
// initialisation elsewhere.
THelpDialog::THelpHandler& Handler() {
  static THelpDialog::THelpHandler handler;
  return handler;
}

}  // namespace

void THelpDialog::SetHelpHandler(THelpHandler handler) { Handler() = std::move(handler); }

const THelpDialog::THelpHandler& THelpDialog::GetHelpHandler() { return Handler(); }

void THelpDialog::CmHelp() {
  if (!Handler()) return;
  const unsigned topic = GetHelpTopic();
  Handler()(topic != 0 ? topic : GetResId());
}

