// What a label answers before it prints: the exchange with the quick-print dialog, the lists of
// variables the dialog asks for, and whether every label of a run is the same.
#include <algorithm>
#include <exception>
#include <memory>

#include "database/TSeekOperator.h"
#include "functions/TOperator.h"
#include "label/TLabel.h"
#include "label/TLabelDocument.h"
#include "platform/framework/TDocManager.h"
#include "objects/ObjectKind.h"
#include "objects/TObject.h"
#include "objects/TText.h"
#include "platform/core/TextConv.h"
#include "platform/framework/TControl.h"
#include "platform/ole/TAutoDispatch.h"
#include "platform/print/RecordBytes.h"
#include "services/PrintOptionsText.h"
#include "services/TPrintOptions.h"
#include "services/ErrorReport.h"
#include "services/RunLog.h"
#include "services/TDeskTop.h"
#include "services/TIQuickPrintDialogProxy.h"
#include "services/UnknownReference.h"
#include "variables/TFormat.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/TVars.h"

namespace {

// The automation face of a list of variables the quick-print dialog asks for: 1 count, 2 the
// name of an index, 3 its value (its default while it has none), 4 (index, value, window) a new
// value the user typed: 0, or the id of the refusal, said over that window; 5 (index, edit's
// window handle) gives the dialog's edit the variable's validator.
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
      // A variable with no value of its own yet prints its default: the dialog offers that.
      case 3: return TAutoVal((v->Value.IsEmpty() ? v->DefaultValue : v->Value).Wide());
      case 4: {
        if (args.size() < 2) break;
        const TKadroContents answer(args[1].AsText());
        const int id = v->SetValue(answer);
        // The answer of this print's prompt, kept with the variable for the run.
        if (auto* p = dynamic_cast<TPromptVar*>(v); p != nullptr && id == 0) p->LastAnswer = answer;
        // A refused value is said, with its reasons, over the dialog: the old value would
        // otherwise print without a word.
        if (id != 0) {
          TWindow* owner = args.size() > 2 ? TWindow::FromHandle(static_cast<HWND>(args[2].AsLong())) : nullptr;
          ReportError(owner, id);
        }
        return TAutoVal(static_cast<int32_t>(id));
      }
      case 5: {
        if (args.size() < 2) break;
        auto* edit = dynamic_cast<TEdit*>(TWindow::FromHandle(static_cast<HWND>(args[1].AsLong())));
        return TAutoVal(static_cast<int32_t>(v->AttachEditValidator(edit) == 0 ? 1 : 0));
      }
      default: break;
    }
    ok = false;
    return {};
  }

 private:
  TVar* At(int32_t i) const { return i >= 0 && static_cast<size_t>(i) < list_.Size() ? list_[static_cast<size_t>(i)] : nullptr; }
  TVars& list_;
};

// What the print dialog asks of the label's document: 1 its title, 2 the name of the printer
// the label prints on, 3 whether that printer keeps labels (bit 0 of the driver's flag word),
// which is what storing in the printer needs.
class LabelDocumentDispatch : public TAutoDispatch {
 public:
  LabelDocumentDispatch(TDocument& doc, TLabel& label) : doc_(doc), label_(label) {}
  TAutoVal Invoke(int32_t dispId, TDispatchKind, std::vector<TAutoVal>&, bool& ok) override {
    ok = dispId >= 1 && dispId <= 3;
    switch (dispId) {
      case 1: return TAutoVal(kadro::platform::Utf8ToUtf16(doc_.GetTitle()));
      case 2: return TAutoVal(kadro::platform::Utf8ToUtf16(label_.GetPrinter().GetDevice()));
      case 3: {
        return TAutoVal(static_cast<int32_t>(label_.GetVisor().HasDriverFlag(TSVisor::KeepsLabels) ? 1 : 0));
      }
      default: return TAutoVal();
    }
  }

 private:
  TDocument& doc_;
  TLabel& label_;
};

const TPromptVar* AsPrompt(const TVar* v) { return dynamic_cast<const TPromptVar*>(v); }

// Bit of the settings' SetupFlags that asks the dialog for the values alone: an export into the
// printer takes no quantities, it only needs what the prompted variables hold.
constexpr uint32_t kValuesOnlySettings = 0x80;

}  // namespace

bool TLabel::ShowsInPrinterFont(const TVar* variable) const {
  for (const auto& o : GetObjects())
    if (o->Variable == variable)
      if (const auto* t = dynamic_cast<const TText*>(o); t != nullptr && t->PrinterFont) return true;
  return false;
}

bool TLabel::ShowsAsPicture(const TVar* variable) const {
  for (const auto& o : GetObjects())
    if (o->Variable == variable && o->GetPrintKind() == KindPicture) return true;
  return false;
}

int TLabel::QuickPrintDialog(TVars& prompts, int startMode, std::string* settings, bool buildSettings) {
  int result = 0;
  InPrintDialog = true;
  auto proxy = std::make_unique<TIQuickPrintDialogProxy>();
  if (!proxy->Bind(TIQuickPrintDialogProxy::ProgId))
    WriteRunLog(".....Bind error for %s: %s\n", TIQuickPrintDialogProxy::ProgId, proxy->LastBindError().c_str());
  TVars extraA(this, false), extraB(this, false);
  try {
    proxy->Initialize(6, DeskTop.CurrentLanguageId(), HelpFilePath);
    TDocument* doc = AsLabelDocument(Document) != nullptr ? Document : nullptr;
    if (doc != nullptr) {
      auto docObject = std::make_shared<LabelDocumentDispatch>(*doc, *this);
      auto promptObject = std::make_shared<PromptListDispatch>(prompts);
      const bool lists = Visor.HasStoreLocation() && startMode != 0;
      std::shared_ptr<TAutoDispatch> objectA, objectB;
      if (lists) {
        CollectPrintDialogVars(extraA);
        CollectStoredPromptVars(extraB);
        objectA = std::make_shared<PromptListDispatch>(extraA);
        objectB = std::make_shared<PromptListDispatch>(extraB);
        proxy->PutVarList1(GetUnknownAddRef(objectA));
        proxy->PutVarList2(GetUnknownAddRef(objectB));
      }
      // Without settings of the caller's, an export (or a caller that asks for it) hands fresh
      // settings marked for the values alone; the dialog then answers 3 for its OK.
      std::string text;
      if (startMode == 0 && settings == nullptr && (DeskTop.LabelExportMode || buildSettings)) {
        TPrintOptions fresh;
        InitPrintOptions(fresh);
        fresh.SetupFlags |= kValuesOnlySettings;
        text = BuildQuickPrintSettings(fresh);
      }
      const int code = static_cast<int>(
          proxy->ShowDialog(View ? 1 : 0, settings ? *settings : text, GetUnknownAddRef(docObject),
                            GetUnknownAddRef(promptObject), startMode));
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
    if (v->MustPromptAtPrint(this)) list.Append(v);
  return 0;
}

int TLabel::CollectStoredPromptVars(TVars& list) {
  for (TVar* v : *GetVars()) {
    if (v->InputType == 7 || v->InputType == 5 || v->InputType == 8) continue;
    if (!v->IsUsed(false)) continue;
    const bool prompted = v->InputType == VarPrompted || (v->InputType == VarGivenLocal && v->LocalKind == VarPrompted);
    if (!prompted) continue;
    // The printer asks for it when it prints the stored label: its fonts show it, or it goes
    // into a concatenation the printer computes.
    if (!ShowsInPrinterFont(v) && !v->FeedsStoredPrinterConcat(this)) continue;
    const TPromptVar* p = AsPrompt(v);
    if (p != nullptr && p->DefaultType == 2) continue;
    list.Append(v);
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

int TLabel::CountDatabaseFunctions() const {
  int count = 0;
  for (TOperator* f : Functions.All())
    if (f->OperatorKind == 4) ++count;
  return count;
}

void TLabel::FindQuantityVar(TPrintOptions& options) {
  TVar* quantityVar = nullptr;
  for (TVar* v : *GetVars())
    if (v->VarQuantity) {
      quantityVar = v;
      break;
    }
  // The quantity comes from a prompt asked for it, or a function counts by it.
  bool variableQuantity = false;
  if (quantityVar != nullptr) {
    for (TVar* v : *GetVars()) {
      const TPromptVar* p = AsPrompt(v);
      if (v->InputType == VarPrompted && p != nullptr && p->PromptType == 2) variableQuantity = true;
    }
    if (!variableQuantity)
      for (TOperator* f : Functions.All())
        if (f->BasedOnQuantity) variableQuantity = true;
  }
  // Only the first database look-up is looked at. A look-up that fetches the one record its key
  // names (seek types 0 and 3 with a filter) never reaches an end of its data: it answers each
  // label's key, and a key with no record is an error, so the run keeps the quantity asked for.
  bool databaseMark = false, selectionMark = false, collectMark = false;
  for (TOperator* f : Functions.All()) {
    if (f->OperatorKind != 4) continue;
    const auto* keyed = dynamic_cast<const TSeekOperator*>(f);
    const bool byKey = keyed != nullptr && keyed->bUseFilter && (keyed->SeekType == 0 || keyed->SeekType == 3) &&
                       !f->bCollect && !f->BasedOnQuantity;
    if (f->IsUsed(false) && !byKey && (f->GetLifetimeLabels(1) != -2 || f->BasedOnQuantity || f->bCollect)) {
      if (f->bCollect) {
        collectMark = true;
      } else {
        databaseMark = true;
        const auto* lookup = dynamic_cast<const TSeekOperator*>(f);
        selectionMark = lookup != nullptr && lookup->SeekType == 2;
      }
    }
    break;
  }
  const bool databaseQuantity = quantityVar != nullptr && quantityVar->InputType == 7;
  const bool quantityField = databaseQuantity && std::string(quantityVar->Name) == "!Quantity";
  if (databaseMark) options.SetupFlags |= 1;
  if (selectionMark) options.SetupFlags |= 2;
  if (collectMark) options.SetupFlags |= 4;
  if (variableQuantity) options.SetupFlags |= 8;
  if (databaseQuantity) options.SetupFlags |= 0x10;
  if (quantityField) options.SetupFlags |= 0x20;
  options.CurrentPrintType = GetPrinterVarMode();
  options.CurrentPrintSlot = GetCurrentStoreLocation().substr(0, 259);
  options.Quantity = Settings.DefaultQuantity;
  options.nCopies = Settings.QuantityOption;
  options.PagesSet = Settings.PrintPages;
  options.ProdKind = variableQuantity ? 2 : (databaseMark || selectionMark) ? 1 : 0;
}

bool TLabel::MatchesLastDefaultOptions(TPrintOptions a, TPrintOptions b) const {
  return a.SetupFlags == b.SetupFlags && a.CurrentPrintType == b.CurrentPrintType &&
         CountDatabaseFunctions() == LastDatabaseFunctionCount;
}

namespace {

// Looks a format reference up again after the printer's formats changed: a missing reference
// is looked up by its ID, one to a printer format (ID 1000 and up) again; a printer format the
// new printer lacks falls back to format 0.
template <class Holder>
void RelinkFormat(Holder& h, const TFormats& formats) {
  if (h.Format != nullptr && h.FormatID < 1000) return;
  h.Format = FindFormatByID(formats, h.FormatID);
  if (h.Format == nullptr && h.FormatID >= 1000) {
    h.FormatID = 0;
    h.Format = FindFormatByID(formats, 0);
  }
}

}  // namespace

void TLabel::ReplaceDriverFormats(const std::vector<DriverValueFormat>& formats) {
  // The label's list starts as the global one.
  if (Formats.empty()) Formats = FormatList();
  // Out with every printer format: those of the printer before, and any the label carried.
  std::erase_if(Formats, [](const TFormat* f) { return f->ID >= 1000 && f->ID <= 1999; });
  PrinterFormats.clear();
  for (const DriverValueFormat& f : formats) {
    uint8_t bytes[TFormatDef::kSize];
    for (size_t i = 0; i < f.Words.size(); ++i) {
      const auto w = static_cast<uint32_t>(f.Words[i]);
      for (size_t b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<uint8_t>(w >> (8 * b));
    }
    const TFormatDef def = TFormatDef::FromBytes(bytes);
    if (def.ID < 1000 || def.ID > 1999) continue;
    PrinterFormats.push_back(std::make_unique<TFormat>(def));
    AddFormat(Formats, PrinterFormats.back().get());
  }
  for (TVar* v : *GetVars()) RelinkFormat(*v, Formats);
  // Objects; a clock's text is computed again, since its format may have changed.
  for (TObject* o : Objects) {
    RelinkFormat(*o, Formats);
    TVar* v = o->Variable;
    if (v == nullptr || (v->InputType != 2 && v->InputType != 3)) continue;
    // A text binds its font to the printer's device: while a change of printer reads the
    // driver before that device is there, it would find no printer font and hand a printer's
    // clock to the program for good. The binding that follows the change binds it.
    const bool text = dynamic_cast<TText*>(o) != nullptr;
    if (!text || (PrintDC != nullptr && PrintDC->IsValid())) o->RecalcContents();
    // The value after the binding, which may have given the clock another picture.
    TKadroContents value;
    v->ComputeValue(value, 0, false);
    // A paragraph always, a text only where the printer swapped its font for a raster one of its
    // own: the new value may then need another frame.
    if (auto* t = dynamic_cast<TText*>(o)) {
      if (o->Kind == KindParagraph || (o->Kind == KindText && t->PrinterReplacedFont())) t->RemeasureForPrinter(false);
    }
    o->SetContents(value, -1, -1);
  }
}
