// The properties of a printer as the program keeps them for a label: the orientation and the
// paper's width and length. The system's printer settings (the desktop's or the queue's own)
// are where a printer is set up further; this dialog changes only the copy it is given.
#pragma once

#include <string>

#include "platform/print/DevMode.h"

class TModule;
class TWindow;

namespace kadro::platform {

// The dialog's template in the language module.
inline constexpr unsigned PrinterPropertiesTemplate = 4326;

// Runs the dialog on `devMode` (the printer's settings for one label): IDOK with the edited
// settings in it, IDCANCEL with it untouched. A paper size of zero (the printer's own form) stays
// zero unless the user types one.
int ShowPrinterProperties(TModule* module, TWindow* parent, const std::string& printerName, DEVMODE& devMode);

}  // namespace kadro::platform
