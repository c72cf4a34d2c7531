// What a label answers before it prints: the exchange with the quick-print dialog, the lists of
// variables the dialog asks for, and whether every label of a run is the same.
#include <algorithm>
#include <exception>
#include <memory>

#include "database/TSeekOperator.h"
#include "functions/TOperator.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocument.h"
#include "objects/TObject.h"
#include "objects/TText.h"
#include "platform/core/TextConv.h"
#include "platform/ole/TAutoDispatch.h"
#include "services/RunLog.h"
#include "services/TDeskTop.h"
#include "services/TIQuickPrintDialogProxy.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/TVars.h"

namespace {

// The automation face of a list of variables the quick-print dialog asks for: 1 count, 2 the
// name of an index, 3 its value, 4 (index, value) a new value the user typed.
class PromptListDispatch : public TAutoDispatch {
 public:
  explicit PromptListDispatch(TVars& list) : list_(list) {}
  TAutoVal Invoke(int32_t dispId, TDispatchKind, std::vector<TAutoVal>& args, bool& ok) override {
    ok = true;
    if (dispId == 1) return TAutoVal(static_cast<int32_t>(list_.Size()));
    TVar* v = args.empty() ? nullptr : At(args[0].AsLong());
    if (v == nullptr) {
      ok = false;
      return {};
    }
    switch (dispId) {
      case 2: return TAutoVal(kadro::platform::Utf8ToUtf16(v->LongName.empty() ? std::string(v->Name) : v->LongName));
      case 3: return TAutoVal(v->Value.Wide());
      case 4:
        if (args.size() < 2) break;
        return TAutoVal(static_cast<int32_t>(v->SetValue(TKadroContents(args[1].AsText()))));
      default: break;
    }
    ok = false;
    return {};
  }

 private:
  TVar* At(int32_t i) const { return i >= 0 && static_cast<size_t>(i) < list_.Size() ? list_[static_cast<size_t>(i)] : nullptr; }
  TVars& list_;
};

// The automation face of the label's document: 1 its title.
class LabelDocumentDispatch : public TAutoDispatch {
 public:
  explicit LabelDocumentDispatch(kadroDocument& doc) : doc_(doc) {}
  TAutoVal Invoke(int32_t dispId, TDispatchKind, std::vector<TAutoVal>&, bool& ok) override {
    ok = dispId == 1;
    return ok ? TAutoVal(kadro::platform::Utf8ToUtf16(doc_.GetTitle())) : TAutoVal();
  }

 private:
  kadroDocument& doc_;
};

const TPromptVar* AsPrompt(const TVar* v) { return dynamic_cast<const TPromptVar*>(v); }

// Whether a text of the label shows the variable in a font of the printer.
bool ShownByPrinterFont(TLabel& label, const TVar* v) {
  for (const auto& o : label.GetObjects())
    if (o->Variable == v)
      if (const auto* t = dynamic_cast<const TText*>(o); t != nullptr && t->PrinterFont) return true;
  return false;
}

}  // namespace

int TLabel::QuickPrintDialog(TVars& prompts, int startMode, std::string* settings, bool buildSettings) {
  int result = 0;
  InPrintDialog = true;
  auto proxy = std::make_unique<TIQuickPrintDialogProxy>();
  if (!proxy->Bind(TIQuickPrintDialogProxy::ProgId))
    WriteRunLog(".....Bind error for %s: %s\n", TIQuickPrintDialogProxy::ProgId, proxy->LastBindError().c_str());
  TVars extraA(this, false), extraB(this, false);
  try {
    proxy->Initialize(6, DeskTop.CurrentLanguageId(), "");
    auto* doc = dynamic_cast<kadroDocument*>(Document);
    if (doc != nullptr) {
      auto docObject = std::make_shared<LabelDocumentDispatch>(*doc);
      auto promptObject = std::make_shared<PromptListDispatch>(prompts);
      const bool lists = Visor.HasStoreLocation() && startMode != 0;
      std::shared_ptr<TAutoDispatch> objectA, objectB;
      if (lists) {
        CollectPrintDialogVars(extraA);
        CollectStoredPromptVars(extraB);
        objectA = std::make_shared<PromptListDispatch>(extraA);
        objectB = std::make_shared<PromptListDispatch>(extraB);
        proxy->PutVarList1(objectA);
        proxy->PutVarList2(objectB);
      }
      // The fresh settings of an export are the print run's to write; without them the dialog
      // starts from its own defaults.
      const std::string text;
      (void)buildSettings;
      const int code = static_cast<int>(
          proxy->ShowDialog(View ? 1 : 0, settings ? *settings : text, docObject, promptObject, startMode));
      result = code;
      if (code == 1 || code == 2) {
        // The values given in the dialog hold for the run: the variables are asked no more.
        for (TVar* v : prompts) {
          if (v->InputType == VarGivenLocal) continue;
          v->LocalKind = v->InputType;
          v->InputType = VarGivenLocal;
        }
      }
      if (lists && objectA) proxy->Call203();
      if (lists && objectB) proxy->Call205();
      if (code > 0 && settings != nullptr) *settings = proxy->GetReplyText();
    }
  } catch (const std::exception&) {
    // A failed exchange ends quietly: the result is what the dialog answered so far.
  }
  extraA.Flush();
  extraB.Flush();
  InPrintDialog = false;
  proxy->Unbind();
  return result;
}

int TLabel::CollectPrintDialogVars(TVars& list) {
  for (TVar* v : *GetVars())
    if (v->MustPromptAtPrint(this)) list.Add(v);
  return 0;
}

int TLabel::CollectStoredPromptVars(TVars& list) {
  for (TVar* v : *GetVars()) {
    if (v->InputType == 7 || v->InputType == 5 || v->InputType == 8) continue;
    if (!v->IsUsed(false)) continue;
    const bool prompted = v->InputType == VarPrompted || (v->InputType == VarGivenLocal && v->LocalKind == VarPrompted);
    if (!prompted) continue;
    if (!ShownByPrinterFont(*this, v)) continue;
    const TPromptVar* p = AsPrompt(v);
    if (p != nullptr && p->DefaultType == 2) continue;
    list.Add(v);
  }
  return 0;
}

bool TLabel::AllLabelsIdentical() {
  for (TVar* v : *GetVars()) {
    if (!v->IsUsed(false)) continue;
    if (v->VarIncrement.IncrementType != 0 && !v->AreAllObjectsMarked(this)) return false;
    const TPromptVar* p = AsPrompt(v);
    if (v->InputType == VarPrompted && p != nullptr && p->DefaultType != 2 && (p->PromptType == 1 || p->PromptType == 2))
      return false;
  }
  for (TOperator* f : Functions.All()) {
    if (f->OperatorKind != 4 || !f->IsUsed(false)) continue;
    const auto* lookup = dynamic_cast<const TSeekOperator*>(f);
    const int seek = lookup ? lookup->SeekType : 0;
    if ((seek == 1 || seek == 2) && (f->BasedOnQuantity || f->GetLifetimeLabels(1) > 0)) return false;
  }
  return true;
}
