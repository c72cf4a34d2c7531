// The exchange with the quick-print dialog: what it is handed, what its answers do to the
// settings and to the prompted variables, unattended and with a user's choices; and whether
// every label of a run is the same.
#include "labelfile/kadroDocument.h"
#include "objects/TText.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TControl.h"
#include "tests/objects/ObjectTestSupport.h"
#include "variables/TPromptVar.h"
#include "variables/TVars.h"

#include <gtest/gtest.h>

namespace {

class PrintPrepTest : public LabelTest {
 protected:
  void SetUp() override {
    LabelTest::SetUp();
    label->Document = &doc;
    prompt = new TPromptVar(label.get(), 4);
    std::snprintf(prompt->Name, sizeof prompt->Name, "%s", "Batch");
    prompt->InputType = VarPrompted;
    prompt->Value = TKadroContents("A1");
    label->GetVars()->Add(prompt);
    prompts.Add(prompt);
  }
  void TearDown() override {
    SetDialogResponder(nullptr);
    prompts.Flush();
    label->Document = nullptr;
    LabelTest::TearDown();
  }
  static std::string Setting(const std::string& text, const std::string& key) {
    const size_t at = text.find(key + "=");
    if (at == std::string::npos) return "(none)";
    const size_t end = text.find_first_of("\r\n", at);
    return text.substr(at + key.size() + 1, end - at - key.size() - 1);
  }

  kadroDocument doc;
  TPromptVar* prompt = nullptr;
  TVars prompts{nullptr, false};
};

TEST_F(PrintPrepTest, UnattendedTheDialogPrintsAsRequested) {
  std::string settings = "Quantity=5\r\nnCopies=2\r\nPrintToFile=1\r\n";
  EXPECT_EQ(label->QuickPrintDialog(prompts, 1, &settings, false), 1);
  EXPECT_EQ(Setting(settings, "Quantity"), "5");
  EXPECT_EQ(Setting(settings, "nCopies"), "2");
  EXPECT_EQ(Setting(settings, "PrintToFile"), "1");
  EXPECT_EQ(prompt->InputType, VarGivenLocal) << "the value given for the run";
  EXPECT_EQ(prompt->LocalKind, VarPrompted);
  EXPECT_FALSE(label->InPrintDialog);
  // A second dialog keeps the kind saved the first time.
  EXPECT_EQ(label->QuickPrintDialog(prompts, 1, &settings, false), 1);
  EXPECT_EQ(prompt->LocalKind, VarPrompted);
}

TEST_F(PrintPrepTest, TheUsersChoicesComeBackInTheReply) {
  bool open = false;
  SetDialogResponder([&](TWindow& dialog) {
    open = label->InPrintDialog;
    static_cast<TEdit*>(dialog.ChildWithId(110))->SetText("12");
    static_cast<TCheckBox*>(dialog.ChildWithId(121))->Check();
    static_cast<TEdit*>(dialog.ChildWithId(200))->SetText("B7");
    return 101;  // simulate
  });
  std::string settings = "Quantity=5\r\nCloseAfterPrint=0\r\n";
  EXPECT_EQ(label->QuickPrintDialog(prompts, 1, &settings, false), 2);
  EXPECT_TRUE(open) << "raised while the dialog is open";
  EXPECT_EQ(Setting(settings, "Quantity"), "12");
  EXPECT_EQ(Setting(settings, "CloseAfterPrint"), "1");
  EXPECT_EQ(prompt->Value.Narrow(), "B7");
}

TEST_F(PrintPrepTest, ACancelledDialogChangesNothing) {
  SetDialogResponder([](TWindow& dialog) {
    static_cast<TEdit*>(dialog.ChildWithId(110))->SetText("99");
    return IDCANCEL;
  });
  std::string settings = "Quantity=5\r\n";
  EXPECT_EQ(label->QuickPrintDialog(prompts, 1, &settings, false), 0);
  EXPECT_EQ(settings, "Quantity=5\r\n");
  EXPECT_EQ(prompt->InputType, VarPrompted);
}

TEST_F(PrintPrepTest, WithoutALabelDocumentThereIsNoDialog) {
  label->Document = nullptr;
  bool asked = false;
  SetDialogResponder([&](TWindow&) {
    asked = true;
    return IDOK;
  });
  std::string settings = "Quantity=5\r\n";
  EXPECT_EQ(label->QuickPrintDialog(prompts, 1, &settings, false), 0);
  EXPECT_FALSE(asked);
  EXPECT_EQ(prompt->InputType, VarPrompted);
}

TEST_F(PrintPrepTest, AllLabelsIdenticalUnlessSomethingChangesPerLabel) {
  EXPECT_TRUE(label->AllLabelsIdentical()) << "a prompted value asked once";
  auto* t = Place(new TText(label.get(), label->NewObjectId(), 100, 100));
  t->LinkVariable(prompt, false);
  ASSERT_TRUE(prompt->IsUsed(false));
  prompt->PromptType = 1;  // asked again every few labels
  EXPECT_FALSE(label->AllLabelsIdentical());
  prompt->DefaultType = 2;  // but a fixed value never changes
  EXPECT_TRUE(label->AllLabelsIdentical());
  prompt->VarIncrement.IncrementType = 1;  // a counter the program keeps
  EXPECT_FALSE(label->AllLabelsIdentical());
}

}  // namespace
