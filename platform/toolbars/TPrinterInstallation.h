// The toolbar library's printer installation and removal. Printers are installed in the
// desktop's printer settings (or the printing system's own pages when the desktop has no tool
// for it); the printers this program declared itself (label printers, PDF files) and the queues
// of the printing system are listed for removal in TRemovePrinterDialog.
#pragma once

#include "platform/core/WinTypes.h"
#include "platform/framework/TDialog.h"

#include <string>
#include <vector>

class TListBox;
class TStatic;

namespace kadro::platform::toolbars {

// Starts the desktop's printer settings; false when nothing could be started.
bool StartPrinterSettings();

// Installation: starts the printer settings. With labels open (openLabels above 0) the user is
// told that those labels offer a new printer once the printer list is refreshed. 1 when the
// settings started, else 0.
long KBarsInstallPrinter(long openLabels, HWND owner);
// Removal: TRemovePrinterDialog over the printers; inUse names the printers of the open labels
// as the program lists them ("\"Dock\",\"Office\""), which are not removed. Answers the number
// of printers removed.
long KBarsUninistalPrinter(const std::string& inUse, HWND owner);

// The quoted, comma-separated names of a printer list as the program hands it over.
std::vector<std::string> SplitQuotedNames(const std::string& text);

class TRemovePrinterDialog : public TDialog {
 public:
  static constexpr int ListId = 101, RemoveId = 102, StatusId = 103, SettingsId = 104;

  TRemovePrinterDialog(TWindow* parent, std::vector<std::string> inUse);

  // The printers listed, in the list's order.
  std::vector<std::string> Printers() const;
  // What the user does: picks a printer by name (false when it is not listed) and presses Remove.
  bool Pick(const std::string& name);
  void Remove();
  std::string Status() const;
  int Removed() const { return removed_; }

 protected:
  void SetupWindow() override;
  void EvCommand(UINT id, HWND control, UINT notifyCode) override;

 private:
  void Fill();
  void ShowStatus();

  std::vector<std::string> inUse_;
  TListBox* list_ = nullptr;
  TStatic* status_ = nullptr;
  int removed_ = 0;
};

}  // namespace kadro::platform::toolbars
