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
#include "tests/app/AppWindowFixture.h"
#include "tests/support/KadroFixture.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fl = kadro::platform::filelib;

// Runs menu commands against the application window with scripted dialogs. Message boxes are
// answered with OK and their texts kept, so a test can ask afterwards what the user was told.
class FileOpenCommandsTest : public kadro::test::AppWindowTest {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    SetMessageBoxResponder([this](const TMessageBoxInfo& box) {
      boxes.push_back(box.text);
      return IDOK;
    });
  }
  std::string WriteLabel(const std::string& path, const std::string& title) { return WriteLabelAt(path, title); }
  // Looks for the resource text anywhere inside a box, so a message with further text around it
  // still matches.
  bool Shown(unsigned id) const {
    const std::string text = LoadResString(id);
    for (const std::string& b : boxes)
      if (b.find(text) != std::string::npos) return true;
    return false;
  }

  // Grows through the whole test; clear it before checking that a later command shows a message
  // again.
  std::vector<std::string> boxes;
};

TEST_F(FileOpenCommandsTest, TemplatesOpenFromTheTemplatesFolderAsNewUnnamedLabels) {
  DeskTop.TemplatesDir = InHome("templates");
  DeskTop.LabelsDir = InHome("labels");
  WriteLabel(InHome("templates/a.lbl"), "A");
  WriteLabel(InHome("templates/b.lbl"), "B");
  const std::string before = InHome("open.lbl");
  // A label opened beforehand shows that the command adds documents and leaves existing ones
  // alone: one open label plus two templates gives the three counted below.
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
  // Index 0 is the label opened first. The two made from templates have no path, so saving cannot
  // fall back on the template file, and they count as modified although nobody has edited them.
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_TRUE(manager->GetDocuments()[i]->GetDocPath().empty());
    EXPECT_TRUE(manager->GetDocuments()[i]->IsDirty());
  }
  // The dialog started in the templates folder, but the label template's directory must point to
  // the labels folder once the command is done.
  EXPECT_EQ(GetLabelTemplate()->GetDirectory(), InHome("labels"));
  EXPECT_FALSE(manager->GetNoSavePrompt());
}

// A template is only read: one the user has open in a window gives a new label too, and the open
// one stays as it was.
TEST_F(FileOpenCommandsTest, ATemplateThatIsOpenServesAsWell) {
  DeskTop.TemplatesDir = InHome("templates");
  const std::string path = WriteLabel(InHome("templates/shelf.lbl"), "Shelf");
  // The file's bytes before the command, compared at the end to prove that the template was not
  // written.
  const std::string saved = ReadFile(path);
  TDocument* open = manager->OpenDocument(path);
  ASSERT_NE(open, nullptr);
  SetDialogResponder([&](TWindow& w) {
    dynamic_cast<fl::TFileChooser&>(w).ChooseMany(InHome("templates"), {"shelf.lbl"});
    return IDOK;
  });
  Command(654);
  EXPECT_FALSE(Shown(kMsgAlreadyOpen)) << ::testing::PrintToString(boxes);
  ASSERT_EQ(manager->GetDocuments().size(), 2u);
  EXPECT_EQ(manager->GetDocuments()[0].get(), open);
  EXPECT_EQ(open->GetDocPath(), path);
  EXPECT_FALSE(open->IsDirty());
  auto* made = dynamic_cast<kadroDocument*>(manager->GetDocuments()[1].get());
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->GetDocPath().empty());
  EXPECT_TRUE(made->IsDirty());
  ASSERT_NE(made->GetLabel(), nullptr);
  // The new document needs a label object of its own, or edits to it would show in the open
  // template.
  EXPECT_NE(made->GetLabel(), dynamic_cast<kadroDocument*>(open)->GetLabel());
  EXPECT_EQ(ReadFile(path), saved);
  // The plain open command still brings the open label forward instead of reading it twice.
  SetDialogResponder([&](TWindow& w) {
    dynamic_cast<fl::TFileChooser&>(w).ChooseMany(InHome("templates"), {"shelf.lbl"});
    return IDOK;
  });
  // Same file and same dialog answer as before, but the count stays at 2 because this command does
  // not make a second document.
  Command(24332);
  EXPECT_EQ(manager->GetDocuments().size(), 2u);
}

TEST_F(FileOpenCommandsTest, AChosenJobFileRunsAndItsFolderBecomesTheLabelsFolder) {
  std::filesystem::create_directories(InHome("jobs"));
  { std::ofstream(InHome("jobs/run.job")) << "CREATEFILE made.txt\n"; }
  { std::ofstream(InHome("jobs/run.xml")) << "<job/>\n"; }
  std::vector<fl::TFileChooser::Filter> shown;
  // The responder captures this by reference, so assigning a new path later redirects the same
  // dialog script.
  std::string answer = InHome("jobs/run.job");
  SetDialogResponder([&](TWindow& w) {
    auto& chooser = dynamic_cast<fl::TFileChooser&>(w);
    shown = chooser.Filters();
    chooser.Choose(answer);
    return IDOK;
  });
  Command(112);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2].pattern, "*.csv");
  EXPECT_EQ(DeskTop.CurrentLabelsDir, InHome("jobs"));
  // The job names made.txt without a folder, so finding it here shows both that the job ran and
  // that its relative names resolve against the job's folder.
  EXPECT_TRUE(std::filesystem::exists(InHome("jobs/made.txt")));
  EXPECT_TRUE(manager->GetDocuments().empty());

  // An XML job file is not converted in this build, so nothing runs.
  std::filesystem::remove(InHome("jobs/made.txt"));
  answer = InHome("jobs/run.xml");
  Command(119);
  // The file from the first run was removed above, so it could exist now only if the second
  // command had run a job.
  EXPECT_FALSE(std::filesystem::exists(InHome("jobs/made.txt")));
}

TEST_F(FileOpenCommandsTest, ImportWithoutImportersSaysSo) {
  // Counts every dialog, to prove that the command stops at its message before it asks for a file.
  int dialogs = 0;
  SetDialogResponder([&](TWindow&) {
    ++dialogs;
    return IDCANCEL;
  });
  Command(131);
  EXPECT_TRUE(Shown(1169));
  EXPECT_EQ(dialogs, 0);
  // A configured importer whose module does not exist gives the same message as an empty list.
  DeskTop.ImportFilters = {"no-such-importer.so"};
  boxes.clear();
  Command(131);
  EXPECT_TRUE(Shown(1169));
  EXPECT_TRUE(manager->GetDocuments().empty());
}

}  // namespace
