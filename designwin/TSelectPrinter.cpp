/*
 * Runs the dialog that offers a replacement printer, and hands it, the abort window and the
 * properties dialog to the print code as hooks. SetupWindow loads the installed printers through
 * the shared transfer buffer, copies the displayed names into ListNames and preselects one: the
 * label's own printer, else one found by driver, by first word or by default. CanClose turns the
 * selected index back into a name through ListNames. PrinterName is a reference to the caller's
 * string, so that string must outlive the dialog.
 */
#include "designwin/TSelectPrinter.h"

#include "designwin/TPrinterAbortDlg.h"

#include "services/StringResources.h"
#include "platform/framework/Messages.h"
#include "platform/print/PrinterPropertiesDialog.h"
#include "platform/servers/ServerDialogTemplates.h"
#include "printer/TKadroPrinters.h"
#include "services/MessageIds.h"

#include <strings.h>

#include <algorithm>

TListBoxData TSelectPrinterXfer;

DEFINE_RESPONSE_TABLE1(TSelectPrinter, TDialog)
  EV_CHILD_NOTIFY(TSelectPrinter::PrinterListId, LBN_DBLCLK, EvListDoubleClick),
END_RESPONSE_TABLE;

namespace {

// The search starts at index 1, so a leading blank does not end the word: "Abc 200" gives "Abc"
// and " Abc 200" gives " Abc". Without a blank, find returns npos and substr keeps the whole name.
std::string FirstWord(const std::string& name) {
  if (name.empty()) return name;
  const size_t blank = name.find(' ', 1);
  return name.substr(0, blank);
}

// An empty prefix matches every text, so callers that must not match on it test for that
// themselves.
bool BeginsIgnoringCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && ::strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

}  // namespace

TSelectPrinter::TSelectPrinter(TWindow* parent, std::string& printerName, const std::string& driverName,
                               unsigned resId, TModule* module)
    : TDialog(parent, resId, module),
      PrinterName(printerName),
      DriverName(driverName),
      PrinterList(new TListBox(this, PrinterListId)),
      InfoText(new TStatic(this, 897)) {
  // The buffer is a global, so its contents are shared by all instances of the dialog and outlive
  // each of them.
  PrinterList->SetTransferBuffer(&TSelectPrinterXfer);
}

void TSelectPrinter::SetupWindow() {
  TDialog::SetupWindow();
  FillPrinterListBox(TSelectPrinterXfer, "");
  PrinterList->Transfer(TTransferDirection::Set);
  // The names at their display positions, whatever order the list keeps.
  ListNames.clear();
  // The buffer is rebuilt from what the list shows, so that buffer, list and ListNames agree by
  // index. CanClose depends on this when it looks up the selected entry.
  TSelectPrinterXfer.Clear();
  for (int i = 0; i < PrinterList->GetCount(); ++i) {
    ListNames.push_back(PrinterList->GetString(i).substr(0, 511));
    TSelectPrinterXfer.AddString(ListNames.back());
  }
  PrinterList->Transfer(TTransferDirection::Set);

  VerifyPrinters(nullptr, false);

  // The label's own printer, when it is installed, is the one offered (the printer set-up);
  // otherwise the dialog says which printer is missing and offers the likeliest replacement.
  const auto own = std::find(ListNames.begin(), ListNames.end(), PrinterName);
  if (!PrinterName.empty() && own != ListNames.end() && FindPrinterInfo(PrinterName) != nullptr) {
    InfoText->SetText(LoadResString(Msg::ChooseLabelPrinter));
    PrinterList->SetSelIndex(static_cast<int>(own - ListNames.begin()));
    return;
  }

  std::string info = "\"" + PrinterName;
  // The opening quote counts towards the length: a name of 40 characters makes 41 here and is
  // shown as its first 32 characters and three dots.
  if (info.size() > 32) info = info.substr(0, 33) + "...";
  if (PrinterName != DriverName) info += " (" + DriverName + ")";
  info += "\"";
  std::string pattern;
  // The placeholder must exist before the replace below, because replacing at npos would throw. A
  // text that fails to load or lacks it is reduced to the bare placeholder.
  if (LoadResString(nullptr, Msg::SelectPrinterNamePattern, pattern) == 0 || pattern.find("%s") == std::string::npos) pattern = "%s";
  pattern.replace(pattern.find("%s"), 2, info);
  InfoText->SetText(pattern);

  bool selected = false;
  if (!DriverName.empty()) {
    // Only the first installed printer with the stored driver is tried. If the list has no entry
    // for it, selected stays false and the search by first word follows.
    for (const auto& entry : KadroPrinters.Entries()) {
      const TCXPrinterInfo* found = FindPrinterInfo(entry->Name);
      if (found && found->DriverName == DriverName) {
        selected = SelectByPrefix(found->Name);
        break;
      }
    }
  }
  if (!selected) {
    const std::string stored = FirstWord(PrinterName);
    bool matched = false;
    for (const std::string& name : ListNames) {
      const std::string word = FirstWord(name);
      // The listed word has to be the beginning of the stored one, not the reverse: a stored "Abcd
      // 200" matches a listed "Abc 5", and PrinterName becomes "Abc" for the prefix search below.
      if (!word.empty() && BeginsIgnoringCase(stored, word)) {
        FirstWordMatched = true;
        PrinterName = word;
        matched = true;
        break;
      }
    }
    if (!matched) GetDefaultLabelPrinter(PrinterName);
    selected = SelectByPrefix(PrinterName);
  }
  // Last resort, so that a list with entries does not open without a selection.
  if (!selected && PrinterList->GetCount() > 0) PrinterList->SetSelIndex(0);
}

bool TSelectPrinter::SelectByPrefix(const std::string& text) {
  const int n = PrinterList->GetCount();
  // For three entries the order is 1, 2, 0, and a single entry is still visited as 1 % 1 = 0. An
  // empty list skips the loop, so there is no division by zero.
  for (int k = 1; k <= n; ++k) {
    const int i = k % n;
    if (BeginsIgnoringCase(PrinterList->GetString(i), text)) {
      PrinterList->SetSelIndex(i);
      return true;
    }
  }
  return false;
}

bool TSelectPrinter::CanClose() {
  if (!TDialog::CanClose()) return false;
  const int i = PrinterList->GetSelIndex();
  // Without a selection the index is negative and PrinterName keeps its value.
  if (i >= 0 && static_cast<size_t>(i) < ListNames.size()) PrinterName = ListNames[static_cast<size_t>(i)];
  return true;
}

void TSelectPrinter::EvListDoubleClick() { CloseWindow(IDOK); }

void InstallPrinterDialogHooks() {
  TPrinterDialogHooks hooks;
  hooks.SelectPrinter = [](TWindow* parent, std::string& printerName, const std::string& driverName) {
    TSelectPrinter dialog(parent, printerName, driverName);
    return dialog.Execute();
  };
  // The abort window belongs to no window, so that it stays usable while the session's window
  // is disabled.
  hooks.AbortWindow = [](const std::string& title, const std::string& device, const std::string& port,
                         TDC* dc) -> std::unique_ptr<TPrintAbortWindow> {
    auto window = std::make_unique<TPrinterAbortDlg>(nullptr, title, device, port, dc);
    // When the window cannot be created, the unique_ptr destroys the object and the caller gets
    // null.
    if (!window->Create()) return nullptr;
    return window;
  };
  hooks.Properties = [](TWindow* parent, const std::string& printerName, DEVMODE& devMode) {
    using namespace kadro::platform;
    return ShowPrinterProperties(ServerDialogModule(PrinterPropertiesTemplate), parent, printerName, devMode);
  };
  SetPrinterDialogHooks(std::move(hooks));
}
