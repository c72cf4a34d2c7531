#include "platform/framework/MenuItemText.h"

namespace kadro::platform {

std::string KeyOfMenuItemText(const std::string& text) {
  const size_t tab = text.find('\t');
  if (tab == std::string::npos) return {};
  const std::string key = text.substr(tab + 1);
  std::string last = key;
  bool modified = false;
  for (const char* mod : {"Ctrl+", "Shift+", "Alt+"})
    for (size_t at = last.find(mod); at == 0; at = last.find(mod)) {
      last = last.substr(std::string(mod).size());
      modified = true;
    }
  if (last.empty()) return {};
  // A plain word is a key only where the menus name one: a function key, a key of the number
  // pad or the few named keys the accelerators use.
  const bool function = last.size() >= 2 && last[0] == 'F' &&
                        last.find_first_not_of("0123456789", 1) == std::string::npos;
  const bool named = last == "Delete" || last == "Insert" || last == "Home" || last == "End" ||
                     last == "Backspace" || last.rfind("KP_", 0) == 0;
  return modified || last.size() == 1 || function || named ? key : std::string();
}

}  // namespace kadro::platform
