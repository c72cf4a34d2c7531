// A stand-in label for the variable tests: the variables reach their label only through the
// label link, so a test label answers those questions from plain fields.
#pragma once

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/DefaultPictures.h"
#include "services/StringResources.h"
#include "services/TExtKadroError.h"
#include "platform/core/Folders.h"
#include "tests/support/KadroFixture.h"
#include "variables/TFormat.h"
#include "variables/TPicture.h"
#include "variables/TVar.h"
#include "variables/TVarLabelLink.h"
#include "variables/TVars.h"

namespace vartest {

// Vars is an owning list, so variables added to it are destroyed with the label. Tests set the
// other fields directly to steer what the link answers.
struct TestLabel {
  TVars Vars{nullptr, true};
  TFormats Formats;
  bool FillingPreview = false;
  int SampleDisplayMode = 0;
  bool Printing = false;
  bool PrintRun = false;
  int LabelsPerPage = 0;
  int PrinterVarMode = 0;
  uint32_t DriverFlags = 0;
  uint16_t VariableSupport = 0;
  std::vector<TVarObjectView> Objects;
};

// The label pointer serves only as a handle. It must come from AsLabel and be turned back here
// before anything is read, because no TLabelCore stands behind it.
inline TestLabel* Of(TLabelCore* label) { return reinterpret_cast<TestLabel*>(label); }
inline TLabelCore* AsLabel(TestLabel& label) { return reinterpret_cast<TLabelCore*>(&label); }

class VariablesTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    // Month and weekday names and the regional defaults follow the process locale: pin the
    // plain one so that the machine's own locale never shows through.
    const char* lcAll = std::getenv("LC_ALL");
    // Copied at once, since setenv may invalidate the pointer getenv returned. An empty optional
    // records that the variable was not set, which TearDown needs to know.
    savedLcAll_ = lcAll ? std::optional<std::string>(lcAll) : std::nullopt;
    setenv("LC_ALL", "C", 1);
    // Static, because ResModule keeps pointing to it after SetUp returns.
    static const TResourceModule english("ENG");
    ResModule = &english;
    ResetSamplePlaceholder();
    ClearFormatList();
    // A fatal failure here ends SetUp, and the test body is then not run.
    ASSERT_GT(LoadGlobalFormats(kadro::platform::ProgramDataDir()), 0);
    ExtKadroError().Clear();
    TVarLabelLink& link = VarLabelLink();
    // Starts from an empty link, so no answer set by an earlier test survives.
    link = TVarLabelLink{};
    // The lambdas capture nothing and find the label through their argument. The lists are given
    // by address, so changes made through the link reach the test's own label.
    link.Vars = [](TLabelCore* l) { return &Of(l)->Vars; };
    link.Formats = [](TLabelCore* l) { return &Of(l)->Formats; };
    link.FillingPreview = [](TLabelCore* l) { return Of(l)->FillingPreview; };
    link.SetFillingPreview = [](TLabelCore* l, bool on) { Of(l)->FillingPreview = on; };
    // Takes a null label and answers 0, as VariableSupport does; the other answers need a real
    // label.
    link.SampleDisplayMode = [](TLabelCore* l) { return l ? Of(l)->SampleDisplayMode : 0; };
    link.SetSampleDisplayMode = [](TLabelCore* l, int mode) { Of(l)->SampleDisplayMode = mode; };
    link.IsPrinting = [](TLabelCore* l) { return Of(l)->Printing; };
    link.HasPrintRun = [](TLabelCore* l) { return Of(l)->PrintRun; };
    link.LabelsPerPage = [](TLabelCore* l) { return Of(l)->LabelsPerPage; };
    link.PrinterVarMode = [](TLabelCore* l) { return Of(l)->PrinterVarMode; };
    link.DriverFlags = [](TLabelCore* l) { return Of(l)->DriverFlags; };
    link.VariableSupport = [](TLabelCore* l) { return l ? Of(l)->VariableSupport : uint16_t{0}; };
    // Without a declared return type the lambda returns a copy, so callers cannot alter the
    // label's own vector.
    link.Objects = [](TLabelCore* l) { return Of(l)->Objects; };
  }
  void TearDown() override {
    // label_ is a member and outlives TearDown, so its variables are destroyed when the link is
    // already empty.
    VarLabelLink() = TVarLabelLink{};
    ClearFormatList();
    ReleaseDefaultPictures();
    ExtKadroError().Clear();
    ResetSamplePlaceholder();
    ResModule = nullptr;
    if (savedLcAll_) setenv("LC_ALL", savedLcAll_->c_str(), 1);
    else unsetenv("LC_ALL");
    KadroTest::TearDown();
  }

  // A variable of the test label, owned by its list.
  TVar* AddVar(int id, int kind = VarPlain) {
    auto* v = new TVar(AsLabel(label_), id);
    v->InputType = kind;
    label_.Vars.Add(v);
    return v;
  }

  // The ids of the pending error entries, in order.
  static std::vector<long> PendingIds() {
    std::vector<long> ids;
    for (int i = 0; i < ExtKadroError().GetEntryCount(); ++i) {
      long id = 0;
      TKadroContents text;
      ExtKadroError().GetEntry(i, id, text);
      ids.push_back(id);
    }
    return ids;
  }
  static std::string PendingText(long wanted) {
    for (int i = 0; i < ExtKadroError().GetEntryCount(); ++i) {
      long id = 0;
      TKadroContents text;
      ExtKadroError().GetEntry(i, id, text);
      if (id == wanted) return text.Narrow();
    }
    return "<none>";
  }

  TestLabel label_;

 private:
  std::optional<std::string> savedLcAll_;
};

}  // namespace vartest
