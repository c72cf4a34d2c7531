/*
 * Finds the locale of the active keyboard layout from the XKB state and symbols name, and
 * registers that lookup with the locale module.
 */
#include "platform/framework/gtk/KeyboardLayoutQuery.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <X11/XKBlib.h>

#include <string>

#include "platform/core/Locale.h"

namespace kadro::platform {

namespace {

// The language of the layout the user types with now; "" when the display cannot tell.
std::string CurrentLayoutLocale() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return "";
  Display* x = gdk_x11_display_get_xdisplay(display);
  XkbStateRec state{};
  if (XkbGetState(x, XkbUseCoreKbd, &state) != Success) return "";
  XkbDescPtr keyboard = XkbAllocKeyboard();
  if (keyboard == nullptr) return "";
  std::string locale;
  // The new description holds no names yet, so they are fetched before symbols is read.
  if (XkbGetNames(x, XkbSymbolsNameMask, keyboard) == Success && keyboard->names != nullptr &&
      keyboard->names->symbols != None) {
    if (char* symbols = XGetAtomName(x, keyboard->names->symbols)) {
      // The group counts from 0, while a symbols name such as pc+us+ru:2 numbers its groups from
      // 1.
      locale = LocaleOfKeyboardLayout(symbols, state.group);
      XFree(symbols);
    }
  }
  // True frees the description itself together with its names.
  XkbFreeKeyboard(keyboard, 0, True);
  return locale;
}

}  // namespace

void InstallKeyboardLayoutQuery() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
  SetKeyboardLayoutLocaleQuery(CurrentLayoutLocale);
}

}  // namespace kadro::platform
