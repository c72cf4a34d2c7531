// A label in a fresh home with the English texts loaded, for the object-model tests.
#pragma once

#include <memory>
#include <optional>

#include "services/StringResources.h"
#include "label/TLabel.h"
#include "services/TDeskTop.h"
#include "tests/support/KadroFixture.h"
#include "tests/support/KeptSnapPreferences.h"

class LabelTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    static const TResourceModule english("RESENG.DLL");
    ResModule = &english;
    keptSnap_.emplace();
    label = std::make_unique<TLabel>(false);
  }
  void TearDown() override {
    label.reset();
    keptSnap_.reset();
    ResModule = nullptr;
    KadroTest::TearDown();
  }
  // Adds an object to the label (the label owns it) and answers it.
  template <class T>
  T* Place(T* object) {
    label->AddObject(std::unique_ptr<TObject>(object), false);
    return object;
  }

  std::unique_ptr<TLabel> label;

 private:
  std::optional<kadro::test::KeptSnapPreferences> keptSnap_;
};
