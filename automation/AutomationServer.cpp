#include "automation/AutomationServer.h"
#include "services/ErrorReport.h"

#include "automation/kadroAppAutomation.h"
#include "automation/kadroDocumentAutomation.h"
#include "automation/TDatabaseAutomation.h"
#include "automation/TFunctionAutomation.h"
#include "automation/TLabelAutomation.h"
#include "automation/TObjectAutomation.h"
#include "automation/TPictureAutomation.h"
#include "automation/TTextAutomation.h"
#include "automation/TVarAutomation.h"
#include "automation/TVarListAutomation.h"
#include "objects/TObjects.h"
#include "objects/TOleObject.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "richobjects/TBarcode.h"
#include "richobjects/TCurvedText.h"
#include "richobjects/TGraphics.h"
#include "richobjects/TParagraph.h"
#include "richobjects/TRTFText.h"
#include "label/TLabel.h"
#include "database/TDatabases.h"
#include "database/TKadroDatabase.h"
#include "database/TKadroField.h"
#include "database/TSeekOperator.h"
#include "database/TSeekParam.h"
#include "functions/TExternalOperator.h"
#include "variables/TVar.h"
#include "variables/TVars.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TXOwl.h"
#include "platform/ole/TAutoConnection.h"
#include "platform/ole/TAutoSocketServer.h"
#include "platform/ole/TServedDispatch.h"
#include "services/ErrorReport.h"
#include "services/MessageIds.h"
#include "services/RunLog.h"
#include "services/TExtKadroError.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr const char* kAppProgId = "Tessaly2.Application";
constexpr const char* kLabelProgId = "dadodudaz6.Document.1";
constexpr const char* kTextLabelProgId = "dadodudaz6.Document.2";
constexpr const char* kStockProgId = "dadodudaz6.Stock.1";
constexpr const char* kDocumentProgIds[] = {kLabelProgId, kTextLabelProgId, kStockProgId};
// A stock asked of the server: refused, the reason where the client reads errors (a stock is
// edited in the window only: no automation face serves a stock document).
HRESULT_T RefuseStock(const std::string& path) {
  const bool silent = SilentMode;
  SilentMode = true;
  SilentError.ErrorID = 0;
  ReportError(nullptr, Msg::StockNotServed, nullptr, path.empty() ? nullptr : path.c_str());
  SilentMode = silent;
  return E_FAIL_;
}

std::unique_ptr<TAutoSocketServer>& Server() {
  static std::unique_ptr<TAutoSocketServer> server;
  return server;
}

// Opens a label file for a client (GetObject) through the document manager.
HRESULT_T OpenForClient(const std::string& path, TAutoDescriptor& out) {
  TApplication* app = TApplication::Current();
  auto* manager = app ? dynamic_cast<kadroDocManager*>(app->GetDocManager()) : nullptr;
  if (!manager) return MK_E_CANTOPENFILE;
  // The manager's open road: the document already open under the path, else one read from it.
  // The client waits for the answer: nothing on the way may ask a person (a printer to choose
  // for a label whose own is not installed, a message to confirm). What would have asked goes
  // into the application's last error instead, or takes the unattended choice; so does whatever
  // the reader finds wrong, which the client reads as ErrorID and DetailedMessage.
  struct Unasked {
    bool suppression = SuppressOpenFailureMessage, silent = SilentMode;
    Unasked() { SuppressOpenFailureMessage = SilentMode = true; }
    ~Unasked() {
      SuppressOpenFailureMessage = suppression;
      SilentMode = silent;
    }
  };
  TDocument* opened = nullptr;
  bool wasOpen = false;
  {
    Unasked unasked;
    wasOpen = manager->FindDocument(path) != nullptr;
    SilentError.ErrorID = 0;
    opened = manager->OpenFile(path);
    if (dynamic_cast<kadroDocument*>(opened) == nullptr && SilentError.ErrorID == 0) {
      std::error_code ec;
      ExtKadroError().Add(TKadroContents(std::filesystem::exists(path, ec) ? "The file is damaged or is not a label."
                                                                           : "The file does not exist."),
                          TKadroContents(""));
      ReportError(nullptr, Msg::LabelFileCannotBeOpened, nullptr, path.c_str());
    }
  }
  auto* doc = dynamic_cast<kadroDocument*>(opened);
  if (doc == nullptr && opened != nullptr) {
    // A stock file opened as the stock it is: nobody could reach it, so it does not stay open
    // hidden in the server. One the user has open in a window stays as it is.
    if (!wasOpen) manager->DeleteDocument(opened);
    RefuseStock(path);
    return MK_E_CANTOPENFILE;
  }
  if (doc == nullptr) return MK_E_CANTOPENFILE;
  out = TAutoDescriptor{doc, kadroDocumentClass, 0};
  return S_OK_;
}

// A new untitled document for a client that creates a document class: a label, or a text label
// (saved in the text form, whatever name it is given).
HRESULT_T NewForClient(TAutoDescriptor& out, bool textLabel) {
  TApplication* app = TApplication::Current();
  auto* manager = app ? dynamic_cast<kadroDocManager*>(app->GetDocManager()) : nullptr;
  if (!manager) return E_FAIL_;
  auto doc = std::make_unique<kadroDocument>(nullptr, manager);
  doc->SetDocPath(std::string());
  doc->TextLabel = textLabel;
  // A client's label has no window whose set-up binds it to its printer: bind it here, so that
  // its page, paper and the measurements in its unit read as those of a label made in the window.
  if (TLabel* label = doc->GetLabel()) {
    try {
      label->Binding.ChangePrinter(false, false, true);
    } catch (const TXOwl&) {
      // No printer to bind: the label keeps its defaults, as the print then reports.
    }
  }
  out = TAutoDescriptor{doc.get(), kadroDocumentClass, 0};
  manager->AddDocument(std::move(doc));
  return S_OK_;
}

}  // namespace

void MakeAutomationClasses() {
  if (!kadroAppClass) kadroAppClass = new TAutoClass(kadroAppAutomation::Table(), typeid(kadroAppAutomation));
  if (!kadroDocumentClass)
    kadroDocumentClass = new TAutoClass(kadroDocumentAutomation::Table(), typeid(kadroDocumentAutomation));
  if (!kadroVarClass) kadroVarClass = new TAutoClass(TVarAutomation::Table(), typeid(TVar));
  // The object faces: IObject before the faces that extend it.
  if (!kadroObjectClass) kadroObjectClass = new TAutoClass(TObjectAutomation::ObjectTable(), typeid(TObject));
  if (!kadroOleObjectClass) kadroOleObjectClass = new TAutoClass(TObjectAutomation::OleObjectTable(), typeid(TOleObject));
  if (!kadroRectangleClass) kadroRectangleClass = new TAutoClass(TObjectAutomation::RectangleTable(), typeid(TRectangle));
  if (!kadroObjectListClass)
    kadroObjectListClass = new TAutoClass(TObjectAutomation::ObjectListTable(), typeid(TOwnedObjects));
  // IText before the three faces that extend it.
  if (!kadroTextClass) kadroTextClass = new TAutoClass(TTextAutomation::TextTable(), typeid(TText));
  if (!kadroParagraphClass) kadroParagraphClass = new TAutoClass(TTextAutomation::ParagraphTable(), typeid(TParagraph));
  if (!kadroRTFTextClass) kadroRTFTextClass = new TAutoClass(TTextAutomation::RTFTextTable(), typeid(TRTFText));
  if (!kadroCurvedTextClass)
    kadroCurvedTextClass = new TAutoClass(TTextAutomation::CurvedTextTable(), typeid(TCurvedText));
  if (!kadroGraphicsClass) kadroGraphicsClass = new TAutoClass(TPictureAutomation::GraphicsTable(), typeid(TGraphics));
  if (!kadroVarListClass) kadroVarListClass = new TAutoClass(TVarListAutomation::Table(), typeid(TVars));
  if (!kadroBarcodeClass) kadroBarcodeClass = new TAutoClass(TBarcodeAutomation::BarcodeTable(), typeid(TBarcode));
  // The function faces, IFunction before the faces that extend it; then the database faces, the
  // definition before the lookup that extends it.
  if (!kadroFunctionClass) kadroFunctionClass = new TAutoClass(TFunctionAutomation::FunctionTable(), typeid(TOperator));
  if (!kadroExtFunctionClass)
    kadroExtFunctionClass = new TAutoClass(TFunctionAutomation::ExtFunctionTable(), typeid(TExternalOperator));
  if (!kadroFunctionListClass)
    kadroFunctionListClass = new TAutoClass(TFunctionAutomation::ListTable(), typeid(TOperators));
  if (!kadroDBFieldClass) kadroDBFieldClass = new TAutoClass(TDatabaseAutomation::FieldTable(), typeid(TKadroField));
  if (!kadroFieldListClass)
    kadroFieldListClass = new TAutoClass(TDatabaseAutomation::FieldListTable(), typeid(TFieldArray));
  if (!kadroDBParameterClass)
    kadroDBParameterClass = new TAutoClass(TDatabaseAutomation::ParameterTable(), typeid(TSeekParam));
  if (!kadroParameterListClass)
    kadroParameterListClass = new TAutoClass(TDatabaseAutomation::ParameterListTable(), typeid(TSeekParams));
  if (!kadroDBDefClass) kadroDBDefClass = new TAutoClass(TDatabaseAutomation::DBDefTable(), typeid(TKadroDatabase));
  if (!kadroDatabaseClass)
    kadroDatabaseClass = new TAutoClass(TDatabaseAutomation::DatabaseTable(), typeid(TSeekOperator));
  if (!kadroDatabaseListClass)
    kadroDatabaseListClass = new TAutoClass(TDatabaseAutomation::ListTable(), typeid(TDatabases));
  // The label's settings, then the label whose face hands them out.
  if (!kadroLabelSettingsClass)
    kadroLabelSettingsClass = new TAutoClass(TLabelAutomation::SettingsTable(), typeid(TLabelSettings));
  if (!kadroLabelClass) kadroLabelClass = new TAutoClass(TLabelAutomation::Table(), typeid(TLabel));
  // In-process servers (the RFID dialog) are handed the label's face through the label itself.
  TLabel::SetAutomationObjectMaker(
      [](TLabel& label) { return TServedDispatch::Of(TLabelAutomation::Describe(&label)); });
  TVars::SetAutomationObjectMaker([](TVars& list) { return TServedDispatch::Of(TVarListAutomation::Describe(&list)); });
  // Outside providers of functions are handed the faces of the function, its variables and the
  // object concerned, and work through them.
  TOperator::SetAutomationObjectMaker(
      [](TOperator& function) { return TServedDispatch::Of(TFunctionAutomation::DescribeByKind(&function)); });
  TExternalOperator::SetFaceMakers(
      [](TVar& variable) { return TServedDispatch::Of(TVarAutomation::Describe(&variable)); },
      [](TObject& object) { return TServedDispatch::Of(TObjectAutomation::Describe(&object)); });
}

void DestroyAutomationClasses() {
  TLabel::SetAutomationObjectMaker(nullptr);
  TVars::SetAutomationObjectMaker(nullptr);
  TOperator::SetAutomationObjectMaker(nullptr);
  TExternalOperator::SetFaceMakers(nullptr, nullptr);
  for (TAutoClass** c : {&kadroLabelClass, &kadroLabelSettingsClass, &kadroDatabaseListClass, &kadroDatabaseClass,
                         &kadroDBDefClass, &kadroParameterListClass, &kadroDBParameterClass, &kadroFieldListClass,
                         &kadroDBFieldClass, &kadroFunctionListClass, &kadroExtFunctionClass, &kadroFunctionClass, &kadroVarListClass, &kadroBarcodeClass, &kadroGraphicsClass, &kadroCurvedTextClass, &kadroRTFTextClass, &kadroParagraphClass, &kadroTextClass, &kadroObjectListClass, &kadroRectangleClass, &kadroOleObjectClass, &kadroObjectClass, &kadroVarClass}) {
    delete *c;
    *c = nullptr;
  }
  delete kadroDocumentClass;
  delete kadroAppClass;
  kadroDocumentClass = kadroAppClass = nullptr;
}

namespace {

// What a call changed may lie anywhere on a label (an object, its visibility, a variable's value
// that texts show): every window showing an open document paints again.
void RepaintDocumentViews() {
  TApplication* app = TApplication::Current();
  TDocManager* manager = app != nullptr ? app->GetDocManager() : nullptr;
  if (manager == nullptr) return;
  for (const auto& document : manager->GetDocuments())
    for (TView* view : document->GetViews())
      if (TWindow* window = view->GetWindow(); window != nullptr && window->GetHandle() != 0)
        window->Invalidate(true);
}

}  // namespace

bool StartAutomationServer(TApplication& app, TAutoServed& appObject, const TAutomationServerOptions& options) {
  MakeAutomationClasses();
  RegisterApplicationObject(kAppProgId, &appObject, kadroAppClass, options.StartedForAutomation);
  RegisterServedClass(kLabelProgId, [](TAutoDescriptor& out) { return NewForClient(out, false); });
  RegisterServedClass(kTextLabelProgId, [](TAutoDescriptor& out) { return NewForClient(out, true); });
  RegisterServedClass(kStockProgId, [](TAutoDescriptor&) { return RefuseStock(std::string()); });
  SetServedFileOpener(OpenForClient);
  // Details a call gathered for a message belong to that call: one that answered a code without
  // a report (a function's Check) leaves none for the next message the program shows.
  // A client's change shows at once in the windows of the open labels, as the user's own edits
  // do; a read changes nothing they show.
  SetAutoCallEndHook([](bool onlyRead) {
    ExtKadroError().Clear();
    if (!onlyRead) RepaintDocumentViews();
  });
  // A client that goes away with a print session open ends it as SessionEnd would: the labels
  // it asked for so far make one whole job, and the program is free again for the others.
  SetAutoConnectionEndHook([](uint64_t connection) {
    TApplication* current = TApplication::Current();
    TDocManager* manager = current ? current->GetDocManager() : nullptr;
    if (manager == nullptr) return;
    std::vector<kadroDocument*> left;
    for (const auto& d : manager->GetDocuments())
      if (auto* doc = dynamic_cast<kadroDocument*>(d.get()); doc && doc->SessionRunning && doc->SessionClient == connection)
        left.push_back(doc);
    for (kadroDocument* doc : left) {
      WriteRunLog(".Automation client gone: its print session ends\r\n");
      kadroDocumentAutomation::SessionEnd(*doc);
    }
  });

  auto server = std::make_unique<TAutoSocketServer>();
  server->SetSingleUse(options.SingleUse);
  std::string why;
  if (!server->Listen(why)) {
    WriteRunLog(".Automation not served: %s\r\n", why.c_str());
    // Said to whoever watches the program or started it to serve: a client would otherwise
    // reach the other program, or start one of its own, without anybody knowing why this one is
    // deaf. A run that needs no automation leaves it in the run log.
    if (options.StartedForAutomation || options.SayWhenNotServed)
      std::fprintf(stderr, "kadro: automation is not served: %s\n", why.c_str());
    return false;
  }
  if (options.StartedForAutomation) server->HoldUntilClientsGone(app, 30);
  Server() = std::move(server);
  return true;
}

void StopAutomationServer() {
  Server().reset();
  UnregisterApplicationObject();
  for (const char* progId : kDocumentProgIds) UnregisterServedClass(progId);
  SetServedFileOpener(nullptr);
  SetAutoCallEndHook(nullptr);
  SetAutoConnectionEndHook(nullptr);
}

bool AutomationServerListening() { return Server() && Server()->IsListening(); }
