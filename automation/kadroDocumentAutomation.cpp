#include "automation/kadroDocumentAutomation.h"

#include "automation/TAutomationPrintRoad.h"
#include "automation/TLabelAutomation.h"
#include "automation/TPrintRequest.h"
#include "automation/kadroAppAutomation.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocument.h"
#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"
#include "platform/framework/TApplication.h"
#include "platform/ole/TAutoConnection.h"
#include "platform/framework/TXOwl.h"
#include "services/PictureHelpers.h"
#include "services/ErrorReport.h"
#include "printrun/JobCommand.h"
#include "printrun/PrintCounts.h"
#include "printrun/PrintTarget.h"
#include "printrun/TAutoPreviewData.h"
#include "printrun/TPrintRunner.h"
#include "services/JobState.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "variables/TPicture.h"
#include "services/MessageIds.h"

#include <algorithm>

TAutoClass* kadroDocumentClass = nullptr;

namespace {

// Raises the silent flag for the length of an accessor and puts the old value back.
struct SilentScope {
  bool old = SilentMode;
  SilentScope() { SilentMode = true; }
  ~SilentScope() { SilentMode = old; }
};

// Raises the printer's unattended flag around one step of the print road.
struct UnattendedScope {
  TKadroPrinter& printer;
  explicit UnattendedScope(TKadroPrinter& p) : printer(p) { printer.SetUnattended(true); }
  ~UnattendedScope() { printer.SetUnattended(false); }
};

// A run broken off: the printer's pending text becomes a detail (with no label of its own) of
// error 32742, unless the run recorded an error itself.
void ReportBrokenRun(TLabel& label) {
  if (SilentError.ErrorID != 0) return;
  const std::string text = label.GetPrinter().TakeErrorText();
  if (!text.empty()) ExtKadroError().Add(TKadroContents(text), TKadroContents(""));
  ReportError(nullptr, Msg::PrintRunBrokenOff);
}

// Where the document's prints go: the file a PORT command named; else the port the client wrote
// into the label's PrinterPort, when it is a file or device of its own (an absolute path: a name
// of another system's port, such as "LPT1:", names nothing here); else the printer's port.
std::string OutputText(const kadroDocument& doc) {
  if (!doc.PrintPort.empty()) return doc.PrintPort;
  if (doc.PortText.empty() || doc.PortText.front() != '/') return {};
  TLabel* label = doc.GetLabel();
  if (label != nullptr && doc.PortText == label->GetPrinter().GetPort()) return {};
  return FormatPrintTarget(doc.PortText, false);
}

// A port the client named as a plain file path that cannot be a file: a folder, or a name in a
// folder that does not exist. Refused before the run with the reason and the name (the run broke
// off with "Printer error 1"). Quoted texts and ",APPEND" of a PORT command are the run's own.
bool PortRefused(const std::string& output) {
  if (output.empty() || output.front() != '/' || output.find_first_of("\",") != std::string::npos) return false;
  if (kadro::platform::FileCanStandAt(output)) return false;
  ReportError(nullptr, Msg::FileNotWritable, nullptr, output.c_str());
  return true;
}

// The text as the print road takes it: null for the printer's own port.
const char* OutputFile(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

kadroDocument& Doc(TAutoServed* owner) { return *dynamic_cast<kadroDocument*>(owner); }

// Counts out of range are refused before anything prints, with the reason as the detail: no
// road prints a count that another refuses, and none answers success for a count that would
// print without end. labelsPerSheet 0: the skip is not checked (a request ignores one it cannot
// use).
bool CountsRefused(const TPrintCounts& counts, int64_t labelsPerSheet) {
  const std::string why = PrintCountsOutOfRange(counts, labelsPerSheet);
  if (why.empty()) return false;
  ExtKadroError().Add(TKadroContents(why), TKadroContents(""));
  ReportError(nullptr, kPrintCountOutOfRange);
  return true;
}

int64_t LabelsPerSheet(TLabel& label) {
  const TLabelSettings& s = label.GetSettings();
  return std::max<int64_t>(1, static_cast<int64_t>(s.WebX) * s.WebY);
}

constexpr int kMacroNotInSession = 1275;
constexpr int kMacroNoSession = 1276;
constexpr int kMacroPrinterRefused = 1289;
constexpr long kMacroVariableDetail = 15019;
constexpr unsigned kSaveReadOnly = 6520;

}  // namespace

bool kadroDocumentAutomation::Print(kadroDocument& doc, const std::string& request) {
  TLabel* label = doc.GetLabel();
  if (!label) return false;
  const TPrintRequest r = TPrintRequest::ParsePrint(request);
  label->StopUpdates = r.StopUpdates;
  SilentError.ErrorID = 0;
  {
    UnattendedScope unattended(label->GetPrinter());
    SilentScope silent;
    // A quantity of 0 (or one with no digits) asks for nothing: the run prints nothing and that
    // is no failure. Any other count must be one the job language would print.
    if ((r.Quantity != 0 || r.TooLarge) && CountsRefused(r.Counts(), 0)) return false;
    const std::string output = OutputText(doc);
    if (PortRefused(output)) return false;
    try {
      TAutomationPrintRoad::PrintWithOptions(r.Quantity, r.Skip, r.Copies, r.Sets, OutputFile(output),
                                             r.PrintMode(), doc, r.JobLines());
    } catch (const TXOwl&) {
      // A run that said nothing of its own failure is reported with what the printer told.
      ReportBrokenRun(*label);
      return false;
    }
  }
  const int status = label->GetPrinter().GetErrorCode();
  if (SilentError.ErrorID == 0 && status < 0) {
    SilentError.ErrorID = status;
    SilentError.message = label->GetPrinter().TakeErrorText();
    SilentError.detailedMessage = SilentError.message;
  }
  return SilentError.ErrorID == 0 && status >= 0;
}

bool kadroDocumentAutomation::SessionStart(kadroDocument& doc) {
  if (doc.SessionRunning) return false;
  TLabel* label = doc.GetLabel();
  PrintSessionActive = label != nullptr && (label->OriginalPrintIdGiven || !ParentPrintJobId.empty());
  if (!label) return false;
  SilentError.ErrorID = 0;
  SilentScope silent;
  try {
    UnattendedScope unattended(label->GetPrinter());
    const std::string output = OutputText(doc);
    if (PortRefused(output)) return false;
    TAutomationPrintRoad::BeginPrintSession(OutputFile(output), 1, doc);
  } catch (const xmsg&) {
    ReportBrokenRun(*label);
    return false;
  }
  if (SilentError.ErrorID != 0) return false;
  doc.SessionRunning = true;
  doc.SessionClient = TAutoConnection::CallingId();
  // A session for a label with an original print id, or under a parent print job, is an
  // identified one.
  PrintSessionActive = label->OriginalPrintIdGiven || !ParentPrintJobId.empty();
  return true;
}

bool kadroDocumentAutomation::SessionPrint(kadroDocument& doc, const std::string& request) {
  if (!doc.SessionRunning) return false;
  TLabel* label = doc.GetLabel();
  if (!label) return false;
  const TPrintRequest r = TPrintRequest::ParseSession(request);
  SilentError.ErrorID = 0;
  SilentScope silent;
  bool ok = true;
  if ((r.Quantity != 0 || r.TooLarge) && CountsRefused(r.Counts(), 0)) {
    ok = false;
  } else {
    try {
      UnattendedScope unattended(label->GetPrinter());
      TAutomationPrintRoad::SessionPrint(r.Quantity, r.Skip);
      ok = SilentError.ErrorID == 0;
    } catch (const xmsg&) {
      ReportBrokenRun(*label);
      ok = false;
    }
  }
  if (!ok) {
    // A failed part ends the session.
    try {
      TAutomationPrintRoad::EndPrintSession();
    } catch (const xmsg&) {
    }
    doc.SessionRunning = false;
    PrintSessionActive = false;
  }
  return ok;
}

bool kadroDocumentAutomation::SessionEnd(kadroDocument& doc) {
  if (!doc.SessionRunning) return false;
  doc.SessionRunning = false;
  PrintSessionActive = false;
  TLabel* label = doc.GetLabel();
  if (!label) return false;
  SilentError.ErrorID = 0;
  SilentScope silent;
  try {
    UnattendedScope unattended(label->GetPrinter());
    TAutomationPrintRoad::EndPrintSession();
  } catch (const xmsg&) {
    ReportBrokenRun(*label);
    return false;
  }
  return SilentError.ErrorID == 0;
}

bool kadroDocumentAutomation::ExecuteMacro(kadroDocument& doc, const std::u16string& macro) {
  TLabel* label = doc.GetLabel();
  if (TApplication::Current() == nullptr || label == nullptr) return false;
  const bool previewData = !AutoPreviewDataFile.empty();
  SilentScope silent;
  // Commands that would leave the session's print job behind wait until it ends.
  const auto refusedInSession = [&] {
    if (!doc.SessionRunning) return false;
    ReportError(nullptr, kMacroNotInSession);
    return true;
  };
  try {
    const JobCommand cmd = ParseJobCommand(macro);
    switch (cmd.Code) {
      case JobCmdLabel:
      case JobCmdReturn:
      case JobCmdSyntaxError:
      case JobCmdBadSetValue:
        return false;
      case JobCmdSet: {
        const int r = label->SetVariableValue(cmd.Text1, kadro::platform::Utf16ToUtf8(cmd.WideValue), cmd.Number1,
                                              cmd.Number2);
        if (r == 0) return true;
        if (!JobIgnoreErrors) {
          ExtKadroError().AddEntry(kMacroVariableDetail, TKadroContents("VarName=" + cmd.Text1));
          ReportError(nullptr, r);
        }
        return false;
      }
      case JobCmdPrint:
        if (refusedInSession()) return false;
        if (cmd.QuantityUnreadable) {
          // A quantity that is no number would print nothing and answer success.
          ReportError(nullptr, Msg::PrintQuantityInvalid);
          return false;
        }
        // The line's counts have the bounds they have in a job file.
        if (CountsRefused(JobPrintCounts(cmd), LabelsPerSheet(*label))) return false;
        {
          // A run that recorded an error printed less than asked, and that is no success.
          SilentError.ErrorID = 0;
          const std::string output = OutputText(doc);
          if (PortRefused(output)) return false;
          TAutomationPrintRoad::PrintWithOptions(cmd.Quantity, cmd.Skip, cmd.Copies, cmd.LabelSets,
                                                 OutputFile(output), 1, doc, std::string());
          return SilentError.ErrorID == 0;
        }
      case JobCmdQuit:
      case JobCmdFileClose:
        return !refusedInSession();
      case JobCmdPort:
        if (refusedInSession()) return false;
        doc.PrintPort = cmd.Text1;
        return true;
      case JobCmdMessageBox:
      case JobCmdDeleteFile:
      case JobCmdCreateFile:
      case JobCmdLogin:
        // The program's job runner carries out the commands that reach outside the label. A file
        // it refused to make or delete (outside the allowed folders, or refused by the system)
        // answers false, beside the reason it reported: never a success for nothing done.
        return !JobCommandRunner || JobCommandRunner(1, macro, true);
      case JobCmdPrinter: {
        if (refusedInSession()) return false;
        const std::string before = label->GetPrinter().GetDevice();
        const bool switched = label->Binding.SetPrinterByName(cmd.Text1);
        // The label keeps its printer, as it does when the client puts PrinterName.
        if (switched && label->GetPrinter().GetDevice() != before) label->SetDirty(true);
        if (!switched && !JobIgnoreErrors) {
          // The name is the detail's text: the detailed message names the printer.
          ExtKadroError().Add(TKadroContents(cmd.Text1), TKadroContents(""));
          ReportError(nullptr, kMacroPrinterRefused);
        }
        return switched;
      }
      case JobCmdPrintJobName:
        if (refusedInSession()) return false;
        TPrintRunner::PrintJobName = cmd.Text1;
        return true;
      case JobCmdSessionStart:
        if (previewData) return true;
        TAutomationPrintRoad::BeginPrintSession(nullptr, 1, doc);
        doc.SessionRunning = true;
        return true;
      case JobCmdSessionPrint:
        if (!doc.SessionRunning && !previewData) {
          ReportError(nullptr, kMacroNoSession);
          return false;
        }
        if (cmd.QuantityUnreadable) {
          ReportError(nullptr, Msg::PrintQuantityInvalid);
          return false;
        }
        if (CountsRefused(JobPrintCounts(cmd), LabelsPerSheet(*label))) return false;
        if (previewData)
          TAutomationPrintRoad::PrintWithOptions(cmd.Quantity, cmd.Skip, 1, 1, nullptr, 1, doc, std::string());
        else
          TAutomationPrintRoad::SessionPrint(cmd.Quantity, cmd.Skip);
        return true;
      case JobCmdSessionEnd:
        if (previewData) return true;
        if (!doc.SessionRunning) {
          ReportError(nullptr, kMacroNoSession);
          return false;
        }
        TAutomationPrintRoad::EndPrintSession();
        doc.SessionRunning = false;
        return true;
      case JobCmdSetPrintParam: {
        const int r = label->Binding.SetPrintParam(cmd.Text1, cmd.Text2);
        if (r == 0) {
          label->SetDirty(true);  // the printer's settings are kept with the label
          return true;
        }
        if (!JobIgnoreErrors) ReportError(nullptr, r);
        return false;
      }
      case JobCmdIgnoreError:
        JobIgnoreErrors = cmd.Flag != 0;
        return true;
      case JobCmdClearVariableValues:
        return label->ResetVariableValues();
      default:
        return true;
    }
  } catch (const xmsg&) {
    return false;
  }
}

bool kadroDocumentAutomation::GetLabelPreview(kadroDocument& doc, const std::string& file, int32_t width, int32_t height) {
  // Sizes a picture cannot have (or that no memory holds) make no picture.
  if (width < 1 || height < 1 || width > 10000 || height > 10000) return false;
  TLabel* label = doc.GetLabel();
  if (!label) return false;
  // The picture the window's previews show: the label fitted and centred in the asked size, its
  // variables showing their sample values.
  const bool wasRendering = label->RenderingPreview;
  label->RenderingPreview = true;
  std::optional<TDib> picture;
  try {
    picture = label->MakePreviewDib(width, height, true, true);
  } catch (...) {
    picture.reset();
  }
  label->RenderingPreview = wasRendering;
  // Where the design view shows live values, the objects get them back.
  if (DeskTop.VariableViewMode == 1) label->PropagateVariable(nullptr, false, true);
  if (!picture) return false;
  return SaveDib(*picture, file, false, 0, 0);
}

// --- command classes ------------------------------------------------------------------------

class kadroDocumentAutomation::TThisCommand : public TAutoCommand {
 public:
  TThisCommand(TAutoServed* owner, int attr) : TAutoCommand(attr), This(&Doc(owner)) {}
  kadroDocument* This;
};

class kadroDocumentAutomation::TCommand_FileName : public TThisCommand {
 public:
  TCommand_FileName(TAutoServed* o, int attr, std::string v) : TThisCommand(o, attr), value(std::move(v)) {}
  void Execute() override {
    if (Attr & akGet)
      value = This->GetDocPath();
    else
      This->SetDocPath(value);  // a refused path leaves the document as it was
  }
  void Return(TAutoVal& v) override { v = TAutoVal(kadro::platform::Utf8ToUtf16(value)); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    return new TCommand_FileName(o, attr, (attr & akGet) ? std::string() : s.String(TAutoStack::PutIndex));
  }
  std::string value;
};

class kadroDocumentAutomation::TCommand_app : public TAutoCommand {
 public:
  TCommand_app(int attr, TAutoDescriptor app) : TAutoCommand(attr), app(app) {}
  void Return(TAutoVal& v) override { v = TAutoVal(app); }
  static TAutoCommand* Build(TAutoServed*, int attr, TAutoStack&) { return new TCommand_app(attr, TAutoStack::Application()); }
  TAutoDescriptor app;
};

// Methods of the document answer a boolean: as VT_BOOL, or as a long 1 or 0 where `asLong`.
template <bool asLong>
class TDocBoolCommand : public kadroDocumentAutomation::TThisCommand {
 public:
  using TThisCommand::TThisCommand;
  void Return(TAutoVal& v) override {
    if constexpr (asLong)
      v = TAutoVal(int32_t{result ? 1 : 0});
    else
      v = TAutoVal(result);
  }
  bool result = false;
};

class kadroDocumentAutomation::TCommand_Save : public TDocBoolCommand<false> {
 public:
  using TDocBoolCommand::TDocBoolCommand;
  void Execute() override {
    SilentScope silent;
    const long before = SilentError.ErrorID;
    result = This->Commit(true);
    // A commit that could not write says nothing itself: the document manager's error records
    // why (read-only, or not writable there) with the path, unless the commit reported its own.
    if (!result && SilentError.ErrorID == before && This->GetDocManager() != nullptr) {
      SilentError.ErrorID = 0;
      This->GetDocManager()->PostDocMessage(*This, This->IsReadOnly() ? kSaveReadOnly : Msg::FileNotWritable, 0);
    }
  }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) { return new TCommand_Save(o, attr); }
};

class kadroDocumentAutomation::TCommand_FuncPrint : public TDocBoolCommand<true> {
 public:
  TCommand_FuncPrint(TAutoServed* o, int attr, std::string q) : TDocBoolCommand(o, attr), quantity(std::move(q)) {}
  void Execute() override { result = kadroDocumentAutomation::Print(*This, quantity); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) { return new TCommand_FuncPrint(o, attr, s.String(0)); }
  std::string quantity;
};

class kadroDocumentAutomation::TCommand_FuncExecuteMacro : public TDocBoolCommand<true> {
 public:
  TCommand_FuncExecuteMacro(TAutoServed* o, int attr, std::u16string m) : TDocBoolCommand(o, attr), macro(std::move(m)) {}
  void Execute() override { result = kadroDocumentAutomation::ExecuteMacro(*This, macro); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) { return new TCommand_FuncExecuteMacro(o, attr, s.Wide(0)); }
  std::u16string macro;
};

class kadroDocumentAutomation::TCommand_FuncExportToZerivadu : public TDocBoolCommand<true> {
 public:
  using TDocBoolCommand::TDocBoolCommand;
  void Execute() override { result = false; }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) { return new TCommand_FuncExportToZerivadu(o, attr); }
};

class kadroDocumentAutomation::TCommand_FuncSessionStart : public TDocBoolCommand<false> {
 public:
  using TDocBoolCommand::TDocBoolCommand;
  void Execute() override { result = kadroDocumentAutomation::SessionStart(*This); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) { return new TCommand_FuncSessionStart(o, attr); }
};

class kadroDocumentAutomation::TCommand_FuncSessionPrint : public TDocBoolCommand<false> {
 public:
  TCommand_FuncSessionPrint(TAutoServed* o, int attr, std::string q) : TDocBoolCommand(o, attr), quantity(std::move(q)) {}
  void Execute() override { result = kadroDocumentAutomation::SessionPrint(*This, quantity); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) { return new TCommand_FuncSessionPrint(o, attr, s.String(0)); }
  std::string quantity;
};

class kadroDocumentAutomation::TCommand_FuncSessionEnd : public TDocBoolCommand<false> {
 public:
  using TDocBoolCommand::TDocBoolCommand;
  void Execute() override { result = kadroDocumentAutomation::SessionEnd(*This); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) { return new TCommand_FuncSessionEnd(o, attr); }
};

class kadroDocumentAutomation::TCommand_FuncGetLabelPreview : public TDocBoolCommand<false> {
 public:
  TCommand_FuncGetLabelPreview(TAutoServed* o, int attr, std::string f, int32_t w, int32_t h)
      : TDocBoolCommand(o, attr), file(std::move(f)), width(w), height(h) {}
  void Execute() override { result = kadroDocumentAutomation::GetLabelPreview(*This, file, width, height); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    return new TCommand_FuncGetLabelPreview(o, attr, s.String(0), s.Long(1), s.Long(2));
  }
  std::string file;
  int32_t width, height;
};

// Documents are the program's: a client's release never deletes one.
class kadroDocumentAutomation::TCommand_dtr : public TAutoCommand {
 public:
  explicit TCommand_dtr(int mode) : TAutoCommand(0), mode(mode) {}
  void Execute() override {
    if (mode == 2 && TApplication::Current()) TApplication::Current()->PostQuitMessage(0);
  }
  static TAutoCommand* Build(TAutoServed*, int mode) { return new TCommand_dtr(mode); }
  int mode;
};

TAutoSymbol* kadroDocumentAutomation::Table() {
  using C = kadroDocumentAutomation;
  static TAutoSymbol table[] = {
      {"LabelFileName", "", akProperty, -1, {VT_BSTR}, &C::TCommand_FileName::Build},
      {"Application", "Application object", akGet, -1, {VT_DISPATCH, &kadroAppClass}, &C::TCommand_app::Build},
      {"Save", "", akMethod, -1, {VT_BOOL}, &C::TCommand_Save::Build},
      {"Print", "", akMethod, -1, {VT_I4}, &C::TCommand_FuncPrint::Build},
      {"Quantity", "", akArg, 0, {VT_BSTR}},
      {"ExecuteMacro", "", akMethod, -1, {VT_I4}, &C::TCommand_FuncExecuteMacro::Build},
      {"Macro", "", akArg, 0, {VT_BSTR}},
      {"ExportToZerivadu", "", akMethod, -1, {VT_I4}, &C::TCommand_FuncExportToZerivadu::Build},
      {"ExportDir", "", akArg, 0, {VT_BSTR}},
      {"SessionStart", "", akMethod, -1, {VT_BOOL}, &C::TCommand_FuncSessionStart::Build},
      {"SessionPrint", "", akMethod, -1, {VT_BOOL}, &C::TCommand_FuncSessionPrint::Build},
      {"Quantity", "", akArg, 0, {VT_BSTR}},
      {"SessionEnd", "", akMethod, -1, {VT_BOOL}, &C::TCommand_FuncSessionEnd::Build},
      {"GetLabelPreview", "", akMethod, -1, {VT_BOOL}, &C::TCommand_FuncGetLabelPreview::Build},
      {"FileName", "", akArg, 0, {VT_BSTR}},
      {"Width", "", akArg, 0, {VT_I4}},
      {"Height", "", akArg, 0, {VT_I4}},
      // Every member of ILabel, on the document's label (ids 11 to 86).
      {"", "", akExtends, -1, {VT_DISPATCH, &kadroLabelClass}, nullptr, &TLabelAutomation::LabelOfDocument},
      {"IKadroLabel", "", akClose, 0, {}, nullptr, nullptr, nullptr, TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION},
  };
  table[std::size(table) - 1].Release = &C::TCommand_dtr::Build;
  return table;
}
