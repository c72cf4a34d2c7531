/*
 * Checks how label objects are built from a kind code, copied, named, ordered and tied to
 * variables, on a label that the fixture provides. One table of expected values is compared with
 * the program's own kind table and then drives creation, cloning and the lookup of defaults. The
 * naming tests place their objects in the label first, because a name is judged and carried along
 * among the label's objects. Variable links are set directly as pointers where only the answers
 * matter, and through LinkVariable where the use count is tested. Tests that change global state,
 * such as SilentMode or ExternalProviders, reset it before they end.
 */
#include "objects/TObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>

#include "services/ErrorReport.h"
#include "richobjects/CreateObjectOfKind.h"
#include "objects/TGroup.h"
#include "objects/TObjectDefaults.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "platform/core/GlobalMemory.h"
#include "richobjects/TBarcode.h"
#include "richobjects/TParagraph.h"
#include "tests/objects/ObjectTestSupport.h"
#include "functions/TExternalOperator.h"
#include "services/TExternalOpProvider.h"
#include "variables/TVar.h"

namespace {

using ObjectTest = LabelTest;

// One expected row for each kind code. An empty defaultsFile means that the kind has neither a
// file nor a defaults block. Rows must stand in the order of the program's table, since the two
// are compared index by index.
struct KindRow {
  uint32_t kind;
  const char* className;
  const char* defaultsFile;
  uint32_t printKind;  // as built, without a printer font or printer barcode
};

// Every code with a class: what the label reader builds, what a copy is, where the defaults
// live and how the object prints.
const KindRow kKindRows[] = {
    {300, "TObject", "", 300},          {301, "TText", "DT.DOB", 303},
    {302, "TRectangle", "DR.DOB", 303}, {303, "TGraphics", "DG.DOB", 303},
    {304, "TBarcode", "DB.DOB", 303},   {305, "TRectangle", "DL.DOB", 303},
    {306, "TRectangle", "DI.DOB", 306}, {307, "TOleObject", "", 307},
    {309, "TParagraph", "DP.DOB", 303}, {312, "TRTFText", "DRTF.DOB", 303},
    {313, "TRectangle", "DE.DOB", 303}, {319, "TGroup", "", 319},
    {320, "TCurvedText", "CURT.DOB", 303},
};

TEST_F(ObjectTest, EveryKindBuildsClonesAndNamesItsDefaultsAndPrintKind) {
  int count = 0;
  const TObjectKindInfo* table = ObjectKindTable(&count);
  // An ASSERT, because the next loop indexes both tables with count and would run past the shorter
  // one if they differed.
  ASSERT_EQ(count, static_cast<int>(std::size(kKindRows)));
  for (int i = 0; i < count; ++i) EXPECT_EQ(table[i].Kind, kKindRows[i].kind);
  for (const KindRow& row : kKindRows) {
    SCOPED_TRACE(row.kind);
    std::unique_ptr<TObject> o(CreateObjectOfKind(label.get(), row.kind, 5));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Kind, row.kind);
    std::unique_ptr<TObject> copy(o->Clone());
    // With dereferenced pointers typeid gives the dynamic type, so a class whose Clone returned a
    // base object would fail here. The kind is checked as well because codes 302, 305, 306 and 313
    // share one class.
    EXPECT_EQ(typeid(*copy), typeid(*o));
    EXPECT_EQ(copy->Kind, row.kind);
    EXPECT_EQ(copy->ID, 5u);
    EXPECT_EQ(o->GetDefaultsFileName(), row.defaultsFile);
    const bool hasBlock = row.defaultsFile[0] != '\0';
    // The first call looks for an existing block and the second may create one. Either will do for
    // a kind with a file; for a kind without one both must give nothing.
    EXPECT_EQ(o->GetDefaultsBlock(false) != 0 || o->GetDefaultsBlock(true) != 0, hasBlock);
    EXPECT_EQ(o->GetPrintKind(), row.printKind);
    EXPECT_STREQ(FindObjectKind(row.kind)->ClassName, row.className);
  }
  // Codes without a class, among them the gaps between 300 and 320, give a null pointer and not a
  // plain TObject.
  for (uint32_t code : {308u, 310u, 311u, 314u, 315u, 316u, 0u})
    EXPECT_EQ(CreateObjectOfKind(label.get(), code, 1), nullptr) << code;
  // Blocks are 512 bytes, the barcode's 1024.
  EXPECT_EQ(GlobalSize(GetKindDefaultsBlock(304, true)), 1024u);
  EXPECT_EQ(GlobalSize(GetKindDefaultsBlock(302, true)), 512u);
  // The loop above created blocks, and this fixture is LabelTest itself, without the clearing that
  // RecordTest does in its TearDown.
  ClearKindDefaultsBlocks();
}

// In the table these three kinds print as 303. A printer font turns a text into 301, and a
// paragraph into 301 too, not into its own code 309; a native barcode prints as 304.
TEST_F(ObjectTest, PrintKindFollowsThePrinterFontAndBarcodeCommand) {
  TText text(label.get(), 1);
  text.PrinterFont = true;
  EXPECT_EQ(text.GetPrintKind(), 301u);
  TParagraph paragraph(label.get(), 2);
  paragraph.PrinterFont = true;
  EXPECT_EQ(paragraph.GetPrintKind(), 301u);
  TBarcode barcode(label.get(), 3);
  barcode.Description.Native = true;
  EXPECT_EQ(barcode.GetPrintKind(), 304u);
}

TEST_F(ObjectTest, ConstructionDefaults) {
  // Set before the object is built, because the constructor copies them: plane 2 becomes
  // PageNumber and side 1 becomes Side.
  label->Settings.CurrentPlane = 2;
  label->Settings.CurrentSide = 1;
  TObject o(label.get(), 7);
  EXPECT_EQ(o.Kind, 300u);
  EXPECT_EQ(o.ID, 7u);
  EXPECT_EQ(o.Rect, (RECT{10, 10, 110, 110}));
  EXPECT_EQ(o.Color, RGB(0, 0, 0));
  EXPECT_EQ(o.ResizeFlag, 255);
  EXPECT_EQ(o.RotateFlag, 7);
  EXPECT_EQ(o.ZOrder, -1);
  EXPECT_EQ(o.AnchorElementID, -1);
  EXPECT_EQ(o.RfidRole, 100);
  EXPECT_EQ(o.PageNumber, 2);
  EXPECT_EQ(o.Side, 1);
  EXPECT_TRUE(o.ContentsChanged);
  EXPECT_TRUE(o.NeedsLayout);
  EXPECT_TRUE(o.UnitsDirty);
  EXPECT_FALSE(o.Anchor.IsActive());
  EXPECT_EQ(o.ResizeData.UnitKind, 6);
  EXPECT_TRUE(o.ResizeData.KeepProportionsAtCorners);
  EXPECT_FALSE(o.ResizeData.KeepProportionsAlways);
  EXPECT_TRUE(o.ResizeData.AxesFollowRotation);
  EXPECT_EQ(o.ResizeData.HSizes.Minimum, 10);
  EXPECT_EQ(o.BadgeFont.lfHeight, 15);
  EXPECT_EQ(o.BadgeFont.lfWeight, 400);
  EXPECT_EQ(o.BadgeFont.lfCharSet, 1);
  EXPECT_EQ(o.BadgeFont.lfClipPrecision, 0x20);

  // Position and size become edges: 5 + 70 = 75 and 6 + 80 = 86. Without them an object gets the
  // square from 10 to 110 checked above.
  TObject sized(label.get(), 8, 5, 6, 70, 80);
  EXPECT_EQ(sized.Rect, (RECT{5, 6, 75, 86}));

  // Without a label there are no settings to copy, so page and side fall back to 1 and 0.
  TObject alone(nullptr, 9);
  EXPECT_EQ(alone.PageNumber, 1);
  EXPECT_EQ(alone.Side, 0);
  EXPECT_EQ(alone.Format, nullptr);

  TRectangle line(label.get(), 10, 0, 0, 100, 10, true, false, false);
  TRectangle inverse(label.get(), 11, 0, 0, 100, 10, false, true, false);
  TRectangle ellipse(label.get(), 12, 0, 0, 100, 10, false, false, true);
  TRectangle box(label.get(), 13, 0, 0, 100, 10, false, false, false);
  EXPECT_EQ(line.Kind, 305u);
  EXPECT_EQ(inverse.Kind, 306u);
  EXPECT_EQ(ellipse.Kind, 313u);
  EXPECT_EQ(box.Kind, 302u);
  EXPECT_EQ(box.ThicknessX, 100);
}

TEST_F(ObjectTest, BadgeFontFaceFollowsTheSystemLanguage) {
  // The face is chosen while the object is being built, so the language has to change between the
  // two constructions. LC_ALL is used because it overrides the other locale variables.
  setenv("LC_ALL", "ja_JP.UTF-8", 1);
  TObject japanese(label.get(), 1);
  setenv("LC_ALL", "en_US.UTF-8", 1);
  TObject other(label.get(), 2);
  unsetenv("LC_ALL");
  EXPECT_STREQ(japanese.BadgeFont.lfFaceName, "MS UI Gothic");
  EXPECT_STREQ(other.BadgeFont.lfFaceName, "Arial");
}

// The original gets a value in every group of fields first, so that each expectation below tells a
// copied field from one that was reset. Name, id, look, lock, anchor and selection are copied;
// hints, caches, group membership and measurement values start afresh.
TEST_F(ObjectTest, CopyKeepsIdentityAndSettingsButNotWorkingState) {
  auto* target = Place(new TObject(label.get(), 1));
  target->Name = "Target";
  TObject o(label.get(), 2);
  o.Name = "Copied";
  o.ViewState = ViewSelected;
  o.Color = RGB(1, 2, 3);
  o.Rotation = 1;
  o.bLocked = true;
  o.Anchor.VMode = AnchorToObject;
  o.Anchor.VTarget = "Target";
  o.Anchor.VEdge = EdgeBottom;
  o.Anchor.VOffsetLogical = 200;
  o.HintText = "hint";
  o.MarkerArmed = true;
  o.NoSizeClamp = true;
  o.ExtraAnchor = std::make_unique<TObjectAnchor>(label.get(), &o);
  o.ValueCache = std::make_unique<TValueCache>();
  TGroup group(label.get(), 3);
  group.AddMember(&o);
  o.GroupID = 3;
  o.MarkOffset = 4;
  o.SetupUnits();
  // Cleared here so that the true found on the copy shows a fresh start and not a copied value.
  o.NeedsLayout = false;
  o.ResizeData.HSizes.Steps = {100, 200};

  std::unique_ptr<TObject> c(o.Clone());
  EXPECT_EQ(c->ID, 2u);
  EXPECT_EQ(c->Name, "Copied");
  EXPECT_TRUE(c->IsSelected());
  EXPECT_EQ(c->Color, RGB(1, 2, 3));
  EXPECT_EQ(c->Rotation, 1);
  EXPECT_TRUE(c->bLocked);
  EXPECT_EQ(c->Anchor.VTarget, "Target");
  EXPECT_EQ(c->Anchor.VOffsetLogical, 200);
  // The copied anchor must point to its new object; with the old owner it would work on the
  // original and dangle once that is gone.
  EXPECT_EQ(c->Anchor.Owner, c.get());
  EXPECT_EQ(c->ResizeData.HSizes.Steps, (std::vector<int32_t>{100, 200}));
  EXPECT_TRUE(c->HintText.empty());
  EXPECT_FALSE(c->MarkerArmed);
  EXPECT_FALSE(c->NoSizeClamp);
  EXPECT_EQ(c->ExtraAnchor, nullptr);
  EXPECT_EQ(c->ValueCache, nullptr);
  EXPECT_EQ(c->PrintBitmap, nullptr);
  EXPECT_EQ(c->Group, nullptr);
  EXPECT_EQ(c->GroupID, 0);
  EXPECT_EQ(c->MarkOffset, 0);
  EXPECT_TRUE(c->UnitsDirty);
  EXPECT_TRUE(c->NeedsLayout);
  EXPECT_EQ(c->XUnit.GetValue(), 0.0);
  // The copy's steps are its own.
  c->ResizeData.HSizes.Steps[0] = 1;
  EXPECT_EQ(o.ResizeData.HSizes.Steps[0], 100);
  // Locals are destroyed in reverse order, the group before o, so the pointer is cleared while the
  // group still exists.
  o.Group = nullptr;
}

// Areas are compared first: 10 x 10 = 100 comes before 5 x 30 = 150, although its id 9 is the
// higher. With equal areas the lower id comes first and the position plays no part.
TEST_F(ObjectTest, OrderIsAreaThenId) {
  TObject small(label.get(), 9, 0, 0, 10, 10);
  TObject wide(label.get(), 1, 0, 0, 5, 30);
  EXPECT_TRUE(small.IsBefore(wide));
  EXPECT_FALSE(wide.IsBefore(small));
  TObject a(label.get(), 2, 0, 0, 10, 10), b(label.get(), 3, 50, 50, 10, 10);
  EXPECT_TRUE(a.IsBefore(b));
  EXPECT_FALSE(b.IsBefore(a));
  EXPECT_TRUE(a.HasSameID(TObject(label.get(), 2)));
}

TEST_F(ObjectTest, DefaultNamesCountUpFromOneAndGivenNamesStayWhenFree) {
  auto* t1 = Place(new TText(label.get(), 1));
  t1->Name = "Text1";
  auto* t2 = Place(new TText(label.get(), 2));
  t2->Name = "Text2";
  auto* t3 = Place(new TText(label.get(), 3));
  // Without a given name the kind's own base is used and always numbered. Text1 and Text2 are
  // taken, so the count stops at 3.
  t3->MakeDefaultName(nullptr, false, nullptr);
  EXPECT_EQ(t3->Name, "Text3");

  auto* box = Place(new TRectangle(label.get(), 4));
  // A given name is used bare while it is free; a number is added only on a clash, starting with
  // 1.
  box->MakeDefaultName("Box", false, nullptr);
  EXPECT_EQ(box->Name, "Box");
  auto* box1 = Place(new TRectangle(label.get(), 5));
  box1->MakeDefaultName("Box", false, nullptr);
  EXPECT_EQ(box1->Name, "Box1");
  auto* box2 = Place(new TRectangle(label.get(), 6));
  box2->MakeDefaultName("Box", false, nullptr);
  EXPECT_EQ(box2->Name, "Box2");

  auto* lead = Place(new TRectangle(label.get(), 7));
  // The last argument is put in front of the kind's base, and the number still starts at 1.
  lead->MakeDefaultName(nullptr, false, "My");
  EXPECT_EQ(lead->Name, "MyRectangle1");

  // A kind without a class shares the picture's base; one without a base counts alone.
  auto* odd = Place(new TObject(label.get(), 8));
  odd->Kind = 308;
  odd->MakeDefaultName(nullptr, false, nullptr);
  EXPECT_EQ(odd->Name, "Picture1");
  auto* plain = Place(new TObject(label.get(), 9));
  plain->MakeDefaultName(nullptr, false, nullptr);
  EXPECT_EQ(plain->Name, "1");

  // Long names are not cut.
  const std::string longName(60, 'x');
  auto* big = Place(new TObject(label.get(), 10));
  big->MakeDefaultName(longName.c_str(), false, nullptr);
  auto* big2 = Place(new TObject(label.get(), 11));
  big2->MakeDefaultName(longName.c_str(), false, nullptr);
  EXPECT_EQ(big2->Name, longName + "1");

  // With no label there are no names to compare with, and the name stays empty even though one was
  // given.
  TObject orphan(nullptr, 1);
  orphan.MakeDefaultName("Name", false, nullptr);
  EXPECT_TRUE(orphan.Name.empty());
}

TEST_F(ObjectTest, RenamingCarriesAnchorTargetsAndGroupMembersAlong) {
  auto* a = Place(new TObject(label.get(), 1));
  a->Name = "A1";
  auto* c = Place(new TObject(label.get(), 2, 0, 0, 200, 200));
  c->Name = "C";
  c->Anchor.HMode = AnchorToObject;
  c->Anchor.HTarget = "a1";  // the lookup ignores case
  auto* group = Place(new TGroup(label.get(), 3));
  group->MemberNames = {"A1", "C"};

  // With false as the second argument the new name is carried to everything that refers to the old
  // one. The anchor held a1 and ends with B1, so the match ignores case and the new spelling is
  // written.
  a->SetName("B1", false);
  EXPECT_EQ(a->Name, "B1");
  EXPECT_EQ(c->Anchor.HTarget, "B1");
  EXPECT_EQ(group->MemberNames, (std::vector<std::string>{"B1", "C"}));

  // With true only the object itself is renamed; the anchor goes on naming B1.
  a->SetName("Z", true);
  EXPECT_EQ(c->Anchor.HTarget, "B1");

  // A name that differs only in case from another's is free.
  a->SetName("c", false);
  EXPECT_EQ(a->Name, "c");
}

TEST_F(ObjectTest, ATakenNameIsRefusedAndReported) {
  auto* a = Place(new TObject(label.get(), 1));
  a->Name = "A";
  auto* b = Place(new TObject(label.get(), 2));
  b->Name = "B";
  // In silent mode the refusal can be read from SilentError afterwards. The mode is switched off
  // again before the checks, and the stored error is cleared so that no later test finds it.
  SilentMode = true;
  b->SetName("A", false);
  SilentMode = false;
  EXPECT_EQ(b->Name, "B");
  EXPECT_EQ(SilentError.ErrorID, 155101);
  SilentError = {};
  // Giving an object its own name again is no conflict.
  a->SetName("A", false);
  EXPECT_EQ(a->Name, "A");
}

TEST_F(ObjectTest, ObjectIdsComeFromTheLabelCounter) {
  std::set<uint32_t> ids;
  // A set drops duplicates, so five equal or repeated ids could not match. The first id from this
  // label is 2.
  for (int i = 0; i < 5; ++i) ids.insert(label->NewObjectId());
  EXPECT_EQ(ids, (std::set<uint32_t>{2, 3, 4, 5, 6}));
}

// The answer is 0 when the link is acceptable and otherwise a message number. It depends on the
// object's class, its printer options and the argument: the same text is accepted with 0 and
// refused with 4.
TEST_F(ObjectTest, VariableLinkAnswersAndStatusTexts) {
  TRectangle box(label.get(), 1);
  EXPECT_EQ(box.CheckVariableLink(3), 0u);  // no variable
  TVar variable(label.get());
  TVar* someVariable = &variable;
  box.Variable = someVariable;
  EXPECT_EQ(box.CheckVariableLink(3), 1604u);
  box.PrinterCounter = true;
  EXPECT_EQ(box.CheckVariableLink(3), 0u);
  TParagraph paragraph(label.get(), 2);
  paragraph.Variable = someVariable;
  paragraph.PrinterFont = true;
  EXPECT_EQ(paragraph.CheckVariableLink(0), 1616u);
  TText text(label.get(), 3);
  text.Variable = someVariable;
  EXPECT_EQ(text.CheckVariableLink(0), 0u);
  EXPECT_EQ(text.CheckVariableLink(4), 1254u);
  // The variable's own objection comes first: a used internal variable refuses every printer.
  variable.UseCount = 1;
  // Both fields matter: the variable has to be internal and in use. The text that was accepted
  // with 0 a moment ago is now refused.
  variable.IsInternal = true;
  EXPECT_EQ(text.CheckVariableLink(0), 1353u);
  EXPECT_EQ(box.CheckVariableLink(3), 0u) << "a printer counter is not asked";
  // The box was declared before the variable and so outlives it. The links were set by hand, and
  // they are cut before any destructor runs.
  box.Variable = nullptr;
  paragraph.Variable = nullptr;
  text.Variable = nullptr;

  std::string status;
  box.Status = StatusHidden;
  box.GetStatusText(status);
  EXPECT_EQ(status, "Rectangle / Hidden");  // shapes name their kind, not the variable
  box.Status = StatusWarning;
  box.HintText = "outside";
  box.GetStatusText(status);
  EXPECT_EQ(status, "Rectangle / Warning: outside");
  // Unlike the hidden and warning states, this one adds nothing, and the hint text left from the
  // warning is not shown either.
  box.Status = StatusPictureError;
  box.GetStatusText(status);
  EXPECT_EQ(status, "Rectangle");
}

// An object fed by a contents provider is described by the provider's name, from the language's
// format; a provider that is not installed any more leaves the variable part out.
TEST_F(ObjectTest, AProvidersVariableIsNamedAfterTheProvider) {
  auto provider = std::make_unique<TExternalOpProvider>();
  provider->InternalName = "Stock";
  // The percent sign has to come out unchanged, although the name is put into a format text.
  provider->ContentsProviderName = "Warehouse 50%";
  ExternalProviders[1] = std::move(provider);
  TVar* out = new TVar(label.get(), 5);
  out->InputType = VarExternalOutput;
  out->LongName = "Shelf";
  label->Vars.Add(out);
  auto function = std::make_unique<TExternalOperator>(label.get(), 1);
  function->OperatorKind = OpExternal;
  // This is the path to the name: the object's variable is an output of this function, whose
  // ProviderName is matched with the InternalName of an installed provider.
  function->AddOutput(out);
  // Taken before the move below, which leaves function empty; the loop needs the pointer to change
  // the provider's name.
  TExternalOperator* external = function.get();
  label->Functions.Add(std::move(function));
  TObject object(label.get(), 3, 0, 0, 100, 100);
  object.Variable = out;

  struct Case {
    const char* provider;
    const char* status;
  };
  // STOCK finds the provider called Stock, so case is ignored. Gone finds none and gives an empty
  // text.
  const Case cases[] = {{"STOCK", "Variable from Warehouse 50%"}, {"Gone", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.provider);
    external->ProviderName = c.provider;
    // Filled beforehand to show that the text is replaced, even when the result is empty.
    std::string status = "before";
    object.GetStatusText(status);
    EXPECT_EQ(status, c.status);
  }
  object.Variable = nullptr;
  // The provider table is global, so the slot is emptied for the tests that follow.
  ExternalProviders[1].reset();
}

// A width of 300 in 3 bands without overlap puts the limits at 100 and 200. The first object
// reaches from 90 to 110 and crosses one; the second fills 100 to 200 exactly, and touching a
// limit does not count. With a single band there is no limit to cross.
TEST_F(ObjectTest, BandsAreTestedWithStrictEdges) {
  TLabelSettings& s = label->Settings;
  s.IsMultiband = true;
  s.NumberOfBands = 3;
  s.Overlap = 0;
  s.LabelSizeX = 300;
  TObject across(label.get(), 1, 90, 0, 20, 10);
  TObject inside(label.get(), 2, 100, 0, 100, 10);
  EXPECT_TRUE(across.UpdateHint());
  EXPECT_EQ(across.HintText, "The object lies across a band limit.");
  EXPECT_FALSE(inside.UpdateHint());
  EXPECT_TRUE(inside.HintText.empty());
  s.NumberOfBands = 1;
  EXPECT_FALSE(across.UpdateHint());
}

TEST_F(ObjectTest, SmallOperations) {
  TObject o(label.get(), 1);
  // Indexes 0 to 8 run through the columns 1, 2, 3 three times; 9 and -1 lie outside and give -1.
  const int columns[10] = {1, 2, 3, 1, 2, 3, 1, 2, 3, -1};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(o.GetAnchorColumn(i), columns[i]) << i;
  EXPECT_EQ(o.GetAnchorColumn(-1), -1);

  TGroup group(label.get(), 2);
  o.Group = &group;
  group.Select(true);
  o.Select(true);
  // For a member the selection acts on its group, so this call takes back the selection that the
  // group itself was given.
  o.Select(false);
  EXPECT_EQ(group.ViewState, ViewNormal);
  // The point lies inside the default rectangle of 10 to 110, so only the membership makes the
  // object decline it. The same point is accepted once Group is null.
  EXPECT_FALSE(o.AcceptsHit(POINT{20, 20}));
  o.Group = nullptr;
  EXPECT_TRUE(o.AcceptsHit(POINT{20, 20}));

  // The printer-side variable belongs to texts and barcodes with a variable.
  TText text(label.get(), 3);
  // Without a variable the request is ignored, not stored for later: the getter still answers
  // false.
  text.SetPrinterSideVariable(true);
  EXPECT_FALSE(text.GetPrinterSideVariable());
  text.Variable = reinterpret_cast<TVar*>(&text);
  text.SetPrinterSideVariable(true);
  EXPECT_TRUE(text.GetPrinterSideVariable());
  text.Variable = nullptr;
  o.SetPrinterSideVariable(true);
  EXPECT_FALSE(o.GetPrinterSideVariable());

  // Filled beforehand: the call returns true and must still empty the string.
  std::string extra = "x";
  EXPECT_TRUE(o.GetExtraText(extra));
  EXPECT_TRUE(extra.empty());
  EXPECT_EQ(o.GetDataLength(), -1);
  EXPECT_FALSE(o.IsRunPrinting());
}

}  // namespace

namespace {

// An object that shows a variable holds it in use: linking raises the count, relinking moves it,
// unlinking gives it back, and a second link of the same variable counts once.
TEST_F(ObjectTest, LinkingAVariableKeepsItsUseCount) {
  auto* first = new TVar(label.get(), 1);
  auto* second = new TVar(label.get(), 2);
  label->GetVars()->Add(first);
  label->GetVars()->Add(second);
  auto* text = Place(new TText(label.get(), 1));
  EXPECT_FALSE(first->IsUsed(false));
  ASSERT_TRUE(text->LinkVariable(first, false));
  EXPECT_EQ(first->UseCount, 1);
  EXPECT_TRUE(first->IsUsed(false));
  text->LinkVariable(first, false);
  EXPECT_EQ(first->UseCount, 1);
  // Relinking changes both counts at once, first from 1 to 0 and second from 0 to 1. If the old
  // one were not given back, the first variable would go on reporting itself as used.
  text->LinkVariable(second, false);
  EXPECT_EQ(first->UseCount, 0);
  EXPECT_EQ(second->UseCount, 1);
  text->UnlinkVariable();
  EXPECT_EQ(second->UseCount, 0);
  EXPECT_EQ(text->Variable, nullptr);
  // The link is already null here, so the count must stay at 0 and not drop to -1.
  text->UnlinkVariable();
  EXPECT_EQ(second->UseCount, 0) << "unlinking twice gives back nothing more";
}

}  // namespace
