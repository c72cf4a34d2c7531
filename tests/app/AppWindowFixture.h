// The program's top as the document tests meet it: the English strings, a default label
// printer, a main frame with the MDI client and the program's document manager and templates.
// Everything the tests may change on the way (responders, templates, modes) is put back.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/GlobalObjects.h"
#include "app/ModuleRegistration.h"
#include "app/kadroApp.h"
#include "designwin/kadroClient.h"
#include "label/TLabel.h"
#include "labelfile/TStockDocument.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "platform/framework/ModalResponder.h"
#include "platform/toolbars/ToolbarLibrary.h"
#include "services/ErrorReport.h"
#include "services/JobState.h"
#include "services/StartState.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "services/TRegProfile.h"
#include "tests/labelfile/SampleLabel.h"
#include "tests/support/KadroFixture.h"

namespace kadro::test {

class AppWindowTest : public KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    static const TResourceModule english("ENG");
    ResModule = &english;
    DeskTop = TDeskTop();
    DeclareDefaultLabelPrinter(InHome("dock.prn"));
    auto frame = std::make_unique<TFrameWindow>(nullptr, "main");
    client = new kadroClient;
    frame->SetClientWindow(client);
    main = frame.get();
    app.SetMainWindow(std::move(frame));
    main->Create();
    manager = dynamic_cast<kadroDocManager*>(app.GetDocManager());
    SilentError = TSilentError{};
    ExtKadroError().Clear();
  }
  void TearDown() override {
    SetMessageBoxResponder(nullptr);
    SetDialogResponder(nullptr);
    kadro::platform::SetKeyState(VK_SHIFT, false);
    TStockDocument::WriteFault = nullptr;
    SilentMode = false;
    AutomationStart = false;
    JobRunFailed = false;
    while (TDocument* d = manager->FirstDocument()) manager->DeleteDocument(d);
    app.DeleteMainWindow();
    // The templates are the program's own: the text-label template starts hidden again.
    GetAltLabelTemplate()->SetFlag(dtHidden);
    for (TDocTemplate* t : DocumentTemplates()) {
      t->ClearFlag(dtSelected);
      t->SetDirectory(std::string());
    }
    ForgetLabelPrinters();
    DeskTop = TDeskTop();
    ResModule = nullptr;
    KadroTest::TearDown();
  }

  // The toolbar library started afresh, as the program starts it.
  static void StartToolbarLibrary() {
    kadro::platform::toolbars::KBarsReset();
    kadro::platform::toolbars::KBarsInit(6, 9, "", 8, ProductRegistryKey, "Zarezur Ida");
    ToolbarLibraryReady = true;
  }

  // A label file with a title, written as a document of its own would write it (its folder made).
  std::string WriteLabelAt(const std::string& path, const std::string& title) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    kadroDocManager other(dmMDI, nullptr, {});
    kadroDocument doc(nullptr, &other);
    doc.SetDocPath(path);
    doc.GetLabel()->GetSettings().Title = title;
    // Laid out on its printer as its first window lays it out, so that it opens at its size.
    doc.GetLabel()->Binding.ChangePrinter(false, false, true);
    EXPECT_TRUE(doc.Commit(true));
    return path;
  }
  static std::string TitleOf(TDocument* doc) {
    return dynamic_cast<kadroDocument&>(*doc).GetLabel()->GetSettings().Title;
  }
  void Command(UINT id) {
    main->SendMessage(WM_COMMAND, id, 0);
    app.PumpWaitingMessages();
  }

  kadroApp app;
  TFrameWindow* main = nullptr;
  kadroClient* client = nullptr;
  kadroDocManager* manager = nullptr;
};

}  // namespace kadro::test
