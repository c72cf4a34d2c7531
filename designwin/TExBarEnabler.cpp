/*
 * Turns the answers of command routing into toolbar button states. RunButtonPass sends one enabler
 * per record through the window, and Enable and SetCheck mark the record only when the answer
 * differs; without a record they update the library at once.
 */
#include "designwin/TExBarEnabler.h"

#include "platform/framework/TWindow.h"

namespace tb = kadro::platform::toolbars;

void TExBarEnabler::Enable(bool on) {
  TCommandEnabler::Enable(on);
  if (Record == nullptr) {
    tb::KBarsUpdateButtonState(static_cast<int>(Id), on, Checked);
    return;
  }
  if (Record->enabled != static_cast<int32_t>(on)) {
    Record->enabled = on;
    Record->changed = 1;
  }
}

void TExBarEnabler::SetCheck(int state) {
  TCommandEnabler::SetCheck(state);
  if (Record == nullptr) {
    tb::KBarsUpdateButtonState(static_cast<int>(Id), Enabled, state);
    return;
  }
  if (Record->checked != state) {
    Record->checked = state;
    Record->changed = 1;
  }
}

void RunButtonPass(TWindow& window, std::span<kadro::platform::toolbars::ButtonState> records) {
  bool changed = false;
  for (kadro::platform::toolbars::ButtonState& record : records) {
    TExBarEnabler ce(static_cast<UINT>(record.id), &record, window.GetHandle());
    // SendMessage returns after the handlers have run, so the enabler can live on the stack and
    // its record can be read on the next line.
    window.SendMessage(WM_COMMAND_ENABLE, reinterpret_cast<WPARAM>(&ce), 0);
    changed = changed || record.changed != 0;
  }
  if (changed) kadro::platform::toolbars::KBarsUpdateButtonStates(records.data(), static_cast<int>(records.size()));
}
