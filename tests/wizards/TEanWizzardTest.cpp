// The GS1-128 data wizard on its own working data: the value lengths it accepts, group entry and
// the group's length rule, moving and removing rows, the sample texts, and the checks of Finish.
#include "wizards/TEanWizzard.h"

#include "functions/TAppID.h"
#include "functions/TAppIDData.h"
#include "label/TLabel.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TModule.h"
#include "platform/gdi/TBitmap.h"
#include "platform/resources/ResourceModule.h"
#include "platform/servers/ErrorHandlerServer.h"
#include "platform/servers/OutsideServers.h"
#include "platform/utility/TGlyphButtonXP.h"
#include "platform/utility/TIDListBox.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "tests/support/KadroFixture.h"
#include "variables/TPromptVar.h"
#include "wizards/TEanWizData.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

using kadro::platform::ShownError;

// Identifiers of the tests' own table.
enum : int {
  // The SSCC is in the table twice under the code 00: as the plain identifier kSscc, and as a
  // group head with the id kSscc + TAppID::GroupCopyOffset. The ids from 101 are the members of
  // that head.
  kSscc = 1, kGtin = 2, kBatch = 3, kWeight = 4, kChoice = 5, kShortSerial = 6,
  kSsccExt = 101, kSsccCompany = 102, kSsccSerial = 103
};

// A test hands Run a script that plays the user, then looks at data, which the wizard fills in
// place, so rows can be checked even after a run that ended in Cancel. Errors raised on the way do
// not stop the test: they are collected in shown and answered with answer.
class EanWizardTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    kadro::platform::RegisterOutsideServers();
    // The handler reads answer when an error comes up, not now, so a test can set it after SetUp.
    // It holds this, which is why TearDown has to take it out again.
    kadro::platform::SetErrorDisplay([this](const ShownError& e) {
      shown.push_back(e);
      return answer;
    });
    english_ = std::make_shared<kadro::platform::ResourceModule>(
        kadro::platform::ResourceModule::FromFolder(kadro::platform::ResourceModule::FolderOf("ENG"), "ENG"));
    // ResModule is a plain pointer and keeps nothing alive; english_ is the owner, and TearDown
    // clears the pointer while english_ still exists.
    ResModule = english_.get();
    module_ = std::make_unique<TModule>("wizards", english_);
    app_ = std::make_unique<TApplication>("test");
    DeskTop = TDeskTop();
    // With this bit set the wizard goes page by page, which the helpers below rely on. The test of
    // the dialog mode clears it again.
    DeskTop.WizardUsage |= TEanWizzard::ShowModeBit;
    label = std::make_unique<TLabel>(false);
    data = std::make_unique<TEanWizData>(label.get());
    BuildTable();
  }
  void TearDown() override {
    // The responders left behind by a test refer to locals of functions that have already
    // returned, so they go before anything else is taken down.
    SetDialogResponder(nullptr);
    SetMessageBoxResponder(nullptr);
    // The data was built on the label's pointer and therefore goes before the label.
    data.reset();
    label.reset();
    ClearApplicationIdentifiers();
    app_.reset();
    kadro::platform::SetErrorDisplay(nullptr);
    ExtKadroError().Clear();
    DeskTop = TDeskTop();
    ResModule = nullptr;
    KadroTest::TearDown();
  }

  // Adds one identifier to the global list. The list takes ownership and the returned pointer
  // serves the caller to set the flags that have no parameter here. ClearApplicationIdentifiers
  // ends the life of these entries.
  static TAppID* Ai(int id, const char* code, const char* text, int maxLen, uint8_t attributes, bool checkDigit) {
    auto ai = std::make_unique<TAppID>();
    ai->ID = id;
    std::snprintf(ai->AppID, sizeof ai->AppID, "%s", code);
    ai->Description = text;
    ai->Format = "n" + std::to_string(maxLen);
    ai->MaxLen = maxLen;
    ai->Attributes = attributes;
    ai->CheckDigit = checkDigit;
    return AppIDList().Add(std::move(ai));
  }
  void BuildTable() {
    ClearApplicationIdentifiers();
    // An identifier with FixedLength takes exactly MaxLen characters, less one if its check digit
    // is computed; without the flag MaxLen is only the upper limit.
    const uint8_t fixedNum = TAppID::FixedLength | TAppID::NumericOnly;
    Ai(kSscc, "00", "SSCC", 18, fixedNum, true);
    Ai(kGtin, "01", "GTIN", 14, fixedNum, true);
    Ai(kBatch, "10", "Batch", 20, 0, false);
    Ai(kWeight, "310", "Net weight", 6, fixedNum, false)->UseMultiplier = true;
    TAppID* choice = Ai(kChoice, "99", "Odd length", 19, TAppID::NumericOnly, false);
    // UseLength is what brings up the length page for this identifier. In the list of that page
    // index 2 is the length 5, as the length cases below use it.
    choice->UseMultiplier = choice->UseLength = true;
    Ai(kShortSerial, "21", "Serial", 5, TAppID::NumericOnly, false);
    TAppID* head = Ai(kSscc + TAppID::GroupCopyOffset, "00", "SSCC", 18, fixedNum, true);
    head->Group = "SSCC";
    // The order here is the order in which the wizard asks for the members and in which their rows
    // stand in the data.
    head->GroupMembers = {kSsccExt, kSsccCompany, kSsccSerial};
    // The lengths add up to 1 + 7 + 9 = 17, the 18 digits of the head less its check digit. The
    // serial has no FixedLength flag, so a short one is caught by the group's sum and not by its
    // own length.
    const struct {
      int id;
      const char* text;
      int length;
      uint8_t attributes;
    } members[] = {{kSsccExt, "Extension", 1, fixedNum},
                   {kSsccCompany, "Company", 7, fixedNum},
                   {kSsccSerial, "Serial reference", 9, TAppID::NumericOnly}};
    for (const auto& m : members) {
      TAppID* member = Ai(m.id, "00", m.text, m.length, m.attributes, false);
      member->IsGroupMember = true;
      member->Group = "SSCC";
      member->ParentGroup = head;
    }
  }

  // Runs the wizard; the script drives it and answers the button to press at the end.
  int Run(const std::function<int(TEanWizzard&)>& script) {
    // A wizard still open after the answer is asked again: the script runs once, later answers
    // cancel.
    bool first = true;
    SetDialogResponder([&](TWindow& w) {
      if (!first) return IDCANCEL;
      first = false;
      // The cast is to a reference, so a dialog of another class throws here instead of being
      // driven by mistake.
      return script(dynamic_cast<TEanWizzard&>(w));
    });
    TEanWizzard wizard(nullptr, label.get(), TEanWizzard::DefaultPages(), TEanWizzard::DefaultSections(), data.get(),
                       module_.get());
    // The record belongs to the fixture, so several runs within one test share it, while the
    // wizard itself is new for each run.
    wizard.SetTransferBuffer(&record);
    return wizard.Execute();
  }

  // Picks an identifier on page 1 and goes on.
  static void Choose(TEanWizzard& w, int id) {
    TListBox* list = w.AppIdsList();
    // The entry is found by the id kept as its item data, so the tests do not depend on how the
    // list is sorted. If no entry has the id, the selection stays as it is and Next goes on with
    // that one.
    for (int i = 0; i < list->GetCount(); ++i)
      if (static_cast<int>(list->GetItemData(i)) == id) list->Pick(i);
    w.NextClicked();
  }
  // From the page after the identifier to the end of a fixed value: length choice, check digit,
  // value source, value.
  static void FixedValue(TEanWizzard& w, const std::string& value, bool computed = true, int lengthIndex = 0) {
    // Which pages come up depends on the identifier, so each step looks at the page it is on. The
    // SSCC shows check digit, source and value; the batch only source and value. Four steps are
    // enough for the longest path, and a page outside these four ends the walk.
    for (int step = 0; step < 4; ++step) {
      switch (w.GetCurrentPage()) {
        case TEanWizzard::LengthPage: w.LengthsList()->Pick(lengthIndex); break;
        case TEanWizzard::CheckDigitPage:
          w.Radio(computed ? TEanWizzard::CheckComputedId : TEanWizzard::CheckTypedId)->Click();
          break;
        case TEanWizzard::SourcePage: w.Radio(TEanWizzard::FixedValueId)->Click(); break;
        case TEanWizzard::ValuePage:
          // Retype presses Next itself, hence the return before the click at the end of the loop.
          Retype(w, value);
          return;
        default: return;
      }
      w.NextClicked();
    }
  }
  // Types the value anew on the value page and goes on.
  static void Retype(TEanWizzard& w, const std::string& value) {
    w.ValueEdit()->SetText(value);
    w.NextClicked();
  }
  static void Prompted(TEanWizzard& w, const std::string& prompt) {
    // The check-digit page is passed with whatever choice it opens on. A length page is not
    // handled, so this suits identifiers without UseLength.
    if (w.GetCurrentPage() == TEanWizzard::CheckDigitPage) w.NextClicked();
    w.Radio(TEanWizzard::PromptedId)->Click();
    w.NextClicked();
    w.PromptEdit()->SetText(prompt);
    w.NextClicked();
  }
  // Adds a row from page 0.
  static void AddFixed(TEanWizzard& w, int id, const std::string& value) {
    w.AddRow();
    Choose(w, id);
    FixedValue(w, value);
  }
  // Gives the order of the rows in the data. Entries gives what the list box shows; tests that
  // compare both make sure the two do not drift apart.
  std::vector<int> RowIds() const {
    std::vector<int> ids;
    for (std::size_t i = 0; i < data->RowCount(); ++i) ids.push_back(data->Row(i)->AppID);
    return ids;
  }
  static std::vector<std::string> Entries(const TEanWizzard& w) {
    std::vector<std::string> out;
    for (int i = 0; i < w.RowsList()->GetCount(); ++i) out.push_back(w.RowsList()->GetString(i));
    return out;
  }
  std::vector<int> ShownIds() const {
    std::vector<int> ids;
    for (const ShownError& e : shown) ids.push_back(e.id);
    return ids;
  }

  std::shared_ptr<kadro::platform::ResourceModule> english_;
  std::unique_ptr<TModule> module_;
  std::unique_ptr<TApplication> app_;
  // The label is declared before the data, so even without TearDown the data would be destroyed
  // first.
  std::unique_ptr<TLabel> label;
  std::unique_ptr<TEanWizData> data;
  TEanWizzardXfer record;
  std::vector<ShownError> shown;
  int answer = 1;
};

// The move buttons show where they move the row: the up button's arrow has its point at the top,
// the down button's at the bottom.
TEST_F(EanWizardTest, TheMoveButtonsShowArrowsThatPointTheirWay) {
  std::vector<std::pair<int, unsigned>> glyphs;
  Run([&](TEanWizzard& w) {
    // The buttons exist only while the wizard is open, so the script takes just their glyph
    // numbers and the pictures are loaded after the run.
    for (int id : {TEanWizzard::UpId, TEanWizzard::DownId})
      glyphs.emplace_back(id, dynamic_cast<TGlyphButtonXP&>(*w.ChildWithId(id)).GetGlyphId());
    return IDCANCEL;
  });
  ASSERT_EQ(glyphs.size(), 2u);
  for (const auto& [id, glyph] : glyphs) {
    const auto picture = module_->LoadBitmap(glyph);
    ASSERT_TRUE(picture) << glyph;
    // Ink per row, from the top: the point is the narrowest end of the arrow.
    std::vector<int> ink;
    for (int y = 0; y < picture->Height(); ++y) {
      int n = 0;
      // The comparison counts as 1 for a black pixel, so n is the number of black pixels in this
      // line.
      for (int x = 0; x < picture->Width(); ++x) n += picture->GetPixel(x, y) == RGB(0, 0, 0);
      // Empty lines above and below the arrow are left out; otherwise front and back would both be
      // 0 and say nothing about the direction.
      if (n > 0) ink.push_back(n);
    }
    ASSERT_GE(ink.size(), 2u) << glyph;
    if (id == TEanWizzard::UpId) {
      EXPECT_LT(ink.front(), ink.back()) << "up";
    } else {
      EXPECT_GT(ink.front(), ink.back()) << "down";
    }
  }
}

// Shown as one dialog, a row is still composed page by page: while it is open Back and Next
// lead through its pages and the category list waits; once it is in the list they go again.
TEST_F(EanWizardTest, InDialogModeTheRowButtonsWalkTheRowsPagesWithBackAndNext) {
  DeskTop.WizardUsage &= ~TEanWizzard::ShowModeBit;
  struct Seen {
    bool nextShown, nextEnabled, listEnabled;
  };
  // Five looks are taken: the new row, the row with its identifier picked, the finished row in the
  // list, the second row open, and the list again after Back.
  std::vector<Seen> seen;
  const int result = Run([&](TEanWizzard& w) {
    auto look = [&] {
      seen.push_back({w.NextButton()->IsWindowVisible(), w.NextButton()->IsWindowEnabled(),
                      w.CategoryList()->IsWindowEnabled()});
    };
    EXPECT_TRUE(w.IsDialogMode());
    // No row yet: the wizard opens on the identifiers with a new row.
    EXPECT_EQ(w.GetCurrentPage(), TEanWizzard::AppIdPage);
    look();
    TListBox* list = w.AppIdsList();
    for (int i = 0; i < list->GetCount(); ++i)
      if (static_cast<int>(list->GetItemData(i)) == kBatch) list->Pick(i);
    look();
    w.NextButton()->Click();
    w.Radio(TEanWizzard::FixedValueId)->Click();
    w.NextButton()->Click();
    w.ValueEdit()->SetText("LOT7");
    w.NextButton()->Click();
    EXPECT_EQ(w.GetCurrentPage(), TEanWizzard::RowsPage);
    look();
    // The row buttons open the next one.
    dynamic_cast<TButton*>(w.ChildWithId(TEanWizzard::AddId))->Click();
    EXPECT_EQ(w.GetCurrentPage(), TEanWizzard::AppIdPage);
    look();
    // Back on the identifier page drops the open row, which is why only the batch is left in the
    // data at the end.
    w.BackButton()->Click();
    EXPECT_EQ(w.GetCurrentPage(), TEanWizzard::RowsPage);
    look();
    // The answer is the Finish button itself, so the wizard closes through its normal finish and
    // not through a call from the script.
    return static_cast<int>(TWizzard::FinishId);
  });
  EXPECT_EQ(result, TEanWizzard::FinishedResult);
  EXPECT_EQ(RowIds(), std::vector<int>{kBatch});
  ASSERT_EQ(seen.size(), 5u);
  // A new row starts on the first identifier, so Next is open at once.
  const Seen expected[] = {{true, true, false}, {true, true, false}, {false, false, true},
                           {true, true, false}, {false, false, true}};
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].nextShown, expected[i].nextShown);
    EXPECT_EQ(seen[i].nextEnabled, expected[i].nextEnabled);
    EXPECT_EQ(seen[i].listEnabled, expected[i].listEnabled);
  }
}

TEST_F(EanWizardTest, FixedValuesMustHaveTheIdentifiersLength) {
  const struct {
    int id;
    // Only the SSCC cases reach a check-digit page; for the batch and the length choice the flag
    // has no effect.
    bool computed;
    int lengthIndex;  // for an identifier with a length choice
    std::string value;
    bool accepted;
  } cases[] = {
      {kSscc, true, 0, "12345678901234567", true},     // the check digit is computed: 17
      {kSscc, true, 0, "123456789012345678", false},
      {kSscc, false, 0, "123456789012345678", true},   // typed: 18
      {kSscc, false, 0, "12345678901234567", false},
      {kBatch, true, 0, "A", true},
      {kBatch, true, 0, "ABCDEFGHIJKLMNOPQRST", true},
      {kBatch, true, 0, "", false},
      {kChoice, true, 2, "12345", true},                // length 5
      {kChoice, true, 2, "1234", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value + " for " + std::to_string(c.id));
    shown.clear();
    // The wizard opens on the identifiers only if there is no row yet. With the row of the case
    // before still in the data, Choose would meet the list of rows instead.
    data = std::make_unique<TEanWizData>(label.get());
    int pageAfter = -1;
    Run([&](TEanWizzard& w) {
      Choose(w, c.id);
      FixedValue(w, c.value, c.computed, c.lengthIndex);
      pageAfter = w.GetCurrentPage();
      return IDCANCEL;
    });
    if (c.accepted) {
      EXPECT_EQ(pageAfter, TEanWizzard::RowsPage);
      EXPECT_TRUE(shown.empty());
    } else {
      EXPECT_EQ(pageAfter, TEanWizzard::ValuePage);
      // A refused value leaves the wizard on the value page with error 1210, whose first entry is
      // the detail 1208.
      ASSERT_EQ(ShownIds(), std::vector<int>{1210});
      ASSERT_FALSE(shown[0].entries.empty());
      EXPECT_EQ(shown[0].entries[0].first, 1208);
    }
  }
}

TEST_F(EanWizardTest, AnEmptyVariableLengthValueNamesItsLimitAsAMaximum) {
  Run([&](TEanWizzard& w) {
    Choose(w, kBatch);
    FixedValue(w, "");
    return IDCANCEL;
  });
  ASSERT_EQ(ShownIds(), std::vector<int>{1210});
  // The batch has no FixedLength flag, so its 20 is announced with the words for an upper limit.
  EXPECT_EQ(shown[0].entries.at(0).second, "MaxLen=up to\r\nLength=20\r\nCharacters=characters");
}

TEST_F(EanWizardTest, AGroupIsEnteredMemberByMemberAndItsLengthsMustAddUp) {
  std::vector<std::string> entries;
  Run([&](TEanWizzard& w) {
    Choose(w, kSscc + TAppID::GroupCopyOffset);
    EXPECT_EQ(w.CurrentRow()->AppID, kSsccExt);
    FixedValue(w, "1");
    // The wizard went straight on to the second member.
    EXPECT_EQ(w.CurrentRow()->AppID, kSsccCompany);
    FixedValue(w, "1234567");
    EXPECT_EQ(w.CurrentRow()->AppID, kSsccSerial);
    FixedValue(w, "12345678");  // one short of 17
    EXPECT_EQ(w.GetCurrentPage(), TEanWizzard::ValuePage);
    Retype(w, "123456789");
    EXPECT_EQ(w.GetCurrentPage(), TEanWizzard::RowsPage);
    // The head is held only while the group is being entered; after the last member the wizard
    // lets go of it.
    EXPECT_EQ(w.GroupHead(), nullptr);
    entries = Entries(w);
    return IDCANCEL;
  });
  ASSERT_EQ(ShownIds(), std::vector<int>{1327});
  ASSERT_EQ(shown[0].entries.size(), 1u);
  EXPECT_EQ(shown[0].entries[0].first, 1329);
  EXPECT_EQ(shown[0].entries[0].second, "Length=7\r\nCurrentLength=9");
  EXPECT_EQ(RowIds(), (std::vector<int>{kSsccExt, kSsccCompany, kSsccSerial}));
  EXPECT_EQ(entries, (std::vector<std::string>{"Extension", "Company", "Serial reference"}));
  // One identifier for the whole group in the readable text.
  EXPECT_EQ(data->HumanText, "(00)11234567123456789");
  // The data text is the bare values one after another: 1, 1234567 and 123456789 make 17 digits,
  // without identifier, brackets or check digit.
  EXPECT_EQ(data->DataText, "11234567123456789");
}

TEST_F(EanWizardTest, RemovingAGroupMemberRemovesTheGroup) {
  // Error 6505 comes up before the group is removed, and the answer 4 lets the removal go ahead.
  answer = 4;
  std::vector<std::string> entries;
  Run([&](TEanWizzard& w) {
    Choose(w, kGtin);
    FixedValue(w, "1234567890123");
    // This call enters only the first member. The wizard then opens the next member by itself, so
    // the two values that follow need no AddRow.
    AddFixed(w, kSscc + TAppID::GroupCopyOffset, "1");
    FixedValue(w, "1234567");
    FixedValue(w, "123456789");
    AddFixed(w, kBatch, "B1");
    // The entries are GTIN, the three members at 1 to 3, and the batch at 4. Entry 2 is the middle
    // member, so its neighbours on both sides have to go with it.
    w.RowsList()->Pick(2);
    w.RemoveRow();
    entries = Entries(w);
    return IDCANCEL;
  });
  EXPECT_EQ(ShownIds(), std::vector<int>{6505});
  EXPECT_EQ(RowIds(), (std::vector<int>{kGtin, kBatch}));
  EXPECT_EQ(entries, (std::vector<std::string>{"GTIN", "Batch"}));
  EXPECT_EQ(data->HumanText, "(01)1234567890123(10)B1");
}

TEST_F(EanWizardTest, ARowNeverLandsInsideAGroupAndAGroupMovesWhole) {
  answer = 4;
  // Each case starts from the batch at 0, the members at 1 to 3 and the GTIN at 4. The last field
  // is where the picked row must be selected afterwards: G2 moved up goes from 2 to 1, as the
  // whole group moves from 1 to 3 up to 0 to 2.
  const struct {
    int select;
    bool up;
    std::vector<int> order;
    int selected;
  } cases[] = {
      {4, true, {kBatch, kGtin, kSsccExt, kSsccCompany, kSsccSerial}, 1},   // B up jumps the group
      {2, true, {kSsccExt, kSsccCompany, kSsccSerial, kBatch, kGtin}, 1},   // G2 up moves the group
      {0, false, {kSsccExt, kSsccCompany, kSsccSerial, kBatch, kGtin}, 3},  // A down jumps the group
      {3, false, {kBatch, kGtin, kSsccExt, kSsccCompany, kSsccSerial}, 4},  // G3 down moves the group
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.select);
    data = std::make_unique<TEanWizData>(label.get());
    std::vector<int> listed;
    int selected = -1;
    Run([&](TEanWizzard& w) {
      Choose(w, kBatch);
      FixedValue(w, "A");
      AddFixed(w, kSscc + TAppID::GroupCopyOffset, "1");
      FixedValue(w, "1234567");
      FixedValue(w, "123456789");
      AddFixed(w, kGtin, "1234567890123");
      w.RowsList()->Pick(c.select);
      c.up ? w.MoveRowUp() : w.MoveRowDown();
      // RowOfEntry leads from the list entry to its row, so this is the order as the list sees it,
      // to be compared with the order in the data.
      for (int i = 0; i < w.RowsList()->GetCount(); ++i) listed.push_back(w.RowOfEntry(i)->AppID);
      selected = w.RowsList()->GetSelIndex();
      return IDCANCEL;
    });
    EXPECT_EQ(RowIds(), c.order);
    EXPECT_EQ(listed, c.order);
    EXPECT_EQ(selected, c.selected);
  }
}

TEST_F(EanWizardTest, TheSampleFollowsBracketsAndShowsPlaceholdersForAskedValues) {
  std::string sample;
  Run([&](TEanWizzard& w) {
    Choose(w, kShortSerial);
    Prompted(w, "Serial?");
    AddFixed(w, kWeight, "001250");
    w.OpenBracketEdit()->SetText("");
    w.CloseBracketEdit()->SetText("");
    w.BracketsChanged();
    sample = w.SampleEdit()->GetText();
    return IDCANCEL;
  });
  // The weight carries its decimal places after the identifier.
  EXPECT_EQ(data->HumanText, "2199999" "3100001250");
  // Five nines stand for the serial that is asked for later, as many as its MaxLen. The data text
  // has neither the identifiers nor the 0 for the decimal places, which belongs to the identifier
  // 3100.
  EXPECT_EQ(data->DataText, "99999001250");
  EXPECT_EQ(sample, data->HumanText);
  // An empty bracket edit is kept as the character 0, and the texts then run on without brackets.
  EXPECT_EQ(data->OpenBracket, 0);
  ASSERT_EQ(data->RowCount(), 2u);
  const TPromptVar* asked = data->Row(0)->Variable;
  EXPECT_EQ(asked->DefaultType, 0);
  EXPECT_EQ(asked->Prompt, "Serial?");
  EXPECT_EQ(asked->FormatID, 1);
}

TEST_F(EanWizardTest, BackAndCancelLeaveTheWizardOrOnlyTheOpenRow) {
  // Cancel on the very first row closes; with rows present it only backs out of the row.
  EXPECT_EQ(Run([&](TEanWizzard& w) {
              w.CancelPressed();
              return IDCANCEL;
            }),
            TEanWizzard::CancelledResult);
  EXPECT_EQ(data->RowCount(), 0u);
  bool stayed = false;
  EXPECT_EQ(Run([&](TEanWizzard& w) {
              Choose(w, kBatch);
              FixedValue(w, "X");
              w.AddRow();
              Choose(w, kGtin);
              w.CancelPressed();
              // The state has to be read here, while the wizard is still open; after Run there is
              // no window to ask.
              stayed = w.IsWindow() && !w.IsAdding() && w.GetCurrentPage() == TEanWizzard::RowsPage;
              w.PrevClicked();  // Back on page 0
              return IDCANCEL;
            }),
            TEanWizzard::BackedOutResult);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(RowIds(), std::vector<int>{kBatch});
  // The discarded row took its variable with it.
  EXPECT_EQ(data->WorkVars.Size(), 1u);
}

TEST_F(EanWizardTest, FinishOffersToMoveAVariableLengthIdentifierToTheEnd) {
  for (const int box : {IDYES, IDNO, IDCANCEL}) {
    SCOPED_TRACE(box);
    data = std::make_unique<TEanWizData>(label.get());
    std::vector<std::string> asked;
    SetMessageBoxResponder([&](const TMessageBoxInfo& b) {
      asked.push_back(b.caption);
      return box;
    });
    const int result = Run([&](TEanWizzard& w) {
      Choose(w, kGtin);
      FixedValue(w, "1234567890123");
      AddFixed(w, kBatch, "LOT7");
      // The batch of variable length now stands between two identifiers of fixed length, which is
      // the order Finish asks about.
      AddFixed(w, kSscc, "12345678901234567");
      w.FinishClicked();
      return IDCANCEL;
    });
    EXPECT_EQ(asked.size(), 1u);
    // Cancel on the question keeps the order and does not finish. No finishes too, but with the
    // batch left in the middle; only Yes moves it behind the SSCC.
    if (box == IDCANCEL) {
      EXPECT_EQ(result, TEanWizzard::CancelledResult);
      EXPECT_EQ(RowIds(), (std::vector<int>{kGtin, kBatch, kSscc}));
    } else {
      EXPECT_EQ(result, TEanWizzard::FinishedResult);
      EXPECT_EQ(RowIds(), box == IDYES ? (std::vector<int>{kGtin, kSscc, kBatch})
                                       : (std::vector<int>{kGtin, kBatch, kSscc}));
    }
  }
}

TEST_F(EanWizardTest, AnSsccBarcodeStartsOnItsGroupAndInsistsOnIt) {
  data->SsccRequired = true;
  int page = -1, rowAi = 0;
  Run([&](TEanWizzard& w) {
    page = w.GetCurrentPage();
    rowAi = w.CurrentRow()->AppID;
    return IDCANCEL;
  });
  // Straight past the choice to the first member's check-digit or value page.
  EXPECT_EQ(page, TEanWizzard::SourcePage);
  EXPECT_EQ(rowAi, kSsccExt);

  // Without the SSCC Finish refuses.
  data = std::make_unique<TEanWizData>(label.get());
  // The row is built by hand so that the wizard opens with data that never went through its pages.
  // The constructor gives the row its Variable in WorkVars, so the value can be set directly.
  auto row = std::make_unique<TAppIDData>(label.get(), &data->WorkVars, true);
  row->AppID = kBatch;
  row->Variable->DefaultValue = "X";
  data->AddRow(std::move(row));
  data->SsccRequired = true;
  const int result = Run([&](TEanWizzard& w) {
    w.FinishClicked();
    return IDCANCEL;
  });
  // The result is the script's own answer, so Finish did not close the wizard.
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(ShownIds(), std::vector<int>{1222});
}

TEST_F(EanWizardTest, FinishWhileAGroupIsOpenIsRefused) {
  int result = Run([&](TEanWizzard& w) {
    Choose(w, kSscc + TAppID::GroupCopyOffset);
    // Only the first of three members is entered, so the group is still open when Finish is
    // pressed.
    FixedValue(w, "1");
    w.FinishClicked();
    return IDCANCEL;
  });
  EXPECT_EQ(ShownIds(), std::vector<int>{1223});
  EXPECT_NE(result, TEanWizzard::FinishedResult);
}

// Runs without the fixture: the limit is kept by the data alone, and AddRow reports a refusal by
// its result.
TEST(EanWizDataTest, TheDataTakesNoMoreRowsThanTheFunction) {
  TLabel label(false);
  TEanWizData data(&label);
  for (std::size_t i = 0; i < TEanWizData::MaxRows; ++i)
    ASSERT_TRUE(data.AddRow(std::make_unique<TAppIDData>(&label, &data.WorkVars, true)));
  EXPECT_FALSE(data.AddRow(std::make_unique<TAppIDData>(&label, &data.WorkVars, true)));
  EXPECT_EQ(data.RowCount(), TEanWizData::MaxRows);
  // The refused row took its variable away again.
  EXPECT_EQ(data.WorkVars.Size(), TEanWizData::MaxRows);
}

}  // namespace
