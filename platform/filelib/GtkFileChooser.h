// The desktop's file chooser for the file library's dialogs, used when windows are on a display.
#pragma once

#include "platform/core/WinTypes.h"

namespace kadro::platform::filelib {

class TFileChooser;

// Runs a GtkFileChooserDialog with the chooser's filters, folder and name; fills the chooser's
// answer and answers IDOK, else IDCANCEL.
int RunGtkFileChooser(TFileChooser& chooser, HWND owner);

}  // namespace kadro::platform::filelib
