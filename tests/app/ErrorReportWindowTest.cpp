/*
 * Tests what an error report does in an application with two MDI child windows: which window it
 * names as owner, which child is active afterwards, and where the text goes when no error display
 * is set. Each test swaps the display or the message box for a callback, so ReportError gets its
 * answer without a user. Reactivating a child is not finished when ReportError returns, so those
 * tests pump the message queue before they check the active child.
 */
#include "app/kadroApp.h"
#include "services/ErrorReport.h"
#include "services/TExtKadroError.h"
#include "designwin/kadroClient.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/ole/AutoServerRegistry.h"
#include "platform/servers/ErrorHandlerServer.h"
#include "tests/support/KadroFixture.h"

namespace {

using namespace kadro::platform;

class ErrorReportWindowTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    InstallLabelWindowHooks();
    app_ = std::make_unique<TApplication>("test");
    client_ = new kadroClient;
    frame_ = new TDecoratedMDIFrame("main", 0, *client_);
    app_->SetMainWindow(frame_);
    frame_->Create();
    child1_ = new TMDIChild(*client_, "one");
    child2_ = new TMDIChild(*client_, "two");
    child1_->Create();
    // Created last, child2_ is the active child when a test starts; the activation tests depend on
    // that.
    child2_->Create();
  }
  void TearDown() override {
    // The callbacks hold references to locals of the finished test body, so they are removed
    // before the application is torn down.
    SetErrorDisplay(nullptr);
    SetMessageBoxDisplay(nullptr);
    SetMessageBoxResponder(nullptr);
    ReleaseErrorHandlerProxy();
    ExtKadroError().Clear();
    app_.reset();
    KadroTest::TearDown();
  }
  std::unique_ptr<TApplication> app_;
  kadroClient* client_;
  TDecoratedMDIFrame* frame_;
  TMDIChild* child1_;
  TMDIChild* child2_;
};

TEST_F(ErrorReportWindowTest, AReportWithoutWindowNamesTheMainWindow) {
  std::vector<intptr_t> windows;
  SetErrorDisplay([&](const ShownError& e) {
    windows.push_back(e.window);
    return 1;
  });
  ReportError(nullptr, 91083);
  ReportError(child1_, 91083);
  EXPECT_EQ(windows, (std::vector<intptr_t>{static_cast<intptr_t>(frame_->GetHandle()),
                                             static_cast<intptr_t>(child1_->GetHandle())}));
  EXPECT_EQ(MainWindowHandle(), frame_->GetHandle());
}

TEST_F(ErrorReportWindowTest, TheLabelWindowActiveBeforeTheReportIsActivatedAgain) {
  ASSERT_EQ(client_->GetActiveMDIChild(), child2_);
  // Showing the message activates another window, as a dialog on the screen may.
  SetErrorDisplay([&](const ShownError&) {
    client_->ActivateChild(child1_);
    return 1;
  });
  ReportError(nullptr, 91083);
  EXPECT_EQ(client_->GetActiveMDIChild(), child1_);
  // The display left child1_ active; the switch back to child2_ happens only while queued messages
  // are handled.
  app_->PumpWaitingMessages();
  EXPECT_EQ(client_->GetActiveMDIChild(), child2_);
}

TEST_F(ErrorReportWindowTest, ALabelWindowClosedDuringTheReportIsNotActivated) {
  SetErrorDisplay([&](const ShownError&) {
    // From here child2_ dangles, so the checks below use child1_ only.
    delete child2_;
    return 1;
  });
  ReportError(nullptr, 91083);
  app_->PumpWaitingMessages();
  EXPECT_EQ(client_->GetActiveMDIChild(), child1_);
}

TEST_F(ErrorReportWindowTest, WithoutDisplayTheMessageGoesThroughTheMessageBox) {
  std::vector<TMessageBoxInfo> boxes;
  SetMessageBoxDisplay([&](const TMessageBoxInfo& b) { boxes.push_back(b); });
  // The responder's 2 stands for the button pressed and must come back through ReportError's
  // answer argument.
  SetMessageBoxResponder([](const TMessageBoxInfo&) { return 2; });
  int answer = 0;
  ReportError(nullptr, 1593, &answer, "Disk full");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Disk full");
  EXPECT_EQ(boxes[0].owner, frame_->GetHandle());
  EXPECT_EQ(answer, 2);
}

}  // namespace
