// The program's document manager on its own: which template a path finds, and how document
// messages are shown or, in silent calls, recorded.
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "platform/framework/ModalResponder.h"
#include "services/ErrorReport.h"
#include "services/StringResources.h"
#include "tests/support/KadroFixture.h"

namespace {

const TRegList kLabelReg = {{"extension", "lbl"}, {"docfilter", "*.lbl"}, {"docflags", "0x4c200002"}};
const TRegList kStockReg = {{"extension", "stk"}, {"docfilter", "*.stk"}, {"docflags", "0x4e000002"}};
const TRegList kTextReg = {{"extension", "lbt"}, {"docfilter", "*.lbt"}, {"docflags", "0x4e200002"}};

class DocManagerTest : public kadro::test::KadroTest {
 protected:
  // ResModule keeps only a pointer, so the module is static and outlives this call. SilentError is
  // global too and holds on to the first message, so one left by an earlier test would hide the
  // next.
  void SetUp() override {
    KadroTest::SetUp();
    static const TResourceModule english("ENG");
    ResModule = &english;
    SilentError = TSilentError{};
  }
  // The responders capture locals of the test body by reference, so they are removed here, before
  // a later test could call one.
  void TearDown() override {
    SetMessageBoxResponder(nullptr);
    SilentMode = false;
    ResModule = nullptr;
    KadroTest::TearDown();
  }
  // The manager is given the templates' addresses. Declared before it, they are destroyed after
  // it.
  TDocTemplate label{kLabelReg}, stock{kStockReg}, text{kTextReg};
  kadroDocManager manager{dmMDI, nullptr, {&label, &stock, &text}};
};

TEST(MatchWildcardTest, StarEndsTheMatchQuestionMarkNeedsACharacterAndCaseIsIgnored) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"LBL", "lbl", true},      {"lbl", "lb", false},    {"lb", "lbl", false},    {"label7", "label*", true},
      {"x", "*", true},          {"", "*", true},         {"ab", "a?", true},      {"a", "a?", false},
      {"abc", "a?", false},      {"lbl\"", "lbl", true},  {"", "", true},          {"Shelf", "sh?lf", true},
  };
  // A name ending in a double quote matches as if the quote were not there: lbl" fits lbl. Apart
  // from that the whole name must be used up, so "abc" fails against "a?".
  for (const Case& c : cases)
    EXPECT_EQ(kadroDocManager::MatchWildcard(c.name, c.pattern), c.match) << c.name << " / " << c.pattern;
}

TEST_F(DocManagerTest, PathsFindTheFirstVisibleTemplateWhosePatternMatches) {
  struct Case {
    std::string path;
    TDocTemplate* found;
  } cases[] = {
      {"shelf.lbl", &label},
      {"/labels/SHELF.LBL", &label},
      {"shelf.lbl?v=3", &label},           // the version suffix is cut first
      {"shelf.lbl?x.stk", &label},
      {"shelf.stk", nullptr},              // the stock template is hidden
      {"shelf.lbt", nullptr},              // so is the text-label template at first
      {"shelf", nullptr},                  // no extension
      {".lbl", nullptr},                   // no base name
      {"shelf.lbl.bak", nullptr},
      {"", nullptr},
  };
  // Only the last extension counts, so shelf.lbl.bak finds nothing. The cut at the question mark
  // comes before the extension is looked for: shelf.lbl?x.stk is a label, not a stock file.
  for (const Case& c : cases) EXPECT_EQ(manager.FindTemplateForPath(c.path), c.found) << c.path;
  EXPECT_EQ(manager.MatchTemplate("a.lbl"), &label);

  manager.ShowTextLabelTemplate();
  EXPECT_EQ(manager.FindTemplateForPath("shelf.lbt"), &text);
  // Hiding also swaps the filter for *.999, and the template stays hidden, so even a path with
  // that extension finds nothing.
  manager.HideTextLabelTemplate();
  EXPECT_EQ(text.GetFileFilter(), "*.999");
  EXPECT_EQ(manager.FindTemplateForPath("shelf.999"), nullptr);

  // A filter holds patterns separated by ";"; one without a dot matches nothing.
  label.SetFileFilter("*;*.lab;lbl");
  // Only *.lab counts in this filter. Were the bare star honoured, shelf.lbl would be found as
  // well.
  EXPECT_EQ(manager.FindTemplateForPath("shelf.LAB"), &label);
  EXPECT_EQ(manager.FindTemplateForPath("shelf.lbl"), nullptr);
  label.SetFileFilter("");
  EXPECT_EQ(manager.FindTemplateForPath("shelf.lab"), nullptr);
}

TEST_F(DocManagerTest, DocumentMessagesAreCaptionedWithTheProductAndTheDocument) {
  kadroDocument doc(nullptr, &manager);
  doc.SetDocPath(std::string());
  std::vector<TMessageBoxInfo> boxes;
  // The answer depends on the buttons offered, so the IDYES and IDOK expected below show that the
  // box's result reaches the caller unchanged.
  SetMessageBoxResponder([&](const TMessageBoxInfo& box) {
    boxes.push_back(box);
    return (box.type & MB_YESNO) != 0 ? IDYES : IDOK;
  });
  // The caller passes only MB_YESNO; the question icon is added on the way to the box. With type
  // 0, as in the next call, nothing is added.
  EXPECT_EQ(manager.PostDocMessage(doc, 32512, MB_YESNO), IDYES);
  // No string is found for id 1, so the box shows a fixed text in its place and still appears.
  EXPECT_EQ(manager.PostDocMessage(doc, 1, 0), IDOK);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "kadro - " + doc.GetTitle());
  EXPECT_EQ(boxes[0].text, LoadResString(32512));
  EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(boxes[1].text, "Error: Message not found");
  EXPECT_EQ(boxes[1].type, 0u);
}

TEST_F(DocManagerTest, InASilentCallTheFirstDocumentMessageBecomesTheLastError) {
  kadroDocument first(nullptr, &manager), second(nullptr, &manager);
  first.SetDocPath("/labels/first.lbl");
  second.SetDocPath("/labels/second.lbl");
  int boxes = 0;
  SetMessageBoxResponder([&](const TMessageBoxInfo&) { return ++boxes, IDOK; });
  SilentMode = true;
  // In silent mode the result is 0, which is none of the button ids, and the responder is never
  // asked.
  EXPECT_EQ(manager.PostDocMessage(first, 32512, 0), 0);
  // The second message is dropped: id, text and path all stay those of the first call, so the
  // cause reported first is not overwritten by what follows from it.
  EXPECT_EQ(manager.PostDocMessage(second, 32504, 0), 0);
  EXPECT_EQ(boxes, 0);
  EXPECT_EQ(SilentError.ErrorID, 32512);
  EXPECT_EQ(SilentError.message, LoadResString(32512));
  EXPECT_EQ(SilentError.detailedMessage, "/labels/first.lbl");
}

}  // namespace
