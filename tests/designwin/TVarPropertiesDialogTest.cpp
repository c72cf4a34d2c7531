// The variable properties of a counter: the dialog shows the variable's definition and answers
// what the user chose; the object's menu and the Edit menu reach it, its change is one undo step,
// the label file keeps it, and a print run on the next day starts the counter again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "designwin/TVarPropertiesDialog.h"
#include "platform/core/Folders.h"
#include "platform/core/SystemTime.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TControl.h"
#include "platform/framework/TMenu.h"
#include "labelfile/kadroDocManager.h"
#include "services/CommandIds.h"
#include "tests/support/DialogControls.h"
#include "tests/designwin/ViewFixture.h"
#include "tests/labelfile/SampleLabel.h"
#include "variables/TFormat.h"
#include "variables/TPromptVar.h"
#include "variables/TVarDefinitionXfer.h"
#include "variables/TVars.h"

namespace {

using namespace kadro::test::dialog;

using D = TVarPropertiesDialog;

class VarPropertiesTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ::setenv("TZ", "UTC", 1);
    tzset();
    // The program's formats, as start-up reads them: a counter counts by its format.
    ClearFormatList();
    ASSERT_GT(LoadGlobalFormats(kadro::platform::ProgramDataDir()), 0);
    counter = AddCounter(1, "Counter");
    lot = AddCounter(2, "Lot");
    text = Text(1000, 1000, u"5");
    ASSERT_TRUE(text->LinkVariable(counter, false));
  }
  void TearDown() override {
    SetDialogResponder(nullptr);
    TMenu::SetPopupMenuResponder(nullptr);
    kadro::test::ForgetLabelPrinters();
    ::unsetenv("TZ");
    tzset();
    ViewTest::TearDown();
    ClearFormatList();
  }
  // A counter from 1 to 999 that counts up by one on every label, now at 5.
  TPromptVar* AddCounter(int id, const std::string& name) {
    auto* v = new TPromptVar(label, id);
    v->LongName = name;
    v->InputType = VarPrompted;
    v->SetFormatID(1);
    v->Length = 3;
    v->VarIncrement.IncrementType = 1;
    v->VarIncrement.StepInt = 1;
    v->Count = 1;
    v->MinValue = TKadroContents(std::string("1"));
    v->MaxValue = TKadroContents(std::string("999"));
    v->HasMinValue = v->HasMaxValue = true;
    v->Value = TKadroContents(std::string("5"));
    label->Vars.Add(v);
    return v;
  }
  static std::string Caption(TWindow& dialog, int id) { return dialog.ChildWithId(id)->GetCaption(); }
  static std::string ListSelection(TWindow& dialog, int id) {
    auto* list = dynamic_cast<TComboBox*>(dialog.ChildWithId(id));
    return list != nullptr && list->GetSelIndex() >= 0 ? list->GetString(list->GetSelIndex()) : std::string("-");
  }
  // The user's answer that makes the counter start again every day at 6:30 and whenever the lot
  // changes, counting down by 2 on every third label.
  static int DailyAtHalfPastSix(TWindow& d) {
    Type(d, D::NameId, "Serial");
    Type(d, D::DescriptionId, "serial of the day");
    Click(d, D::DownId);
    Type(d, D::CountId, "3");
    Type(d, D::Step1Id, "2");
    Tick(d, D::RollOverId);
    Click(d, D::ByClockId);
    Pick(d, D::ClockListId, "Every day, at the time");
    Type(d, D::TimeId, "06:30");
    Tick(d, D::OnVariableId);
    Pick(d, D::VariableListId, "Lot");
    return IDOK;
  }

  TPromptVar* counter = nullptr;
  TPromptVar* lot = nullptr;
  TText* text = nullptr;
};

TEST_F(VarPropertiesTest, ShowsTheDefinitionAndAnswersTheChosenOne) {
  counter->RollOver = true;
  counter->MinMax = true;
  counter->DateRolloverType = 7;
  counter->WeekRoloverType = 2;
  counter->RolloverTime.wHour = 18;
  counter->RolloverTime.wMinute = 5;
  counter->RolloverTime.wSecond = 0;
  TVarDefinitionXfer record;
  counter->GetDefinition(record);
  std::vector<std::string> shown;
  std::vector<bool> checks;
  SetDialogResponder([&](TWindow& d) {
    for (int id : {D::NameId, D::CountId, D::Step1Id, D::MinId, D::MaxId, D::TimeId}) shown.push_back(Caption(d, id));
    for (int id : {D::ClockListId, D::WeekdayId}) shown.push_back(ListSelection(d, id));
    for (int id : {D::NoCountId, D::UpId, D::DownId, D::RollOverId, D::AtLimitsId, D::ByClockId, D::OnVariableId})
      checks.push_back(Checked(d, id));
    // The plain page has one step and no step before printing.
    EXPECT_FALSE(d.ChildWithId(D::Step2Id)->IsWindowVisible());
    EXPECT_FALSE(d.ChildWithId(D::PrintOnlyId)->IsWindowVisible());
    return DailyAtHalfPastSix(d);
  });
  D dialog(view.get(), &record, D::PageOf(counter->FormatID));
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_EQ(shown, (std::vector<std::string>{"Counter", "1", "1", "1", "999", "18:05:00", "Every week, on the weekday",
                                             "Wednesday"}));
  EXPECT_EQ(checks, (std::vector<bool>{false, true, false, true, true, false, false}));

  // Written back, the variable carries every choice.
  counter->SetDefinition(record);
  EXPECT_EQ(counter->LongName, "Serial");
  EXPECT_EQ(counter->Description, "serial of the day");
  EXPECT_EQ(counter->VarIncrement.IncrementType, 2);
  EXPECT_EQ(counter->Count, 3);
  EXPECT_EQ(counter->VarIncrement.StepInt, 2);
  EXPECT_TRUE(counter->RollOver);
  EXPECT_FALSE(counter->MinMax);
  EXPECT_TRUE(counter->DataChange);
  EXPECT_EQ(counter->DateRolloverType, 8);
  EXPECT_EQ(counter->WeekRoloverType, 2);
  EXPECT_EQ(counter->RolloverTime.wHour, 6);
  EXPECT_EQ(counter->RolloverTime.wMinute, 30);
  EXPECT_EQ(counter->RolloverTime.wSecond, 0);
  EXPECT_TRUE(counter->VariableChange);
  EXPECT_EQ(counter->SelectedVarName, "Lot");
  EXPECT_TRUE(counter->FollowsVariableChanges());
}

// What the dialog cannot take keeps it open on the control to mend; Cancel then leaves the record
// as it was.
TEST_F(VarPropertiesTest, AnEntryItCannotTakeKeepsTheDialogOpen) {
  struct Case {
    int id;
    const char* typed;
  } const cases[] = {
      {D::NameId, ""},           // a variable keeps a name
      {D::NameId, "Lot"},        // another variable's
      {D::CountId, "0"},         // at least one label per value
      {D::Step1Id, "many"},
      {D::TimeId, "24:00"},      // no time of day
      {D::TimeId, "6:30:"},
      {D::TimeId, "6:30x"},
      {D::TimeId, "half past"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TVarDefinitionXfer record;
    counter->GetDefinition(record);
    bool stayed = false;
    SetDialogResponder([&](TWindow& d) {
      Type(d, c.id, c.typed);
      stayed = OkKeepsOpen(d);
      return IDCANCEL;
    });
    D dialog(view.get(), &record, D::Page::Plain);
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    EXPECT_TRUE(stayed);
    EXPECT_STREQ(record.Name, "Counter");
    EXPECT_EQ(record.PlainPage.Count, 1);
  }
}

// A date counts by days, months and years and starts again by nothing: its steps are named so and
// the roll-over is not offered.
TEST_F(VarPropertiesTest, ADateCountsByItsOwnStepsAndDoesNotRollOver) {
  counter->SetFormatID(6);
  counter->VarIncrement.StepDay = 1;
  TVarDefinitionXfer record;
  counter->GetDefinition(record);
  std::vector<std::string> names;
  bool rollOverOffered = true, clockOffered = true;
  SetDialogResponder([&](TWindow& d) {
    for (int id : {D::Step1TextId, D::Step2TextId, D::Step3TextId}) names.push_back(Caption(d, id));
    rollOverOffered = d.ChildWithId(D::RollOverId)->IsWindowEnabled();
    clockOffered = d.ChildWithId(D::ClockListId)->IsWindowEnabled();
    Type(d, D::Step2Id, "1");
    Type(d, D::Step3Id, "2");
    return IDOK;
  });
  D dialog(view.get(), &record, D::PageOf(counter->FormatID));
  ASSERT_EQ(dialog.Execute(), IDOK);
  EXPECT_EQ(names, (std::vector<std::string>{"Days:", "Months:", "Years:"}));
  EXPECT_FALSE(rollOverOffered);
  EXPECT_FALSE(clockOffered);
  EXPECT_EQ(record.DatePage.Step1, 1);
  EXPECT_EQ(record.DatePage.Step2, 1);
  EXPECT_EQ(record.DatePage.Step3, 2);
}

// The road: the object's menu offers the command; the chosen reset goes into the variable as one
// undo step, and the counter's value stays what it was.
TEST_F(VarPropertiesTest, TheObjectMenuSetsTheVariableAsOneUndoStep) {
  static std::vector<UINT> offered;
  TMenu::SetPopupMenuResponder([](const TMenu& m) -> UINT {
    offered = m.CommandIds();
    return 0;
  });
  view->EvRButtonUp(0, At(1100, 1100));
  TMenu::SetPopupMenuResponder(nullptr);
  ASSERT_EQ(view->ContextObject, text);
  EXPECT_NE(std::find(offered.begin(), offered.end(), Cmd::VariableProperties), offered.end());
  SetDialogResponder([](TWindow& d) { return DailyAtHalfPastSix(d); });
  view->HandleMessage(WM_COMMAND, Cmd::VariableProperties, 0);
  SetDialogResponder(nullptr);
  ASSERT_EQ(text->Variable, counter);
  EXPECT_EQ(counter->LongName, "Serial");
  EXPECT_TRUE(counter->DataChange);
  EXPECT_EQ(counter->DateRolloverType, 8);
  EXPECT_EQ(counter->Value.Narrow(), "5");
  EXPECT_TRUE(doc->IsDirty());

  // Undo puts the definition back, redo the chosen one; the variable stays the object's.
  struct Step {
    unsigned command;
    const char* name;
    bool byClock;
    int counting;
  } const steps[] = {{24321, "Counter", false, 1}, {24329, "Serial", true, 2}, {24321, "Counter", false, 1}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    view->HandleMessage(WM_COMMAND, step.command, 0);
    ASSERT_EQ(label->Vars.Size(), 2u);
    TVar* v = FindVarByID(label->Vars, 1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->LongName, step.name);
    EXPECT_EQ(v->DataChange, step.byClock);
    EXPECT_EQ(v->RollOver, step.byClock);
    EXPECT_EQ(v->VarIncrement.IncrementType, step.counting);
    EXPECT_EQ(v->Value.Narrow(), "5");
    TObject* shown = *label->GetObjects().begin();
    EXPECT_EQ(shown->Variable, v);
  }

}

// The road from the Edit menu takes the one selected object; a stored value, or no selection,
// has no variable properties.
TEST_F(VarPropertiesTest, TheEditMenuTakesTheOneSelectedObject) {
  int opened = 0;
  SetDialogResponder([&](TWindow&) {
    ++opened;
    return IDCANCEL;
  });
  view->HandleMessage(WM_COMMAND, Cmd::VariableProperties, 0);
  EXPECT_EQ(opened, 0);
  label->SetObjectSelected(text, true);
  view->HandleMessage(WM_COMMAND, Cmd::VariableProperties, 0);
  EXPECT_EQ(opened, 1);
  counter->InputType = VarStored;
  view->HandleMessage(WM_COMMAND, Cmd::VariableProperties, 0);
  EXPECT_EQ(opened, 1);
}

// Saved and reopened, the label keeps the reset; a print run on the next day, after 6:30, starts
// the counter again at its first value, and one on the same day counts on.
TEST_F(VarPropertiesTest, TheLabelFileKeepsTheResetAndTheNextDayStartsAgain) {
  kadro::test::DeclareDefaultLabelPrinter(InHome("dock.prn"));
  label->SetObjectSelected(text, true);
  SetDialogResponder([](TWindow& d) { return DailyAtHalfPastSix(d); });
  view->HandleMessage(WM_COMMAND, Cmd::VariableProperties, 0);
  SetDialogResponder(nullptr);
  const std::string path = InHome("serial.lbl");
  doc->SetDocPath(path);
  ASSERT_TRUE(doc->Commit(true));

  kadroDocManager manager{dmMDI, nullptr, {}};
  auto reopened = std::make_unique<kadroDocument>(nullptr, &manager);
  reopened->SetDocPath(path);
  ASSERT_TRUE(reopened->InitDoc());
  ASSERT_TRUE(reopened->Open(0));
  TVar* serial = FindVarByName(reopened->GetLabel()->Vars, "Serial", -1);
  ASSERT_NE(serial, nullptr);
  EXPECT_EQ(serial->Description, "serial of the day");
  EXPECT_TRUE(serial->RollOver);
  EXPECT_TRUE(serial->DataChange);
  EXPECT_EQ(serial->DateRolloverType, 8);
  EXPECT_EQ(serial->RolloverTime.wHour, 6);
  EXPECT_EQ(serial->RolloverTime.wMinute, 30);
  EXPECT_TRUE(serial->VariableChange);
  EXPECT_EQ(serial->SelectedVarName, "Lot");
  EXPECT_EQ(serial->VarIncrement.IncrementType, 2);
  EXPECT_EQ(serial->Count, 3);
  EXPECT_EQ(serial->VarIncrement.StepInt, 2);
  ASSERT_NE(serial->Format, nullptr);
  EXPECT_EQ(serial->FormatID, 1);
  EXPECT_TRUE(serial->Format->CanIncrement);

  // 2026-03-02 10:00 UTC, then the next morning at 7:00.
  const int64_t day = 86400000, monday = 1772445600000;
  int64_t now = monday;
  kadro::platform::SetClockForTesting([&] { return now; });
  struct Case {
    int64_t at;
    const char* after;
  } const cases[] = {{monday + 3600000, "3"}, {monday + day - 3 * 3600000, "999"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    now = monday;
    serial->LastRolloverDate = serial->LastDailyRollover = kadro::platform::GetLocalTime();
    serial->CountCounter = 0;
    serial->Value = TKadroContents(std::string("5"));
    now = c.at;
    serial->Increment(3, 1);  // three labels: one step down by 2
    EXPECT_EQ(serial->Value.Narrow(), c.after);
  }
  kadro::platform::SetClockForTesting(nullptr);
}

}  // namespace
