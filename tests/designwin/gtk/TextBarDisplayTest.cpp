// The text bar on a display: a font chosen with the mouse and a size typed into the top bar's
// lists change the selected text that the label view shows; typing past a variable's line length
// in a dialog's edit is refused.
#include "designwin/TKadroEdit.h"
#include "designwin/TKadroFrame.h"
#include "designwin/TSideBarWindow.h"
#include "designwin/TTextControlBar.h"
#include "designwin/kadroView.h"
#include "objects/TText.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TDialog.h"
#include "platform/framework/TModule.h"
#include "platform/print/Printers.h"
#include "platform/print/labeldriver/LabelDriver.h"
#include "platform/resources/ResourceScript.h"
#include "platform/toolbars/TKBarWindow.h"
#include "platform/utility/DeviceScale.h"
#include "printer/TKadroPrintDC.h"
#include "services/TDeskTop.h"
#include "tests/designwin/ShellFixture.h"
#include "tests/platform/gtk/GtkFixture.h"
#include "variables/TFormat.h"
#include "variables/TVar.h"

namespace {

namespace tb = kadro::platform::toolbars;

// Builds a visible frame with the text bar for each test; OpenWithText() then adds the label
// window the tests work on. The raw pointers only observe: app_ owns the frame, and doc owns the
// label.
class TextBarDisplayTest : public kadro::test::GtkTest {
 protected:
  void SetUp() override {
    GtkTest::SetUp();
    if (IsSkipped()) return;
    // Read before the next two lines overwrite them, in the order TearDown() writes them back:
    // codepages, TrueType fonts, printer fonts.
    saved_ = {DeskTop.ShowCodepages, DeskTop.ShowTTFonts, DeskTop.ShowPrinterFonts};
    DeskTop.ShowCodepages = false;
    DeskTop.ShowTTFonts = DeskTop.ShowPrinterFonts = true;
    tb::KBarsReset();
    tb::KBarsInit(6, 9, "", 0, "", "");
    client = new kadroClient();
    auto owned = std::make_unique<TKadroFrame>("kadro", 0, *client, true, nullptr);
    // The pointer is taken before the unique_ptr is moved into app_; afterwards owned is empty.
    frame = owned.get();
    frame->Attr.X = 10, frame->Attr.Y = 10, frame->Attr.W = 1000, frame->Attr.H = 640;
    frame->Attr.Style |= WS_VISIBLE;
    frame->TextBar = textBar = new TTextControlBar(11101, "Text", frame);
    app_->SetMainWindow(std::move(owned));
    frame->Create();
    tb::KBarsTextBarSetTarget(textBar->GetHandle());
  }
  void TearDown() override {
    // The window goes before the document, because the view inside it was built on *doc and must
    // not outlive it.
    if (app_) app_->DeleteMainWindow();
    doc.reset();
    tb::KBarsReset();
    // A skipped SetUp() returns before it fills saved_, so restoring here would write the initial
    // false values over the user's settings.
    if (!IsSkipped()) {
      DeskTop.ShowCodepages = saved_[0];
      DeskTop.ShowTTFonts = saved_[1];
      DeskTop.ShowPrinterFonts = saved_[2];
    }
    GtkTest::TearDown();
  }
  // A label window whose label prints on one of our label printers, showing one selected text.
  TText* OpenWithText(const char* face, int tenths) {
    doc = std::make_unique<kadroDocument>();
    label = doc->GetLabel();
    TLabelSettings& s = label->GetSettings();
    s.PhysPageSizeX = s.PageSizeX = 10000;
    s.PhysPageSizeY = s.PageSizeY = 6000;
    s.LabelSizeX = 8000;
    s.LabelSizeY = 4000;
    kadro::platform::PrinterInfo p;
    p.Name = "Shipping";
    p.Driver = kadro::platform::LabelDriverName;
    p.Model = "kadro-tl300r.model";
    p.Port = InHome("shipping.prn");
    // EXPECT and not ASSERT, since gtest's fatal assertions return without a value and this
    // function returns a pointer.
    EXPECT_EQ(kadro::platform::AddPrinter(p), ERROR_SUCCESS);
    label->Printer = TKadroPrinter(p.Name);
    label->GetVisor().SetPrinter(&label->GetPrinter());
    // The steps build on each other: the print DC needs the printer chosen above, ReadDriverInfo()
    // needs the DC's channel, and InitDeviceScale() needs the DC itself.
    label->PrintDC = std::make_unique<TKadroPrintDC>(label->GetPrinter().GetInfo(), label->GetPrinter().GetDevMode());
    label->GetVisor().ReadDriverInfo(&label->GetPrinter(), label->PrintDC->Channel(), true);
    InitDeviceScale(label->PrinterScale, *label->PrintDC);
    auto* t = new TText(label, label->NewObjectId(), 1000, 1000);
    // The label takes ownership here; t remains usable as long as the document lives.
    label->AddObject(std::unique_ptr<TObject>(t), false);
    std::snprintf(t->Font.lfFaceName, LF_FACESIZE, "%s", face);
    // Copied after the face name is written, so that both fonts name the same face.
    t->ChosenFont = t->Font;
    // The size is in tenths of a point: 100 is 10 points, and the 36 typed in the test becomes
    // 360.
    t->PtSizeY = tenths;
    t->SetContents(TKadroContents("Wg"), -1, -1);
    t->RecalcContents();
    t->RecalcSize();
    // The bar's lists act on the selected text, so without this the font and size would have
    // nothing to change.
    label->SetObjectSelected(t, true);
    auto* child = new kadroChild(*client, "designed");
    child->Attr.X = 10, child->Attr.Y = 10, child->Attr.W = 620, child->Attr.H = 420;
    child->Create();
    view = new kadroView(*doc);
    child->AttachLabelView(*view);
    client->ActivateChild(child);
    // The bar is refreshed by hand for the new selection. The enabler lives on the stack, which is
    // enough because SendMessage returns only once the message is handled.
    textBar->RequestRefresh();
    TCommandEnabler ce(301, textBar->GetHandle());
    textBar->SendMessage(WM_COMMAND_ENABLE, reinterpret_cast<WPARAM>(&ce), 0);
    return t;
  }
  // Null if the handle belongs to another kind of window; callers check before use.
  tb::TKBarWindow* TopBar() const {
    return dynamic_cast<tb::TKBarWindow*>(TWindow::FromHandle(frame->SideBars[0]->LibraryBar));
  }
  // Which of the view's pixels over the label's top left part are dark: the text's picture.
  std::vector<bool> Picture() {
    Backend().Flush();
    const POINT o = view->GetScrollOffset();
    // The sampled area starts 100 label units above and left of the text's origin at 1000, 1000,
    // so its edges are included. Subtracting the scroll offset turns device points into view
    // coordinates. While scale and scrolling stay the same, two pictures have equal length and can
    // be compared element by element.
    const POINT from = ToDevicePoint(label->ScreenScale, 900, 900);
    const POINT to = ToDevicePoint(label->ScreenScale, 4500, 3000);
    std::vector<bool> dark;
    for (int y = from.y - o.y; y < to.y - o.y; y += 3)
      for (int x = from.x - o.x; x < to.x - o.x; x += 3) {
        const auto pixel = Backend().ScreenPixel(OnScreen(*view, POINT{x, y}));
        // Dark means a mean channel value below 100: (90, 90, 90) sums to 270 and counts, (100,
        // 100, 100) sums to 300 and does not. A pixel that cannot be read counts as light.
        dark.push_back(pixel && GetRValue(*pixel) + GetGValue(*pixel) + GetBValue(*pixel) < 3 * 100);
      }
    return dark;
  }
  static size_t Count(const std::vector<bool>& picture) { return static_cast<size_t>(std::count(picture.begin(), picture.end(), true)); }
  void Xdo(const TWindow& w, POINT at, const std::string& then) {
    const POINT p = OnScreen(w, at);
    Run("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + then);
  }
  // Handles the application's waiting messages before each check, so that commands caused by the
  // mouse or keys can reach their handlers while the test waits.
  bool Pumped(const std::function<bool()>& pred) {
    return WaitFor([&] {
      app_->PumpWaitingMessages();
      return pred();
    });
  }

  kadroClient* client = nullptr;
  TKadroFrame* frame = nullptr;
  TTextControlBar* textBar = nullptr;
  std::unique_ptr<kadroDocument> doc;
  TLabel* label = nullptr;
  kadroView* view = nullptr;
  std::array<bool, 3> saved_{};
};

TEST_F(TextBarDisplayTest, AFontChosenAndASizeTypedInTheTopBarChangeTheSelectedTextOnScreen) {
  TText* t = OpenWithText("DejaVu Sans", 100);
  tb::TKBarWindow* top = TopBar();
  ASSERT_NE(top, nullptr);
  TComboBox* fonts = top->FontCombo();
  TComboBox* sizes = top->SizeCombo();
  ASSERT_NE(fonts, nullptr);
  ASSERT_NE(sizes, nullptr);
  const int chosen = fonts->GetSelIndex();
  ASSERT_GE(chosen, 0);
  ASSERT_EQ(fonts->GetString(chosen), "DejaVu Sans");
  // The wheel step below needs a font after the chosen one.
  ASSERT_LT(chosen + 1, fonts->GetCount());
  std::vector<bool> before;
  // The assignment inside the condition keeps the last picture sampled, which the later comparison
  // uses.
  ASSERT_TRUE(WaitFor([&] { return Count(before = Picture()) > 0; })) << "the text shows";
  // Both lists show inside the bar, no higher than its buttons, over nothing below it.
  const auto bar = Backend().ShownRect(*top);
  ASSERT_TRUE(bar);
  for (TComboBox* list : {fonts, sizes}) {
    const auto shown = Backend().ShownRect(*list);
    ASSERT_TRUE(shown);
    EXPECT_GE(shown->top, bar->top) << list->GetId();
    EXPECT_LE(shown->bottom, bar->bottom) << list->GetId() << ": " << shown->Height() << " px in a bar of "
                                          << bar->Height();
  }

  // The wheel over the font list takes the next font.
  const std::string next = fonts->GetString(chosen + 1);
  // X reports a wheel step down as a click of button 5.
  Xdo(*fonts, POINT{fonts->Attr.W / 2, fonts->Attr.H / 2}, "click 5");
  EXPECT_TRUE(Pumped([&] { return next == t->Font.lfFaceName; })) << t->Font.lfFaceName << " wanted " << next;
  std::vector<bool> otherFont;
  // Requiring some dark pixels as well keeps a view caught blank between two paintings from
  // passing as the new font.
  EXPECT_TRUE(WaitFor([&] { return (otherFont = Picture()) != before && Count(otherFont) > 0; }))
      << "the view shows the text in the new font";

  // A size typed into the size list's field and Return.
  Xdo(*sizes, POINT{sizes->Attr.W / 4, sizes->Attr.H / 2}, "click 1");
  // Selecting everything first makes the typed size replace the old one instead of being added to
  // it.
  Run("xdotool key --delay 20 ctrl+a type --delay 20 '36'");
  Run("xdotool key Return");
  EXPECT_TRUE(Pumped([&] { return t->PtSizeY == 360; }))
      << t->PtSizeY << ", the field shows " << Backend().FieldText(*sizes).value_or("<none>");
  // From 10 to 36 points each side grows 3.6 times and the inked area about 13 times; a factor of
  // 3 leaves room for strokes cut off at the edge of the sampled area.
  EXPECT_TRUE(WaitFor([&] { return Count(Picture()) > 3 * Count(otherFont); })) << "the text is drawn larger";
  EXPECT_TRUE(doc->IsDirty());
}

// A dialog with one edit of a variable's value: two lines of five digits.
class TValueDialog : public TDialog {
 public:
  // 610 and 101 must match the dialog and edit numbers in the script the test writes.
  TValueDialog(TModule* module, TVar& variable) : TDialog(nullptr, 610, module) {
    value = new TUnicodeKadroEdit(this, 101, 255);
    value->NoButton = true;
    variable.SetupEditValidator(value);
  }
  TUnicodeKadroEdit* value;
};

TEST_F(TextBarDisplayTest, TypingPastAVariablesLineLengthInADialogsEditIsRefused) {
  const std::string folder = InHome("module");
  WriteFile(folder + "/dialogs.txt",
            "DIALOG 610 \"Value\" 20 20 200 80\n"
            "  EDITTEXT 101 \"\" 10 10 150 14\n"
            "  DEFPUSHBUTTON 1 \"OK\" 40 50 50 14\n"
            "END\n");
  TModule module("test", std::make_shared<kadro::platform::ResourceModule>(
                             kadro::platform::ResourceModule::FromFolder(folder, "TST")));
  TFormat digits(1, "Numeric");
  // Clears the set first, then the loop admits the ten digits; in the other order nothing would be
  // left allowed.
  digits.AllowNone();
  for (uint32_t c = '0'; c <= '9'; ++c) digits.SetAllowed(c, true);
  TVar variable(nullptr);
  variable.Format = &digits;
  variable.nLines = 0;
  variable.Length = 5;
  // The variable's format and length are set before this, because the dialog's constructor already
  // passes it to SetupEditValidator().
  TValueDialog dialog(&module, variable);
  std::string typed, shown;
  SetDialogResponder([&](TWindow& w) {
    auto& d = static_cast<TValueDialog&>(w);
    const POINT p = OnScreen(*d.value, POINT{d.value->Attr.W / 2, d.value->Attr.H / 2});
    Run("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
    // Of these keys the edit should keep 1, 2, 3, 4 and 5: the letter is no digit, and 6 and 7
    // come after the length is used up.
    Run("xdotool type --delay 20 '12a34567'");
    // Waits for five characters or more, so an edit that kept too many also ends the wait and is
    // caught by the comparison below.
    WaitFor([&] { return d.value->GetCaption().size() >= 5; }, 8000);
    Backend().Flush();
    typed = d.value->GetCaption();
    shown = Backend().FieldText(*d.value).value_or("<none>");
    // Posted, not sent, so the dialog closes after the responder has returned.
    d.PostMessage(WM_COMMAND, IDOK);
    return 0;
  });
  dialog.Execute();
  // The responder captures this test's local strings by reference and must not stay installed
  // after they are gone.
  SetDialogResponder(nullptr);
  EXPECT_EQ(typed, "12345") << "a letter and the sixth digit are refused";
  EXPECT_EQ(shown, "12345") << "the field shows what the edit kept";
}

}  // namespace
