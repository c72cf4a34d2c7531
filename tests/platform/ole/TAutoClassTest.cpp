/*
 * Drives the automation server's class tables and connections directly, with requests built in
 * memory and no socket between. The fixture registers a factory for one shared object, and each
 * test opens a TAutoConnection, obtains a handle from it and sends calls by member number, judging
 * the reply's result code and typed value. Since the served object belongs to the fixture, tests
 * also read and change it behind the connection's back. Hooks and registrations are global to the
 * program, so whatever a test sets it must take back before its locals go.
 */
#include "platform/ole/TAutoClass.h"
#include "platform/ole/TAutoConnection.h"
#include "tests/platform/ole/AutoTestClass.h"
#include "tests/support/KadroFixture.h"

#include <sstream>

namespace {

class TAutoClassTest : public kadro::test::KadroTest {
 protected:
  // The factory reads TestThingClass only when a client creates an object, so the class records
  // must exist by then. Every creation hands out the same fixture member, with release mode 0 so
  // that the connection never deletes it.
  void SetUp() override {
    KadroTest::SetUp();
    MakeTestClasses();
    RegisterServedClass("Test.Thing", [this](TAutoDescriptor& out) {
      out = TAutoDescriptor{&thing, TestThingClass, 0};
      return S_OK_;
    });
  }
  // Reverse order of SetUp: the name goes first, so that no creation can reach a class record
  // already destroyed.
  void TearDown() override {
    UnregisterServedClass("Test.Thing");
    DestroyTestClasses();
    KadroTest::TearDown();
  }
  // A failed creation is recorded but does not stop the test, which then goes on with a default
  // handle.
  TAutoHandle Create(TAutoConnection& c) {
    TAutoRequest r;
    r.Op = TAutoOp::CreateObject;
    r.Text = u"test.thing";  // ProgIDs in any case
    const TAutoReply reply = c.Handle(r);
    EXPECT_EQ(reply.Result, S_OK_);
    return reply.Value.Is<TAutoHandle>() ? reply.Value.Get<TAutoHandle>() : TAutoHandle{};
  }
  static TAutoReply Invoke(TAutoConnection& c, TAutoHandle h, int32_t id, uint8_t kind, std::vector<TAutoVal> args = {}) {
    TAutoRequest r;
    r.Op = TAutoOp::Invoke;
    r.Handle = h.Id;
    r.DispId = id;
    r.Kind = kind;
    r.Args = std::move(args);
    return c.Handle(r);
  }
  static TAutoReply Release(TAutoConnection& c, TAutoHandle h) {
    TAutoRequest r;
    r.Op = TAutoOp::Release;
    r.Handle = h.Id;
    return c.Handle(r);
  }
  // Built anew for each test, so Count and Calls start at 0. Its Own member is a TTestChild and is
  // therefore counted in TTestChild::Alive.
  TTestThing thing;
};

TEST_F(TAutoClassTest, MembersAreNumberedInTableOrderWithTheExtendedTableMergedIn) {
  // Names are found in any case. The thing's own members come first, so the child's Value, number
  // 1 in its own table, is 9 here. "A" is a parameter of Add, not a member, and gives -1 like an
  // unknown name.
  struct Case {
    const char* name;
    int32_t id;
  } cases[] = {{"Count", 1}, {"name", 2}, {"ADD", 3}, {"Not", 4}, {"Echo", 5}, {"Boom", 6},
               {"Child", 7}, {"Own", 8},  {"Value", 9}, {"Last", 0}, {"A", -1}, {"Nothing", -1}};
  for (const Case& c : cases) EXPECT_EQ(TestThingClass->FindName(c.name), c.id) << c.name;
  // The explicit id took a place in the count: no member answers 10.
  TAutoMember m;
  EXPECT_FALSE(TestThingClass->FindMember(10, m));
  EXPECT_EQ(TestThingClass->GetTypeFlags(), 320u);
  std::ostringstream text;
  TAutoClass::WriteTypeLibrary(text);
  EXPECT_NE(text.str().find("  3 Add method long(long A, short B)"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("  9 Value get long()"), std::string::npos);
}

TEST_F(TAutoClassTest, CallsAreCheckedBeforeTheAccessorRuns) {
  TAutoConnection c;
  const TAutoHandle h = Create(c);
  // Member 3 is Add(long A, short B): one argument leaves B missing and three are too many. 3e9 is
  // beyond the 2147483647 a long can hold, and 70000 beyond the 32767 of a short.
  struct Case {
    int32_t id;
    uint8_t kind;
    std::vector<TAutoVal> args;
    HRESULT_T expected;
  } cases[] = {
      {3, akMethod, {TAutoVal(int32_t{1})}, DISP_E_PARAMNOTOPTIONAL},
      {3, akMethod, {TAutoVal(int32_t{1}), TAutoVal(int16_t{2}), TAutoVal(int32_t{3})}, DISP_E_BADPARAMCOUNT},
      {2, akPut, {TAutoVal(u"x")}, DISP_E_MEMBERNOTFOUND},  // a read-only property
      {3, akGet, {}, DISP_E_MEMBERNOTFOUND},                // a method read as property
      {99, akMethod, {}, DISP_E_MEMBERNOTFOUND},
      {1, 8, {}, DISP_E_MEMBERNOTFOUND},                    // no such kind of call
      {3, akMethod, {TAutoVal(u"12abc"), TAutoVal(int16_t{1})}, DISP_E_TYPEMISMATCH},
      {3, akMethod, {TAutoVal(3e9), TAutoVal(int16_t{1})}, DISP_E_OVERFLOW},
      {3, akMethod, {TAutoVal(int32_t{1}), TAutoVal(int32_t{70000})}, DISP_E_OVERFLOW},
      {3, akMethod, {TAutoVal(TAutoHandle{0}), TAutoVal(int16_t{1})}, DISP_E_TYPEMISMATCH},
  };
  for (const Case& k : cases) EXPECT_EQ(Invoke(c, h, k.id, k.kind, k.args).Result, k.expected) << k.id;
  // One check after the whole table: a single accessor run by any of the refused calls would show
  // here.
  EXPECT_EQ(thing.Calls, 0);
}

TEST_F(TAutoClassTest, ArgumentsAreConvertedStrictlyToTheirDeclaredTypes) {
  // The range check includes the limits, so -32768 still fits VT_I2. True becomes -1, the
  // automation value for it, while any nonzero number reads as true. Empty text is no number, yet
  // an empty value does convert to empty text.
  struct Case {
    TAutoVal in;
    VARTYPE to;
    HRESULT_T hr;
    TAutoVal out;
  } cases[] = {
      {TAutoVal(u"12"), VT_I4, S_OK_, TAutoVal(int32_t{12})},
      {TAutoVal(u" -12 "), VT_I4, S_OK_, TAutoVal(int32_t{-12})},
      {TAutoVal(u"12abc"), VT_I4, DISP_E_TYPEMISMATCH, TAutoVal()},
      {TAutoVal(u""), VT_I4, DISP_E_TYPEMISMATCH, TAutoVal()},
      {TAutoVal(u"99999999999"), VT_I4, DISP_E_OVERFLOW, TAutoVal()},
      {TAutoVal(3e9), VT_I4, DISP_E_OVERFLOW, TAutoVal()},
      {TAutoVal(2.5), VT_I4, S_OK_, TAutoVal(int32_t{2})},  // halves to even
      {TAutoVal(int32_t{70000}), VT_I2, DISP_E_OVERFLOW, TAutoVal()},
      {TAutoVal(int32_t{-32768}), VT_I2, S_OK_, TAutoVal(int16_t{-32768})},
      {TAutoVal(true), VT_I4, S_OK_, TAutoVal(int32_t{-1})},
      {TAutoVal(int32_t{2}), VT_BOOL, S_OK_, TAutoVal(true)},
      {TAutoVal(u"false"), VT_BOOL, S_OK_, TAutoVal(false)},
      {TAutoVal(u"maybe"), VT_BOOL, DISP_E_TYPEMISMATCH, TAutoVal()},
      {TAutoVal(int32_t{42}), VT_BSTR, S_OK_, TAutoVal(u"42")},
      {TAutoVal(), VT_BSTR, S_OK_, TAutoVal(u"")},
      {TAutoVal(TAutoDescriptor{}), VT_I4, DISP_E_TYPEMISMATCH, TAutoVal()},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    TAutoVal out;
    EXPECT_EQ(CoerceAutoVal(cases[i].in, cases[i].to, out), cases[i].hr) << i;
    // The out column of a failing case is only a filler and is not compared.
    if (cases[i].hr == S_OK_) {
      EXPECT_TRUE(out == cases[i].out) << i;
    }
  }
}

TEST_F(TAutoClassTest, CallsRunAndAnswerTypedValues) {
  TAutoConnection c;
  const TAutoHandle h = Create(c);
  // The text is converted to the property's long before it is stored.
  EXPECT_EQ(Invoke(c, h, 1, akPut, {TAutoVal(u"41")}).Result, S_OK_);
  EXPECT_EQ(thing.Count, 41);
  EXPECT_TRUE(Invoke(c, h, 1, akGet).Value == TAutoVal(int32_t{41}));
  EXPECT_TRUE(Invoke(c, h, 0, akGet).Value == TAutoVal(int32_t{41}));  // by its explicit id
  // Both arguments are converted first: "40" gives 40 and true gives -1, hence 39.
  EXPECT_TRUE(Invoke(c, h, 3, akMethod, {TAutoVal(u"40"), TAutoVal(true)}).Value == TAutoVal(int32_t{39}));
  const TAutoReply no = Invoke(c, h, 4, akMethod, {TAutoVal(int32_t{0})});
  EXPECT_EQ(no.Value.VarType(), VT_BOOL);
  EXPECT_TRUE(no.Value == TAutoVal(true));
  // Letters outside ASCII and a character that takes two UTF-16 units must come back unchanged.
  EXPECT_TRUE(Invoke(c, h, 5, akMethod, {TAutoVal(u"Grüße 😀")}).Value == TAutoVal(u"Grüße 😀"));
  // A member of the extended table acts on the object its locator names.
  thing.Own.Value = 12;
  EXPECT_TRUE(Invoke(c, h, 9, akGet).Value == TAutoVal(int32_t{12}));
  // A failure inside the accessor comes back as a reply carrying its message, rather than escaping
  // through Handle.
  const TAutoReply boom = Invoke(c, h, 6, akMethod);
  EXPECT_EQ(boom.Result, DISP_E_EXCEPTION);
  EXPECT_EQ(boom.ErrorText, u"the accessor failed");
}

TEST_F(TAutoClassTest, ObjectsForTheClientAloneGoWithTheLastReference) {
  // Counts are taken relative to this one, because the fixture's own child is already alive.
  const int before = TTestChild::Alive;
  {
    TAutoConnection c;
    const TAutoHandle h = Create(c);
    const TAutoReply child = Invoke(c, h, 7, akGet);
    ASSERT_TRUE(child.Value.Is<TAutoHandle>());
    EXPECT_EQ(TTestChild::Alive, before + 1);
    // The child is called through its own table, where Value is number 1 and starts at 7.
    EXPECT_TRUE(Invoke(c, child.Value.Get<TAutoHandle>(), 1, akGet).Value == TAutoVal(int32_t{7}));
    EXPECT_EQ(Release(c, child.Value.Get<TAutoHandle>()).Result, S_OK_);
    EXPECT_EQ(TTestChild::Alive, before);
    // The handle is not given again, and a call on it finds nothing.
    EXPECT_EQ(Invoke(c, child.Value.Get<TAutoHandle>(), 1, akGet).Result, RPC_E_DISCONNECTED);
    // This second child is deliberately not released, so that only the closing connection can
    // delete it.
    const TAutoReply second = Invoke(c, h, 7, akGet);
    EXPECT_GT(second.Value.Get<TAutoHandle>().Id, child.Value.Get<TAutoHandle>().Id);
    EXPECT_EQ(TTestChild::Alive, before + 1);
  }  // the connection closes: its references go
  EXPECT_EQ(TTestChild::Alive, before);
}

TEST_F(TAutoClassTest, ObjectsOfTheModelStayAndAGoneOneAnswersDisconnected) {
  TAutoConnection c;
  const TAutoHandle h = Create(c);
  const int alive = TTestChild::Alive;
  const TAutoHandle own = Invoke(c, h, 8, akGet).Value.Get<TAutoHandle>();
  EXPECT_EQ(Release(c, own).Result, S_OK_);
  EXPECT_EQ(TTestChild::Alive, alive);  // nothing deleted: mode 0
  // Releasing gave up the client's reference only, so the same object can be asked for again and
  // still answers.
  const TAutoHandle again = Invoke(c, h, 8, akGet).Value.Get<TAutoHandle>();
  EXPECT_TRUE(Invoke(c, again, 1, akGet).Value == TAutoVal(int32_t{7}));

  auto gone = std::make_unique<TTestThing>();
  RegisterServedClass("Test.Gone", [&](TAutoDescriptor& out) {
    out = TAutoDescriptor{gone.get(), TestThingClass, 0};
    return S_OK_;
  });
  TAutoRequest r;
  r.Op = TAutoOp::CreateObject;
  r.Text = u"Test.Gone";
  const TAutoHandle g = c.Handle(r).Value.Get<TAutoHandle>();
  // The object dies while the client still holds a handle to it; the next call must notice this
  // instead of following a stale pointer.
  gone.reset();
  EXPECT_EQ(Invoke(c, g, 1, akGet).Result, RPC_E_DISCONNECTED);
  // A dead handle passed as an argument is reported as disconnected, unlike the null handle in the
  // earlier table, which is a type mismatch.
  EXPECT_EQ(Invoke(c, h, 3, akMethod, {TAutoVal(int32_t{1}), TAutoVal(TAutoHandle{g.Id})}).Result, RPC_E_DISCONNECTED);
  UnregisterServedClass("Test.Gone");
  r.Text = u"Test.Nothing";
  EXPECT_EQ(c.Handle(r).Result, CO_E_CLASSSTRING);
}

// The program repaints its windows after a client's change, never after a mere read: the hook at
// the end of each request is told which of the two it was.
TEST_F(TAutoClassTest, TheEndOfEachRequestTellsWhetherItOnlyRead) {
  std::vector<bool> ends;
  // The hook refers to the local vector, so it is removed below before the vector goes out of
  // scope.
  SetAutoCallEndHook([&](bool onlyRead) { ends.push_back(onlyRead); });
  TAutoConnection c;
  const TAutoHandle h = Create(c);
  const int32_t value = TestThingClass->FindName("Value");
  const int32_t add = TestThingClass->FindName("Add");
  EXPECT_EQ(Invoke(c, h, value, akGet).Result, S_OK_);
  Invoke(c, h, value, akPut, {TAutoVal(int32_t{4})});
  Invoke(c, h, add, akMethod, {TAutoVal(int32_t{1}), TAutoVal(int16_t{2})});
  SetAutoCallEndHook(nullptr);
  // The creation, the read, the write and the method.
  EXPECT_EQ(ends, (std::vector<bool>{false, true, false, false}));
}

TEST_F(TAutoClassTest, ACallArrivingWhileAnotherRunsOrTheProgramIsBusyIsToldToRetry) {
  TAutoConnection first, second;
  const TAutoHandle h1 = Create(first);
  const TAutoHandle h2 = Create(second);
  // A call that pumps the loop lets the second client's call in: it must not run inside it.
  HRESULT_T nested = S_OK_;
  // The hook runs within the first client's call, which stands in for a command that pumps the
  // loop. The outer call must still succeed although the nested one is refused.
  TAutoCommand::Hook = [&](TAutoCommand&) {
    nested = Invoke(second, h2, 1, akGet).Result;
    return true;
  };
  EXPECT_EQ(Invoke(first, h1, 1, akGet).Result, S_OK_);
  TAutoCommand::Hook = nullptr;
  EXPECT_EQ(nested, RPC_E_SERVERCALL_RETRYLATER);
  // A print run of the program pumps the loop too.
  SetAutoServerBusyCheck([] { return true; });
  EXPECT_EQ(Invoke(second, h2, 1, akGet).Result, RPC_E_SERVERCALL_RETRYLATER);
  SetAutoServerBusyCheck(nullptr);
  // The same call succeeds once the check is removed, so a refusal leaves neither the connection
  // nor its handle unusable.
  EXPECT_EQ(Invoke(second, h2, 1, akGet).Result, S_OK_);
}

}  // namespace
