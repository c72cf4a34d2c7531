/*
 * Answers a client's calls on a label and on its settings. A label member is a small function of
 * type TLabelBody; TLabelCommand runs it in Execute with silent mode on, keeps the answer and
 * gives it back in Return. The body learns from the kind of call whether a property is read or
 * written, so one body serves both. Settings are read through member descriptions and shared
 * templates, and their size is set by a command of its own. Bodies that change what is kept with
 * the label report it through NoteClientChange. Exports to a printer file and prints that answer a
 * job ID are worked out in TLabelAutomation's own functions.
 */
#include "automation/TLabelAutomation.h"

#include "automation/TDatabaseAutomation.h"
#include "automation/TFunctionAutomation.h"
#include "database/TDatabases.h"

#include "automation/TAutoMembers.h"
#include "automation/TObjectAutomation.h"
#include "automation/TVarListAutomation.h"
#include "automation/kadroDocumentAutomation.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocument.h"
#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TXOwl.h"
#include "printrun/TPrintRunner.h"
#include "services/ErrorReport.h"
#include "services/CommandIds.h"
#include "services/MessageIds.h"

// The tables hold the addresses of these pointers and can be built while they are null. Describe
// and kSettings copy the value into a descriptor, so the classes have to be set before a label or
// its settings are handed out.
TAutoClass* kadroLabelClass = nullptr;
TAutoClass* kadroLabelSettingsClass = nullptr;

namespace {

// One member's body: the label, the call's arguments and its kind; the answer as it goes back.
using TLabelBody = TAutoVal (*)(TLabel&, TAutoStack&, int);

// The body is a template argument, so each member gets a command type and a static Build of its
// own, and a table row needs nothing but that plain function pointer. This works because the
// bodies are constexpr pointers made from lambdas without captures; a lambda that captures would
// not convert.
template <TLabelBody Body>
class TLabelCommand : public TAutoCommand {
 public:
  // The arguments are copied into the command. Build gets the stack by reference and the body
  // reads it only later, in Execute, when the caller's stack may have moved on.
  TLabelCommand(TLabel* label, int attr, TAutoStack args) : TAutoCommand(attr), This(label), args_(std::move(args)) {}
  void Execute() override {
    // The client waits for the answer: a failure becomes the application's last error (what
    // the client reads back) instead of a message that somebody at the screen must close.
    const bool silent = SilentMode;
    // The earlier value is put back afterwards, not a fixed false, so a command that runs while
    // silent mode is already on does not end it for the code around it.
    SilentMode = true;
    try {
      result_ = Body(*This, args_, Attr);
    } catch (...) {
      // The failing path restores the mode as well before the exception goes on to the caller.
      // Without this, one failed call would leave the program silent for the user at the screen.
      SilentMode = silent;
      throw;
    }
    SilentMode = silent;
  }
  // The answer is moved out, so it can be fetched once; a second Return would find a moved-from
  // value.
  void Return(TAutoVal& v) override { v = std::move(result_); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    auto* label = dynamic_cast<TLabel*>(o);
    return label ? new TLabelCommand(label, attr, s) : nullptr;
  }
  TLabel* This;

 private:
  TAutoStack args_;
  TAutoVal result_;
};

// Strings are kept as UTF-8 here and go to the client as UTF-16. A body that answers text has to
// pass through this function, or letters outside ASCII would arrive garbled.
TAutoVal Text(const std::string& s) { return TAutoVal(kadro::platform::Utf8ToUtf16(s)); }
// The cast fixes the width at the 32 bits of VT_I4, whatever the size of long on the platform.
TAutoVal Long(long v) { return TAutoVal(static_cast<int32_t>(v)); }
// A flag as most members answer it: a long 1 or 0.
TAutoVal Flag(bool v) { return TAutoVal(int32_t{v ? 1 : 0}); }
// Tests the put bit alone, so other bits set in attr do not disturb the choice between reading and
// writing.
bool Writing(int attr) { return (attr & akPut) != 0; }
// The new value of a property write lies on the stack under this index, while a method's first
// argument lies under 0. Reading a property's value with index 0 would miss it.
constexpr int kPut = TAutoStack::PutIndex;

// --- the label's lists ---------------------------------------------------------------------------

constexpr TLabelBody kObjects = [](TLabel& l, TAutoStack&, int) {
  return TAutoVal(TAutoDescriptor{&l.GetObjects(), kadroObjectListClass, 0});
};
constexpr TLabelBody kVariables = [](TLabel& l, TAutoStack&, int) {
  return TAutoVal(TVarListAutomation::Describe(l.GetVars()));
};
// Global variables are not kept by this program: no object.
constexpr TLabelBody kNoObject = [](TLabel&, TAutoStack&, int) { return TAutoVal(TAutoDescriptor{}); };
// Hands out the list inside the label, so repeated requests reach the same object. This differs
// from kDatabases, which makes a new object each time.
constexpr TLabelBody kFunctions = [](TLabel& l, TAutoStack&, int) {
  return TAutoVal(TFunctionAutomation::DescribeList(&l.Functions));
};
// A new view of the lookups for each request; the client's release frees it.
constexpr TLabelBody kDatabases = [](TLabel& l, TAutoStack&, int) {
  // The view is laid over the same Functions list that kFunctions serves, since lookups are kept
  // there among the other operators. Nothing here holds on to the pointer; the descriptor is the
  // only thing that carries it.
  return TAutoVal(TDatabaseAutomation::DescribeNewList(new TDatabases(&l.Functions)));
};
// Answers with no object too, but writes the release mode out as 1, the mode of objects that the
// client's release frees. With a null object there is nothing to free.
constexpr TLabelBody kNoListForClient = [](TLabel&, TAutoStack&, int) { return TAutoVal(TAutoDescriptor{nullptr, nullptr, 1}); };
constexpr TLabelBody kSettings = [](TLabel& l, TAutoStack&, int) {
  return TAutoVal(TAutoDescriptor{&l.GetSettings(), kadroLabelSettingsClass, 0});
};

// --- state and contents ----------------------------------------------------------------------------

constexpr TLabelBody kFalse = [](TLabel&, TAutoStack&, int) { return Flag(false); };
constexpr TLabelBody kCurrUnit = [](TLabel& l, TAutoStack&, int) { return Long(l.GetUnit()); };
constexpr TLabelBody kLastRevision = [](TLabel& l, TAutoStack&, int) { return Long(l.GetLastRevisionID()); };
constexpr TLabelBody kStockType = [](TLabel& l, TAutoStack&, int) { return Text(l.GetSettings().StockType); };
constexpr TLabelBody kStockName = [](TLabel& l, TAutoStack&, int) { return Text(l.GetSettings().StockName); };
constexpr TLabelBody kLinked = [](TLabel& l, TAutoStack&, int) { return Flag(l.GetSettings().IsLinkedToStock); };
constexpr TLabelBody kReadOnly = [](TLabel& l, TAutoStack&, int) { return Flag(l.GetIsLabelReadOnly()); };
constexpr TLabelBody kDependants = [](TLabel& l, TAutoStack& s, int) { return Text(l.GetDependantFilesList(s.Long(0))); };
constexpr TLabelBody kFormFile = [](TLabel& l, TAutoStack&, int) { return Text(l.GetSettings().FormFileName); };
// A write takes any nonzero number as true, so 5 reads back as 1. It notes a change each time,
// even when the value stays the same, and answers with an empty value, as the other property
// writes here do.
constexpr TLabelBody kAspectRatio = [](TLabel& l, TAutoStack& s, int attr) {
  if (Writing(attr)) {
    l.AspectRatio = s.Long(kPut) != 0;
    NoteClientChange(&l);  // kept with the label
  }
  return Writing(attr) ? TAutoVal() : Flag(l.AspectRatio);
};
// Passes the client's flag on as it is, so a client can clear the mark as well as set it. The
// method has no result, which is why the row says VT_EMPTY.
constexpr TLabelBody kSetDirty = [](TLabel& l, TAutoStack& s, int) {
  l.SetDirty(s.Bool(0));
  return TAutoVal();
};
constexpr TLabelBody kLocalActiveX = [](TLabel& l, TAutoStack& s, int attr) {
  if (Writing(attr)) l.SetLocalActiveX(s.Long(kPut) != 0);
  return Writing(attr) ? TAutoVal() : Flag(l.LocalActiveX);
};
// A change is noted only when the label reports that it was done, so a call that fails does not
// mark the label as changed.
constexpr TLabelBody kSetObjectVisible = [](TLabel& l, TAutoStack& s, int) {
  const bool done = l.SetObjectVisible(s.String(0), s.Bool(1));
  if (done) NoteClientChange(&l);
  return Flag(done);
};
constexpr TLabelBody kGenVariable = [](TLabel& l, TAutoStack& s, int) { return Long(l.GetGenVariableForFunction(s.Long(0))); };
// Makes a label body out of an editor request: Message picks the request, and WithId says whether
// the call brings an ID. DeleteObject with ID 12 sends its message with 12, while NewFunction
// sends its message with 0 and never reads the stack. The signature has to stay that of
// TLabelBody, since the instances are used as template arguments of TLabelCommand.
template <unsigned Message, bool WithId>
TAutoVal PostRequest(TLabel& l, TAutoStack& s, int) {
  return Flag(l.PostEditRequest(Message, WithId ? s.Long(0) : 0));
}

// --- printer and print parameters ----------------------------------------------------------------

constexpr TLabelBody kPrinterName = [](TLabel& l, TAutoStack& s, int attr) {
  if (!Writing(attr)) return Text(l.Binding.GetPrinterName());
  // The label keeps its printer: another one is a change to save.
  const std::string before = l.Binding.GetPrinterName();
  l.Binding.SetPrinterName(s.String(kPut));
  // The name is read back and not compared with the argument, because the binding decides what it
  // takes. If it keeps the old printer, or is given the same one again, the label does not count
  // as changed.
  if (l.Binding.GetPrinterName() != before) NoteClientChange(&l);
  return TAutoVal();
};
// A new port goes to the binding only; this body does not note it as a change to the label.
constexpr TLabelBody kPrinterPort = [](TLabel& l, TAutoStack& s, int attr) {
  if (Writing(attr)) l.Binding.SetPrinterPort(s.String(kPut));
  return Writing(attr) ? TAutoVal() : Text(l.Binding.GetPrinterPort());
};
constexpr TLabelBody kResX = [](TLabel& l, TAutoStack&, int) { return Long(l.GetResX()); };
constexpr TLabelBody kResY = [](TLabel& l, TAutoStack&, int) { return Long(l.GetResY()); };
constexpr TLabelBody kPrintersList = [](TLabel& l, TAutoStack&, int) { return Text(l.Binding.GetPrintersList()); };
constexpr TLabelBody kSavedPrinter = [](TLabel& l, TAutoStack&, int) { return Text(l.Binding.GetSavedPrinterName()); };
// Keeps the client's text in a field of the label and reads it back as given. It does not select a
// printer and notes no change.
constexpr TLabelBody kOriginalPrinter = [](TLabel& l, TAutoStack& s, int attr) {
  if (Writing(attr)) l.OriginalPrinterName = s.String(kPut);
  return Writing(attr) ? TAutoVal() : Text(l.OriginalPrinterName);
};
constexpr TLabelBody kGetPrintParam = [](TLabel& l, TAutoStack& s, int) { return Text(l.Binding.GetPrintParam(s.String(0))); };
// Takes the printer's name as argument 0 and the parameter's name as argument 1, where
// GetPrintParam takes only the parameter. The order has to match the argument rows in the table.
constexpr TLabelBody kGetPrintParamEx = [](TLabel& l, TAutoStack& s, int) {
  return Text(l.Binding.GetPrintParamEx(s.String(0), s.String(1)));
};
constexpr TLabelBody kSetPrintParam = [](TLabel& l, TAutoStack& s, int) {
  const bool done = l.Binding.AutoSetPrintParam(s.String(0), s.String(1));
  if (done) NoteClientChange(&l);  // the printer's settings are kept with the label
  return Flag(done);
};
constexpr TLabelBody kPrintParamList = [](TLabel& l, TAutoStack& s, int) {
  return Text(l.Binding.GetPrintParamList(s.String(0), s.String(1), s.Long(2)));
};
constexpr TLabelBody kSpeedList = [](TLabel& l, TAutoStack& s, int) { return Text(l.Binding.GetPrinterSpeedList(s.String(0))); };
constexpr TLabelBody kSpeedValues = [](TLabel& l, TAutoStack& s, int) {
  return Text(l.Binding.GetPrinterSpeedListValues(s.String(0)));
};
constexpr TLabelBody kSpeedUnit = [](TLabel& l, TAutoStack& s, int) { return Text(l.Binding.GetPrinterSpeedUnit(s.String(0))); };
constexpr TLabelBody kDarknessList = [](TLabel& l, TAutoStack& s, int) {
  return Text(l.Binding.GetPrinterDarknessList(s.String(0)));
};
constexpr TLabelBody kDarknessValues = [](TLabel& l, TAutoStack& s, int) {
  return Text(l.Binding.GetPrinterDarknessListValues(s.String(0)));
};
constexpr TLabelBody kOpenDevMode = [](TLabel& l, TAutoStack&, int) { return Text(l.Binding.OpenDEVMODE()); };
constexpr TLabelBody kUpdateDevMode = [](TLabel& l, TAutoStack&, int) {
  const bool done = l.Binding.UpdateDEVMODE();
  // Only an update that worked counts as a change to the label; a refused one leaves the label's
  // state as it was.
  if (done) NoteClientChange(&l);
  // Answers a real boolean and not the long that Flag makes, because the table declares
  // UpdateDEVMODE as VT_BOOL. CloseDEVMODE, SynchronizedPrinting and GetLabelPreviewEx do the
  // same; the answer's type and the row have to agree.
  return TAutoVal(done);
};
constexpr TLabelBody kDevModeSize = [](TLabel& l, TAutoStack&, int) { return Long(l.Binding.GetDEVMODESize()); };
constexpr TLabelBody kCloseDevMode = [](TLabel& l, TAutoStack&, int) { return TAutoVal(l.Binding.CloseDEVMODE()); };
// Follows the pattern of kPrinterName: the value is compared before and after the write, so
// setting true where it is already true does not mark the label as changed.
constexpr TLabelBody kSynchronized = [](TLabel& l, TAutoStack& s, int attr) {
  if (!Writing(attr)) return TAutoVal(l.Binding.GetSynchronizedPrinting());
  const bool before = l.Binding.GetSynchronizedPrinting();
  l.Binding.SetSynchronizedPrinting(s.Bool(kPut));
  if (l.Binding.GetSynchronizedPrinting() != before) NoteClientChange(&l);  // kept with the label
  return TAutoVal();
};

// --- printing, exports, downloads and store/recall --------------------------------------------------

constexpr TLabelBody kGeneralExport = [](TLabel& l, TAutoStack& s, int) { return Flag(l.GeneralExport(s.String(0))); };
constexpr TLabelBody kGeneralExportEx = [](TLabel& l, TAutoStack& s, int) {
  return Flag(l.GeneralExportEx(s.String(0), s.String(1)));
};
// Only unpacks the variant, the file name and the flag for the variable file. The checks and the
// run are in TLabelAutomation::ExportToPrinter, which can also be called without a command.
constexpr TLabelBody kExportToPrinter = [](TLabel& l, TAutoStack& s, int) {
  return Flag(TLabelAutomation::ExportToPrinter(l, s.Long(0), s.String(1), s.Bool(2)));
};
constexpr TLabelBody kProdInfoFlags = [](TLabel&, TAutoStack&, int) { return Long(0); };
constexpr TLabelBody kCurrentState = [](TLabel& l, TAutoStack&, int) { return Long(l.GetCurrentState()); };
// The six arguments follow the table rows: file name, width, height, kind, side and border. Moving
// a row without changing the index here would hand the preview the wrong value.
constexpr TLabelBody kPreviewEx = [](TLabel& l, TAutoStack& s, int) {
  return TAutoVal(l.GetLabelPreviewEx(s.String(0), s.Long(1), s.Long(2), s.Long(3), s.Long(4), s.Bool(5)));
};
constexpr TLabelBody kSetPrintJobName = [](TLabel&, TAutoStack& s, int) {
  return Flag(TLabelAutomation::SetPrintJobName(s.String(0)));
};
constexpr TLabelBody kPrintAndGetJobID = [](TLabel& l, TAutoStack& s, int) {
  return Text(TLabelAutomation::PrintAndGetJobID(l, s.String(0), s.String(1)));
};
// OriginalPrintIdGiven records that a client has set the ID, which keeps an ID given as empty text
// apart from one never given. Until the first write a read answers empty text, whatever the field
// holds. The flag is not cleared here again.
constexpr TLabelBody kOriginalPrintID = [](TLabel& l, TAutoStack& s, int attr) {
  if (Writing(attr)) {
    l.OriginalPrintId = s.String(kPut);
    l.OriginalPrintIdGiven = true;
    return TAutoVal();
  }
  return Text(l.OriginalPrintIdGiven ? l.OriginalPrintId : std::string());
};
constexpr TLabelBody kOriginalOwner = [](TLabel& l, TAutoStack& s, int attr) {
  if (Writing(attr)) l.OriginalPrintJobOwner = s.String(kPut);
  return Writing(attr) ? TAutoVal() : Text(l.OriginalPrintJobOwner);
};
constexpr TLabelBody kOriginalWorkstation = [](TLabel& l, TAutoStack& s, int attr) {
  if (Writing(attr)) l.OriginalPrintJobWorkstation = s.String(kPut);
  return Writing(attr) ? TAutoVal() : Text(l.OriginalPrintJobWorkstation);
};
constexpr TLabelBody kDownloadLocations = [](TLabel& l, TAutoStack&, int) { return Text(l.Binding.GetDownloadLocationsList()); };
constexpr TLabelBody kDownloadLocationsFor = [](TLabel& l, TAutoStack& s, int) {
  return Text(l.Binding.GetDownloadLocationsListForPrinter(s.String(0)));
};
constexpr TLabelBody kRecallAvailable = [](TLabel& l, TAutoStack&, int) { return Flag(l.Binding.GetIsStoreRecallPrintingAvailable()); };
constexpr TLabelBody kPrintType = [](TLabel& l, TAutoStack&, int) { return Long(l.Binding.GetPrintType()); };
constexpr TLabelBody kRecallSupported = [](TLabel& l, TAutoStack&, int) { return Flag(l.Binding.GetIsStoreRecallSupported()); };
constexpr TLabelBody kRecallReason = [](TLabel& l, TAutoStack&, int) { return Text(l.Binding.GetReasonForUnavailableStoreRecall()); };

// --- ILabelSettings ----------------------------------------------------------------------------------

using S = TLabelSettings;
// The settings descriptions from here on have a getter and no setter, so a client can only read
// them. The size and offsets can be changed together through SetLabelSize.
constexpr TTextMember<S> kTitle{[](S& s) { return s.Title; }};
constexpr TTextMember<S> kDescription{[](S& s) { return s.Description; }};
constexpr TTextMember<S> kAuthor{[](S& s) { return s.Author; }};
// Makes one readable number per use. The expression is pasted into a lambda whose parameter is
// called s, so it has to be written in terms of s. The cast brings fields of other types to the 32
// bits that VT_I4 carries. The macro is undefined after the list so that its name does not spread
// further.
#define KADRO_SETTINGS_LONG(name, expr) constexpr TLongMember<S> name{[](S& s) { return static_cast<int32_t>(expr); }};
KADRO_SETTINGS_LONG(kUnit, s.LabelDimensionsUnit)
KADRO_SETTINGS_LONG(kPhysX, s.PhysPageSizeX)
KADRO_SETTINGS_LONG(kPhysY, s.PhysPageSizeY)
KADRO_SETTINGS_LONG(kPageX, s.PageSizeX)
KADRO_SETTINGS_LONG(kPageY, s.PageSizeY)
KADRO_SETTINGS_LONG(kPageOffX, s.PageOffsetX)
KADRO_SETTINGS_LONG(kPageOffY, s.PageOffsetY)
KADRO_SETTINGS_LONG(kSizeX, s.LabelSizeX)
KADRO_SETTINGS_LONG(kSizeY, s.LabelSizeY)
KADRO_SETTINGS_LONG(kOffX, s.LabelOffsetX)
KADRO_SETTINGS_LONG(kOffY, s.LabelOffsetY)
KADRO_SETTINGS_LONG(kGapX, s.GapX)
KADRO_SETTINGS_LONG(kGapY, s.GapY)
KADRO_SETTINGS_LONG(kWebX, s.WebX)
KADRO_SETTINGS_LONG(kWebY, s.WebY)
KADRO_SETTINGS_LONG(kBands, s.NumberOfBands)
KADRO_SETTINGS_LONG(kOverlap, s.Overlap)
KADRO_SETTINGS_LONG(kRadiusX, s.RadiusX)
KADRO_SETTINGS_LONG(kRadiusY, s.RadiusY)
KADRO_SETTINGS_LONG(kPaperX, s.PaperSizeX)
KADRO_SETTINGS_LONG(kPaperY, s.PaperSizeY)
KADRO_SETTINGS_LONG(kPaperFormat, s.PaperFormat)
KADRO_SETTINGS_LONG(kDefaultQuantity, s.DefaultQuantity)
#undef KADRO_SETTINGS_LONG
constexpr TTextMember<S> kUSizeX{[](S& s) { return s.GetULabelSizeX(); }};
// The members with a U in front answer with text that a getter of the settings makes, while the
// plain ones answer with the stored number: LabelSizeX is a VT_I4, ULabelSizeX a VT_BSTR.
// ULabelOffsetR and ULabelOffsetB have no counterpart as a number in this table.
constexpr TTextMember<S> kUSizeY{[](S& s) { return s.GetULabelSizeY(); }};
constexpr TTextMember<S> kUOffX{[](S& s) { return s.GetULabelOffsetX(); }};
constexpr TTextMember<S> kUOffY{[](S& s) { return s.GetULabelOffsetY(); }};
constexpr TTextMember<S> kUOffR{[](S& s) { return s.GetULabelOffsetR(); }};
constexpr TTextMember<S> kUOffB{[](S& s) { return s.GetULabelOffsetB(); }};
constexpr TTextMember<S> kUGapX{[](S& s) { return s.GetUGapX(); }};
constexpr TTextMember<S> kUGapY{[](S& s) { return s.GetUGapY(); }};
constexpr TTextMember<S> kUOverlap{[](S& s) { return s.GetUOverlap(); }};
constexpr TTextMember<S> kURadiusX{[](S& s) { return s.GetURadiusX(); }};
constexpr TTextMember<S> kURadiusY{[](S& s) { return s.GetURadiusY(); }};
constexpr TTextMember<S> kUPaperX{[](S& s) { return s.GetUPaperSizeX(); }};
constexpr TTextMember<S> kUPaperY{[](S& s) { return s.GetUPaperSizeY(); }};
constexpr TFlagMember<S> kMultiband{[](S& s) { return s.IsMultiband; }};
constexpr TFlagMember<S> kPrintPages{[](S& s) { return s.PrintPages; }};

// Sets the label's size and its four offsets in one call. It is a command of its own because it
// works on the settings object, while TLabelCommand serves labels only. The arguments are taken
// when the command is built and used in Execute, and the client gets 1 or 0.
class TCommand_FuncSetLabelSize : public TAutoCommand {
 public:
  TCommand_FuncSetLabelSize(S* s, int attr, const TAutoStack& a) : TAutoCommand(attr), This(s) {
    // Reads in the order of the table rows: width, height, then the left, top, right and bottom
    // offsets. The loop's end, the size of values and the number of argument rows have to stay the
    // same.
    for (int i = 0; i < 6; ++i) values[i] = a.Long(i);
  }
  void Execute() override {
    result = This->SetLabelSize(values[0], values[1], values[2], values[3], values[4], values[5]);
    // The settings are handed out as an object of their own, so the label that has changed is
    // reached through Owner. A size that is turned down notes no change.
    if (result) NoteClientChange(This->Owner);
  }
  void Return(TAutoVal& v) override { v = Flag(result); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& a) {
    auto* s = dynamic_cast<S*>(o);
    return s ? new TCommand_FuncSetLabelSize(s, attr, a) : nullptr;
  }
  S* This;
  long values[6] = {};
  bool result = false;
};

}  // namespace

// Mode 0 leaves the label with its owner: a client that releases this object does not free it.
TAutoDescriptor TLabelAutomation::Describe(TLabel* label) { return TAutoDescriptor{label, kadroLabelClass, 0}; }

// Leads from a served document to its label. The cast gives null for a null pointer and for a
// served object of another type, and the answer is then null too.
TAutoServed* TLabelAutomation::LabelOfDocument(TAutoServed* document) {
  auto* doc = dynamic_cast<kadroDocument*>(document);
  return doc ? doc->GetLabel() : nullptr;
}

// Prints and answers with text in each case, so a client has to tell an ID from the fixed phrases.
// A label whose document is no kadroDocument answers "Logging Disabled" without printing, a print
// that fails answers "Print Failed", and a print that worked but left no ID answers "Logging
// Disabled" again.
std::string TLabelAutomation::PrintAndGetJobID(TLabel& label, const std::string& request, const std::string&) {
  // The ID is read from the label after the print, so the old one has to go first. Otherwise a run
  // that leaves no ID would answer with the ID of the print before it.
  label.PrintJobId.clear();
  auto* doc = dynamic_cast<kadroDocument*>(label.GetDocument());
  if (doc == nullptr) return "Logging Disabled";
  if (!kadroDocumentAutomation::Print(*doc, request)) return "Print Failed";
  return label.PrintJobId.empty() ? "Logging Disabled" : label.PrintJobId;
}

// The name is a static of the print runner, not a field of a label. A name set through one label
// therefore also holds for other labels until it is set again. The answer is true for any name, an
// empty one included.
bool TLabelAutomation::SetPrintJobName(const std::string& name) {
  TPrintRunner::PrintJobName = name;
  return true;
}

namespace {

// A print file a client names: a file in an existing folder, never a folder itself or a name
// with control characters.
bool PrintFileAllowed(const std::string& file) {
  // The length is counted in bytes, so 259 pass and 260 are refused, and a name with letters
  // outside ASCII reaches the limit with fewer characters. The test for an empty name has to come
  // first, because back() on an empty string is undefined.
  if (file.empty() || file.size() > 259 || file.back() == '/') return false;
  // The cast matters where char is signed: the byte 0xC3 of a UTF-8 letter would be -61 and so
  // count as a control character, while as unsigned it is 195 and passes.
  for (const char c : file)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return kadro::platform::FileCanStandAt(file);
}

}  // namespace

// Exports the label to a print file and answers true only if no error was recorded. The checks
// form a chain: the document's type, export support, the file name, and only then the printer and
// the run. The first check that fails skips the rest. Reasons are passed on through ReportError
// and read back from SilentError, so the client can ask why. A label whose document is no
// kadroDocument answers false and records nothing.
bool TLabelAutomation::ExportToPrinter(TLabel& label, int32_t variant, const std::string& file, bool variableFile) {
  SilentMode = true;
  bool answer = false;
  // A label document without a window (one a client created) exports as well: the run needs
  // the label and its printer, not the window, and a never-saved label then says why it has
  // no variable file instead of answering false with no reason.
  if (dynamic_cast<kadroDocument*>(label.GetDocument()) != nullptr) {
    // The error number serves as the test for success below, so it has to start at 0. An error
    // left from an earlier call would turn a good run into a false answer, and it would also keep
    // a broken-off run from being reported.
    SilentError.ErrorID = 0;
    // A result other than 0 is itself the number of the message to report. This check comes before
    // the one on the file name, so a label that cannot be exported says so even when the name is
    // bad as well.
    if (const int id = label.CheckExportSupport(3); id != 0) {
      ReportError(nullptr, id);
    } else if (!PrintFileAllowed(file)) {
      // Said as what it is: the file cannot be written there (it was "The printer cannot be
      // selected."), with the name the client gave.
      ReportError(nullptr, Msg::FileNotWritable, nullptr, file.c_str());
    } else {
      // The printer is touched only after the checks have passed, and it is set to unattended for
      // the length of the run alone.
      TKadroPrinter& printer = label.GetPrinter();
      printer.SetUnattended(true);
      try {
        // A stopped export told its reason; one that said nothing is a broken-off run.
        if (!TPrintRunner::Program().ExportVariableFile(label, variant, file, variableFile) && SilentError.ErrorID == 0)
          ReportError(nullptr, Msg::PrintRunBrokenOff);
      } catch (const xmsg&) {
        // An error recorded before the exception is more exact than the general message and is
        // kept; the general one fills in only where nothing was said.
        if (SilentError.ErrorID == 0) ReportError(nullptr, Msg::PrintRunBrokenOff);
      }
      // Stands after the catch so that a normal end and a caught xmsg both reach it. Moved into
      // the try block, it would be skipped by an exception, and the printer would stay unattended.
      printer.SetUnattended(false);
      // Has to be read last, since the run and both fallback reports can record an error. A run
      // that returns false without a reason first gets PrintRunBrokenOff, and that makes the
      // answer false here.
      answer = SilentError.ErrorID == 0;
    }
  }
  SilentMode = false;
  return answer;
}

// Argument rows follow their method, and their order is the index the body uses: ExportVariant,
// ExportFile and CreateLVR are arguments 0, 1 and 2 of kExportToPrinter. The declared type has to
// fit the body's answer: VT_I4 for Long and Flag, VT_BSTR for Text, VT_BOOL for a plain bool.
// Members tied to kFalse answer 0 and do nothing, but they still list their arguments, so a
// client's call finds the member with the shape it expects.
TAutoSymbol* TLabelAutomation::Table() {
  static TAutoSymbol table[] = {
      {"Objects", "", akGet, -1, {VT_DISPATCH, &kadroObjectListClass}, &TLabelCommand<kObjects>::Build},
      {"Variables", "", akGet, -1, {VT_DISPATCH, &kadroVarListClass}, &TLabelCommand<kVariables>::Build},
      {"Functions", "", akGet, -1, {VT_DISPATCH, &kadroFunctionListClass}, &TLabelCommand<kFunctions>::Build},
      {"Databases", "", akGet, -1, {VT_DISPATCH, &kadroDatabaseListClass}, &TLabelCommand<kDatabases>::Build},
      {"PrinterName", "", akProperty, -1, {VT_BSTR}, &TLabelCommand<kPrinterName>::Build},
      {"CurrUnit", "", akGet, -1, {VT_I4}, &TLabelCommand<kCurrUnit>::Build},
      {"GlobalVariables", "", akGet, -1, {VT_DISPATCH, &kadroVarListClass}, &TLabelCommand<kNoObject>::Build},
      {"NewVariable", "", akMethod, -1, {VT_I4}, &TLabelCommand<kFalse>::Build},
      {"NewFunction", "", akMethod, -1, {VT_I4}, &TLabelCommand<PostRequest<EditRequest::NewFunction, false>>::Build},
      {"NewDatabase", "", akMethod, -1, {VT_I4}, &TLabelCommand<kFalse>::Build},
      {"ObjectProperties", "", akMethod, -1, {VT_I4}, &TLabelCommand<PostRequest<EditRequest::ObjectProperties, true>>::Build},
      {"ID", "", akArg, 0, {VT_I4}},
      {"VariableProperties", "", akMethod, -1, {VT_I4}, &TLabelCommand<kFalse>::Build},
      {"ID", "", akArg, 0, {VT_I4}},
      {"FunctionProperties", "", akMethod, -1, {VT_I4}, &TLabelCommand<PostRequest<EditRequest::FunctionProperties, true>>::Build},
      {"ID", "", akArg, 0, {VT_I4}},
      {"DatabaseProperties", "", akMethod, -1, {VT_I4}, &TLabelCommand<kFalse>::Build},
      {"ID", "", akArg, 0, {VT_I4}},
      {"DeleteObject", "", akMethod, -1, {VT_I4}, &TLabelCommand<PostRequest<EditRequest::DeleteObject, true>>::Build},
      {"ID", "", akArg, 0, {VT_I4}},
      {"DeleteVariable", "", akMethod, -1, {VT_I4}, &TLabelCommand<kFalse>::Build},
      {"ID", "", akArg, 0, {VT_I4}},
      {"DeleteFunction", "", akMethod, -1, {VT_I4}, &TLabelCommand<PostRequest<EditRequest::DeleteFunction, true>>::Build},
      {"ID", "", akArg, 0, {VT_I4}},
      {"DeleteDatabase", "", akMethod, -1, {VT_I4}, &TLabelCommand<kFalse>::Build},
      {"ID", "", akArg, 0, {VT_I4}},
      {"SelectVariable", "", akMethod, -1, {VT_I4}, &TLabelCommand<kFalse>::Build},
      {"ID", "", akArg, 0, {VT_I4}},
      {"SelectDatabase", "", akMethod, -1, {VT_I4}, &TLabelCommand<kFalse>::Build},
      {"ID", "", akArg, 0, {VT_I4}},
      {"NewVariableWiz", "", akMethod, -1, {VT_I4}, &TLabelCommand<kFalse>::Build},
      {"NewDatabaseWiz", "", akMethod, -1, {VT_I4}, &TLabelCommand<kFalse>::Build},
      {"GeneralExport", "", akMethod, -1, {VT_I4}, &TLabelCommand<kGeneralExport>::Build},
      {"ExportDir", "", akArg, 0, {VT_BSTR}},
      {"LastRevisionID", "", akGet, -1, {VT_I4}, &TLabelCommand<kLastRevision>::Build},
      {"StockType", "", akGet, -1, {VT_BSTR}, &TLabelCommand<kStockType>::Build},
      {"StockName", "", akGet, -1, {VT_BSTR}, &TLabelCommand<kStockName>::Build},
      {"IsLinkedToStock", "", akGet, -1, {VT_I4}, &TLabelCommand<kLinked>::Build},
      {"IsLabelReadOnly", "", akGet, -1, {VT_I4}, &TLabelCommand<kReadOnly>::Build},
      {"GetDependantFilesList", "", akMethod, -1, {VT_BSTR}, &TLabelCommand<kDependants>::Build},
      {"ListType", "", akArg, 0, {VT_I4}},
      {"LabelSettings", "", akGet, -1, {VT_DISPATCH, &kadroLabelSettingsClass}, &TLabelCommand<kSettings>::Build},
      {"GetPrintParam", "", akMethod, -1, {VT_BSTR}, &TLabelCommand<kGetPrintParam>::Build},
      {"Name", "", akArg, 0, {VT_BSTR}},
      {"SetPrintParam", "", akMethod, -1, {VT_I4}, &TLabelCommand<kSetPrintParam>::Build},
      {"Name", "", akArg, 0, {VT_BSTR}},
      {"Value", "", akArg, 0, {VT_BSTR}},
      {"PrinterPort", "", akProperty, -1, {VT_BSTR}, &TLabelCommand<kPrinterPort>::Build},
      {"ResX", "", akGet, -1, {VT_I4}, &TLabelCommand<kResX>::Build},
      {"ResY", "", akGet, -1, {VT_I4}, &TLabelCommand<kResY>::Build},
      {"GetPrinterSpeedList", "", akMethod, -1, {VT_BSTR}, &TLabelCommand<kSpeedList>::Build},
      {"PrinterName", "", akArg, 0, {VT_BSTR}},
      {"GetPrinterSpeedUnit", "", akMethod, -1, {VT_BSTR}, &TLabelCommand<kSpeedUnit>::Build},
      {"PrinterName", "", akArg, 0, {VT_BSTR}},
      {"GetPrinterDarknessList", "", akMethod, -1, {VT_BSTR}, &TLabelCommand<kDarknessList>::Build},
      {"PrinterName", "", akArg, 0, {VT_BSTR}},
      {"AspectRatio", "", akProperty, -1, {VT_I4}, &TLabelCommand<kAspectRatio>::Build},
      {"SetDirty", "", akMethod, -1, {VT_EMPTY}, &TLabelCommand<kSetDirty>::Build},
      {"flag", "", akArg, 0, {VT_BOOL}},
      {"OpenDEVMODE", "", akMethod, -1, {VT_BSTR}, &TLabelCommand<kOpenDevMode>::Build},
      {"UpdateDEVMODE", "", akMethod, -1, {VT_BOOL}, &TLabelCommand<kUpdateDevMode>::Build},
      {"DEVMODESize", "", akGet, -1, {VT_I4}, &TLabelCommand<kDevModeSize>::Build},
      {"CloseDEVMODE", "", akMethod, -1, {VT_BOOL}, &TLabelCommand<kCloseDevMode>::Build},
      {"GetProdInfoFlags", "", akMethod, -1, {VT_I4}, &TLabelCommand<kProdInfoFlags>::Build},
      {"GetPrintersList", "", akMethod, -1, {VT_BSTR}, &TLabelCommand<kPrintersList>::Build},
      {"GetLabelPreviewEx", "", akMethod, -1, {VT_BOOL}, &TLabelCommand<kPreviewEx>::Build},
      {"FileName", "", akArg, 0, {VT_BSTR}},
      {"Width", "", akArg, 0, {VT_I4}},
      {"Height", "", akArg, 0, {VT_I4}},
      {"LabelKind", "", akArg, 0, {VT_I4}},
      {"LabelSide", "", akArg, 0, {VT_I4}},
      {"HasBorder", "", akArg, 0, {VT_BOOL}},
      {"GetCurrentState", "", akMethod, -1, {VT_I4}, &TLabelCommand<kCurrentState>::Build},
      {"ExportToPrinter", "", akMethod, -1, {VT_I4}, &TLabelCommand<kExportToPrinter>::Build},
      {"ExportVariant", "", akArg, 0, {VT_I4}},
      {"ExportFile", "", akArg, 0, {VT_BSTR}},
      {"CreateLVR", "", akArg, 0, {VT_BOOL}},
      {"GetPrinterSpeedListValues", "", akMethod, -1, {VT_BSTR}, &TLabelCommand<kSpeedValues>::Build},
      {"PrinterName", "", akArg, 0, {VT_BSTR}},
      {"GetPrinterDarknessListValues", "", akMethod, -1, {VT_BSTR}, &TLabelCommand<kDarknessValues>::Build},
      {"PrinterName", "", akArg, 0, {VT_BSTR}},
      {"SetPrintJobName", "", akMethod, -1, {VT_I4}, &TLabelCommand<kSetPrintJobName>::Build},
      {"JobName", "", akArg, 0, {VT_BSTR}},
      {"PrintAndGetJobID", "", akMethod, -1, {VT_BSTR}, &TLabelCommand<kPrintAndGetJobID>::Build},
      {"Quantity", "", akArg, 0, {VT_BSTR}},
      {"AdditionalParams", "", akArg, 0, {VT_BSTR}},
      {"OriginalPrintID", "", akProperty, -1, {VT_BSTR}, &TLabelCommand<kOriginalPrintID>::Build},
      {"OriginalPrintJobOwner", "", akProperty, -1, {VT_BSTR}, &TLabelCommand<kOriginalOwner>::Build},
      {"GetPrintParamList", "", akMethod, -1, {VT_BSTR}, &TLabelCommand<kPrintParamList>::Build},
      {"PrinterName", "", akArg, 0, {VT_BSTR}},
      {"ParamName", "", akArg, 0, {VT_BSTR}},
      {"DataType", "", akArg, 0, {VT_I4}},
      {"GetPrintParamEx", "", akMethod, -1, {VT_BSTR}, &TLabelCommand<kGetPrintParamEx>::Build},
      {"PrinterName", "", akArg, 0, {VT_BSTR}},
      {"ParamName", "", akArg, 0, {VT_BSTR}},
      {"CustomExport", "", akMethod, -1, {VT_I4}, &TLabelCommand<kFalse>::Build},
      {"ExportName", "", akArg, 0, {VT_BSTR}},
      {"ExportDir", "", akArg, 0, {VT_BSTR}},
      {"SynchronizedPrinting", "", akProperty, -1, {VT_BOOL}, &TLabelCommand<kSynchronized>::Build},
      {"DownloadVariablesList", "", akMethod, -1, {VT_DISPATCH, &kadroVarListClass}, &TLabelCommand<kNoListForClient>::Build},
      {"DownloadToPrinter", "", akMethod, -1, {VT_I4}, &TLabelCommand<kFalse>::Build},
      {"OriginalPrintJobWorkstation", "", akProperty, -1, {VT_BSTR}, &TLabelCommand<kOriginalWorkstation>::Build},
      {"GetDownloadLocationsList", "", akMethod, -1, {VT_BSTR}, &TLabelCommand<kDownloadLocations>::Build},
      {"GetDownloadLocationsListForPrinter", "", akMethod, -1, {VT_BSTR}, &TLabelCommand<kDownloadLocationsFor>::Build},
      {"PrinterName", "", akArg, 0, {VT_BSTR}},
      {"IsStoreRecallPrintingAvailable", "", akGet, -1, {VT_I4}, &TLabelCommand<kRecallAvailable>::Build},
      {"PrintType", "", akGet, -1, {VT_I4}, &TLabelCommand<kPrintType>::Build},
      {"IsStoreRecallSupported", "", akGet, -1, {VT_I4}, &TLabelCommand<kRecallSupported>::Build},
      {"ReasonForUnavailableStoreRecall", "", akGet, -1, {VT_BSTR}, &TLabelCommand<kRecallReason>::Build},
      {"SetObjectVisible", "", akMethod, -1, {VT_I4}, &TLabelCommand<kSetObjectVisible>::Build},
      {"ObjectName", "", akArg, 0, {VT_BSTR}},
      {"Visible", "", akArg, 0, {VT_BOOL}},
      {"OriginalPrinterName", "", akProperty, -1, {VT_BSTR}, &TLabelCommand<kOriginalPrinter>::Build},
      {"GeneralExportEx", "", akMethod, -1, {VT_I4}, &TLabelCommand<kGeneralExportEx>::Build},
      {"ExportDir", "", akArg, 0, {VT_BSTR}},
      {"Parameters", "", akArg, 0, {VT_BSTR}},
      {"LocalActiveX", "", akProperty, -1, {VT_I4}, &TLabelCommand<kLocalActiveX>::Build},
      {"UpdateVariableData", "", akMethod, -1, {VT_I4}, &TLabelCommand<kFalse>::Build},
      {"ID", "", akArg, 0, {VT_I4}},
      {"Identifier", "", akArg, 0, {VT_I4}},
      {"Data", "", akArg, 0, {VT_BSTR}},
      {"GetGenVariableForFunction", "", akMethod, -1, {VT_I4}, &TLabelCommand<kGenVariable>::Build},
      {"Function", "", akArg, 0, {VT_I4}},
      {"SavedPrinterName", "", akGet, -1, {VT_BSTR}, &TLabelCommand<kSavedPrinter>::Build},
      {"FormFileName", "", akGet, -1, {VT_BSTR}, &TLabelCommand<kFormFile>::Build},
      {"ILabel", "", akClose, 0, {}, nullptr, nullptr, &BuildKeptObjectRelease, 320},
  };
  return table;
}

// Lists the settings as members that can only be read, with SetLabelSize as the one method. The
// commands cast the served object to TLabelSettings, so this table fits only objects handed out
// with kadroLabelSettingsClass, as kSettings does. Flags such as IsMultiband are declared as
// VT_I4, like those of the label. The closing row uses the release for kept objects, which suits
// mode 0: the settings stay part of the label.
TAutoSymbol* TLabelAutomation::SettingsTable() {
  static TAutoSymbol table[] = {
      {"Title", "", akGet, -1, {VT_BSTR}, &TTextCommand<S, kTitle>::Build},
      {"Description", "", akGet, -1, {VT_BSTR}, &TTextCommand<S, kDescription>::Build},
      {"Author", "", akGet, -1, {VT_BSTR}, &TTextCommand<S, kAuthor>::Build},
      {"LabelDimensionsUnit", "", akGet, -1, {VT_I4}, &TLongCommand<S, kUnit>::Build},
      {"PhysPageSizeX", "", akGet, -1, {VT_I4}, &TLongCommand<S, kPhysX>::Build},
      {"PhysPageSizeY", "", akGet, -1, {VT_I4}, &TLongCommand<S, kPhysY>::Build},
      {"PageSizeX", "", akGet, -1, {VT_I4}, &TLongCommand<S, kPageX>::Build},
      {"PageSizeY", "", akGet, -1, {VT_I4}, &TLongCommand<S, kPageY>::Build},
      {"PageOffsetX", "", akGet, -1, {VT_I4}, &TLongCommand<S, kPageOffX>::Build},
      {"PageOffsetY", "", akGet, -1, {VT_I4}, &TLongCommand<S, kPageOffY>::Build},
      {"LabelSizeX", "", akGet, -1, {VT_I4}, &TLongCommand<S, kSizeX>::Build},
      {"LabelSizeY", "", akGet, -1, {VT_I4}, &TLongCommand<S, kSizeY>::Build},
      {"ULabelSizeX", "", akGet, -1, {VT_BSTR}, &TTextCommand<S, kUSizeX>::Build},
      {"ULabelSizeY", "", akGet, -1, {VT_BSTR}, &TTextCommand<S, kUSizeY>::Build},
      {"LabelOffsetX", "", akGet, -1, {VT_I4}, &TLongCommand<S, kOffX>::Build},
      {"LabelOffsetY", "", akGet, -1, {VT_I4}, &TLongCommand<S, kOffY>::Build},
      {"ULabelOffsetX", "", akGet, -1, {VT_BSTR}, &TTextCommand<S, kUOffX>::Build},
      {"ULabelOffsetY", "", akGet, -1, {VT_BSTR}, &TTextCommand<S, kUOffY>::Build},
      {"ULabelOffsetR", "", akGet, -1, {VT_BSTR}, &TTextCommand<S, kUOffR>::Build},
      {"ULabelOffsetB", "", akGet, -1, {VT_BSTR}, &TTextCommand<S, kUOffB>::Build},
      {"GapX", "", akGet, -1, {VT_I4}, &TLongCommand<S, kGapX>::Build},
      {"GapY", "", akGet, -1, {VT_I4}, &TLongCommand<S, kGapY>::Build},
      {"UGapX", "", akGet, -1, {VT_BSTR}, &TTextCommand<S, kUGapX>::Build},
      {"UGapY", "", akGet, -1, {VT_BSTR}, &TTextCommand<S, kUGapY>::Build},
      {"WebX", "", akGet, -1, {VT_I4}, &TLongCommand<S, kWebX>::Build},
      {"WebY", "", akGet, -1, {VT_I4}, &TLongCommand<S, kWebY>::Build},
      {"NumberOfBands", "", akGet, -1, {VT_I4}, &TLongCommand<S, kBands>::Build},
      {"Overlap", "", akGet, -1, {VT_I4}, &TLongCommand<S, kOverlap>::Build},
      {"UOverlap", "", akGet, -1, {VT_BSTR}, &TTextCommand<S, kUOverlap>::Build},
      {"IsMultiband", "", akGet, -1, {VT_I4}, &TFlagCommand<S, kMultiband>::Build},
      {"RadiusX", "", akGet, -1, {VT_I4}, &TLongCommand<S, kRadiusX>::Build},
      {"RadiusY", "", akGet, -1, {VT_I4}, &TLongCommand<S, kRadiusY>::Build},
      {"URadiusX", "", akGet, -1, {VT_BSTR}, &TTextCommand<S, kURadiusX>::Build},
      {"URadiusY", "", akGet, -1, {VT_BSTR}, &TTextCommand<S, kURadiusY>::Build},
      {"PaperSizeX", "", akGet, -1, {VT_I4}, &TLongCommand<S, kPaperX>::Build},
      {"PaperSizeY", "", akGet, -1, {VT_I4}, &TLongCommand<S, kPaperY>::Build},
      {"UPaperSizeX", "", akGet, -1, {VT_BSTR}, &TTextCommand<S, kUPaperX>::Build},
      {"UPaperSizeY", "", akGet, -1, {VT_BSTR}, &TTextCommand<S, kUPaperY>::Build},
      {"PaperFormat", "", akGet, -1, {VT_I4}, &TLongCommand<S, kPaperFormat>::Build},
      {"SetLabelSize", "", akMethod, -1, {VT_I4}, &TCommand_FuncSetLabelSize::Build},
      {"LabelWidth", "", akArg, 0, {VT_I4}},
      {"LabelHeight", "", akArg, 0, {VT_I4}},
      {"LeftOffset", "", akArg, 0, {VT_I4}},
      {"TopOffset", "", akArg, 0, {VT_I4}},
      {"RightOffset", "", akArg, 0, {VT_I4}},
      {"BottomOffset", "", akArg, 0, {VT_I4}},
      {"PrintPages", "", akGet, -1, {VT_I4}, &TFlagCommand<S, kPrintPages>::Build},
      {"DefaultQuantity", "", akGet, -1, {VT_I4}, &TLongCommand<S, kDefaultQuantity>::Build},
      {"ILabelSettings", "", akClose, 0, {}, nullptr, nullptr, &BuildKeptObjectRelease, 320},
  };
  return table;
}
