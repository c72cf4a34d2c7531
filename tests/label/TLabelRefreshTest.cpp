// The label-wide refresh after edits: objects' validity, the length of a label that follows its
// content with the second anchoring pass, and values carried from variables through functions
// to the objects that show them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "functions/TConcOperator.h"
#include "label/TLabel.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "services/StringResources.h"
#include "services/TExtKadroError.h"
#include "services/TDeskTop.h"
#include "tests/objects/ObjectTestSupport.h"
#include "variables/TClockVar.h"
#include "variables/TPicture.h"
#include "variables/TVar.h"

namespace {

class RefreshTest : public LabelTest {
 protected:
  void SetUp() override {
    LabelTest::SetUp();
    savedViewMode_ = DeskTop.VariableViewMode;
    Geometry();
  }
  void Geometry() {
    TLabelSettings& s = label->Settings;
    s.LabelOffsetX = s.LabelOffsetY = 0;
    s.LabelSizeX = 8000;
    s.LabelSizeY = 5000;
    s.PhysPageSizeX = s.PageSizeX = s.PaperSizeX = 8000;
    s.PhysPageSizeY = s.PageSizeY = s.PaperSizeY = 5000;
    s.MinPaperX = s.MinPaperY = 0;
    s.MaxPaperX = s.MaxPaperY = 0;
  }
  void TearDown() override {
    DeskTop.VariableViewMode = savedViewMode_;
    LabelTest::TearDown();
  }
  TRectangle* Box(int32_t x, int32_t y, int32_t w, int32_t h) {
    return Place(new TRectangle(label.get(), label->NewObjectId(), x, y, w, h, false, false, false));
  }
  TVar* Var(int id, int kind, const std::string& value = std::string()) {
    auto* v = new TVar(label.get(), id);
    v->InputType = kind;
    v->LongName = "V" + std::to_string(id);
    std::snprintf(v->Name, sizeof v->Name, "V%d", id);
    v->Length = 100;
    v->Value = TKadroContents(value);
    label->Vars.Add(v);
    return v;
  }
  // out = the inputs joined by the separator.
  TConcOperator* Join(int id, std::initializer_list<TVar*> inputs, TVar* out, const char* separator) {
    auto f = std::make_unique<TConcOperator>(label.get(), id, nullptr, 0);
    for (TVar* v : inputs) f->AppendEntry(v);
    std::strncpy(f->Separator, separator, 4);
    f->AddOutput(out);
    TConcOperator* raw = f.get();
    label->Functions.Add(std::move(f));
    return raw;
  }
  TText* Shows(TVar* v, int32_t x, int32_t y) {
    auto* t = Place(new TText(label.get(), label->NewObjectId(), x, y));
    EXPECT_TRUE(t->LinkVariable(v, false));
    return t;
  }
  // What the design view does when the value it shows for a variable changed: every function
  // that takes it is evaluated and carries the value on.
  void Changed(TVar* v, const std::string& value) {
    v->PreviewValue = TKadroContents(value);
    const std::vector<TVarFunction*> consumers = v->Consumers;
    for (TVarFunction* f : consumers) label->PropagateVariable(AsOperator(f), true, true);
  }
  int savedViewMode_ = 0;
};

TEST_F(RefreshTest, AValueTravelsThroughTwoFunctionsToEveryObjectThatShowsIt) {
  DeskTop.VariableViewMode = 1;
  TVar* a = Var(1, VarPlain);
  TVar* b = Var(2, VarFunctionOutput);
  TVar* c = Var(3, VarFunctionOutput);
  TVar* d = Var(4, VarPlain);
  d->PreviewValue = TKadroContents(std::string("kg"));
  Join(1, {a}, b, "");
  Join(2, {b, d}, c, " ");
  TText* first = Shows(b, 500, 500);
  TText* second = Shows(c, 500, 2000);
  TText* third = Shows(c, 4000, 2000);

  Changed(a, "42");
  EXPECT_EQ(first->Contents.Narrow(), "42");
  EXPECT_EQ(second->Contents.Narrow(), "42 kg");
  EXPECT_EQ(third->Contents.Narrow(), "42 kg");
  Changed(a, "7");
  EXPECT_EQ(second->Contents.Narrow(), "7 kg");
  EXPECT_EQ(third->Contents.Narrow(), "7 kg");

  // While the view shows no live values the functions are not evaluated and the objects show
  // their variables' placeholders.
  DeskTop.VariableViewMode = 0;
  Changed(a, "9");
  EXPECT_EQ(first->Contents.Narrow(), std::string(100, '?'));
  // Switched on again, the first propagation evaluates every used function.
  DeskTop.VariableViewMode = 1;
  label->PropagateVariable(nullptr, false, true);
  EXPECT_EQ(first->Contents.Narrow(), "9");
  EXPECT_EQ(third->Contents.Narrow(), "9 kg");

  // Propagation switched off by a print with options: nothing moves.
  label->UpdatesStopped = true;
  Changed(a, "5");
  EXPECT_EQ(third->Contents.Narrow(), "9 kg");
}

TEST_F(RefreshTest, SavingALiveLabelLeavesItsValuesLive) {
  DeskTop.VariableViewMode = 1;
  TVar* a = Var(1, VarPlain);
  TVar* b = Var(2, VarFunctionOutput);
  Join(1, {a}, b, "");
  TText* shown = Shows(b, 500, 500);
  Changed(a, "42");
  ASSERT_EQ(shown->Contents.Narrow(), "42");
  ASSERT_EQ(label->PropagationMode, 1);

  // The writer lets the live lookups go for the length of the write and takes them up again.
  std::stringstream out;
  label->AttachOutStream(&out, 0);
  ASSERT_TRUE(label->Write());
  label->AttachOutStream(nullptr, 0);
  EXPECT_FALSE(out.str().empty());
  EXPECT_EQ(DeskTop.VariableViewMode, 1);
  EXPECT_EQ(label->PropagationMode, 1);
  EXPECT_EQ(shown->Contents.Narrow(), "42");
}

TEST_F(RefreshTest, FunctionsFeedingEachOtherDoNotHangThePropagation) {
  DeskTop.VariableViewMode = 1;
  TVar* a = Var(1, VarPlain, "x");
  TVar* b = Var(2, VarFunctionOutput);
  TVar* c = Var(3, VarFunctionOutput);
  Join(1, {a, c}, b, "");
  Join(2, {b}, c, "");
  TText* t = Shows(c, 500, 500);
  Changed(a, "y");
  EXPECT_FALSE(t->Contents.Narrow().empty());
}

// A picture that tells whether it was asked for its sample while a preview picture was drawn.
class SamplePictureSpy : public TPicture {
 public:
  SamplePictureSpy() { Type = PictureNumber; }
  std::unique_ptr<TPicture> Clone() const override { return std::make_unique<SamplePictureSpy>(*this); }
  int GetSampleValue(TKadroContents& out, bool) override {
    (LabelPreviewRendering ? inPreview : outside) = true;
    out = TKadroContents(LabelPreviewRendering ? "12345.67" : "9999.99");
    return 0;
  }
  static inline bool inPreview = false, outside = false;
};

// A label's preview picture shows what numbers, dates and times would print, not their pictures'
// texts: the pictures hear that a preview is drawn, and only then.
TEST_F(RefreshTest, PicturesKnowWhenALabelsPreviewPictureIsDrawn) {
  DeskTop.VariableViewMode = 0;  // the design view shows the pictures' texts
  TVar* price = Var(1, VarPlain);
  price->SetOutputPicture(std::make_unique<SamplePictureSpy>());
  TVar* line = Var(2, VarFunctionOutput);
  Join(1, {price}, line, "");
  Shows(price, 500, 500);
  Shows(line, 500, 2000);
  SamplePictureSpy::inPreview = SamplePictureSpy::outside = false;
  label->PropagateVariable(nullptr, true, true);
  label->UpdateObjects();
  EXPECT_TRUE(SamplePictureSpy::outside);
  EXPECT_FALSE(SamplePictureSpy::inPreview);
  ASSERT_TRUE(label->MakePreviewDib(100, 100, true, true));
  EXPECT_TRUE(SamplePictureSpy::inPreview);
  EXPECT_FALSE(LabelPreviewRendering);
}

// A date on the label, alone and joined with a text, shows its date in the live view and in a
// preview picture with sample values (the label setup's and automation's preview).
TEST_F(RefreshTest, ADateShowsInTheLiveViewAndInASamplePreview) {
  PinClock(2026, 3, 5, 9, 0, 0, 0);
  DeskTop.VariableViewMode = 1;
  auto* date = new TClockVar(label.get());
  date->ID = 1;
  date->InputType = VarClock;
  date->Length = 10;
  date->SetPictureType(PictureDate);
  date->InputPicture->Text = date->OutputPicture->Text = "DD.MM.YYYY";
  label->Vars.Add(date);
  TVar* lot = Var(2, VarPlain, "L7");
  TVar* joined = Var(3, VarFunctionOutput);
  Join(1, {lot, date}, joined, " ");
  TText* alone = Shows(date, 500, 500);
  TText* both = Shows(joined, 500, 2000);

  label->PropagateVariable(nullptr, true, true);
  EXPECT_EQ(alone->Contents.Narrow(), "05.03.2026");
  Changed(lot, "L8");
  EXPECT_EQ(both->Contents.Narrow(), "L8 05.03.2026");
  ASSERT_TRUE(label->MakePreviewDib(100, 100, true, true));
  EXPECT_EQ(alone->Contents.Narrow(), "05.03.2026");
  EXPECT_FALSE(label->FillingPreview);
}

// With the design view showing the pictures' texts, a preview picture with sample values shows
// today's date and the sample number in their pictures, as plain texts of those words would
// paint, and the objects show their pictures' texts again afterwards.
TEST_F(RefreshTest, APreviewWithSampleValuesPaintsTodayAndTheSampleNumber) {
  PinClock(2026, 3, 5, 9, 0, 0, 0);
  DeskTop.VariableViewMode = 0;
  TVar* date = Var(1, VarPlain);
  date->Length = 10;
  date->SetPictureType(PictureDate);
  date->InputPicture->Text = date->OutputPicture->Text = "DD.MM.YYYY";
  TVar* price = Var(2, VarPlain);
  price->Length = 9;
  price->SetPictureType(PictureNumber);
  price->InputPicture->Text = price->OutputPicture->Text = "#,##9.99";
  TText* dateText = Shows(date, 500, 500);
  TText* priceText = Shows(price, 500, 2500);
  label->PropagateVariable(nullptr, true, true);
  const std::string dateShown = dateText->Contents.Narrow(), priceShown = priceText->Contents.Narrow();
  ASSERT_NE(dateShown, "05.03.2026");

  const std::optional<TDib> sample = label->MakePreviewDib(200, 125, true, true);
  ASSERT_TRUE(sample);
  EXPECT_EQ(dateText->Contents.Narrow(), dateShown);
  EXPECT_EQ(priceText->Contents.Narrow(), priceShown);

  // The same label with the values as plain words.
  label->RemoveObject(dateText, true);
  label->RemoveObject(priceText, true);
  auto* plainDate = Place(new TText(label.get(), label->NewObjectId(), 500, 500));
  plainDate->SetContents(TKadroContents("05.03.2026"), -1, -1);
  auto* plainPrice = Place(new TText(label.get(), label->NewObjectId(), 500, 2500));
  plainPrice->SetContents(TKadroContents("12,345.67"), -1, -1);
  const std::optional<TDib> plain = label->MakePreviewDib(200, 125, false, true);
  ASSERT_TRUE(plain);
  EXPECT_TRUE(sample->Packed() == plain->Packed());
}

TEST_F(RefreshTest, ObjectsOutsideTheLabelBecomeInvalid) {
  TRectangle* inside = Box(0, 0, 8000, 5000);
  const long onePixel = ToLogical(label->ScreenScale, 1, true);
  TRectangle* out = Box(static_cast<int32_t>(8000 - 1000 + onePixel), 100, 1000, 500);
  label->UpdateObjects();
  EXPECT_EQ(inside->Status, StatusNormal);
  EXPECT_TRUE(inside->HintText.empty());
  EXPECT_EQ(out->Status, StatusWarning);
  EXPECT_EQ(out->HintText, LoadResString(7575));
  out->Rect = RECT{7000, 100, 8000, 600};
  label->UpdateObjects();
  EXPECT_EQ(out->Status, StatusNormal);
  EXPECT_TRUE(out->HintText.empty());
}

// The refresh judges an object by where it lies, but leaves alone a phantom and an object whose
// contents failed for this printer (a stored picture the printer does not list): made valid, the
// failed one would print as if nothing were wrong.
TEST_F(RefreshTest, PhantomsAndFailedObjectsKeepTheirStatus) {
  struct Case {
    const char* name;
    int before;
    int after;
  };
  const Case cases[] = {
      {"invalid inside the label", StatusWarning, StatusNormal},
      {"phantom", StatusHidden, StatusHidden},
      {"failed for the printer", StatusLoadFailed, StatusLoadFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRectangle* box = Box(100, 100, 1000, 500);
    box->NeedsLayout = false;  // a new layout starts every object afresh
    box->Status = c.before;
    label->UpdateObjects();
    EXPECT_EQ(box->Status, c.after);
    label->RemoveObject(box, true);
  }
}

// Every refresh checks the label against its printer again: a counter the printer was to keep
// goes back to the program when the printer (here one without the label driver) cannot keep it,
// and each variable counts the objects that show it.
TEST_F(RefreshTest, TheRefreshChecksTheObjectsAgainstThePrinter) {
  TVar* counter = Var(1, VarPlain, "1");
  TText* kept = Shows(counter, 500, 500);
  TText* other = Shows(counter, 500, 2000);
  kept->PrinterSideVariable = true;
  kept->PrinterCounter = true;
  counter->UseCount = 7;
  label->UpdateObjects();
  EXPECT_FALSE(kept->PrinterCounter);
  EXPECT_FALSE(other->PrinterCounter);
  EXPECT_EQ(counter->UseCount, 2);
}

// Portrait, margin 200, a label 5000 high. The lowest object that does not follow the label end
// decides; an object anchored to the label end keeps its distance to it, and is placed again by
// the second anchoring pass after the length changed.
TEST_F(RefreshTest, ALabelFollowingItsContentTakesItsLength) {
  struct Case {
    const char* name;
    int32_t lowestBottom;
    bool endAnchored;
    long length;
  };
  const Case cases[] = {
      {"lowest object ends at 3000", 3000, false, 3200},
      {"end-anchored object 800 above the end is nearer", 3000, true, 3200},
      {"end-anchored object decides for a short label", 500, true, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    label = std::make_unique<TLabel>(false);
    Geometry();
    TLabelSettings& s = label->Settings;
    s.VariableSizing = true;
    s.VariableSizingMargin = 200;
    Box(500, 100, 1000, c.lowestBottom - 100);
    TRectangle* end = nullptr;
    if (c.endAnchored) {
      end = Box(4000, 4200, 1000, 300);
      end->Anchor.VMode = AnchorToLabel;
      end->Anchor.VEdge = EdgeBottom;
      end->Anchor.Update();
    }
    label->UpdateObjects();
    EXPECT_EQ(s.LabelSizeY, c.length);
    const long d = c.length - 5000;
    EXPECT_EQ(s.PageSizeY, 5000 + d);
    EXPECT_EQ(s.PaperSizeY, 5000 + d);
    EXPECT_EQ(s.PhysPageSizeY, 5000 + d);
    EXPECT_TRUE(s.LengthChanged);
    if (end != nullptr) {
      EXPECT_EQ(end->Rect.top, c.length - 800);
    }
  }
}

TEST_F(RefreshTest, AContentSizedLabelGrowsWithItsTextAndStopsAtThePrinter) {
  DeskTop.VariableViewMode = 1;
  TLabelSettings& s = label->Settings;
  s.VariableSizing = true;
  s.VariableSizingMargin = 200;
  TVar* v = Var(1, VarPlain);
  v->PreviewValue = TKadroContents(std::string("one line"));
  TText* t = Shows(v, 500, 500);
  label->PropagateVariable(nullptr, false, true);
  const long oneLine = s.LabelSizeY;
  EXPECT_EQ(oneLine, t->Rect.bottom + 200);
  v->PreviewValue = TKadroContents(std::string("one\r\ntwo\r\nthree\r\nfour"));
  label->PropagateVariable(nullptr, false, true);
  EXPECT_GT(t->Rect.bottom, 500 + 3 * (oneLine - 700));
  EXPECT_EQ(s.LabelSizeY, t->Rect.bottom + 200);
  // In the design view a length beyond the printer's largest paper leaves the label as it is.
  const long grown = s.LabelSizeY;
  s.MaxPaperY = grown + 100;
  v->PreviewValue = TKadroContents(std::string("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8"));
  label->PropagateVariable(nullptr, false, true);
  EXPECT_EQ(s.LabelSizeY, grown);
}

TEST_F(RefreshTest, VariablesAreSetByNameAsCommandsDo) {
  TVar* price = Var(1, VarPlain, "1");
  price->LongName = "Price";
  TVar* off = Var(2, VarPlain, "x");
  off->LongName = "Off";
  off->Disabled = true;
  struct Case {
    const char* name;
    const char* value;
    int step, count;
    int answer;
    int details;  // pending detail entries afterwards
  };
  const Case cases[] = {
      {"  pRICE ", "12", -9999, -1, 0, 0},
      {"Weight", "3", 0, 0, 1140, 0},
      {"off", "y", 0, 0, 1355, 1},
      {"Price", "13", 5, 3, 0, 0},
      {"Price", "", -2, 0, 0, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    ExtKadroError().Clear();
    EXPECT_EQ(label->SetVariableValue(c.name, c.value, c.step, c.count), c.answer) << i;
    EXPECT_EQ(ExtKadroError().GetEntryCount(), c.details) << i;
  }
  EXPECT_EQ(off->Value.Narrow(), "x");
  EXPECT_EQ(price->VarIncrement.IncrementType, 2);  // the last step counts down
  EXPECT_EQ(price->VarIncrement.StepInt, 2);
  EXPECT_EQ(price->Count, 3);
  EXPECT_EQ(price->InputType, VarGiven);
  ExtKadroError().Clear();
}

}  // namespace
