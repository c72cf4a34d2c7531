#include "designwin/TExBarEnabler.h"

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
