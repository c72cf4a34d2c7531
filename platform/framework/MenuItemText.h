// What a menu item's text says after its tab.
#pragma once

#include <string>

namespace kadro::platform {

// The key an item's text names after its tab ("Ctrl+S", "F1", "Delete", "KP_Add"), shown at the
// item's right; empty when the text there describes the item instead (a special character's
// "Start of Heading", or "Cancel", which is no key of this program's menus).
std::string KeyOfMenuItemText(const std::string& text);

}  // namespace kadro::platform
