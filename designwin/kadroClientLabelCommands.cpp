// The MDI client's commands on the active label that open a label dialog: the document
// properties (718) and the export of the label into its printer's store (147), which asks for
// the store location when the printer keeps more than one.
#include "designwin/kadroChild.h"
#include "designwin/kadroClient.h"
#include "designwin/TWindowRunHost.h"
#include "designwin/kadroView.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocument.h"
#include "labelsetup/PropertiesDialog.h"
#include "labelsetup/TAdvancedExport.h"
#include "label/TExportDef.h"
#include "platform/framework/TApplication.h"
#include "printrun/TPrintRunner.h"
#include "services/ErrorReport.h"
#include "services/Help.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"

#include <algorithm>
#include <cstring>

namespace {

// The export kind whose printer store locations the dialog offers.
constexpr int kClientStoreKind = 2;

kadroView* ClientLabelView(const kadroClient& client) {
  kadroChild* child = client.ActiveLabelChild();
  return child != nullptr ? dynamic_cast<kadroView*>(child->GetClientWindow()) : nullptr;
}

// The warning that the printer keeps the label under a shorter name than its file's, and the
// two texts it is built from.
constexpr int kStoreNameTooLong = 5508, kStoreNameLimitText = 9192, kStoreNameKeptText = 9193;
// The longest name the warning shows.
constexpr int kStoreNameShown = 16;

// A file name's own part: without drive, folders and extension. Label paths may still carry
// the separators of the system they were saved on.
std::string BareFileName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\:");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// UTF-8 text: its number of characters, and its first n characters whole.
size_t CharacterCount(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}
std::string FirstCharacters(const std::string& text, size_t n) {
  size_t at = 0;
  for (size_t seen = 0; at < text.size(); ++at)
    if ((text[at] & 0xC0) != 0x80 && seen++ == n) break;
  return text.substr(0, at);
}

// Whether the export may go on under the label's file name: a printer that keeps shorter store
// names than the file's warns, and the user chooses.
bool StoreNameAccepted(TWindow* window, TLabel& label) {
  const int most = label.GetVisor().GetMaxStoreNameLength();
  const TDocument* doc = label.GetDocument();
  if (most <= 0 || doc == nullptr || doc->GetDocPath().empty()) return true;
  const std::string name = BareFileName(doc->GetDocPath());
  if (CharacterCount(name) <= static_cast<size_t>(most)) return true;
  const int shown = std::min(most, kStoreNameShown);
  const std::string detail = LoadResString(kStoreNameLimitText) + " " + std::to_string(shown) + "\r\n" +
                             LoadResString(kStoreNameKeptText) + " " +
                             FirstCharacters(name, static_cast<size_t>(shown));
  ExtKadroError().Add(TKadroContents(detail), TKadroContents());
  int answer = 0;
  ReportError(window, kStoreNameTooLong, &answer);
  return answer == 1;
}

}  // namespace

void kadroClient::CmProperties() {
  if (ShowContextHelpInstead(0, 718)) return;
  kadroView* view = ClientLabelView(*this);
  TLabel* label = view != nullptr ? view->Label() : nullptr;
  if (label == nullptr) return;
  if (ShowLabelProperties(this, *label) != IDOK) return;
  view->MarkModified();
  view->Invalidate(true);
}

void kadroClient::CeProperties(TCommandEnabler& ce) {
  const kadroView* view = ClientLabelView(*this);
  ce.Enable(view != nullptr && view->Label() != nullptr);
}

int kadroClient::ChooseExportStore(TLabel& label) {
  if (label.GetPrintMode() == 1) {
    const int current = label.CurrentStoreLocation >= 0 ? label.CurrentStoreLocation : label.SavedStoreLocation;
    return current == -1 ? 1 : current;
  }
  TExportDef& def = label.GetExportDef();
  if (def.GetPrinterStoreValue(kClientStoreKind) <= 1) return 0;
  TExportDef::StoreNames names{};
  if (!def.GetPrinterStoreLocations(kClientStoreKind, names)) return 0;
  std::array<TAdvancedExport::Choice, TAdvancedExport::MaxChoices> choices{};
  int count = 0;
  for (const auto& name : names) {
    if (count >= TAdvancedExport::MaxChoices) break;
    const size_t n = std::min(name.size(), choices[0].size() - 1);
    std::memcpy(choices[static_cast<size_t>(count)].data(), name.data(), n);
    ++count;
  }
  TApplication* app = TApplication::Current();
  TWindow* parent = this;
  if (app != nullptr && app->GetMainWindow() != nullptr) parent = app->GetMainWindow();
  TAdvancedExport dialog(parent);
  dialog.SetChoices(choices.data(), count);
  if (dialog.Execute() != IDOK) return -1;
  const int chosen = dialog.GetSelection();
  return chosen == -1 ? 1 : chosen;
}

void kadroClient::CmExportToPrinter() {
  TLabel* label = ActiveLabel();
  if (label == nullptr) return;
  if (const int message = label->CheckExportSupport(3); message != 0) {
    ReportError(this, message);
    return;
  }
  if (!StoreNameAccepted(this, *label)) return;
  // An export an automation client started asks nobody for values.
  if (label->GetPrintMode() != 1 && !label->GetPrinter().Unattended) {
    const bool kept = DeskTop.LabelExportMode;
    DeskTop.LabelExportMode = true;
    TVars prompts(label, false);
    // A label without variables in use has nothing to ask.
    if (label->CountUsedVars() > 0) label->CollectPrintDialogVars(prompts);
    int answer = 3;
    if (prompts.Size() > 0) answer = label->QuickPrintDialog(prompts, 0, nullptr, true);
    prompts.Flush();
    DeskTop.LabelExportMode = kept;
    if (answer != 3 && answer != 4) return;
  }
  const int store = ChooseExportStore(*label);
  if (store < 0) return;
  TPrintRunner::Program().ExportVariableFile(*label, store, std::string(), false, &RunHost());
}

void kadroClient::CeExportToPrinter(TCommandEnabler& ce) {
  TLabel* label = ActiveLabel();
  const bool stores = label != nullptr && label->GetVisor().HasDriverFlag(TSVisor::KeepsLabels);
  ce.Enable(label != nullptr && TPrintRunner::PrintRuns == 0 && stores);
}
