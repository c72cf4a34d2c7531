#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "functions/TOperator.h"
#include "tests/variables/VarTestSupport.h"
#include "variables/TClockVar.h"
#include "variables/TPromptVar.h"
#include "variables/VarText.h"

namespace {

using vartest::AsLabel;

// A concatenation as the label's functions hold it: its output is its inputs' texts joined.
class JoinFunction : public TOperator {
 public:
  JoinFunction(TLabelCore* label, int id) : TOperator(label, id) { OperatorKind = OpConcatenation; }
  int Evaluate() override {
    std::string text;
    for (TVar* v : InVars) {
      TKadroContents part;
      v->GetPrintText(part, nullptr);
      text += part.Narrow();
    }
    for (TVar* out : OutVars) out->SetValue(TKadroContents(text));
    return 0;
  }
  bool IsPrinterComputable() const override { return printerComputable; }
  bool PrepareContents(TLabelCore* label, TObject*, TVar* variable, bool) override {
    prepared.push_back({label, variable});
    return true;
  }
  bool printerComputable = false;
  std::vector<std::pair<TLabelCore*, TVar*>> prepared;
};

class PrinterSideTest : public vartest::VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    VarLabelLink().Functions = [this](TLabelCore*) {
      std::vector<TVarFunction*> list;
      for (auto& f : functions_) list.push_back(f.get());
      return list;
    };
    VarLabelLink().UsePrinterSideVariables = [this](TLabelCore*) { return printerSide_; };
  }
  void TearDown() override {
    functions_.clear();  // they leave the consumer lists of their inputs
    VariablesTest::TearDown();
  }
  TPromptVar* Fixed(int id, const std::string& text) {
    auto* p = new TPromptVar(AsLabel(label_), id);
    p->DefaultType = 2;
    p->DefaultValue = p->Value = TKadroContents(text);
    p->Length = 200;
    label_.Vars.Add(p);
    return p;
  }
  TClockVar* PrinterClock(int id) {
    auto* c = new TClockVar(AsLabel(label_));
    c->ID = id;
    c->InputType = VarPrinterClock;
    c->SetPictureType(PictureDate);
    c->InputPicture->Text = c->OutputPicture->Text = "DD.MM.YY";
    label_.Vars.Add(c);
    return c;
  }
  TVar* Output(int id) {
    TVar* v = AddVar(id, VarFunctionOutput);
    v->Length = 200;
    return v;
  }
  JoinFunction* Join(int id, std::vector<TVar*> inputs, TVar* output) {
    functions_.push_back(std::make_unique<JoinFunction>(AsLabel(label_), id));
    JoinFunction* f = functions_.back().get();
    for (TVar* v : inputs) f->AddInput(v);
    f->AddOutput(output);
    return f;
  }

  std::vector<std::unique_ptr<JoinFunction>> functions_;
  bool printerSide_ = false;
};

TEST_F(PrinterSideTest, ConcatenationInputsThePrinterCanKeep) {
  TClockVar* clock = PrinterClock(1);
  TClockVar* clock2 = PrinterClock(2);
  TPromptVar* lot = Fixed(3, "LOT-");
  TPromptVar* counting = Fixed(4, "7");
  counting->VarIncrement.IncrementType = 1;
  TVar* out1 = Output(10);
  TVar* out2 = Output(11);
  TVar* out3 = Output(12);
  JoinFunction* good = Join(1, {lot, clock}, out1);
  JoinFunction* twoClocks = Join(2, {clock, clock2}, out2);
  JoinFunction* counted = Join(3, {clock, counting}, out3);
  struct Case {
    TOperator* f;
    bool ok;
    int count;
  } cases[] = {{good, true, 1}, {twoClocks, false, 2}, {counted, false, 1}, {nullptr, false, 0}};
  for (const Case& c : cases) {
    int count = 0;
    TVar* found = nullptr;
    EXPECT_EQ(TVar::CheckPrinterConcatInputs(c.f, count, found), c.ok) << (c.f ? c.f->ID : 0);
    EXPECT_EQ(count, c.count) << (c.f ? c.f->ID : 0);
  }
  // Through a concatenation that feeds another one.
  TVar* out4 = Output(13);
  JoinFunction* outer = Join(4, {out1, lot}, out4);
  int count = 0;
  TVar* found = nullptr;
  EXPECT_TRUE(TVar::CheckPrinterConcatInputs(outer, count, found));
  EXPECT_EQ(found, clock);
  EXPECT_TRUE(out4->IsFixedValueChain() == false);  // the clock is no fixed value
  EXPECT_TRUE(lot->IsFixedPromptVar());
  EXPECT_FALSE(counting->IsFixedPromptVar());
  EXPECT_FALSE(clock->IsPrinterClockChainValid());  // one of its concatenations has two clocks
}

// A clock the printer keeps may feed only joins the printer makes itself: every input one it
// keeps and the join drawn by the printer.
TEST_F(PrinterSideTest, APrinterClockFeedsOnlyJoinsThePrinterMakes) {
  TPromptVar* lot = Fixed(1, "LOT-");
  TPromptVar* counting = Fixed(2, "7");
  counting->VarIncrement.IncrementType = 1;
  struct Case {
    const char* what;
    bool withCounter, computable, joined, expected;
  } cases[] = {
      {"no join", false, true, false, true},
      {"fixed text and the clock, drawn by the printer", false, true, true, true},
      {"fixed text and the clock, drawn by the program", false, false, true, false},
      {"a counter beside the clock", true, true, true, false},
  };
  int id = 10;
  for (const Case& c : cases) {
    TClockVar* clock = PrinterClock(id++);
    if (c.joined) Join(id, {c.withCounter ? static_cast<TVar*>(counting) : lot, clock}, Output(id + 100))->printerComputable = c.computable;
    ++id;
    EXPECT_EQ(clock->CanPrinterClockFeedConcats(), c.expected) << c.what;
    EXPECT_EQ(clock->IsPrinterClockChainValid(), c.expected || !c.computable) << c.what;
  }
  // A clock of the program is no printer clock at all.
  TClockVar* program = PrinterClock(99);
  program->InputType = VarClock;
  EXPECT_FALSE(program->IsPrinterClockChainValid());
}

TEST_F(PrinterSideTest, PromptSourceThroughSingleInputConcatenations) {
  auto* p = new TPromptVar(AsLabel(label_), 4);
  label_.Vars.Add(p);
  TVar* a = Output(20);
  TVar* b = Output(21);
  Join(1, {p}, a);
  Join(2, {a}, b);
  EXPECT_EQ(b->GetPromptSourceID(), 4);
  EXPECT_EQ(p->GetPromptSourceID(), 4);
  TVar* other = Fixed(5, "x");
  TVar* c = Output(22);
  Join(3, {a, other}, c);
  EXPECT_EQ(c->GetPromptSourceID(), -1);
  EXPECT_EQ(AddVar(30)->GetPromptSourceID(), -1);
  // Fixed values all the way down make a fixed chain.
  TVar* d = Output(23);
  Join(4, {other, Fixed(6, "y")}, d);
  EXPECT_TRUE(d->IsFixedValueChain());
}

TEST_F(PrinterSideTest, ANotifiedVariableReachesEveryFunctionOfTheLabel) {
  TVar* v = Fixed(1, "x");
  JoinFunction* feeds = Join(1, {v}, Output(10));
  JoinFunction* other = Join(2, {Fixed(2, "y")}, Output(11));
  int first = 7, second = 8;
  v->NotifyFunctions(AsLabel(label_), nullptr, first, second);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  for (JoinFunction* f : {feeds, other}) {
    ASSERT_EQ(f->prepared.size(), 1u);
    EXPECT_EQ(f->prepared[0].second, v);
  }
  // Without a label there is nobody to tell.
  v->NotifyFunctions(nullptr, nullptr, first, second);
  EXPECT_EQ(feeds->prepared.size(), 1u);
}

// The printer puts at most 31 characters before or after its clock.
TEST_F(PrinterSideTest, ChainTextAroundThePrinterClockHasALimit) {
  TClockVar* clock = PrinterClock(1);
  clock->Prefix = TKadroContents("P");
  label_.VariableSupport = 0x20;  // the printer shows prefix and suffix around its clock
  TPromptVar* head = Fixed(2, std::string(30, 'h'));
  TVar* out = Output(10);
  Join(1, {head, clock}, out);
  TVar* found = nullptr;
  ASSERT_TRUE(out->FindPrinterConcat(found));
  EXPECT_EQ(found, clock);
  EXPECT_EQ(out->CheckPrinterConcatChain(), 1);  // 30 + the clock's prefix = 31
  EXPECT_TRUE(head->IsPrinterFixedConcatInput());
  EXPECT_TRUE(head->CanPrinterTakeFixedValue(TKadroContents(std::string(30, 'x'))));
  EXPECT_FALSE(head->CanPrinterTakeFixedValue(TKadroContents(std::string(31, 'x'))));
  EXPECT_EQ(head->DefaultValue.Narrow(), std::string(30, 'h'));  // given back afterwards
  // The trials ran as previews: what prints is untouched, and the label is as it was.
  EXPECT_TRUE(out->Value.IsEmpty());
  EXPECT_FALSE(label_.FillingPreview);
  EXPECT_EQ(label_.SampleDisplayMode, 0);
  EXPECT_EQ(head->CheckPrinterConcatChain(), 1);
}

TEST_F(PrinterSideTest, WhatThePrinterComputesAndWhatIsAsked) {
  TClockVar* clock = PrinterClock(1);
  TPromptVar* lot = Fixed(2, "L");
  TVar* out = Output(10);
  JoinFunction* f = Join(1, {lot, clock}, out);
  out->UseCount = clock->UseCount = 1;
  TVarFunction* function = nullptr;
  EXPECT_FALSE(out->CanPrinterCompute(function));  // the driver keeps no variables
  label_.VariableSupport = 0x1;
  EXPECT_FALSE(out->CanPrinterCompute(function));  // nor computes function outputs
  label_.VariableSupport = 0x1 | 0x4;
  EXPECT_TRUE(out->CanPrinterCompute(function));
  EXPECT_EQ(function, f);
  EXPECT_TRUE(clock->CanPrinterCompute(function));
  printerSide_ = true;
  f->printerComputable = true;  // left to the printer for a stored label
  EXPECT_FALSE(out->CanPrinterCompute(function));

  // A switched printer clock counts only where the driver keeps clocks.
  TClockVar* switched = PrinterClock(3);
  switched->InputType = VarClock;
  switched->ClockMarker = 3;
  switched->UseCount = 1;
  EXPECT_FALSE(switched->WasPrinterClock());
  label_.DriverFlags = 0x100;
  EXPECT_TRUE(switched->WasPrinterClock());
  EXPECT_TRUE(switched->CanPrinterCompute(function));
  // ... and not while the label is being stored in the printer, which keeps its clocks itself.
  bool exporting = true;
  VarLabelLink().ExportingLabel = [&](TLabelCore*) { return exporting; };
  EXPECT_FALSE(switched->WasPrinterClock());
  exporting = false;
  EXPECT_TRUE(switched->WasPrinterClock());

  // Shown and kept by the printer: a printer-native object, or (while the label is stored in
  // the printer) the RFID tag that writes it.
  label_.Objects = {TVarObjectView{lot, nullptr, 301}};
  EXPECT_FALSE(lot->IsShownByPrinterElement(AsLabel(label_)));
  label_.Objects[0].PrinterNative = true;
  EXPECT_TRUE(lot->IsShownByPrinterElement(AsLabel(label_)));
  label_.Objects.clear();
  VarLabelLink().RFIDUses = [&](TLabelCore*, const TVar* v) { return v == lot; };
  EXPECT_FALSE(lot->IsShownByPrinterElement(AsLabel(label_)));
  EXPECT_FALSE(lot->IsPrinterKept(AsLabel(label_)));
  exporting = true;
  EXPECT_TRUE(lot->IsShownByPrinterElement(AsLabel(label_)));
  EXPECT_TRUE(lot->IsPrinterKept(AsLabel(label_)));
  EXPECT_FALSE(clock->IsShownByPrinterElement(AsLabel(label_)));
  EXPECT_FALSE(clock->IsPrinterKept(AsLabel(label_)));
  exporting = false;

  // Asked at print time: a prompted value on a drawn object, unless it is fixed.
  auto* asked = new TPromptVar(AsLabel(label_), 5);
  asked->DefaultType = 1;
  asked->UseCount = 1;
  label_.Vars.Add(asked);
  TPromptVar* fixed = Fixed(6, "F");
  fixed->UseCount = 1;
  label_.Objects = {TVarObjectView{asked, nullptr, 301}, TVarObjectView{fixed, nullptr, 301}};
  EXPECT_TRUE(asked->MustPromptAtPrint(AsLabel(label_)));
  EXPECT_FALSE(fixed->MustPromptAtPrint(AsLabel(label_)));
  asked->UseCount = 0;
  EXPECT_FALSE(asked->MustPromptAtPrint(AsLabel(label_)));
  EXPECT_FALSE(asked->AreAllObjectsMarked(AsLabel(label_)));
  // The user's request alone is no mark: the label check may have left the value to the program.
  label_.Objects[0].VariableOption = true;
  EXPECT_FALSE(asked->AreAllObjectsMarked(AsLabel(label_)));
  label_.Objects[0].PrinterCounterMark = true;
  EXPECT_TRUE(asked->AreAllObjectsMarked(AsLabel(label_)));
}

TEST_F(PrinterSideTest, ValueHistory) {
  TVar* v = AddVar(1);
  v->Value = TKadroContents("a");
  v->AppendToValueList();
  v->Value = TKadroContents("b");
  v->AppendToValueList();
  v->TakeFromValueList(0);
  EXPECT_EQ(v->Value.Narrow(), "a");
  v->TakeFromValueList(4);  // beyond the end: the list grows first
  EXPECT_EQ(v->ValueList.size(), 5u);
  EXPECT_TRUE(v->Value.IsEmpty());
  v->ClearValueList();
  EXPECT_TRUE(v->ValueList.empty());
  v->AllocateValues(2);
  v->ValueSlots[1] = TKadroContents("snap");
  v->SaveValue();
  v->ValueSlots[1] = TKadroContents("changed");
  v->RestoreValue(0);
  EXPECT_EQ(v->ValueSlots[1].Narrow(), "snap");
  v->ValueSlots[1] = TKadroContents("again");
  v->RestoreValue(7);  // no such snapshot: nothing changes
  EXPECT_EQ(v->ValueSlots[1].Narrow(), "again");
  v->ClearSavedValues();
  EXPECT_TRUE(v->SavedValues.empty());
  TKadroContents sample;
  v->DefaultValue = TKadroContents("D");
  v->GetSampleText(sample, false);
  EXPECT_EQ(sample.Narrow(), "D");
  // Without a default: the format's sample, the placeholder unless the flag asks for the
  // format's own characters.
  v->DefaultValue.Clear();
  v->SetFormatID(0);
  v->Length = 4;
  v->GetSampleText(sample, true);
  EXPECT_EQ(sample.Narrow(), "ABCD");
  TKadroContents placeholder;
  v->GetSampleText(placeholder, false);
  EXPECT_NE(placeholder.Narrow(), "ABCD");
  EXPECT_EQ(vartext::Length(placeholder.Narrow()), 4);
}

}  // namespace
