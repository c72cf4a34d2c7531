// Copy and paste between labels: the block carries the objects with the variables and functions
// they need, the paste merges them into the target (renaming what clashes), a damaged block is
// refused without change, and a drag goes through the transfer buffer instead of the clipboard.
#include <gtest/gtest.h>

#include "services/TDeskTop.h"

#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "functions/TConcOperator.h"
#include "label/TLabel.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "objects/TUndoData.h"
#include "platform/framework/TClipboard.h"
#include "platform/framework/TWindowBackend.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TBarServerBase.h"
#include "platform/barcode/TLabelBarServer.h"
#include "richobjects/TBarcode.h"
#include "richobjects/TGraphics.h"
#include "services/ErrorReport.h"
#include "services/TExtKadroError.h"
#include "tests/objects/PrinterBench.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"

namespace {

class ClipboardTest : public LabelTest {
 protected:
  void SetUp() override {
    LabelTest::SetUp();
    other = std::make_unique<TLabel>(false);
    for (TLabel* l : {label.get(), other.get()}) {
      TLabelSettings& s = l->Settings;
      s.LabelSizeX = s.PhysPageSizeX = s.PageSizeX = s.PaperSizeX = 8000;
      s.LabelSizeY = s.PhysPageSizeY = s.PageSizeY = s.PaperSizeY = 5000;
      InitDeviceScale(l->ScreenScale, 96, 96);
    }
    SilentMode = true;
    SilentError = {};
    TClipboard clipboard;
    clipboard.EmptyClipboard();
  }
  void TearDown() override {
    SilentMode = false;
    SilentError = {};
    ExtKadroError().Clear();
    other.reset();
    LabelTest::TearDown();
  }
  static TVar* Prompted(TLabel& l, int id, const std::string& name) {
    auto* v = new TPromptVar(&l, id);
    v->InputType = VarPrompted;
    v->LongName = name;
    v->SetFormatID(1);
    v->Length = 10;
    l.Vars.Add(v);
    return v;
  }
  static TVar* Output(TLabel& l, int id, const std::string& name) {
    auto* v = new TVar(&l, id);
    v->InputType = VarFunctionOutput;
    v->LongName = name;
    l.Vars.Add(v);
    return v;
  }
  static TConcOperator* Join(TLabel& l, int id, const std::string& name, std::initializer_list<TVar*> inputs, TVar* out) {
    auto f = std::make_unique<TConcOperator>(&l, id, nullptr, 0);
    std::snprintf(f->Name, sizeof f->Name, "%s", name.c_str());
    for (TVar* v : inputs) f->AppendEntry(v);
    f->AddOutput(out);
    TConcOperator* raw = f.get();
    l.Functions.Add(std::move(f));
    return raw;
  }
  static TText* Text(TLabel& l, const std::string& name, RECT r, TVar* v = nullptr) {
    auto* t = new TText(&l, l.NewObjectId(), r.left, r.top);
    t->Rect = r;
    t->Name = name;
    l.AddObject(std::unique_ptr<TObject>(t), false);
    if (v != nullptr) {
      EXPECT_TRUE(t->LinkVariable(v, false));
    }
    return t;
  }
  static TRectangle* Box(TLabel& l, const std::string& name, RECT r) {
    auto* b = new TRectangle(&l, l.NewObjectId(), r.left, r.top, r.right - r.left, r.bottom - r.top, false, false, false);
    b->Name = name;
    l.AddObject(std::unique_ptr<TObject>(b), false);
    return b;
  }
  static std::vector<std::string> VarNames(const TLabel& l) {
    std::vector<std::string> names;
    for (const TVar* v : l.Vars) names.push_back(v->LongName);
    return names;
  }
  // A text showing the concatenation of two prompted variables, and a box, both selected in
  // `label`; the selection's corner at (1000, 2000).
  TText* CopySource() {
    TVar* first = Prompted(*label, 1, "First");
    TVar* second = Prompted(*label, 2, "Second");
    TVar* joined = Output(*label, 3, "Joined");
    Join(*label, 1, "Conc 1", {first, second}, joined);
    TText* t = Text(*label, "Text1", {1000, 2000, 3000, 2500}, joined);
    TRectangle* b = Box(*label, "Rectangle1", {1500, 2600, 2500, 3000});
    label->SetObjectSelected(t, true);
    label->SetObjectSelected(b, true);
    return t;
  }
  int LastErrorId() const { return static_cast<int>(SilentError.ErrorID % 10000); }

  std::unique_ptr<TLabel> other;
};

TEST_F(ClipboardTest, ACopyPutsThePrivateBlockFirstThenThePicturesOfTheSelection) {
  CopySource();
  label->Clipboard.Copy();
  const std::vector<UINT> formats = TClipboard().Formats();
  EXPECT_EQ(formats, (std::vector<UINT>{KadroClipboardFormat(), CF_ENHMETAFILE, CF_METAFILEPICT, CF_DIB, CF_BITMAP}));
  // The enhanced metafile's frame is the selection's size in 0.01 mm.
  const std::optional<std::string> emf = TClipboard().GetClipboardData(CF_ENHMETAFILE);
  ASSERT_TRUE(emf.has_value());
  ASSERT_GE(emf->size(), 40u);
  int32_t frame[4];
  std::memcpy(frame, emf->data() + 24, sizeof frame);
  EXPECT_EQ(frame[2], 2000);
  EXPECT_EQ(frame[3], 1000);
  // The copy leaves the source as it was.
  EXPECT_EQ(label->FindObjectByName("Rectangle1")->Rect, (RECT{1500, 2600, 2500, 3000}));
  EXPECT_EQ(label->FindObjectByName("Text1")->Rect.left, 1000);
  EXPECT_FALSE(label->IsCopyingToClipboard());
  EXPECT_EQ(LastErrorId(), 0);
}

TEST_F(ClipboardTest, PastingIntoAnotherLabelCarriesTheVariablesAndFunctionAndShiftsTheCorner) {
  CopySource();
  label->Clipboard.Copy();
  // The target already has one of the inputs and a function of the source's function's name.
  Prompted(*other, 1, "First");
  Prompted(*other, 2, "Second");
  TVar* busy = Output(*other, 3, "Busy");
  TVar* first = FindVarByName(other->Vars, "First", -1);
  TVar* second = FindVarByName(other->Vars, "Second", -1);
  Join(*other, 1, "Conc 1", {first}, busy);
  Text(*other, "Text1", {0, 0, 100, 100}, busy);

  other->Clipboard.Paste(0, nullptr, false);
  ASSERT_EQ(LastErrorId(), 0) << SilentError.detailedMessage;
  ASSERT_EQ(other->Objects.Size(), 3u);
  ASSERT_EQ(other->Selection.Size(), 2u);
  // Two millimetres right and down of where the selection was; fresh names.
  TObject* text = nullptr;
  TObject* box = nullptr;
  for (TObject* o : other->Selection) (o->Kind == KindText ? text : box) = o;
  ASSERT_NE(text, nullptr);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Rect, (RECT{1700, 2800, 2700, 3200}));
  EXPECT_EQ(text->Rect.left, 1200);
  EXPECT_EQ(text->Rect.top, 2200);
  EXPECT_NE(text->Name, "Text1");
  // The concatenation arrives as a new function on the target's own inputs; its output bears
  // the pasted text's name.
  ASSERT_NE(text->Variable, nullptr);
  EXPECT_EQ(text->Variable->LongName, text->Name);
  ASSERT_EQ(other->Functions.Size(), 2u);
  TOperator* conc = other->Functions[1];
  EXPECT_EQ(conc->ID, 2);
  EXPECT_STREQ(conc->Name, "Conc 2");
  EXPECT_TRUE(conc->HasOutput(text->Variable->ID));
  ASSERT_EQ(conc->InVars.Size(), 2u);
  EXPECT_EQ(conc->InVars[0], first);
  EXPECT_EQ(conc->InVars[1], second);
  // The inputs were not duplicated.
  EXPECT_EQ(other->Vars.Size(), 4u);
  // One undo step takes the paste back.
  ASSERT_TRUE(other->UndoRedoStep(nullptr, true));
  EXPECT_EQ(other->Objects.Size(), 1u);

  // The clipboard keeps its data: a second paste lands at the same place again.
  other->DeselectAll();
  other->Clipboard.Paste(0, nullptr, false);
  EXPECT_EQ(LastErrorId(), 0);
  for (TObject* o : other->Selection)
    if (o->Kind == KindRectangle) {
      EXPECT_EQ(o->Rect, (RECT{1700, 2800, 2700, 3200}));
    }
}

TEST_F(ClipboardTest, APastedConcatenationKeepsItsOrderAndLeavesTheOriginalsAlone) {
  // Three inputs joined in an order other than the one they were added in, pasted into the same
  // label and into another one that has the inputs under other numbers.
  TVar* a = Prompted(*label, 1, "I1");
  TVar* b = Prompted(*label, 2, "I2");
  TVar* c = Prompted(*label, 3, "I3");
  TConcOperator* source = Join(*label, 1, "Conc", {a, b, c}, Output(*label, 4, "Joined"));
  source->Order = {3, 1, 2};
  label->SetObjectSelected(Text(*label, "Text1", {1000, 2000, 3000, 2500}, FindVarByName(label->Vars, "Joined", -1)), true);
  label->Clipboard.Copy();
  Prompted(*other, 7, "I3");
  Prompted(*other, 8, "I1");
  Prompted(*other, 9, "I2");

  for (TLabel* target : {label.get(), other.get()}) {
    SCOPED_TRACE(target == label.get() ? "same label" : "other label");
    target->DeselectAll();
    target->Clipboard.Paste(0, nullptr, false);
    ASSERT_EQ(LastErrorId(), 0) << SilentError.detailedMessage;
    ASSERT_EQ(target->Selection.Size(), 1u);
    TVar* shown = target->Selection[0]->Variable;
    ASSERT_NE(shown, nullptr);
    TConcOperator* pasted = nullptr;
    for (TOperator* f : target->Functions.All())
      if (f->HasOutput(shown->ID)) pasted = dynamic_cast<TConcOperator*>(f);
    ASSERT_NE(pasted, nullptr);
    std::vector<std::string> order;
    for (int id : pasted->Order) order.push_back(FindVarByID(target->Vars, id)->LongName);
    EXPECT_EQ(order, (std::vector<std::string>{"I3", "I1", "I2"}));
  }
  EXPECT_EQ(source->Order, (std::vector<int32_t>{3, 1, 2}));
}

TEST_F(ClipboardTest, AConcatenationWithAnInputTheTargetLacksIsDissolved) {
  CopySource();
  label->Clipboard.Copy();
  Prompted(*other, 7, "First");
  other->Clipboard.Paste(0, nullptr, true);
  ASSERT_EQ(LastErrorId(), 0) << SilentError.detailedMessage;
  EXPECT_TRUE(other->Functions.Empty());
  TObject* text = nullptr;
  for (TObject* o : other->Objects)
    if (o->Kind == KindText) text = o;
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Variable, nullptr);
  EXPECT_EQ(text->Rect.left, 1000);
  EXPECT_EQ(text->Rect.top, 2000);
  // The missing input arrives as a new variable with its own name; the other joined.
  std::vector<std::string> names = VarNames(*other);
  EXPECT_EQ(std::count(names.begin(), names.end(), "First"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Second"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Joined"), 0);
}

TEST_F(ClipboardTest, APlainVariableOfAnObjectIsAlwaysNewEvenBesideANamesakeOfAnotherKind) {
  TVar* shown = Prompted(*label, 1, "Code");
  TText* t = Text(*label, "Text1", {0, 0, 1000, 500}, shown);
  label->SetObjectSelected(t, true);
  label->Clipboard.Copy();
  auto* counter = new TVar(other.get(), 1);
  counter->InputType = VarPlain;
  counter->LongName = "Code";
  other->Vars.Add(counter);

  other->Clipboard.Paste(0, nullptr, true);
  ASSERT_EQ(LastErrorId(), 0) << SilentError.detailedMessage;
  ASSERT_EQ(other->Vars.Size(), 2u);
  // The pasted variable joins in front.
  EXPECT_EQ(other->Vars[1], counter);
  EXPECT_EQ(counter->LongName, "Code");
  TVar* pasted = other->Vars[0];
  EXPECT_EQ(pasted->InputType, VarPrompted);
  EXPECT_EQ(pasted->ID, 2);
  ASSERT_EQ(other->Selection.Size(), 1u);
  EXPECT_EQ(other->Selection[0]->Variable, pasted);
  EXPECT_EQ(pasted->LongName, other->Selection[0]->Name);
}

TEST_F(ClipboardTest, AFunctionOfTheSameNameButAnotherShapeRefusesThePasteWithoutChange) {
  TVar* a = Prompted(*label, 1, "A");
  TVar* out = Output(*label, 2, "Out");
  Join(*label, 1, "Shared", {a}, out);
  // The function feeds no copied object: it would join the target's namesake.
  TVar* b = Prompted(*label, 3, "B");
  TVar* out2 = Output(*label, 4, "Out2");
  Join(*label, 2, "Feeds", {out}, out2);
  TText* t = Text(*label, "T", {0, 0, 100, 100}, out2);
  (void)b;
  label->SetObjectSelected(t, true);
  label->Clipboard.Copy();

  TVar* x = Prompted(*other, 1, "A");
  TVar* y = Prompted(*other, 2, "Y");
  TVar* z = Output(*other, 3, "Z");
  Join(*other, 1, "Shared", {x, y}, z);
  const size_t varsBefore = other->Vars.Size();
  other->Clipboard.Paste(0, nullptr, false);
  EXPECT_EQ(LastErrorId(), 1124);
  EXPECT_TRUE(other->Objects.Empty());
  EXPECT_EQ(other->Vars.Size(), varsBefore);
  EXPECT_EQ(other->Functions.Size(), 1u);
}

TEST_F(ClipboardTest, NewFunctionsTakeTheFreeNumbersOfTheTargetAndOfEachOther) {
  TVar* in = Prompted(*label, 1, "In");
  for (int n = 1; n <= 3; ++n) {
    TVar* out = Output(*label, 1 + n, "Out" + std::to_string(n));
    Join(*label, n, "Source " + std::to_string(n), {in}, out);
    TText* t = Text(*label, "T" + std::to_string(n), {n * 1000, 0, n * 1000 + 500, 500}, out);
    label->SetObjectSelected(t, true);
  }
  label->Clipboard.Copy();
  TVar* ours = Prompted(*other, 1, "In");
  Join(*other, 1, "Kept 1", {ours}, Output(*other, 2, "K1"));
  Join(*other, 3, "Kept 3", {ours}, Output(*other, 3, "K3"));

  other->Clipboard.Paste(0, nullptr, true);
  ASSERT_EQ(LastErrorId(), 0) << SilentError.detailedMessage;
  std::vector<std::pair<int, std::string>> functions;
  for (TOperator* f : other->Functions.All()) functions.emplace_back(f->ID, f->Name);
  EXPECT_EQ(functions, (std::vector<std::pair<int, std::string>>{
                           {1, "Kept 1"}, {3, "Kept 3"}, {2, "Conc 2"}, {4, "Conc 4"}, {5, "Conc 5"}}));
  // Their outputs take free variable numbers too, and all read the target's own input.
  std::vector<int> ids;
  for (const TVar* v : other->Vars) ids.push_back(v->ID);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  for (TOperator* f : other->Functions.All()) {
    ASSERT_EQ(f->InVars.Size(), 1u);
    EXPECT_EQ(f->InVars[0], ours);
  }
}

TEST_F(ClipboardTest, ADamagedOrMissingBlockIsRefusedAndLeavesTheLabelAsItWas) {
  CopySource();
  label->Clipboard.Copy();
  const std::optional<std::string> copied = TClipboard().GetClipboardData(KadroClipboardFormat());
  ASSERT_TRUE(copied.has_value());
  const std::string block = *copied;
  Box(*other, "Kept", {0, 0, 100, 100});
  for (const size_t keep : {block.size() / 2, block.size() - 3, size_t{12}, size_t{0}}) {
    SCOPED_TRACE(keep);
    {
      TClipboard clipboard;
      clipboard.EmptyClipboard();
      if (keep > 0) clipboard.SetClipboardData(KadroClipboardFormat(), block.substr(0, keep));
    }
    SilentError = {};
    other->Clipboard.Paste(0, nullptr, false);
    EXPECT_EQ(LastErrorId(), 1118);
    EXPECT_EQ(other->Objects.Size(), 1u);
    EXPECT_TRUE(other->Vars.Empty());
    EXPECT_TRUE(other->Functions.Empty());
    EXPECT_FALSE(other->ReadingPaste);
  }
}

TEST_F(ClipboardTest, ADragGoesThroughTheTransferBufferAndLandsAtTheDropPoint) {
  CopySource();
  {
    TClipboard clipboard;
    clipboard.SetClipboardData(CF_UNICODETEXT, "untouched");
  }
  label->Clipboard.CopyForDrag();
  EXPECT_FALSE(label->Clipboard.TransferViaBuffer);
  EXPECT_TRUE(HasTransferBlock());
  EXPECT_FALSE(TClipboard().IsClipboardFormatAvailable(KadroClipboardFormat()));

  const POINT drop = ToDevicePoint(other->ScreenScale, 3000, 1000);
  other->Clipboard.PasteAt(drop);
  EXPECT_FALSE(other->Clipboard.TransferViaBuffer);
  EXPECT_FALSE(HasTransferBlock());
  EXPECT_EQ(other->GetSelectionBounds(false).left, ToLogicalPoint(other->ScreenScale, drop.x, drop.y).x);
  EXPECT_EQ(other->GetSelectionBounds(false).top, ToLogicalPoint(other->ScreenScale, drop.x, drop.y).y);
  EXPECT_EQ(other->Objects.Size(), 2u);
}

TEST_F(ClipboardTest, TextOnTheClipboardBecomesOneTextObject) {
  {
    TClipboard clipboard;
    clipboard.SetClipboardData(CF_UNICODETEXT, "Hello");
  }
  const POINT at{500, 700};
  other->Clipboard.Paste(CF_UNICODETEXT, &at, false);
  ASSERT_EQ(other->Objects.Size(), 1u);
  auto* text = dynamic_cast<TText*>(other->Objects[0]);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Contents.Narrow(), "Hello");
  EXPECT_TRUE(text->IsSelected());
}

TEST_F(ClipboardTest, TheRenderingsShowOnlyTheSelectedObjects) {
  // A thin frame selected, a filled box beside it unselected, overlapping its inside.
  TRectangle* frame = Box(*label, "Frame", {0, 0, 2000, 2000});
  frame->ThicknessX = frame->ThicknessY = frame->PenWidth = 50;
  auto* filled = new TRectangle(label.get(), label->NewObjectId(), 500, 500, 1000, 1000, false, true, false);
  label->AddObject(std::unique_ptr<TObject>(filled), false);
  label->SetObjectSelected(frame, true);
  label->Clipboard.Copy();
  const std::optional<std::string> packed = TClipboard().GetClipboardData(CF_DIB);
  ASSERT_TRUE(packed.has_value());
  const auto dib = TDib::FromPacked(reinterpret_cast<const uint8_t*>(packed->data()), packed->size());
  ASSERT_TRUE(dib.has_value());
  // The middle of the frame, where the unselected box lies, stays white; the edge is drawn.
  EXPECT_EQ(dib->GetPixel(dib->Width() / 2, dib->Height() / 2) & 0xFFFFFF, RGB(255, 255, 255));
  EXPECT_NE(dib->GetPixel(dib->Width() / 2, 1) & 0xFFFFFF, RGB(255, 255, 255));
}

TEST_F(ClipboardTest, APastedPictureFromAMarkedFolderIsNamedAsCut) {
  const std::string file = InHome("cut-outs/logo.png");
  std::filesystem::create_directories(InHome("cut-outs"));
  {
    TDib dib(4, 4, 24);
    const std::vector<uint8_t> png = kadro::platform::imaging::EncodePng(dib);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
  }
  auto* picture = new TGraphics(label.get(), label->NewObjectId(), 0, 0, file);
  picture->Name = "Logo";
  label->AddObject(std::unique_ptr<TObject>(picture), false);
  label->SetObjectSelected(picture, true);
  label->Clipboard.Copy();
  // The user's preference names the folders.
  DeskTop.GraphicsCutFolder = "elsewhere;cut-outs/";
  other->Clipboard.Paste(0, nullptr, false);
  DeskTop.GraphicsCutFolder.clear();
  ASSERT_EQ(other->Objects.Size(), 1u);
  EXPECT_EQ(other->Objects[0]->Name.rfind("CUT_", 0), 0u) << other->Objects[0]->Name;
  // Without a marker the ordinary name.
  other->Clipboard.Paste(0, nullptr, false);
  ASSERT_EQ(other->Objects.Size(), 2u);
  int cut = 0;
  for (const TObject* o : other->Objects) cut += o->Name.rfind("CUT_", 0) == 0 ? 1 : 0;
  EXPECT_EQ(cut, 1);
}

TEST_F(ClipboardTest, CutThenPasteGivesTheObjectsBackWhereTheyWere) {
  TRectangle* b = Box(*label, "Rectangle1", {1500, 2600, 2500, 3000});
  label->SetObjectSelected(b, true);
  label->Clipboard.Cut();
  EXPECT_TRUE(label->Objects.Empty());
  label->Clipboard.Paste(0, nullptr, true);
  ASSERT_EQ(label->Objects.Size(), 1u);
  EXPECT_EQ(label->Objects[0]->Rect, (RECT{1500, 2600, 2500, 3000}));
  EXPECT_TRUE(label->Objects[0]->IsSelected());
}

// What is pasted lies above everything the label had, however low its original lay.
TEST_F(ClipboardTest, PastedObjectsLieAboveTheOthers) {
  TRectangle* low = Box(*label, "Rectangle1", {100, 100, 900, 900});
  Box(*label, "Rectangle2", {200, 200, 1000, 1000});
  Box(*label, "Rectangle3", {300, 300, 1100, 1100});
  label->SetObjectSelected(low, true);
  label->Clipboard.Copy();
  label->Clipboard.Paste(0, nullptr, false);
  ASSERT_EQ(label->Objects.Size(), 4u);
  ASSERT_EQ(label->GetSelection().Size(), 1u);
  const TObject* pasted = label->GetSelection()[0];
  EXPECT_NE(pasted, low);
  ASSERT_FALSE(label->ZOrder.empty());
  EXPECT_EQ(label->ZOrder.back(), pasted);
  for (size_t i = 0; i < label->ZOrder.size(); ++i) EXPECT_EQ(label->ZOrder[i]->ZOrder, static_cast<int32_t>(i));
}

// A lone text also goes as its plain text, for other programs, after the label's own formats.
TEST_F(ClipboardTest, ALoneTextAlsoGoesAsItsPlainText) {
  TText* t = Text(*label, "Text1", {1000, 2000, 3000, 2500});
  t->SetContents(TKadroContents(std::string("Grüße\r\nzwei")), -1, -1);
  label->SetObjectSelected(t, true);
  ASSERT_TRUE(label->Clipboard.Copy());
  EXPECT_EQ(TClipboard().Formats(),
            (std::vector<UINT>{KadroClipboardFormat(), CF_ENHMETAFILE, CF_METAFILEPICT, CF_DIB, CF_BITMAP, CF_UNICODETEXT}));
  EXPECT_EQ(TClipboard().GetClipboardData(CF_TEXT), std::string("Grüße\r\nzwei"));
  // Several objects have no one text.
  Box(*label, "Rectangle1", {1500, 2600, 2500, 3000});
  label->SelectAllOfKind(KindPlain);
  ASSERT_TRUE(label->Clipboard.Copy());
  EXPECT_FALSE(TClipboard().IsClipboardFormatAvailable(CF_UNICODETEXT));
}

// A clipboard that does not keep what it is given (as the display's once lost every copy after
// the first): the copy says so, and a cut deletes nothing.
TEST_F(ClipboardTest, ACopyTheClipboardDidNotKeepIsReportedAndACutDeletesNothing) {
  struct TLosingBackend : THeadlessBackend {
    void ClipboardChanged() override { TClipboard::Contents().items.clear(); }
  };
  SetWindowBackend(std::make_unique<TLosingBackend>());
  TRectangle* b = Box(*label, "Rectangle1", {1500, 2600, 2500, 3000});
  label->SetObjectSelected(b, true);
  EXPECT_FALSE(label->Clipboard.Copy());
  EXPECT_EQ(LastErrorId(), 1113);
  SilentError = {};
  EXPECT_FALSE(label->Clipboard.Cut());
  EXPECT_EQ(LastErrorId(), 1113);
  EXPECT_EQ(label->Objects.Size(), 1u);
  SetWindowBackend(nullptr);
  EXPECT_TRUE(label->Clipboard.Cut());
  EXPECT_TRUE(label->Objects.Empty());
}

TEST_F(ClipboardTest, SelectionsThatMayBeCopied) {
  EXPECT_FALSE(label->Clipboard.CanCopy());
  TRectangle* b = Box(*label, "B", {0, 0, 100, 100});
  label->SetObjectSelected(b, true);
  EXPECT_TRUE(label->Clipboard.CanCopy());
}

// Pasting between labels on different printers.
class PrinterPasteTest : public PrinterBench {
 protected:
  void SetUp() override {
    PrinterBench::SetUp();
    SilentMode = true;
    SilentError = {};
    TClipboard().EmptyClipboard();
  }
  void TearDown() override {
    SilentMode = false;
    SilentError = {};
    PrinterBench::TearDown();
  }
  // Binds the label, which keeps a printer DC of its own for measuring.
  void BindLabel(const std::string& model) {
    Bind(model);
    label->PrintDC = std::make_unique<TKadroPrintDC>(label->GetPrinter().GetInfo(), label->GetPrinter().GetDevMode());
  }
  // The TL-203 model with a size list of its own for Font A.
  std::string SmallFontA() {
    std::ifstream in(kadro::platform::LabelPrinterModelPath("kadro-tl203.model"));
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::string list = "Widths = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10\nHeights = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10";
    const size_t at = text.find(list, text.find("Face = Font A"));
    EXPECT_NE(at, std::string::npos);
    text.replace(at, list.size(), "Widths = 1, 2, 3\nHeights = 1, 2, 3");
    const std::string path = InHome("three-steps.model");
    std::ofstream(path) << text;
    return path;
  }
};

// A printer font's size step is an index into the printer's own list: a pasted text takes the
// step of its new printer nearest to its size, where its old index would lie past the list.
TEST_F(PrinterPasteTest, APastedTextTakesTheNearestSizeStepOfTheNewPrinter) {
  BindLabel("kadro-tl300r.model");
  auto* t = new TText(label.get(), label->NewObjectId(), 500, 500);
  std::snprintf(t->Font.lfFaceName, sizeof t->Font.lfFaceName, "Font A");
  t->ChosenFont = t->Font;
  t->Contents = TKadroContents("AB");
  label->AddObject(std::unique_ptr<TObject>(t), false);
  t->RecalcContents();
  ASSERT_EQ(t->FontKind, TText::SizeListFont);
  ASSERT_EQ(t->ResizeData.VLayout.multipliers.size(), 10u);
  t->ResizeData.VSizes.Current = 8;
  t->ResizeData.HSizes.Current = 8;
  t->RescaleByDrag = true;
  t->PrepareRendering(true);  // the size of step 9 of this printer, as a drag leaves it
  t->RecalcLayout();
  label->SetObjectSelected(t, true);
  label->Clipboard.Copy();

  label->RemoveObject(t, true);
  BindLabel(SmallFontA());
  label->Clipboard.Paste(0, nullptr, false);
  EXPECT_EQ(SilentError.ErrorID, 0u);
  ASSERT_EQ(label->Objects.Size(), 1u);
  auto* text = dynamic_cast<TText*>(label->Objects[0]);
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->ResizeData.VLayout.multipliers.size(), 3u);
  EXPECT_EQ(text->ResizeData.VSizes.Current, 2);  // the largest of three is nearest
  EXPECT_EQ(text->ResizeData.HSizes.Current, 2);
  EXPECT_EQ(-text->Font.lfHeight, text->ResizeData.VLayout.multipliers[2]);
}

// A pasted barcode whose counter the printer cannot keep on its new label (two labels across)
// is counted by the program again: the engine is no longer asked for a value the printer fills.
TEST_F(PrinterPasteTest, APastedBarcodeThatLosesItsPrinterSideValueStopsAskingForIt) {
  Bind("kadro-tl300r.model");
  TBarServerBase engine{1, "", false, nullptr, false, 12};
  label->BarServer = std::make_unique<TLabelBarServer>(&engine);
  label->BarServer->SetDefaultBarcode(kadro::platform::barcode::TypeCode128, 0);
  auto* counter = new TPromptVar(label.get(), 1);
  counter->InputType = VarPrompted;
  counter->LongName = "Counter";
  counter->SetFormatID(1);
  counter->Length = 6;
  counter->VarIncrement.IncrementType = 1;
  counter->VarIncrement.StepInt = 1;
  counter->Value = TKadroContents("000001");
  label->Vars.Add(counter);
  auto* b = new TBarcode(label.get(), label->NewObjectId(), 500, 500);
  label->AddObject(std::unique_ptr<TObject>(b), false);
  ASSERT_TRUE(b->SetContents(TKadroContents("000001"), -1, 0));
  ASSERT_TRUE(b->LinkVariable(counter, false));
  b->PrinterSideVariable = true;
  label->SetObjectSelected(b, true);
  label->Clipboard.Copy();

  label->Settings.WebX = 2;
  label->Clipboard.Paste(0, nullptr, false);
  EXPECT_EQ(SilentError.ErrorID, 0u);
  TBarcode* pasted = nullptr;
  for (TObject* o : label->Objects)
    if (o != b && o->Kind == KindBarcode) pasted = static_cast<TBarcode*>(o);
  ASSERT_NE(pasted, nullptr);
  EXPECT_FALSE(pasted->GetPrinterSideVariable());
  EXPECT_EQ(pasted->Description.RequestBits & BarRequestPrinterValue, 0u);
}

}  // namespace
