// A small served class for the automation server's tests: a thing with a counter, a read-only
// name, methods with typed arguments, a child handed out for the client alone (release mode 1)
// and the child's interface merged in by an extends entry.
#pragma once

#include "platform/ole/TAutoClass.h"

#include <string>

struct TTestChild : TAutoServed {
  TTestChild() { ++Alive; }
  ~TTestChild() override { --Alive; }
  int32_t Value = 7;
  static int Alive;
};

struct TTestThing : TAutoServed {
  int32_t Count = 0;
  TTestChild Own;  // the object the extends entry answers with
  int Calls = 0;
};

extern TAutoClass* TestThingClass;
extern TAutoClass* TestChildClass;

// Builds the two class records (the thing's table extends the child's); destroys them again.
void MakeTestClasses();
void DestroyTestClasses();
