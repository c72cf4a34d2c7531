/*
 * Serves two small test objects to automation clients through symbol tables. Each callable row
 * names a builder, which reads what it needs from the argument stack and returns a new command;
 * the command's Execute does the work and its Return hands the result over as a TAutoVal.
 * MakeTestClasses completes the tables and creates both class objects, so it must run before
 * anything uses the two class pointers, and DestroyTestClasses frees them again.
 */
#include "tests/platform/ole/AutoTestClass.h"

#include <stdexcept>

int TTestChild::Alive = 0;
TAutoClass* TestThingClass = nullptr;
TAutoClass* TestChildClass = nullptr;

namespace {

// The object must really be a TTestThing, since the cast's result is dereferenced unchecked.
TTestThing& Thing(TAutoServed* o) { return *dynamic_cast<TTestThing*>(o); }

struct TCommand_PropCount : TAutoCommand {
  TCommand_PropCount(TAutoServed* o, int attr, int32_t v) : TAutoCommand(attr), owner(o), value(v) {}
  void Execute() override {
    ++Thing(owner).Calls;
    if (Attr & akGet)
      value = Thing(owner).Count;
    else
      Thing(owner).Count = value;
  }
  void Return(TAutoVal& v) override { v = TAutoVal(value); }
  TAutoServed* owner;
  int32_t value;
};
// Only a put reads the stack; a get starts from 0, and Execute replaces that with the current
// Count.
TAutoCommand* BuildCount(TAutoServed* o, int attr, TAutoStack& s) {
  return new TCommand_PropCount(o, attr, (attr & akGet) ? 0 : s.Long(TAutoStack::PutIndex));
}

struct TCommand_PropName : TAutoCommand {
  using TAutoCommand::TAutoCommand;
  // The last character lies outside the basic plane, so the text is 8 UTF-16 units for 7
  // characters.
  void Return(TAutoVal& v) override { v = TAutoVal(u"Grüße 😀"); }
};
TAutoCommand* BuildName(TAutoServed*, int attr, TAutoStack&) { return new TCommand_PropName(attr); }

struct TCommand_FuncAdd : TAutoCommand {
  TCommand_FuncAdd(TAutoServed* o, int attr, int32_t a, int16_t b) : TAutoCommand(attr), owner(o), a(a), b(b) {}
  // The 16-bit number is sign-extended before the unsigned sum, so 5 and -1 give 4, while
  // 2147483647 and 1 wrap to -2147483648.
  void Execute() override {
    ++Thing(owner).Calls;
    // A client may send any two numbers: the sum wraps at 32 bits rather than overflow.
    result = static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(static_cast<int32_t>(b)));
  }
  void Return(TAutoVal& v) override { v = TAutoVal(result); }
  TAutoServed* owner;
  int32_t a;
  int16_t b;
  int32_t result = 0;
};
TAutoCommand* BuildAdd(TAutoServed* o, int attr, TAutoStack& s) { return new TCommand_FuncAdd(o, attr, s.Long(0), s.Short(1)); }

struct TCommand_FuncNot : TAutoCommand {
  TCommand_FuncNot(int attr, bool v) : TAutoCommand(attr), v(v) {}
  void Return(TAutoVal& out) override { out = TAutoVal(!v); }
  bool v;
};
TAutoCommand* BuildNot(TAutoServed*, int attr, TAutoStack& s) { return new TCommand_FuncNot(attr, s.Bool(0)); }

struct TCommand_FuncEcho : TAutoCommand {
  TCommand_FuncEcho(int attr, std::u16string v) : TAutoCommand(attr), v(std::move(v)) {}
  void Return(TAutoVal& out) override { out = TAutoVal(v); }
  std::u16string v;
};
TAutoCommand* BuildEcho(TAutoServed*, int attr, TAutoStack& s) { return new TCommand_FuncEcho(attr, s.Wide(0)); }

struct TCommand_FuncBoom : TAutoCommand {
  using TAutoCommand::TAutoCommand;
  void Execute() override { throw std::runtime_error("the accessor failed"); }
};
TAutoCommand* BuildBoom(TAutoServed*, int attr, TAutoStack&) { return new TCommand_FuncBoom(attr); }

struct TCommand_PropChild : TAutoCommand {
  using TAutoCommand::TAutoCommand;
  // Every call makes a fresh child on the heap, unlike Own, which hands out the address of the one
  // the thing already has.
  void Return(TAutoVal& v) override { v = TAutoVal(TAutoDescriptor{new TTestChild, TestChildClass, 1}); }
};
TAutoCommand* BuildChild(TAutoServed*, int attr, TAutoStack&) { return new TCommand_PropChild(attr); }

struct TCommand_PropOwn : TAutoCommand {
  TCommand_PropOwn(TAutoServed* o, int attr) : TAutoCommand(attr), owner(o) {}
  void Return(TAutoVal& v) override { v = TAutoVal(TAutoDescriptor{&Thing(owner).Own, TestChildClass, 0}); }
  TAutoServed* owner;
};
TAutoCommand* BuildOwn(TAutoServed* o, int attr, TAutoStack&) { return new TCommand_PropOwn(o, attr); }

struct TCommand_PropValue : TAutoCommand {
  TCommand_PropValue(TAutoServed* o, int attr) : TAutoCommand(attr), owner(o) {}
  void Return(TAutoVal& v) override { v = TAutoVal(dynamic_cast<TTestChild*>(owner)->Value); }
  TAutoServed* owner;
};
TAutoCommand* BuildValue(TAutoServed* o, int attr, TAutoStack&) { return new TCommand_PropValue(o, attr); }

struct TCommand_dtr : TAutoCommand {
  TCommand_dtr(TAutoServed* o, int mode) : TAutoCommand(0), owner(o), mode(mode) {}
  // Mode 2 leaves the object alone; any other mode deletes it, and owner must not be used after
  // that.
  void Execute() override {
    if (mode != 2) delete owner;
  }
  TAutoServed* owner;
  int mode;
};
TAutoCommand* BuildChildRelease(TAutoServed* o, int mode) { return new TCommand_dtr(o, mode); }

TAutoServed* LocateOwn(TAutoServed* o) { return &Thing(o).Own; }

TAutoSymbol childTable[] = {
    {"Value", "", akGet, -1, {VT_I4}, BuildValue},
    {"ITestChild", "", akClose, 0, {}, nullptr, nullptr, nullptr, 320},
};

// Argument rows directly follow their method, in the order of the stack indexes its builder reads:
// A is Long(0), B is Short(1). Rows refer to the child class by the address of its pointer, as the
// class does not exist yet when the table is initialised. Last shares Count's builder, so it reads
// the same number.
TAutoSymbol thingTable[] = {
    {"Count", "", akProperty, -1, {VT_I4}, BuildCount},
    {"Name", "", akGet, -1, {VT_BSTR}, BuildName},
    {"Add", "", akMethod, -1, {VT_I4}, BuildAdd},
    {"A", "", akArg, 0, {VT_I4}},
    {"B", "", akArg, 0, {VT_I2}},
    {"Not", "", akMethod, -1, {VT_BOOL}, BuildNot},
    {"V", "", akArg, 0, {VT_BOOL}},
    {"Echo", "", akMethod, -1, {VT_BSTR}, BuildEcho},
    {"Text", "", akArg, 0, {VT_BSTR}},
    {"Boom", "", akMethod, -1, {VT_EMPTY}, BuildBoom},
    {"Child", "", akGet, -1, {VT_DISPATCH, &TestChildClass}, BuildChild},
    {"Own", "", akGet, -1, {VT_DISPATCH, &TestChildClass}, BuildOwn},
    {"ITestChild", "", akExtends, 0, {VT_DISPATCH, &TestChildClass}},
    {"Last", "", akGet, 0, {VT_I4}, BuildCount},
    {"ITestThing", "A thing to test with", akClose, 0, {}, nullptr, nullptr, nullptr, 320},
};

}  // namespace

// The indexes 1 and 12 are the two ITestChild rows, so adding or moving rows before them means
// changing the numbers here. The child class comes first, so its pointer is set by the time the
// thing's class is built from a table that refers to it.
void MakeTestClasses() {
  childTable[1].Release = BuildChildRelease;
  thingTable[12].Locate = LocateOwn;
  TestChildClass = new TAutoClass(childTable, typeid(TTestChild));
  TestThingClass = new TAutoClass(thingTable, typeid(TTestThing));
}

// Clearing the pointers makes a second call harmless, as deleting null does nothing.
void DestroyTestClasses() {
  delete TestThingClass;
  delete TestChildClass;
  TestThingClass = TestChildClass = nullptr;
}
