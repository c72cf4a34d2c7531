/*
 * Checks how a variable holds more than its current value: in slots for the labels of a page, in a
 * queue of values waiting to be printed, and in snapshots. StoreValueAt puts the current value
 * with its counter, picture fields and image into a slot, and LoadValueAt brings a slot back as
 * the current state. The tests allocate slots or queue before filling them. The queue test also
 * sets the label's print run and page size, which the variable reads through the label link.
 */
#include <gtest/gtest.h>

#include "tests/variables/VarTestSupport.h"
#include "variables/TDatePicture.h"
#include "variables/TVar.h"
#include "variables/TVarValue.h"

namespace {

using vartest::AsLabel;
using vartest::VariablesTest;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class VarSlotsTest : public VariablesTest {};

TEST_F(VarSlotsTest, SlotsHoldOneValuePerLabelAndTheExtraOne) {
  TVar v(AsLabel(label_), 1);
  v.AllocateValues(4);
  ASSERT_EQ(v.ValueSlots.size(), 5u);
  for (int n = 0; n <= 4; ++n) {
    v.Value = TKadroContents("v" + std::to_string(n));
    v.CountCounter = 10 + n;
    v.StoreValueAt(n);
  }
  v.StoreValueAt(5);  // past the slots: ignored
  TKadroContents out;
  v.GetValueAt(4, out);
  EXPECT_EQ(out.Narrow(), "v4");
  // Loading brings the counter back along with the value: slot 2 was stored with 10 + 2.
  v.LoadValueAt(2);
  EXPECT_EQ(v.Value.Narrow(), "v2");
  EXPECT_EQ(v.CountCounter, 12);
  // out still holds "v4" from the read above, so the empty text shows that an index past the slots
  // clears it.
  v.GetValueAt(9, out);
  EXPECT_EQ(out.Narrow(), "");
}

TEST_F(VarSlotsTest, PrintTextOfASlotLeavesTheVariable) {
  TVar v(AsLabel(label_), 1);
  v.SetFormatID(1);
  v.HasMaxValue = true;
  v.MaxValue = TKadroContents("50");
  v.AllocateValues(2);
  v.Value = TKadroContents("7");
  v.StoreValueAt(0);
  v.Value = TKadroContents("70");
  v.StoreValueAt(1);
  // Set after both stores, so a slot's value or counter left behind by GetPrintTextAt would show
  // in the checks below.
  v.Value = TKadroContents("current");
  v.CountCounter = 9;
  TKadroContents out;
  // The limit is compared as a number: as text, "7" would sort after "50" and be refused like the
  // 70 in the next slot.
  EXPECT_EQ(v.GetPrintTextAt(0, out), 0);
  EXPECT_EQ(out.Narrow(), "7");
  EXPECT_EQ(v.GetPrintTextAt(1, out), 1021);
  EXPECT_EQ(v.Value.Narrow(), "current");
  EXPECT_EQ(v.CountCounter, 9);
}

TEST_F(VarSlotsTest, DatePicturesKeepTheirFieldsPerSlot) {
  TVar v(AsLabel(label_), 1);
  v.SetPictureType(PictureDate);
  v.InputPicture->Text = v.OutputPicture->Text = "DD.MM.YYYY";
  v.AllocateValues(1);
  // The cast holds because SetPictureType(PictureDate) above made the input picture a date
  // picture.
  auto* in = static_cast<TDatePicture*>(v.InputPicture.get());
  in->Day = 2, in->Month = 3, in->Year = 2024;
  v.StoreValueAt(1);
  in->Day = 9;
  in->Parsed = true;
  v.LoadValueAt(1);
  // Day was changed to 9 after the store, so the 2 comes from the slot; the load also leaves
  // Parsed cleared.
  EXPECT_EQ(in->Day, 2);
  EXPECT_FALSE(in->Parsed);
}

TEST_F(VarSlotsTest, TheQueue) {
  TVar* v = AddVar(1);
  label_.PrintRun = true;
  label_.LabelsPerPage = 4;
  v->AllocateQueue(4);
  v->QueueValue(TKadroContents("a"));
  // The flag works once: "b" overwrites "a" instead of joining it, and the flag is cleared.
  v->ReplaceLastQueued = true;
  v->QueueValue(TKadroContents("b"));
  EXPECT_EQ(v->QueueCount, 1);
  EXPECT_FALSE(v->ReplaceLastQueued);
  EXPECT_EQ(v->QueueValues[0].Narrow(), "b");
  for (const char* s : {"c", "d", "e", "f"}) v->QueueValue(TKadroContents(s));
  EXPECT_EQ(v->QueueCount, 4);  // a page full: the fifth is not kept
  EXPECT_EQ(v->QueueLifetimes[0], -1);

  v->InputType = VarGiven;
  v->AllocateValues(4);
  EXPECT_EQ(v->TakeQueuedValue(), 0);
  EXPECT_EQ(v->Value.Narrow(), "b");
  EXPECT_EQ(v->QueueCount, 3);
  EXPECT_EQ(v->Lifetime, -1);
  TKadroContents extra;
  v->GetValueAt(4, extra);
  EXPECT_EQ(extra.Narrow(), "b");  // the extra slot holds the value given from outside

  // A refused value stays at the head of the queue.
  v->SetFormatID(1);
  // Format 1 refuses the "c" now at the head. The error leaves both the count and the current
  // value alone.
  EXPECT_EQ(v->TakeQueuedValue(), 1023);
  EXPECT_EQ(v->QueueCount, 3);
  EXPECT_EQ(v->Value.Narrow(), "b");

  // Lifetimes: a given value without a queue cannot advance.
  TVar w(AsLabel(label_), 2);
  w.InputType = VarGiven;
  w.Lifetime = 1;
  EXPECT_EQ(w.AdvanceLabels(1, 1), 1142);
  w.AllocateQueue(4);
  // Set again so that the check does not depend on what the refused call left behind.
  w.Lifetime = 1;
  EXPECT_EQ(w.AdvanceLabels(2, 1), 0);
  EXPECT_EQ(w.Lifetime, 2);
}

TEST_F(VarSlotsTest, SnapshotsGiveBackSlotsAndPictures) {
  TVar v(AsLabel(label_), 1);
  v.SetPictureType(PictureDate);
  v.InputPicture->Text = "DD.MM.YY";
  v.OutputPicture->Text = "YYYY";
  v.AllocateValues(2);
  // Set before the loop, so each store puts the image into its slot too.
  v.Image = std::make_unique<TVarImage>(TVarImage{"logo.png", "PNG"});
  for (int n = 0; n <= 2; ++n) {
    v.Value = TKadroContents("s" + std::to_string(n));
    v.CountCounter = n * 2;
    v.StoreValueAt(n);
  }
  TVarValue snapshot;
  snapshot.TakeFrom(v);
  const TVarValue copy(snapshot);
  EXPECT_TRUE(copy == snapshot);

  // Eight slots and another picture type now stand in the variable, so the restore has to replace
  // both, not merely fill in values.
  v.AllocateValues(7);
  v.SetPictureType(PicturePlain);
  copy.RestoreTo(v);
  ASSERT_EQ(v.ValueSlots.size(), 3u);
  for (int n = 0; n <= 2; ++n) {
    EXPECT_EQ(v.ValueSlots[static_cast<size_t>(n)].Narrow(), "s" + std::to_string(n));
    // The tags are the counters at the time of each store: 0, 2 and 4.
    EXPECT_EQ(v.SlotTags[static_cast<size_t>(n)], n * 2);
    ASSERT_NE(v.SlotImages[static_cast<size_t>(n)], nullptr);
    EXPECT_EQ(v.SlotImages[static_cast<size_t>(n)]->Bytes, "PNG");
  }
  EXPECT_EQ(v.InputPicture->Type, PictureDate);
  EXPECT_EQ(v.InputPicture->Text, "DD.MM.YY");
  EXPECT_EQ(v.OutputPicture->Text, "YYYY");
  EXPECT_FALSE(TVarValue() == snapshot);
}

}  // namespace
