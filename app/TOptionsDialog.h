// The program's options: the folders it starts its file choosers in, the unit of new labels, and
// the switches of fonts, printing and start-up. OK checks the folders, takes the values into the
// preferences and saves them.
#pragma once

#include "platform/framework/TControl.h"
#include "platform/utility/THelpDialog.h"

#include <array>
#include <cstdint>
#include <string>

struct TOptionsDialogXfer {
  // Labels, pictures, databases, import, export.
  std::array<std::string, 5> Folders;
  TComboBoxData Unit;  // item value: the unit code
  // Print invalid objects, show code pages, show system fonts, show printer fonts, check the
  // printers at start, preview in the open dialog, save a preview with the label.
  std::array<uint16_t, 7> Switches{};
};

class TOptionsDialog : public THelpDialog {
 public:
  enum : int {
    FirstFolderId = 101,  // 101 to 105
    UnitId = 110,
    FirstSwitchId = 121,  // 121 to 127
  };
  TOptionsDialog(TWindow* parent, unsigned resId = 28, TModule* module = nullptr);
  bool CanClose() override;
  TOptionsDialogXfer Xfer;

 protected:
  void SetupWindow() override;
};
