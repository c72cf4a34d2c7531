#include "platform/servers/QuickPrintDialogServer.h"
#include "platform/servers/ServerDialogTemplates.h"

#include "platform/core/TextConv.h"
#include "platform/framework/TControl.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TDialog.h"
#include "platform/framework/TModule.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <tuple>
#include <vector>

namespace kadro::platform {

namespace {

std::function<bool()>& UnattendedHook() {
  static std::function<bool()> hook;
  return hook;
}

// The dialog's template in the language module, and the ids of its controls.
constexpr int IdSimulate = 101, IdStore = 102;
constexpr int IdQuantity = 110, IdCopies = 111, IdSkip = 112, IdSets = 113;
constexpr int IdToFile = 120, IdClose = 121, IdClear = 122, IdProdKind = 123, IdProdKindVariable = 124;
constexpr int IdPromptGroup = 130, IdPromptLabel = 199, IdPromptBase = 200;
constexpr int kMaxPrompts = 50;
// Members of the prompt list the dialog calls besides its count, names and values.
constexpr int32_t kPromptSetValue = 4, kPromptAttachValidator = 5;
// SetupFlags bit of settings that ask for the prompted values alone, and the answer of their OK.
constexpr long kValuesOnly = 0x80;
constexpr int kValuesTaken = 3;
long SetupFlagsOf(const QuickPrintSettings& settings) {
  return std::strtol(settings.Get("SetupFlags", "0").c_str(), nullptr, 10);
}
// Prompted values stand in columns of this many rows, up to this many columns side by side (a
// longer list makes the columns longer), the columns this far apart in dialog units. Two columns
// of 14 keep the dialog within a screen of 1280 x 1024 at the usual fonts.
constexpr int kPromptRowsPerColumn = 14;
constexpr int kMaxPromptColumns = 2;
constexpr int kPromptColumnGap = 8;

using kadro::platform::DialogControlResource;
using kadro::platform::DialogResource;
using kadro::platform::FindDialogControl;
using kadro::platform::RemoveDialogRows;
using kadro::platform::ShiftDialogRows;

// The modal window of the quick-print dialog, laid out from its template.
class QuickPrintWindow : public TDialog {
 public:
  QuickPrintWindow(TModule* module, QuickPrintSettings& settings, const std::shared_ptr<TAutoDispatch>& prompts,
                   int startMode, const std::shared_ptr<TAutoDispatch>& document)
      : TDialog(nullptr, QuickPrintTemplate, module), settings_(settings), prompts_(prompts) {
    // The document names the printer the labels go to, and says whether it keeps labels: only
    // then is storing in it offered.
    if (document) {
      std::vector<TAutoVal> none;
      bool ok = false;
      const TAutoVal name = document->Invoke(2, TDispatchKind::PropertyGet, none, ok);
      if (ok) printerName_ = Utf16ToUtf8(name.AsText());
      const TAutoVal keeps = document->Invoke(3, TDispatchKind::PropertyGet, none, ok);
      canStore_ = ok && keeps.AsLong() != 0;
    }
    const int prodKind = std::atoi(settings_.Get("ProdKind", "0").c_str());
    const long setupFlags = SetupFlagsOf(settings_);
    // Settings marked for the values alone (an export into the printer) show only the prompted
    // values and OK: nothing is printed, so there is no quantity, no simulation and no store.
    valuesOnly_ = (setupFlags & kValuesOnly) != 0;
    if (!valuesOnly_) {
      for (auto [id, key] : {std::pair{IdQuantity, "Quantity"}, std::pair{IdCopies, "nCopies"},
                             std::pair{IdSkip, "SkipLabels"}, std::pair{IdSets, "NumberOfLabelSets"}})
        edits_.push_back({new TEdit(this, id, settings_.Get(key, "0")), key});
      for (auto [id, key] : {std::pair{IdToFile, "PrintToFile"}, std::pair{IdClose, "CloseAfterPrint"},
                             std::pair{IdClear, "ClearValuesAfterPrint"}})
        checks_.push_back({new TCheckBox(this, id), key});
    }
    // A label whose look-up walks a table, or whose quantity a variable gives, chooses here
    // between that and the quantity typed above (which the check greys while it is ticked).
    quantityFromVariable_ = prodKind == 2 || (prodKind == 0 && (setupFlags & 8) != 0);
    if (!valuesOnly_ && (prodKind != 0 || (setupFlags & (1 | 8)) != 0)) {
      prodKindValue_ = quantityFromVariable_ ? 2 : 1;
      prodKindBox_ = new TCheckBox(this, IdProdKind);
    }
    // The prompted values, an edit each.
    const int count = prompts_ ? std::clamp(static_cast<int>(Member(1, {}).AsLong()), 0, kMaxPrompts) : 0;
    for (int i = 0; i < count; ++i) {
      promptNames_.push_back(Utf16ToUtf8(Member(2, {int32_t(i)}).AsText()));
      promptEdits_.push_back(new TEdit(this, IdPromptBase + i, Utf16ToUtf8(Member(3, {int32_t(i)}).AsText())));
    }
    // Return presses the button of the mode the dialog was opened in: Print simulation (and a
    // return from a simulation) simulates, a store stores again, anything else prints.
    defaultId_ = startMode == 2 ? IdSimulate : startMode == 3 ? IdStore : int(IDOK);
  }

  int Code() const { return code_; }

 protected:
  void AdaptTemplate(DialogResource& res) override {
    if (!printerName_.empty()) res.caption += " - " + printerName_;
    if (valuesOnly_) {
      // The values go with the label into the printer: the button that goes on says so, in the
      // words and the width of the store button it stands for.
      if (const DialogControlResource* store = FindDialogControl(res, IdStore)) {
        const std::string text = store->text;
        const int width = store->cx;
        if (DialogControlResource* ok = FindDialogControl(res, IDOK)) {
          ok->text = text;
          ok->cx = std::max(ok->cx, width);
        }
      }
      std::erase_if(res.controls, [](const auto& c) { return c.id == IdSimulate || c.id == IdStore; });
      // Everything above the prompted values goes; the values move up to where it began.
      if (const DialogControlResource* group = FindDialogControl(res, IdPromptGroup); group != nullptr) {
        int top = group->y;
        for (const auto& c : res.controls) top = std::min(top, c.y);
        RemoveDialogRows(res, top, group->y);
      }
    }
    if (!canStore_) std::erase_if(res.controls, [](const auto& c) { return c.id == IdStore; });
    for (auto& c : res.controls)
      if (c.kind == "PUSHBUTTON" || c.kind == "DEFPUSHBUTTON") c.isDefault = c.id == defaultId_;
    // Of the two production-kind boxes the one that fits the label stays, as box 123; none
    // stays for a label that offers neither.
    const DialogControlResource* variable = FindDialogControl(res, IdProdKindVariable);
    DialogControlResource* box = FindDialogControl(res, IdProdKind);
    if (box != nullptr && variable != nullptr && prodKindBox_ != nullptr && quantityFromVariable_) box->text = variable->text;
    if (variable != nullptr) std::erase_if(res.controls, [](const auto& c) { return c.id == IdProdKindVariable; });
    // The erase moved the controls after the one it took: the box is looked for again.
    box = FindDialogControl(res, IdProdKind);
    if (box != nullptr && prodKindBox_ == nullptr) RemoveDialogRows(res, box->y, box->y + box->cy);
    // The prompted-value row once for each value; without one, the group goes.
    DialogControlResource* group = FindDialogControl(res, IdPromptGroup);
    const DialogControlResource* label = FindDialogControl(res, IdPromptLabel);
    const DialogControlResource* edit = FindDialogControl(res, IdPromptBase);
    if (group == nullptr || label == nullptr || edit == nullptr) return;
    if (promptEdits_.empty()) {
      RemoveDialogRows(res, group->y, group->y + group->cy);
      return;
    }
    const DialogControlResource labelRow = *label, editRow = *edit;
    const int step = editRow.cy + 4;
    const int rowBottom = std::max(labelRow.y + labelRow.cy, editRow.y + editRow.cy);
    // Many values go side by side in columns, so that the dialog stays within the screen and
    // its buttons within reach.
    const int count = static_cast<int>(promptEdits_.size());
    const int columns = std::min((count + kPromptRowsPerColumn - 1) / kPromptRowsPerColumn, kMaxPromptColumns);
    const int rows = (count + columns - 1) / columns;
    const int columnWidth = editRow.x + editRow.cx - labelRow.x + kPromptColumnGap;
    const int wider = columnWidth * (columns - 1);
    res.cx += wider;
    group->cx += wider;
    ShiftDialogRows(res, rowBottom, step * (rows - 1));
    std::erase_if(res.controls, [](const auto& c) { return c.id == IdPromptLabel || c.id == IdPromptBase; });
    for (int i = 0; i < count; ++i) {
      DialogControlResource l = labelRow, e = editRow;
      l.id = -1;
      l.text = promptNames_[static_cast<size_t>(i)] + ":";
      e.id = IdPromptBase + i;
      // Down the first column, then down the next.
      const int dx = columnWidth * (i / rows), dy = step * (i % rows);
      l.x += dx;
      e.x += dx;
      l.y += dy;
      e.y += dy;
      res.controls.push_back(l);
      res.controls.push_back(e);
    }
  }
  void SetupWindow() override {
    TDialog::SetupWindow();
    // Each prompted value's edit keeps to its variable's rules while it is typed.
    for (size_t i = 0; i < promptEdits_.size(); ++i)
      Member(kPromptAttachValidator, {int32_t(i), static_cast<int32_t>(promptEdits_[i]->GetHandle())});
    for (auto& [box, key] : checks_) box->SetCheck(std::atoi(settings_.Get(key, "0").c_str()) != 0 ? BF_CHECKED : BF_UNCHECKED);
    if (prodKindBox_ != nullptr) {
      prodKindBox_->SetCheck(std::atoi(settings_.Get("ProdKind", "0").c_str()) != 0 ? BF_CHECKED : BF_UNCHECKED);
      GreyQuantity();
    }
  }
  void EvCommand(UINT id, HWND control, UINT notifyCode) override {
    if (id == IdProdKind) {
      TDialog::EvCommand(id, control, notifyCode);
      GreyQuantity();
      return;
    }
    if (id == IDOK || id == IdSimulate || id == IdStore) {
      // A prompted value that its variable refuses keeps the dialog open on its field.
      if (!TakePrompts()) return;
      Take();
      code_ = id == IDOK ? (valuesOnly_ ? kValuesTaken : 1) : id == IdSimulate ? 2 : 5;
      Destroy(IDOK);
      return;
    }
    if (id == IDCANCEL) code_ = 0;
    TDialog::EvCommand(id, control, notifyCode);
  }

 private:
  TAutoVal Member(int32_t id, std::vector<TAutoVal> args) {
    bool ok = false;
    return prompts_->Invoke(id, id >= kPromptSetValue ? TDispatchKind::Method : TDispatchKind::PropertyGet, args, ok);
  }
  // The typed values: each must be complete by its validator, then taken by its variable. The
  // first that is not says why (the validator, or the list for its variable) and takes the focus.
  bool TakePrompts() {
    for (TEdit* e : promptEdits_)
      if (!e->IsValid(true)) {
        e->SetFocus();
        return false;
      }
    for (size_t i = 0; i < promptEdits_.size(); ++i) {
      TEdit* e = promptEdits_[i];
      const TAutoVal refused =
          Member(kPromptSetValue, {int32_t(i), Utf8ToUtf16(e->GetText()), static_cast<int32_t>(GetHandle())});
      if (refused.AsLong() != 0) {
        e->SetFocus();
        return false;
      }
    }
    return true;
  }
  void GreyQuantity() {
    const bool typed = prodKindBox_ == nullptr || prodKindBox_->GetCheck() != BF_CHECKED;
    for (auto& [e, key] : edits_)
      if (key == "Quantity") e->EnableWindow(typed);
  }
  void Take() {
    for (auto& [e, key] : edits_) {
      const std::string text = e->GetText();
      // Counts stay numbers: text that is not one leaves the setting as it was.
      char* end = nullptr;
      const long v = std::strtol(text.c_str(), &end, 10);
      if (!text.empty() && end && *end == '\0' && v >= 0) settings_.Set(key, std::to_string(v));
    }
    for (auto& [box, key] : checks_) settings_.Set(key, box->GetCheck() == BF_CHECKED ? "1" : "0");
    if (prodKindBox_ != nullptr) settings_.Set("ProdKind", std::to_string(prodKindBox_->GetCheck() == BF_CHECKED ? prodKindValue_ : 0));
  }

  QuickPrintSettings& settings_;
  std::shared_ptr<TAutoDispatch> prompts_;
  std::vector<std::pair<TEdit*, std::string>> edits_;
  std::vector<std::pair<TCheckBox*, std::string>> checks_;
  std::vector<std::string> promptNames_;
  std::vector<TEdit*> promptEdits_;
  TCheckBox* prodKindBox_ = nullptr;
  bool quantityFromVariable_ = false;
  bool valuesOnly_ = false;
  int prodKindValue_ = 0;
  int defaultId_ = IDOK;
  int code_ = 0;
  std::string printerName_;
  bool canStore_ = true;
};

}  // namespace

namespace {

// The print command hands its settings as one line of comma-separated pairs, a pair in double
// quotes (quotes doubled) when it holds a space, comma or quote; replies and older callers use
// one pair a line.
std::vector<std::string> SettingsPairs(const std::string& text) {
  std::vector<std::string> pairs;
  if (text.find('\n') != std::string::npos) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      pairs.push_back(line);
    }
    return pairs;
  }
  std::string pair;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        pair += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        pair += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      pairs.push_back(std::move(pair));
      pair.clear();
    } else {
      pair += c;
    }
  }
  pairs.push_back(std::move(pair));
  return pairs;
}

}  // namespace

QuickPrintSettings::QuickPrintSettings(const std::string& text) {
  for (const std::string& pair : SettingsPairs(text)) {
    const size_t eq = pair.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    Set(pair.substr(0, eq), pair.substr(eq + 1));
  }
}

std::string QuickPrintSettings::Get(const std::string& key, const std::string& def) const {
  for (const auto& [k, v] : items_)
    if (k == key) return v;
  return def;
}

void QuickPrintSettings::Set(const std::string& key, const std::string& value) {
  for (auto& [k, v] : items_)
    if (k == key) {
      v = value;
      return;
    }
  items_.emplace_back(key, value);
}

std::string QuickPrintSettings::Text() const {
  std::string out;
  for (const auto& [k, v] : items_) out += k + "=" + v + "\r\n";
  return out;
}


void QuickPrintDialogServer::SetUnattended(std::function<bool()> unattended) { UnattendedHook() = std::move(unattended); }

int QuickPrintDialogServer::Show(const std::string& text, const std::shared_ptr<TAutoDispatch>& prompts,
                                 int startMode, const std::shared_ptr<TAutoDispatch>& document) {
  QuickPrintSettings settings(text);
  if (UnattendedHook() && UnattendedHook()()) {
    // Nobody to ask: print as requested, or take the values as they are.
    reply_ = settings.Text();
    return (SetupFlagsOf(settings) & kValuesOnly) != 0 ? kValuesTaken : 1;
  }
  QuickPrintWindow window(ServerDialogModule(QuickPrintTemplate), settings, prompts, startMode, document);
  window.Execute();
  const int code = window.Code();
  reply_ = settings.Text();
  return code;
}

TAutoVal QuickPrintDialogServer::Invoke(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal>& args, bool& ok) {
  ok = kind == TDispatchKind::Method;
  if (!ok) return {};
  switch (dispId) {
    case 1: return TAutoVal(int32_t{1});
    case 2: {
      if (args.size() < 5) {
        ok = false;
        return {};
      }
      return TAutoVal(int32_t{Show(Utf16ToUtf8(args[1].AsText()), args[3].AsDispatch(), static_cast<int>(args[4].AsLong()),
                                   args[2].AsDispatch())});
    }
    case 201:
      if (args.empty() || !args[0].Is<std::u16string*>() || args[0].Get<std::u16string*>() == nullptr) {
        ok = false;
        return {};
      }
      *args[0].Get<std::u16string*>() = Utf8ToUtf16(reply_);
      return {};
    case 202:
      list1_ = args.empty() ? nullptr : args[0].AsDispatch();
      return TAutoVal(int32_t{1});
    case 204:
      list2_ = args.empty() ? nullptr : args[0].AsDispatch();
      return TAutoVal(int32_t{1});
    case 203:
      list1_.reset();
      return TAutoVal(int32_t{1});
    case 205:
      list2_.reset();
      return TAutoVal(int32_t{1});
    default:
      ok = false;
      return {};
  }
}

}  // namespace kadro::platform
