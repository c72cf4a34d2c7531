// The application commands that begin in the open dialog: job files, new labels from templates
// and the import of a foreign label.
#include "app/ModuleRegistration.h"
#include "app/JobFileRunner.h"
#include "app/kadroApp.h"
#include "designwin/kadroClient.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "platform/filelib/FileDialogs.h"
#include "platform/framework/ModalResponder.h"
#include "services/ErrorReport.h"
#include "services/JobState.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "tests/labelfile/SampleLabel.h"
#include "tests/support/KadroFixture.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fl = kadro::platform::filelib;

class FileOpenCommandsTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    static const TResourceModule english("ENG");
    ResModule = &english;
    DeskTop = TDeskTop();
    kadro::test::DeclareDefaultLabelPrinter(InHome("dock.prn"));
    auto frame = std::make_unique<TFrameWindow>(nullptr, "main");
    client = new kadroClient;
    frame->SetClientWindow(client);
    main = frame.get();
    app.SetMainWindow(std::move(frame));
    main->Create();
    manager = dynamic_cast<kadroDocManager*>(app.GetDocManager());
    SetMessageBoxResponder([this](const TMessageBoxInfo& box) {
      boxes.push_back(box.text);
      return IDOK;
    });
  }
  void TearDown() override {
    SetMessageBoxResponder(nullptr);
    SetDialogResponder(nullptr);
    while (TDocument* d = manager->FirstDocument()) manager->DeleteDocument(d);
    app.DeleteMainWindow();
    GetAltLabelTemplate()->SetFlag(dtHidden);
    for (TDocTemplate* t : DocumentTemplates()) {
      t->ClearFlag(dtSelected);
      t->SetDirectory(std::string());
    }
    kadro::test::ForgetLabelPrinters();
    DeskTop = TDeskTop();
    JobRunFailed = false;
    ResModule = nullptr;
    KadroTest::TearDown();
  }
  std::string WriteLabel(const std::string& path, const std::string& title) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    kadroDocManager other(dmMDI, nullptr, {});
    kadroDocument doc(nullptr, &other);
    doc.SetDocPath(path);
    doc.GetLabel()->GetSettings().Title = title;
    EXPECT_TRUE(doc.Commit(true));
    return path;
  }
  void Command(UINT id) {
    main->SendMessage(WM_COMMAND, id, 0);
    app.PumpWaitingMessages();
  }
  bool Shown(unsigned id) const {
    const std::string text = LoadResString(id);
    for (const std::string& b : boxes)
      if (b.find(text) != std::string::npos) return true;
    return false;
  }

  kadroApp app;
  TFrameWindow* main = nullptr;
  kadroClient* client = nullptr;
  kadroDocManager* manager = nullptr;
  std::vector<std::string> boxes;
};

TEST_F(FileOpenCommandsTest, TemplatesOpenFromTheTemplatesFolderAsNewUnnamedLabels) {
  DeskTop.TemplatesDir = InHome("templates");
  DeskTop.LabelsDir = InHome("labels");
  WriteLabel(InHome("templates/a.lbl"), "A");
  WriteLabel(InHome("templates/b.lbl"), "B");
  const std::string before = InHome("open.lbl");
  manager->OpenDocument(WriteLabel(before, "Open"));
  std::string folder;
  size_t filters = 0;
  SetDialogResponder([&](TWindow& w) {
    auto& chooser = dynamic_cast<fl::TFileChooser&>(w);
    folder = chooser.InitialFolder();
    filters = chooser.Filters().size();
    chooser.ChooseMany(InHome("templates"), {"a.lbl", "b.lbl"});
    return IDOK;
  });
  Command(654);
  EXPECT_EQ(folder, InHome("templates"));
  EXPECT_EQ(filters, 1u);  // the text-label template is not offered
  ASSERT_EQ(manager->GetDocuments().size(), 3u);
  EXPECT_EQ(manager->GetDocuments()[0]->GetDocPath(), before);
  EXPECT_FALSE(manager->GetDocuments()[0]->IsDirty());
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_TRUE(manager->GetDocuments()[i]->GetDocPath().empty());
    EXPECT_TRUE(manager->GetDocuments()[i]->IsDirty());
  }
  EXPECT_EQ(GetLabelTemplate()->GetDirectory(), InHome("labels"));
  EXPECT_FALSE(manager->GetNoSavePrompt());
}

TEST_F(FileOpenCommandsTest, AChosenJobFileRunsAndItsFolderBecomesTheLabelsFolder) {
  std::filesystem::create_directories(InHome("jobs"));
  { std::ofstream(InHome("jobs/run.job")) << "CREATEFILE made.txt\n"; }
  { std::ofstream(InHome("jobs/run.xml")) << "<job/>\n"; }
  std::vector<fl::TFileChooser::Filter> shown;
  std::string answer = InHome("jobs/run.job");
  SetDialogResponder([&](TWindow& w) {
    auto& chooser = dynamic_cast<fl::TFileChooser&>(w);
    shown = chooser.Filters();
    chooser.Choose(answer);
    return IDOK;
  });
  // The program's client is made with its main window; this one is the test's own.
  app.GetJobRunner()->Client = client;
  Command(112);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2].pattern, "*.csv");
  EXPECT_EQ(DeskTop.CurrentLabelsDir, InHome("jobs"));
  EXPECT_TRUE(std::filesystem::exists(InHome("jobs/made.txt")));
  EXPECT_TRUE(manager->GetDocuments().empty());

  // An XML job file is not converted in this build, so nothing runs.
  std::filesystem::remove(InHome("jobs/made.txt"));
  answer = InHome("jobs/run.xml");
  Command(119);
  EXPECT_FALSE(std::filesystem::exists(InHome("jobs/made.txt")));
}

TEST_F(FileOpenCommandsTest, ImportWithoutImportersSaysSo) {
  int dialogs = 0;
  SetDialogResponder([&](TWindow&) {
    ++dialogs;
    return IDCANCEL;
  });
  Command(131);
  EXPECT_TRUE(Shown(1169));
  EXPECT_EQ(dialogs, 0);
  DeskTop.ImportFilters = {"no-such-importer.so"};
  boxes.clear();
  Command(131);
  EXPECT_TRUE(Shown(1169));
  EXPECT_TRUE(manager->GetDocuments().empty());
}

}  // namespace
