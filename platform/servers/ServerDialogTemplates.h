// The dialog templates of our stand-in servers live in the language module, like the program's
// own: a server's window is laid out, and checked, as every other dialog is.
#pragma once

class TModule;

namespace kadro::platform {

// Template numbers in the language module.
inline constexpr unsigned QuickPrintTemplate = 4320;
inline constexpr unsigned RfidTagTemplate = 4321;
inline constexpr unsigned StockManagerTemplate = 4322;
// The database engine's dialogs.
inline constexpr unsigned RecordSelectTemplate = 4323;
inline constexpr unsigned FieldDefTemplate = 4324;
inline constexpr unsigned DataSourceTemplate = 4325;
// The check-digit library's tool.
inline constexpr unsigned CheckDigitTemplate = 4327;
// The toolbar library's printer removal.
inline constexpr unsigned RemovePrinterTemplate = 4328;

// Where a server's template comes from: the language module the program shows its windows in,
// through the application; a program that set none gets the English one.
TModule* ServerDialogModule(unsigned templateId);

}  // namespace kadro::platform
