// Helpers of the framework tests: an application without display and a window that records
// what reaches it.
#pragma once

#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "tests/support/KadroFixture.h"

#include <string>
#include <vector>

class FrameworkTest : public kadro::test::KadroTest {
 protected:
  void TearDown() override {
    SetDialogResponder(nullptr);
    SetMessageBoxResponder(nullptr);
    SetMessageBoxDisplay(nullptr);
    KadroTest::TearDown();
  }
};

// Records messages and commands in arrival order.
class TRecorder : public TWindow {
  DECLARE_RESPONSE_TABLE(TRecorder);

 public:
  explicit TRecorder(TWindow* parent = nullptr, int id = 0) : TWindow(parent, "recorder") { Attr.Id = id; }
  std::vector<std::string> seen;

  LRESULT EvUser(WPARAM wp, LPARAM) {
    seen.push_back("user" + std::to_string(wp));
    return static_cast<LRESULT>(wp);
  }
  LRESULT EvTimer(WPARAM wp, LPARAM) {
    seen.push_back("timer" + std::to_string(wp));
    return 0;
  }
};
