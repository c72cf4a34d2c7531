/*
 * Tests which entries the advanced export dialog lists, which one it reports back and how it
 * closes. Run installs a responder, hands the entries to the dialog and executes it; the responder
 * copies the rows and their item data before the test's callback acts as the user. Result and
 * selection are read after Execute. The selection is an index into the entries handed in, which
 * differs from the row number once an empty entry is left out.
 */
#include "labelsetup/TAdvancedExport.h"

#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TModule.h"
#include "tests/support/KadroFixture.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

class TAdvancedExportTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    app_ = std::make_unique<TApplication>("test");
    module_ = TModule::LoadLanguageModule("RESENG.DLL");
  }
  void TearDown() override {
    SetDialogResponder(nullptr);
    app_.reset();
    KadroTest::TearDown();
  }
  static std::vector<TAdvancedExport::Choice> Choices(const std::vector<const char*>& texts) {
    std::vector<TAdvancedExport::Choice> out(texts.size());
    // The vector starts its arrays zeroed and the copy stops one byte short, so each entry ends in
    // a zero even if its text is too long.
    for (size_t i = 0; i < texts.size(); ++i) std::strncpy(out[i].data(), texts[i], out[i].size() - 1);
    return out;
  }
  struct Outcome {
    int result = 0, selection = -1;
    std::vector<std::string> rows;
    std::vector<uint32_t> data;
  };
  Outcome Run(const std::vector<const char*>& texts, const std::function<int(TAdvancedExport&)>& act) {
    Outcome out;
    SetDialogResponder([&](TWindow& w) {
      auto& d = dynamic_cast<TAdvancedExport&>(w);
      for (int i = 0; i < d.ChoiceList()->GetCount(); ++i) {
        out.rows.push_back(d.ChoiceList()->GetString(i));
        out.data.push_back(d.ChoiceList()->GetItemData(i));
      }
      return act(d);
    });
    TAdvancedExport dialog(nullptr, TAdvancedExport::Template, module_.get());
    // Kept in a local so that the entries outlive Execute.
    const auto choices = Choices(texts);
    dialog.SetChoices(choices.data(), static_cast<int>(choices.size()));
    out.result = dialog.Execute();
    out.selection = dialog.GetSelection();
    return out;
  }
  std::unique_ptr<TApplication> app_;
  std::unique_ptr<TModule> module_;
};

TEST_F(TAdvancedExportTest, EmptyEntriesStayOutAndTheRowsCarryTheirEntryIndex) {
  const Outcome out = Run({"Flash", "", "RAM"}, [](TAdvancedExport& d) {
    d.ChoiceList()->Pick(1);
    return IDOK;
  });
  EXPECT_EQ(out.rows, (std::vector<std::string>{"Flash", "RAM"}));
  EXPECT_EQ(out.data, (std::vector<uint32_t>{0, 2}));
  EXPECT_EQ(out.result, IDOK);
  // Row 1 is "RAM", whose item data is 2 because the empty entry still counts. The shared record
  // below keeps the row number, 1.
  EXPECT_EQ(out.selection, 2);
  EXPECT_EQ(AdvancedExportXfer().GetSelIndex(), 1) << "the shared record gets the list on closing";
}

TEST_F(TAdvancedExportTest, OkWithoutASelectedRowKeepsTheDialogOpenWithTheFocusOnTheList) {
  bool open = false, focused = false;
  const Outcome out = Run({"Flash", "RAM"}, [&](TAdvancedExport& d) {
    // -1 takes the selection away, leaving OK nothing to choose.
    d.ChoiceList()->SetSelIndex(-1);
    d.SendMessage(WM_COMMAND, IDOK, 0);
    open = d.IsWindow();
    focused = TWindow::GetFocus() == d.ChoiceList();
    return IDCANCEL;
  });
  EXPECT_TRUE(open);
  EXPECT_TRUE(focused);
  EXPECT_EQ(out.result, IDCANCEL);
  EXPECT_EQ(out.selection, 0);
}

TEST_F(TAdvancedExportTest, OnlyTheFirstEightChoicesReachTheList) {
  const Outcome out = Run({"a", "b", "c", "d", "e", "f", "g", "h", "i"}, [](TAdvancedExport& d) {
    // A double click chooses, as OK does.
    d.ChoiceList()->Pick(7);
    // Imitates the notification a list box sends its parent: control id in the low word, event in
    // the high word, list handle in the last parameter.
    d.SendMessage(WM_COMMAND, MAKELONG(TAdvancedExport::ChoiceListId, LBN_DBLCLK),
                  static_cast<LPARAM>(d.ChoiceList()->GetHandle()));
    EXPECT_FALSE(d.IsWindow());
    // The double click has already closed the dialog, so this answer has no effect and the result
    // stays IDOK.
    return IDCANCEL;
  });
  EXPECT_EQ(out.rows.size(), 8u);
  EXPECT_EQ(out.rows.back(), "h");
  EXPECT_EQ(out.result, IDOK);
  EXPECT_EQ(out.selection, 7);
}

TEST_F(TAdvancedExportTest, AnEntryFilledToItsLastByteIsCutThere) {
  TAdvancedExport::Choice full;
  // Leaves no terminating zero in the entry. Choices would always keep one, so this test sets up
  // the dialog itself instead of calling Run.
  full.fill('x');
  const Outcome out = [&] {
    Outcome o;
    SetDialogResponder([&](TWindow& w) {
      auto& d = dynamic_cast<TAdvancedExport&>(w);
      o.rows.push_back(d.ChoiceList()->GetString(0));
      return IDCANCEL;
    });
    TAdvancedExport dialog(nullptr, TAdvancedExport::Template, module_.get());
    dialog.SetChoices(&full, 1);
    dialog.Execute();
    return o;
  }();
  ASSERT_EQ(out.rows.size(), 1u);
  EXPECT_EQ(out.rows[0], std::string(64, 'x'));
}

}  // namespace
