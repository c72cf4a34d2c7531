// The print dialog's prompted values on a display, typed into and confirmed as a person does it
// (XTest): each field keeps to its variable while it is typed, and OK refuses, with its message,
// a value the field took that is no value of the variable.
#include "label/TLabel.h"
#include "labelfile/kadroDocument.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TControl.h"
#include "platform/servers/OutsideServers.h"
#include "services/StringResources.h"
#include "tests/platform/gtk/GtkFixture.h"
#include "variables/TFormat.h"
#include "variables/TPicture.h"
#include "variables/TPromptVar.h"
#include "variables/TVars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PromptFieldDisplayTest : public kadro::test::GtkTest {
 protected:
  void SetUp() override {
    GtkTest::SetUp();
    static const TResourceModule english("RESENG.DLL");
    ResModule = &english;
    kadro::platform::RegisterOutsideServers();
  }
  void TearDown() override {
    SetDialogResponder(nullptr);
    ResModule = nullptr;
    GtkTest::TearDown();
  }
  // A click into the control and the keys typed there.
  void TypeInto(const TWindow& control, const std::string& keys) {
    const POINT p = OnScreen(control, POINT{control.Attr.W / 2, control.Attr.H / 2});
    Run("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
    Run("xdotool key --delay 20 ctrl+a BackSpace type --delay 20 '" + keys + "'");
  }
  void Click(const TWindow& control) {
    const POINT p = OnScreen(control, POINT{control.Attr.W / 2, control.Attr.H / 2});
    Run("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
  }
};

// A counter of six digits keeps, of "12ab3456789", its first six digits; a date field takes
// digits and points, and OK on "31.02.2020" says the date is not valid and leaves the dialog
// open; a real date then goes through, and each variable holds what its field showed.
TEST_F(PromptFieldDisplayTest, EachFieldKeepsToItsVariableAndOkRefusesADateThatIsNone) {
  if (IsSkipped()) return;
  TLabel label(false);
  kadroDocument doc;
  label.Document = &doc;
  TFormat digits(1, TKadroContents("Numeric"));
  digits.AllowNone();
  for (uint32_t c = '0'; c <= '9'; ++c) digits.SetAllowed(c, true);
  auto* lot = new TPromptVar(&label, 1);
  std::snprintf(lot->Name, sizeof lot->Name, "%s", "Lot");
  lot->InputType = VarPrompted;
  lot->Format = &digits;
  lot->Length = 6;
  lot->VarIncrement.IncrementType = 1;
  label.GetVars()->Add(lot);
  auto* packed = new TPromptVar(&label, 2);
  std::snprintf(packed->Name, sizeof packed->Name, "%s", "Packed");
  packed->InputType = VarPrompted;
  packed->SetPictureType(PictureDate);
  packed->InputPicture->Text = "DD.MM.YYYY";
  label.GetVars()->Add(packed);
  TVars asked(&label, false);
  asked.Append(lot);
  asked.Append(packed);

  std::string lotShown, dateShown, boxText;
  bool stayedOpen = false;
  SetDialogResponder([&](TWindow& w) {
    auto* lotField = static_cast<TEdit*>(w.ChildWithId(200));
    auto* dateField = static_cast<TEdit*>(w.ChildWithId(201));
    TypeInto(*lotField, "12ab3456789");
    TypeInto(*dateField, "31.02.2020");
    WaitFor([&] { return dateField->GetCaption() == "31.02.2020"; }, 8000);
    Backend().Flush();
    lotShown = Backend().FieldText(*lotField).value_or("<none>");
    dateShown = Backend().FieldText(*dateField).value_or("<none>");
    // OK; the message comes in a box of its own, read and closed as a person would.
    const POINT ok = OnScreen(*w.ChildWithId(IDOK), POINT{5, 5});
    const std::string box = InHome("box.png");
    Run("xdotool mousemove " + std::to_string(ok.x) + " " + std::to_string(ok.y) + " click 1; " +
        "b=$(findwin 20 '^kadro$') || exit 3; sleep 0.5; import -window $b '" + box + "'; " +
        "xdotool windowfocus --sync $b key Return");
    Run("tesseract '" + box + "' - 2>/dev/null", &boxText);
    stayedOpen = w.IsWindow();
    TypeInto(*dateField, "28.02.2020");
    WaitFor([&] { return dateField->GetCaption() == "28.02.2020"; }, 8000);
    w.PostMessage(WM_COMMAND, IDOK);
    return 0;
  });
  std::string settings = "Quantity=1\r\n";
  const int code = label.QuickPrintDialog(asked, 1, &settings, false);
  asked.Flush();
  label.Document = nullptr;
  EXPECT_EQ(lotShown, "123456") << "letters and the seventh digit are refused";
  EXPECT_EQ(dateShown, "31.02.2020");
  EXPECT_NE(boxText.find("date is not valid"), std::string::npos) << boxText;
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(lot->Value.Narrow(), "123456");
  EXPECT_EQ(packed->Value.Narrow(), "28.02.2020");
}

}  // namespace
