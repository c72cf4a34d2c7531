/*
 * Checks the functions of a label: their settings and lifetime counter, the binary and text
 * records they are saved in, and the order in which a label computes them. Var and Join build a
 * small graph of variables and functions on the fixture's label, and JoinFunction counts its runs
 * so that a test can tell a computed function from a skipped one. Tests of levels set the use
 * counts first, then call ComputeEvaluationLevels and read Level. A print run follows the order
 * start, compute and advance for each label, end.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "services/TExtKadroError.h"
#include "functions/FunctionRun.h"
#include "functions/TOperator.h"
#include "label/TLabel.h"
#include "services/TIO.h"
#include "services/TProfileIO.h"
#include "tests/support/KadroFixture.h"
#include "variables/EvaluationOrder.h"
#include "variables/TVar.h"

namespace {

// A TIO with in-memory streams on every slot, as a compound file attaches them.
struct Streams {
  // Declared before io, so the streams are destroyed after the TIO that holds pointers to them.
  std::array<std::stringstream, TIO::kStreamCount> slots;
  TIO io;
  Streams() {
    for (int n = 0; n < TIO::kStreamCount; ++n) {
      // Input and output of a slot share one stringstream, so a record that was saved can be
      // loaded from the same Streams without rewinding.
      io.AttachInStream(n, &slots[n]);
      io.AttachOutStream(n, &slots[n]);
    }
  }
};

// A function that joins its inputs' values with "+" into every output, and counts its runs.
class JoinFunction : public TOperator {
 public:
  JoinFunction(TLabel* label, int id) : TOperator(label, id) { OperatorKind = OpConcatenation; }
  int Evaluate() override {
    ++Runs;
    std::string joined;
    // The separator depends on the text joined so far, not on the position: "x" and "y" give
    // "x+y", while an empty first value followed by "x" gives just "x".
    for (TVar* v : InVars) joined += (joined.empty() ? "" : "+") + v->Value.Narrow();
    // The outputs are written whatever Answer is, so a test with a failing answer can tell whether
    // the caller kept or emptied them.
    for (TVar* v : OutVars) v->Value = TKadroContents(joined);
    return Answer;
  }
  int Runs = 0;
  int Answer = 0;
};

class OperatorTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    label = std::make_unique<TLabel>(false);
    // The error list is reached through a global accessor, so entries left by an earlier test
    // would spoil the entry count that the recalculation test expects to be 0.
    ExtKadroError().Clear();
  }
  void TearDown() override {
    label.reset();
    KadroTest::TearDown();
  }
  TVar* Var(int id, int kind = VarPlain) {
    auto* v = new TVar(label.get(), id);
    v->InputType = kind;
    label->Vars.Add(v);
    return v;
  }
  // A function of the label from the inputs to the outputs.
  JoinFunction* Join(int id, std::vector<TVar*> in, std::vector<TVar*> out) {
    auto f = std::make_unique<JoinFunction>(label.get(), id);
    for (TVar* v : in) f->AddInput(v);
    for (TVar* v : out) {
      // Overrides the kind given to Var, so a test may create its outputs as plain variables and
      // let Join mark them.
      v->InputType = VarFunctionOutput;
      f->AddOutput(v);
    }
    // Taken before the move, which leaves f empty. The pointer is good only while the label's list
    // keeps the function.
    JoinFunction* raw = f.get();
    label->Functions.Add(std::move(f));
    return raw;
  }
  std::unique_ptr<TLabel> label;
};

TEST_F(OperatorTest, NewFunctionHasTheDocumentedDefaults) {
  TOperator f(label.get(), 7);
  EXPECT_EQ(f.ID, 7);
  EXPECT_EQ(f.OperatorKind, 0);
  EXPECT_EQ(f.Level, -1);
  EXPECT_EQ(f.Lifetime, -1);
  EXPECT_EQ(f.GetLifetimeCount(), 0);
  EXPECT_EQ(f.CollectLimit, 10);
  EXPECT_STREQ(f.CollectSeparator, "");
  EXPECT_FALSE(f.IsChecked || f.IsBusy() || f.BasedOnQuantity || f.Review || f.LinksSaved());
}

// The lifetime counter over a run of labels: on which labels a function without inputs is
// computed again, as the print run decides it.
TEST_F(OperatorTest, LifetimeDecidesWhichLabelsRecompute) {
  struct Case {
    // A positive lifetime is multiplied by the quantity: lifetime 3 with quantity 2 makes a period
    // of 6 labels, so labels 1 and 7 are computed. -1 and 0 compute on each label, -2 on the first
    // one only.
    int lifetime, quantity;
    std::vector<int> recomputed;  // labels (from 1) of a run of 8
  };
  const Case cases[] = {
      {-1, 1, {1, 2, 3, 4, 5, 6, 7, 8}},
      {0, 1, {1, 2, 3, 4, 5, 6, 7, 8}},
      {-2, 1, {1}},
      {3, 2, {1, 7}},
      {2, 1, {1, 3, 5, 7}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    TOperator f(label.get(), 1);
    f.Lifetime = cases[i].lifetime;
    ASSERT_EQ(f.StartLifetime(cases[i].quantity, false), 0);
    std::vector<int> got;
    for (int n = 1; n <= 8; ++n) {
      // The question comes before the advance, and a computed function restarts its count at 0.
      // With lifetime 2 and quantity 1 the count is 1 at label 2, not yet due, and 2 at label 3,
      // which is due again.
      if (f.IsLifetimeDue(cases[i].quantity)) {
        got.push_back(n);
        f.SetLifetimeCount(0);
      }
      f.AdvanceLifetime(1);
    }
    EXPECT_EQ(got, cases[i].recomputed);
  }
}

TEST_F(OperatorTest, AdvanceLifetimeOfNoLabelsCountsOneOnlyForAPositiveLifetime) {
  TOperator f(label.get(), 1);
  f.Lifetime = 2;
  f.SetLifetimeCount(0);
  f.AdvanceLifetime(0);
  EXPECT_EQ(f.GetLifetimeCount(), 1);
  f.Lifetime = 0;
  f.SetLifetimeCount(0);
  f.AdvanceLifetime(0);
  EXPECT_EQ(f.GetLifetimeCount(), 0);
  f.Lifetime = -1;
  // The count is still 0 from the step above, so this shows that a lifetime of -1 does not count
  // at all, even for five labels.
  f.AdvanceLifetime(5);
  EXPECT_EQ(f.GetLifetimeCount(), 0);
}

TEST_F(OperatorTest, GuardedEvaluationComputesOncePerLabel) {
  TVar* a = Var(1);
  TVar* out = Var(2);
  JoinFunction* f = Join(1, {a}, {out});
  a->Value = TKadroContents(std::string("x"));
  EXPECT_EQ(f->EvaluateGuarded(), 0);
  // The second call answers 0 without reaching Evaluate, which is why Runs stays at 1.
  EXPECT_EQ(f->EvaluateGuarded(), 0);
  EXPECT_EQ(f->Runs, 1);
  EXPECT_FALSE(f->IsBusy());
  // Clearing IsChecked lets the function be computed again for the same label; without it the new
  // Answer would not be seen.
  f->IsChecked = false;
  f->Answer = 1021;
  EXPECT_EQ(f->EvaluateGuarded(), 1021);
  EXPECT_EQ(f->Runs, 2);
}

TEST_F(OperatorTest, EscapesDecodeHashAndHexDigits) {
  struct Case {
    const char* text;
    // The most characters that may be decoded, not counting the terminator: "abc" with 2 gives
    // "ab".
    int n;
    std::string decoded;
  };
  const Case cases[] = {
      {"a#0D#0Ab##", 10, std::string("a\r\nb#")},
      {"abc", 2, "ab"},
      {"#9A", 5, std::string(1, static_cast<char>(0x9A))},
      {"#9Z", 5, std::string("\x09Z")},
      {"end#", 5, "end#"},
      {"#G1", 5, "#G1"},  // no hexadecimal digit: both characters stay
      {"", 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // One extra byte holds the terminator, and the 'X' filling makes a missing terminator show up.
    std::vector<char> out(static_cast<size_t>(c.n) + 1, 'X');
    const int written = DecodeEscapedText(c.text, out.data(), c.n);
    EXPECT_EQ(std::string(out.data(), static_cast<size_t>(written)), c.decoded);
    EXPECT_EQ(out[static_cast<size_t>(written)], '\0');
    // EscapedTextLength measures the whole text, so it can match only when nothing was cut off.
    // Decoding does not lengthen a text, so a limit of at least the source length is enough.
    if (c.n >= static_cast<int>(std::strlen(c.text))) {
      EXPECT_EQ(EscapedTextLength(c.text), written);
    }
  }
  EXPECT_EQ(EscapedTextLength("a#0D#0Ab##"), 5);
}

TEST_F(OperatorTest, ListHelpersFindFunctionsAndFreeIds) {
  TOperators list(label.get()), other(label.get());
  EXPECT_EQ(NextFreeFunctionID(list), 1);
  for (int id : {1, 2, 4}) {
    auto f = std::make_unique<TOperator>(label.get(), id);
    f->SetName("Total" + std::to_string(id));
    list.Add(std::move(f));
  }
  other.Add(std::make_unique<TOperator>(label.get(), 3));
  EXPECT_EQ(NextFreeFunctionID(list), 3);
  // An id must be free in both lists: 1, 2 and 4 are taken in the first and 3 in the second, which
  // leaves 5.
  EXPECT_EQ(FindFreeFunctionID(list, other), 5);
  EXPECT_EQ(FindFunctionByID(list, 4), list[2]);
  EXPECT_EQ(FindFunctionByID(list, 9), nullptr);
  EXPECT_EQ(FindFunctionByName(list, "Total2", nullptr), list[1]);
  // The last argument is a function to leave out of the search, so a function does not collide
  // with its own name.
  EXPECT_EQ(FindFunctionByName(list, "Total2", list[1]), nullptr);
  EXPECT_EQ(FindFunctionByName(list, "total2", nullptr), nullptr);
}

TEST_F(OperatorTest, DescriptionTextNeverWritesPastItsBuffer) {
  TOperator f(label.get(), 1);
  f.SetName("Sum");
  char small[5] = "keep";
  // "FuncName=Sum" with its line end is 14 characters. They do not fit in 5 bytes, so the length
  // is returned and the buffer stays as it was.
  EXPECT_EQ(f.GetDescriptionText(small, 5, false), 14);
  EXPECT_STREQ(small, "keep");
  char big[64] = "VarName=A\r\n";
  // With true the text is appended to what the buffer already holds, and 0 reports that it fitted.
  EXPECT_EQ(f.GetDescriptionText(big, 64, true), 0);
  EXPECT_STREQ(big, "VarName=A\r\nFuncName=Sum\r\n");
  f.SetName(std::string(2000, 'n'));
  EXPECT_EQ(std::strlen(f.Name), 1024u);
}

TEST_F(OperatorTest, CloneAndCopyFromTakeOverTheCommonSettings) {
  TVar* a = Var(1);
  TVar* out = Var(2);
  TOperator f(label.get(), 5);
  f.AddInput(a);
  f.AddOutput(out);
  f.OperatorKind = OpSubset;
  f.SetName("Part");
  f.Description = "first letters";
  f.Lifetime = 3;
  f.Review = true;
  std::strcpy(f.CollectSeparator, ";");
  auto clone = f.Clone(label->Vars);
  EXPECT_EQ(clone->ID, 5);
  EXPECT_STREQ(clone->Name, "Part");
  EXPECT_EQ(clone->Description, "first letters");
  EXPECT_EQ(clone->Lifetime, 3);
  EXPECT_TRUE(clone->Review);
  EXPECT_STREQ(clone->CollectSeparator, ";");
  // A clone takes the settings but not the inputs, so it does not enter the consumer lists of the
  // original's variables.
  EXPECT_TRUE(clone->InVars.Empty());

  // Starts without a label and with another output, to show that CopyFrom replaces the label and
  // the inputs but not the outputs.
  TOperator copy(nullptr, 0);
  copy.AddOutput(a);
  copy.CopyFrom(f);
  EXPECT_EQ(copy.GetLabel(), label.get());
  EXPECT_EQ(copy.InVars.Size(), 1u);
  EXPECT_EQ(copy.OutVars[0], a);  // the output list stays as it was
  // The two consumers are f and copy, which both have a as an input. Being an output of copy does
  // not count.
  EXPECT_EQ(a->Consumers.size(), 2u);
}

TEST_F(OperatorTest, DeletedFunctionLeavesItsInputsConsumerLists) {
  TVar* a = Var(1);
  {
    // The inner scope destroys the function while the variable lives on; a consumer entry left
    // behind would be a dangling pointer.
    TOperator f(label.get(), 1);
    f.AddInput(a);
    EXPECT_EQ(a->Consumers.size(), 1u);
  }
  EXPECT_TRUE(a->Consumers.empty());
}

// --- the record

TEST_F(OperatorTest, RecordRoundTripsAndLinksByVariableId) {
  TVar* a = Var(1);
  TVar* b = Var(2);
  TVar* out = Var(3, VarFunctionOutput);
  TOperator f(label.get(), 4);
  f.OperatorKind = OpConcatenation;
  f.SetName("Both");
  f.Description = "a and b";
  f.AddInput(a);
  f.AddInput(b);
  f.AddOutput(out);
  f.BasedOnQuantity = true;
  f.Review = true;
  Streams s;
  ASSERT_TRUE(f.SaveTagged(s.io));
  EXPECT_EQ(s.slots[34].str().empty(), false);  // the description has its own sub-stream

  TOperator back(label.get());
  ASSERT_TRUE(back.Load(s.io, label->Vars));
  EXPECT_EQ(back.ID, 4);
  EXPECT_STREQ(back.Name, "Both");
  EXPECT_EQ(back.OperatorKind, OpConcatenation);
  ASSERT_EQ(back.InVars.Size(), 2u);
  EXPECT_EQ(back.InVars[1], b);
  EXPECT_EQ(back.OutVars[0], out);
  EXPECT_TRUE(back.BasedOnQuantity && back.Review);
  EXPECT_EQ(back.Description, "a and b");
  // f registered as a consumer first and back joined during Load, so back is the last entry.
  EXPECT_EQ(b->Consumers.back(), &back);
}

TEST_F(OperatorTest, BinaryRecordBytes) {
  TVar* a = Var(5);
  TVar* out = Var(6, VarFunctionOutput);
  TOperator f(label.get(), 2);
  f.OperatorKind = OpLinear;
  f.SetName("Ab");
  f.Description = "d";
  f.AddInput(a);
  f.AddOutput(out);
  f.BasedOnQuantity = true;
  Streams s;
  f.Save(s.io);
  // An integer is 06 and four bytes, low byte first; a text is 0a, a four-byte length and its
  // characters; a flag is 08 and one byte. The name "Ab" thus becomes 0a 02000000 4162. A change
  // in these bytes or their order breaks the reading of saved files.
  EXPECT_EQ(kadro::test::Hex(s.slots[0].str()),
            "0602000000"          // ID
            "0a020000004162"      // Name
            "0603000000"          // OperatorKind
            "0601000000" "0605000000"  // one input: variable 5
            "0601000000" "0606000000"  // one output: variable 6
            "0801"                // BasedOnQuantity
            "0800");              // Review
  EXPECT_EQ(kadro::test::Hex(s.slots[34].str()), "0a0100000064");
}

TEST_F(OperatorTest, LoadingSkipsUnknownAndRepeatedVariablesAndOldFilesLackTheFlags) {
  TVar* a = Var(1);
  Streams s;
  s.io.WriteInt(9);
  s.io.WriteText("Old");
  s.io.WriteInt(OpSubset);
  // The count covers the ids as stored, so all three must be read even though 77 is unknown and
  // the second 1 is a repeat. Only one input remains.
  s.io.WriteInt(3);
  for (int id : {1, 77, 1}) s.io.WriteInt(id);
  s.io.WriteInt(0);
  // A version-17 file has neither BasedOnQuantity nor Review, and no description stream.
  label->Version = 17;
  TOperator f(label.get());
  ASSERT_TRUE(f.Load(s.io, label->Vars));
  EXPECT_EQ(f.InVars.Size(), 1u);
  EXPECT_EQ(f.InVars[0], a);
  EXPECT_FALSE(f.BasedOnQuantity || f.Review);
  EXPECT_EQ(f.Description, "");
}

TEST_F(OperatorTest, TextFormGroupsTheVariableIdsUnderCountedKeys) {
  TVar* a = Var(1);
  TVar* out = Var(2, VarFunctionOutput);
  TOperator f(label.get(), 3);
  f.SetName("One");
  f.AddInput(a);
  f.AddOutput(out);
  const std::string path = InHome("f.txt");
  {
    // The writer is flushed and destroyed before the file is read back.
    TProfileIO io(path);
    io.SetSection("CONC1", "concf");
    ASSERT_TRUE(f.Save(io));
    io.Flush();
  }
  const std::string text = ReadFile(path);
  EXPECT_NE(text.find("concf5_1_1=1"), std::string::npos) << text;
  EXPECT_NE(text.find("concf7_1_1=2"), std::string::npos) << text;
  TProfileIO in(path);
  // The reader needs the same section and key prefix as the writer, because the keys are built
  // from the prefix, as in concf5_1_1 for the input and concf7_1_1 for the output.
  in.SetSection("CONC1", "concf");
  TOperator back(label.get());
  ASSERT_TRUE(back.Load(in, label->Vars));
  EXPECT_EQ(back.InVars[0], a);
  EXPECT_EQ(back.OutVars[0], out);
}

// --- use, levels and recomputation

TEST_F(OperatorTest, LevelsFollowTheChainWhateverTheListOrder) {
  // c = f2(b), b = f1(a), listed in reverse so that two passes are needed.
  TVar* a = Var(1);
  TVar* b = Var(2);
  TVar* c = Var(3);
  TVar* d = Var(4);
  JoinFunction* f2 = Join(2, {b}, {c});
  JoinFunction* f1 = Join(1, {a}, {b});
  JoinFunction* f3 = Join(3, {a, c}, {d});
  c->UseCount = 1;
  d->UseCount = 1;
  // The result is the highest level given. A function stands one above its highest input: f3 reads
  // a at 0 and c at 2, so it gets 3. b has no use count of its own but counts as used through c.
  EXPECT_EQ(ComputeEvaluationLevels(label.get()), 3);
  EXPECT_EQ(f1->Level, 1);
  EXPECT_EQ(f2->Level, 2);
  EXPECT_EQ(f3->Level, 3);
  EXPECT_EQ(d->Level, 3);
  EXPECT_EQ(a->Level, 0);
  EXPECT_TRUE(UnplacedFunctions(label.get()).empty());
}

TEST_F(OperatorTest, ACycleOfFunctionsKeepsNoLevelAndIsReported) {
  TVar* a = Var(1);
  TVar* x = Var(2);
  TVar* y = Var(3);
  TVar* z = Var(4);
  JoinFunction* fx = Join(1, {a, y}, {x});
  JoinFunction* fy = Join(2, {x}, {y});
  JoinFunction* fz = Join(3, {y}, {z});  // fed by the cycle
  z->UseCount = 1;
  EXPECT_TRUE(x->IsUsed(false));  // the use question ends although it walks a cycle
  // fx waits for y and fy for x, so neither can be placed, and fz waits behind them. With no
  // function placed the result is 0.
  EXPECT_EQ(ComputeEvaluationLevels(label.get()), 0);
  EXPECT_EQ(fx->Level, -1);
  EXPECT_EQ(fy->Level, -1);
  EXPECT_EQ(fz->Level, -1);
  EXPECT_EQ(z->Level, -1);
  EXPECT_EQ(UnplacedFunctions(label.get()).size(), 3u);
  EXPECT_TRUE(x->DependsOnVar(a));
  EXPECT_TRUE(y->DependsOnFunction(fx));

  // Recomputation after a change walks the cycle once and stops.
  a->Value = TKadroContents(std::string("1"));
  EXPECT_EQ(a->RecalcConsumers(), 0);
  EXPECT_EQ(fx->Runs, 1);
  EXPECT_EQ(fy->Runs, 1);
  EXPECT_EQ(fz->Runs, 1);
  // This goes by level, unlike RecalcConsumers, which follows the consumer lists, so functions
  // without a level are left out.
  label->EvaluateAllFunctions();
  EXPECT_EQ(fx->Runs, 1);  // never computed level by level
}

TEST_F(OperatorTest, UnusedProducersLeaveTheirConsumersWithoutLevel) {
  TVar* a = Var(1);
  TVar* b = Var(2);
  TVar* c = Var(3);
  TVar* d = Var(4);
  Join(1, {a}, {b});  // b is used by nothing that is used ...
  JoinFunction* g = Join(2, {b}, {c});
  JoinFunction* h = Join(3, {d}, {c});
  c->UseCount = 0;
  EXPECT_FALSE(b->IsUsed(false));
  // b feeds g, but g's output c is not used. The argument decides whether that still makes b used.
  EXPECT_TRUE(b->IsUsed(true));
  EXPECT_EQ(ComputeEvaluationLevels(label.get()), 0);
  EXPECT_EQ(g->Level, -1);
  EXPECT_EQ(h->Level, -1);
}

TEST_F(OperatorTest, QuantityBasedFunctionTakesTheQuantityUnlessItProducesIt) {
  TVar* a = Var(1);
  TVar* q = Var(2);
  TVar* out = Var(3);
  JoinFunction* source = Join(1, {a}, {q});
  q->VarQuantity = true;
  q->UseCount = 1;
  JoinFunction* f = Join(2, {a}, {out});
  f->BasedOnQuantity = true;
  out->UseCount = 1;
  // By its listed input a alone, f would get level 1. BasedOnQuantity makes it wait for q as well,
  // which source produces at level 1, so f moves to 2.
  EXPECT_EQ(ComputeEvaluationLevels(label.get()), 2);
  EXPECT_EQ(source->Level, 1);
  EXPECT_EQ(f->Level, 2);
  // A function whose own output is the quantity still gets a level from its other inputs.
  source->BasedOnQuantity = true;
  ComputeEvaluationLevels(label.get());
  EXPECT_EQ(source->Level, 1);
}

TEST_F(OperatorTest, RecalcTakesIncompleteAsSuccessAndReportsOtherFailures) {
  TVar* a = Var(1);
  TVar* b = Var(2);
  TVar* c = Var(3);
  JoinFunction* f = Join(1, {a}, {b});
  JoinFunction* g = Join(2, {b}, {c});
  a->Value = TKadroContents(std::string("v"));
  f->Answer = 1580;
  // An answer of 1580 does not stop the walk: b has its value, g runs on it, and no error entry is
  // made.
  EXPECT_EQ(a->RecalcConsumers(), 0);
  EXPECT_EQ(g->Runs, 1);
  EXPECT_EQ(c->Value.Narrow(), "v");
  EXPECT_EQ(ExtKadroError().GetEntryCount(), 0);
  f->Answer = 1021;
  EXPECT_EQ(a->RecalcConsumers(), 1021);
  EXPECT_EQ(g->Runs, 1);  // the walk ended at the failing function
}

TEST_F(OperatorTest, FullRecomputationEmptiesTheOutputsOfAFailingFunction) {
  TVar* a = Var(1);
  TVar* b = Var(2);
  TVar* c = Var(3);
  JoinFunction* f = Join(1, {a}, {b});
  Join(2, {b}, {c});
  c->UseCount = 1;
  a->Value = TKadroContents(std::string("7"));
  label->EvaluateAllFunctions();
  EXPECT_EQ(c->Value.Narrow(), "7");
  // JoinFunction still writes "7" into b before it returns the failure, so an empty b shows that
  // the caller cleared it afterwards.
  f->Answer = 1021;
  label->EvaluateAllFunctions();
  EXPECT_EQ(b->Value.Narrow(), "");
}

TEST_F(OperatorTest, RunComputesChangedInputsAndDueLifetimesOnly) {
  TVar* a = Var(1);
  TVar* b = Var(2);
  TVar* c = Var(3);
  TVar* t = Var(4);
  JoinFunction* f = Join(1, {a}, {b});
  JoinFunction* g = Join(2, {b}, {c});
  JoinFunction* timer = Join(3, {}, {t});
  timer->Lifetime = 2;
  c->UseCount = t->UseCount = 1;
  // Levels must be known before the run, since the highest one is passed to the computation of
  // each label.
  const int highest = ComputeEvaluationLevels(label.get());
  ASSERT_EQ(StartFunctionRun(label.get(), 1), 0);
  a->Changed = true;
  for (int n = 0; n < 5; ++n) {
    ASSERT_EQ(ComputeFunctionsForLabel(label.get(), highest, 1), 0);
    AdvanceFunctionLifetimes(label.get(), 1);
    // Set after label 3, so it takes effect on label 4. The flag does not stay raised from label
    // 1, or f would have run on labels 2 and 3 too.
    if (n == 2) a->Changed = true;
  }
  EXPECT_EQ(f->Runs, 2);  // labels 1 and 4
  EXPECT_EQ(g->Runs, 2);  // follows its changed input
  EXPECT_EQ(timer->Runs, 3);  // labels 1, 3 and 5
  f->Answer = 1021;
  a->Changed = true;
  // f fails at level 1, so g at level 2 is not reached and its count stays at 2.
  EXPECT_EQ(ComputeFunctionsForLabel(label.get(), highest, 1), 1021);
  EXPECT_EQ(g->Runs, 2);
  EXPECT_EQ(EndFunctionRun(label.get()), 0);
}

}  // namespace
