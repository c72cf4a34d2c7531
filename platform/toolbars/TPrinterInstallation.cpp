/*
 * Sends the user to the desktop's printer settings to install a printer, and runs a modal dialog
 * to remove one. KBarsUninistalPrinter splits the program's list of printers in use and hands the
 * names to the dialog, which fills its list from EnumPrinters. ShowStatus explains why the
 * selected printer must stay, and Remove tests the same conditions again before it deletes.
 * Successful deletions add up in removed_, which is read once the dialog has closed.
 */
#include "platform/toolbars/TPrinterInstallation.h"

#include "platform/core/SpawnProgram.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TControl.h"
#include "platform/print/Printers.h"
#include "platform/resources/ResourceModule.h"
#include "platform/servers/ServerDialogTemplates.h"

#include <algorithm>

namespace kadro::platform::toolbars {

namespace {

constexpr const char* kPrinterSettings = "system-config-printer";
constexpr const char* kPrintAdminPage = "http://localhost:631/admin";

// Texts of the printer dialogs in the language module.
constexpr unsigned kOpenLabelsSeeNewPrinters = 4350;
constexpr unsigned kPrinterInUse = 4351;
constexpr unsigned kQueueOfThePrintingSystem = 4352;
constexpr unsigned kPrinterNotRemoved = 4353;
constexpr unsigned kPrinterRemoved = 4354;
constexpr unsigned kInstallCaption = 4355;

// The application's own language comes first; without an application, or when it lacks the text,
// the English module answers. An id found in neither gives an empty string.
std::string Text(unsigned id) {
  if (TApplication* app = TApplication::Current())
    if (auto text = app->LoadString(id)) return *text;
  static const ResourceModule english("ENG");
  return english.LoadString(id).value_or(std::string());
}

// Only the first "%s" is replaced: "%s is in use" with "Dock" gives "Dock is in use". A pattern
// without one comes back unchanged.
std::string Filled(std::string pattern, const std::string& value) {
  const size_t at = pattern.find("%s");
  if (at != std::string::npos) pattern.replace(at, 2, value);
  return pattern;
}

}  // namespace

bool StartPrinterSettings() {
  // The admin page is opened only when the settings tool is not on the path; a tool that is found
  // but does not start answers false.
  if (!FindProgramOnPath(kPrinterSettings).empty()) return StartProgram(kPrinterSettings, {});
  return StartProgram("xdg-open", {kPrintAdminPage});
}

long KBarsInstallPrinter(long openLabels, HWND owner) {
  const bool started = StartPrinterSettings();
  if (started && openLabels > 0)
    MessageBox(owner, Filled(Text(kOpenLabelsSeeNewPrinters), std::to_string(openLabels)), Text(kInstallCaption),
               MB_OK | MB_ICONINFORMATION);
  return started ? 1 : 0;
}

long KBarsUninistalPrinter(const std::string& inUse, HWND owner) {
  TWindow* parent = owner != 0 ? TWindow::FromHandle(owner) : nullptr;
  TRemovePrinterDialog dialog(parent, SplitQuotedNames(inUse));
  dialog.Execute();
  return dialog.Removed();
}

// In "\"Dock\",\"Office\"" the quotes at 0 and 5 enclose Dock, and the search goes on at 6, so the
// comma is skipped. A last quote without a partner ends the list.
std::vector<std::string> SplitQuotedNames(const std::string& text) {
  std::vector<std::string> names;
  size_t at = 0;
  while ((at = text.find('"', at)) != std::string::npos) {
    const size_t end = text.find('"', at + 1);
    if (end == std::string::npos) break;
    names.push_back(text.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return names;
}

TRemovePrinterDialog::TRemovePrinterDialog(TWindow* parent, std::vector<std::string> inUse)
    : TDialog(parent, RemovePrinterTemplate, ServerDialogModule(RemovePrinterTemplate)), inUse_(std::move(inUse)) {
  list_ = new TListBox(this, ListId);
  new TButton(this, RemoveId);
  status_ = new TStatic(this, StatusId);
  new TButton(this, SettingsId);
  new TButton(this, IDCANCEL);
}

void TRemovePrinterDialog::SetupWindow() {
  TDialog::SetupWindow();
  Fill();
}

// Selecting the first row is followed by an explicit ShowStatus, which also clears the text when
// the list is empty.
void TRemovePrinterDialog::Fill() {
  list_->ClearList();
  for (const PrinterInfo& p : EnumPrinters()) list_->AddString(p.Name);
  if (list_->GetCount() > 0) list_->SetSelIndex(0);
  ShowStatus();
}

std::vector<std::string> TRemovePrinterDialog::Printers() const {
  std::vector<std::string> names;
  for (int i = 0; i < list_->GetCount(); ++i) names.push_back(list_->GetString(i));
  return names;
}

bool TRemovePrinterDialog::Pick(const std::string& name) {
  const int index = list_->FindExactString(name);
  if (index < 0) return false;
  list_->Pick(index);
  return true;
}

std::string TRemovePrinterDialog::Status() const { return status_->GetText(); }

// Being in use is tested first, so a queue that an open label prints on shows that reason. A
// removable printer, or no selection, clears the text.
void TRemovePrinterDialog::ShowStatus() {
  const int index = list_->GetSelIndex();
  std::string text;
  if (index >= 0) {
    const std::string name = list_->GetString(index);
    const auto printer = FindPrinter(name);
    if (std::find(inUse_.begin(), inUse_.end(), name) != inUse_.end())
      text = Filled(Text(kPrinterInUse), name);
    else if (printer && printer->IsCupsQueue)
      text = Filled(Text(kQueueOfThePrintingSystem), name);
  }
  status_->SetText(text);
}

void TRemovePrinterDialog::Remove() {
  const int index = list_->GetSelIndex();
  if (index < 0) return;
  const std::string name = list_->GetString(index);
  // Looked up afresh, since the printer may have gone after the list was filled.
  const auto printer = FindPrinter(name);
  // A printer an open label prints on stays, and so does a queue of the printing system, which
  // only its own settings (and the rights they ask for) may remove.
  if (!printer || printer->IsCupsQueue || std::find(inUse_.begin(), inUse_.end(), name) != inUse_.end()) {
    ShowStatus();
    return;
  }
  if (DeletePrinter(name, printer->PerUser) != ERROR_SUCCESS) {
    status_->SetText(Filled(Text(kPrinterNotRemoved), name));
    return;
  }
  ++removed_;
  // Fill ends in ShowStatus, which overwrites the status text, so the message of success has to be
  // set after it.
  Fill();
  status_->SetText(Filled(Text(kPrinterRemoved), name));
}

void TRemovePrinterDialog::EvCommand(UINT id, HWND control, UINT notifyCode) {
  if (id == ListId && notifyCode == LBN_SELCHANGE) {
    ShowStatus();
    return;
  }
  if (id == RemoveId) {
    Remove();
    return;
  }
  if (id == SettingsId) {
    StartPrinterSettings();
    return;
  }
  TDialog::EvCommand(id, control, notifyCode);
}

}  // namespace kadro::platform::toolbars
