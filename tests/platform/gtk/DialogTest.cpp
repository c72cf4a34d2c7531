// Modal dialogs and message boxes on the display: they run in a nested loop that also runs the
// framework's queue, their controls are GTK's, and what the user does there reaches the
// transfer buffers.
#include "platform/framework/ModalResponder.h"
#include "platform/framework/SessionEnd.h"
#include "platform/framework/TControl.h"
#include "platform/framework/TDialog.h"
#include "platform/framework/TFrameWindow.h"
#include "platform/framework/TModule.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/TDC.h"
#include "platform/resources/ResourceScript.h"
#include "tests/platform/gtk/GtkFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <type_traits>

namespace {

using kadro::test::GtkTest;

struct TAllXfer {
  std::string Name = "old";
  uint16_t Urgent = BF_UNCHECKED;
  uint16_t Small = BF_CHECKED;
  uint16_t Large = BF_UNCHECKED;
  TListBoxData Sizes;
  TComboBoxData Colour;
};

class TAllControls : public TDialog {
 public:
  explicit TAllControls(TModule* module) : TDialog(nullptr, 600, module) {
    name = new TEdit(this, 101);
    urgent = new TCheckBox(this, 102);
    small = new TRadioButton(this, 103);
    large = new TRadioButton(this, 104);
    sizes = new TListBox(this, 105);
    colour = new TComboBox(this, 106);
    name->SetTransferBuffer(&Xfer.Name);
    urgent->SetTransferBuffer(&Xfer.Urgent);
    small->SetTransferBuffer(&Xfer.Small);
    large->SetTransferBuffer(&Xfer.Large);
    sizes->SetTransferBuffer(&Xfer.Sizes);
    colour->SetTransferBuffer(&Xfer.Colour);
    Xfer.Sizes.AddString("S");
    Xfer.Sizes.AddString("M", true);
    Xfer.Sizes.AddString("L");
    Xfer.Colour.AddString("red", true);
    Xfer.Colour.AddString("blue");
  }
  TAllXfer Xfer;
  TEdit* name;
  TCheckBox* urgent;
  TRadioButton *small, *large;
  TListBox* sizes;
  TComboBox* colour;
};

class DisplayDialogTest : public GtkTest {
 protected:
  void SetUp() override {
    GtkTest::SetUp();
    if (IsSkipped()) return;
    const std::string folder = InHome("module");
    WriteFile(folder + "/dialogs.txt",
              "DIALOG 600 \"Everything\" 20 20 220 160\n"
              "  LTEXT -1 \"Name:\" 4 6 40 10\n"
              "  EDITTEXT 101 \"\" 50 4 100 14\n"
              "  CHECKBOX 102 \"Urgent\" 50 22 100 12\n"
              "  RADIOBUTTON 103 \"Small\" 50 36 60 12\n"
              "  RADIOBUTTON 104 \"Large\" 110 36 60 12\n"
              "  GROUPBOX -1 \"Sizes\" 4 50 150 50\n"
              "  LISTBOX 105 \"\" 10 60 100 36\n"
              "  COMBOBOX 106 \"\" 120 60 80 14\n"
              "  DEFPUSHBUTTON 1 \"OK\" 40 120 50 14\n"
              "  PUSHBUTTON 2 \"Cancel\" 110 120 50 14\n"
              "END\n"
              "DIALOG 601 \"Choices\" 20 20 220 140\n"
              "  LTEXT 201 \"&Name:\" 4 6 60 10\n"
              "  PUSHBUTTON 202 \"&Keep && go\" 70 4 70 14\n"
              "  RADIOBUTTON 203 \"&First\" 4 24 60 12\n"
              "  RADIOBUTTON 204 \"Second\" 70 24 60 12\n"
              "  LISTBOX 205 \"\" 4 40 100 30\n"
              "  RADIOBUTTON 206 \"Other_file\" 4 76 100 12\n"
              "  GROUPBOX 207 \"&Sizes\" 110 40 100 40\n"
              "  PUSHBUTTON 2 \"Cancel\" 110 120 50 14\n"
              "END\n"
              "DIALOG 603 \"Offsets\" 20 20 200 80\n"
              "  EDITTEXT 401 \"\" 4 4 150 14\n"
              "  EDITTEXT 402 \"\" 4 24 150 14\n"
              "  COMBOBOX 403 \"\" 4 40 150 14\n"
              "  PUSHBUTTON 2 \"Cancel\" 110 56 50 14\n"
              "END\n"
              "DIALOG 602 \"Notes\" 20 20 200 120\n"
              "  EDITTEXT 301 \"\" 4 4 150 80 MULTILINE\n"
              "  OWNERBUTTON 302 \"\" 160 4 12 12\n"
              "  DEFPUSHBUTTON 1 \"OK\" 40 96 50 14\n"
              "  PUSHBUTTON 2 \"Cancel\" 110 96 50 14\n"
              "END\n");
    module_ = std::make_unique<TModule>("test", std::make_shared<kadro::platform::ResourceModule>(
                                                    kadro::platform::ResourceModule::FromFolder(folder, "TST")));
  }
  void TearDown() override {
    module_.reset();
    GtkTest::TearDown();
  }
  // Clicks the middle of a control (or the given point of it).
  void ClickOn(const TWindow& control, int dx = -1, int dy = -1) {
    const POINT p = OnScreen(control, POINT{dx < 0 ? control.Attr.W / 2 : dx, dy < 0 ? control.Attr.H / 2 : dy});
    Run("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
  }
  std::unique_ptr<TModule> module_;
};

TEST_F(DisplayDialogTest, ATemplateDialogIsShownTypedIntoAndOkTransfersEveryControl) {
  TAllControls dlg(module_.get());
  bool shownWhenAsked = false;
  std::vector<std::string> comboItems;
  SetDialogResponder([&](TWindow& w) {
    auto& d = static_cast<TAllControls&>(w);
    shownWhenAsked = Backend().ScreenPixel(OnScreen(d, POINT{2, 2})).has_value() &&
                     Backend().ClientOriginOnScreen(*d.name).has_value();
    // What the transfer put in shows on the controls.
    EXPECT_EQ(d.name->GetCaption(), "old");
    // xdotool types a letter the keyboard map lacks through a key it binds for a moment; a
    // display too busy to read the key before the binding goes back gets nothing. Typing again
    // is the tool's mend, not the dialog's.
    for (int attempt = 0; attempt < 3 && d.name->GetCaption() != "Grüße"; ++attempt) {
      ClickOn(*d.name);
      Run("xdotool key ctrl+a type --delay 40 'Grüße'");
      WaitFor([&] { return d.name->GetCaption() == "Grüße"; }, 3000);
    }
    ClickOn(*d.urgent, 6);
    ClickOn(*d.large, 6);
    // The last row: the list's first row clicked, then End (the laid-out list may be taller than
    // its rows).
    ClickOn(*d.sizes, 20, 8);
    Run("xdotool key End");
    WaitFor([&] { return d.sizes->GetSelIndex() == 2 && d.large->GetCheck() == BF_CHECKED; }, 8000);
    for (int i = 0; i < d.colour->GetCount(); ++i) comboItems.push_back(d.colour->GetString(i));
    ClickOn(*d.ChildWithId(IDOK));
    return 0;  // the click answers
  });
  EXPECT_EQ(dlg.Execute(), IDOK);
  EXPECT_TRUE(shownWhenAsked);
  EXPECT_EQ(dlg.Xfer.Name, "Grüße");
  EXPECT_EQ(dlg.Xfer.Urgent, BF_CHECKED);
  EXPECT_EQ(dlg.Xfer.Small, BF_UNCHECKED);
  EXPECT_EQ(dlg.Xfer.Large, BF_CHECKED);
  EXPECT_EQ(dlg.Xfer.Sizes.GetSelString(), "L");
  EXPECT_EQ(dlg.Xfer.Colour.Selection, "red");
  EXPECT_EQ(comboItems, (std::vector<std::string>{"red", "blue"}));
}

class TChoices : public TDialog {
 public:
  explicit TChoices(TModule* module) : TDialog(nullptr, 601, module) {
    name = new TStatic(this, 201);
    keep = new TButton(this, 202);
    first = new TRadioButton(this, 203);
    second = new TRadioButton(this, 204);
    new TListBox(this, 205);
    other = new TRadioButton(this, 206);
    sizes = new TGroupBox(this, 207);
  }
  void SetupWindow() override {
    TDialog::SetupWindow();
    first->Check();
  }
  TStatic* name;
  TButton* keep;
  TRadioButton *first, *second, *other;
  TGroupBox* sizes;
};

// Captions mark their mnemonic with '&' and a plain '&' as "&&"; a radio button alone in its
// group (another control between it and the others) shows off until it is checked.
TEST_F(DisplayDialogTest, CaptionsShowTheirMnemonicsAndALoneRadioButtonCanBeOff) {
  TChoices dlg(module_.get());
  using Shown = std::pair<std::string, unsigned>;
  std::optional<Shown> name, keep, other;
  std::optional<bool> firstOn, otherOn, otherAfterCheck, firstAfterCheck, otherAfterUncheck;
  SetDialogResponder([&](TWindow& w) {
    auto& d = static_cast<TChoices&>(w);
    Backend().Flush();
    name = Backend().ShownCaption(*d.name);
    keep = Backend().ShownCaption(*d.keep);
    other = Backend().ShownCaption(*d.other);
    firstOn = Backend().ShownCheck(*d.first);
    otherOn = Backend().ShownCheck(*d.other);
    d.other->Check();
    Backend().Flush();
    otherAfterCheck = Backend().ShownCheck(*d.other);
    firstAfterCheck = Backend().ShownCheck(*d.first);
    d.other->Uncheck();
    Backend().Flush();
    otherAfterUncheck = Backend().ShownCheck(*d.other);
    d.PostMessage(WM_COMMAND, IDCANCEL);
    return 0;
  });
  EXPECT_EQ(dlg.Execute(), IDCANCEL);
  EXPECT_EQ(name, (Shown{"Name:", 'n'}));
  EXPECT_EQ(keep, (Shown{"Keep & go", 'k'}));
  EXPECT_EQ(other, (Shown{"Other_file", 0u}));
  EXPECT_EQ(firstOn, true);
  EXPECT_EQ(otherOn, false);
  EXPECT_EQ(otherAfterCheck, true);
  EXPECT_EQ(firstAfterCheck, true);
  EXPECT_EQ(otherAfterUncheck, false);
}

TEST_F(DisplayDialogTest, EscapeCancelsAndLeavesTheBuffersAlone) {
  TAllControls dlg(module_.get());
  SetDialogResponder([&](TWindow& w) {
    auto& d = static_cast<TAllControls&>(w);
    ClickOn(*d.urgent, 6);
    WaitFor([&] { return d.urgent->GetCheck() == BF_CHECKED; }, 8000);
    d.PostMessage(WM_COMMAND, IDCANCEL);
    return 0;
  });
  EXPECT_EQ(dlg.Execute(), IDCANCEL);
  EXPECT_EQ(dlg.Xfer.Urgent, BF_UNCHECKED);
}

// An edit that tells when it is left, in a dialog that tells its check box's clicks.
class TLeaveEdit : public TEdit {
 public:
  TLeaveEdit(TWindow* parent, int id, std::vector<std::string>& log) : TEdit(parent, id), log_(log) {}
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_KILLFOCUS) log_.push_back("left");
    return TEdit::HandleMessage(msg, wParam, lParam);
  }

 private:
  std::vector<std::string>& log_;
};

class TLeaveLog : public TDialog {
 public:
  explicit TLeaveLog(TModule* module) : TDialog(nullptr, 600, module) {
    name = new TLeaveEdit(this, 101, log);
    urgent = new TCheckBox(this, 102);
  }
  std::vector<std::string> log;
  TEdit* name;
  TCheckBox* urgent;

 protected:
  void EvCommand(UINT id, HWND control, UINT notifyCode) override {
    if (id == 102 && notifyCode == BN_CLICKED) log.push_back("urgent clicked");
    TDialog::EvCommand(id, control, notifyCode);
  }
};

// Tab or a click that takes the focus out of an edit tells the edit at once (the framework's
// focus follows the display's), and before the clicked control runs its command: a path typed
// and left is read before the button beside it acts on it.
TEST_F(DisplayDialogTest, AnEditLeftByTabOrByAClickHearsItBeforeTheClickedControlActs) {
  TLeaveLog dlg(module_.get());
  std::vector<std::string> afterTab, afterClick;
  SetDialogResponder([&](TWindow& w) {
    auto& d = static_cast<TLeaveLog&>(w);
    ClickOn(*d.name);
    WaitFor([&] { return TWindow::GetFocus() == d.name; }, 3000);
    d.log.clear();
    Run("xdotool key Tab");
    WaitFor([&] { return !d.log.empty(); }, 3000);
    afterTab = d.log;
    ClickOn(*d.name);
    WaitFor([&] { return TWindow::GetFocus() == d.name; }, 3000);
    d.log.clear();
    ClickOn(*d.urgent, 6);
    WaitFor([&] { return d.log.size() >= 2; }, 3000);
    afterClick = d.log;
    d.PostMessage(WM_COMMAND, IDCANCEL);
    return 0;
  });
  EXPECT_EQ(dlg.Execute(), IDCANCEL);
  EXPECT_EQ(afterTab, std::vector<std::string>{"left"});
  EXPECT_EQ(afterClick, (std::vector<std::string>{"left", "urgent clicked"}));
}

// A control that refuses to be left with what it holds (an edit, or a combo box's edit field):
// it says so in a message box, then takes the focus back with its text selected, so that the
// next key replaces it.
template <class Control>
class TRefusing : public Control {
 public:
  using Control::Control;
  int refusals = 0;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_KILLFOCUS && this->GetCaption() == "bad" && refusals == 0) {
      ++refusals;
      kadro::platform::MessageBox(this->GetHandle(), "Not a picture", "kadro", MB_OK);
      this->SetFocus();
      if constexpr (std::is_base_of_v<TComboBox, Control>) this->SetEditSelection(0, -1);
      else this->SetSelection(0, -1);
      return 0;
    }
    return Control::HandleMessage(msg, wParam, lParam);
  }
};

class TOffsets : public TDialog {
 public:
  TOffsets(TModule* module, bool list) : TDialog(nullptr, 603, module) {
    if (list) {
      auto* combo = new TRefusing<TComboBox>(this, 403);
      combo->Attr.Style = (combo->Attr.Style & ~0x3u) | CBS_DROPDOWN;
      picture = combo;
      refusals = &combo->refusals;
    } else {
      auto* edit = new TRefusing<TEdit>(this, 401);
      picture = edit;
      refusals = &edit->refusals;
    }
    years = new TEdit(this, 402);
  }
  TWindow* picture;
  int* refusals;
  TEdit* years;
};

// The focus taken back while the display moves it to the clicked control stays taken: after
// the message the refusing control has the keys, its text selected, and the clicked edit gets
// none.
TEST_F(DisplayDialogTest, AFocusTakenBackWhenAControlIsLeftStaysThere) {
  for (const bool list : {false, true}) {
    SCOPED_TRACE(list ? "combo box" : "edit");
    TOffsets dlg(module_.get(), list);
    bool refocused = false;
    SetDialogResponder([&](TWindow& w) {
      auto& d = static_cast<TOffsets&>(w);
      ClickOn(*d.picture, 10);
      WaitFor([&] { return TWindow::GetFocus() == d.picture; }, 3000);
      Run("xdotool type bad");
      WaitFor([&] { return d.picture->GetCaption() == "bad"; }, 3000);
      // Someone answers the message with Return once it shows.
      std::atomic<bool> answered{false};
      std::thread person([&answered] {
        for (int tries = 0; tries < 100 && !answered; ++tries) {
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          (void)!std::system("xdotool search --name '^kadro$' windowfocus key Return >/dev/null 2>&1");
        }
      });
      ClickOn(*d.years);
      WaitFor([&] { return *d.refusals == 1; }, 5000);
      answered = true;
      person.join();
      // The display settles; then the next key goes where the focus is.
      WaitFor([] { return false; }, 500);
      refocused = TWindow::GetFocus() == d.picture;
      Run("xdotool search --name '^Offsets$' windowfocus key Z");
      WaitFor([&] { return d.picture->GetCaption() != "bad" || !d.years->GetCaption().empty(); }, 3000);
      d.PostMessage(WM_COMMAND, IDCANCEL);
      return 0;
    });
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
    EXPECT_TRUE(refocused);
    EXPECT_EQ(dlg.picture->GetCaption(), "Z");
    EXPECT_EQ(dlg.years->GetCaption(), "");
  }
}

// A dialog that belongs to no window (the print job's abort window) is still kept with the
// program's main window: the window manager then shows what the program opens later over it,
// where a dialog of no window would stay above every window of the program.
TEST_F(DisplayDialogTest, ADialogOfNoWindowIsKeptWithTheMainWindow) {
  auto* main = new TFrameWindow(nullptr, "Owner frame");
  main->Attr.X = 100, main->Attr.Y = 100, main->Attr.W = 300, main->Attr.H = 200;
  app_->SetMainWindow(main);
  ASSERT_TRUE(main->Create());
  main->ShowWindow(SW_SHOW);
  TDialog dlg(nullptr, 601, module_.get());
  ASSERT_TRUE(dlg.Create());
  std::string frameId, dialogId, transient;
  EXPECT_EQ(Run("findwin 10 '^Owner frame$'", &frameId), 0);
  EXPECT_EQ(Run("findwin 10 '^Choices$'", &dialogId), 0);
  Run("xprop -id " + std::to_string(std::atol(dialogId.c_str())) + " WM_TRANSIENT_FOR", &transient);
  // "WM_TRANSIENT_FOR(WINDOW): window id # 0x1a00003"
  const size_t hex = transient.find("0x");
  ASSERT_NE(hex, std::string::npos) << transient;
  EXPECT_EQ(std::strtol(transient.c_str() + hex, nullptr, 16), std::atol(frameId.c_str()));
  dlg.Destroy();
  app_->DeleteMainWindow();
}

// A button that draws itself: a red face, and the clicks it hears.
class TRedButton : public TButton {
 public:
  TRedButton(TWindow* parent, int id) : TButton(parent, id) {}
  const char* Kind() const override { return "OWNERBUTTON"; }
  void Paint(TDC& dc, bool, const RECT&) override { dc.FillRect(GetClientRect(), TBrush(RGB(255, 0, 0))); }
};

class TNotes : public TDialog {
 public:
  explicit TNotes(TModule* module) : TDialog(nullptr, 602, module) {
    notes = new TEdit(this, 301);
    notes->SetTransferBuffer(&Text);
    red = new TRedButton(this, 302);
  }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_COMMAND && LOWORD(wParam) == 302 && HIWORD(wParam) == BN_CLICKED) ++redClicks;
    return TDialog::HandleMessage(msg, wParam, lParam);
  }
  std::string Text = "first\r\nsecond";
  TEdit* notes;
  TRedButton* red;
  int redClicks = 0;
};

// An edit of several lines shows its lines from the top, keeps Enter for a new line (the dialog
// stays open) and holds its lines with CR LF, as the program's texts have them. A button that
// draws itself shows its drawing in its own place, and a click on it is its BN_CLICKED.
TEST_F(DisplayDialogTest, AnEditOfSeveralLinesShowsThemFromTheTopAndEnterBreaksTheLine) {
  TNotes dlg(module_.get());
  bool openAfterEnter = false;
  int inkTop = 0, inkBottom = 0;
  std::optional<std::string> shownFromCode;
  std::optional<RECT> redPlace;
  bool redShown = false;
  SetDialogResponder([&](TWindow& w) {
    auto& d = static_cast<TNotes&>(w);
    EXPECT_EQ(Backend().FieldText(*d.notes), "first\r\nsecond");
    // The text's ink lies in the box's top rows; its lower half is empty.
    WaitFor([&] {
      inkTop = inkBottom = 0;
      for (int y = 2; y < d.notes->Attr.H - 2; ++y)
        for (int x = 4; x < d.notes->Attr.W - 4; x += 2) {
          const auto c = Backend().ScreenPixel(OnScreen(*d.notes, POINT{x, y}));
          if (c && GetRValue(*c) + GetGValue(*c) + GetBValue(*c) < 300) ++(y < 40 ? inkTop : inkBottom);
        }
      return inkTop > 20;
    });
    ClickOn(*d.notes, d.notes->Attr.W - 8, d.notes->Attr.H - 8);
    Run("xdotool key ctrl+End Return type --delay 40 'third line'");
    WaitFor([&] { return d.notes->GetCaption() == "first\r\nsecond\r\nthird line"; }, 8000);
    openAfterEnter = d.IsWindow();
    d.notes->SetText("a\r\nb");
    Backend().Flush(50);
    shownFromCode = Backend().FieldText(*d.notes);
    d.notes->SetText("first\r\nsecond\r\nthird line");
    redPlace = Backend().ShownRect(*d.red);
    redShown = WaitFor([&] {
      const auto c = Backend().ScreenPixel(OnScreen(*d.red, POINT{d.red->Attr.W / 2, d.red->Attr.H / 2}));
      return c && *c == RGB(255, 0, 0);
    });
    ClickOn(*d.red);
    WaitFor([&] { return d.redClicks == 1; }, 8000);
    ClickOn(*d.ChildWithId(IDOK));
    return 0;
  });
  EXPECT_EQ(dlg.Execute(), IDOK);
  EXPECT_GT(inkTop, 20);
  EXPECT_EQ(inkBottom, 0);
  EXPECT_TRUE(openAfterEnter) << "Enter in the notes closed the dialog";
  EXPECT_EQ(shownFromCode, "a\r\nb");
  EXPECT_EQ(dlg.Text, "first\r\nsecond\r\nthird line");
  ASSERT_TRUE(redPlace.has_value());
  EXPECT_EQ(redPlace->Width(), dlg.red->Attr.W);
  EXPECT_EQ(redPlace->Height(), dlg.red->Attr.H);
  EXPECT_TRUE(redShown);
  EXPECT_EQ(dlg.redClicks, 1);
}

// A window that agrees to the session's end and notes when it is closed.
class TEndingWindow : public TWindow {
 public:
  TEndingWindow() : TWindow(nullptr, "ending") {}
  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_QUERYENDSESSION) return TRUE;
    return TWindow::DefWindowProc(msg, wParam, lParam);
  }
  void CloseWindow(int) override {
    ++closes;
    closedInsideADialog = insideADialog;
  }
  bool insideADialog = false, closedInsideADialog = false;
  int closes = 0;
};

// The session ends while a dialog is open: the dialog is cancelled, so is a question its caller
// asks while it unwinds, and the window closes only once the program is back in its own loop
// (closing it under the dialog's caller would return the caller to windows that are gone).
// Dialogs opened after that run as before.
TEST_F(DisplayDialogTest, TheSessionsEndCancelsTheOpenDialogsAndClosesTheWindowAfterThem) {
  TEndingWindow main;
  main.Create();
  {
    TAllControls dlg(module_.get());
    SetDialogResponder([&](TWindow&) {
      kadro::platform::DeliverSessionEnd(main);
      return 0;
    });
    main.insideADialog = true;
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
    SetDialogResponder(nullptr);
    EXPECT_EQ(kadro::platform::MessageBox(0, "Save the label?", "kadro", MB_YESNOCANCEL), IDCANCEL);
    main.insideADialog = false;
  }
  EXPECT_EQ(main.closes, 0);
  EXPECT_TRUE(WaitFor([&] {
    app_->PumpWaitingMessages();
    return main.closes == 1;
  }));
  EXPECT_FALSE(main.closedInsideADialog);
  EXPECT_FALSE(Backend().InNestedLoop());

  TAllControls later(module_.get());
  SetDialogResponder([&](TWindow& w) {
    w.PostMessage(WM_COMMAND, IDOK);
    return 0;
  });
  EXPECT_EQ(later.Execute(), IDOK);
  SetDialogResponder(nullptr);
}

TEST_F(DisplayDialogTest, AMessageBoxAnswersWithItsDefaultButtonOnReturn) {
  for (const auto& [type, expected] : {std::pair{MB_YESNO | MB_ICONQUESTION, IDYES},
                                       std::pair{MB_YESNO | MB_DEFBUTTON2, IDNO},
                                       std::pair{MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}}) {
    // Someone presses Return until the box has answered; the box runs its own loop meanwhile.
    // A key that reaches the box before it takes keys is lost, so the person presses again (any
    // Return gives the default button, so a second press cannot change the answer).
    std::atomic<bool> answered{false};
    std::thread person([&answered] {
      for (int tries = 0; tries < 150 && !answered; ++tries) {
        // Without a window manager the keyboard goes where it is put.
        (void)!std::system("xdotool search --name '^kadro$' windowfocus key Return >/dev/null 2>&1");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    });
    const int answer = kadro::platform::MessageBox(0, "Save the label?", "kadro", type);
    answered = true;
    person.join();
    EXPECT_EQ(answer, expected) << type;
  }
}

}  // namespace
