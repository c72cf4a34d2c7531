#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "services/RunLog.h"
#include "services/TExternalOpProvider.h"
#include "services/TRegProfile.h"
#include "functions/ExternalProviderInit.h"
#include "functions/TExternalOperator.h"
#include "functions/TIKCPLib4Proxy.h"
#include "automation/AutomationServer.h"
#include "objects/TObject.h"
#include "objects/TRectangle.h"
#include "platform/framework/TCursor.h"
#include "tests/functions/FunctionFixture.h"

namespace {

using kadro::test::FunctionTest;

// The sample providers are registered in the test's fresh home, as an installer would register
// them, and every call they get is written to a log the tests read.
class ProviderTest : public FunctionTest {
 protected:
  void SetUp() override {
    FunctionTest::SetUp();
    RunLogPath = InHome("run.log");
    callLog = InHome("calls.log");
    setenv("KADRO_SAMPLE_PROVIDER_LOG", callLog.c_str(), 1);
    for (const char* id : {"Kadro.SampleProvider", "Kadro.SampleProvider3", "Kadro.FailingProvider",
                           "Kadro.ThrowingProvider", "Kadro.EchoProvider", "Kadro.BrokenAtStart", "Kadro.NotInTheLibrary"})
      ASSERT_TRUE(RegisterProviderLibrary(id, KADRO_SAMPLE_PROVIDER, false));
  }
  void TearDown() override {
    label.reset();
    ReleaseExternalProviders();
    unsetenv("KADRO_SAMPLE_PROVIDER_LOG");
    RunLogPath.clear();
    FunctionTest::TearDown();
  }
  // Fills slot n - 1 as the start-up does.
  TExternalOpProvider& Provider(int n, const std::string& progId) {
    auto& slot = ExternalProviders[static_cast<size_t>(n - 1)];
    slot = std::make_unique<TExternalOpProvider>();
    slot->Number = n;
    slot->ClassName = progId;
    InitExternalProviders(*slot);
    return *slot;
  }
  std::vector<std::string> Calls() {
    std::vector<std::string> lines;
    std::string text = ReadFile(callLog), line;
    for (char c : text) {
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    WriteFile(callLog, "");
    return lines;
  }
  bool LogHas(const std::string& part) {
    for (const std::string& line : kadro::test::RunLogLines(RunLogPath))
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  TExternalOperator& Function(const std::string& providerName, bool contentsProvider = false) {
    auto f = std::make_unique<TExternalOperator>(label.get(), NextFreeFunctionID(label->Functions));
    f->ProviderName = providerName;
    f->bContentsProvider = contentsProvider;
    f->SetName("Ext");
    out = Output(50 + static_cast<int>(label->Functions.Size()));
    out->InputType = VarExternalOutput;
    out->Changed = false;
    f->AddOutput(out);
    TExternalOperator& ref = *f;
    label->Functions.Add(std::move(f));
    return ref;
  }
  std::string callLog;
  TVar* out = nullptr;
};

TEST_F(ProviderTest, TheFirstStartAsksTheProviderAndFillsTheCache) {
  TExternalOpProvider& p = Provider(1, "Kadro.SampleProvider");
  const std::string c = "Kadro.SampleProvider:";
  EXPECT_EQ(Calls(), (std::vector<std::string>{c + "1", c + "1", c + "24", c + "201", c + "26", c + "205", c + "203",
                                               c + "202", c + "4", c + "5"}));
  EXPECT_EQ(p.InterfaceVersion, 6);
  EXPECT_EQ(p.InternalName, "SAMPLE");
  EXPECT_EQ(p.ContentsProviderName, "SAMPLE contents");
  EXPECT_TRUE(p.NeedsLabelStorage && p.IsFunction && p.IsContentsProvider);
  EXPECT_EQ(p.Server, nullptr);
  TRegProfile special("Special", true, true);
  EXPECT_EQ(special.GetString("ExtProviderInternalName1"), "SAMPLE");
  EXPECT_EQ(special.GetInt("ExtProviderCacheVersion1", 0), 3);
  EXPECT_EQ(special.GetInt("ExtProviderInterfaceVersion1", 0), 6);
  EXPECT_EQ(special.GetInt("ExtProviderNeedsLabelStorage1", 0), 1);
  EXPECT_TRUE(LogHas("....End Init"));

  // The next start in the same language takes the cache and starts no server.
  TExternalOpProvider& again = Provider(1, "Kadro.SampleProvider");
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(again.InternalName, "SAMPLE");
  EXPECT_EQ(again.InterfaceVersion, 6);
  EXPECT_TRUE(again.NeedsLabelStorage);
}

// A member failing at start-up leaves as an exception; what was written stays, and the record
// keeps the bound server, which the first use then takes without asking again.
TEST_F(ProviderTest, AProviderFailingAtStartKeepsItsServerForItsFirstUse) {
  auto& slot = ExternalProviders[5];
  slot = std::make_unique<TExternalOpProvider>();
  slot->Number = 6;
  slot->ClassName = "Kadro.BrokenAtStart";
  EXPECT_ANY_THROW(InitExternalProviders(*slot));
  TRegProfile special("Special", true, true);
  EXPECT_EQ(special.GetInt("ExtProviderCacheVersion6", 0), 3);
  EXPECT_EQ(slot->InterfaceVersion, 6);
  ASSERT_NE(slot->Server, nullptr);
  Calls();
  EXPECT_EQ(BindExternalProvider(*slot), slot->Server.get());
  EXPECT_TRUE(Calls().empty());
}

TEST_F(ProviderTest, AProviderOfVersionThreeIsAskedOnceAndByItsNarrowMembers) {
  TExternalOpProvider& p = Provider(2, "Kadro.SampleProvider3");
  const std::string c = "Kadro.SampleProvider3:";
  EXPECT_EQ(Calls(), (std::vector<std::string>{c + "1", c + "21", c + "3", c + "2", c + "4", c + "5"}));
  EXPECT_EQ(p.InterfaceVersion, 3);
  EXPECT_FALSE(p.NeedsLabelStorage || p.HasSetup);
  TExternalOperator& f = Function("sample3");
  std::u16string text;
  ASSERT_TRUE(f.GetContents(label.get(), nullptr, out, text));
  EXPECT_EQ(text, u"contents of SAMPLE3");
}

TEST_F(ProviderTest, EvaluationKeepsTheProvidersDataWithTheLabel) {
  Provider(1, "Kadro.SampleProvider");
  label->Registry.MakeProviderStorages();
  TExternalOpProviderStorage* storage = label->FindProviderStorage("SAMPLE");
  ASSERT_NE(storage, nullptr);
  TExternalOperator& f = Function("sample");  // names are compared ignoring case
  Calls();
  EXPECT_EQ(f.Evaluate(), 0);
  EXPECT_TRUE(out->Changed);
  EXPECT_EQ(ReadFile(storage->FileName), "calculated\n");
  // Bound on first use: the binding's questions, then the hand-over and the call.
  const std::vector<std::string> calls = Calls();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[calls.size() - 3], "Kadro.SampleProvider:28");
  EXPECT_EQ(calls[calls.size() - 2], "Kadro.SampleProvider:19");
  EXPECT_EQ(calls.back(), "Kadro.SampleProvider:23");

  // The contents the variable shows come from the provider, which reads its storage file.
  TKadroContents value;
  out->ComputeValue(value, 0, false);
  EXPECT_EQ(value.Narrow(), "contents of SAMPLE: calculated\n");
  EXPECT_EQ(f.GetProviderValue(), 42);
  std::string text;
  EXPECT_TRUE(f.GetProviderText(label.get(), nullptr, text));
  EXPECT_EQ(text, "text of SAMPLE");

  // The storage travels in the label file and comes back into the reading label's own file.
  kadro::test::RecordStreams s;
  ASSERT_TRUE(label->Registry.WriteFunctions(label->Functions, s.io, false));
  auto other = std::make_unique<TLabel>(false);
  other->Vars.Add(new TVar(other.get(), out->ID));
  ASSERT_TRUE(other->Registry.ReadFunctions(other->Functions, s.io, false));
  ASSERT_EQ(other->Functions.Size(), 1u);
  auto* read = dynamic_cast<TExternalOperator*>(other->Functions[0]);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->ProviderName, "sample");
  EXPECT_EQ(read->OutVars.Size(), 1u);
  TExternalOpProviderStorage* copy = other->FindProviderStorage("SAMPLE");
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->FileName, storage->FileName);
  EXPECT_EQ(ReadFile(copy->FileName), "calculated\n");
}

// A label made after the providers were read holds its record of each one that keeps data with
// labels at once: its functions hand it over before the label was ever saved or read.
TEST_F(ProviderTest, ANewLabelKeepsTheProvidersDataFromTheStart) {
  Provider(1, "Kadro.SampleProvider");
  label = std::make_unique<TLabel>(false);
  TExternalOpProviderStorage* storage = label->FindProviderStorage("SAMPLE");
  ASSERT_NE(storage, nullptr);
  TExternalOperator& f = Function("SAMPLE");
  EXPECT_EQ(f.Evaluate(), 0);
  EXPECT_EQ(ReadFile(storage->FileName), "calculated\n");
  // A stock keeps no provider data.
  EXPECT_EQ(TLabel(true).FindProviderStorage("SAMPLE"), nullptr);
}

TEST_F(ProviderTest, AFailureReportedByTheProviderGoesIntoThePendingError) {
  Provider(3, "Kadro.FailingProvider");
  TExternalOperator& f = Function("FAILING");
  EXPECT_EQ(f.Evaluate(), -2);
  ASSERT_EQ(ExtKadroError().GetTextPairCount(), 1);
  TKadroContents text, source;
  ExtKadroError().GetTextPair(0, text, source);
  EXPECT_EQ(text.Narrow(), "out of paper");
  EXPECT_TRUE(source.Narrow().empty());
  ASSERT_EQ(ExtKadroError().GetEntryCount(), 1);
  long id = 0;
  ExtKadroError().GetEntry(0, id, text);
  EXPECT_EQ(id, 1096);
  EXPECT_EQ(text.Narrow(), "FuncName=Ext\r\nFuncProviderName=FAILING\r\n");
  EXPECT_TRUE(out->Changed);

  // As a contents provider whose output no object shows: the text pair alone.
  ExtKadroError().Clear();
  TExternalOperator& cp = Function("FAILING", true);
  EXPECT_EQ(cp.Evaluate(), -2);
  EXPECT_EQ(ExtKadroError().GetTextPairCount(), 1);
  EXPECT_EQ(ExtKadroError().GetEntryCount(), 0);
}

TEST_F(ProviderTest, MissingOrBrokenProvidersGiveTheMissingAnswersAndALogLine) {
  // Registered but not loadable in every way: no file, a relative path, a library without the
  // entry point, a library that makes no server for the class, a registration of another kind.
  ASSERT_TRUE(RegisterProviderLibrary("Kadro.NoFile", InHome("nothing.so"), false));
  ASSERT_TRUE(RegisterProviderLibrary("Kadro.Relative", "libkadro_sample_provider.so", false));
  ASSERT_TRUE(RegisterProviderLibrary("Kadro.NoEntry", KADRO_NOENTRY_PROVIDER, false));
  ASSERT_TRUE(RegisterProviderLibrary("Kadro.Other", KADRO_SAMPLE_PROVIDER, false));
  HKEY key = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, ProviderRegistryKey("Kadro.Other"), KEY_WRITE, &key), ERROR_SUCCESS);
  kadro::platform::RegSetString(key, "Category", "SomethingElse");
  RegCloseKey(key);
  const char* broken[] = {"Kadro.NoFile", "Kadro.Relative", "Kadro.NoEntry", "Kadro.NotInTheLibrary",
                          "Kadro.Other", "Kadro.NeverRegistered", "..\\Escape"};
  int n = 1;
  for (const char* progId : broken) {
    SCOPED_TRACE(progId);
    TExternalOpProvider& p = Provider(n++, progId);
    EXPECT_TRUE(p.InternalName.empty());
    EXPECT_TRUE(LogHas(std::string(".....Bind error for ") + progId));
    TIKCPLib4Proxy proxy;
    EXPECT_FALSE(proxy.Bind(progId));
    EXPECT_FALSE(proxy.LastError().empty());
  }
  // A function naming a provider that is not in the table is inert.
  TExternalOperator& f = Function("NoSuchProvider");
  TCursor::Set(TCursor(IDC_CROSS));
  EXPECT_EQ(f.Evaluate(), 0);
  EXPECT_EQ(TCursor::Current().StandardId(), IDC_CROSS);
  TCursor::Set(TCursor());
  EXPECT_FALSE(out->Changed);
  std::u16string text = u"unchanged";
  EXPECT_FALSE(f.GetContents(label.get(), nullptr, out, text));
  EXPECT_EQ(text, u"unchanged");
  EXPECT_FALSE(f.PrepareContents(label.get(), nullptr, out, false));
  EXPECT_EQ(f.GetProviderValue(), -1);

  // A provider whose table entry is filled but whose server cannot be bound on first use.
  TExternalOpProvider& cached = *ExternalProviders[0];
  cached.InternalName = "GHOST";
  TExternalOperator& ghost = Function("ghost");
  EXPECT_EQ(ghost.Evaluate(), 0);
  EXPECT_TRUE(cached.BindTried);
  EXPECT_EQ(cached.Server, nullptr);
}

TEST_F(ProviderTest, AProviderThatThrowsNeverStopsTheProgram) {
  Provider(4, "Kadro.ThrowingProvider");
  TExternalOperator& f = Function("THROWING");
  EXPECT_EQ(f.Evaluate(), 0);
  EXPECT_TRUE(LogHas("....Provider THROWING failed in Calculate"));
  std::u16string text = u"unchanged";
  EXPECT_FALSE(f.GetContents(label.get(), nullptr, out, text));
  EXPECT_EQ(text, u"unchanged");
  EXPECT_TRUE(LogHas("....Provider THROWING failed in GetContents"));
  TKadroContents value;
  EXPECT_FALSE(ExternalFunctionContents(&f, out->ID, value));
}

// The provider reads the definition and sets the outputs itself, through the faces of the
// function, its label, its variables and the object concerned; it gets nothing else.
TEST_F(ProviderTest, TheProviderWorksThroughTheFacesItIsHanded) {
  MakeAutomationClasses();
  struct Classes {
    ~Classes() { DestroyAutomationClasses(); }
  } classes;
  Provider(5, "Kadro.EchoProvider");
  TExternalOperator& f = Function("echo");
  f.Definition = "price * 2";
  EXPECT_EQ(f.Evaluate(), 0);
  EXPECT_EQ(out->Value.Narrow(), "echo price * 2");
  EXPECT_TRUE(out->Changed);

  // The variable's contents: the provider is handed the function's and the variable's faces.
  TKadroContents shown;
  out->ComputeValue(shown, 0, false);
  EXPECT_EQ(shown.Narrow(), std::string("for ") + out->Name);

  // A question about an object carries the object's face; without an object nothing is asked.
  TRectangle frame(label.get(), label->NewObjectId());
  int32_t number = 0;
  Calls();
  EXPECT_TRUE(f.QueryObjectValue(label.get(), &frame, &number));
  EXPECT_EQ(number, 1);
  const std::string c = "Kadro.EchoProvider:";
  EXPECT_EQ(Calls(), (std::vector<std::string>{c + "7", c + "6", c + "8", c + "38", c + "23"}));
  EXPECT_FALSE(f.QueryObjectValue(label.get(), nullptr, &number));
  EXPECT_TRUE(Calls().empty());

  // A program without automation classes hands over no faces, and this provider then fails.
  DestroyAutomationClasses();
  out->Value = TKadroContents(std::string("kept"));
  EXPECT_EQ(f.Evaluate(), -2);
  EXPECT_EQ(out->Value.Narrow(), "kept");
}

TEST_F(ProviderTest, AutomationMakesFunctionsUnderTheFirstFreeId) {
  Function("A");
  TExternalOperator* made = CreateExternalFunction(label.get());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ID, 2);
  EXPECT_STREQ(made->Name, "ContentsProvider 2");
  EXPECT_EQ(made->OperatorKind, OpExternal);
  EXPECT_EQ(label->Functions.Size(), 2u);
}

TEST_F(ProviderTest, RecordAndDescription) {
  TExternalOperator& f = Function("Sample", true);
  f.Definition = "price * 2";
  auto read = RoundTrip<TExternalOperator>(f);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->ProviderName, "Sample");
  EXPECT_EQ(read->Definition, "price * 2");
  EXPECT_TRUE(read->bContentsProvider);
  EXPECT_FALSE(read->InputsReady());
  char small[8] = "keep";
  EXPECT_EQ(f.GetDescriptionText(small, sizeof small, false), 39);
  EXPECT_STREQ(small, "keep");
  char buffer[64] = "A\r\n";
  ASSERT_EQ(f.GetDescriptionText(buffer, sizeof buffer, true), 0);
  EXPECT_STREQ(buffer, "A\r\nFuncName=Ext\r\nFuncProviderName=Sample\r\n");
}

}  // namespace
