// Inserting the objects of another label file's current page: they arrive at their places on the
// page given, unselected, the target is marked modified, and the other file is only opened for
// the call.
#include <filesystem>
#include <memory>
#include <string>

#include "label/TLabel.h"
#include "label/TLabelEditorHooks.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "objects/TRectangle.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TWindow.h"
#include "platform/utility/DeviceScale.h"
#include "platform/framework/TClipboard.h"
#include "platform/framework/TWindowBackend.h"
#include "services/ErrorReport.h"
#include "tests/labelfile/SampleLabel.h"
#include "tests/support/KadroFixture.h"

namespace {

// Saves a small source label to disk, hands its path to a target label through the file dialog
// hook, and checks what the insertion does to the target's objects, page, clipboard and window.
// The fixture runs in silent mode, so a failure lands in SilentError instead of a message box; the
// test that needs the boxes turns this off and answers them itself. The hooks, silent mode and
// declared printers are process-wide state, so TearDown puts them back before the next test.
class InsertLabelFileTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    kadro::test::DeclareDefaultLabelPrinter(InHome("dock.prn"));
    SilentMode = true;
    SilentError = {};
  }
  void TearDown() override {
    SilentMode = false;
    SilentError = {};
    // The hooks installed by the tests capture locals of the test body by reference, so they must
    // not outlive it.
    SetLabelEditorHooks({});
    kadro::test::ForgetLabelPrinters();
    KadroTest::TearDown();
  }
  static void AddBox(TLabel& label, RECT r, int page) {
    // The constructor takes a width and height, not the far corner: {100, 200, 1100, 700} becomes
    // 1000 by 500 at (100, 200). The label owns the box from AddObject on.
    auto* b = new TRectangle(&label, label.NewObjectId(), r.left, r.top, r.right - r.left, r.bottom - r.top, false,
                             false, false);
    b->PageNumber = page;
    b->Name = "Box" + std::to_string(label.LastId);
    label.AddObject(std::unique_ptr<TObject>(b), false);
  }
  std::string SaveSource() {
    const std::string path = InHome("source.lbl");
    kadroDocument doc(nullptr, &manager_);
    doc.SetDocPath(path);
    TLabel& label = *doc.GetLabel();
    label.GetSettings().LabelSizeX = 10000;
    label.GetSettings().LabelSizeY = 5000;
    AddBox(label, {100, 200, 1100, 700}, 1);
    AddBox(label, {2000, 1000, 2500, 1500}, 1);
    AddBox(label, {300, 300, 400, 400}, 2);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(doc.Commit(true));
    return path;
  }

  kadroDocManager manager_{dmMDI, nullptr, {}};
};

TEST_F(InsertLabelFileTest, TheSourcesCurrentPageArrivesInPlaceOnTheGivenPage) {
  const std::string path = SaveSource();
  TLabelEditorHooks hooks;
  hooks.LabelFileDialog = [&](TLabel&) { return path; };
  SetLabelEditorHooks(hooks);

  TLabel target(false);
  target.GetSettings().LabelSizeX = 10000;
  target.GetSettings().LabelSizeY = 5000;
  // Differs from the page passed below, so the check at the end shows that inserting on page 2
  // does not switch the current one.
  target.GetSettings().CurrentPlane = 1;
  ASSERT_TRUE(target.InsertLabelFile(2));
  EXPECT_EQ(SilentError.ErrorID, 0) << SilentError.detailedMessage;
  // The source holds three boxes; the one on its page 2 must stay behind.
  ASSERT_EQ(target.Objects.Size(), 2u);
  std::vector<RECT> rects;
  for (const TObject* o : target.Objects) {
    EXPECT_EQ(o->PageNumber, 2);
    EXPECT_FALSE(o->IsSelected());
    rects.push_back(o->Rect);
  }
  // Sorting by the left edge, 100 before 2000, keeps the comparison independent of the order in
  // which the objects were added.
  std::sort(rects.begin(), rects.end(), [](const RECT& a, const RECT& b) { return a.left < b.left; });
  EXPECT_EQ(rects, (std::vector<RECT>{{100, 200, 1100, 700}, {2000, 1000, 2500, 1500}}));
  EXPECT_TRUE(target.DocumentModified);
  EXPECT_EQ(target.GetSettings().CurrentPlane, 1);
  // The clipboard holds the inserted objects afterwards.
  EXPECT_TRUE(TClipboard().IsClipboardFormatAvailable(KadroClipboardFormat()));

  // A cancelled dialog changes nothing and answers true.
  hooks.LabelFileDialog = [](TLabel&) { return std::string(); };
  SetLabelEditorHooks(hooks);
  EXPECT_TRUE(target.InsertLabelFile(1));
  EXPECT_EQ(target.Objects.Size(), 2u);
}

// The page's objects make room only for a copy that reached the clipboard: a clipboard that did
// not keep it (as the display's once lost every copy after the first) leaves the page as it was.
TEST_F(InsertLabelFileTest, ThePagesObjectsAreReplacedOnlyByACopyThatReachedTheClipboard) {
  const std::string path = SaveSource();
  TLabelEditorHooks hooks;
  hooks.LabelFileDialog = [&](TLabel&) { return path; };
  SetLabelEditorHooks(hooks);
  TLabel target(false);
  target.GetSettings().LabelSizeX = 10000;
  target.GetSettings().LabelSizeY = 5000;
  AddBox(target, {5000, 3000, 6000, 4000}, 2);
  // The question about the page's objects has to reach the responder below, which answers yes to
  // everything.
  SilentMode = false;
  std::vector<std::string> asked;
  SetMessageBoxResponder([&](const TMessageBoxInfo& box) {
    asked.push_back(box.text);
    return IDYES;
  });
  // Empties the clipboard as soon as it is told of a change, so the copy is gone before it can be
  // pasted.
  struct TLosingBackend : THeadlessBackend {
    void ClipboardChanged() override { TClipboard::Contents().items.clear(); }
  };
  SetWindowBackend(std::make_unique<TLosingBackend>());
  EXPECT_FALSE(target.InsertLabelFile(2));
  // The second insertion below needs a clipboard that keeps its copy.
  SetWindowBackend(nullptr);
  ASSERT_EQ(target.Objects.Size(), 1u);
  EXPECT_EQ(target.Objects[0]->Rect, (RECT{5000, 3000, 6000, 4000}));
  ASSERT_EQ(asked.size(), 1u) << "the page's objects were asked about";
  // One box was shown, but it must not be the question about replacing: that may come only once
  // the copy is known to be there.
  EXPECT_EQ(asked[0].find("Replace"), std::string::npos) << asked[0];

  // The label's window shows the page anew where the removed box was.
  TWindow view(nullptr, "view");
  view.Attr.W = 3000, view.Attr.H = 2000;
  view.Create();
  target.Window = &view;
  const POINT origin = target.GetOrigin();
  // Label units go to device pixels by the screen scale, then the label's origin is taken off to
  // give window coordinates, the ones compared with the update rectangle.
  RECT removed = ToDeviceRect(target.ScreenScale, RECT{5000, 3000, 6000, 4000});
  removed = RECT{removed.left - origin.x, removed.top - origin.y, removed.right - origin.x, removed.bottom - origin.y};
  asked.clear();
  EXPECT_TRUE(target.InsertLabelFile(2));
  EXPECT_EQ(asked.size(), 1u);
  // Two is the source's pair alone; three would mean the old box was still there.
  EXPECT_EQ(target.Objects.Size(), 2u) << "the page's own box stayed";
  RECT shown{};
  ASSERT_TRUE(view.GetUpdateRect(shown));
  // Containment, not equality: the update rectangle may also cover the inserted boxes.
  EXPECT_TRUE(shown.left <= removed.left && shown.top <= removed.top && shown.right >= removed.right &&
              shown.bottom >= removed.bottom)
      << "the removed box stays on the screen";
  // The view is declared after the target and so destroyed first; the label must not keep a
  // pointer to it.
  target.Window = nullptr;
  SetMessageBoxResponder(nullptr);
}

TEST_F(InsertLabelFileTest, AFileThatCannotBeOpenedAnswersFalse) {
  TLabelEditorHooks hooks;
  hooks.LabelFileDialog = [&](TLabel&) { return InHome("missing.lbl"); };
  SetLabelEditorHooks(hooks);
  TLabel target(false);
  EXPECT_FALSE(target.InsertLabelFile(1));
  EXPECT_TRUE(target.Objects.Empty());
}

}  // namespace
