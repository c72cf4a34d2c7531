/*
 * Carries the program's options from the global DeskTop into the dialog's controls and back. The
 * constructor ties the controls to the members of Xfer, SetupWindow fills Xfer from DeskTop, and
 * CanClose reads the controls back, checks the folders, and only then writes DeskTop and saves it.
 * Position in the arrays links these steps: switch i is control 121 + i and kSwitches[i], and
 * folder i is control 101 + i, so a new entry must take the same place in each.
 */
#include "app/TOptionsDialog.h"

#include "app/ModuleRegistration.h"
#include "platform/core/Folders.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TDocManager.h"
#include "platform/utility/TUnit.h"
#include "services/CommandIds.h"
#include "services/MessageFormat.h"
#include "services/MessageIds.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"

namespace {

// The units a new label may take, in the list's order.
constexpr int kUnits[] = {TUnit::Cm, TUnit::Mm, TUnit::In};

// The switches of the dialog, in the order of their check boxes.
bool TDeskTop::*const kSwitches[] = {&TDeskTop::PrintInvalidElements, &TDeskTop::ShowCodepages,
                                     &TDeskTop::ShowTTFonts,          &TDeskTop::ShowPrinterFonts,
                                     &TDeskTop::PrinterCheckEnabled,  &TDeskTop::PreviewLoad,
                                     &TDeskTop::SavePreview};

// "  /home/a// " gives "/home/a". The loop stops at one character, so the root "/" survives, and
// text of blanks alone gives an empty string.
std::string TrimmedFolder(std::string folder) {
  const size_t first = folder.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  folder = folder.substr(first, folder.find_last_not_of(" \t") - first + 1);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

// The controls are handed addresses inside Xfer, so its arrays must stay where they are while the
// dialog lives. SetupWindow therefore assigns to them in place.
TOptionsDialog::TOptionsDialog(TWindow* parent, unsigned resId, TModule* module)
    : THelpDialog(parent, resId, module, Cmd::Options) {
  for (size_t i = 0; i < Xfer.Folders.size(); ++i)
    (new TEdit(this, FirstFolderId + static_cast<int>(i)))->SetTransferBuffer(&Xfer.Folders[i]);
  (new TComboBox(this, UnitId))->SetTransferBuffer(&Xfer.Unit);
  for (size_t i = 0; i < Xfer.Switches.size(); ++i)
    (new TCheckBox(this, FirstSwitchId + static_cast<int>(i)))->SetTransferBuffer(&Xfer.Switches[i]);
}

void TOptionsDialog::SetupWindow() {
  Xfer.Folders = {DeskTop.LabelsDir, DeskTop.GraphicsDir, DeskTop.DatabaseDir, DeskTop.ImportDir, DeskTop.ExportDir};
  Xfer.Unit.Clear();
  for (int unit : kUnits) {
    Xfer.Unit.AddString(TUnit::UnitName(unit), unit == DeskTop.CurrentUnit);
    // The code goes with the string added just before, so these two lines must stay together.
    // CanClose reads the unit from here and not from the shown name.
    Xfer.Unit.ItemDatas.back() = static_cast<uint32_t>(unit);
  }
  // A stored unit that is not in kUnits selects nothing above. The first entry, centimetres, is
  // then preselected, and OK stores it.
  if (Xfer.Unit.SelIndex < 0) Xfer.Unit.Select(0);
  for (size_t i = 0; i < Xfer.Switches.size(); ++i) Xfer.Switches[i] = DeskTop.*kSwitches[i] ? 1 : 0;
  THelpDialog::SetupWindow();
}

// Every folder is checked before the first write to DeskTop, so a refused OK leaves the
// preferences as they were.
bool TOptionsDialog::CanClose() {
  if (!THelpDialog::CanClose()) return false;
  TransferData(TTransferDirection::Get);
  std::array<std::string, 5> folders;
  for (size_t i = 0; i < folders.size(); ++i) {
    folders[i] = TrimmedFolder(Xfer.Folders[i]);
    // Left empty, the other folders are the labels folder; an empty labels folder leaves the
    // file choosers where the desktop opens them.
    if (folders[i].empty() && i > 0) folders[i] = folders[0];
    // A folder can be empty here only when the labels folder is empty too, and it then passes
    // without a check.
    if (!folders[i].empty() && !kadro::platform::DirExists(folders[i])) {
      kadro::platform::MessageBox(GetHandle(), FormatMessageText(LoadResString(Msg::FolderNotFound), {folders[i]}),
                                  GetCaption(), MB_OK | MB_ICONEXCLAMATION);
      if (TWindow* edit = ChildWithId(FirstFolderId + static_cast<int>(i))) edit->SetFocus();
      return false;
    }
  }
  DeskTop.LabelsDir = DeskTop.CurrentLabelsDir = DeskTop.PrintJobLabelsDir = folders[0];
  DeskTop.GraphicsDir = DeskTop.CurrentGraphicsDir = folders[1];
  DeskTop.DatabaseDir = DeskTop.CurrentDatabaseDir = folders[2];
  DeskTop.ImportDir = folders[3];
  DeskTop.ExportDir = folders[4];
  // New labels are opened and saved in the labels folder from now on.
  if (TDocTemplate* label = GetLabelTemplate()) label->SetDirectory(DeskTop.LabelsDir);
  const int sel = Xfer.Unit.SelIndex;
  // Without a valid selection the current unit is kept.
  if (sel >= 0 && static_cast<size_t>(sel) < Xfer.Unit.ItemDatas.size())
    DeskTop.CurrentUnit = static_cast<int>(Xfer.Unit.ItemDatas[static_cast<size_t>(sel)]);
  for (size_t i = 0; i < Xfer.Switches.size(); ++i) DeskTop.*kSwitches[i] = Xfer.Switches[i] != 0;
  DeskTop.Save(false);
  return true;
}
