// The class library's document manager: documents made through their templates, their views,
// what the application hears of them, and the file commands on the application's route.
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TDocManager.h"
#include "platform/framework/TMDIClient.h"
#include "platform/framework/TWindowView.h"

#include <gtest/gtest.h>

namespace {

// A document whose reading and saving the test decides.
class TNoteDocument : public TDocument {
 public:
  bool Open(int, const std::string&) override { return opens; }
  bool Commit(bool) override {
    ++commits;
    dirty = false;
    return true;
  }
  bool IsDirty() const override { return dirty; }
  bool opens = true;
  bool dirty = false;
  int commits = 0;
};

// An application that places each new view in an MDI child, as the program does.
class TNoticeApp : public TApplication {
 public:
  void EvNewView(TView& view) override {
    notices.push_back("new " + view.GetDocument().GetDocPath());
    if (!client) return;
    auto* child = new TMDIChild(*client, view.GetDocument().GetTitle());
    child->SetClientWindow(view.GetWindow());
    child->Create();
  }
  void EvCloseView(TView& view) override { notices.push_back("close " + view.GetDocument().GetDocPath()); }
  std::vector<std::string> notices;
  TMDIClient* client = nullptr;
};

class DocumentViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    notes.SetDocFactory([this](TDocManager&, TDocument*) {
      auto doc = std::make_unique<TNoteDocument>();
      doc->opens = readable;
      return doc;
    });
    notes.SetViewFactory([](TDocument& doc) { return new TWindowView(doc); });
    auto frame = std::make_unique<TFrameWindow>(nullptr, "main");
    app.client = new TMDIClient;
    frame->SetClientWindow(app.client);
    app.SetMainWindow(std::move(frame));
    app.GetMainWindow()->Create();
    app.SetDocManager(std::make_unique<TDocManager>(dmMDI, &app, std::vector<TDocTemplate*>{&notes}));
    dm = app.GetDocManager();
  }
  void TearDown() override { SetMessageBoxResponder(nullptr); }
  void Command(UINT id) { app.GetMainWindow()->SendMessage(WM_COMMAND, id, 0); }

  TDocTemplate notes{TRegList{{"docfilter", "*.note"}, {"docflags", "0x40000002"}}};
  bool readable = true;
  TNoticeApp app;
  TDocManager* dm = nullptr;
};

TEST_F(DocumentViewsTest, DocumentsGetTheirViewsAndTheApplicationHearsOfEachOpenAndClose) {
  TDocument* a = dm->CreateDoc(&notes, "/n/a.note");
  TDocument* b = dm->CreateAnyDoc("/n/b.note", 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(dm->CreateAnyDoc("/n/a.note", 0), a);  // open already
  EXPECT_EQ(dm->CreateAnyDoc("/n/c.txt", 0), nullptr);
  EXPECT_EQ(a->GetTemplate(), &notes);
  EXPECT_EQ(a->GetViews().size(), 1u);
  EXPECT_EQ(dm->GetCurrentDoc(), b);
  EXPECT_EQ(dm->FindDocument("/n/a.note"), a);
  EXPECT_EQ(dm->FindDocument(""), nullptr);

  // A document without a view is not shown and not announced.
  TDocument* hidden = dm->CreateDoc(&notes, "/n/h.note", nullptr, dtNoAutoView);
  EXPECT_TRUE(hidden->GetViews().empty());
  // A new document has no path even when one is given.
  EXPECT_TRUE(dm->CreateDoc(&notes, "/n/ignored.note", nullptr, dtNewDoc)->GetDocPath().empty());

  Command(CM_FILECLOSE);  // the current one: the new document
  dm->DeleteDocument(b);
  EXPECT_EQ(app.notices, (std::vector<std::string>{"new /n/a.note", "new /n/b.note", "new ", "close ", "close /n/b.note"}));
  EXPECT_EQ(app.client->GetMDIChildren().size(), 1u);
  EXPECT_EQ(dm->GetCurrentDoc(), a);
  EXPECT_EQ(dm->GetDocuments().size(), 2u);
}

TEST_F(DocumentViewsTest, AFileThatCannotBeReadLeavesNoDocumentAndOneMessage) {
  std::vector<std::string> boxes;
  SetMessageBoxResponder([&](const TMessageBoxInfo& box) {
    boxes.push_back(box.text);
    return IDOK;
  });
  readable = false;
  EXPECT_EQ(dm->CreateDoc(&notes, "/n/bad.note"), nullptr);
  EXPECT_TRUE(dm->GetDocuments().empty());
  EXPECT_TRUE(app.notices.empty());
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(DocumentViewsTest, FileCommandsReachTheManagerThroughTheApplication) {
  EXPECT_TRUE(app.GetMainWindow()->QueryCommand(CM_FILENEW).Enabled);
  EXPECT_FALSE(app.GetMainWindow()->QueryCommand(CM_FILESAVE).Enabled);
  dm->CreateDoc(&notes, "/n/a.note");
  auto& doc = dynamic_cast<TNoteDocument&>(*dm->GetCurrentDoc());
  EXPECT_FALSE(app.GetMainWindow()->QueryCommand(CM_FILESAVE).Enabled);
  doc.dirty = true;
  EXPECT_TRUE(app.GetMainWindow()->QueryCommand(CM_FILESAVE).Enabled);
  Command(CM_FILESAVE);
  EXPECT_EQ(doc.commits, 1);

  // Closing a modified document asks first: Yes saves it before it goes.
  doc.dirty = true;
  SetMessageBoxResponder([](const TMessageBoxInfo&) { return IDYES; });
  Command(CM_FILECLOSE);
  EXPECT_TRUE(dm->GetDocuments().empty());

  Command(CM_FILENEW);
  ASSERT_EQ(dm->GetDocuments().size(), 1u);
  EXPECT_TRUE(dm->FirstDocument()->GetDocPath().empty());
}

}  // namespace
