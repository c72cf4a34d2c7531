// Tells the locale module which language the keyboard layout in use types, as the display knows
// it (the XKB layout of the active group on an X display).
#pragma once

namespace kadro::platform {

// Installs the query on the default display; does nothing on a display that cannot tell.
void InstallKeyboardLayoutQuery();

}  // namespace kadro::platform
