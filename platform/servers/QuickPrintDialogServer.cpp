#include "platform/servers/QuickPrintDialogServer.h"

#include "platform/core/TextConv.h"
#include "platform/framework/TControl.h"
#include "platform/framework/TDialog.h"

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

// Command ids of the dialog's own controls.
constexpr int IdSimulate = 101, IdStore = 102;
constexpr int IdQuantity = 110, IdCopies = 111, IdSkip = 112, IdSets = 113;
constexpr int IdToFile = 120, IdClose = 121, IdClear = 122, IdProdKind = 123;
constexpr int IdPromptBase = 200;

class QuickPrintWindow : public TDialog {
  static constexpr int kMargin = 16, kGap = 8, kRowHeight = 34, kLabelWidth = 220, kFieldWidth = 120;
  static constexpr int kButtonWidth = 140, kWidth = 2 * kMargin + 4 * kButtonWidth + 3 * kGap;

 public:
  QuickPrintWindow(QuickPrintSettings& settings, const std::shared_ptr<TAutoDispatch>& prompts, int startMode)
      : TDialog(nullptr, 0), settings_(settings), prompts_(prompts) {
    SetCaption("Print");
    // One row a field: its label on the left, its edit on the right; then the options, the
    // prompted values and a row of buttons. Rows leave room for the toolkit's tallest controls.
    int y = kMargin;
    auto place = [](TWindow* w, int x, int top, int width, int height) {
      w->Attr.X = x;
      w->Attr.Y = top;
      w->Attr.W = width;
      w->Attr.H = height;
    };
    auto field = [&](int id, const std::string& label, const std::string& value) {
      place(new TStatic(this, -1, label), kMargin, y + 8, kLabelWidth, kRowHeight - 8);
      auto* e = new TEdit(this, id, value);
      place(e, kMargin + kLabelWidth + kGap, y, kFieldWidth, kRowHeight);
      y += kRowHeight + kGap;
      return e;
    };
    auto edit = [&](int id, const char* label, const char* key) {
      edits_.push_back({field(id, label, settings_.Get(key, "0")), key});
    };
    edit(IdQuantity, "Quantity", "Quantity");
    edit(IdCopies, "Copies of each label", "nCopies");
    edit(IdSkip, "Labels to skip", "SkipLabels");
    edit(IdSets, "Label sets", "NumberOfLabelSets");
    auto check = [&](int id, const char* label, const char* key) {
      auto* c = new TCheckBox(this, id, label);
      place(c, kMargin, y, kWidth - 2 * kMargin, kRowHeight);
      y += kRowHeight;
      checks_.push_back({c, key});
    };
    // A label whose look-up walks a table, or whose quantity a variable gives, chooses here
    // between that and the quantity typed above (which the check greys while it is ticked).
    const int prodKind = std::atoi(settings_.Get("ProdKind", "0").c_str());
    const long setupFlags = std::strtol(settings_.Get("SetupFlags", "0").c_str(), nullptr, 10);
    const bool quantityFromVariable = prodKind == 2 || (prodKind == 0 && (setupFlags & 8) != 0);
    if (prodKind != 0 || (setupFlags & (1 | 8)) != 0) {
      prodKindValue_ = quantityFromVariable ? 2 : 1;
      prodKindBox_ = new TCheckBox(this, IdProdKind,
                                   quantityFromVariable ? "Take the &quantity from the label's quantity variable"
                                                        : "Print every &record, to the end of the data");
      place(prodKindBox_, kMargin, y, kWidth - 2 * kMargin, kRowHeight);
      y += kRowHeight;
    }
    check(IdToFile, "Print to file", "PrintToFile");
    check(IdClose, "Close after printing", "CloseAfterPrint");
    check(IdClear, "Clear the prompted values after printing", "ClearValuesAfterPrint");
    y += kGap;
    // The prompted values, one edit each.
    const int count = prompts_ ? Member(1, {}).AsLong() : 0;
    for (int i = 0; i < count && i < 50; ++i)
      promptEdits_.push_back(field(IdPromptBase + i, Utf16ToUtf8(Member(2, {int32_t(i)}).AsText()),
                                   Utf16ToUtf8(Member(3, {int32_t(i)}).AsText())));
    // The buttons right-aligned in one row. Return presses the one of the mode the dialog was
    // opened in: Print simulation (and a return from a simulation) simulates, a store stores
    // again, anything else prints.
    const int defaultId = startMode == 2 ? IdSimulate : startMode == 3 ? IdStore : int(IDOK);
    const int buttonsWidth = 4 * kButtonWidth + 3 * kGap;
    int x = kWidth - kMargin - buttonsWidth;
    for (auto [id, text] : {std::pair{int(IDOK), "&Print"}, std::pair{IdSimulate, "&Simulate"},
                            std::pair{IdStore, "S&tore in printer"}, std::pair{int(IDCANCEL), "Cancel"}}) {
      place(new TButton(this, id, text, id == defaultId), x, y + kGap, kButtonWidth, kRowHeight);
      x += kButtonWidth + kGap;
    }
    Attr.W = kWidth;
    Attr.H = y + kGap + kRowHeight + kMargin;
  }

  int Code() const { return code_; }

 protected:
  void SetupWindow() override {
    TDialog::SetupWindow();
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
      Take();
      code_ = id == IDOK ? 1 : id == IdSimulate ? 2 : 5;
      Destroy(IDOK);
      return;
    }
    if (id == IDCANCEL) code_ = 0;
    TDialog::EvCommand(id, control, notifyCode);
  }

 private:
  TAutoVal Member(int32_t id, std::vector<TAutoVal> args) {
    bool ok = false;
    return prompts_->Invoke(id, id == 4 ? TDispatchKind::Method : TDispatchKind::PropertyGet, args, ok);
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
    for (size_t i = 0; i < promptEdits_.size(); ++i)
      Member(4, {int32_t(i), Utf8ToUtf16(promptEdits_[i]->GetText())});
  }

  QuickPrintSettings& settings_;
  std::shared_ptr<TAutoDispatch> prompts_;
  std::vector<std::pair<TEdit*, std::string>> edits_;
  std::vector<std::pair<TCheckBox*, std::string>> checks_;
  std::vector<TEdit*> promptEdits_;
  TCheckBox* prodKindBox_ = nullptr;
  int prodKindValue_ = 0;
  int code_ = 0;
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
                                 int startMode) {
  QuickPrintSettings settings(text);
  if (UnattendedHook() && UnattendedHook()()) {
    // Nobody to ask: print as requested.
    reply_ = settings.Text();
    return 1;
  }
  QuickPrintWindow window(settings, prompts, startMode);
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
      return TAutoVal(int32_t{Show(Utf16ToUtf8(args[1].AsText()), args[3].AsDispatch(), static_cast<int>(args[4].AsLong()))});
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
