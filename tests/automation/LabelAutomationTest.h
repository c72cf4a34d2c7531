// Shared fixture of the automation faces: the English strings, the automation classes and one
// label, made fresh for every test and released before the classes go.
#pragma once

#include <memory>

#include "automation/AutomationServer.h"
#include "label/TLabel.h"
#include "services/ErrorReport.h"
#include "services/StringResources.h"
#include "tests/support/KadroFixture.h"

namespace kadro::test {

class LabelAutomationTest : public KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    static const TResourceModule english("RESENG.DLL");
    ResModule = &english;
    MakeAutomationClasses();
    label = std::make_unique<TLabel>(false);
    SilentError = TSilentError{};
  }
  void TearDown() override {
    label.reset();
    DestroyAutomationClasses();
    ResModule = nullptr;
    KadroTest::TearDown();
  }
  std::unique_ptr<TLabel> label;
};

}  // namespace kadro::test
