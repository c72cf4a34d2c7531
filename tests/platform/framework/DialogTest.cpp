/*
 * Runs modal dialogs and message boxes without a display, with a responder standing in for the
 * user. Execute builds the dialog from its text template, copies the transfer buffers into the
 * controls, lets the responder act on them, and copies the values back only on OK. The responder
 * and the box display are shared state that the base fixture clears after each test, while the
 * application must exist before a dialog runs. Other tests create a dialog directly and pump
 * posted keys, or check focus, radio runs and the answers of message boxes.
 */
#include "platform/framework/TDialog.h"
#include "tests/platform/framework/FrameworkFixture.h"

namespace {

// One member per control, in the form its control transfers: text, check state, and a list of
// strings with its selection.
struct TOrderDlgXfer {
  std::string Name;
  uint16_t Urgent = BF_UNCHECKED;
  TListBoxData Sizes;
};

class TOrderDlg : public TDialog {
 public:
  // The ids must match those in the template of dialog 500, since that is how these objects are
  // bound to its controls. The controls keep pointers into Xfer, which is already constructed when
  // this body runs and must not move while the dialog lives.
  TOrderDlg(TModule* module) : TDialog(nullptr, 500, module) {
    name = new TEdit(this, 101);
    urgent = new TCheckBox(this, 102);
    sizes = new TListBox(this, 103);
    name->SetTransferBuffer(&Xfer.Name);
    urgent->SetTransferBuffer(&Xfer.Urgent);
    sizes->SetTransferBuffer(&Xfer.Sizes);
  }
  // Counts each question, so a test can tell a close that asked from one that went past this
  // check.
  bool CanClose() override {
    ++canCloseCalls;
    return !refuse;
  }
  TOrderDlgXfer Xfer;
  TEdit* name;
  TCheckBox* urgent;
  TListBox* sizes;
  bool refuse = false;
  int canCloseCalls = 0;
};

class DialogTest : public FrameworkTest {
 protected:
  // The template has to be on disk before the module reads the folder. Its ids 1 and 2 are IDOK
  // and IDCANCEL; the label's -1 marks a control no code looks up.
  void SetUp() override {
    FrameworkTest::SetUp();
    const std::string folder = InHome("module");
    WriteFile(folder + "/dialogs.txt",
              "DIALOG 500 \"Order\" 0 0 200 100\n"
              "  LTEXT -1 \"Name:\" 4 4 40 8\n"
              "  EDITTEXT 101 \"\" 50 4 100 12\n"
              "  CHECKBOX 102 \"Urgent\" 50 20 100 12\n"
              "  LISTBOX 103 \"\" 50 36 100 40\n"
              "  DEFPUSHBUTTON 1 \"OK\" 40 80 50 14\n"
              "  PUSHBUTTON 2 \"Cancel\" 110 80 50 14\n"
              "END\n");
    module_ = std::make_unique<TModule>(
        "test", std::make_shared<kadro::platform::ResourceModule>(
                    kadro::platform::ResourceModule::FromFolder(folder, "TST")));
    app_ = std::make_unique<TApplication>("test");
  }
  // The application goes before the base fixture takes down its surroundings; the module is left
  // to the fixture's own destruction and so outlives it.
  void TearDown() override {
    app_.reset();
    FrameworkTest::TearDown();
  }
  std::unique_ptr<TModule> module_;
  std::unique_ptr<TApplication> app_;
};

TEST_F(DialogTest, ResponderSeesTheTransferredDataAndOkCopiesTheChangesBack) {
  TOrderDlg dlg(module_.get());
  dlg.Xfer.Name = "Gaskets";
  dlg.Xfer.Sizes.AddString("small");
  dlg.Xfer.Sizes.AddString("large", true);
  // The edits go to the controls, not to Xfer, so the checks after Execute prove the copy back.
  // "large" was added as selected, hence index 1 here; picking 0 makes "small" the selected
  // string.
  SetDialogResponder([](TWindow& w) {
    auto& d = dynamic_cast<TOrderDlg&>(w);
    EXPECT_EQ(d.GetCaption(), "Order");
    EXPECT_EQ(d.name->GetText(), "Gaskets");
    EXPECT_EQ(d.sizes->GetSelIndex(), 1);
    d.name->Type("Washers");
    d.urgent->Click();
    d.sizes->Pick(0);
    return IDOK;
  });
  EXPECT_EQ(dlg.Execute(), IDOK);
  EXPECT_EQ(dlg.Xfer.Name, "Washers");
  EXPECT_EQ(dlg.Xfer.Urgent, BF_CHECKED);
  EXPECT_EQ(dlg.Xfer.Sizes.GetSelString(), "small");
  EXPECT_FALSE(dlg.IsWindow());
  EXPECT_EQ(app_->ModalDepth(), 0);
}

TEST_F(DialogTest, CancelLeavesTheTransferBufferAsItWas) {
  TOrderDlg dlg(module_.get());
  dlg.Xfer.Name = "Gaskets";
  SetDialogResponder([](TWindow& w) {
    dynamic_cast<TOrderDlg&>(w).name->Type("changed");
    return IDCANCEL;
  });
  EXPECT_EQ(dlg.Execute(), IDCANCEL);
  EXPECT_EQ(dlg.Xfer.Name, "Gaskets");
  // Cancel does not ask CanClose, so a dialog cannot hold the user by refusing.
  EXPECT_EQ(dlg.canCloseCalls, 0);
}

TEST_F(DialogTest, WithoutResponderTheDefaultButtonAnswersAndTheDialogIsDescribed) {
  std::vector<TMessageBoxInfo> shown;
  SetMessageBoxDisplay([&](const TMessageBoxInfo& b) { shown.push_back(b); });
  TOrderDlg dlg(module_.get());
  EXPECT_EQ(dlg.Execute(), IDOK);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Order");
  // The description joins the label's text and, in brackets, the button that answered.
  EXPECT_EQ(shown[0].text, "Name: [OK]");
}

// Each OK is refused and the responder is asked again. After eight rounds Execute gives up with
// IDCANCEL; without such a bound, a responder that always says OK would loop for ever.
TEST_F(DialogTest, ADialogThatKeepsRefusingToCloseIsCancelled) {
  TOrderDlg dlg(module_.get());
  dlg.refuse = true;
  int asked = 0;
  SetDialogResponder([&](TWindow&) {
    ++asked;
    return IDOK;
  });
  EXPECT_EQ(dlg.Execute(), IDCANCEL);
  EXPECT_EQ(asked, 8);
  EXPECT_EQ(dlg.canCloseCalls, 8);
}

// A dialog with nothing to ask closes itself while it is set up: Execute answers with that
// result and neither sets it up again nor asks the user.
TEST_F(DialogTest, ADialogThatClosesWhileSetUpAnswersAtOnce) {
  class TSelfClosingDlg : public TOrderDlg {
   public:
    using TOrderDlg::TOrderDlg;
    // The base goes first so that the controls are set up before the dialog closes itself.
    void SetupWindow() override {
      TOrderDlg::SetupWindow();
      ++setups;
      CloseWindow(closeWith);
    }
    int setups = 0;
    int closeWith = IDOK;
  };
  int asked = 0;
  SetDialogResponder([&](TWindow&) {
    ++asked;
    return IDCANCEL;
  });
  for (int result : {IDOK, IDCANCEL}) {
    TSelfClosingDlg dlg(module_.get());
    dlg.closeWith = result;
    dlg.Xfer.Name = "Gaskets";
    EXPECT_EQ(dlg.Execute(), result);
    EXPECT_EQ(dlg.setups, 1);
    // Closing through CloseWindow asks CanClose even with IDCANCEL, unlike a Cancel answered by
    // the responder.
    EXPECT_EQ(dlg.canCloseCalls, 1);
    EXPECT_FALSE(dlg.IsWindow());
    EXPECT_EQ(dlg.Xfer.Name, "Gaskets");
  }
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(app_->ModalDepth(), 0);
}

TEST_F(DialogTest, TemplateGivesCaptionGeometryAndUnboundControls) {
  TOrderDlg dlg(module_.get());
  dlg.Create();
  EXPECT_TRUE(dlg.HasTemplate());
  // Widths and x positions grow by 1.5, so the edit's x of 50 becomes 75; heights have a factor of
  // their own, 100 becoming 162.
  EXPECT_EQ(dlg.Attr.W, 300);  // 200 dialog units
  EXPECT_EQ(dlg.Attr.H, 162);  // 100 dialog units
  EXPECT_EQ(dlg.name->Attr.X, 75);
  // No member stands for this button: the template alone creates it. With the label and Cancel it
  // joins the three bound controls, which makes six children.
  auto* ok = dynamic_cast<TButton*>(dlg.ChildWithId(IDOK));
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->IsDefault());
  EXPECT_EQ(dlg.GetDefaultAnswer(), IDOK);
  EXPECT_EQ(dlg.GetChildren().size(), 6u);
}

// The dialog is created but not executed, so the posted keys reach it through the application's
// message pump. Each half of the key press is pumped by itself, and the result is looked at only
// after both.
TEST_F(DialogTest, EnterPressesTheDefaultButtonAndEscapeCancels) {
  struct Case {
    UINT key;
    int focus;        // the control with the focus
    bool okDisabled;
    int closedWith;   // 0: the dialog stays open
  };
  const Case cases[] = {
      {VK_RETURN, 101, false, IDOK},      // in an edit: the default button
      {VK_RETURN, 103, false, IDOK},      // in a list
      {VK_RETURN, 102, false, IDOK},      // on a check box: the default button, not a click
      {VK_ESCAPE, 101, false, IDCANCEL},  // anywhere: Cancel
      {VK_ESCAPE, 102, false, IDCANCEL},
      {VK_RETURN, 2, false, 0},           // a push button with the focus takes Enter itself
      {VK_RETURN, 101, true, 0},          // a greyed default button is not pressed
  };
  for (const Case& c : cases) {
    TOrderDlg dlg(module_.get());
    ASSERT_TRUE(dlg.Create());
    if (c.okDisabled) dlg.ChildWithId(IDOK)->EnableWindow(false);
    dlg.ChildWithId(c.focus)->SetFocus();
    kadro::platform::PostKey(dlg.GetHandle(), c.key, true);
    app_->PumpWaitingMessages();
    kadro::platform::PostKey(dlg.GetHandle(), c.key, false);
    app_->PumpWaitingMessages();
    EXPECT_EQ(!dlg.IsWindow(), c.closedWith != 0) << c.key << " in " << c.focus;
    if (c.closedWith != 0) {
      EXPECT_EQ(dlg.GetModalResult(), c.closedWith) << c.key << " in " << c.focus;
    }
  }
}

// A dialog opens with the focus in its first control a user can tab to (never a static text; a
// greyed control is passed over), and the window that had the focus gets it back afterwards.
TEST_F(DialogTest, TheFirstTabStopTakesTheFocusAndTheOwnerGetsItBack) {
  TWindow owner(nullptr);
  ASSERT_TRUE(owner.Create());
  for (const bool nameGreyed : {false, true}) {
    owner.SetFocus();
    TOrderDlg dlg(module_.get());
    // Set before Execute creates the windows, so the control is greyed from the start and the
    // focus passes from 101 to 102.
    if (nameGreyed) dlg.name->Attr.Style |= WS_DISABLED;
    TWindow* focused = nullptr;
    SetDialogResponder([&](TWindow&) {
      // Must be read while the dialog is open, because the owner has the focus again once Execute
      // returns.
      focused = TWindow::GetFocus();
      return IDOK;
    });
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_EQ(focused, nameGreyed ? static_cast<TWindow*>(dlg.urgent) : dlg.name) << nameGreyed;
    EXPECT_EQ(TWindow::GetFocus(), &owner) << nameGreyed;
  }
}

// A run is a row of neighbouring radio buttons, and the static control between b and c ends the
// first one. Clicking b last therefore clears a but leaves c checked.
TEST_F(DialogTest, RadioButtonsOfARunExcludeEachOther) {
  TWindow parent(nullptr);
  auto* a = new TRadioButton(&parent, 1);
  auto* b = new TRadioButton(&parent, 2);
  new TStatic(&parent, 3);
  auto* c = new TRadioButton(&parent, 4);
  parent.Create();
  a->Click();
  c->Click();
  b->Click();
  EXPECT_EQ(a->GetCheck(), BF_UNCHECKED);
  EXPECT_EQ(b->GetCheck(), BF_CHECKED);
  EXPECT_EQ(c->GetCheck(), BF_CHECKED);  // another run
}

// With no responder the default button answers: the first, unless MB_DEFBUTTON2 or 3 moves it.
// MB_YESNO with MB_DEFBUTTON2 gives IDNO. The display only records the box and has no say in the
// answer.
TEST_F(DialogTest, MessageBoxAnswersWithTheDefaultButtonOrTheResponder) {
  struct Case {
    UINT type;
    int answer;
  };
  const Case cases[] = {{MB_OK, IDOK},
                        {MB_OKCANCEL, IDOK},
                        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
                        {MB_YESNO | MB_DEFBUTTON2, IDNO},
                        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
                        {MB_RETRYCANCEL, IDRETRY}};
  std::vector<std::string> texts;
  SetMessageBoxDisplay([&](const TMessageBoxInfo& b) { texts.push_back(b.caption + "|" + b.text); });
  for (const auto& c : cases) EXPECT_EQ(kadro::platform::MessageBox(0, "t", "c", c.type), c.answer) << c.type;
  EXPECT_EQ(texts.size(), std::size(cases));
  EXPECT_EQ(texts[0], "c|t");

  // A responder overrides the default button, which would be No here.
  SetMessageBoxResponder([](const TMessageBoxInfo& b) { return b.text == "Save?" ? IDYES : IDNO; });
  EXPECT_EQ(kadro::platform::MessageBox(0, "Save?", "", MB_YESNO | MB_DEFBUTTON2), IDYES);
}

// Without a display a box goes to standard error behind the program's name, its caption between
// them unless the caption is that name (a job's failure said "kadro: kadro: ...").
TEST_F(DialogTest, AMessageBoxWithoutADisplayNamesTheProgramOnceOnStandardError) {
  const struct {
    const char* caption;
    const char* said;
  } cases[] = {{"kadro", "kadro: The data are wrong.\n"},
               {"", "kadro: The data are wrong.\n"},
               {"Printer", "kadro: Printer: The data are wrong.\n"}};
  SetMessageBoxDisplay(nullptr);
  for (const auto& c : cases) {
    // Only one capture of standard error can be open at a time, so each pass ends its own before
    // the next begins.
    testing::internal::CaptureStderr();
    EXPECT_EQ(kadro::platform::MessageBox(0, "The data are wrong.", c.caption, MB_OK), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.caption;
  }
}

}  // namespace
