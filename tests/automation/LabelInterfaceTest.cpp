// The label's automation face "ILabel" and its settings face "ILabelSettings": member numbers and
// result types, on a label and through a label document ("IKadroLabel"); the label's data
// members; the DEVMODE shared with another process; and printing and exporting through a
// client's connection on a label printer of our driver.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "automation/AutomationServer.h"
#include "automation/TLabelAutomation.h"
#include "automation/TObjectAutomation.h"
#include "automation/TFunctionAutomation.h"
#include "automation/TVarAutomation.h"
#include "automation/TVarListAutomation.h"
#include "automation/kadroAppAutomation.h"
#include "automation/kadroDocumentAutomation.h"
#include "designwin/kadroClient.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "platform/core/SharedMemory.h"
#include "platform/core/TextConv.h"
#include "platform/framework/TApplication.h"
#include "platform/imaging/ImageLibrary.h"
#include "platform/ole/TAutoConnection.h"
#include "platform/print/DevMode.h"
#include "platform/print/PrinterDriverAdapter.h"
#include "platform/print/Printers.h"
#include "printer/TKadroPrintDC.h"
#include "printer/TKadroPrinters.h"
#include "richobjects/TGraphics.h"
#include "services/ErrorReport.h"
#include "services/StringResources.h"
#include "tests/automation/LabelAutomationTest.h"
#include "tests/automation/PortFileLabels.h"
#include "tests/support/KadroFixture.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"

namespace {

using kadro::platform::Utf8ToUtf16;

// The members in their order: ILabel numbers them 1 to 76, IKadroLabel 11 to 86.
const char* const kLabelMembers[] = {
    "Objects", "Variables", "Functions", "Databases", "PrinterName", "CurrUnit", "GlobalVariables", "NewVariable",
    "NewFunction", "NewDatabase", "ObjectProperties", "VariableProperties", "FunctionProperties",
    "DatabaseProperties", "DeleteObject", "DeleteVariable", "DeleteFunction", "DeleteDatabase", "SelectVariable",
    "SelectDatabase", "NewVariableWiz", "NewDatabaseWiz", "GeneralExport", "LastRevisionID", "StockType",
    "StockName", "IsLinkedToStock", "IsLabelReadOnly", "GetDependantFilesList", "LabelSettings", "GetPrintParam",
    "SetPrintParam", "PrinterPort", "ResX", "ResY", "GetPrinterSpeedList", "GetPrinterSpeedUnit",
    "GetPrinterDarknessList", "AspectRatio", "SetDirty", "OpenDEVMODE", "UpdateDEVMODE", "DEVMODESize",
    "CloseDEVMODE", "GetProdInfoFlags", "GetPrintersList", "GetLabelPreviewEx", "GetCurrentState",
    "ExportToPrinter", "GetPrinterSpeedListValues", "GetPrinterDarknessListValues", "SetPrintJobName",
    "PrintAndGetJobID", "OriginalPrintID", "OriginalPrintJobOwner", "GetPrintParamList", "GetPrintParamEx",
    "CustomExport", "SynchronizedPrinting", "DownloadVariablesList", "DownloadToPrinter",
    "OriginalPrintJobWorkstation", "GetDownloadLocationsList", "GetDownloadLocationsListForPrinter",
    "IsStoreRecallPrintingAvailable", "PrintType", "IsStoreRecallSupported", "ReasonForUnavailableStoreRecall",
    "SetObjectVisible", "OriginalPrinterName", "GeneralExportEx", "LocalActiveX", "UpdateVariableData",
    "GetGenVariableForFunction", "SavedPrinterName", "FormFileName"};

// These tests call the label's class table directly, with no connection and no document around the
// label. Members that need a document are therefore seen here giving their empty answers, and
// LabelDocumentInterfaceTest covers the same members with one.
class LabelInterfaceTest : public kadro::test::LabelAutomationTest {
 protected:
  // SilentMode starts false so that a test can show a member put it back after reporting an error.
  // The base set-up must run first, because it makes the label and the class tables that the calls
  // use.
  void SetUp() override {
    LabelAutomationTest::SetUp();
    SilentMode = false;
  }
  // The label is described anew for each call, so the helper holds no descriptor that could
  // outlive the label. The kind defaults to a method: a property has to be asked for with akGet or
  // akPut.
  TAutoVal Call(const char* member, uint16_t kind = akMethod, std::vector<TAutoVal> args = {}) {
    return CallOn(TLabelAutomation::Describe(label.get()), member, kind, std::move(args));
  }
  // Turns the name into its number and calls by that number, as an automation client does. The
  // checks are EXPECT and not ASSERT, because gtest's ASSERT can't be used in a function that
  // returns a value. After a failure the test goes on with whatever the result holds.
  static TAutoVal CallOn(const TAutoDescriptor& d, const char* member, uint16_t kind, std::vector<TAutoVal> args) {
    TAutoVal result;
    std::string why;
    const int32_t id = d.Class->FindName(member);
    EXPECT_NE(id, -1) << member;
    EXPECT_EQ(d.Class->Call(d.Object, id, kind, args, result, why), S_OK_) << member << " " << why;
    return result;
  }
  static std::string Text(const TAutoVal& v) { return kadro::platform::Utf16ToUtf8(v.Get<std::u16string>()); }
  // The label takes the picture over through the unique_ptr, and the raw pointer returned is only
  // for changing it afterwards. Each picture gets an object number of its own from the label, even
  // when two share a file name.
  TGraphics* AddPicture(const std::string& file) {
    auto* picture = new TGraphics(label.get(), label->NewObjectId());
    picture->FileName = file;
    label->AddObject(std::unique_ptr<TObject>(picture), false);
    return picture;
  }
};

// Clients may bind to the numbers instead of the names, so a member put in the middle would shift
// the ones behind it. "PrinterName" stands at index 4, for example, and must be 5 on the label and
// 15 on the document.
TEST_F(LabelInterfaceTest, MembersAreNumberedInTableOrderOnTheLabelAndOnItsDocument) {
  // An ASSERT, since the loop below runs to the literal 76 and would read past the end of a
  // shorter table.
  ASSERT_EQ(std::size(kLabelMembers), 76u);
  for (int i = 0; i < 76; ++i) {
    EXPECT_EQ(kadroLabelClass->FindName(kLabelMembers[i]), i + 1) << kLabelMembers[i];
    EXPECT_EQ(kadroDocumentClass->FindName(kLabelMembers[i]), i + 11) << kLabelMembers[i];
  }
  EXPECT_STREQ(kadroLabelClass->GetName(), "ILabel");
  EXPECT_EQ(kadroLabelClass->GetTypeFlags(), 320u);
  // A flag goes back as a long, but for these four.
  const std::set<std::string> asBool = {"UpdateDEVMODE", "CloseDEVMODE", "GetLabelPreviewEx", "SynchronizedPrinting"};
  // Two truth values are compared, so the check works in both directions: the four named members
  // must be declared VT_BOOL and the others must not. "IsLinkedToStock" counts 0 in the set, so a
  // VT_BOOL type there would fail.
  for (const TAutoMember& m : kadroLabelClass->Members())
    EXPECT_EQ(m.Symbol->Type.Vt == VT_BOOL, asBool.count(m.Symbol->Name) == 1) << m.Symbol->Name;
  // The loop checked the declared types. These two calls check that the value handed back really
  // has the declared kind, one for each side of the rule.
  EXPECT_TRUE(Call("UpdateDEVMODE").Is<bool>());
  EXPECT_TRUE(Call("IsLinkedToStock", akGet).Is<int32_t>());
  // The settings face: 41 properties and SetLabelSize at 40, the last two after its arguments.
  EXPECT_EQ(kadroLabelSettingsClass->FindName("Title"), 1);
  EXPECT_EQ(kadroLabelSettingsClass->FindName("SetLabelSize"), 40);
  EXPECT_EQ(kadroLabelSettingsClass->FindName("DefaultQuantity"), 42);
  // The highest number checked, 42, equals the count of members: 41 properties and one method.
  EXPECT_EQ(kadroLabelSettingsClass->Members().size(), 42u);
}

// Addresses are compared, not contents: a face must point at the label's own list, or a client's
// change would end in a copy.
TEST_F(LabelInterfaceTest, TheListsAreTheLabelsOwn) {
  const TAutoVal objects = Call("Objects", akGet);
  EXPECT_EQ(objects.Get<TAutoDescriptor>().Object, &label->GetObjects());
  EXPECT_EQ(objects.Get<TAutoDescriptor>().Mode, 0);
  EXPECT_EQ(Call("Variables", akGet).Get<TAutoDescriptor>().Object, label->GetVars());
  const TAutoVal settings = Call("LabelSettings", akGet);
  ASSERT_EQ(settings.Get<TAutoDescriptor>().Object, &label->GetSettings());
  // The settings are changed after the face was fetched and the new values are read through it,
  // which shows that the face reads the live object and not a snapshot.
  label->GetSettings().LabelSizeX = 10000;
  label->GetSettings().IsMultiband = false;
  EXPECT_TRUE(CallOn(settings.Get<TAutoDescriptor>(), "LabelSizeX", akGet, {}) == TAutoVal(int32_t{10000}));
  // The flag is compared with the number 0 and not with false, as it goes back as a long.
  EXPECT_TRUE(CallOn(settings.Get<TAutoDescriptor>(), "IsMultiband", akGet, {}) == TAutoVal(int32_t{0}));
  // With -1 as its first argument the method answers 0, while the call as such still succeeds:
  // CallOn has checked for S_OK_. A client has to look at the returned value to notice.
  EXPECT_TRUE(CallOn(settings.Get<TAutoDescriptor>(), "SetLabelSize", akMethod,
                     {TAutoVal(int32_t{-1}), TAutoVal(int32_t{5000}), TAutoVal(int32_t{0}), TAutoVal(int32_t{0}),
                      TAutoVal(int32_t{0}), TAutoVal(int32_t{0})}) == TAutoVal(int32_t{0}));
  // The property answers with a descriptor whose object is null instead of failing the call, so
  // whoever uses the list must test the object first.
  EXPECT_EQ(Call("GlobalVariables", akGet).Get<TAutoDescriptor>().Object, nullptr);
  EXPECT_TRUE(Call("NewVariable") == TAutoVal(int32_t{0}));
}

// The argument picks the kind of file: 1 gives the form, 2 the pictures, 0 and 7 both, and 3
// neither. A comma follows each entry, the last one too, and a list without entries is an empty
// text.
TEST_F(LabelInterfaceTest, DependantFilesAreQuotedListedOnceAndEndedByAComma) {
  EXPECT_TRUE(Call("GetDependantFilesList", akMethod, {TAutoVal(int32_t{0})}) == TAutoVal(u""));
  label->GetSettings().FormFileName = "form.frm";
  AddPicture("/pictures/logo one.png");
  AddPicture("/pictures/logo one.png");
  AddPicture("/pictures/b.png")->OnMemoryCard = true;  // kept on the printer
  // A picture whose file comes from a variable has no fixed file to depend on, so c.png must be
  // missing from the lists below.
  auto* linked = AddPicture("/pictures/c.png");
  TVar v(label.get(), 9);
  linked->Variable = &v;
  // Four pictures are on the label but one is listed: the second logo repeats the first, b.png is
  // on the memory card and c.png is linked to a variable. The form comes first and stands without
  // quotes, the picture's path with them.
  const struct {
    int32_t type;
    const char* expected;
  } cases[] = {{0, "form.frm,\"/pictures/logo one.png\","},
               {1, "form.frm,"},
               {2, "\"/pictures/logo one.png\","},
               {3, ""},
               {7, "form.frm,\"/pictures/logo one.png\","}};
  for (const auto& c : cases)
    EXPECT_EQ(Text(Call("GetDependantFilesList", akMethod, {TAutoVal(c.type)})), c.expected) << c.type;
  // The variable lives on this function's stack, while the label is released later, in TearDown.
  // The link must be cut here, or the picture would be left pointing at a variable that is gone.
  linked->Variable = nullptr;
}

TEST_F(LabelInterfaceTest, ObjectsAreShownAndHiddenByName) {
  auto* text = new TText(label.get(), label->NewObjectId());
  text->Name = "Price";
  label->AddObject(std::unique_ptr<TObject>(text), false);
  // The error number is cleared before each call, so a number found afterwards belongs to that
  // call and not to an earlier step. True means that the member answered exactly 1.
  const auto set = [&](const char16_t* name, bool visible) {
    SilentError.ErrorID = 0;
    return Call("SetObjectVisible", akMethod, {TAutoVal(name), TAutoVal(visible)}) == TAutoVal(int32_t{1});
  };
  EXPECT_TRUE(set(u"Price", false));
  // Status 2 is a hidden object and 0 a shown one. Hiding an object that is already hidden counts
  // as success, as the next call shows.
  EXPECT_EQ(text->Status, 2);
  EXPECT_TRUE(set(u"Price", false));
  EXPECT_TRUE(set(u"Price", true));
  EXPECT_EQ(text->Status, 0);
  // Names are matched with their case: "price" does not find "Price" and is reported as 1610, an
  // unknown name.
  EXPECT_FALSE(set(u"price", true));
  EXPECT_EQ(SilentError.ErrorID, 1610);
  EXPECT_FALSE(SilentMode);  // raised only around the report
  // An object with status 1 is found but refused, with a number of its own, 1611, and its status
  // stays as it was. A client can thus tell a wrong name from an object that may not be switched.
  text->Status = 1;
  EXPECT_FALSE(set(u"Price", false));
  EXPECT_EQ(SilentError.ErrorID, 1611);
  EXPECT_EQ(text->Status, 1);
}

// Switching local mode on copies SavedKind and SavedLifetime back into a variable whose type is
// VarGiven. This happens at the change from off to on, not at each put.
TEST_F(LabelInterfaceTest, LocalModeGivesGivenVariablesTheirKindBackOnlyWhenItIsSwitchedOn) {
  auto* v = new TVar(label.get(), 1);
  v->InputType = VarGiven;
  v->SavedKind = VarPrompted;
  v->SavedLifetime = 7;
  label->Vars.Add(v);
  // A value other than 1 switches the mode on as well: 5 turns the variable from given to prompted
  // and brings its lifetime to 7.
  Call("LocalActiveX", akPut, {TAutoVal(int32_t{5})});
  EXPECT_EQ(v->InputType, VarPrompted);
  EXPECT_EQ(v->Lifetime, 7);
  // The variable is made a given one again, so that the second put has something it could change.
  // Because the mode is already on, the type has to stay VarGiven.
  v->InputType = VarGiven;
  Call("LocalActiveX", akPut, {TAutoVal(int32_t{1})});  // already on
  EXPECT_EQ(v->InputType, VarGiven);
  EXPECT_TRUE(Call("LocalActiveX", akGet) == TAutoVal(int32_t{1}));
}

// Only the last entry counts, and no entry at all gives 0. For "3,a" and "12,changed" the answer
// is 12. With "letter,5" last it is 0, since the number behind the comma is not looked at and the
// 12 before it is not used instead. Leading blanks, an opening quote and letters after the digits
// do no harm.
TEST_F(LabelInterfaceTest, TheLastRevisionIsTheNumberInFrontOfTheLastEntry) {
  const struct {
    std::vector<std::string> revisions;
    int32_t expected;
  } cases[] = {{{}, 0}, {{"3,a", "12,changed"}, 12}, {{"12,x", "letter,5"}, 0}, {{" 42abc"}, 42}, {{"\"9,1\",x"}, 9}};
  for (const auto& c : cases) {
    label->GetSettings().Revisions = c.revisions;
    EXPECT_TRUE(Call("LastRevisionID", akGet) == TAutoVal(c.expected)) << c.expected;
  }
}

TEST_F(LabelInterfaceTest, AStoreRecallExportIsRefusedForLabelsItCannotPrint) {
  // The label is no label document's: the export itself answers false.
  EXPECT_TRUE(Call("GeneralExportEx", akMethod, {TAutoVal(u"/tmp"), TAutoVal(u"")}) == TAutoVal(int32_t{0}));
  EXPECT_TRUE(Call("PrintType", akGet) == TAutoVal(int32_t{0}));
  // This setting makes store-recall printing unavailable for the label, which the options text of
  // the next export then asks for.
  label->GetSettings().WebX = 2;
  SilentError.ErrorID = 0;
  EXPECT_TRUE(Call("GeneralExportEx", akMethod, {TAutoVal(u"/tmp"), TAutoVal(u"RecallPrinting=yes")}) ==
              TAutoVal(int32_t{0}));
  // Both exports answer 0, so the error number is what shows that the second one was refused for
  // store recall.
  EXPECT_EQ(SilentError.ErrorID, 1606);
  EXPECT_FALSE(SilentMode);
  EXPECT_TRUE(Call("PrintType", akGet) == TAutoVal(int32_t{0}));
  // The reason names the feature.
  EXPECT_NE(Text(Call("ReasonForUnavailableStoreRecall", akGet)).find(LoadResString(9239)), std::string::npos);
}

// The format comes from a resource text, so a translation may hold any percent sign. The first two
// %s are replaced, and everything else has to come out letter for letter: %d, %n, the third %s and
// the bare percent sign at the end.
TEST_F(LabelInterfaceTest, TheReasonFormatIsFilledOnlyAtItsFirstTwoTextPlaces) {
  const std::string folder = InHome("lang");
  WriteFile(folder + "/XX/strings.txt", "9243 = %d %n %s %s %s 100%\n");
  const TResourceModule module = TResourceModule::FromFolder(folder + "/XX", "XX");
  ASSERT_TRUE(module.IsLoaded());
  // ResModule now points at a module on this function's stack. The check that it loaded stands
  // before this line, so leaving early there keeps the fixture's module in place.
  ResModule = &module;
  label->GetSettings().WebY = 3;
  // Read after the module was switched, so that the expected text and the tested one get the
  // feature's name from the same place.
  const std::string features = LoadResString(9239);
  EXPECT_EQ(label->Binding.GetReasonForUnavailableStoreRecall(), "%d %n " + features + " " + features + " %s 100%");
  label->GetSettings().WebY = 1;
  // With nothing to name, both places are filled with an empty text. The blank before, between and
  // after them remain, which makes the three blanks in front of %s.
  EXPECT_EQ(label->Binding.GetReasonForUnavailableStoreRecall(), "%d %n   %s 100%");
  static const TResourceModule english("RESENG.DLL");
  // The local module is destroyed when this function returns, while TearDown still has the label
  // and the classes to release. ResModule must therefore point at a module that lives on, which
  // the static one does.
  ResModule = &english;
}

TEST_F(LabelInterfaceTest, PreviewPagesAndSidesFollowTheLabelsPages) {
  TLabelSettings& s = label->GetSettings();
  s.LabelSizeX = s.PageSizeX = s.PaperSizeX = 6000;
  s.LabelSizeY = s.PageSizeY = s.PaperSizeY = 3000;
  s.SetupUnitValues(label.get());
  // Gives the picture's size as text, such as "120x80", or "none" when no preview was made and
  // "bad" when the file can't be read as a picture. The member's answer must agree with the file
  // being there.
  const auto preview = [&](int32_t w, int32_t h, int32_t page, int32_t side) {
    const std::string file = InHome("p.png");
    // All previews go to the same file, so the old one is removed first. Otherwise a refused
    // preview would be taken for a successful one.
    std::filesystem::remove(file);
    const TAutoVal made = Call("GetLabelPreviewEx", akMethod,
                               {TAutoVal(Utf8ToUtf16(file)), TAutoVal(w), TAutoVal(h), TAutoVal(page), TAutoVal(side),
                                TAutoVal(true)});
    EXPECT_EQ(made.Get<bool>(), std::filesystem::exists(file));
    if (!made.Get<bool>()) return std::string("none");
    const auto picture = kadro::platform::imaging::ReadImageFile(file);
    return picture ? std::to_string(picture->Width()) + "x" + std::to_string(picture->Height()) : std::string("bad");
  };
  // The picture has the size asked for and not the label's proportions: the label is twice as wide
  // as high, the picture three to two.
  EXPECT_EQ(preview(120, 80, 1, 0), "120x80");
  EXPECT_EQ(preview(120, 80, 1, -4), "120x80");  // a negative side is the front
  EXPECT_EQ(preview(120, 80, 2, 0), "none");     // no second page
  EXPECT_EQ(preview(120, 80, 3, 0), "none");
  EXPECT_EQ(preview(120, 80, 1, 2), "none");
  // Sizes out of range are refused before a file is left behind: a width of 0 here, a height of
  // 10001 in the next line.
  EXPECT_EQ(preview(0, 80, 1, 0), "none");
  EXPECT_EQ(preview(120, 10001, 1, 0), "none");
  // The back of a two-page label that is not two-sided is its second page.
  EXPECT_EQ(preview(60, 60, 1, 1), "none");
  // Now there is a second page, so the back of page 1 can be drawn from it.
  s.PlaneCount = 2;
  EXPECT_EQ(preview(60, 60, 1, 1), "60x60");
  // With this flag set, page 1 has no back any more, and page 3 can be asked for as a page of its
  // own.
  s.Plane3 = true;
  EXPECT_EQ(preview(60, 60, 1, 1), "none");
  EXPECT_EQ(preview(60, 60, 3, 0), "60x60");
  // Previews of other pages and sides must not leave the label turned to them: it stands at page
  // 1, front side, afterwards.
  EXPECT_EQ(s.CurrentPlane, 1);
  EXPECT_EQ(s.CurrentSide, 0);
}

// The client's picture is in full colour (the label file's previews keep sixteen), its margins
// beside the centred label black.
TEST_F(LabelInterfaceTest, TheClientsPreviewIsInFullColour) {
  TLabelSettings& s = label->GetSettings();
  s.LabelSizeX = s.PageSizeX = s.PaperSizeX = 6000;
  s.LabelSizeY = s.PageSizeY = s.PaperSizeY = 3000;
  s.SetupUnitValues(label.get());
  auto* box = new TRectangle(label.get(), label->NewObjectId());
  // The box covers the whole label, so a pixel anywhere on the label shows the fill colour.
  box->Rect = RECT{0, 0, 6000, 3000};
  box->LineStyle = 0;
  box->FillStyle = 2;
  box->FillColor = TColor(RGB(200, 100, 50));
  box->SetupUnits();
  label->AddObject(std::unique_ptr<TObject>(box), false);
  const std::string file = InHome("colour.png");
  ASSERT_TRUE(Call("GetLabelPreviewEx", akMethod,
                   {TAutoVal(Utf8ToUtf16(file)), TAutoVal(int32_t{120}), TAutoVal(int32_t{120}), TAutoVal(int32_t{1}),
                    TAutoVal(int32_t{0}), TAutoVal(true)})
                  .Get<bool>());
  const auto picture = kadro::platform::imaging::ReadImageFile(file);
  ASSERT_TRUE(picture);
  // The label is 6000 by 3000 and the picture 120 by 120, so the label takes 120 by 60 pixels,
  // from about row 30 to row 90. Row 60 lies in the box and must show the mixed colour exactly,
  // and row 2 lies in the margin above the label.
  EXPECT_EQ(picture->GetPixel(60, 60), RGB(200, 100, 50));
  EXPECT_EQ(picture->GetPixel(60, 2), RGB(0, 0, 0));
}

TEST_F(LabelInterfaceTest, TextsKeptForTheClient) {
  EXPECT_TRUE(Call("OriginalPrintID", akGet) == TAutoVal(u""));
  // An empty text put by the client reads back the same as one that was not put at all. The
  // separate flag keeps the two apart.
  Call("OriginalPrintID", akPut, {TAutoVal(u"")});
  EXPECT_TRUE(label->OriginalPrintIdGiven);
  Call("OriginalPrintID", akPut, {TAutoVal(u"job 7")});
  EXPECT_TRUE(Call("OriginalPrintID", akGet) == TAutoVal(u"job 7"));
  Call("OriginalPrinterName", akPut, {TAutoVal(u"Dock")});
  EXPECT_TRUE(Call("OriginalPrinterName", akGet) == TAutoVal(u"Dock"));
  EXPECT_TRUE(Call("GetCurrentState") == TAutoVal(int32_t{0}));
  EXPECT_TRUE(Call("GetProdInfoFlags") == TAutoVal(int32_t{0}));
  // Members that reach a label document answer nothing without one.
  EXPECT_TRUE(Call("PrintAndGetJobID", akMethod, {TAutoVal(u"3"), TAutoVal(u"")}) == TAutoVal(u"Logging Disabled"));
  EXPECT_TRUE(Call("DEVMODESize", akGet) == TAutoVal(int32_t{0}));
  EXPECT_TRUE(Call("OpenDEVMODE") == TAutoVal(u""));
  EXPECT_TRUE(Call("CloseDEVMODE") == TAutoVal(false));
  // Without a document, deleting answers 0 and raises no error in the call itself, like the
  // members above.
  EXPECT_TRUE(Call("DeleteObject", akMethod, {TAutoVal(int32_t{5})}) == TAutoVal(int32_t{0}));
}

// --- a label document on a label printer of our driver, reached through a client's connection ---

struct TServedApp : TApplication, TAutoServed {};

// Here the calls take a client's whole way: a request goes into the connection, which finds the
// document by its handle and calls the class table. A real document on an installed printer stands
// behind it, so prints and exports leave files that can be read.
class LabelDocumentInterfaceTest : public kadro::test::KadroTest {
 protected:
  // The order matters: the driver factory and the classes come first, then the application with
  // its document manager, then the printer, and only then the document, which uses the manager and
  // the printer. The served class is registered last, as it hands out that document.
  void SetUp() override {
    KadroTest::SetUp();
    static const TResourceModule english("RESENG.DLL");
    ResModule = &english;
    kadro::platform::InstallPrintDriverFactory();
    MakeAutomationClasses();
    auto frame = std::make_unique<TFrameWindow>(nullptr, "frame");
    frame->SetClientWindow(new kadroClient);
    app.SetMainWindow(std::move(frame));
    app.SetDocManager(std::make_unique<kadroDocManager>(dmMDI, &app, std::vector<TDocTemplate*>{}));
    RegisterApplicationObject("Tessaly2.Application", &app, kadroAppClass, false);
    kadro::platform::PrinterInfo p;
    p.Name = "Shelf";
    p.Driver = kadro::platform::LabelDriverName;
    p.Model = "kadro-tl203.model";
    // The port is a file in the test's home folder, so a test can read the printed job stream
    // back.
    p.Port = InHome("shelf.prn");
    ASSERT_EQ(kadro::platform::AddPrinter(p), ERROR_SUCCESS);
    // Exactly one printer may be found, as the tests expect "Shelf" to be the whole printer list.
    ASSERT_EQ(VerifyPrinters(nullptr, false), 1);
    doc = std::make_unique<kadroDocument>(nullptr, dynamic_cast<kadroDocManager*>(app.GetDocManager()));
    TLabel& label = *doc->GetLabel();
    label.Printer = TKadroPrinter(p.Name);
    ASSERT_TRUE(label.Printer.IsValid());
    label.GetVisor().SetPrinter(&label.GetPrinter());
    // The device context is made from the label's own printer and device settings. Its channel is
    // needed to read the driver's information, and its resolution to set up the printer scale.
    dc = std::make_unique<TKadroPrintDC>(label.GetPrinter().GetInfo(), label.GetPrinter().GetDevMode());
    label.GetVisor().ReadDriverInfo(&label.GetPrinter(), dc->Channel(), true);
    InitDeviceScale(label.PrinterScale, *dc);
    label.PrinterScale.zoom = 100;
    TLabelSettings& s = label.GetSettings();
    s.LabelSizeX = s.PageSizeX = s.PaperSizeX = 5000;
    s.LabelSizeY = s.PageSizeY = s.PaperSizeY = 3000;
    s.SetupUnitValues(&label);
    auto text = std::make_unique<TText>(&label, label.NewObjectId());
    text->Rect = RECT{300, 300, 4000, 1500};
    text->Contents = TKadroContents("served");
    text->SetupUnits();
    label.AddObject(std::move(text), false);
    // The class hands out the fixture's document by plain pointer and creates nothing. The
    // registration must be taken back before the document is released.
    RegisterServedClass("Test.Document", [this](TAutoDescriptor& out) {
      out = TAutoDescriptor{doc.get(), kadroDocumentClass, 0};
      return S_OK_;
    });
    // Cleared after everything is set up, so that a report from the preparations isn't taken for
    // one of the test's own.
    SilentError = TSilentError{};
    handle = Create(u"Test.Document");
  }
  // Goes against the order of SetUp: first nobody can reach the document through its registration,
  // then the device context and the document go, then the printers. The class tables come after
  // the document, since its faces are described by them.
  void TearDown() override {
    UnregisterServedClass("Test.Document");
    UnregisterApplicationObject();
    dc.reset();
    doc.reset();
    KadroPrinters.Flush();
    DestroyAutomationClasses();
    ResModule = nullptr;
    KadroTest::TearDown();
  }
  // The answer holds a handle and not a pointer. Its Id stands for the object in later Invoke
  // requests on the same connection.
  TAutoHandle Create(const char16_t* progId) {
    TAutoRequest r;
    r.Op = TAutoOp::CreateObject;
    r.Text = progId;
    return connection.Handle(r).Value.Get<TAutoHandle>();
  }
  // The arguments come before the kind here, unlike in the label fixture's Call, so a property
  // read needs an empty list first. The number is looked up in the document's class, which is
  // therefore the only face this helper can call.
  TAutoVal Call(const char* member, std::vector<TAutoVal> args = {}, uint8_t kind = akMethod) {
    TAutoRequest r;
    r.Op = TAutoOp::Invoke;
    r.Handle = handle.Id;
    r.DispId = kadroDocumentClass->FindName(member);
    r.Kind = kind;
    r.Args = std::move(args);
    const TAutoReply reply = connection.Handle(r);
    EXPECT_EQ(reply.Result, S_OK_) << member;
    return reply.Value;
  }
  TLabel& Label() { return *doc->GetLabel(); }
  // On Linux a named POSIX shared memory block shows up as a file in /dev/shm, so the published
  // blocks can be listed without asking the document. The order is the directory's own, which is
  // no matter while at most one block is expected.
  static std::vector<std::string> DevModeBlocks() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator("/dev/shm"))
      if (e.path().filename().string().rfind("DEVMODE_", 0) == 0) names.push_back(e.path().filename().string());
    return names;
  }

  // Declared first and so destroyed last: the document is built on the manager this application
  // owns.
  TServedApp app;
  std::unique_ptr<kadroDocument> doc;
  std::unique_ptr<TKadroPrintDC> dc;
  // One connection serves the whole test, because the handle has a meaning only there.
  TAutoConnection connection;
  TAutoHandle handle;
};

TEST_F(LabelDocumentInterfaceTest, PrintAndGetJobIdPrintsTheQuantityAndNamesNoJob) {
  EXPECT_TRUE(Call("PrintAndGetJobID", {TAutoVal(u"3"), TAutoVal(u"ignored")}) == TAutoVal(u"Logging Disabled"));
  EXPECT_EQ(SilentError.ErrorID, 0);
  // The answer is the same text with or without a printed job, so the labels are counted in the
  // port's file: the quantity "3" gives 3.
  EXPECT_EQ(kadro::test::LabelsInJobStream(ReadFile(InHome("shelf.prn"))), 3);
  // A quantity without digits reads 0: nothing more is printed, and that is no failure.
  EXPECT_TRUE(Call("PrintAndGetJobID", {TAutoVal(u"abc"), TAutoVal(u"")}) == TAutoVal(u"Logging Disabled"));
  EXPECT_EQ(SilentError.ErrorID, 0);
  EXPECT_EQ(kadro::test::LabelsInJobStream(ReadFile(InHome("shelf.prn"))), 3);
}

TEST_F(LabelDocumentInterfaceTest, ExportToPrinterWritesItsFileWithOrWithoutTheLabelsWindow) {
  const std::string file = InHome("export.prn");
  const auto exportTo = [&](const std::string& path) {
    return Call("ExportToPrinter", {TAutoVal(int32_t{3}), TAutoVal(Utf8ToUtf16(path)), TAutoVal(false)});
  };
  // A document a client created has no window; its label exports all the same.
  EXPECT_TRUE(exportTo(file) == TAutoVal(int32_t{1}));
  EXPECT_FALSE(SilentMode);
  EXPECT_GT(std::filesystem::file_size(file), 0u);
  // The first export's file is removed, so that the size checked below can only come from the
  // second one.
  std::filesystem::remove(file);
  TWindow window(nullptr, "label");
  Label().Window = &window;
  EXPECT_TRUE(exportTo(file) == TAutoVal(int32_t{1}));
  EXPECT_FALSE(SilentMode);
  EXPECT_GT(std::filesystem::file_size(file), 0u);
  // A variable file is named after the label, which was never saved: the client is told so,
  // with or without the window, and nothing is exported.
  for (TWindow* shown : {&window, static_cast<TWindow*>(nullptr)}) {
    // Each pass starts without the file and with the error number cleared, so both the report and
    // the missing file are shown for the window's case and for the other.
    Label().Window = shown;
    std::filesystem::remove(file);
    SilentError.ErrorID = 0;
    EXPECT_TRUE(Call("ExportToPrinter", {TAutoVal(int32_t{3}), TAutoVal(Utf8ToUtf16(file)), TAutoVal(true)}) ==
                TAutoVal(int32_t{0}));
    EXPECT_EQ(SilentError.ErrorID, 1197);
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  // The loop's last pass left the label without a window, so it is attached again.
  Label().Window = &window;
  // A folder, or a file in a folder that does not exist, is no print file, and the client is
  // told so with the name.
  for (const std::string& refused : {InHome(""), InHome("missing/export.prn")}) {
    // The whole record is reset and not just its number, since the message is searched too and one
    // from the earlier path must not answer for this one.
    SilentError = TSilentError{};
    EXPECT_TRUE(exportTo(refused) == TAutoVal(int32_t{0})) << refused;
    EXPECT_EQ(SilentError.ErrorID, 1281) << refused;
    EXPECT_NE(SilentError.detailedMessage.find(refused), std::string::npos) << SilentError.detailedMessage;
  }
  // The window is on this function's stack and the document is released later, so the label must
  // let go of it here.
  Label().Window = nullptr;
}

TEST_F(LabelDocumentInterfaceTest, TheSharedDevModeIsTheOwnersAloneAndTakesBackTheOrientationNotThePaper) {
  // Every call of a client runs silently: the reports are read back as a client reads them,
  // none waits for somebody at the screen.
  SilentMode = false;
  // A copy taken before anything changes. Its size tells how many bytes are shared, and its paper
  // measures are what the printer must still have after the update.
  const DEVMODE before = Label().GetPrinter().GetDevMode();
  EXPECT_TRUE(Call("DEVMODESize", {}, akGet) == TAutoVal(static_cast<int32_t>(before.PrivateEnd())));
  // Nothing has been published yet, so there is nothing to take back: the answer is false, with
  // error 1373.
  EXPECT_TRUE(Call("UpdateDEVMODE") == TAutoVal(false));
  EXPECT_EQ(SilentError.ErrorID, 1373);
  EXPECT_FALSE(SilentMode) << "the call's silence ends with it";
  const std::string name = kadro::platform::Utf16ToUtf8(Call("OpenDEVMODE").Get<std::u16string>());
  // An ASSERT, because the name is used below to build paths and to open the block.
  ASSERT_EQ(name.rfind("DEVMODE_", 0), 0u) << name;
  struct stat st {};
  ASSERT_EQ(::stat(("/dev/shm/" + name).c_str(), &st), 0);
  // Only the permission bits are compared: reading and writing for the owner, nothing for the
  // group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Another process turns the label and changes its paper.
  const pid_t child = ::fork();
  // The child leaves through _exit on each path, so it doesn't run the fixture's clean-up or the
  // rest of the tests a second time. Its exit code tells what went wrong: 2 for reading the block,
  // 1 for writing it, 0 for success.
  if (child == 0) {
    std::vector<uint8_t> bytes;
    if (!kadro::platform::SharedMemory::Read(name, before.PrivateEnd(), &bytes)) ::_exit(2);
    DEVMODE dm = DEVMODE::FromBytes(bytes);
    dm.SetOrientation(DMORIENT_LANDSCAPE);
    dm.SetPaperWidth(777);
    dm.SetPaperLength(333);
    ::_exit(kadro::platform::SharedMemory::Write(name, dm.Bytes()) ? 0 : 1);
  }
  int status = -1;
  // The child must have ended before the update is called, or the document might read the block
  // before the change is written.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(Call("UpdateDEVMODE") == TAutoVal(true));
  // Of the three values the child wrote, only the orientation arrives. The width 777 and the
  // length 333 are left out, and the paper keeps its earlier measures.
  EXPECT_EQ(Label().GetPrinter().GetDevMode().dmOrientation(), DMORIENT_LANDSCAPE);
  EXPECT_EQ(Label().GetPrinter().GetDevMode().dmPaperWidth(), before.dmPaperWidth());
  EXPECT_EQ(Label().GetPrinter().GetDevMode().dmPaperLength(), before.dmPaperLength());

  // A block changed in its layout, or cut short, applies nothing.
  const DEVMODE current = Label().GetPrinter().GetDevMode();
  DEVMODE other = current;
  // The driver's part is declared 4 bytes shorter than the printer's, so the layouts no longer
  // agree. The orientation is turned as well, because a block applied by mistake would show in it.
  other.WriteU16(DevModeOffset::DriverExtra, static_cast<uint16_t>(current.dmDriverExtra() - 4));
  other.SetOrientation(DMORIENT_PORTRAIT);
  ASSERT_TRUE(kadro::platform::SharedMemory::Write(name, other.Bytes()));
  SilentError.ErrorID = 0;
  EXPECT_TRUE(Call("UpdateDEVMODE") == TAutoVal(false));
  EXPECT_EQ(SilentError.ErrorID, 1372);
  EXPECT_EQ(Label().GetPrinter().GetDevMode().dmOrientation(), DMORIENT_LANDSCAPE);
  // Opened by name as another process would do it, and cut to 20 bytes, less than the settings
  // need. The update has to notice the missing bytes and report 1372 again.
  const int fd = ::shm_open(("/" + name).c_str(), O_RDWR, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 20), 0);
  ::close(fd);
  SilentError.ErrorID = 0;
  EXPECT_TRUE(Call("UpdateDEVMODE") == TAutoVal(false));
  EXPECT_EQ(SilentError.ErrorID, 1372);

  // A second publication replaces the first; closing twice answers false the second time.
  const std::string second = kadro::platform::Utf16ToUtf8(Call("OpenDEVMODE").Get<std::u16string>());
  EXPECT_NE(second, name);
  // The list holds just the second name, so publishing again has removed the first block and not
  // merely left it unused.
  EXPECT_EQ(DevModeBlocks(), std::vector<std::string>{second});
  EXPECT_TRUE(Call("CloseDEVMODE") == TAutoVal(true));
  EXPECT_TRUE(Call("CloseDEVMODE") == TAutoVal(false));
  EXPECT_TRUE(DevModeBlocks().empty());
  // A document that goes takes its block with it.
  Call("OpenDEVMODE");
  EXPECT_EQ(DevModeBlocks().size(), 1u);
  // After this the handle's document is gone and no further call may be made through it. The reset
  // in TearDown then finds nothing left to release.
  doc.reset();
  EXPECT_TRUE(DevModeBlocks().empty());
  SilentMode = false;
}

TEST_F(LabelDocumentInterfaceTest, PrinterMembersThroughTheDocument) {
  EXPECT_TRUE(Call("PrinterName", {}, akGet) == TAutoVal(u"Shelf"));
  EXPECT_TRUE(Call("PrinterPort", {}, akGet) == TAutoVal(Utf8ToUtf16(InHome("shelf.prn"))));
  Call("PrinterPort", {TAutoVal(u"LPT9")}, akPut);
  EXPECT_TRUE(Call("PrinterPort", {}, akGet) == TAutoVal(u"LPT9"));
  EXPECT_TRUE(doc->PrintPort.empty());  // prints still go to the printer's port
  // With one printer the list is just its name, with no separator after it.
  EXPECT_TRUE(Call("GetPrintersList") == TAutoVal(u"Shelf"));
  EXPECT_TRUE(Call("ResX", {}, akGet) == TAutoVal(int32_t{203}));
  EXPECT_TRUE(Call("GetPrinterSpeedUnit", {TAutoVal(u"")}) == TAutoVal(u"in/s"));
  EXPECT_TRUE(Call("SetPrintParam", {TAutoVal(u"PRINTSPEED"), TAutoVal(u"5 in/s")}) == TAutoVal(int32_t{1}));
  // The speed is set with its unit and read back without it: "5 in/s" becomes "5".
  EXPECT_TRUE(Call("GetPrintParam", {TAutoVal(u"PRINTSPEED")}) == TAutoVal(u"5"));
  EXPECT_TRUE(Call("IsLabelReadOnly", {}, akGet) == TAutoVal(int32_t{0}));
  Call("SetDirty", {TAutoVal(true)});
  EXPECT_TRUE(doc->IsDirty());
}

// What a client changes on the label's objects is unsaved work: the document says so, so that
// Save is offered and closing asks first.
TEST_F(LabelDocumentInterfaceTest, ObjectChangesMarkTheDocumentModified) {
  // The text added in SetUp is the label's only object, so it stands at index 0.
  TObject* text = doc->GetLabel()->GetObjects()[0];
  const TAutoDescriptor face = TObjectAutomation::Describe(text);
  struct Case {
    const char* member;
    uint16_t kind;
    std::vector<TAutoVal> args;
  } cases[] = {
      {"SetContents", akMethod, {TAutoVal(std::u16string(u"changed"))}},
      {"IsBold", akPut, {TAutoVal(true)}},
      {"Move", akMethod, {TAutoVal(int32_t{100}), TAutoVal(int32_t{100})}},
      {"Name", akPut, {TAutoVal(std::u16string(u"Renamed"))}},
      {"Color", akPut, {TAutoVal(int32_t{255})}},
  };
  for (const Case& c : cases) {
    // Cleared before each case, so the flag found afterwards was set by this member and not by the
    // one before.
    doc->SetDirty(false);
    TAutoVal result;
    std::string why;
    const int32_t id = face.Class->FindName(c.member);
    ASSERT_NE(id, -1) << c.member;
    ASSERT_EQ(face.Class->Call(face.Object, id, c.kind, c.args, result, why), S_OK_) << c.member;
    EXPECT_TRUE(doc->IsDirty()) << c.member;
  }
  // Reading changes nothing.
  doc->SetDirty(false);
  TAutoVal result;
  std::string why;
  ASSERT_EQ(face.Class->Call(face.Object, face.Class->FindName("Left"), akGet, {}, result, why), S_OK_);
  EXPECT_FALSE(doc->IsDirty());
}

// The rest of what the label file keeps is unsaved work too when a client changes it: the label's
// own members, its settings, variables and lists. Reads, and what the file does not keep (a
// variable's value for the next print, its tag, a selection, the port of the client's prints),
// leave the document as it was.
TEST_F(LabelDocumentInterfaceTest, ClientChangesToWhatTheFileKeepsMarkTheDocumentModified) {
  TLabel& label = Label();
  auto* prompted = new TPromptVar(&label, 1);
  // The name by which the SetValues row finds the variable, in "Lot=L-18".
  prompted->LongName = "Lot";
  prompted->InputType = VarPrompted;
  label.Vars.Add(prompted);
  TObject* text = label.GetObjects()[0];
  const TAutoDescriptor document{doc.get(), kadroDocumentClass, 0};
  const TAutoDescriptor settings{&label.GetSettings(), kadroLabelSettingsClass, 0};
  const TAutoDescriptor variable = TVarAutomation::Describe(prompted);
  const TAutoDescriptor variables = TVarListAutomation::Describe(label.GetVars());
  const TAutoDescriptor functions = TFunctionAutomation::DescribeList(&label.Functions);
  const TAutoDescriptor object = TObjectAutomation::Describe(text);
  const auto s = [](const char* t) { return TAutoVal(Utf8ToUtf16(t)); };
  const auto n = [](int32_t v) { return TAutoVal(v); };
  struct Case {
    // A reference is enough, as the descriptors above live as long as the table.
    const TAutoDescriptor& face;
    const char* member;
    uint16_t kind;
    std::vector<TAutoVal> args;
    bool changes;
  } cases[] = {
      {document, "AspectRatio", akPut, {n(1)}, true},
      {document, "SetObjectVisible", akMethod, {s(text->Name.c_str()), TAutoVal(false)}, true},
      {document, "SetPrintParam", akMethod, {s("PRINTSPEED"), s("5 in/s")}, true},
      {document, "ExecuteMacro", akMethod, {s("SETPRINTPARAM PRINTOFFSETX=100")}, true},
      {settings, "SetLabelSize", akMethod, {n(4000), n(2000), n(0), n(0), n(0), n(0)}, true},
      {variable, "Prompt", akPut, {s("Lot number?")}, true},
      {variable, "Length", akPut, {n(12)}, true},
      {variable, "DefaultValue", akPut, {s("A1")}, true},
      {variables, "CreatePrompted", akMethod, {s("Batch")}, true},
      {functions, "CreateExternalFunction", akMethod, {}, true},
      {document, "AspectRatio", akGet, {}, false},
      {document, "GetPrintParam", akMethod, {s("PRINTSPEED")}, false},
      {document, "PrinterPort", akPut, {s("elsewhere.prn")}, false},
      {document, "OriginalPrintID", akPut, {s("job 7")}, false},
      {settings, "PaperSizeX", akGet, {}, false},
      {variable, "SetValue", akMethod, {s("L-17")}, false},
      {variable, "Tag", akPut, {n(5)}, false},
      {variables, "SetValues", akMethod, {s("Lot=L-18")}, false},
      {object, "Selected", akPut, {TAutoVal(true)}, false},
  };
  for (const Case& c : cases) {
    doc->SetDirty(false);
    SilentError = TSilentError{};
    TAutoVal result;
    std::string why;
    const int32_t id = c.face.Class->FindName(c.member);
    ASSERT_NE(id, -1) << c.member;
    ASSERT_EQ(c.face.Class->Call(c.face.Object, id, c.kind, c.args, result, why), S_OK_) << c.member << " " << why;
    // A refused call would also leave the document unmodified, so the rows that expect no change
    // count only if no error was reported.
    EXPECT_EQ(SilentError.ErrorID, 0) << c.member;
    EXPECT_EQ(doc->IsDirty(), c.changes) << c.member;
  }
  // Shows that the put reached the variable itself, and that the later rows, which only set its
  // value and tag, left the length alone.
  EXPECT_EQ(prompted->Length, 12);
}

}  // namespace
