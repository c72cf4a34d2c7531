// The document manager's file roads in the running application: the open dialog and the files
// it opens, Save As with its conversions, the save-changes check, and stock files on disk.
#include "app/ModuleRegistration.h"
#include "app/TFileDrop.h"
#include "app/kadroApp.h"
#include "designwin/kadroClient.h"
#include "label/TLabel.h"
#include "labelfile/TStockDocument.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "richobjects/CreateObjectOfKind.h"
#include "platform/filelib/FileDialogs.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TMDIClient.h"
#include "platform/print/Printers.h"
#include "services/ErrorReport.h"
#include "services/StartState.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "tests/labelfile/SampleLabel.h"
#include "tests/app/AppWindowFixture.h"
#include "tests/support/KadroFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

namespace fl = kadro::platform::filelib;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class FileRoadsTest : public kadro::test::AppWindowTest {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    SetMessageBoxResponder([this](const TMessageBoxInfo& box) {
      boxes.push_back(box.text);
      return boxAnswer;
    });
  }
  std::string WriteLabel(const std::string& name, const std::string& title) { return WriteLabelAt(InHome(name), title); }
  std::string WriteStock(const std::string& name, long width) {
    const std::string path = InHome(name);
    TStockDocument doc(nullptr, manager);
    doc.SetDocPath(path);
    doc.GetLabel()->GetSettings().LabelSizeX = width;
    doc.GetLabel()->GetSettings().Title = "Sheet";
    EXPECT_TRUE(doc.Commit(true));
    return path;
  }
  // The open or save dialog answers with these names (one path, or a folder and names), the
  // filter position and the read-only box; what it was shown is kept.
  void ScriptDialog(std::vector<std::string> answer, int filter = 1, bool readOnly = false) {
    SetDialogResponder([this, answer, filter, readOnly](TWindow& w) {
      auto* chooser = dynamic_cast<fl::TFileChooser*>(&w);
      if (chooser == nullptr) return IDCANCEL;
      ++dialogs;
      shownFilters = chooser->Filters();
      shownName = chooser->InitialName();
      if (answer.empty()) return IDCANCEL;
      if (answer.size() == 1)
        chooser->Choose(answer[0]);
      else
        chooser->ChooseMany(answer[0], std::vector<std::string>(answer.begin() + 1, answer.end()));
      chooser->SelectFilter(filter);
      chooser->SetReadOnly(readOnly);
      return IDOK;
    });
  }
  bool Shown(unsigned id) const {
    const std::string text = LoadResString(id);
    for (const std::string& b : boxes)
      if (b.find(text) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> boxes;
  int boxAnswer = IDOK;
  int dialogs = 0;
  std::vector<fl::TFileChooser::Filter> shownFilters;
  std::string shownName;
};

TEST_F(FileRoadsTest, SeveralFilesOpenInTheDialogsOrderAndTheLastOneIsAnswered) {
  WriteLabel("a.lbl", "A");
  WriteLabel("b.lbl", "B");
  WriteLabel("c.lbl", "C");
  ScriptDialog({Home(), "a.lbl", "b.lbl", "c.lbl"});
  TDocument* last = manager->CreateAnyDoc(std::string(), 0);
  ASSERT_EQ(manager->GetDocuments().size(), 3u);
  EXPECT_EQ(TitleOf(manager->GetDocuments()[0].get()), "A");
  EXPECT_EQ(TitleOf(manager->GetDocuments()[1].get()), "B");
  EXPECT_EQ(last, manager->GetDocuments()[2].get());
  EXPECT_EQ(dynamic_cast<kadroDocument&>(*last).OpenedFilePath().Narrow(), InHome("c.lbl"));
  EXPECT_FALSE(dynamic_cast<kadroDocument&>(*last).IsReadOnly());
  EXPECT_EQ(manager->SelectedFileCount, 0);
  // The chosen folder is remembered, and the filter chosen is preselected next time.
  EXPECT_EQ(DeskTop.CurrentLabelsDir, Home());
  EXPECT_NE(GetLabelTemplate()->GetFlags() & dtSelected, 0u);
}

TEST_F(FileRoadsTest, TheDialogBlockCarriesTheOfferedTemplatesAndThePreselectedOne) {
  const std::vector<TDocTemplate*> templates = {GetLabelTemplate(), GetStockTemplate()};
  std::vector<uint8_t> block;
  manager->FillFileDialogBlock(block, templates, "/labels", 1, fl::DialogMultiSelect, false);
  ASSERT_EQ(block.size(), 0x1183Cu);
  EXPECT_EQ(fl::GetBlockValue(block, 0x0), 0x1183Cu);
  EXPECT_EQ(fl::GetBlockValue(block, 0x4), static_cast<uint32_t>(main->GetHandle()));
  EXPECT_EQ(fl::GetBlockText(block, 0x10212), u"kadro label (*.lbl)|*.lbl|kadro stock (*.stk)|*.stk|");
  EXPECT_EQ(fl::GetBlockText(block, 0x11212), u"/labels");
  EXPECT_EQ(fl::GetBlockText(block, 0x11626), u"stk");
  EXPECT_EQ(fl::GetBlockValue(block, 0x11834), 0x200u);
  EXPECT_EQ(fl::GetBlockValue(block, 0x11838), 2u);
  // The first template is preselected by 0.
  manager->FillFileDialogBlock(block, templates, "", 0, 0, true);
  EXPECT_EQ(fl::GetBlockValue(block, 0x11838), 0u);
  EXPECT_EQ(fl::GetBlockText(block, 0x11626), u"lbl");
}

TEST_F(FileRoadsTest, AFileAlreadyOpenIsSkippedWithItsMessageAndARefusedOneEndsTheRoad) {
  WriteLabel("a.lbl", "A");
  const std::string b = WriteLabel("b.lbl", "B");
  WriteLabel("c.lbl", "C");
  ASSERT_NE(manager->OpenDocument(b), nullptr);
  ScriptDialog({Home(), "a.lbl", "b.lbl", "c.lbl"});
  TDocument* last = manager->CreateAnyDoc(std::string(), 0);
  ASSERT_EQ(manager->GetDocuments().size(), 3u);
  EXPECT_TRUE(Shown(kMsgAlreadyOpen));
  EXPECT_EQ(TitleOf(last), "C");

  while (TDocument* d = manager->FirstDocument()) manager->DeleteDocument(d);
  boxes.clear();
  ScriptDialog({Home(), "a.lbl", "gone.lbl", "c.lbl"});
  EXPECT_EQ(manager->CreateAnyDoc(std::string(), 0), nullptr);
  ASSERT_EQ(manager->GetDocuments().size(), 1u);
  EXPECT_EQ(TitleOf(manager->FirstDocument()), "A");  // the third is not tried
  EXPECT_TRUE(Shown(180123));

  // Only local files are served: a web address is refused, naming it.
  boxes.clear();
  ScriptDialog({"HTTP://labels.example/shelf.lbl"});
  EXPECT_EQ(manager->CreateAnyDoc(std::string(), 0), nullptr);
  ASSERT_TRUE(Shown(180123));
  EXPECT_NE(boxes.back().find("LabelName=HTTP://labels.example/shelf.lbl"), std::string::npos);
  EXPECT_EQ(manager->GetDocuments().size(), 1u);
}

// Every road that opens a named file shows, under its message, why the file library could not
// open it: File > Open, a file dropped on the window (or named on the command line) and a recent
// file.
TEST_F(FileRoadsTest, AFileThatCannotBeOpenedIsReportedWithTheFileLibrarysReason) {
  const std::string gone = InHome("gone.lbl");
  const std::string web = "http://labels.example/shelf.lbl";
  struct Road {
    const char* name;
    std::function<void(const std::string&)> open;
  };
  const Road roads[] = {
      {"open dialog",
       [&](const std::string& path) {
         ScriptDialog({path});
         manager->CreateAnyDoc(std::string(), 0);
       }},
      {"dropped", [&](const std::string& path) { app.OpenFiles({TFileDrop{path, POINT{0, 0}, true, &app}}); }},
      {"recent file", [&](const std::string& path) { app.OpenRecentFile(path); }},
  };
  for (const Road& road : roads) {
    // A missing file is the recent-file road's own message (it leaves the list); a web address
    // reaches the file library on every road.
    std::vector<std::pair<std::string, std::string>> cases = {{web, "Web addresses are not supported"}};
    if (std::string(road.name) != "recent file") cases.push_back({gone, "The file " + gone + " does not exist."});
    for (const auto& [path, reason] : cases) {
      SCOPED_TRACE(std::string(road.name) + ": " + path);
      boxes.clear();
      road.open(path);
      EXPECT_TRUE(manager->GetDocuments().empty());
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].find(LoadResString(180123)), std::string::npos) << boxes[0];
      EXPECT_NE(boxes[0].find(reason), std::string::npos) << boxes[0];
      EXPECT_EQ(ExtKadroError().GetTextPairCount(), 0);
    }
  }
}

// The class library's own choice of one file: the template and the local path come back, the
// file is opened through the file library (a failure says why), and nothing is chosen on Cancel.
TEST_F(FileRoadsTest, TheSingleFileChoiceAnswersTheTemplateAndThePathOrSaysWhyNot) {
  const std::string a = WriteLabel("a.lbl", "A");
  const std::vector<TDocTemplate*> templates = {GetLabelTemplate(), GetStockTemplate()};
  std::string path;
  ScriptDialog({a}, 2);
  EXPECT_EQ(manager->SelectDocPath(templates, path, 260, 0, false, nullptr), 2);
  EXPECT_EQ(path, a);
  EXPECT_NE(GetStockTemplate()->GetFlags() & dtSelected, 0u);
  EXPECT_EQ(DeskTop.CurrentLabelsDir, Home());
  ScriptDialog({a});
  EXPECT_EQ(manager->SelectDocPath(templates, path, 4, 0, false, nullptr), 1);
  EXPECT_EQ(path, a.substr(0, 4));  // cut to the buffer
  ScriptDialog({});
  EXPECT_EQ(manager->SelectDocPath(templates, path, 260, 0, false, nullptr), 0);
  EXPECT_TRUE(path.empty());
  EXPECT_TRUE(boxes.empty());
  ScriptDialog({InHome("gone.lbl")});
  EXPECT_EQ(manager->SelectDocPath(templates, path, 260, 0, false, nullptr), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(LoadResString(180123)), std::string::npos) << boxes[0];
  // The save dialog offers no read-only box and opens nothing.
  ScriptDialog({InHome("new.lbl")});
  EXPECT_EQ(manager->SelectDocPath(templates, path, 260, 0, true, nullptr), 1);
  EXPECT_EQ(path, InHome("new.lbl"));
  EXPECT_FALSE(std::filesystem::exists(InHome("new.lbl")));
}

TEST_F(FileRoadsTest, TheReadOnlyBoxOrAFileWithoutWritePermissionOpensReadOnly) {
  const std::string a = WriteLabel("a.lbl", "A");
  ScriptDialog({a}, 1, true);
  Command(CM_FILEOPEN);
  ASSERT_EQ(manager->GetDocuments().size(), 1u);
  EXPECT_TRUE(dynamic_cast<kadroDocument&>(*manager->FirstDocument()).IsReadOnly());
  EXPECT_FALSE(manager->bReadOnlyOpen);  // raised for that one document only

  // A stock opens through the application; the manager's read-only flag gives it 0x1001.
  const std::string stk = WriteStock("s.stk", 5000);
  manager->bReadOnlyOpen = true;
  auto* stock = dynamic_cast<TStockDocument*>(manager->CreateDoc(GetStockTemplate(), stk, nullptr, dtNoAutoView));
  manager->bReadOnlyOpen = false;
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(stock->GetOpenMode(), 0x1001);
  const std::string before = ReadAll(stk);
  stock->GetLabel()->GetSettings().LabelSizeX = 1;
  EXPECT_FALSE(stock->Commit(true));  // never over its own file
  EXPECT_EQ(ReadAll(stk), before);
  auto* writable = dynamic_cast<TStockDocument*>(manager->CreateDoc(GetStockTemplate(), WriteStock("w.stk", 1), nullptr, dtNoAutoView));
  ASSERT_NE(writable, nullptr);
  EXPECT_EQ(writable->GetOpenMode(), 0x1003);

  if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
  const std::string locked = WriteStock("locked.stk", 5000);
  ::chmod(locked.c_str(), 0444);
  auto* lockedDoc = dynamic_cast<TStockDocument*>(manager->CreateDoc(GetStockTemplate(), locked, nullptr, dtNoAutoView));
  ASSERT_NE(lockedDoc, nullptr);
  EXPECT_EQ(lockedDoc->GetOpenMode(), 0x1001);
  const std::string b = WriteLabel("b.lbl", "B");
  ::chmod(b.c_str(), 0444);
  ScriptDialog({b});
  Command(CM_FILEOPEN);
  EXPECT_TRUE(dynamic_cast<kadroDocument*>(manager->FindDocument(b))->IsReadOnly());
}

TEST_F(FileRoadsTest, AStockSavesAsTheWritersStreamAndReadsBackTheSameSettings) {
  const std::string path = WriteStock("sheet.stk", 6200);
  TStockDocument expected(nullptr, manager);
  expected.GetLabel()->GetSettings().LabelSizeX = 6200;
  expected.GetLabel()->GetSettings().Title = "Sheet";
  std::stringstream stream;
  expected.GetLabel()->AttachOutStream(&stream, 0);
  ASSERT_TRUE(expected.GetLabel()->Write());
  expected.GetLabel()->AttachOutStream(nullptr, 0);
  EXPECT_EQ(ReadAll(path), stream.str());

  auto* again = dynamic_cast<TStockDocument*>(manager->CreateDoc(GetStockTemplate(), path, nullptr, dtNoAutoView));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetLabel()->GetSettings().LabelSizeX, 6200);
  EXPECT_EQ(again->GetLabel()->GetSettings().Title, "Sheet");
  EXPECT_FALSE(again->IsDirty());
  EXPECT_FALSE(again->IsOpen());  // streams live only inside Open and Commit
  EXPECT_EQ(again->GetTitle(), "sheet.stk");
  EXPECT_EQ(again->PropertyCount(), 5);
}

// File > Open offers stock files and opens them as stocks, as the command line does; the file's
// kind decides whichever filter showed it.
TEST_F(FileRoadsTest, FileOpenOffersStockFilesAndOpensThemAsStocks) {
  const std::string stock = WriteStock("sheet.stk", 6200);
  const std::string label = WriteLabel("plain.lbl", "Plain");
  const std::string otherStock = WriteStock("roll.stk", 5000);
  // The dialog shows a stock filter; it is chosen.
  int stockFilter = 0;
  SetDialogResponder([&](TWindow& w) {
    auto* chooser = dynamic_cast<fl::TFileChooser*>(&w);
    if (chooser == nullptr) return IDCANCEL;
    shownFilters = chooser->Filters();
    for (size_t i = 0; i < shownFilters.size(); ++i)
      if (shownFilters[i].pattern == "*.stk") stockFilter = static_cast<int>(i) + 1;
    chooser->Choose(stock);
    chooser->SelectFilter(stockFilter);
    return IDOK;
  });
  Command(CM_FILEOPEN);
  ASSERT_NE(stockFilter, 0);
  auto* opened = dynamic_cast<TStockDocument*>(manager->FindDocument(stock));
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->GetLabel()->GetSettings().LabelSizeX, 6200);

  // A stock chosen under the label filter, and a label under the stock filter, open as what
  // they are.
  ScriptDialog({otherStock}, 1);
  Command(CM_FILEOPEN);
  EXPECT_NE(dynamic_cast<TStockDocument*>(manager->FindDocument(otherStock)), nullptr);
  ScriptDialog({label}, stockFilter);
  Command(CM_FILEOPEN);
  auto* plain = dynamic_cast<kadroDocument*>(manager->FindDocument(label));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(TitleOf(plain), "Plain");
  EXPECT_FALSE(Shown(180123));
}

TEST_F(FileRoadsTest, AFailedStockSaveKeepsTheOldFileAndTheChanges) {
  const std::string path = WriteStock("sheet.stk", 6200);
  const std::string before = ReadAll(path);
  auto* doc = dynamic_cast<TStockDocument*>(manager->CreateDoc(GetStockTemplate(), path, nullptr, dtNoAutoView));
  ASSERT_NE(doc, nullptr);
  doc->GetLabel()->GetSettings().LabelSizeX = 9999;
  doc->SetDirty(true);
  TStockDocument::WriteFault = [] { return true; };
  EXPECT_FALSE(doc->Commit(false));
  EXPECT_EQ(ReadAll(path), before);
  EXPECT_TRUE(doc->IsDirty());
  for (const auto& e : std::filesystem::directory_iterator(Home()))
    EXPECT_EQ(e.path().string().find(".saving"), std::string::npos) << e.path();

  // Closing it: Yes saves, the save fails, and with nobody at a display to ask again the
  // stock stays open and modified.
  boxAnswer = IDYES;
  EXPECT_FALSE(manager->FlushDocument(*doc));
  EXPECT_TRUE(doc->IsDirty());
  EXPECT_EQ(ReadAll(path), before);
  EXPECT_TRUE(Shown(kMsgSaveChanges));

  // Save As over another existing file fails the same way.
  TStockDocument::WriteFault = nullptr;
  const std::string other = WriteStock("other.stk", 100);
  TStockDocument::WriteFault = [] { return true; };
  const std::string otherBefore = ReadAll(other);
  ScriptDialog({other});
  manager->SelectSaveTemplate(*doc, true);
  EXPECT_FALSE(doc->Commit(true));
  EXPECT_EQ(ReadAll(other), otherBefore);
  EXPECT_TRUE(doc->IsDirty());

  // A target in a folder that cannot take it is refused before anything is written.
  boxes.clear();
  ScriptDialog({InHome("nowhere/x.stk")});
  EXPECT_EQ(manager->SelectSaveTemplate(*doc, true), nullptr);
  EXPECT_TRUE(Shown(1281));
  EXPECT_EQ(doc->GetDocPath(), other);
  EXPECT_FALSE(std::filesystem::exists(InHome("nowhere")));

  if (geteuid() == 0) return;  // a read-only folder does not stop the superuser
  TStockDocument::WriteFault = nullptr;
  ::chmod(Home().c_str(), 0555);
  EXPECT_FALSE(doc->Commit(true));
  ::chmod(Home().c_str(), 0755);
  EXPECT_EQ(ReadAll(other), otherBefore);
  EXPECT_TRUE(doc->IsDirty());
}

TEST_F(FileRoadsTest, SaveAsRefusesWhatCannotBeSavedAndConvertsWhatCan) {
  SilentMode = false;
  // A read-only label proposes a copy beside it; its own file is refused.
  const std::string a = WriteLabel("a.lbl", "A");
  manager->bReadOnlyOpen = true;
  TDocument* doc = manager->OpenDocument(a);
  manager->bReadOnlyOpen = false;
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(manager->GetCurrentDoc(), doc);
  ScriptDialog({a});
  Command(CM_FILESAVEAS);
  EXPECT_EQ(shownName, InHome(LoadResString(9108) + " a.lbl"));
  EXPECT_TRUE(Shown(1263));
  EXPECT_EQ(doc->GetDocPath(), a);

  // A read-only label saved under a new name becomes a writable document of that file.
  boxes.clear();
  const std::string copy = InHome("copy.lbl");
  ScriptDialog({copy});
  Command(CM_FILESAVEAS);
  ASSERT_EQ(manager->GetDocuments().size(), 1u);
  TDocument* writable = manager->FirstDocument();
  EXPECT_EQ(writable->GetDocPath(), copy);
  EXPECT_FALSE(dynamic_cast<kadroDocument&>(*writable).IsReadOnly());
  EXPECT_EQ(TitleOf(writable), "A");
  EXPECT_TRUE(std::filesystem::exists(copy));

  // A modified label does not become a stock; an unmodified one does, emptied.
  dynamic_cast<kadroDocument&>(*writable).SetDirty(true);
  ScriptDialog({InHome("sheet.stk")}, 2);
  Command(CM_FILESAVEAS);
  ASSERT_EQ(shownFilters.size(), 2u);  // label and stock; the text label is hidden
  EXPECT_TRUE(Shown(1162));
  EXPECT_EQ(writable->GetDocPath(), copy);
  dynamic_cast<kadroDocument&>(*writable).SetDirty(false);
  kadro::test::AddSampleObject(*dynamic_cast<kadroDocument&>(*writable).GetLabel(), KindText, 1);
  Command(CM_FILESAVEAS);
  ASSERT_EQ(manager->GetDocuments().size(), 1u);
  auto* stock = dynamic_cast<TStockDocument*>(manager->FirstDocument());
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(stock->GetDocPath(), InHome("sheet.stk"));
  EXPECT_TRUE(stock->GetLabel()->IsStockLabel());
  EXPECT_TRUE(stock->GetLabel()->Objects.Empty());
  EXPECT_TRUE(std::filesystem::exists(InHome("sheet.stk")));

  // A stock is offered only the stock template.
  ScriptDialog({});
  Command(CM_FILESAVEAS);
  ASSERT_EQ(shownFilters.size(), 1u);
  EXPECT_EQ(shownFilters[0].pattern, "*.stk");
}

TEST_F(FileRoadsTest, SaveAsAsTextLabelNeedsALabelATextLabelCanHoldAndLbtBecomesLblWithoutTheOption) {
  const std::string a = WriteLabel("a.lbl", "A");
  TDocument* doc = manager->OpenDocument(a);
  ASSERT_NE(doc, nullptr);
  DeskTop.EnableLBTFiles = true;
  kadro::test::AddSampleObject(*dynamic_cast<kadroDocument&>(*doc).GetLabel(), KindOle, 1);
  ScriptDialog({InHome("a.lbt")}, 3);
  Command(CM_FILESAVEAS);
  ASSERT_EQ(shownFilters.size(), 3u);
  EXPECT_EQ(shownFilters[2].pattern, "*.lbt");
  EXPECT_TRUE(Shown(1168));
  EXPECT_EQ(doc->GetDocPath(), a);
  EXPECT_FALSE(std::filesystem::exists(InHome("a.lbt")));

  manager->DeleteDocument(doc);
  doc = manager->OpenDocument(WriteLabel("b.lbl", "B"));
  boxes.clear();
  Command(CM_FILESAVEAS);
  EXPECT_FALSE(Shown(1168));
  EXPECT_TRUE(dynamic_cast<kadroDocument&>(*doc).TextLabel);
  EXPECT_EQ(doc->GetTemplate(), GetAltLabelTemplate());
  EXPECT_TRUE(kadroDocument::IsTextLabelFile(InHome("a.lbt")));
  EXPECT_EQ(doc->GetDocPath(), InHome("a.lbt"));

  // Without the option a text label is offered no text format and its ".lbt" name becomes ".lbl".
  DeskTop.EnableLBTFiles = false;
  ScriptDialog({});
  Command(CM_FILESAVEAS);
  EXPECT_EQ(shownName, InHome("a.lbl"));
  EXPECT_EQ(shownFilters.size(), 2u);
}

// Save As writes a file whose form its name says, whichever filter the dialog showed: a text
// label's name under the label filter gives a text label, a label's name under the text filter a
// label; without the text option a text label's name becomes a label's.
TEST_F(FileRoadsTest, SaveAsWritesTheFormTheNameSays) {
  DeskTop.EnableLBTFiles = true;
  TDocument* doc = manager->OpenDocument(WriteLabel("a.lbl", "A"));
  ASSERT_NE(doc, nullptr);
  ScriptDialog({InHome("typed.lbt")}, 1);
  Command(CM_FILESAVEAS);
  EXPECT_TRUE(kadroDocument::IsTextLabelFile(InHome("typed.lbt")));
  EXPECT_EQ(doc->GetTemplate(), GetAltLabelTemplate());

  ScriptDialog({InHome("back.lbl")}, 3);
  Command(CM_FILESAVEAS);
  TDocument* label = manager->FindDocument(InHome("back.lbl"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetTemplate(), GetLabelTemplate());
  EXPECT_FALSE(kadroDocument::IsTextLabelFile(InHome("back.lbl")));

  DeskTop.EnableLBTFiles = false;
  ScriptDialog({InHome("plain.lbt")}, 1);
  Command(CM_FILESAVEAS);
  EXPECT_FALSE(std::filesystem::exists(InHome("plain.lbt")));
  EXPECT_EQ(label->GetDocPath(), InHome("plain.lbl"));
  EXPECT_FALSE(kadroDocument::IsTextLabelFile(InHome("plain.lbl")));
  EXPECT_TRUE(std::filesystem::exists(InHome("plain.lbl")));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(FileRoadsTest, TheSaveChangesCheckDropsChangesUnaskedForAutomationAndCopiesAReadOnlyDocument) {
  const std::string a = WriteLabel("a.lbl", "A");
  TDocument* doc = manager->OpenDocument(a);
  dynamic_cast<kadroDocument&>(*doc).GetLabel()->GetSettings().Title = "changed";
  dynamic_cast<kadroDocument&>(*doc).SetDirty(true);
  AutomationStart = true;
  EXPECT_TRUE(manager->FlushDocument(*doc));
  AutomationStart = false;
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(doc->IsDirty());
  manager->DeleteDocument(doc);

  // Read-only, answered Yes: a copy under the proposed name; the document stays, unmodified.
  const std::string before = ReadAll(a);
  manager->bReadOnlyOpen = true;
  doc = manager->OpenDocument(a);
  manager->bReadOnlyOpen = false;
  ASSERT_NE(doc, nullptr);
  dynamic_cast<kadroDocument&>(*doc).GetLabel()->GetSettings().Title = "changed";
  dynamic_cast<kadroDocument&>(*doc).SetDirty(true);
  boxAnswer = IDYES;
  const std::string proposed = InHome(LoadResString(9108) + "a.lbl");
  SetDialogResponder([&](TWindow& w) {
    auto& chooser = dynamic_cast<fl::TFileChooser&>(w);
    shownName = chooser.InitialName();
    chooser.Choose(chooser.InitialName());
    return IDOK;
  });
  EXPECT_TRUE(manager->FlushDocument(*doc));
  EXPECT_EQ(shownName, proposed);
  EXPECT_FALSE(doc->IsDirty());
  EXPECT_EQ(manager->GetDocuments().size(), 1u);
  EXPECT_EQ(doc->GetDocPath(), a);
  EXPECT_EQ(ReadAll(a), before);
  kadroDocManager other(dmMDI, nullptr, {});
  kadroDocument copy(nullptr, &other);
  copy.SetDocPath(proposed);
  ASSERT_TRUE(copy.InitDoc() && copy.Open(0));
  EXPECT_EQ(copy.GetLabel()->GetSettings().Title, "changed");
}

// A text label opened through the label template (the command line's road while the text-label
// template is hidden) is a text label all the same: without the option, Save is not offered.
TEST_F(FileRoadsTest, ATextLabelOpenedAsALabelIsNotSavedInTextFormWithoutTheOption) {
  const std::string lbt = InHome("c.lbt");
  {
    kadroDocManager other(dmMDI, nullptr, {});
    kadroDocument text(nullptr, &other);
    text.SetDocPath(lbt);
    text.TextLabel = true;
    ASSERT_TRUE(text.Commit(true));
  }
  TDocument* doc = manager->CreateDoc(GetLabelTemplate(), lbt, nullptr, 0);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(dynamic_cast<kadroDocument&>(*doc).TextLabel);
  dynamic_cast<kadroDocument&>(*doc).SetDirty(true);
  DeskTop.EnableLBTFiles = false;
  EXPECT_FALSE(main->QueryCommand(CM_FILESAVE).Enabled);
  DeskTop.EnableLBTFiles = true;
  EXPECT_TRUE(main->QueryCommand(CM_FILESAVE).Enabled);
  DeskTop.EnableLBTFiles = false;
  dynamic_cast<kadroDocument&>(*doc).SetDirty(false);
}

TEST_F(FileRoadsTest, WithoutTheTextOptionAModifiedTextLabelIsSavedAsALabelCopy) {
  const std::string lbt = InHome("t.lbt");
  {
    kadroDocManager other(dmMDI, nullptr, {});
    kadroDocument text(nullptr, &other);
    text.SetDocPath(lbt);
    text.TextLabel = true;
    text.GetLabel()->GetSettings().Title = "T";
    ASSERT_TRUE(text.Commit(true));
  }
  ASSERT_TRUE(kadroDocument::IsTextLabelFile(lbt));
  TDocument* doc = manager->CreateDoc(GetAltLabelTemplate(), lbt, nullptr, 0);
  ASSERT_NE(doc, nullptr);
  const std::string before = ReadAll(lbt);
  dynamic_cast<kadroDocument&>(*doc).SetDirty(true);
  // Save keeps a text label's own form: offered only while text labels are enabled.
  DeskTop.EnableLBTFiles = true;
  EXPECT_TRUE(main->QueryCommand(CM_FILESAVE).Enabled);
  DeskTop.EnableLBTFiles = false;
  EXPECT_FALSE(main->QueryCommand(CM_FILESAVE).Enabled);
  EXPECT_TRUE(main->QueryCommand(CM_FILESAVEAS).Enabled);
  boxAnswer = IDYES;
  size_t offered = 0;
  SetDialogResponder([&](TWindow& w) {
    auto& chooser = dynamic_cast<fl::TFileChooser&>(w);
    shownName = chooser.InitialName();
    offered = chooser.Filters().size();
    chooser.Choose(chooser.InitialName());
    return IDOK;
  });
  EXPECT_TRUE(manager->FlushDocument(*doc));
  EXPECT_EQ(shownName, InHome("t.lbl"));
  EXPECT_EQ(offered, 1u);
  EXPECT_FALSE(doc->IsDirty());
  EXPECT_TRUE(dynamic_cast<kadroDocument&>(*doc).TextLabel);
  EXPECT_EQ(doc->GetDocPath(), lbt);
  EXPECT_EQ(ReadAll(lbt), before);
  ASSERT_TRUE(std::filesystem::exists(InHome("t.lbl")));
  EXPECT_FALSE(kadroDocument::IsTextLabelFile(InHome("t.lbl")));
}

// A text label keeps no printer settings, and one made without a window names no paper either (its
// page was never measured). Opened in a window on a sheet printer and on a label printer, it keeps
// the size it was saved with, and saved in its own form and opened again it is still that size.
TEST_F(FileRoadsTest, ATextLabelThatNamesNoPaperOpensAtItsOwnSize) {
  kadro::platform::PrinterInfo pdf;
  pdf.Name = "Office";
  pdf.Driver = kadro::platform::PdfFileDriverName;
  pdf.Port = InHome("office.pdf");
  ASSERT_EQ(kadro::platform::AddPrinter(pdf), ERROR_SUCCESS);
  DeskTop.EnableLBTFiles = true;
  for (const char* printer : {"Office", "Dock 203"}) {
    SCOPED_TRACE(printer);
    ASSERT_EQ(kadro::platform::SetDefaultPrinter(printer), ERROR_SUCCESS);
    VerifyPrinters(nullptr, false);
    const std::string lbt = InHome(std::string(printer) + ".lbt");
    {
      kadroDocManager other(dmMDI, nullptr, {});
      kadroDocument text(nullptr, &other);
      text.SetDocPath(lbt);
      text.TextLabel = true;
      TLabelSettings& s = text.GetLabel()->GetSettings();
      s.LabelSizeX = 5000, s.LabelSizeY = 3000;
      s.PaperSizeX = s.PaperSizeY = s.PageSizeX = s.PageSizeY = 0;
      ASSERT_TRUE(text.Commit(true));
    }
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      TDocument* doc = manager->CreateDoc(GetAltLabelTemplate(), lbt, nullptr, 0);
      ASSERT_NE(doc, nullptr);
      const TLabel& label = *dynamic_cast<kadroDocument&>(*doc).GetLabel();
      EXPECT_EQ(label.Printer.GetDevice(), printer);
      EXPECT_EQ(label.Settings.LabelSizeX, 5000);
      EXPECT_EQ(label.Settings.LabelSizeY, 3000);
      EXPECT_GE(label.Settings.PhysPageSizeX, 5000);
      EXPECT_GE(label.Settings.PhysPageSizeY, 3000);
      dynamic_cast<kadroDocument&>(*doc).SetDirty(true);
      ASSERT_TRUE(manager->FlushDocument(*doc));
      ASSERT_TRUE(kadroDocument::IsTextLabelFile(lbt));
      Command(CM_FILECLOSE);
      ASSERT_TRUE(manager->GetDocuments().empty());
    }
  }
  DeskTop.EnableLBTFiles = false;
}

}  // namespace
