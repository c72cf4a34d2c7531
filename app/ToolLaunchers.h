// The outside programs the application's tool commands start: the desktop's printer settings,
// the label converter and the font downloader. Each is started with an argument vector.
#pragma once

#include <string>

// The printer settings of the desktop: "system-config-printer" when it is installed, else the
// print system's administration page in the web browser. True when something was started.
bool StartPrinterSettings();

// The label converter beside the program ("tagconv5"); the command is enabled only when that
// file is there.
std::string LabelConverterPath();
bool CanStartLabelConverter();
bool StartLabelConverter();

// The font downloader's registration: the folder ("AppDir") in this machine key.
inline constexpr const char* FontDownloaderKey = "SOFTWARE\\OrvekTechnologies\\Tessaly Font Downloader\\1.0\\Folders";
inline constexpr const char* FontDownloaderProgram = "QBDownloader2";
// Command 31890 starts the font downloader; the other ids of its range do nothing. Without the
// registration (key, value, or an empty folder) nothing happens; a registered folder without
// the program is reported as 32540 with "Path=" and the program's path.
void RunFontDownloaderCommand(int command);

// The stock-management window (command 705): binds and initialises the stock server on first
// need; a failed initialisation is reported and lets the client go, so the next use binds the
// server again. `clientWindow` is the MDI client's handle.
void OpenStockManagerWindow(long clientWindow);
