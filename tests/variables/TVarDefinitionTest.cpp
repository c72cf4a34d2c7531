/*
 * Moves a variable's definition into a TVarDefinitionXfer record with GetDefinition and back with
 * SetDefinition. The record holds several choices as combo lists, which are read and set here by
 * item data. One test carries a definition over to a second variable; the other alters the record
 * first and checks what SetDefinition derives or drops.
 */
#include <gtest/gtest.h>

#include "tests/variables/VarTestSupport.h"
#include "variables/TVarDefinitionXfer.h"

namespace {

using vartest::AsLabel;

class VarDefinitionTest : public vartest::VariablesTest {
 protected:
  // Returns the data of the selected entry, not its index; -999 marks that nothing is selected.
  static int Selected(const TComboBoxData& list) {
    return list.SelIndex < 0 ? -999 : static_cast<int>(list.ItemDatas[static_cast<size_t>(list.SelIndex)]);
  }
  // Data that no entry carries leaves the selection as it was.
  static void SelectData(TComboBoxData& list, uint32_t data) {
    for (size_t i = 0; i < list.ItemDatas.size(); ++i)
      if (list.ItemDatas[i] == data) list.Select(static_cast<int>(i));
  }
};

TEST_F(VarDefinitionTest, RecordRoundTripKeepsTheDefinition) {
  TVar* v = AddVar(1, VarPrompted);
  v->LongName = "Batch";
  v->Description = "batch number";
  v->SetFormatID(1);
  v->Length = 6;
  v->Justification = 2;
  v->PadCharacter = '0';
  v->Prefix = TKadroContents(std::string("B\x1b"));
  v->VarIncrement.IncrementType = 2;
  v->VarIncrement.StepInt = 4;
  v->Count = 3;
  v->RollOver = true;
  v->DateRolloverType = 7;
  v->WeekRoloverType = 3;
  TVarDefinitionXfer x;
  v->GetDefinition(x);
  EXPECT_STREQ(x.Name, "Batch");
  EXPECT_EQ(x.Width, 6);
  EXPECT_EQ(Selected(x.KindList), VarPrompted);
  EXPECT_EQ(Selected(x.FormatChoiceList), 1);
  EXPECT_EQ(Selected(x.JustificationList), 2);
  // The record spells the escape character out as text, and SetDefinition turns it back into 0x1B.
  EXPECT_EQ(x.Prefix, "B<ESC>");
  // IncrementType 2 reads as counting down, with StepInt in Step1.
  EXPECT_TRUE(x.PlainPage.Down);
  EXPECT_EQ(x.PlainPage.Step1, 4);
  EXPECT_EQ(x.DateRolloverList.Strings.size(), 9u);
  EXPECT_EQ(x.WeekdayList.SelIndex, 3);
  EXPECT_EQ(x.FixedChoice, -1);

  TVar back(AsLabel(label_), 2);
  EXPECT_EQ(back.SetDefinition(x), 3);
  EXPECT_EQ(back.LongName, "Batch");
  EXPECT_EQ(back.InputType, VarPrompted);
  ASSERT_NE(back.Format, nullptr);
  EXPECT_EQ(back.FormatID, 1);
  EXPECT_EQ(back.Length, 6);
  EXPECT_EQ(back.Justification, 2);
  EXPECT_EQ(back.PadCharacter, '0');
  EXPECT_EQ(back.Prefix.Narrow(), "B\x1b");
  EXPECT_EQ(back.VarIncrement.IncrementType, 2);
  EXPECT_EQ(back.VarIncrement.StepInt, 4);
  EXPECT_EQ(back.Count, 3);
  EXPECT_TRUE(back.RollOver);
  EXPECT_EQ(back.DateRolloverType, 7);
}

TEST_F(VarDefinitionTest, WriteBackRules) {
  TVar* v = AddVar(1, VarPlain);
  TVarDefinitionXfer x;
  v->GetDefinition(x);
  // A plain variable has no entry of its own: the first (prompted) is chosen and written back.
  EXPECT_EQ(Selected(x.KindList), VarPrompted);
  x.MultiLine = 1;
  x.Width = 20;
  x.Lines = 3;
  x.RollOver = 1;
  // Both pages ask to count up, but the date format chosen below makes SetDefinition follow the
  // date page, so its Step1 of 2 ends up in StepDay.
  x.PlainPage = {};
  x.PlainPage.Up = 1;
  x.DatePage = {};
  x.DatePage.Up = 1;
  x.DatePage.Step1 = 2;
  x.DatePage.Count = 1;
  SelectData(x.FormatChoiceList, 6);
  v->SetDefinition(x);
  EXPECT_EQ(v->InputType, VarPrompted);
  // With several lines Width is not taken over as it stands: 3 lines of 20 make 60, and Length
  // comes out four higher.
  EXPECT_EQ(v->Length, 64);
  EXPECT_EQ(v->nLines, 3);
  EXPECT_EQ(v->VarIncrement.StepKind, 1);  // a date format counts in date steps
  EXPECT_EQ(v->VarIncrement.StepDay, 2);
  EXPECT_FALSE(v->RollOver);

  // The list choice makes a prompted variable with list pictures.
  TVarDefinitionXfer list;
  // This record starts from what the first write left, so the date format is still chosen until
  // entry 0 replaces it.
  v->GetDefinition(list);
  SelectData(list.KindList, 11);
  SelectData(list.FormatChoiceList, 0);
  v->SetDefinition(list);
  EXPECT_EQ(v->InputType, VarPrompted);
  EXPECT_EQ(v->InputPicture->Type, PictureList);
  EXPECT_EQ(v->OutputPicture->Type, PictureList);
}

}  // namespace
