// A design window without display: an MDI frame with the program's client and status bar, and
// label windows whose client is a stand-in view over a real label document.
#pragma once

#include "designwin/TKadroStatusBar.h"
#include "designwin/TRuler.h"
#include "designwin/kadroChild.h"
#include "designwin/kadroClient.h"
#include "label/TLabel.h"
#include "labelfile/TCommonDocData.h"
#include "labelfile/kadroDocument.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TFrameWindow.h"
#include "platform/toolbars/ToolbarLibrary.h"
#include "platform/utility/TBitmapButton.h"
#include "services/JobState.h"
#include "services/StartState.h"
#include "services/TDeskTop.h"
#include "tests/support/KadroFixture.h"
#include "tests/support/KeptSnapPreferences.h"

#include <memory>
#include <optional>
#include <vector>

namespace kadro::test {

// The window a label window frames: the label of a document, as the label view offers it.
class TStandInView : public TWindow, public TCommonViewData {
 public:
  explicit TStandInView(kadroDocument* doc) : TWindow(nullptr, "view") { DocData = doc; }
};

class ShellTest : public KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    keptSnap_.emplace();
    platform::toolbars::KBarsReset();
    platform::toolbars::KBarsInit(6, 9, "", 0, "", "");
    client = new kadroClient();
    auto frame = std::make_unique<TDecoratedMDIFrame>("kadro", 0, *client);
    frame->Attr.W = 900, frame->Attr.H = 700;
    bar = new TKadroStatusBar(frame.get(), "Sans", -11, 400);
    frame->Insert(*bar, TDecoratedFrame::Bottom);
    frame_ = frame.get();
    app.SetMainWindow(std::move(frame));
    frame_->Create();
  }
  void TearDown() override {
    app.DeleteMainWindow();
    docs.clear();
    AutomationStart = false;
    JobFileRunning = false;
    platform::toolbars::KBarsReset();
    keptSnap_.reset();
    KadroTest::TearDown();
  }
  // A label window over a new document, made as the application makes one.
  kadroChild* OpenLabelWindow(const std::string& title) {
    docs.push_back(std::make_unique<kadroDocument>());
    kadroDocument* doc = docs.back().get();
    auto* child = new kadroChild(*client, title);
    child->Attr.W = 400, child->Attr.H = 300;
    child->Create();
    child->SetClientWindow(new TStandInView(doc));
    child->CornerButton->EnableWindow(true);
    child->SetLabel(doc->GetLabel());
    child->Layout(true);
    client->ActivateChild(child);
    return child;
  }
  TLabel* LabelOf(kadroChild* child) { return child->Label; }

  TApplication app{"test"};
  kadroClient* client = nullptr;
  TDecoratedMDIFrame* frame_ = nullptr;
  TKadroStatusBar* bar = nullptr;
  std::vector<std::unique_ptr<kadroDocument>> docs;

 private:
  std::optional<KeptSnapPreferences> keptSnap_;
};

}  // namespace kadro::test
