// The rectangle and ellipse wizards on a label bound to our label printer: the corrections of
// their edits, the check against the driver's shape capabilities, and what Finish writes.
#include "wizards/TRectWizard.h"

#include "label/TLabelEditorHooks.h"
#include "objects/TObjectDefaults.h"
#include "objects/TRectangle.h"
#include "platform/core/Folders.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TModule.h"
#include "platform/resources/ResourceModule.h"
#include "platform/utility/TUnitEdit.h"
#include "services/TDeskTop.h"
#include "services/TRegProfile.h"
#include "tests/objects/PrinterBench.h"
#include "tests/wizards/WizardMnemonics.h"

#include <functional>
#include <memory>

namespace {

// A test binds a printer model, puts a shape on the label and runs the shape's wizard with a
// function that plays the user. The model comes first, since the wizard checks the shape against
// that driver.
class ShapeWizardTest : public PrinterBench {
 protected:
  void SetUp() override {
    PrinterBench::SetUp();
    module_ = std::make_unique<TModule>(
        "wizards", std::make_shared<kadro::platform::ResourceModule>(kadro::platform::ResourceModule::FromFolder(
                       kadro::platform::ResourceModule::FolderOf("ENG"), "ENG")));
    app_ = std::make_unique<TApplication>("test");
    // The desktop settings are reset and loaded first; unit and show mode are set afterwards
    // because Load would otherwise have the last word on them.
    DeskTop = TDeskTop();
    DeskTop.Load();
    // The tests type millimetres.
    DeskTop.CurrentUnit = TUnit::Mm;
    label = std::make_unique<TLabel>(false);
    // Page by page.
    DeskTop.WizardUsage |= TRectWizard::ShowModeBit | TEllipseWizard::ShowModeBit;
  }
  void TearDown() override {
    SetDialogResponder(nullptr);
    SetMessageBoxResponder(nullptr);
    app_.reset();
    DeskTop = TDeskTop();
    // Finish makes a shape the defaults of its kind. Without this, shapes of a later test could
    // start from the thickness of an earlier one.
    ClearKindDefaultsBlocks();
    PrinterBench::TearDown();
  }
  // A shape in millimetres on the label (logical units are 0.01 mm).
  TRectangle* Shape(bool ellipse, int wMm, int hMm) {
    // One millimetre is 100 logical units, so a shape of 20 by 8 mm is 2000 by 800. The third and
    // last flag turns the rectangle into an ellipse.
    auto* s = Place(new TRectangle(label.get(), label->NewObjectId(), 1000, 1000, wMm * 100, hMm * 100, false, false,
                                   ellipse));
    // Brings the unit fields in line with the plain lengths. A test that changes a thickness the
    // wizard is to show calls it again.
    s->SetupUnits();
    return s;
  }
  // Opens the wizard W on the shape. The function gets the open wizard, and its return value is
  // the button pressed at the end; if it has already closed the wizard through Finish, the result
  // of Finish counts, as the tests that expect IDOK show.
  template <class W>
  int Run(TRectangle* shape, const std::function<int(W&)>& act) {
    SetDialogResponder([&](TWindow& w) { return act(dynamic_cast<W&>(w)); });
    W wizard(nullptr, shape, module_.get());
    return wizard.Execute();
  }
  // Types a value in millimetres into an edit and leaves it for another control.
  static void Enter(TUnitEdit* edit, TWindow* next, const char* mm) {
    // The order matters: the edit needs the focus to be typed into, and the correction is looked
    // at only once the focus has gone to the next control.
    edit->SetFocus();
    edit->Type(mm);
    next->SetFocus();
  }
  // The lines of the problem message, without its head.
  static std::vector<std::string> Problems(const std::string& message) {
    std::vector<std::string> lines;
    std::istringstream in(message);
    std::string line;
    // The first line is the head and is thrown away. A message of a head and two problems gives
    // two lines; an empty message gives none.
    std::getline(in, line);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
  }
  static std::string Line(unsigned id) { return " - " + LoadResString(id); }

  std::unique_ptr<TModule> module_;
  std::unique_ptr<TApplication> app_;
};

TEST_F(ShapeWizardTest, TheEditsCorrectAThicknessOrRadiusToTheShapesBounds) {
  Bind("kadro-tl203.model");
  // One printer dot as the edit shows it: millimetres to one decimal.
  const long dot = std::lround(ToLogical(label->PrinterScale, 1, true) / 10.0) * 10;
  // The typed text is in millimetres, the expected result in logical units of 0.01 mm.
  struct Case {
    int w, h;
    bool rounded;
    int edit;
    const char* typed;
    long logical;
  };
  // In a box 40 by 10 mm the 6 typed is cut to 5 mm, that is 500 units. ThicknessX is bounded by
  // the height and ThicknessY by the width, while radius and thickness of a rounded box follow the
  // smaller side: 8 mm allows 4, that is 400.
  const Case cases[] = {
      {40, 10, false, TRectWizard::ThicknessXId, "6", 500},   // half the height
      {40, 10, false, TRectWizard::ThicknessXId, "3", 300},   // within
      {40, 10, false, TRectWizard::ThicknessXId, "0", dot},   // one printer dot at the least
      {8, 40, false, TRectWizard::ThicknessYId, "6", 400},    // half the width
      {20, 8, true, TRectWizard::RadiusId, "5", 400},         // half the smaller side
      {20, 8, true, TRectWizard::RoundThicknessId, "9", 400},
  };
  for (const Case& c : cases) {
    TRectangle* r = Shape(false, c.w, c.h);
    // Set before the wizard opens, so that it starts with the fields of the right kind of box.
    r->IsRounded = c.rounded;
    Run<TRectWizard>(r, [&](TRectWizard& w) {
      auto* edit = dynamic_cast<TUnitEdit*>(w.ChildWithId(c.edit));
      Enter(edit, w.GraphicsBox(), c.typed);
      // The record holds the corrected length; the edit shows it in the label's unit.
      const TRectWizardXfer& b = TRectWizard::Buffer();
      const TUnit& field = c.edit == TRectWizard::ThicknessXId   ? b.ThicknessX
                           : c.edit == TRectWizard::ThicknessYId ? b.ThicknessY
                           : c.edit == TRectWizard::RadiusId     ? b.Radius
                                                                 : b.RoundThickness;
      EXPECT_EQ(field.GetIntValue(), c.logical) << c.edit << " " << c.typed;
      EXPECT_EQ(edit->GetUnit().GetUnit(), TUnit::Mm);
      EXPECT_EQ(edit->GetText(), field.Format());
      return IDCANCEL;
    });
    // Cancel leaves the shape alone.
    EXPECT_EQ(r->Radius, 0);
    // The shape still has the 100 it was created with, although the record held the corrected
    // value.
    EXPECT_EQ(r->ThicknessX, 100);
  }
}

TEST_F(ShapeWizardTest, ARoundedRectangleKeepsTwiceTheRadiusAndShowsItAgain) {
  // A driver that draws rounded boxes: Finish asks nothing.
  Bind(ModelWith("kadro-tl203.model", {{"Boxes", "Native = 2"}}));
  TRectangle* r = Shape(false, 20, 8);
  // Two different values, neither of them the 100 entered below, so both fields must really be
  // overwritten by the one thickness of the rounded box.
  r->ThicknessX = 50;
  r->ThicknessY = 70;
  r->SetupUnits();
  EXPECT_EQ(Run<TRectWizard>(r, [&](TRectWizard& w) {
              w.RoundedBox()->Click();
              // The captions of the rounded box's fields keep their letters apart from the page's.
              EXPECT_EQ(kadro::test::PageMnemonicClashes(w), std::vector<std::string>{});
              EXPECT_TRUE(w.RadiusEdit()->IsWindowVisible());
              EXPECT_FALSE(w.ThicknessXEdit()->IsWindowVisible());
              Enter(w.RoundThicknessEdit(), w.GraphicsBox(), "1");
              // The 5 mm are cut to half of the 8 mm side, so the edit holds 400; the shape stores
              // twice that, the 800 checked after the run.
              Enter(w.RadiusEdit(), w.GraphicsBox(), "5");
              w.FinishButton()->Click();
              return IDCANCEL;
            }),
            IDOK);
  EXPECT_TRUE(r->IsRounded);
  EXPECT_EQ(r->Radius, 800);
  EXPECT_EQ(r->RadiusUnit.GetIntValue(), 800);
  EXPECT_EQ(r->PenWidth, 100);
  // One thickness for a rounded box: both square-box fields take it.
  EXPECT_EQ(r->ThicknessX, 100);
  EXPECT_EQ(r->ThicknessY, 100);
  EXPECT_FALSE(r->PrintAsGraphics);
  Run<TRectWizard>(r, [&](TRectWizard& w) {
    // The stored 800 is halved again on opening, which gives 400 units, shown as 4.0 mm.
    EXPECT_EQ(w.RadiusEdit()->GetUnit().GetIntValue(), 400);
    EXPECT_EQ(w.RadiusEdit()->GetText(), "4.0");
    return IDCANCEL;
  });

  // A square rectangle right after: its own thicknesses, not the rounded run's.
  TRectangle* square = Shape(false, 30, 30);
  square->ThicknessX = 30;
  square->ThicknessY = 60;
  // A radius left on a box that is not rounded; Finish has to set it back to 0.
  square->Radius = 1234;
  square->SetupUnits();
  Run<TRectWizard>(square, [&](TRectWizard& w) {
    // The record is reached through the static Buffer, so values of the rounded run must be
    // replaced when the wizard opens on another shape.
    EXPECT_EQ(w.ThicknessXEdit()->GetUnit().GetIntValue(), 30);
    EXPECT_EQ(w.ThicknessYEdit()->GetUnit().GetIntValue(), 60);
    EXPECT_TRUE(w.ThicknessXEdit()->IsWindowVisible());
    EXPECT_FALSE(w.RadiusEdit()->IsWindowVisible());
    EXPECT_EQ(kadro::test::PageMnemonicClashes(w), std::vector<std::string>{});
    w.FinishButton()->Click();
    return IDCANCEL;
  });
  EXPECT_EQ(square->Radius, 0);
  EXPECT_FALSE(square->IsRounded);
}

TEST_F(ShapeWizardTest, TheBoxCheckNamesEveryLimitTheRectangleBreaks) {
  struct Case {
    const char* level;
    bool rounded;
    std::vector<unsigned> problems;
  };
  // Level 2 draws both kinds of box, level 1 only square ones, level 0 none. A rounded box at
  // level 0 breaks two limits, and 9020 is expected before 9010.
  const Case cases[] = {
      {"Native = 2", true, {}},
      {"Native = 1", false, {}},
      {"Native = 1", true, {9010}},
      {"Native = 0", false, {9020}},
      {"Native = 0", true, {9020, 9010}},
  };
  for (const Case& c : cases) {
    Bind(ModelWith("kadro-tl203.model", {{"Boxes", c.level}}));
    TRectangle* r = Shape(false, 20, 10);
    r->IsRounded = c.rounded;
    Run<TRectWizard>(r, [&](TRectWizard& w) {
      std::string message;
      // The check answers true if no limit is broken; the message then has no problem lines.
      EXPECT_EQ(w.CheckDriverLimits(false, &message), c.problems.empty());
      std::vector<std::string> expected;
      for (unsigned id : c.problems) expected.push_back(Line(id));
      EXPECT_EQ(Problems(message), expected) << c.level << " rounded " << c.rounded;
      // A box the driver cannot draw goes as graphics, and the user cannot change that.
      EXPECT_EQ(w.GraphicsBox()->GetCheck() == BF_CHECKED, !c.problems.empty());
      EXPECT_EQ(w.GraphicsBox()->IsWindowEnabled(), c.problems.empty());
      return IDCANCEL;
    });
  }
}

TEST_F(ShapeWizardTest, FinishingABoxTheDriverCannotDrawAsksFirst) {
  Bind(ModelWith("kadro-tl203.model", {{"Boxes", "Native = 0"}}));
  TRectangle* r = Shape(false, 20, 10);
  std::vector<TMessageBoxInfo> asked;
  // The responder reads this by reference, so the script can change its answer between two clicks
  // on Finish.
  int answer = IDNO;
  SetMessageBoxResponder([&](const TMessageBoxInfo& box) {
    asked.push_back(box);
    return answer;
  });
  bool openAfterNo = false;
  EXPECT_EQ(Run<TRectWizard>(r,
                             [&](TRectWizard& w) {
                               w.FinishButton()->Click();
                               // No must leave the wizard open with the shape unfinished; the
                               // second click, answered with Yes, closes it.
                               openAfterNo = w.IsWindow();
                               answer = IDYES;
                               w.FinishButton()->Click();
                               return IDCANCEL;
                             }),
            IDOK);
  EXPECT_TRUE(openAfterNo);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].caption, LoadResString(9019));
  EXPECT_EQ(asked[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  // The text is the head, a line break and one line for each problem, here only 9020.
  EXPECT_EQ(asked[0].text, LoadResString(9001) + "\n" + Line(9020) + "\n");
  EXPECT_TRUE(r->PrintAsGraphics);

  // A rectangle within the driver's limits finishes without a question.
  Bind("kadro-tl203.model");
  // The responder is still installed and goes on collecting, so the two earlier questions have to
  // go before the next run is judged.
  asked.clear();
  TRectangle* fine = Shape(false, 20, 10);
  Run<TRectWizard>(fine, [&](TRectWizard& w) {
    w.FinishButton()->Click();
    return IDCANCEL;
  });
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(fine->PrintAsGraphics);
}

TEST_F(ShapeWizardTest, FinishMakesTheShapeTheDefaultsOfItsKind) {
  Bind("kadro-tl203.model");
  TRectangle* r = Shape(false, 20, 10);
  Run<TRectWizard>(r, [&](TRectWizard& w) {
    Enter(w.ThicknessXEdit(), w.GraphicsBox(), "2");
    w.FinishButton()->Click();
    return IDCANCEL;
  });
  const std::string folder = DefaultObjectsFolder();
  EXPECT_TRUE(kadro::platform::FileExists(kadro::platform::JoinPath(folder, "DR.DOB")));
  // The ellipse has a file of its own, and finishing a rectangle must not write it.
  EXPECT_FALSE(kadro::platform::FileExists(kadro::platform::JoinPath(folder, "DE.DOB")));
  // The next rectangle starts from them.
  TRectangle next(label.get(), label->NewObjectId(), 0, 0, 3000, 3000, false, false, false);
  // This rectangle was created without a thickness of its own; the 200 can come only from the 2 mm
  // finished above.
  next.ApplyDefaults();
  EXPECT_EQ(next.ThicknessX, 200);

  TRectangle* e = Shape(true, 30, 20);
  // A value that the wizard has no field for, to show that Finish leaves it alone.
  e->ThicknessX = 77;
  Run<TEllipseWizard>(e, [&](TEllipseWizard& w) {
    // The smaller side is 20 mm, so 12 is cut to 10 mm, that is 1000 units.
    Enter(w.ThicknessEdit(), w.GraphicsBox(), "12");
    EXPECT_EQ(w.ThicknessEdit()->GetUnit().GetIntValue(), 1000) << "half the smaller side";
    w.FinishButton()->Click();
    return IDCANCEL;
  });
  EXPECT_TRUE(kadro::platform::FileExists(kadro::platform::JoinPath(folder, "DE.DOB")));
  EXPECT_EQ(e->PenWidth, 1000);
  EXPECT_EQ(e->PenWidthUnit.GetIntValue(), 1000);
  EXPECT_EQ(e->ThicknessX, 77) << "an ellipse has one thickness";
}

TEST_F(ShapeWizardTest, AnEllipseOfADriverThatDrawsCirclesOnlyMustBeRound) {
  Bind(ModelWith("kadro-tl203.model", {{"Ellipses", "Native = 1"}}));
  // Equal sides make a circle, which this driver draws itself; 30 by 20 breaks limit 9012 and goes
  // as graphics.
  for (const auto& [w, h, passes] : {std::tuple{30, 30, true}, std::tuple{30, 20, false}}) {
    TRectangle* e = Shape(true, w, h);
    e->PenWidth = 100;
    e->SetupUnits();
    Run<TEllipseWizard>(e, [&](TEllipseWizard& wiz) {
      std::string message;
      EXPECT_EQ(wiz.CheckDriverLimits(false, &message), passes) << w << "x" << h;
      EXPECT_EQ(Problems(message), passes ? std::vector<std::string>{} : std::vector<std::string>{Line(9012)});
      EXPECT_EQ(wiz.GraphicsBox()->GetCheck() == BF_CHECKED, !passes);
      return IDCANCEL;
    });
  }
}

TEST_F(ShapeWizardTest, TheShowModeBoxChangesOnlyTheWizardsOwnBit) {
  Bind("kadro-tl203.model");
  // SetUp has set the bits of both wizards, so each click below clears one of them.
  const int before = DeskTop.WizardUsage;
  TRectangle* r = Shape(false, 20, 10);
  Run<TRectWizard>(r, [&](TRectWizard& w) {
    w.ShowModeBox()->Click();
    return IDCANCEL;
  });
  // The setting is read back from the profile and not from DeskTop. It is stored although the
  // wizard was left with Cancel.
  EXPECT_EQ(TRegProfile("GUIProfile", true, false).GetInt("WizardUsage", -1), before & ~TRectWizard::ShowModeBit);
  TRectangle* e = Shape(true, 20, 20);
  Run<TEllipseWizard>(e, [&](TEllipseWizard& w) {
    w.ShowModeBox()->Click();
    return IDCANCEL;
  });
  // Both bits are gone now: the ellipse wizard cleared its own and kept the change of the
  // rectangle wizard.
  EXPECT_EQ(TRegProfile("GUIProfile", true, false).GetInt("WizardUsage", -1),
            before & ~(TRectWizard::ShowModeBit | TEllipseWizard::ShowModeBit));
}

}  // namespace

namespace {

TEST_F(ShapeWizardTest, ThePropertiesCommandOfAShapeRunsItsWizard) {
  InstallShapeWizardHooks();
  Bind("kadro-tl203.model");
  TRectangle* r = Shape(false, 20, 10);
  // Run is not used here because the hook creates the wizard itself; only the responder is needed.
  SetDialogResponder([](TWindow& w) {
    auto& wizard = dynamic_cast<TRectWizard&>(w);
    Enter(wizard.ThicknessXEdit(), wizard.GraphicsBox(), "2");
    wizard.FinishButton()->Click();
    return IDCANCEL;
  });
  EXPECT_EQ(LabelEditorHooks().RectWizard(*label, *r), IDOK);
  EXPECT_EQ(r->ThicknessX, 200);
  TRectangle* e = Shape(true, 20, 10);
  // The button depends on the class of the dialog, so the IDCANCEL expected below also proves that
  // the ellipse wizard was the one opened.
  SetDialogResponder([](TWindow& w) { return dynamic_cast<TEllipseWizard*>(&w) ? IDCANCEL : -1; });
  EXPECT_EQ(LabelEditorHooks().EllipseWizard(*label, *e), IDCANCEL);
  // The hooks are global and outlive the fixture, so they are emptied for the tests that follow.
  SetLabelEditorHooks({});
}

}  // namespace
