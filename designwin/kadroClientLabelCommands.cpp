// The MDI client's commands on the active label that open a label dialog: the document
// properties (718) and the export of the label into its printer's store (147), which asks for
// the store location when the printer keeps more than one.
#include "designwin/kadroChild.h"
#include "designwin/kadroClient.h"
#include "designwin/kadroView.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocument.h"
#include "labelsetup/PropertiesDialog.h"
#include "labelsetup/TAdvancedExport.h"
#include "labelsetup/TExportDef.h"
#include "platform/framework/TApplication.h"
#include "platform/print/RecordBytes.h"
#include "services/ErrorReport.h"
#include "services/Help.h"
#include "services/TDeskTop.h"

#include <algorithm>
#include <cstring>

namespace {

// The export kind whose printer store locations the dialog offers.
constexpr int kClientStoreKind = 2;

kadroView* ClientLabelView(const kadroClient& client) {
  kadroChild* child = client.ActiveLabelChild();
  return child != nullptr ? dynamic_cast<kadroView*>(child->GetClientWindow()) : nullptr;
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
  if (label->GetPrintMode() != 1) {
    const bool kept = DeskTop.LabelExportMode;
    DeskTop.LabelExportMode = true;
    TVars prompts(label, false);
    label->CollectPrintDialogVars(prompts);
    int answer = 3;
    if (prompts.Size() > 0) answer = label->QuickPrintDialog(prompts, 0, nullptr, true);
    prompts.Flush();
    DeskTop.LabelExportMode = kept;
    if (answer != 3 && answer != 4) return;
  }
  const int store = ChooseExportStore(*label);
  if (store < 0) return;
  ExportVariableFile(label->View, label, store, std::string(), false);
}

void kadroClient::CeExportToPrinter(TCommandEnabler& ce) {
  TLabel* label = ActiveLabel();
  // Bit 0 of the driver's flag word says the printer keeps labels.
  bool stores = false;
  if (label != nullptr) {
    const auto info = label->GetVisor().GetDriverInfo();
    stores = (kadro::platform::GetU16(std::span<const uint8_t>(info.data(), info.size()), 8) & 1) != 0;
  }
  ce.Enable(label != nullptr && PrintRuns == 0 && stores);
}
