// What the function tests share: a label with variables and a stream to store records in.
#pragma once

#include <array>
#include <memory>
#include <sstream>
#include <string>

#include "services/TExtKadroError.h"
#include "functions/FunctionKinds.h"
#include "functions/TOperator.h"
#include "label/TLabel.h"
#include "services/TIO.h"
#include "tests/support/KadroFixture.h"
#include "variables/TVar.h"

namespace kadro::test {

// A TIO with in-memory streams on every slot, as a compound file attaches them.
struct RecordStreams {
  std::array<std::stringstream, TIO::kStreamCount> slots;
  TIO io;
  RecordStreams() {
    for (int n = 0; n < TIO::kStreamCount; ++n) {
      io.AttachInStream(n, &slots[n]);
      io.AttachOutStream(n, &slots[n]);
    }
  }
};

class FunctionTest : public KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    label = std::make_unique<TLabel>(false);
    ExtKadroError().Clear();
  }
  void TearDown() override {
    label.reset();
    ExtKadroError().Clear();
    KadroTest::TearDown();
  }
  TVar* Var(int id, const std::string& value = std::string(), int kind = VarPlain) {
    auto* v = new TVar(label.get(), id);
    v->InputType = kind;
    v->LongName = "V" + std::to_string(id);
    std::snprintf(v->Name, sizeof v->Name, "V%d", id);
    v->Length = 100;
    v->Value = TKadroContents(value);
    label->Vars.Add(v);
    return v;
  }
  TVar* Output(int id, int length = 100) {
    TVar* v = Var(id, std::string(), VarFunctionOutput);
    v->Length = length;
    return v;
  }
  // Saves the function and reads it back as its kind into a function of the same label.
  template <class T>
  std::unique_ptr<T> RoundTrip(TOperator& f) {
    RecordStreams s;
    f.Save(s.io);
    const TOperator common(label.get());
    std::unique_ptr<TOperator> read = MakeFunctionOfKind(common, f.OperatorKind);
    EXPECT_TRUE(read->Load(s.io, label->Vars));
    EXPECT_EQ(read->ID, f.ID);
    EXPECT_EQ(read->InVars.Size(), f.InVars.Size());
    EXPECT_EQ(read->OutVars.Size(), f.OutVars.Size());
    auto* typed = dynamic_cast<T*>(read.get());
    EXPECT_NE(typed, nullptr);
    if (typed) read.release();
    return std::unique_ptr<T>(typed);
  }
  std::unique_ptr<TLabel> label;
};

}  // namespace kadro::test
