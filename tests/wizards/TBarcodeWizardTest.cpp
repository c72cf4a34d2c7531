// The barcode wizard on a label with the barcode engine: the limits a type sets, where the
// wizard opens, and what the finish writes - fixed contents, prompted and counting variables,
// and the GS1-128 function with its readable text.
#include "wizards/TBarcodeWizard.h"
#include "label/TLabelEditorHooks.h"
#include "services/MessageIds.h"
#include "wizards/TextSourceHelpers.h"
#include "designwin/kadroView.h"
#include "labelfile/TCommonDocData.h"
#include "labelfile/kadroDocument.h"
#include "platform/servers/RFIDDialogServer.h"
#include "platform/resources/ResourceModule.h"

#include "database/TSeekOperator.h"
#include "functions/TAppID.h"
#include "functions/TConcOperator.h"
#include "functions/TEan128Operator.h"
#include "functions/TExternalOperator.h"
#include "objects/TText.h"
#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TBarServerBase.h"
#include "platform/barcode/TBarCanvas.h"
#include "platform/barcode/TBarcodeDefineDialog.h"
#include "platform/utility/DeviceScale.h"
#include "tests/support/BarcodeReaders.h"
#include "platform/barcode/TLabelBarServer.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/servers/ErrorHandlerServer.h"
#include "platform/servers/OutsideServers.h"
#include "platform/utility/TExNumEdit.h"
#include "platform/utility/TGlyphButtonXP.h"
#include "platform/utility/TExactComboBox.h"
#include "platform/framework/TControl.h"
#include "designwin/TKadroEdit.h"
#include "richobjects/TBarcode.h"
#include "rfid/TRFIDTag.h"
#include "platform/core/Folders.h"
#include "services/TIO.h"
#include "services/DefaultPictures.h"
#include "services/TDeskTop.h"
#include "variables/TFormat.h"
#include "services/TExtKadroError.h"
#include "tests/objects/PrinterBench.h"
#include "tests/wizards/PrinterClockJoin.h"
#include "variables/TClockVar.h"
#include "variables/TDatePicture.h"
#include "variables/TPromptVar.h"
#include "wizards/TDeGraphWizard.h"
#include "wizards/TEanWizzard.h"
#include "wizards/TTextWizardXfer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <functional>
#include <tuple>

#include "platform/framework/TMenu.h"
#include "platform/framework/TModule.h"
#include "functions/ExternalProviderInit.h"
#include "functions/TIKCPLib4Proxy.h"
#include "services/TExternalOpProvider.h"

namespace {

namespace bc = kadro::platform::barcode;
using kadro::platform::ShownError;

class BarcodeWizardTest : public PrinterBench {
 protected:
  void SetUp() override {
    PrinterBench::SetUp();
    kadro::platform::RegisterOutsideServers();
    kadro::platform::SetErrorDisplay([this](const ShownError& e) {
      shown.push_back(e);
      return 1;
    });
    app_ = std::make_unique<TApplication>("test");
    label->BarServer = std::make_unique<TLabelBarServer>(&engine);
    DeskTop.WizardUsage |= TBarcodeWizard::ShowModeBit | TEanWizzard::ShowModeBit;
    TBarcodeWizard::PresetSource() = -1;
    ClearFormatList();
    ASSERT_GT(LoadGlobalFormats(kadro::platform::ProgramDataDir()), 0);
    ASSERT_GT(ReadDefaultPictures(kadro::platform::ProgramDataDir()), 0);
  }
  void TearDown() override {
    ClearFormatList();
    ReleaseDefaultPictures();
    SetDialogResponder(nullptr);
    SetMessageBoxResponder(nullptr);
    kadro::platform::SetErrorDisplay(nullptr);
    ExtKadroError().Clear();
    ClearApplicationIdentifiers();
    TBarcodeWizard::PresetSource() = -1;
    app_.reset();
    PrinterBench::TearDown();
  }
  // A barcode just drawn (not yet in the label), as the barcode tool makes it.
  std::unique_ptr<TBarcode> Drawn(int32_t type) {
    label->BarServer->SetDefaultBarcode(type, 0);
    auto b = std::make_unique<TBarcode>(label.get(), label->NewObjectId(), 500, 500);
    b->SetupUnits();
    return b;
  }
  // Runs the wizard once with the script for each kind of dialog; later answers cancel.
  int Run(TBarcode& b, bool creation, const std::function<int(TWindow&)>& script, bool direct = false,
          TModule* module = nullptr) {
    std::set<TWindow*> seen;
    SetDialogResponder([&](TWindow& w) {
      if (!seen.insert(&w).second) return IDCANCEL;
      return script(w);
    });
    TBarcodeWizard wizard(nullptr, &b, creation, direct, module);
    return wizard.Execute();
  }
  std::vector<int> ShownIds() const {
    std::vector<int> ids;
    for (const ShownError& e : shown) ids.push_back(e.id);
    return ids;
  }
  static TAppID* Ai(int id, const char* code, const char* text, int maxLen, uint8_t attributes) {
    auto ai = std::make_unique<TAppID>();
    ai->ID = id;
    std::snprintf(ai->AppID, sizeof ai->AppID, "%s", code);
    ai->Description = text;
    ai->MaxLen = maxLen;
    ai->Attributes = attributes;
    return AppIDList().Add(std::move(ai));
  }

  // The label's variables, functions and objects as the clipboard (with object IDs) or the
  // label file writes them.
  std::string Snapshot(bool clipboard = true) {
    std::array<std::stringstream, TIO::kStreamCount> slots;
    TIO io;
    for (int n = 0; n < TIO::kStreamCount; ++n) io.AttachOutStream(n, &slots[static_cast<size_t>(n)]);
    label->Registry.WriteVariables(label->Vars, io, clipboard);
    label->Registry.WriteFunctions(label->Functions, io, clipboard);
    label->WriteObjects(label->GetObjects(), io, clipboard);
    std::string all;
    for (auto& s : slots) all += s.str() + "|";
    return all;
  }
  // A GS1-128 barcode on the label whose data is one batch number.
  // On the GS1-128 wizard's identifier page: picks the identifier and gives it a fixed value,
  // passing the check-digit page when the identifier has one.
  static void EnterFixedRow(TEanWizzard& gs1, int ai, const std::string& value) {
    TListBox* list = gs1.AppIdsList();
    for (int i = 0; i < list->GetCount(); ++i)
      if (static_cast<int>(list->GetItemData(i)) == ai) list->Pick(i);
    gs1.NextClicked();
    if (gs1.GetCurrentPage() == TEanWizzard::CheckDigitPage) gs1.NextClicked();
    gs1.Radio(TEanWizzard::FixedValueId)->Click();
    gs1.NextClicked();
    gs1.ValueEdit()->SetText(value);
    gs1.NextClicked();
  }
  TBarcode* Gs1Barcode(int32_t type = bc::TypeGs1_128, int ai = 10, const char* value = "LOT1",
                       bool lineAsText = false) {
    if (!FindAppID(10)) Ai(10, "10", "Batch", 20, 0);
    if (!FindAppID(1)) Ai(1, "01", "GTIN", 14, TAppID::FixedLength | TAppID::NumericOnly)->CheckDigit = true;
    auto owned = Drawn(type);
    owned->Description.SeparateText = lineAsText;
    TBarcode* b = owned.get();
    label->AddObject(std::move(owned), false);
    const int result = Run(*b, true, [&](TWindow& w) {
      if (auto* gs1 = dynamic_cast<TEanWizzard*>(&w)) {
        EnterFixedRow(*gs1, ai, value);
        gs1->FinishClicked();
        return IDCANCEL;
      }
      auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
      wizard.ObjectNameEdit()->SetText(type == bc::TypeGs1_128 ? std::string("GS1") : "GS1-" + std::to_string(type));
      wizard.NextClicked();
      return IDCANCEL;
    });
    EXPECT_EQ(result, IDOK) << (shown.empty() ? 0 : shown.back().id);
    return b;
  }
  // A GS1-128 barcode whose readable text a join takes to a Code 128 named `name`.
  struct ReadableTextJoin {
    TBarcode* gs1 = nullptr;
    TVar* oldText = nullptr;
    TConcOperator* join = nullptr;
    TVar* joined = nullptr;
  };
  void JoinAGs1ReadableText(const char* name, ReadableTextJoin& out) {
    out.gs1 = Gs1Barcode();
    auto* ean = dynamic_cast<TEan128Operator*>(label->Functions[0]);
    ASSERT_NE(ean, nullptr);
    out.oldText = ean->TextOutput;
    auto conc = std::make_unique<TConcOperator>(label.get(), NextFreeFunctionID(label->Functions), &label->Vars, 1);
    conc->AppendEntry(out.oldText);
    out.join = conc.get();
    out.joined = conc->OutVars[0];
    out.joined->Length = 40;
    label->Functions.Add(std::move(conc));
    auto linked = Drawn(bc::TypeCode128);
    TBarcode* code = linked.get();
    label->AddObject(std::move(linked), false);
    code->Name = name;
    ASSERT_TRUE(code->LinkVariable(out.joined, false));
  }
  // Changes the barcode's type in the engine's dialog, types fixed contents and finishes.
  int ChangeType(TBarcode& b, int32_t type, const char* contents) {
    const bc::BarcodeType* t = bc::FindType(type);
    return Run(b, false, [&](TWindow& w) {
      if (auto* define = dynamic_cast<TBarcodeDefineDialog*>(&w)) {
        define->TypeList()->Pick(define->TypeList()->FindExactString(t->name));
        return IDOK;
      }
      auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
      wizard.DefineBarcode();
      wizard.ContentsEdit()->SetContents(TKadroContents(contents));
      return TWizzard::FinishId;
    });
  }

  // The barcode types' character sets, as start-up adds them.
  void AddCharacterSets() {
    const int n = engine.EnumFormats(nullptr, 0);
    std::vector<uint8_t> records(static_cast<size_t>(n) * TFormatDef::kSize);
    engine.EnumFormats(records.data(), n);
    AddEngineFormats(records.data(), n);
  }

  TBarServerBase engine{1, "", false, nullptr, false, 12};
  std::unique_ptr<TApplication> app_;
  std::vector<ShownError> shown;
};

// One control on two pages (the printer-side box of the counter and the clock pages) is one
// window: both pages must put it in the same place, or it lies over the other page's controls.
TEST(BarcodeWizardPagesTest, AControlOfSeveralPagesStandsInOnePlace) {
  const kadro::platform::ResourceModule module("ENG");
  ASSERT_TRUE(module.IsLoaded());
  std::map<int, std::pair<std::string, std::array<int, 4>>> seen;
  for (const TWizzardCategory& page : TBarcodeWizard::Categories()) {
    const kadro::platform::DialogResource* block = module.LoadNamedDialog(page.name);
    ASSERT_NE(block, nullptr) << page.name;
    for (const auto& c : block->controls) {
      if (c.id == -1) continue;
      const std::array<int, 4> place{c.x, c.y, c.cx, c.cy};
      auto [at, fresh] = seen.emplace(c.id, std::make_pair(page.name, place));
      if (!fresh) {
        EXPECT_EQ(at->second.second, place) << c.id << " on " << at->second.first << " and " << page.name;
      }
    }
  }
  EXPECT_EQ(seen.count(textwiz::PrinterKeepsId), 1u);
}

// The type button's dialog offers the program's font selection for the readable line, and what
// the dialog prefers (its types listed by name) is kept in the preferences for the next time.
TEST_F(BarcodeWizardTest, TheDefinitionDialogChoosesTheReadableFontAndKeepsItsPreference) {
  Bind("kadro-tl300r.model");
  DeskTop.BarcodeDialogPreference = 0;
  auto owned = Drawn(bc::TypeCode128);
  TBarcode* b = owned.get();
  std::string face;
  bool sortedBefore = true;
  const int result = Run(*b, false, [&](TWindow& w) {
    if (auto* define = dynamic_cast<TBarcodeDefineDialog*>(&w)) {
      sortedBefore = define->SortByNameBox()->GetCheck() == BF_CHECKED;
      EXPECT_TRUE(define->FontButton()->IsWindowEnabled());
      define->FontButton()->Click();
      define->SortByNameBox()->Click();
      return IDOK;
    }
    if (auto* wizard = dynamic_cast<TBarcodeWizard*>(&w)) {
      wizard->DefineBarcode();
      wizard->ContentsEdit()->SetContents(TKadroContents("ABC"));
      return static_cast<int>(TWizzard::FinishId);
    }
    // The font selection: the last face it offers, at 12 points.
    auto* faces = dynamic_cast<TComboBox*>(w.ChildWithId(1136));
    EXPECT_NE(faces, nullptr);
    if (faces == nullptr || faces->GetCount() == 0) return IDCANCEL;
    faces->Pick(faces->GetCount() - 1);
    face = faces->GetString(faces->GetCount() - 1);
    dynamic_cast<TEdit*>(w.ChildWithId(1138))->SetText("12");
    return IDOK;
  });
  ASSERT_EQ(result, IDOK) << (shown.empty() ? 0 : shown.back().id);
  EXPECT_FALSE(sortedBefore);
  ASSERT_FALSE(face.empty());
  EXPECT_EQ(b->Description.TextFont.Face, face);
  const int dpi = b->Description.DeviceDpi > 0 ? b->Description.DeviceDpi : 300;
  EXPECT_EQ(b->Description.TextFont.Height, std::lround(120.0 * dpi / 720));
  EXPECT_EQ(DeskTop.BarcodeDialogPreference, TBarcodeDefineDialog::PreferSortByName);

  // The next definition starts listing by name.
  bool sortedAgain = false;
  Run(*b, false, [&](TWindow& w) {
    if (auto* define = dynamic_cast<TBarcodeDefineDialog*>(&w)) {
      sortedAgain = define->SortByNameBox()->GetCheck() == BF_CHECKED;
      return IDCANCEL;
    }
    dynamic_cast<TBarcodeWizard&>(w).DefineBarcode();
    return IDCANCEL;
  });
  EXPECT_TRUE(sortedAgain);
  DeskTop.BarcodeDialogPreference = 0;
}

// The buttons that move a link show the arrows of the move, as the GS1-128 wizard's do.
TEST_F(BarcodeWizardTest, TheLinkMoveButtonsShowUpAndDownArrows) {
  auto owned = Drawn(bc::TypeCode128);
  std::vector<unsigned> glyphs;
  Run(*owned, true, [&](TWindow& w) {
    for (int id : {textwiz::LinkUpId, textwiz::LinkDownId}) {
      auto* button = dynamic_cast<TGlyphButtonXP*>(w.ChildWithId(id));
      glyphs.push_back(button ? button->GetGlyphId() : 0u);
    }
    return IDCANCEL;
  });
  EXPECT_EQ(glyphs, (std::vector<unsigned>{605, 604}));
}

TEST_F(BarcodeWizardTest, TheTypeSetsTheLimitsOfThePages) {
  const struct {
    int32_t type;
    int32_t length;
    bool fixed;
    int limit;
    bool lengthsEnabled;
  } cases[] = {
      {bc::TypeCode128, 0, false, 255, true},  // no maximum: 255
      {bc::TypeCode128, 20, false, 20, true},
      {bc::TypeCode128, 12, true, 12, false},  // a fixed length fixes both length edits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    auto b = Drawn(c.type);
    b->Description.Length = c.length;
    b->Description.FixedLength = c.fixed;
    int limit = 0;
    bool enabled = false;
    double promptLength = 0;
    Run(*b, true, [&](TWindow& w) {
      auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
      limit = wizard.ContentsEdit()->GetTextLimit();
      enabled = wizard.PromptLengthEdit()->IsWindowEnabled() && wizard.CounterLengthEdit()->IsWindowEnabled();
      promptLength = wizard.PromptLengthEdit()->GetValue();
      return IDCANCEL;
    });
    EXPECT_EQ(limit, c.limit);
    EXPECT_EQ(enabled, c.lengthsEnabled);
    if (c.fixed) {
      EXPECT_EQ(promptLength, c.length);
    }
  }
  // A numeric-only type forces digits as the input format.
  auto b = Drawn(bc::TypeEan13);
  b->Description.FormatID = 1;
  Run(*b, true, [&](TWindow& w) {
    auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
    EXPECT_EQ(wizard.Format1()->GetCheck(), BF_CHECKED);
    EXPECT_FALSE(wizard.Format0()->IsWindowEnabled());
    EXPECT_FALSE(wizard.Format2()->IsWindowEnabled());
    return IDCANCEL;
  });
}

// The counter's values take no more characters than the barcode type and the counter's digits
// allow, and the own separator no more than a join keeps: what is typed or pasted past that is
// not taken, and the finish stores what the edits show.
TEST_F(BarcodeWizardTest, CounterAndSeparatorEditsStopAtTheirLimits) {
  auto b = Drawn(bc::TypeCode128);
  TBarcodeWizard::PresetSource() = 2;
  const int result = Run(*b, true, [&](TWindow& w) {
    auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
    auto edit = [&](int id) { return dynamic_cast<TEdit*>(wizard.ChildWithId(id)); };
    // Leaving the counter's digits limits both values to them.
    wizard.StartValueEdit()->SetText("123456789");
    wizard.CounterLengthEdit()->SetFocus();
    wizard.CounterLengthEdit()->SetText("4");
    wizard.ObjectNameEdit()->SetFocus();
    EXPECT_EQ(wizard.StartValueEdit()->GetText(), "1234");
    dynamic_cast<TCheckBox*>(wizard.ChildWithId(textwiz::RollOverId))->Click();
    const struct {
      int id;
      const char* typed;
      const char* kept;
    } cases[] = {
        {textwiz::StartValueId, "1234567890", "1234"},
        {textwiz::RollOverValueId, "9876543210", "9876"},
        {textwiz::SeparatorId, "ABCDEFGHIJ", "ABCD"},
    };
    for (const auto& c : cases) {
      TEdit* e = edit(c.id);
      e->SetText("");
      e->Type(c.typed);
      EXPECT_EQ(e->GetText(), c.kept) << c.id;
    }
    // A value put there another way is cut when the digits are left again.
    edit(textwiz::RollOverValueId)->SetText("123456789");
    wizard.CounterLengthEdit()->SetFocus();
    wizard.ObjectNameEdit()->SetFocus();
    EXPECT_EQ(edit(textwiz::RollOverValueId)->GetText(), "1234");
    edit(textwiz::RollOverValueId)->Type("9876");
    wizard.ObjectNameEdit()->SetText("Counter");
    return TWizzard::FinishId;
  });
  ASSERT_EQ(result, IDOK) << (shown.empty() ? 0 : shown.back().id);
  auto* v = dynamic_cast<TPromptVar*>(b->Variable);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Length, 4);
  EXPECT_EQ(v->MinValue.Narrow(), "1234");
  EXPECT_EQ(v->MaxValue.Narrow(), "9876");
}

// The object's name belongs to the closing page in either way of showing the wizard: on the
// other pages it would lie over their controls. A finish refused for a missing name brings that
// page to the front.
TEST_F(BarcodeWizardTest, TheObjectNameShowsOnTheClosingPageOnly) {
  for (const bool dialogMode : {true, false}) {
    SCOPED_TRACE(dialogMode);
    if (dialogMode) DeskTop.WizardUsage &= ~TBarcodeWizard::ShowModeBit;
    else DeskTop.WizardUsage |= TBarcodeWizard::ShowModeBit;
    auto b = Drawn(bc::TypeCode128);
    std::vector<int> shownOn;
    int refusedOn = -1;
    std::unique_ptr<TModule> language = TModule::LoadLanguageModule("RESENG.DLL");
    Run(*b, true, [&](TWindow& w) -> int {
      auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
      EXPECT_EQ(wizard.IsDialogMode(), dialogMode);
      for (int page = wizard.GetPageCount() - 1; page >= 0; --page) {
        wizard.SelectPage(page);
        if (wizard.ObjectNameEdit()->IsWindowVisible()) shownOn.push_back(page);
        const TWindow* shared = wizard.ChildWithId(textwiz::ObjectNameId);
        EXPECT_NE(shared, nullptr);
        if (shared == nullptr) return IDCANCEL;
        EXPECT_FALSE(shared->IsWindowVisible()) << page;
        // It stands where the shared page puts the text's name.
        const TWindow* name = wizard.ObjectNameEdit();
        EXPECT_EQ(std::tie(name->Attr.X, name->Attr.Y, name->Attr.W), std::tie(shared->Attr.X, shared->Attr.Y, shared->Attr.W));
      }
      wizard.ObjectNameEdit()->SetText("");
      wizard.FinishClicked();
      refusedOn = wizard.GetCurrentPage();
      return IDCANCEL;
    }, false, language.get());
    EXPECT_EQ(shownOn, std::vector<int>{textwiz::AdvancedPage});
    EXPECT_EQ(refusedOn, textwiz::AdvancedPage);
    EXPECT_EQ(ShownIds(), std::vector<int>{Msg::TypeNameObject});
    shown.clear();
  }
}

// Shown as one dialog, the wizard lists its pages by their titles; a title without a text
// would show the page block's key. The other wizards' page tables are checked against the same
// texts.
TEST_F(BarcodeWizardTest, EveryPageIsListedByItsTitle) {
  DeskTop.WizardUsage &= ~TBarcodeWizard::ShowModeBit;
  auto b = Drawn(bc::TypeCode128);
  std::vector<std::string> rows;
  std::vector<unsigned> untitled;
  std::unique_ptr<TModule> language = TModule::LoadLanguageModule("RESENG.DLL");
  Run(*b, true, [&](TWindow& w) {
    auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
    EXPECT_TRUE(wizard.CategoryList()->IsWindowVisible());
    for (int row = 0; row < wizard.CategoryList()->GetCount(); ++row)
      rows.push_back(wizard.CategoryList()->GetString(row));
    std::vector<TWizzardCategory> pages = TEanWizzard::DefaultPages();
    pages.push_back(TDeGraphWizard::DefaultPage());
    for (const TWizzardCategory& page : pages)
      if (!language->LoadString(page.number)) untitled.push_back(page.number);
    return IDCANCEL;
  }, false, language.get());
  ASSERT_EQ(rows.size(), 11u);
  for (const std::string& row : rows) {
    EXPECT_FALSE(row.empty());
    EXPECT_EQ(row.find("IDSEC_"), std::string::npos) << row;
  }
  EXPECT_EQ(untitled, std::vector<unsigned>{});
}

// The engine's type table reaches the pages through the definition dialog: a fixed-length
// digits-only type fixes the length edits and offers digits only; a free type frees them again.
TEST_F(BarcodeWizardTest, TheTypeChosenInTheEnginesDialogSetsTheLimitsOfThePages) {
  const struct {
    int32_t type;
    int limit;
    bool lengthsEnabled;
    bool digitsOnly;
  } cases[] = {
      {bc::TypeEan13, 12, false, true},
      {bc::TypeUpcA, 11, false, true},
      {bc::TypeCode39, 85, true, false},
      {bc::TypeInterleaved2of5, 80, true, true},
      {bc::TypeGs1DataMatrix, 255, true, false},  // GS1 element strings: their own rules
  };
  for (const auto& c : cases) {
    const bc::BarcodeType* t = bc::FindType(c.type);
    SCOPED_TRACE(t->name);
    auto b = Drawn(bc::TypeCode128);
    int limit = 0;
    bool enabled = false, format0 = true, format2 = true;
    double promptLength = 0, counterLength = 0;
    uint16_t digits = BF_UNCHECKED;
    Run(*b, true, [&](TWindow& w) {
      if (auto* define = dynamic_cast<TBarcodeDefineDialog*>(&w)) {
        define->TypeList()->Pick(define->TypeList()->FindExactString(t->name));
        return IDOK;
      }
      auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
      wizard.DefineBarcode();
      limit = wizard.ContentsEdit()->GetTextLimit();
      enabled = wizard.PromptLengthEdit()->IsWindowEnabled() && wizard.CounterLengthEdit()->IsWindowEnabled();
      promptLength = wizard.PromptLengthEdit()->GetValue();
      counterLength = wizard.CounterLengthEdit()->GetValue();
      digits = wizard.Format1()->GetCheck();
      format0 = wizard.Format0()->IsWindowEnabled();
      format2 = wizard.Format2()->IsWindowEnabled();
      return IDCANCEL;
    });
    EXPECT_EQ(limit, c.limit);
    EXPECT_EQ(enabled, c.lengthsEnabled);
    if (!c.lengthsEnabled) {
      EXPECT_EQ(promptLength, c.limit);
      EXPECT_EQ(counterLength, c.limit);
    }
    EXPECT_EQ(digits == BF_CHECKED, c.digitsOnly);
    EXPECT_EQ(format0, !c.digitsOnly);
    EXPECT_EQ(format2, !c.digitsOnly);
  }
}

// Opened straight into the engine's dialog (the design view's barcode properties), a definition
// the finish accepts closes the wizard at once: the engine's dialog is shown once, the pages never.
TEST_F(BarcodeWizardTest, ADirectDefinitionThatFinishesShowsTheEnginesDialogOnce) {
  auto owned = Drawn(bc::TypeCode128);
  TBarcode* b = owned.get();
  b->Contents = TKadroContents("ABC");
  label->AddObject(std::move(owned), false);
  int definitions = 0, wizardShown = 0;
  const int result = Run(
      *b, false,
      [&](TWindow& w) {
        if (auto* define = dynamic_cast<TBarcodeDefineDialog*>(&w)) {
          ++definitions;
          define->TypeList()->Pick(define->TypeList()->FindExactString("Code 39"));
          return IDOK;
        }
        ++wizardShown;
        return IDCANCEL;
      },
      true);
  EXPECT_EQ(result, IDOK) << (shown.empty() ? 0 : shown.back().id);
  EXPECT_EQ(definitions, 1);
  EXPECT_EQ(wizardShown, 0);
  EXPECT_EQ(b->Description.Type, bc::TypeCode39);
  EXPECT_EQ(b->Contents.Narrow(), "ABC");
}

TEST_F(BarcodeWizardTest, TheWizardOpensOnThePageOfTheSource) {
  // A new barcode without a preset starts on the source page; with a preset counter on the
  // counter page, Back leading to the general page. The design window's data tools preset it.
  const struct {
    int preset;
    int page;
    std::vector<int> history;
  } cases[] = {{-1, TBarcodeWizard::SourcePage, {0}},
               {2, TBarcodeWizard::CounterPage, {0}},
               {1, TBarcodeWizard::PromptPage, {0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preset);
    kadroView::NextObjectSource = c.preset;
    auto b = Drawn(bc::TypeCode128);
    int page = -1;
    std::vector<int> history;
    Run(*b, true, [&](TWindow& w) {
      auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
      page = wizard.GetCurrentPage();
      history = wizard.GetHistory();
      return IDCANCEL;
    });
    EXPECT_EQ(page, c.page);
    EXPECT_EQ(history, c.history);
  }
}

TEST_F(BarcodeWizardTest, FixedContentsAreCheckedByTheEngine) {
  auto b = Drawn(bc::TypeEan13);
  // Too few digits for the type: the engine's code names the contents only.
  int result = Run(*b, false, [&](TWindow& w) {
    auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
    wizard.ContentsEdit()->SetContents(TKadroContents("12345678901"));
    wizard.ObjectNameEdit()->SetText("Code");
    return TWizzard::FinishId;
  });
  EXPECT_NE(result, IDOK);
  ASSERT_EQ(ShownIds(), std::vector<int>{1150});
  ASSERT_FALSE(shown[0].entries.empty());
  EXPECT_EQ(shown[0].entries.back().first, 15016);
  EXPECT_EQ(shown[0].entries.back().second, "Contents=12345678901");
  // A length the type refuses needs no explanation of the engine's.
  EXPECT_EQ(shown[0].entries.size(), 1u);

  // Accepted contents become the object's, kept in a hidden fixed value named after it.
  shown.clear();
  result = Run(*b, false, [&](TWindow& w) {
    auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
    wizard.ContentsEdit()->SetContents(TKadroContents("590123412345"));
    wizard.ObjectNameEdit()->SetText("Code");
    return TWizzard::FinishId;
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(b->Contents.Narrow(), "590123412345");
  EXPECT_EQ(b->Name, "Code");
  ASSERT_NE(b->SecondVariable, nullptr);
  EXPECT_EQ(b->SecondVariable->LongName, "Code");
}

TEST_F(BarcodeWizardTest, ACounterKeepsItsRangeInCountingOrder) {
  const struct {
    bool down;
    const char* start;
    const char* rollOver;
    const char* min;
    const char* max;
    int format;
  } cases[] = {
      {true, "100", "1", "1", "100", 1},
      {false, "1", "100", "1", "100", 1},
      {false, "555", "123", "123", "555", 1},  // roll-over below the start while counting up
      {true, "5", "8", "5", "8", 1},           // roll-over above the start while counting down
      {false, "A1", "", "", "", 0},  // not digits: the counter counts all characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    auto b = Drawn(bc::TypeCode128);
    TBarcodeWizard::PresetSource() = 2;
    const int result = Run(*b, true, [&](TWindow& w) {
      auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
      TBarcodeWizardXfer& x = wizard.Buffer();
      wizard.TransferData(TTransferDirection::Get);
      x.ObjectName = "Counter";
      x.StartValue = c.start;
      x.CounterLength = 3;
      x.Up = c.down ? BF_UNCHECKED : BF_CHECKED;
      x.Down = c.down ? BF_CHECKED : BF_UNCHECKED;
      x.RollOver = *c.rollOver ? BF_CHECKED : BF_UNCHECKED;
      x.RollOverValue = c.rollOver;
      wizard.TransferData(TTransferDirection::Set);
      return TWizzard::FinishId;
    });
    ASSERT_EQ(result, IDOK) << (shown.empty() ? 0 : shown.back().id);
    auto* v = dynamic_cast<TPromptVar*>(b->Variable);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->VarIncrement.IncrementType, c.down ? 2 : 1);
    EXPECT_EQ(v->Length, 3);
    EXPECT_EQ(v->MinValue.Narrow(), c.min);
    EXPECT_EQ(v->MaxValue.Narrow(), c.max);
    EXPECT_EQ(v->FormatID, c.format);
    EXPECT_EQ(v->LongName, "Counter");
    EXPECT_EQ(b->SecondVariable, nullptr);
    // The label took the variable.
    EXPECT_NE(std::find(label->Vars.begin(), label->Vars.end(), v), label->Vars.end());
    // Opened again, the counter shows the roll-over value it was given, whichever limit holds
    // it, and finishing again keeps the same range.
    std::string reopened = "?";
    ASSERT_EQ(Run(*b, false,
                  [&](TWindow& w) {
                    auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
                    wizard.TransferData(TTransferDirection::Get);
                    reopened = wizard.Buffer().RollOverValue;
                    return TWizzard::FinishId;
                  }),
              IDOK);
    EXPECT_EQ(reopened, c.rollOver);
    v = dynamic_cast<TPromptVar*>(b->Variable);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->MinValue.Narrow(), c.min);
    EXPECT_EQ(v->MaxValue.Narrow(), c.max);
    b->Variable = nullptr;
    label->Vars.Remove(v, true);
  }
}

TEST_F(BarcodeWizardTest, APromptedValueIsAskedWithItsPromptAndFormat) {
  auto b = Drawn(bc::TypeCode128);
  TBarcodeWizard::PresetSource() = 1;
  // No prompt: refused on the prompt page.
  EXPECT_NE(Run(*b, true, [&](TWindow& w) {
              dynamic_cast<TBarcodeWizard&>(w).ObjectNameEdit()->SetText("Asked");
              return TWizzard::FinishId;
            }),
            IDOK);
  EXPECT_EQ(ShownIds(), std::vector<int>{1200});

  shown.clear();
  ASSERT_EQ(Run(*b, true, [&](TWindow& w) {
              auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
              TBarcodeWizardXfer& x = wizard.Buffer();
              wizard.TransferData(TTransferDirection::Get);
              x.ObjectName = "Asked";
              x.Prompt = "Serial number?";
              x.PromptLength = 12;
              x.Required = BF_UNCHECKED;
              x.Format0 = BF_UNCHECKED;
              x.Format2 = BF_CHECKED;
              wizard.TransferData(TTransferDirection::Set);
              return TWizzard::FinishId;
            }),
            IDOK);
  auto* v = dynamic_cast<TPromptVar*>(b->Variable);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Prompt, "Serial number?");
  EXPECT_EQ(v->Length, 12);
  EXPECT_FALSE(v->ValueRequired);
  EXPECT_EQ(v->FormatID, 2);
  EXPECT_EQ(v->VarIncrement.IncrementType, 0);

  // Opened again, the barcode shows its source: the prompt page, Back leading through the
  // source page to the general page.
  int page = -1;
  std::vector<int> history;
  std::string prompt;
  Run(*b, false, [&](TWindow& w) {
    auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
    page = wizard.GetCurrentPage();
    history = wizard.GetHistory();
    wizard.TransferData(TTransferDirection::Get);
    prompt = wizard.Buffer().Prompt;
    return IDCANCEL;
  });
  EXPECT_EQ(page, TBarcodeWizard::PromptPage);
  EXPECT_EQ(history, (std::vector<int>{0, 1}));
  EXPECT_EQ(prompt, "Serial number?");
  b->Variable = nullptr;
  label->Vars.Remove(v, true);
}

TEST_F(BarcodeWizardTest, ADateSourceOffersOnlyPicturesTheBarcodeCanShow) {
  for (const int32_t type : {bc::TypeCode128, bc::TypeEan13}) {
    SCOPED_TRACE(type);
    auto b = Drawn(type);
    // The label knows the plain formats: all characters, and digits only.
    b->Description.FormatID = type == bc::TypeEan13 ? 1 : 0;
    // The characters alone choose here: no date picture has an EAN-13's fixed length.
    b->Description.FixedLength = false;
    b->Description.Length = 0;
    TBarcodeWizard::PresetSource() = 3;
    std::vector<std::string> offered;
    int page = -1, formatId = -1;
    const int result = Run(*b, true, [&](TWindow& w) {
      auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
      page = wizard.GetCurrentPage();
      formatId = wizard.WorkingData().FormatID;
      for (int i = 0; i < wizard.ClockPictureList()->GetCount(); ++i)
        offered.push_back(wizard.ClockPictureList()->GetString(i));
      TBarcodeWizardXfer& x = wizard.Buffer();
      wizard.TransferData(TTransferDirection::Get);
      x.ObjectName = "Dated";
      x.Days = 30;
      wizard.TransferData(TTransferDirection::Set);
      return TWizzard::FinishId;
    });
    EXPECT_EQ(page, TBarcodeWizard::ClockPage);
    ASSERT_FALSE(offered.empty());
    const TFormat* format = FindFormatByID(FormatList(), formatId);
    ASSERT_NE(format, nullptr);
    for (const std::string& picture : offered) {
      SCOPED_TRACE(picture);
      auto* v = new TClockVar(label.get());
      v->SetOutputPicture(std::make_unique<TDatePicture>(picture));
      TKadroContents sample;
      v->GetOutputPicture()->GetSampleValue(sample, true);
      EXPECT_TRUE(format->IsValidValue(sample, nullptr)) << sample.Narrow();
      delete v;
    }
    ASSERT_EQ(result, IDOK) << (shown.empty() ? 0 : shown.back().id);
    auto* v = dynamic_cast<TClockVar*>(b->Variable);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->InputType, VarClock);
    EXPECT_EQ(v->FormatID, 6);
    EXPECT_EQ(v->GetOutputPicture()->GetText(), offered.front());
    EXPECT_EQ(v->VarIncrement.IncrementType, 3);
    EXPECT_EQ(v->VarIncrement.StepDay, 30);
    b->Variable = nullptr;
    label->Vars.Remove(v, true);
  }
}

// A date shown in a picture of the user's own, not among the offered ones: opened again, the
// page shows that picture chosen, and a finish without a change keeps it.
TEST_F(BarcodeWizardTest, ADatesOwnPictureStaysChosen) {
  AddCharacterSets();
  auto b = Drawn(bc::TypeCode128);
  TBarcodeWizard::PresetSource() = 3;
  ASSERT_EQ(Run(*b, true, [&](TWindow& w) {
              dynamic_cast<TBarcodeWizard&>(w).ObjectNameEdit()->SetText("Dated");
              return TWizzard::FinishId;
            }),
            IDOK)
      << (shown.empty() ? 0 : shown.back().id);
  ASSERT_NE(b->Variable, nullptr);
  b->Variable->SetOutputPicture(std::make_unique<TDatePicture>("YYYY/MM/DD"));
  std::string chosen;
  ASSERT_EQ(Run(*b, false, [&](TWindow& w) {
              auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
              wizard.TransferData(TTransferDirection::Get);
              chosen = ComboChoiceText(wizard.Buffer().ClockPicture);
              return TWizzard::FinishId;
            }),
            IDOK)
      << (shown.empty() ? 0 : shown.back().id);
  EXPECT_EQ(chosen, "YYYY/MM/DD");
  ASSERT_NE(b->Variable, nullptr);
  EXPECT_EQ(b->Variable->GetOutputPicture()->GetText(), "YYYY/MM/DD");
}

TEST_F(BarcodeWizardTest, ALinkedBarcodeJoinsOtherObjectsInOrder) {
  // Two texts without variables get hidden fixed values named after them when the wizard opens.
  TText* first = Place(new TText(label.get(), label->NewObjectId(), 100, 100));
  first->Name = "Pallet";
  first->SetContents(TKadroContents("AB"), -1, -1);
  TText* second = Place(new TText(label.get(), label->NewObjectId(), 100, 900));
  second->Name = "Lot";
  second->SetContents(TKadroContents("42"), -1, -1);
  auto b = Drawn(bc::TypeCode128);
  TBarcodeWizard::PresetSource() = 6;
  std::vector<std::string> candidates;
  const int result = Run(*b, true, [&](TWindow& w) {
    auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
    EXPECT_EQ(wizard.GetCurrentPage(), TBarcodeWizard::LinkedPage);
    for (int i = 0; i < wizard.LinkableList()->GetCount(); ++i) candidates.push_back(wizard.LinkableList()->GetString(i));
    // Lot first, then Part; adding one twice keeps one.
    wizard.LinkableList()->Pick(wizard.LinkableList()->FindExactString("Lot"));
    wizard.AddLinkClicked();
    wizard.AddLinkClicked();
    wizard.LinkableList()->Pick(wizard.LinkableList()->FindExactString("Pallet"));
    wizard.AddLinkClicked();
    dynamic_cast<TRadioButton*>(wizard.ChildWithId(7362))->Click();
    wizard.ObjectNameEdit()->SetText("Joined");
    return TWizzard::FinishId;
  });
  std::sort(candidates.begin(), candidates.end());
  EXPECT_EQ(candidates, (std::vector<std::string>{"Lot", "Pallet"}));
  ASSERT_NE(first->SecondVariable, nullptr);
  EXPECT_EQ(first->SecondVariable->LongName, "Pallet");
  ASSERT_EQ(result, IDOK) << (shown.empty() ? 0 : shown.back().id);
  ASSERT_EQ(label->Functions.Size(), 1u);
  auto* conc = dynamic_cast<TConcOperator*>(label->Functions[0]);
  ASSERT_NE(conc, nullptr);
  EXPECT_EQ(std::string(conc->Name), "Conc " + std::to_string(conc->ID));
  EXPECT_EQ(std::string(conc->Separator), "\r\n");
  ASSERT_EQ(conc->InVars.Size(), 2u);
  EXPECT_EQ(conc->InVars[0], second->SecondVariable);
  EXPECT_EQ(conc->InVars[1], first->SecondVariable);
  ASSERT_NE(b->Variable, nullptr);
  EXPECT_EQ(b->Variable->InputType, VarFunctionOutput);
  EXPECT_EQ(conc->OutVars[0], b->Variable);

  // Opened again: the linked page with the objects in their order and the separator chosen.
  std::vector<std::string> links;
  uint16_t newLine = 0;
  Run(*b, false, [&](TWindow& w) {
    auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
    EXPECT_EQ(wizard.GetCurrentPage(), TBarcodeWizard::LinkedPage);
    for (int i = 0; i < wizard.LinksList()->GetCount(); ++i) links.push_back(wizard.LinksList()->GetString(i));
    wizard.TransferData(TTransferDirection::Get);
    newLine = wizard.Buffer().NewLine;
    return IDCANCEL;
  });
  EXPECT_EQ(links, (std::vector<std::string>{"Lot", "Pallet"}));
  EXPECT_EQ(newLine, BF_CHECKED);
}

// The linked page opens as its choices stand: nothing to remove or move without a chosen line,
// the own separator's edit closed without its radio, and no adding of an object listed already.
TEST_F(BarcodeWizardTest, TheLinkedPageOpensWithItsButtonsAsTheListAllows) {
  TText* part = Place(new TText(label.get(), label->NewObjectId(), 100, 100));
  part->Name = "Pallet";
  part->SetContents(TKadroContents("AB"), -1, -1);
  auto b = Drawn(bc::TypeCode128);
  TBarcodeWizard::PresetSource() = 6;
  // Add, remove, up, down, the own separator's edit.
  using States = std::array<bool, 5>;
  std::vector<States> opened;
  auto record = [&](TBarcodeWizard& wizard) {
    States s{};
    const int ids[] = {textwiz::LinkAddId, textwiz::LinkRemoveId, textwiz::LinkUpId, textwiz::LinkDownId,
                       textwiz::SeparatorId};
    for (size_t i = 0; i < s.size(); ++i) s[i] = wizard.ChildWithId(ids[i])->IsWindowEnabled();
    opened.push_back(s);
  };
  const int result = Run(*b, true, [&](TWindow& w) {
    auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
    record(wizard);
    wizard.LinkableList()->Pick(wizard.LinkableList()->FindExactString("Pallet"));
    wizard.AddLinkClicked();
    wizard.ObjectNameEdit()->SetText("Joined");
    return TWizzard::FinishId;
  });
  ASSERT_EQ(result, IDOK) << (shown.empty() ? 0 : shown.back().id);
  Run(*b, false, [&](TWindow& w) {
    record(dynamic_cast<TBarcodeWizard&>(w));
    return IDCANCEL;
  });
  EXPECT_EQ(opened, (std::vector<States>{{true, false, false, false, false}, {false, false, false, false, false}}));
}

TEST_F(BarcodeWizardTest, AnotherTextsJoinFollowsTheBarcodeToItsNewSource) {
  auto owned = Drawn(bc::TypeCode128);
  TBarcode* b = owned.get();
  label->AddObject(std::move(owned), false);
  ASSERT_EQ(Run(*b, false, [&](TWindow& w) {
              auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
              wizard.ContentsEdit()->SetContents(TKadroContents("FIXED1"));
              wizard.ObjectNameEdit()->SetText("Code");
              return TWizzard::FinishId;
            }),
            IDOK);
  ASSERT_NE(b->SecondVariable, nullptr);
  // A text joins the barcode (and a word of its own) through a concatenation.
  TText* own = Place(new TText(label.get(), label->NewObjectId(), 100, 100));
  own->SetContents(TKadroContents("LOT"), -1, -1);
  own->SecondVariable = MakeFixedValueVariable(label.get(), *own, NextFreeVarID(label->Vars, 0)).release();
  label->Vars.Add(own->SecondVariable);
  const int concId = NextFreeFunctionID(label->Functions);
  auto conc = std::make_unique<TConcOperator>(label.get(), concId, &label->Vars, 1);
  conc->AppendEntry(own->SecondVariable);
  conc->AppendEntry(b->SecondVariable);
  TVar* joinedText = conc->OutVars[0];
  joinedText->Length = 20;
  TConcOperator* join = conc.get();
  label->Functions.Add(std::move(conc));

  // Each new source takes the join along: a prompted value, then fixed contents again.
  for (const bool prompted : {true, false}) {
    SCOPED_TRACE(prompted ? "prompted" : "fixed");
    ASSERT_EQ(Run(*b, false, [&](TWindow& w) {
                auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
                TBarcodeWizardXfer& x = wizard.Buffer();
                wizard.TransferData(TTransferDirection::Get);
                x.FixedText = prompted ? BF_UNCHECKED : BF_CHECKED;
                x.Variable = prompted ? BF_CHECKED : BF_UNCHECKED;
                x.Prompted = BF_CHECKED;
                x.Prompt = "Code?";
                x.Text = TKadroContents("FIXED2");
                wizard.TransferData(TTransferDirection::Set);
                return TWizzard::FinishId;
              }),
              IDOK)
        << (shown.empty() ? 0 : shown.back().id);
    TVar* now = prompted ? b->Variable : b->SecondVariable;
    ASSERT_NE(now, nullptr);
    if (prompted) now->Value = TKadroContents("ASKED1");
    ASSERT_EQ(join->InVars.Size(), 2u);
    EXPECT_TRUE(join->HasInput(now->ID));
    EXPECT_EQ(join->Order, (std::vector<int32_t>{own->SecondVariable->ID, now->ID})) << "the join keeps its order";
    // The join computes from the barcode's new value.
    EXPECT_EQ(join->Evaluate(), 0);
    EXPECT_EQ(joinedText->Value.Narrow(), prompted ? "LOTASKED1" : "LOTFIXED2");
  }
}

TEST_F(BarcodeWizardTest, APrinterKeptCounterOrClockNamesWhatThePrinterCannotDo) {
  Bind("kadro-tl203.model");
  struct Case {
    const char* name;
    int preset;  // 2 counter, 3 date
    int across;
    bool printerBarcode;
    const char* prefix;
    int message;
    std::vector<long> details;
  };
  const Case cases[] = {
      {"two labels across", 2, 2, true, "", 1335, {1342}},
      {"one label", 2, 1, true, "", 0, {}},
      {"drawn as a picture", 3, 1, false, "", 1528, {15039}},
      {"clock with a prefix", 3, 1, true, "No ", 1528, {1525}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown.clear();
    label->GetSettings().WebX = c.across;
    auto b = Drawn(bc::TypeCode128);
    b->Description.FormatID = 0;
    b->Description.PrinterBarcode = c.printerBarcode;
    b->Description.ForcePicture = false;
    TBarcodeWizard::PresetSource() = c.preset;
    int focused = 0;
    const int result = Run(*b, true, [&](TWindow& w) {
      auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
      TBarcodeWizardXfer& x = wizard.Buffer();
      wizard.TransferData(TTransferDirection::Get);
      x.ObjectName = "Kept";
      x.PrinterKeeps = BF_CHECKED;
      x.Format0 = BF_UNCHECKED;
      x.Format1 = BF_CHECKED;
      x.Prefix = TKadroContents(c.prefix);
      if (!x.PrinterClockPicture.Strings.empty()) x.PrinterClockPicture.Select(0);
      wizard.TransferData(TTransferDirection::Set);
      const int answer = TWizzard::FinishId;
      wizard.SendMessage(WM_COMMAND, static_cast<WPARAM>(answer), 0);
      focused = TWindow::GetFocus() ? TWindow::GetFocus()->GetId() : 0;
      return IDCANCEL;
    });
    if (c.message == 0) {
      EXPECT_EQ(result, IDOK) << (shown.empty() ? 0 : shown.back().id);
      EXPECT_TRUE(shown.empty());
      EXPECT_TRUE(b->PrinterSideVariable);
      if (b->Variable) {
        TVar* v = b->Variable;
        b->Variable = nullptr;
        label->Vars.Remove(v, true);
      }
      continue;
    }
    EXPECT_NE(result, IDOK);
    ASSERT_EQ(ShownIds(), std::vector<int>{c.message});
    std::vector<long> details;
    for (const auto& [id, text] : shown[0].entries) details.push_back(id);
    EXPECT_EQ(details, c.details);
    if (c.details == std::vector<long>{15039}) {
      EXPECT_EQ(focused, TBarcodeWizard::DefineId);
    }
  }
  label->GetSettings().WebX = 1;
}

// The road a user takes for a date the printer's clock prints: a new barcode on a label printer
// that keeps dates, the date source, "the printer keeps it" with one of the printer's pictures.
// The barcode, not yet encoded, is one the printer draws itself, so it takes the clock.
TEST_F(BarcodeWizardTest, ANewBarcodeTakesADateThePrinterKeeps) {
  Bind("kadro-tl203.model");
  AddCharacterSets();
  auto owned = Drawn(bc::TypeCode128);
  TBarcode* b = owned.get();
  TBarcodeWizard::PresetSource() = 3;
  bool offered = false;
  const int result = Run(*b, true, [&](TWindow& w) {
    auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
    EXPECT_EQ(wizard.GetCurrentPage(), TBarcodeWizard::ClockPage);
    TWindow* keeps = wizard.ChildWithId(textwiz::PrinterKeepsId);
    offered = keeps != nullptr && keeps->IsWindowVisible();
    // Today's date and the time now stand beside the pictures.
    for (int id : {textwiz::DateSampleId, textwiz::TimeSampleId})
      EXPECT_FALSE(wizard.ChildWithId(id)->GetCaption().empty()) << id;
    TBarcodeWizardXfer& x = wizard.Buffer();
    wizard.TransferData(TTransferDirection::Get);
    x.ObjectName = "Made";
    x.PrinterKeeps = BF_CHECKED;
    if (!x.PrinterClockPicture.Strings.empty()) x.PrinterClockPicture.Select(0);
    wizard.TransferData(TTransferDirection::Set);
    wizard.SendMessage(WM_COMMAND, static_cast<WPARAM>(TWizzard::FinishId), 0);
    return IDCANCEL;
  });
  EXPECT_TRUE(offered);
  ASSERT_EQ(result, IDOK) << (shown.empty() ? 0 : shown.back().id);
  ASSERT_NE(b->Variable, nullptr);
  EXPECT_EQ(b->Variable->InputType, VarPrinterClock);
  EXPECT_TRUE(b->IsNative());
}

// Fixed contents that feed a concatenation: where the printer joins them with its own clock
// they must stay fixed and leave the clock's frame its room (31 characters), and they must suit
// the format of the object that shows the join.
TEST_F(BarcodeWizardTest, FixedContentsThatFeedAJoinMustSuitIt) {
  Bind(ModelWith("kadro-tl300r.model", {{"DriverInfo", "Flags = 0x00F1"}, {"DriverInfo", "PrinterVariables = 0"}}));
  auto owned = Drawn(bc::TypeCode128);
  TBarcode* head = owned.get();
  head->Name = "Head";
  head->Contents = TKadroContents("12");
  label->AddObject(std::move(owned), false);
  TText* clockText = Place(new TText(label.get(), label->NewObjectId(), 100, 100));
  TText* joined = Place(new TText(label.get(), label->NewObjectId(), 100, 900));
  JoinFixedValueWithPrinterClock(*label, *head, *clockText, *joined);
  ASSERT_TRUE(head->SecondVariable->IsPrinterFixedConcatInput());

  struct Case {
    const char* name;
    bool variable;
    std::string contents;
    bool digitsJoin;  // the joined text takes digits only
    int message;      // 0: finished
    int focus;
  };
  const Case cases[] = {
      {"variable data", true, "12", false, 1516, textwiz::FixedTextId},
      {"too long for the frame", false, std::string(40, '7'), false, 1517, textwiz::TextId},
      {"letters in a join of digits", false, "AB", true, 9113, textwiz::TextId},
      {"digits in a join of digits", false, "34", true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown.clear();
    joined->Format = c.digitsJoin ? FindLabelFormat(label.get(), 1) : nullptr;
    int focused = 0;
    const int result = Run(*head, false, [&](TWindow& w) {
      auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
      TBarcodeWizardXfer& x = wizard.Buffer();
      wizard.TransferData(TTransferDirection::Get);
      x.Variable = c.variable ? BF_CHECKED : BF_UNCHECKED;
      x.FixedText = c.variable ? BF_UNCHECKED : BF_CHECKED;
      x.ClearSources();
      x.Prompted = BF_CHECKED;
      x.Prompt = "Lot?";
      x.Text = TKadroContents(c.contents);
      wizard.TransferData(TTransferDirection::Set);
      wizard.SendMessage(WM_COMMAND, static_cast<WPARAM>(TWizzard::FinishId), 0);
      focused = TWindow::GetFocus() ? TWindow::GetFocus()->GetId() : 0;
      return IDCANCEL;
    });
    if (c.message == 0) {
      EXPECT_EQ(result, IDOK) << (shown.empty() ? 0 : shown.back().id);
      EXPECT_EQ(head->Contents.Narrow(), c.contents);
      EXPECT_EQ(head->SecondVariable->DefaultValue.Narrow(), c.contents);
      continue;
    }
    EXPECT_NE(result, IDOK);
    EXPECT_EQ(ShownIds(), std::vector<int>{c.message});
    EXPECT_EQ(focused, c.focus);
    // Refused before anything changed.
    EXPECT_EQ(head->Contents.Narrow(), "12");
    EXPECT_EQ(head->Variable, nullptr);
  }
}

// Fixed contents the engine would print changed (Code 39 prints lower case as upper case) are
// refused where they are typed: the contents edit keeps to the type's characters.
TEST_F(BarcodeWizardTest, FixedContentsOutsideTheTypesCharactersAreRefused) {
  AddCharacterSets();
  auto b = Drawn(bc::TypeCode39);
  for (const char* text : {"abc-1", "ABC-1"}) {
    SCOPED_TRACE(text);
    shown.clear();
    const int result = Run(*b, false, [&](TWindow& w) {
      auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
      TBarcodeWizardXfer& x = wizard.Buffer();
      wizard.TransferData(TTransferDirection::Get);
      x.Text = TKadroContents(text);
      x.ObjectName = "Code";
      wizard.TransferData(TTransferDirection::Set);
      wizard.SendMessage(WM_COMMAND, static_cast<WPARAM>(TWizzard::FinishId), 0);
      return IDCANCEL;
    });
    if (std::string(text) == "ABC-1") {
      EXPECT_EQ(result, IDOK);
      EXPECT_EQ(b->Contents, TKadroContents("ABC-1"));
      continue;
    }
    EXPECT_NE(result, IDOK);
    EXPECT_EQ(ShownIds(), std::vector<int>{Msg::ValueNotValidVariable});
    EXPECT_TRUE(b->Contents.IsEmpty());
  }
}

TEST_F(BarcodeWizardTest, ADatabaseFieldIsShownWithTheChosenLength) {
  auto lookup = std::make_unique<TSeekOperator>(label.get(), 1);
  TSeekOperator* f = lookup.get();
  label->Functions.Add(std::move(lookup));
  for (const char* name : {"Article", "Batch"}) {
    auto* v = new TVar(label.get(), NextFreeVarID(label->Vars, 0));
    v->InputType = VarDatabaseOutput;
    v->LongName = name;
    label->Vars.Add(v);
    f->AddOutput(v);
    TKadroField field;
    field.Name = name;
    field.Length = 40;
    field.bSelected = true;
    field.Variable = v;
    f->Fields.Add(field);
  }
  auto b = Drawn(bc::TypeCode128);
  TBarcodeWizard::PresetSource() = 5;
  std::vector<std::string> offered;
  const int result = Run(*b, true, [&](TWindow& w) {
    auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
    EXPECT_EQ(wizard.GetCurrentPage(), TBarcodeWizard::DatabasePage);
    TBarcodeWizardXfer& x = wizard.Buffer();
    wizard.TransferData(TTransferDirection::Get);
    offered = x.Field.Strings;
    x.Field.Select(1);
    x.FieldLength = 12;
    x.ObjectName = "FromDatabase";
    wizard.TransferData(TTransferDirection::Set);
    return TWizzard::FinishId;
  });
  EXPECT_EQ(offered, (std::vector<std::string>{"Article", "Batch"}));
  ASSERT_EQ(result, IDOK) << (shown.empty() ? 0 : shown.back().id);
  TVar* batch = f->Fields[1].Variable;
  EXPECT_EQ(b->Variable, batch);
  EXPECT_EQ(batch->Length, 12);
  EXPECT_EQ(batch->UseCount, 1);
  // A field's variable keeps its own name: it belongs to the lookup.
  EXPECT_EQ(batch->LongName, "Batch");
  b->Variable = nullptr;
}

// The length follows the field the list shows: choosing another field proposes that one's, and
// when the database set-up (even cancelled) fills the list again, the remembered field comes
// back with its own length - its variable's when it is bound to one, else its width.
TEST_F(BarcodeWizardTest, TheDatabaseLengthFollowsTheFieldShownAfterTheSetUp) {
  const struct {
    int boundLength;  // 0: the first field has no variable
    int expected;
  } cases[] = {{0, 8}, {12, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.boundLength);
    label->Functions.Flush();
    auto lookup = std::make_unique<TSeekOperator>(label.get(), 1);
    TSeekOperator* f = lookup.get();
    label->Functions.Add(std::move(lookup));
    for (const auto& [name, width] : {std::pair{"Code", 8}, std::pair{"Name", 30}}) {
      TKadroField field;
      field.Name = name;
      field.Length = width;
      field.bSelected = true;
      if (c.boundLength > 0 && std::string(name) == "Code") {
        auto* v = new TVar(label.get(), NextFreeVarID(label->Vars, 0));
        v->InputType = VarDatabaseOutput;
        v->LongName = name;
        v->Length = c.boundLength;
        label->Vars.Add(v);
        f->AddOutput(v);
        field.Variable = v;
      }
      f->Fields.Add(field);
    }
    auto b = Drawn(bc::TypeCode128);
    TBarcodeWizard::PresetSource() = 5;
    std::vector<double> lengths;
    std::string shownAfter;
    std::unique_ptr<TModule> language = TModule::LoadLanguageModule("RESENG.DLL");
    Run(*b, true, [&](TWindow& w) {
      auto* wizard = dynamic_cast<TBarcodeWizard*>(&w);
      if (wizard == nullptr) return IDCANCEL;  // the database set-up is cancelled
      auto* fields = dynamic_cast<TComboBox*>(wizard->ChildWithId(textwiz::FieldId));
      auto* length = dynamic_cast<TExNumEdit*>(wizard->ChildWithId(textwiz::FieldLengthId));
      lengths.push_back(length->GetValue());
      fields->Pick(fields->FindExactString("Name"));
      lengths.push_back(length->GetValue());
      dynamic_cast<TButton*>(wizard->ChildWithId(textwiz::DatabaseButtonId))->Click();
      shownAfter = fields->GetString(fields->GetSelIndex());
      lengths.push_back(length->GetValue());
      return IDCANCEL;
    }, false, language.get());
    EXPECT_EQ(lengths, (std::vector<double>{double(c.expected), 30, double(c.expected)}));
    EXPECT_EQ(shownAfter, "Code");
  }
}

// A database field another text shows already: the barcode's finish gives the field's variable
// its prefix, and the text shows the new value as the barcode does.
TEST_F(BarcodeWizardTest, AnotherObjectShowingTheFieldTakesItsNewValue) {
  auto lookup = std::make_unique<TSeekOperator>(label.get(), 1);
  TSeekOperator* f = lookup.get();
  label->Functions.Add(std::move(lookup));
  auto* batch = new TVar(label.get(), NextFreeVarID(label->Vars, 0));
  batch->InputType = VarDatabaseOutput;
  batch->LongName = "Batch";
  batch->Value = TKadroContents("L42");
  label->Vars.Add(batch);
  f->AddOutput(batch);
  TKadroField field;
  field.Name = "Batch";
  field.Length = 10;
  field.bSelected = true;
  field.Variable = batch;
  f->Fields.Add(field);
  TText* text = Place(new TText(label.get(), label->NewObjectId(), 100, 100));
  text->Name = "Shown";
  text->LinkVariable(batch, false);
  text->SetContents(TKadroContents("L42"), -1, -1);
  auto b = Drawn(bc::TypeCode128);
  TBarcodeWizard::PresetSource() = 5;
  const int result = Run(*b, true, [&](TWindow& w) {
    auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
    TBarcodeWizardXfer& x = wizard.Buffer();
    wizard.TransferData(TTransferDirection::Get);
    x.Field.Select(0);
    x.Prefix = TKadroContents("B-");
    x.ObjectName = "FromDatabase";
    wizard.TransferData(TTransferDirection::Set);
    return TWizzard::FinishId;
  });
  ASSERT_EQ(result, IDOK) << (shown.empty() ? 0 : shown.back().id);
  // Without a record read the field shows its placeholder, behind the new prefix.
  EXPECT_EQ(b->Contents.Narrow().rfind("B-", 0), 0u) << b->Contents.Narrow();
  EXPECT_EQ(text->Contents.Narrow(), b->Contents.Narrow());
  b->Variable = nullptr;
}

// Properties on the selected barcode: its wizard takes the fixed contents "PLAIN" and finishes.
void GiveFixedContentsThroughProperties(TLabel& label) {
  SetDialogResponder([](TWindow& w) {
    if (auto* wizard = dynamic_cast<TBarcodeWizard*>(&w)) {
      wizard->FixedRadio()->Click();
      wizard->ContentsEdit()->SetContents(TKadroContents("PLAIN"));
      wizard->SendMessage(WM_COMMAND, static_cast<WPARAM>(TWizzard::FinishId), 0);
    }
    return IDCANCEL;
  });
  label.EditObjectProperties(POINT{0, 0}, true, false);
  SetDialogResponder(nullptr);
}

// The properties command replaces a counter by fixed contents as one undo step: Undo brings the
// barcode back with its counter, which the label still holds.
TEST_F(BarcodeWizardTest, UndoOfAReplacedSourceBringsTheCounterBack) {
  InstallBarcodeWizardHook();
  auto owned = Drawn(bc::TypeCode128);
  TBarcode* b = owned.get();
  TBarcodeWizard::PresetSource() = 2;
  ASSERT_EQ(Run(*b, true, [&](TWindow& w) {
              auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
              wizard.ObjectNameEdit()->SetText("Counter");
              return TWizzard::FinishId;
            }),
            IDOK)
      << (shown.empty() ? 0 : shown.back().id);
  label->AddObject(std::move(owned), false);
  ASSERT_NE(b->Variable, nullptr);
  const int counterId = b->Variable->ID;
  b->SetSelected(true);
  GiveFixedContentsThroughProperties(*label);
  ASSERT_EQ(label->GetObjects().Size(), 1u);
  TObject* now = *label->GetObjects().begin();
  EXPECT_EQ(now->Variable, nullptr);
  // The label keeps the barcode's hidden fixed value only, under a number of its own.
  ASSERT_NE(now->SecondVariable, nullptr);
  EXPECT_EQ(label->Vars.Size(), 1u);
  EXPECT_NE(now->SecondVariable->ID, counterId);
  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
  ASSERT_EQ(label->GetObjects().Size(), 1u);
  TObject* back = *label->GetObjects().begin();
  auto* counter = dynamic_cast<TPromptVar*>(back->Variable);
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->ID, counterId);
  EXPECT_NE(counter->VarIncrement.IncrementType, 0);
  EXPECT_NE(std::find(label->Vars.begin(), label->Vars.end(), back->Variable), label->Vars.end());
  SetLabelEditorHooks({});
}

// A barcode and a text showing one counter share its name, as a label read from a file names
// them: the barcode finishes under it, while a name an unrelated object bears (in any case) is
// refused. The refused cases run first, since a finish gives the barcode a counter of its own.
TEST_F(BarcodeWizardTest, ANameSharedThroughTheShownVariableIsNoOtherObjectsName) {
  auto owned = Drawn(bc::TypeCode128);
  TBarcode* b = owned.get();
  TBarcodeWizard::PresetSource() = 2;
  ASSERT_EQ(Run(*b, true, [&](TWindow& w) {
              dynamic_cast<TBarcodeWizard&>(w).ObjectNameEdit()->SetText("Parcel");
              return TWizzard::FinishId;
            }),
            IDOK)
      << (shown.empty() ? 0 : shown.back().id);
  label->AddObject(std::move(owned), false);
  ASSERT_NE(b->Variable, nullptr);
  TText* sharing = Place(new TText(label.get(), label->NewObjectId(), 100, 100));
  sharing->Name = "Parcel";
  sharing->LinkVariable(b->Variable, false);
  TText* unrelated = Place(new TText(label.get(), label->NewObjectId(), 100, 900));
  unrelated->Name = "Other";
  unrelated->SetContents(TKadroContents("x"), -1, -1);
  struct Case {
    const char* name;  // typed over the object's name; null leaves it as it is
    int answer, message;
  };
  const Case cases[] = {{"Other", IDCANCEL, 1291}, {"oTHER", IDCANCEL, 1291}, {nullptr, IDOK, 0}, {"PARCEL", IDOK, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(unchanged)");
    // Each finish starts from a barcode that shows the text's counter.
    if (b->Variable != sharing->Variable) {
      --b->Variable->UseCount;
      b->Variable = nullptr;
      ASSERT_TRUE(b->LinkVariable(sharing->Variable, false));
    }
    shown.clear();
    const int answer = Run(*b, false, [&](TWindow& w) {
      auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
      if (c.name != nullptr) wizard.ObjectNameEdit()->SetText(c.name);
      wizard.SendMessage(WM_COMMAND, static_cast<WPARAM>(TWizzard::FinishId), 0);
      return IDCANCEL;
    });
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(shown.empty() ? 0 : shown.front().id, c.message);
    EXPECT_EQ(b->Name, c.answer == IDOK && c.name ? c.name : "Parcel");
    b->Name = "Parcel";
  }
}

// A linked barcode given fixed contents: its concatenation leaves the label with its output, and
// Undo brings both back, the concatenation still fed by the text.
TEST_F(BarcodeWizardTest, UndoOfAReplacedJoinBringsTheConcatenationBack) {
  InstallBarcodeWizardHook();
  TText* part = Place(new TText(label.get(), label->NewObjectId(), 100, 100));
  part->Name = "Pallet";
  part->SetContents(TKadroContents("AB"), -1, -1);
  auto owned = Drawn(bc::TypeCode128);
  TBarcode* b = owned.get();
  TBarcodeWizard::PresetSource() = 6;
  ASSERT_EQ(Run(*b, true, [&](TWindow& w) {
              auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
              wizard.LinkableList()->Pick(wizard.LinkableList()->FindExactString("Pallet"));
              wizard.AddLinkClicked();
              wizard.ObjectNameEdit()->SetText("Joined");
              return TWizzard::FinishId;
            }),
            IDOK)
      << (shown.empty() ? 0 : shown.back().id);
  label->AddObject(std::move(owned), false);
  ASSERT_EQ(label->Functions.Size(), 1u);
  const int outputId = b->Variable->ID;
  part->SetSelected(false);
  b->SetSelected(true);
  GiveFixedContentsThroughProperties(*label);
  EXPECT_EQ(label->Functions.Size(), 0u);
  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
  TObject* back = nullptr;
  for (TObject* o : label->GetObjects())
    if (o->Kind == KindBarcode) back = o;
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->Variable, nullptr);
  EXPECT_EQ(back->Variable->ID, outputId);
  ASSERT_EQ(label->Functions.Size(), 1u);
  auto* conc = dynamic_cast<TConcOperator*>(label->Functions[0]);
  ASSERT_NE(conc, nullptr);
  EXPECT_TRUE(conc->HasOutput(outputId));
  EXPECT_TRUE(conc->HasInput(part->SecondVariable->ID));
  SetLabelEditorHooks({});
}

// A GS1-128 barcode changed to another type through the properties command loses its readable
// text; one Undo brings back the barcode and its text together, Redo takes both changes again.
TEST_F(BarcodeWizardTest, UndoOfATypeChangeBringsTheReadableTextBack) {
  InstallBarcodeWizardHook();
  TBarcode* b = Gs1Barcode();
  const auto readableText = [&]() -> TText* {
    for (TObject* o : label->GetObjects())
      if (auto* t = dynamic_cast<TText*>(o)) return t;
    return nullptr;
  };
  ASSERT_NE(readableText(), nullptr);
  const size_t objects = label->GetObjects().Size();
  for (TObject* o : label->GetObjects()) o->SetSelected(o == b);
  const bc::BarcodeType* plain = bc::FindType(bc::TypeCode128);
  SetDialogResponder([&](TWindow& w) {
    if (auto* define = dynamic_cast<TBarcodeDefineDialog*>(&w)) {
      define->TypeList()->Pick(define->TypeList()->FindExactString(plain->name));
      return IDOK;
    }
    if (auto* wizard = dynamic_cast<TBarcodeWizard*>(&w)) {
      wizard->DefineBarcode();
      wizard->ContentsEdit()->SetContents(TKadroContents("PLAIN"));
      wizard->SendMessage(WM_COMMAND, static_cast<WPARAM>(TWizzard::FinishId), 0);
    }
    return IDCANCEL;
  });
  label->EditObjectProperties(POINT{0, 0}, true, false);
  SetDialogResponder(nullptr);
  ASSERT_EQ(readableText(), nullptr) << b->Description.Type << " " << (shown.empty() ? 0 : shown.back().id) << " "
                                     << label->Selection.Size();
  ASSERT_EQ(label->GetObjects().Size(), objects - 1);

  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
  EXPECT_EQ(label->GetObjects().Size(), objects);
  TBarcode* back = nullptr;
  for (TObject* o : label->GetObjects())
    if (auto* bar = dynamic_cast<TBarcode*>(o)) back = bar;
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Description.Type, bc::TypeGs1_128);
  // The status line names a warning with its reason, never an empty one.
  std::string status;
  back->GetStatusText(status);
  EXPECT_FALSE(status.size() >= 2 && status.compare(status.size() - 2, 2, ": ") == 0) << status;
  TText* text = readableText();
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(label->Functions.Size(), 1u);
  auto* ean = dynamic_cast<TEan128Operator*>(label->Functions[0]);
  ASSERT_NE(ean, nullptr);
  EXPECT_EQ(text->Variable, ean->TextOutput);

  ASSERT_TRUE(label->Redo(nullptr));
  EXPECT_EQ(readableText(), nullptr);
  EXPECT_EQ(label->GetObjects().Size(), objects - 1);
  SetLabelEditorHooks({});
}

TEST_F(BarcodeWizardTest, LeavingAnEditOfTheCounterOrClockRefreshesItsPreview) {
  auto b = Drawn(bc::TypeCode128);
  TBarcodeWizard::PresetSource() = 2;
  std::string before, after;
  Run(*b, true, [&](TWindow& w) {
    auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
    auto* step = dynamic_cast<TExNumEdit*>(wizard.ChildWithId(textwiz::StepId));
    auto* preview = dynamic_cast<TEdit*>(wizard.ChildWithId(textwiz::CounterPreviewId));
    before = preview->GetText();
    step->SetFocus();
    step->SetText("5");
    wizard.StartValueEdit()->SetFocus();  // the step edit is left
    after = preview->GetText();
    // Ticking the limit before its value is typed leaves nothing to preview; unticking it
    // brings the values back.
    auto* limit = dynamic_cast<TCheckBox*>(wizard.ChildWithId(textwiz::RollOverId));
    limit->Click();
    EXPECT_EQ(preview->GetText(), "");
    EXPECT_EQ(dynamic_cast<TEdit*>(wizard.ChildWithId(textwiz::CounterPreview2Id))->GetText(), "");
    limit->Click();
    EXPECT_EQ(preview->GetText(), after);
    return IDCANCEL;
  });
  EXPECT_NE(before, after);
  EXPECT_EQ(after.substr(0, after.find(',')).back(), '1');
  const std::string second = after.substr(after.find(", ") + 2);
  EXPECT_EQ(second.substr(0, second.find(',')).back(), '6') << after;

  // The clock preview follows the picture chosen.
  auto dated = Drawn(bc::TypeCode128);
  dated->Description.FormatID = 0;
  TBarcodeWizard::PresetSource() = 3;
  std::string sample, picture;
  Run(*dated, true, [&](TWindow& w) {
    auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
    TExactComboBox* pictures = wizard.ClockPictureList();
    const int at = pictures->FindExactString("DD.MM.YYYY");
    EXPECT_GE(at, 0);
    if (at < 0) return IDCANCEL;
    pictures->Pick(at);
    picture = pictures->GetString(at);
    sample = dynamic_cast<TEdit*>(wizard.ChildWithId(textwiz::ClockSampleId))->GetText();
    return IDCANCEL;
  });
  // Today in the picture: two digits, a dot, two digits, a dot, four digits.
  ASSERT_EQ(sample.size(), picture.size()) << sample;
  EXPECT_EQ(sample[2], '.');
  EXPECT_EQ(sample[5], '.');
}

// Each visit of the RFID page shows whether the label fixes the tag type, and keeps the text
// typed there on an earlier visit.
TEST_F(BarcodeWizardTest, TheRfidPageFollowsTheLabelsTagOnEveryVisit) {
  Bind("kadro-tl300r.model");
  auto b = Drawn(bc::TypeCode128);
  b->Description.FormatID = 0;
  TBarcodeWizard::PresetSource() = 7;
  std::vector<bool> enabled;
  std::vector<std::string> texts;
  Run(*b, true, [&](TWindow& w) {
    auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
    TWindow* types = wizard.ChildWithId(textwiz::TagTypeId);
    EXPECT_EQ(wizard.GetCurrentPage(), TBarcodeWizard::RfidPage);
    wizard.RfidTextEdit()->SetText("30140000");
    for (bool fixedTag : {true, false}) {
      wizard.PrevClicked();
      label->RfidUseTag = fixedTag;
      for (int i = 0; i < 3 && wizard.GetCurrentPage() != TBarcodeWizard::RfidPage; ++i) wizard.NextClicked();
      EXPECT_EQ(wizard.GetCurrentPage(), TBarcodeWizard::RfidPage);
      enabled.push_back(types->IsWindowEnabled());
      texts.push_back(wizard.RfidTextEdit()->GetText());
    }
    return IDCANCEL;
  });
  EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
  EXPECT_EQ(texts, (std::vector<std::string>{"30140000", "30140000"}));
  label->RfidUseTag = false;
}

TEST_F(BarcodeWizardTest, AnRfidIdentifierBindsTheBarcodeToTheLabelsTag) {
  Bind("kadro-tl300r.model");
  // Being edited, the barcode is outside the label's list (as the tool and the properties keep it).
  auto owned = Drawn(bc::TypeCode128);
  owned->Description.FormatID = 0;
  TBarcode* b = owned.get();
  TBarcodeWizard::PresetSource() = 7;
  // The page offers the tag's user data field, filled with placeholders as far as it holds;
  // without a text the finish is refused and the label stays as it was.
  const std::string before = Snapshot();
  EXPECT_NE(Run(*b, true, [&](TWindow& w) {
              auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
              EXPECT_EQ(wizard.GetCurrentPage(), TBarcodeWizard::RfidPage);
              EXPECT_EQ(wizard.RfidTextEdit()->GetText(), std::string(28 * 4, '?'));
              wizard.RfidTextEdit()->SetText("");
              wizard.ObjectNameEdit()->SetText("Tagged");
              return TWizzard::FinishId;
            }),
            IDOK);
  EXPECT_EQ(ShownIds(), std::vector<int>{9114});
  EXPECT_EQ(Snapshot(), before);

  shown.clear();
  ASSERT_EQ(Run(*b, true, [&](TWindow& w) {
              auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
              auto* types = dynamic_cast<TComboBox*>(wizard.ChildWithId(textwiz::TagTypeId));
              types->Pick(types->FindExactString("UHF EPC Class 1 Gen 2"));
              wizard.RfidTextEdit()->SetText("30140000");
              wizard.ObjectNameEdit()->SetText("Tagged");
              return TWizzard::FinishId;
            }),
            IDOK)
      << (shown.empty() ? 0 : shown.back().id);
  EXPECT_EQ(b->RfidRole, 450);
  EXPECT_EQ(b->Variable, nullptr);
  EXPECT_EQ(b->Contents.Narrow(), "30140000");
  EXPECT_EQ(label->GetRFIDTag().GetTagType(), 101);
  EXPECT_TRUE(label->RfidUseTag);

  // Opened again it starts on the RFID page, and fixed data frees it.
  int page = -1;
  ASSERT_EQ(Run(*b, false, [&](TWindow& w) {
              auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
              page = wizard.GetCurrentPage();
              wizard.FixedRadio()->Click();
              wizard.ContentsEdit()->SetContents(TKadroContents("PLAIN"));
              return TWizzard::FinishId;
            }),
            IDOK)
      << (shown.empty() ? 0 : shown.back().id);
  EXPECT_EQ(page, TBarcodeWizard::RfidPage);
  EXPECT_EQ(b->RfidRole, 100);
  EXPECT_EQ(b->Contents.Narrow(), "PLAIN");
}

// A tag whose memory is one area has one unique id: the barcode's text becomes the label's (which
// the label file keeps), and every other object bound to that id shows it.
TEST_F(BarcodeWizardTest, TheUniqueIdOfAOneAreaTagBecomesTheLabelsAndTheirsWhoShowIt) {
  Bind("kadro-tl300r.model");
  constexpr int kOneAreaTag = 201, kUniqueId = 1;
  label->GetRFIDTag().SetTagType(kOneAreaTag, false);
  // An object already showing the id, with the text it had.
  auto first = Drawn(bc::TypeCode128);
  first->Description.FormatID = 0;
  first->RfidRole = 450;
  first->RfidSubType = first->RfidFieldType = kUniqueId;
  first->Contents = TKadroContents("OLD");
  first->Name = "Shown";
  TBarcode* shownBefore = static_cast<TBarcode*>(label->AddObject(std::move(first), false));
  auto owned = Drawn(bc::TypeCode128);
  owned->Description.FormatID = 0;
  TBarcode* b = owned.get();
  TBarcodeWizard::PresetSource() = 7;
  ASSERT_EQ(Run(*b, true, [&](TWindow& w) {
              auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
              auto* types = dynamic_cast<TComboBox*>(wizard.ChildWithId(textwiz::TagTypeId));
              types->Pick(types->FindExactString("HF ISO 15693"));
              auto* subtypes = dynamic_cast<TComboBox*>(wizard.ChildWithId(textwiz::TagSubtypeId));
              for (int i = 0; i < subtypes->GetCount(); ++i)
                if (subtypes->GetItemData(i) == kUniqueId) subtypes->Pick(i);
              wizard.RfidTextEdit()->SetText("E0040100");
              wizard.ObjectNameEdit()->SetText("Tagged");
              return TWizzard::FinishId;
            }),
            IDOK)
      << (shown.empty() ? 0 : shown.back().id);
  EXPECT_EQ(b->RfidRole, 450);
  EXPECT_EQ(b->RfidSubType, kUniqueId);
  EXPECT_EQ(label->GetRFIDTag().GetTagType(), kOneAreaTag);
  EXPECT_TRUE(label->RfidHasUniqueRF);
  EXPECT_EQ(label->RfidData.Narrow(), "E0040100");
  EXPECT_EQ(shownBefore->Contents.Narrow(), "E0040100");
}

// Reopening a barcode written to the tag shows its own text on the RFID page, not the
// placeholder of an empty field, and finishing without touching it keeps the text.
TEST_F(BarcodeWizardTest, ReopeningAnRfidBarcodeKeepsItsText) {
  Bind("kadro-tl300r.model");
  constexpr int kUniqueId = 1;
  auto owned = Drawn(bc::TypeCode128);
  owned->Description.FormatID = 0;
  TBarcode* b = owned.get();
  TBarcodeWizard::PresetSource() = 7;
  ASSERT_EQ(Run(*b, true, [&](TWindow& w) {
              auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
              auto* subtypes = dynamic_cast<TComboBox*>(wizard.ChildWithId(textwiz::TagSubtypeId));
              for (int i = 0; i < subtypes->GetCount(); ++i)
                if (subtypes->GetItemData(i) == kUniqueId) subtypes->Pick(i);
              wizard.RfidTextEdit()->SetText("HELLO");
              wizard.ObjectNameEdit()->SetText("Tagged");
              return TWizzard::FinishId;
            }),
            IDOK)
      << (shown.empty() ? 0 : shown.back().id);
  ASSERT_EQ(b->RfidRole, 450);
  const std::string written = b->Contents.Narrow();
  ASSERT_NE(written.find("HELLO"), std::string::npos) << written;
  label->AddObject(std::move(owned), false);
  std::string reopened;
  ASSERT_EQ(Run(*b, false, [&](TWindow& w) {
              auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
              EXPECT_EQ(wizard.GetCurrentPage(), TBarcodeWizard::RfidPage);
              reopened = wizard.RfidTextEdit()->GetText();
              return TWizzard::FinishId;
            }),
            IDOK)
      << (shown.empty() ? 0 : shown.back().id);
  EXPECT_EQ(reopened, written);
  EXPECT_EQ(b->Contents.Narrow(), written);
  EXPECT_TRUE(shown.empty()) << shown.front().id;
}

// The tag-settings button runs the view's tag dialog on the wizard's copy of the printer
// settings: the label keeps its own while the wizard runs, and the finish takes the copy.
TEST_F(BarcodeWizardTest, TheTagSettingsAreEditedThroughTheViewAndTakenAtTheFinish) {
  Bind("kadro-tl300r.model");
  TCommonDocData::SetPendingLabel(label.get());
  auto doc = std::make_unique<kadroDocument>();
  ASSERT_EQ(doc->GetLabel(), label.get());
  auto view = std::make_unique<kadroView>(*doc, nullptr);
  view->Create();
  label->View = view.get();
  auto owned = Drawn(bc::TypeCode128);
  owned->Description.FormatID = 0;
  TBarcodeWizard::PresetSource() = 7;
  const int32_t kept = label->GetRFIDTag().PrinterSettings.AntennaOffset;
  int dialogs = 0, modeSeen = -1;
  int32_t meanwhile = -1;
  const int result = Run(*owned, true, [&](TWindow& w) {
    if (auto* wizard = dynamic_cast<TBarcodeWizard*>(&w)) {
      wizard->RfidTextEdit()->SetText("30140000");
      wizard->ObjectNameEdit()->SetText("Tagged");
      dynamic_cast<TButton*>(wizard->ChildWithId(textwiz::RfidSettingsId))->Click();
      meanwhile = label->GetRFIDTag().PrinterSettings.AntennaOffset;
      return static_cast<int>(TWizzard::FinishId);
    }
    auto* dialog = dynamic_cast<kadro::platform::TRFIDDialogWindow*>(&w);
    if (dialog == nullptr) return IDCANCEL;
    ++dialogs;
    modeSeen = dialog->GetMode();
    dialog->SetValue("RFIDData", "nAntenna", std::to_string(kept + 7));
    return IDOK;
  });
  EXPECT_EQ(result, IDOK) << (shown.empty() ? 0 : shown.back().id);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(modeSeen, 1);
  EXPECT_EQ(meanwhile, kept);
  EXPECT_EQ(label->GetRFIDTag().PrinterSettings.AntennaOffset, kept + 7);
  label->View = nullptr;
  view.reset();
  doc->DetachLabel();
  doc.reset();
}

TEST_F(BarcodeWizardTest, AGs1BarcodeGetsItsFunctionAndReadableText) {
  Ai(10, "10", "Batch", 20, 0);
  auto drawn = Drawn(bc::TypeGs1_128);
  // Cancel in the GS1-128 wizard closes the barcode wizard too.
  EXPECT_EQ(Run(*drawn, true, [&](TWindow& w) {
              if (auto* gs1 = dynamic_cast<TEanWizzard*>(&w)) {
                gs1->CancelPressed();
                return IDCANCEL;
              }
              dynamic_cast<TBarcodeWizard&>(w).NextClicked();
              return IDCANCEL;
            }),
            2);
  EXPECT_TRUE(label->Functions.Empty());

  const size_t objectsBefore = label->GetObjects().Size();
  TBarcode* b = Gs1Barcode();
  ASSERT_EQ(label->Functions.Size(), 1u);
  auto* ean = dynamic_cast<TEan128Operator*>(label->Functions[0]);
  ASSERT_NE(ean, nullptr);
  EXPECT_EQ(std::string(ean->Name), "Ean " + std::to_string(ean->ID));
  EXPECT_EQ(b->Variable, ean->DataOutput);
  ASSERT_EQ(ean->Entries.size(), 1u);
  EXPECT_EQ(ean->Entries[0].AppID, 10);
  // The readable text shows the function's text output.
  ASSERT_EQ(label->GetObjects().Size(), objectsBefore + 2);
  TText* text = nullptr;
  for (TObject* o : label->GetObjects())
    if (auto* t = dynamic_cast<TText*>(o)) text = t;
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Variable, ean->TextOutput);

  // A change to another type takes the function, its outputs and the text away.
  const size_t varsWithFunction = label->Vars.Size();
  ASSERT_EQ(ChangeType(*b, bc::TypeCode128, "PLAIN"), IDOK) << (shown.empty() ? 0 : shown.back().id);
  EXPECT_TRUE(label->Functions.Empty());
  EXPECT_EQ(b->Variable, nullptr);
  EXPECT_EQ(b->Contents.Narrow(), "PLAIN");
  EXPECT_EQ(label->GetObjects().Size(), objectsBefore + 1);
  // Without the text, the engine's own line is back.
  EXPECT_EQ(b->Description.TextPosition, bc::FindType(bc::TypeCode128)->textPosition);
  EXPECT_NE(b->Description.TextPosition, BarTextNone);
  // The batch input and both outputs left; the fixed value of the barcode came.
  EXPECT_EQ(label->Vars.Size(), varsWithFunction - 3 + 1);
}

// A GS1-128 whose readable line prints as a text object of its own ("As a text object") has its
// readable text: the wizard adds no second one, which would print the line twice.
TEST_F(BarcodeWizardTest, AGs1BarcodeWhoseLineIsATextObjectGetsNoSecondReadableText) {
  const size_t objectsBefore = label->GetObjects().Size();
  TBarcode* b = Gs1Barcode(bc::TypeGs1_128, 10, "LOT1", true);
  ASSERT_EQ(label->Functions.Size(), 1u);
  EXPECT_EQ(b->Variable, dynamic_cast<TEan128Operator*>(label->Functions[0])->DataOutput);
  EXPECT_EQ(label->GetObjects().Size(), objectsBefore + 1) << "the barcode alone";
}

TEST_F(BarcodeWizardTest, AFinishedGs1BarcodeReadsBackWithItsIdentifier) {
  Bind("kadro-tl203.model");
  TBarcode* b = Gs1Barcode();
  ASSERT_FALSE(b->Contents.IsEmpty());
  // The readable text is as tall as the engine's own line (printer dots at 720 dots per inch).
  for (TObject* o : label->GetObjects())
    if (auto* t = dynamic_cast<TText*>(o)) {
      TBarcodeData withLine = b->Description;
      withLine.TextPosition = BarTextBelow;
      TAxisData ax(true), ay(false);
      SIZE size{};
      const std::u16string value = TKadroContents("12345").Wide();
      TBarcodeData plain = withLine;
      plain.Type = bc::TypeCode128;
      ASSERT_EQ(label->BarServer->ProcessBarcode(label->PrinterScale, plain, value.data(), 5, ax, ay, size), 0);
      ASSERT_GT(plain.TextSizeY, 0);
      EXPECT_EQ(t->PtSizeY, plain.TextSizeY * 720 / label->GetResY());
      // Its characters keep the face's own proportions, in the face of the engine's line (a
      // width equal to the height made the text twice as wide as that line).
      EXPECT_EQ(plain.TextSizeX, 0);
      EXPECT_EQ(t->PtSizeX, 0);
      EXPECT_EQ(std::string(t->Font.lfFaceName), b->Description.TextFont.Face);
      EXPECT_LE(t->Width(), b->Width());
    }
  // The text object is the readable line: the engine draws none of its own under the bars.
  EXPECT_EQ(b->Description.TextPosition, BarTextNone);
  TXY scale;
  InitDeviceScale(scale, 300, 300);
  const RECT r = ToDeviceRect(scale, b->Rect);
  TBarRasterCanvas canvas(r.right - r.left + 80, r.bottom - r.top + 80);
  // The function's data starts with the FNC1 code of code page 1252, as the barcode reads it.
  const std::string data = b->Contents.Narrow();
  ASSERT_EQ(data.front(), '\xBC');
  const std::u16string text = bc::Fnc1 + TKadroContents(data.substr(1)).Wide();
  // Painted as a print run paints it: the value itself, not a stand-in for one.
  TBarcodeData printed = b->Description;
  printed.PrinterValue = false;
  TAxisData ax(true), ay(false);
  SIZE size{};
  ASSERT_EQ(label->BarServer->ProcessBarcode(scale, printed, text.data(), static_cast<int>(text.size()), ax, ay, size), 0);
  label->BarServer->PaintBarcode(scale, canvas, b->Rect, POINT{r.left - 40, r.top - 40}, printed, text.data(),
                                 static_cast<int>(text.size()));
  const auto found = kadro::test::ReadWithZbar(canvas);
  ASSERT_FALSE(found.empty());
  // The reader gives the element string: identifier 10, then the batch.
  EXPECT_NE(found.front().find("10LOT1"), std::string::npos) << found.front();
  EXPECT_EQ(found.front().rfind("CODE-128:", 0), 0u) << found.front();
}

TEST_F(BarcodeWizardTest, EveryFnc1OfATwoIdentifierGs1BarcodeReachesTheEngine) {
  Ai(10, "10", "Batch", 20, 0);
  Ai(21, "21", "Serial", 20, 0);
  auto owned = Drawn(bc::TypeGs1_128);
  TBarcode* b = owned.get();
  label->AddObject(std::move(owned), false);
  const int result = Run(*b, true, [&](TWindow& w) {
    if (auto* gs1 = dynamic_cast<TEanWizzard*>(&w)) {
      const std::pair<int, const char*> rows[] = {{10, "LOT1"}, {21, "SER9"}};
      for (const auto& [ai, value] : rows) {
        // Add moves on to the identifiers by itself.
        if (gs1->GetCurrentPage() == TEanWizzard::RowsPage)
          static_cast<TButton*>(gs1->ChildWithId(TEanWizzard::AddId))->Click();
        EnterFixedRow(*gs1, ai, value);
      }
      gs1->FinishClicked();
      return IDCANCEL;
    }
    auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
    wizard.ObjectNameEdit()->SetText("Two");
    wizard.NextClicked();
    return IDCANCEL;
  });
  ASSERT_EQ(result, IDOK) << (shown.empty() ? 0 : shown.back().id);
  EXPECT_TRUE(shown.empty());
  auto* ean = dynamic_cast<TEan128Operator*>(label->Functions[0]);
  ASSERT_NE(ean, nullptr);
  ASSERT_EQ(ean->Entries.size(), 2u);
  // The batch is of varying length: an FNC1 ends it before the serial.
  EXPECT_EQ(b->Contents.Narrow(), "\xBC" "10LOT1\xBC" "21SER9");
}

TEST_F(BarcodeWizardTest, AGs1EntryFedByAnotherVariableKeepsItsSource) {
  TBarcode* b = Gs1Barcode();
  auto* ean = dynamic_cast<TEan128Operator*>(label->Functions[0]);
  ASSERT_NE(ean, nullptr);
  // The batch comes from a value another text shows, as a label file may carry it.
  auto* shared = new TPromptVar(label.get(), NextFreeVarID(label->Vars, 0));
  shared->LongName = "Lot";
  shared->Length = 10;
  shared->DefaultType = 2;  // a fixed value
  shared->DefaultValue = TKadroContents("LOT9");
  shared->Value = TKadroContents("LOT9");
  label->Vars.Add(shared);
  TText* text = Place(new TText(label.get(), label->NewObjectId(), 100, 100));
  text->Variable = shared;
  ++shared->UseCount;
  TVar* own = ean->InVars[0];
  ean->RemoveInput(own);
  label->Vars.Remove(own, true);
  ean->AddInput(shared);
  ean->Entries[0].VariableID = shared->ID;

  ASSERT_EQ(Run(*b, false, [&](TWindow& w) {
              if (dynamic_cast<TBarcodeWizard*>(&w) != nullptr) return static_cast<int>(TWizzard::FinishId);
              return static_cast<int>(IDCANCEL);
            }),
            IDOK)
      << (shown.empty() ? 0 : shown.back().id);
  TEan128Operator* now = nullptr;
  for (TOperator* f : label->Functions.All())
    if (auto* e = dynamic_cast<TEan128Operator*>(f)) now = e;
  ASSERT_NE(now, nullptr);
  ASSERT_EQ(now->Entries.size(), 1u);
  EXPECT_EQ(now->Entries[0].AppID, 10);
  EXPECT_EQ(now->Entries[0].VariableID, shared->ID);
  EXPECT_TRUE(now->HasInput(shared->ID));
  EXPECT_NE(std::find(label->Vars.begin(), label->Vars.end(), shared), label->Vars.end());
  EXPECT_EQ(text->Variable, shared);
  EXPECT_NE(b->Contents.Narrow().find("10LOT9"), std::string::npos) << b->Contents.Narrow();
}

// A Code 128 joined to the readable text of a GS1-128: finishing the GS1-128 again makes a new
// function, and the join reads its readable text, not the one that left with the old function.
TEST_F(BarcodeWizardTest, AJoinOnAGs1ReadableTextFollowsTheBarcodeFinishedAgain) {
  ReadableTextJoin r;
  ASSERT_NO_FATAL_FAILURE(JoinAGs1ReadableText("Linked", r));
  TBarcode* b = r.gs1;
  TVar* oldText = r.oldText;
  TConcOperator* join = r.join;
  TVar* joined = r.joined;

  ASSERT_EQ(Run(*b, false, [&](TWindow& w) {
              if (dynamic_cast<TBarcodeWizard*>(&w) != nullptr) return static_cast<int>(TWizzard::FinishId);
              return static_cast<int>(IDCANCEL);
            }),
            IDOK)
      << (shown.empty() ? 0 : shown.back().id);
  TEan128Operator* now = nullptr;
  for (TOperator* f : label->Functions.All())
    if (auto* e = dynamic_cast<TEan128Operator*>(f)) now = e;
  ASSERT_NE(now, nullptr);
  ASSERT_NE(now->TextOutput, oldText);
  EXPECT_FALSE(join->HasInput(oldText->ID));
  EXPECT_TRUE(join->HasInput(now->TextOutput->ID));
  // Every input of the join is a variable of the label, so a print finds them all.
  for (TVar* in : join->InVars) EXPECT_NE(std::find(label->Vars.begin(), label->Vars.end(), in), label->Vars.end());
  join->Evaluate();
  EXPECT_FALSE(joined->Value.IsEmpty());
  EXPECT_EQ(joined->Value.Narrow(), now->TextOutput->Value.Narrow());
  EXPECT_NE(joined->Value.Narrow().find("LOT1"), std::string::npos) << joined->Value.Narrow();
}

// The same join when the GS1-128 turns into a Code 128 of fixed data: the readable text goes with
// the function, and the join reads what the barcode shows now, so the linked barcode prints it.
TEST_F(BarcodeWizardTest, AJoinOnAGs1ReadableTextFollowsTheBarcodeTurnedIntoAnotherType) {
  ReadableTextJoin r;
  ASSERT_NO_FATAL_FAILURE(JoinAGs1ReadableText("LinkedHR", r));
  TBarcode* b = r.gs1;
  TVar* oldText = r.oldText;
  TConcOperator* join = r.join;
  TVar* joined = r.joined;

  ASSERT_EQ(ChangeType(*b, bc::TypeCode128, "ABC"), IDOK) << (shown.empty() ? 0 : shown.back().id);
  ASSERT_EQ(b->Description.Type, bc::TypeCode128);
  for (TOperator* f : label->Functions.All()) EXPECT_EQ(dynamic_cast<TEan128Operator*>(f), nullptr);
  TVar* now = b->Variable ? b->Variable : b->SecondVariable;
  ASSERT_NE(now, nullptr);
  EXPECT_FALSE(join->HasInput(oldText->ID));
  EXPECT_TRUE(join->HasInput(now->ID));
  for (TVar* in : join->InVars) EXPECT_NE(std::find(label->Vars.begin(), label->Vars.end(), in), label->Vars.end());
  join->Evaluate();
  EXPECT_EQ(joined->Value.Narrow(), "ABC");
}

TEST_F(BarcodeWizardTest, AFinishedGs1BarcodeIsStoredAndReadBackAsItWas) {
  Gs1Barcode();
  // The label's parts written, read into another label and written again: the same bytes.
  std::array<std::stringstream, TIO::kStreamCount> slots;
  TIO out;
  for (int n = 0; n < TIO::kStreamCount; ++n) {
    out.AttachOutStream(n, &slots[static_cast<size_t>(n)]);
    out.AttachInStream(n, &slots[static_cast<size_t>(n)]);
  }
  ASSERT_TRUE(label->Registry.WriteVariables(label->Vars, out, false));
  ASSERT_TRUE(label->Registry.WriteFunctions(label->Functions, out, false));
  ASSERT_TRUE(label->WriteObjects(label->GetObjects(), out, false));
  const std::string written = Snapshot(false);
  auto saved = std::move(label);
  label = std::make_unique<TLabel>(false);
  label->BarServer = std::make_unique<TLabelBarServer>(&engine);
  ASSERT_TRUE(label->Registry.ReadVariables(label->Vars, out, false));
  ASSERT_TRUE(label->Registry.ReadFunctions(label->Functions, out, false));
  ASSERT_TRUE(label->ReadObjects(label->GetObjects(), out, false));
  EXPECT_EQ(Snapshot(false), written);
  ASSERT_EQ(label->Functions.Size(), 1u);
  auto* ean = dynamic_cast<TEan128Operator*>(label->Functions[0]);
  ASSERT_NE(ean, nullptr);
  ASSERT_EQ(ean->Entries.size(), 1u);
  EXPECT_EQ(ean->Entries[0].AppID, 10);
  label = std::move(saved);
}

TEST_F(BarcodeWizardTest, TheEan14TypesCarryTheirOwnReadableLine) {
  for (const int32_t type : {bc::TypeEan14, bc::TypeGs1_128Unchecked}) {
    SCOPED_TRACE(type);
    const size_t objects = label->GetObjects().Size();
    // A GTIN, the one element these types take.
    TBarcode* b = Gs1Barcode(type, 1, "0950110153000");
    ASSERT_NE(b->Variable, nullptr);
    // Only the barcode joined the label: no readable text object.
    EXPECT_EQ(label->GetObjects().Size(), objects + 1);
  }
}

// An SSCC-18 barcode takes the serial shipping container code as the GS1-128 function composes
// it for identifier 00 (its check digit computed), so the wizard can finish one.
TEST_F(BarcodeWizardTest, AnSsccBarcodeFinishesWithItsComputedCheckDigit) {
  Ai(0, "00", "SSCC", 18, TAppID::FixedLength | TAppID::NumericOnly)->CheckDigit = true;
  TBarcode* b = Gs1Barcode(bc::TypeSscc18, 0, "10614141123456789");
  ASSERT_NE(b->Variable, nullptr);
  EXPECT_NE(b->Contents.Narrow().find("106141411234567897"), std::string::npos) << b->Contents.Narrow();
}

TEST_F(BarcodeWizardTest, ARefusedChangeOfAGs1BarcodeLeavesTheLabelAsItWas) {
  TBarcode* b = Gs1Barcode();
  const std::string before = Snapshot();
  ASSERT_GT(before.size(), 200u);
  shown.clear();
  // Letters for a numeric type: the digits-only type drops the old letters (1151) and refuses
  // the typed ones (32521), after the type was changed in the wizard.
  EXPECT_NE(ChangeType(*b, bc::TypeEan13, "LETTERS"), IDOK);
  EXPECT_EQ(ShownIds(), (std::vector<int>{1151, 32521}));
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(label->Functions.Size(), 1u);
}

}  // namespace

namespace {

// The wizard's own response table, row by row: the control, the notification and the handler.
TEST(BarcodeWizardTable, EveryRowNamesItsControlNotificationAndHandler) {
  using W = TBarcodeWizard;
  using namespace textwiz;
  const UINT kill = W::EditKillFocus, set = W::EditSetFocus, number = W::NumberChanged, left = W::ComboKillFocus;
  std::vector<std::tuple<UINT, UINT, std::string>> expected = {
      {CounterId, BN_CLICKED, "SourceClicked"},         {PromptedId, BN_CLICKED, "SourceClicked"},
      {DateId, BN_CLICKED, "SourceClicked"},            {TimeId, BN_CLICKED, "SourceClicked"},
      {LinkedId, BN_CLICKED, "SourceClicked"},          {RfidId, BN_CLICKED, "SourceClicked"},
      {ScriptId, BN_CLICKED, "SourceClicked"},          {DatabaseId, BN_CLICKED, "SourceClicked"},
      {VariableId, BN_CLICKED, "ContentsModeClicked"},  {FixedTextId, BN_CLICKED, "ContentsModeClicked"},
      {AskStartId, BN_CLICKED, "CounterLengthChanged"}, {StartValueId, kill, "CounterLengthChanged"},
      {CounterLengthId, kill, "CounterLengthChanged"},  {CounterLengthId, number, "CounterLengthChanged"},
      {UpId, BN_CLICKED, "UpdateCounterPreview"},       {DownId, BN_CLICKED, "UpdateCounterPreview"},
      {StepId, kill, "UpdateCounterPreview"},           {StepId, number, "UpdateCounterPreview"},
      {LabelsPerValueId, kill, "UpdateCounterPreview"}, {LabelsPerValueId, number, "UpdateCounterPreview"},
      {CounterPreviewId, set, "UpdateCounterPreview"},  {RollOverValueId, kill, "UpdateCounterPreview"},
      {RollOverId, BN_CLICKED, "CBLimitClicked"},       {ClockPictureId, CBN_SELCHANGE, "UpdateClockPreview"},
      {PrinterClockPictureId, CBN_SELCHANGE, "UpdateClockPreview"},
      {DaysId, kill, "UpdateClockPreview"},             {DaysId, number, "UpdateClockPreview"},
      {MonthsId, kill, "UpdateClockPreview"},           {MonthsId, number, "UpdateClockPreview"},
      {YearsId, kill, "UpdateClockPreview"},            {YearsId, number, "UpdateClockPreview"},
      {SecondsId, kill, "UpdateClockPreview"},          {SecondsId, number, "UpdateClockPreview"},
      {MinutesId, kill, "UpdateClockPreview"},          {MinutesId, number, "UpdateClockPreview"},
      {HoursId, kill, "UpdateClockPreview"},            {HoursId, number, "UpdateClockPreview"},
      {ClockSampleId, set, "UpdateClockPreview"},       {PrinterKeepsId, BN_CLICKED, "CBPrinterSideClicked"},
      {ClockPictureId, left, "FormatKillFocus"},        {PrinterClockPictureId, left, "FormatKillFocus"},
      {DatabaseButtonId, BN_CLICKED, "SelectDatabaseClicked"},
      {FieldId, CBN_SELCHANGE, "DatabaseFieldChanged"}, {FieldLengthId, kill, "FieldLengthChanged"},
      {FieldLengthId, number, "FieldLengthChanged"},    {LinksId, LBN_SELCHANGE, "UpdateLinkButtons"},
      {LinkableId, CBN_SELCHANGE, "UpdateAddLinkButton"}, {LinkAddId, BN_CLICKED, "AddLinkClicked"},
      {LinkRemoveId, BN_CLICKED, "RemoveLinkClicked"},  {LinkUpId, BN_CLICKED, "MoveLinkUpClicked"},
      {LinkDownId, BN_CLICKED, "MoveLinkDownClicked"},  {NoSeparatorId, BN_CLICKED, "SeparatorClicked"},
      {NewLineId, BN_CLICKED, "SeparatorClicked"},      {OwnSeparatorId, BN_CLICKED, "SeparatorClicked"},
      {TagTypeId, CBN_SELCHANGE, "TagTypeChanged"},     {TagSubtypeId, CBN_SELCHANGE, "TagSubtypeChanged"},
      {RfidSettingsId, BN_CLICKED, "RfidSettingsClicked"}, {RfidBindingId, BN_CLICKED, "RfidBindingClicked"},
      {SpecialCharsId, BN_CLICKED, "SpecialCharsClicked"}, {TWizzard::NextId, BN_CLICKED, "NextClicked"},
      {W::DefineId, BN_CLICKED, "DefineBarcode"},
  };
  ASSERT_EQ(expected.size(), 61u);
  std::vector<std::tuple<UINT, UINT, std::string>> rows;
  for (const TResponseEntry& e : W::ResponseRows()) {
    EXPECT_EQ(e.Kind, TResponseEntry::ChildNotify);
    rows.emplace_back(e.Id, e.NotifyCode, e.Name);
  }
  std::sort(expected.begin(), expected.end());
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, expected);
}

}  // namespace

// A number edit's change reaches the row of its control, whether it comes as the edit's
// notification or as the in-house edits' own message; a control without such a row hears
// nothing. The contents edit's glyph button opens the special-character menu.
TEST_F(BarcodeWizardTest, NumberChangesAndTheGlyphButtonReachTheirHandlers) {
  auto b = Drawn(bc::TypeCode128);
  b->Description.FormatID = 0;
  TBarcodeWizard::PresetSource() = 2;
  std::vector<std::string> starts;
  std::string contents;
  // The language module holds the special-character menu.
  std::unique_ptr<TModule> language = TModule::LoadLanguageModule("RESENG.DLL");
  Run(*b, true, [&](TWindow& w) {
    auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
    auto notify = [&](int id, UINT code) {
      TWindow* control = wizard.ChildWithId(id);
      wizard.SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(id), static_cast<WORD>(code)),
                         static_cast<LPARAM>(control->GetHandle()));
    };
    wizard.CounterLengthEdit()->SetText("3");
    wizard.StartValueEdit()->SetText("12345");
    notify(textwiz::PromptLengthId, TBarcodeWizard::NumberChanged);  // no row: nothing happens
    starts.push_back(wizard.StartValueEdit()->GetText());
    notify(textwiz::CounterLengthId, TBarcodeWizard::NumberChanged);
    starts.push_back(wizard.StartValueEdit()->GetText());
    wizard.CounterLengthEdit()->SetText("2");
    wizard.SendMessage(TBarcodeWizard::NumberChanged, textwiz::CounterLengthId, 0);
    starts.push_back(wizard.StartValueEdit()->GetText());

    // One special-character button: the page's own, beside the contents edit.
    EXPECT_EQ(std::count_if(wizard.GetChildren().begin(), wizard.GetChildren().end(),
                            [](const TWindow* c) { return c->GetId() == textwiz::SpecialCharsId; }),
              1);
    wizard.FixedRadio()->Click();
    wizard.ContentsEdit()->SetCaption("ab");
    wizard.ContentsEdit()->SetSelection(1, 1);
    TMenu::SetPopupMenuResponder([](const TMenu&) -> UINT { return TKadroEdit::SpecialCharCommand + 29; });  // row 29
    notify(textwiz::SpecialCharsId, BN_CLICKED);
    TMenu::SetPopupMenuResponder(nullptr);
    contents = wizard.ContentsEdit()->GetCaption();
    return IDCANCEL;
  }, false, language.get());
  EXPECT_EQ(starts, (std::vector<std::string>{"12345", "123", "12"}));
  EXPECT_EQ(contents, "a<SUB>b");
}

// Code 128 offers its code sets in the glyph menu; the set chosen goes into the contents as a tag
// the engine takes as the set of what follows. Other types do not offer them.
// Whether the last glyph menu shown had the code-set submenu (the menu responder takes no
// captures).
bool codeSetsOffered = false;

TEST_F(BarcodeWizardTest, Code128OffersItsCodeSetsInTheGlyphMenu) {
  std::unique_ptr<TModule> language = TModule::LoadLanguageModule("RESENG.DLL");
  for (const int32_t type : {bc::TypeCode128, bc::TypeCode39}) {
    SCOPED_TRACE(type);
    auto b = Drawn(type);
    b->Description.FormatID = 0;
    codeSetsOffered = true;
    const int result = Run(*b, false, [&](TWindow& w) {
      auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
      wizard.FixedRadio()->Click();
      wizard.ContentsEdit()->SetCaption("123456");
      wizard.ContentsEdit()->SetSelection(0, 0);
      TMenu::SetPopupMenuResponder([](const TMenu& menu) -> UINT {
        codeSetsOffered = std::any_of(menu.Items().begin(), menu.Items().end(), [](const TMenu::TItem& item) {
          return item.popup && !item.popup->Items().empty() &&
                 item.popup->Items().back().id == static_cast<UINT>(TKadroEdit::CodeSetCommand + 2);
        });
        return codeSetsOffered ? TKadroEdit::CodeSetCommand + 2 : 0;
      });
      wizard.SpecialCharsClicked();
      TMenu::SetPopupMenuResponder(nullptr);
      wizard.ObjectNameEdit()->SetText("Sets");
      return TWizzard::FinishId;
    }, false, language.get());
    ASSERT_EQ(result, IDOK) << (shown.empty() ? 0 : shown.back().id);
    EXPECT_EQ(codeSetsOffered, type == bc::TypeCode128);
    EXPECT_EQ(b->Contents.Narrow(), codeSetsOffered ? "<MODEC>123456" : "123456");
  }
}

// A picture typed into the clock list must give a value the barcode can encode: a numeric
// barcode refuses letters (15011 with the format's name and the picture), and the picture
// that passes becomes the chosen one.
TEST_F(BarcodeWizardTest, ATypedClockPictureTheBarcodeCannotShowIsReported) {
  auto b = Drawn(bc::TypeCode128);
  b->Description.FormatID = 1;
  TBarcodeWizard::PresetSource() = 3;
  std::string sample;
  Run(*b, true, [&](TWindow& w) {
    auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
    TExactComboBox* pictures = wizard.ClockPictureList();
    auto leave = [&](const std::string& typed) {
      pictures->SetSelIndex(-1);
      pictures->SetCaption(typed);
      wizard.SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(textwiz::ClockPictureId),
                                              static_cast<WORD>(TBarcodeWizard::ComboKillFocus)),
                         static_cast<LPARAM>(pictures->GetHandle()));
    };
    leave("DD.MMM.YYYY");
    EXPECT_EQ(TWindow::GetFocus(), pictures);
    // The box and whatever takes the focus after it closes make the list lose it again: the
    // same text is not reported again (that would never let the user out, not even by Cancel).
    leave("DD.MMM.YYYY");
    leave("DD.MMM.YYYY");
    leave("DDMMYYYY");
    sample = dynamic_cast<TEdit*>(wizard.ChildWithId(textwiz::ClockSampleId))->GetText();
    // Once a text passed, the refused one is refused again.
    leave("DD.MMM.YYYY");
    return IDCANCEL;
  });
  ASSERT_EQ(ShownIds(), (std::vector<int>{15011, 15011}));
  // The detail is said once, after the message.
  EXPECT_TRUE(shown[0].entries.empty());
  EXPECT_EQ(shown[0].insert.rfind("FormatName=", 0), 0u) << shown[0].insert;
  EXPECT_NE(shown[0].insert.find("\r\nContents=DD.MMM.YYYY"), std::string::npos) << shown[0].insert;
  const std::string& message = shown[0].detailedMessage;
  EXPECT_EQ(message.find("FormatName="), message.rfind("FormatName=")) << message;
  EXPECT_EQ(sample.size(), 8u) << sample;
}

// The picture lists take a typed picture as well as a chosen one, and what was typed is checked
// as the list is left, not when the wizard finishes.
TEST_F(BarcodeWizardTest, ATypedPictureIsCheckedWhenTheListIsLeft) {
  auto b = Drawn(bc::TypeCode128);
  b->Description.FormatID = 1;
  TBarcodeWizard::PresetSource() = 3;
  std::string kept;
  Run(*b, true, [&](TWindow& w) {
    auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
    for (int id : {textwiz::ClockPictureId, textwiz::PrinterClockPictureId})
      EXPECT_EQ(wizard.ChildWithId(id)->GetStyle() & 0x3, CBS_DROPDOWN) << id;
    TExactComboBox* pictures = wizard.ClockPictureList();
    pictures->SetFocus();
    pictures->SetSelIndex(-1);
    pictures->SetCaption("DD.MMM.YYYY");
    wizard.StartValueEdit()->SetFocus();
    // Refused: the list has the focus back, its text selected for typing over.
    EXPECT_EQ(TWindow::GetFocus(), pictures);
    int from = -1, to = -1;
    pictures->GetEditSelection(from, to);
    EXPECT_EQ(from, 0);
    EXPECT_NE(to, 0);
    pictures->SetCaption("DDMMYYYY");
    wizard.StartValueEdit()->SetFocus();
    EXPECT_EQ(TWindow::GetFocus(), wizard.StartValueEdit());
    kept = dynamic_cast<TEdit*>(wizard.ChildWithId(textwiz::ClockSampleId))->GetText();
    return IDCANCEL;
  });
  EXPECT_EQ(ShownIds(), std::vector<int>{15011});
  EXPECT_EQ(kept.size(), 8u) << kept;
}

// A variable whose value the label's tag writes hands its blocks to the variable that replaces
// it, which must fit the run of blocks (1620 otherwise, with the label as it was); the old
// variable leaves the label only once the tag has let it go.
TEST_F(BarcodeWizardTest, TagBlocksFollowTheNewVariableWhenItFitsThem) {
  Bind("kadro-tl300r.model");
  auto owned = Drawn(bc::TypeCode128);
  owned->Description.FormatID = 0;
  TBarcode* b = owned.get();
  label->AddObject(std::move(owned), false);
  TBarcodeWizard::PresetSource() = 1;
  ASSERT_EQ(Run(*b, true, [&](TWindow& w) {
              auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
              TBarcodeWizardXfer& x = wizard.Buffer();
              wizard.TransferData(TTransferDirection::Get);
              x.Prompt = "Lot?";
              x.PromptLength = 2;
              x.ObjectName = "Lot";
              wizard.TransferData(TTransferDirection::Set);
              return TWizzard::FinishId;
            }),
            IDOK)
      << (shown.empty() ? 0 : shown.back().id);
  TVar* old = b->Variable;
  ASSERT_NE(old, nullptr);
  TRFIDTag& tag = label->GetRFIDTag();
  tag.SetTagType(101, false);
  ASSERT_FALSE(tag.DataFields.empty());
  TRFIDTagData& field = tag.DataFields.back();
  const int room = label->GetVisor().GetTagBlockSize(101, static_cast<int32_t>(field.FieldTypeID));
  ASSERT_GT(room, 0);
  ASSERT_LT(room, 255);
  // One block for the variable; the next holds data, so the run ends there.
  field.Blocks.assign(2, TRFIDBlockData());
  field.Blocks[0].Var = old;
  field.Blocks[0].VarID = old->ID;
  field.Blocks[1].Data = "end";

  auto counter = [&](int digits) {
    return Run(*b, false, [&, digits](TWindow& w) {
      auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
      TBarcodeWizardXfer& x = wizard.Buffer();
      wizard.TransferData(TTransferDirection::Get);
      x.ClearSources();
      x.Counter = BF_CHECKED;
      x.Up = BF_CHECKED;
      x.StartValue = "1";
      x.CounterLength = digits;
      wizard.TransferData(TTransferDirection::Set);
      return TWizzard::FinishId;
    });
  };
  const std::string before = Snapshot();
  shown.clear();
  EXPECT_NE(counter(room + 1), IDOK);
  EXPECT_EQ(ShownIds(), std::vector<int>{1620});
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(field.Blocks[0].Var, old);

  shown.clear();
  ASSERT_EQ(counter(room), IDOK) << (shown.empty() ? 0 : shown.back().id);
  ASSERT_NE(b->Variable, old);
  EXPECT_EQ(b->Variable->Length, room);
  EXPECT_EQ(field.Blocks[0].Var, b->Variable);
  EXPECT_EQ(field.Blocks[0].VarID, b->Variable->ID);
  EXPECT_EQ(std::count(label->Vars.begin(), label->Vars.end(), old), 0);
}

// The printer may keep a counter only where no concatenation of the label lists the counting
// variable (the printer cannot follow its own counter into it): the option is offered on the
// counter's second page without such a concatenation and not with one.
TEST_F(BarcodeWizardTest, APrinterCounterIsNotOfferedForAConcatenatedCounter) {
  // A printer that keeps counters in barcodes, but neither computes printer-side texts nor
  // lets its counters feed them.
  Bind(ModelWith("kadro-tl203.model",
                 {{"VariableCaps", "Barcodes = 0x002D"}, {"DriverInfo", "PrinterVariables = 0"}}));
  auto owned = Drawn(bc::TypeCode128);
  owned->Description.FormatID = 0;
  TBarcode* b = owned.get();
  label->AddObject(std::move(owned), false);
  TBarcodeWizard::PresetSource() = 2;
  ASSERT_EQ(Run(*b, true, [&](TWindow& w) {
              auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
              wizard.ObjectNameEdit()->SetText("Counted");
              return TWizzard::FinishId;
            }),
            IDOK)
      << (shown.empty() ? 0 : shown.back().id);
  ASSERT_NE(b->Variable, nullptr);
  auto offered = [&] {
    bool shownBox = false;
    Run(*b, false, [&](TWindow& w) {
      auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
      EXPECT_EQ(wizard.GetCurrentPage(), TBarcodeWizard::CounterPage);
      wizard.NextClicked();
      EXPECT_EQ(wizard.GetCurrentPage(), TBarcodeWizard::CounterDetailsPage);
      EXPECT_EQ(wizard.Format1()->GetCheck(), BF_CHECKED);
      shownBox = wizard.PrinterKeepsBox()->IsWindowVisible();
      return IDCANCEL;
    });
    return shownBox;
  };
  EXPECT_TRUE(offered());
  auto conc = std::make_unique<TConcOperator>(label.get(), NextFreeFunctionID(label->Functions), &label->Vars, 0);
  conc->AppendEntry(b->Variable);
  TConcOperator* added = conc.get();
  label->Functions.Add(std::move(conc));
  EXPECT_FALSE(offered());
  while (!added->InVars.Empty()) added->RemoveInput(added->InVars[0]);
  label->Functions.Detach(added);
}

namespace {

// The contents provider of the first slot serves the script page.
class BarcodeScriptTest : public BarcodeWizardTest {
 protected:
  void SetUp() override {
    BarcodeWizardTest::SetUp();
    for (const char* id : {"Kadro.SampleProvider", "Kadro.FailingProvider"})
      ASSERT_TRUE(RegisterProviderLibrary(id, KADRO_SAMPLE_PROVIDER, false));
  }
  void TearDown() override {
    ReleaseExternalProviders();
    BarcodeWizardTest::TearDown();
  }
  void UseProvider(const std::string& progId) {
    auto& slot = ExternalProviders[0];
    slot = std::make_unique<TExternalOpProvider>();
    slot->Number = 1;
    slot->ClassName = progId;
    InitExternalProviders(*slot);
  }
};

// The script source shows the provider's set-up window on its page; a provider that is not
// ready keeps the wizard there and the barcode as it was; one that is ready gives the barcode
// its definition text.
TEST_F(BarcodeScriptTest, TheProviderSetsUpTheBarcodeOnItsOwnPage) {
  auto owned = Drawn(bc::TypeCode128);
  owned->Description.FormatID = 0;
  TBarcode* b = owned.get();
  b->Contents = TKadroContents("abc");
  label->AddObject(std::move(owned), false);
  for (const char* provider : {"Kadro.FailingProvider", "Kadro.SampleProvider"}) {
    SCOPED_TRACE(provider);
    UseProvider(provider);
    int page = -1, window = 0;
    const int result = Run(*b, false, [&](TWindow& w) {
      auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
      wizard.VariableRadio()->Click();
      wizard.NextClicked();
      dynamic_cast<TRadioButton*>(wizard.ChildWithId(textwiz::ScriptId))->Click();
      wizard.NextClicked();
      window = wizard.ScriptSetupWindow();
      wizard.ObjectNameEdit()->SetText("Scripted");
      wizard.SendMessage(WM_COMMAND, TWizzard::FinishId, 0);
      page = wizard.GetCurrentPage();
      return IDCANCEL;
    });
    EXPECT_EQ(window, 77);
    EXPECT_EQ(page, TBarcodeWizard::ScriptPage);
    if (std::string(provider) == "Kadro.FailingProvider") {
      EXPECT_NE(result, IDOK);
      EXPECT_EQ(b->Contents.Narrow(), "abc");
    } else {
      EXPECT_EQ(result, IDOK);
      EXPECT_EQ(b->Contents.Narrow(), "definition of SAMPLE");
    }
  }
}

// A barcode an outside function serves: finishing with another source, or with the script
// source again, takes the function out with its output, so the saved label names no output it
// does not hold.
TEST_F(BarcodeScriptTest, ReplacingTheSourceTakesTheOutsideFunctionOut) {
  UseProvider("Kadro.SampleProvider");
  for (const bool script : {false, true}) {
    SCOPED_TRACE(script ? "script again" : "counter");
    auto owned = Drawn(bc::TypeCode128);
    owned->Description.FormatID = 0;
    TBarcode* b = owned.get();
    b->Name = script ? "Again" : "Counted";
    label->AddObject(std::move(owned), false);
    TExternalOperator* f = CreateExternalFunction(label.get());
    ASSERT_NE(f, nullptr);
    f->ProviderName = "SAMPLE";
    f->bContentsProvider = true;
    auto* out = new TVar(label.get(), NextFreeVarID(label->Vars, 0));
    out->InputType = VarExternalOutput;
    out->LongName = b->Name;
    label->Vars.Add(out);
    f->AddOutput(out);
    b->Variable = out;
    b->VariableID = out->ID;
    out->UseCount = 1;
    const int32_t outId = out->ID;
    ASSERT_EQ(b->FindProviderFunction(), f);
    const int result = Run(*b, false, [&](TWindow& w) {
      auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
      wizard.VariableRadio()->Click();
      wizard.NextClicked();
      dynamic_cast<TRadioButton*>(wizard.ChildWithId(script ? textwiz::ScriptId : textwiz::CounterId))->Click();
      wizard.StartValueEdit()->SetText("1");
      return static_cast<int>(TWizzard::FinishId);
    });
    EXPECT_EQ(result, IDOK) << (shown.empty() ? 0 : shown.back().id);
    EXPECT_EQ(label->Functions.Size(), 0u);
    EXPECT_EQ(b->FindProviderFunction(), nullptr);
    // The old output went (a new variable may take its number again).
    if (!script) {
      EXPECT_EQ(FindVarByID(label->Vars, outId), nullptr);
    }
    if (script) {
      EXPECT_EQ(b->Contents.Narrow(), "definition of SAMPLE");
    } else {
      ASSERT_NE(b->Variable, nullptr);
      EXPECT_EQ(b->Variable->InputType, VarPrompted);
    }
    // What the label writes names no variable it does not hold.
    if (b->Variable != nullptr) {
      EXPECT_EQ(FindVarByID(label->Vars, b->Variable->ID), b->Variable);
    }
    label->RemoveObject(b, true);
  }
}

}  // namespace

namespace {

// What the engine says about fixed contents it refuses: a refusal of the contents themselves
// names them ("Contents="), an invalid character adds the engine's own words, and a failure
// outside the contents (a type the engine does not know) gives the engine's words alone.
TEST_F(BarcodeWizardTest, TheEnginesRefusalIsExplainedByItsKind) {
  struct Case {
    const char* name;
    int32_t type;
    const char* contents;
    bool namesContents;
    const char* engineWords;  // "" when the engine is not asked
  };
  const Case cases[] = {
      {"too short", bc::TypeEan13, "12345678901", true, ""},
      {"invalid character", bc::TypeEan13, "12345A789012", true, "EAN-13 encodes digits only"},
      {"unknown type", 9999, "12345", false, "Unknown barcode type 9999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown.clear();
    auto b = Drawn(bc::TypeEan13);
    b->Description.Type = c.type;
    b->Description.FormatID = 0;
    const int result = Run(*b, false, [&](TWindow& w) {
      auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
      wizard.ContentsEdit()->SetContents(TKadroContents(c.contents));
      wizard.ObjectNameEdit()->SetText("Code");
      return TWizzard::FinishId;
    });
    EXPECT_NE(result, IDOK);
    ASSERT_EQ(ShownIds(), std::vector<int>{1150});
    const ShownError& e = shown[0];
    const bool named = std::any_of(e.entries.begin(), e.entries.end(), [&](const auto& entry) {
      return entry.first == 15016 && entry.second == std::string("Contents=") + c.contents;
    });
    EXPECT_EQ(named, c.namesContents) << e.detailedMessage;
    // The message, the engine's words when asked, the contents when named: nothing else.
    const size_t lines = static_cast<size_t>(std::count(e.detailedMessage.begin(), e.detailedMessage.end(), '\n'));
    EXPECT_EQ(lines, (*c.engineWords ? 1u : 0u) + (c.namesContents ? 1u : 0u)) << e.detailedMessage;
    if (*c.engineWords) {
      EXPECT_NE(e.detailedMessage.find(c.engineWords), std::string::npos) << e.detailedMessage;
    }
  }
}

// A counter finished in the wizard paints a Code 128 that a reader takes back as the counter's
// first value, and the label written and read again gives the same bytes.
TEST_F(BarcodeWizardTest, AFinishedCounterReadsBackAndIsStoredAsItWas) {
  auto owned = Drawn(bc::TypeCode128);
  owned->Description.FormatID = 0;
  TBarcode* b = owned.get();
  label->AddObject(std::move(owned), false);
  TBarcodeWizard::PresetSource() = 2;
  ASSERT_EQ(Run(*b, true, [&](TWindow& w) {
              auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
              TBarcodeWizardXfer& x = wizard.Buffer();
              wizard.TransferData(TTransferDirection::Get);
              x.StartValue = "000451";
              x.CounterLength = 6;
              x.Prefix = TKadroContents("N-");
              x.ObjectName = "Serial";
              wizard.TransferData(TTransferDirection::Set);
              return TWizzard::FinishId;
            }),
            IDOK)
      << (shown.empty() ? 0 : shown.back().id);
  ASSERT_NE(b->Variable, nullptr);
  // The first value a print run gives the barcode.
  TKadroContents first;
  b->Variable->PrepareForPrint(2);
  b->Variable->GetPrintText(first, b);
  EXPECT_EQ(first.Narrow(), "N-000451");

  TXY scale;
  InitDeviceScale(scale, 300, 300);
  const RECT r = ToDeviceRect(scale, b->Rect);
  TBarRasterCanvas canvas(r.right - r.left + 80, r.bottom - r.top + 80);
  const std::u16string text = first.Wide();
  TBarcodeData printed = b->Description;
  printed.PrinterValue = false;
  TAxisData ax(true), ay(false);
  SIZE size{};
  ASSERT_EQ(label->BarServer->ProcessBarcode(scale, printed, text.data(), static_cast<int>(text.size()), ax, ay, size), 0);
  label->BarServer->PaintBarcode(scale, canvas, b->Rect, POINT{r.left - 40, r.top - 40}, printed, text.data(),
                                 static_cast<int>(text.size()));
  EXPECT_EQ(kadro::test::ReadWithZbar(canvas), std::vector<std::string>{"CODE-128:N-000451"});

  std::array<std::stringstream, TIO::kStreamCount> slots;
  TIO io;
  for (int n = 0; n < TIO::kStreamCount; ++n) {
    io.AttachOutStream(n, &slots[static_cast<size_t>(n)]);
    io.AttachInStream(n, &slots[static_cast<size_t>(n)]);
  }
  ASSERT_TRUE(label->Registry.WriteVariables(label->Vars, io, false));
  ASSERT_TRUE(label->WriteObjects(label->GetObjects(), io, false));
  const std::string written = Snapshot(false);
  auto saved = std::move(label);
  label = std::make_unique<TLabel>(false);
  label->BarServer = std::make_unique<TLabelBarServer>(&engine);
  ASSERT_TRUE(label->Registry.ReadVariables(label->Vars, io, false));
  ASSERT_TRUE(label->ReadObjects(label->GetObjects(), io, false));
  EXPECT_EQ(Snapshot(false), written);
  label = std::move(saved);
}

}  // namespace

namespace {

// The date offsets of a printer-kept clock are shown only where the driver shows them
// (clock bit 0x10); a clock the program computes always shows them.
TEST_F(BarcodeWizardTest, DateOffsetsOfAPrinterClockFollowTheDriver) {
  struct Case {
    const char* flags;
    bool keeps;
    bool shown;
  };
  const Case cases[] = {{"Flags = 0x001B", true, true}, {"Flags = 0x000B", true, false}, {"Flags = 0x000B", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flags) + (c.keeps ? " kept" : " computed"));
    Bind(ModelWith("kadro-tl203.model", {{"PrinterVariables", c.flags}}));
    auto b = Drawn(bc::TypeCode128);
    b->Description.FormatID = 0;
    b->Description.PrinterBarcode = true;
    TBarcodeWizard::PresetSource() = 3;
    bool shownDays = !c.shown;
    Run(*b, true, [&](TWindow& w) {
      auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
      EXPECT_EQ(wizard.GetCurrentPage(), TBarcodeWizard::ClockPage);
      if (c.keeps) wizard.PrinterKeepsBox()->Check();
      wizard.CBPrinterSideClicked();
      shownDays = wizard.ChildWithId(textwiz::DaysId)->IsWindowVisible();
      return IDCANCEL;
    });
    EXPECT_EQ(shownDays, c.shown);
  }
}

}  // namespace

namespace {

// A driver that limits a printer clock's prefix and suffix (clock bit 0x4) gets at most 31
// characters: a longer prefix (32 is one too many) is cut as the wizard opens, a shorter
// suffix stays; without the limit the prefix stays whole.
TEST_F(BarcodeWizardTest, APrinterClocksPrefixIsCutToTheDriversLimit) {
  const std::string prefix(32, 'p');
  struct Case {
    const char* flags;
    size_t kept;
  };
  for (const Case& c : {Case{"Flags = 0x001F", 31}, Case{"Flags = 0x001B", 32}}) {
    SCOPED_TRACE(c.flags);
    Bind(ModelWith("kadro-tl203.model", {{"PrinterVariables", c.flags}}));
    auto owned = Drawn(bc::TypeCode128);
    owned->Description.FormatID = 0;
    owned->Description.PrinterBarcode = true;
    TBarcode* b = owned.get();
    label->AddObject(std::move(owned), false);
    auto clock = std::make_unique<TClockVar>(label.get());
    clock->ID = 900;
    clock->InputType = VarPrinterClock;
    clock->SetFormatID(6);
    clock->SetOutputPicture(std::make_unique<TDatePicture>("DD.MM.YYYY"));
    clock->Prefix = TKadroContents(prefix);
    clock->Suffix = TKadroContents(std::string(10, 's'));
    TVar* v = clock.get();
    label->Vars.Add(clock.release());
    // Linked as a label file links it (the link's own checks are the object's).
    b->Variable = v;
    b->VariableID = v->ID;
    std::string shownPrefix, shownSuffix;
    int limit = -1;
    Run(*b, false, [&](TWindow& w) {
      auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
      EXPECT_EQ(wizard.PrinterKeepsBox()->GetCheck(), BF_CHECKED);
      shownPrefix = wizard.PrefixEdit()->GetContents().Narrow();
      shownSuffix = dynamic_cast<TUnicodeKadroEdit*>(wizard.ChildWithId(textwiz::SuffixId))->GetContents().Narrow();
      limit = wizard.PrefixEdit()->GetTextLimit();
      return IDCANCEL;
    });
    EXPECT_EQ(shownPrefix, prefix.substr(0, c.kept));
    EXPECT_EQ(shownSuffix, std::string(10, 's'));
    if (c.kept == 31) {
      EXPECT_EQ(limit, 31);
    }
    b->Variable = nullptr;
    label->RemoveObject(b, true);
    label->Vars.Remove(v, true);
  }
}

}  // namespace

namespace {

// The RFID page shows the barcode's own binding; choosing the same tag type again keeps it,
// another type starts it over at 0 with the new field's memory, and the finish stores it.
TEST_F(BarcodeWizardTest, AnotherTagTypeStartsTheBindingOver) {
  Bind("kadro-tl300r.model");
  auto owned = Drawn(bc::TypeCode128);
  owned->Description.FormatID = 0;
  TBarcode* b = owned.get();
  b->RfidRole = 450;
  b->RfidStart = 4;
  b->RfidLength = 8;
  b->Contents = TKadroContents("30140000");
  label->AddObject(std::move(owned), false);
  label->GetRFIDTag().SetTagType(101, false);
  std::vector<std::pair<int, int>> bindings;
  ASSERT_EQ(Run(*b, false, [&](TWindow& w) {
              auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
              EXPECT_EQ(wizard.GetCurrentPage(), TBarcodeWizard::RfidPage);
              auto* types = dynamic_cast<TComboBox*>(wizard.ChildWithId(textwiz::TagTypeId));
              auto pick = [&](const char* name) {
                types->Pick(types->FindExactString(name));
                bindings.emplace_back(wizard.RfidStart(), wizard.RfidLength());
              };
              bindings.emplace_back(wizard.RfidStart(), wizard.RfidLength());
              pick("UHF EPC Class 1 Gen 2");
              pick("HF ISO 15693");
              wizard.RfidTextEdit()->SetText("30140000");
              return TWizzard::FinishId;
            }),
            IDOK)
      << (shown.empty() ? 0 : shown.back().id);
  ASSERT_EQ(bindings.size(), 3u);
  EXPECT_EQ(bindings[0], std::make_pair(4, 8));
  EXPECT_EQ(bindings[1], std::make_pair(4, 8));
  EXPECT_EQ(bindings[2].first, 0);
  EXPECT_EQ(bindings[2].second, label->GetVisor().GetTagMemorySize(201, 0));
  EXPECT_EQ(b->RfidStart, 0);
  EXPECT_EQ(b->RfidLength, bindings[2].second);
}

}  // namespace

// With the values shown in the design, what the barcode feeds shows the barcode's new contents as
// soon as the wizard finishes: the join computes again and the text showing it is redrawn with it.
TEST_F(BarcodeWizardTest, AJoinFedByTheBarcodeShowsItsNewContentsAtOnce) {
  const int viewMode = DeskTop.VariableViewMode;
  DeskTop.VariableViewMode = 1;
  auto owned = Drawn(bc::TypeCode128);
  TBarcode* b = owned.get();
  label->AddObject(std::move(owned), false);
  const auto finishWith = [&](const char* contents) {
    return Run(*b, false, [&](TWindow& w) {
      auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
      wizard.ContentsEdit()->SetContents(TKadroContents(contents));
      wizard.ObjectNameEdit()->SetText("Code");
      return TWizzard::FinishId;
    });
  };
  ASSERT_EQ(finishWith("FIXED1"), IDOK);
  ASSERT_NE(b->SecondVariable, nullptr);
  TText* own = Place(new TText(label.get(), label->NewObjectId(), 100, 100));
  own->SetContents(TKadroContents("LOT"), -1, -1);
  own->SecondVariable = MakeFixedValueVariable(label.get(), *own, NextFreeVarID(label->Vars, 0)).release();
  label->Vars.Add(own->SecondVariable);
  auto conc = std::make_unique<TConcOperator>(label.get(), NextFreeFunctionID(label->Functions), &label->Vars, 1);
  conc->AppendEntry(own->SecondVariable);
  conc->AppendEntry(b->SecondVariable);
  TVar* joined = conc->OutVars[0];
  joined->Length = 20;
  label->Functions.Add(std::move(conc));
  TText* shower = Place(new TText(label.get(), label->NewObjectId(), 100, 400));
  shower->LinkVariable(joined, false);

  ASSERT_EQ(finishWith("FIXED2"), IDOK) << (shown.empty() ? 0 : shown.back().id);
  EXPECT_EQ(shower->Contents.Narrow(), "LOTFIXED2");
  DeskTop.VariableViewMode = viewMode;
}

// A GS1-128 barcode fed by a clock the printer keeps gets its readable line in the printer font
// the text bar offered: the name's packed length cuts it, and its character set counts only when
// the font record says so.
TEST_F(BarcodeWizardTest, AGs1ReadableTextOfAPrinterClockTakesThePrinterFont) {
  const auto kept = DeskTop.DefaultPrinterFont;
  Bind("kadro-tl203.model");
  label->PrintDC = std::make_unique<TKadroPrintDC>(label->GetPrinter().GetInfo(), label->GetPrinter().GetDevMode());
  TBarcode* b = Gs1Barcode();
  auto* ean = dynamic_cast<TEan128Operator*>(label->Functions[0]);
  ASSERT_NE(ean, nullptr);
  // The batch is what a printer clock gives (the value stands for what the printer prints).
  auto* clock = new TPromptVar(label.get(), NextFreeVarID(label->Vars, 0));
  clock->LongName = "Made";
  clock->Length = 10;
  clock->DefaultType = 2;
  clock->DefaultValue = TKadroContents("181226");
  clock->Value = TKadroContents("181226");
  clock->InputType = VarPrinterClock;
  label->Vars.Add(clock);
  ++clock->UseCount;
  TVar* own = ean->InVars[0];
  ean->RemoveInput(own);
  label->Vars.Remove(own, true);
  ean->AddInput(clock);
  ean->Entries[0].VariableID = clock->ID;

  struct Case {
    const char* name;
    uint32_t data;
    const char* face;
    int charSet;
  };
  for (const Case& c : {Case{"Swiss 721 (printer)", (9u << 8) | 0x20000u | 0xEEu, "Swiss 721", 0xEE}}) {
    SCOPED_TRACE(c.name);
    DeskTop.DefaultPrinterFont = {c.name, c.data, 1};
    clock->InputType = VarPrinterClock;
    // The readable text is made anew when the barcode has none.
    for (TObject* o : std::vector<TObject*>(label->GetObjects().begin(), label->GetObjects().end()))
      if (dynamic_cast<TText*>(o) != nullptr) label->RemoveObject(o, true);
    ASSERT_EQ(Run(*b, false, [&](TWindow& w) {
                if (dynamic_cast<TBarcodeWizard*>(&w) != nullptr) return static_cast<int>(TWizzard::FinishId);
                return static_cast<int>(IDCANCEL);
              }),
              IDOK)
        << (shown.empty() ? 0 : shown.back().id);
    TText* text = nullptr;
    for (TObject* o : label->GetObjects())
      if (auto* t = dynamic_cast<TText*>(o)) text = t;
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->Font.lfFaceName, c.face);
    EXPECT_TRUE(text->PrinterFont);
    EXPECT_EQ(text->Font.lfCharSet, c.charSet);
  }
  DeskTop.DefaultPrinterFont = kept;
}

// GS1-128 data starts with FNC1, a code-page byte: the contents edit shows it by its tag, and the
// data stays as it was.
TEST_F(BarcodeWizardTest, TheContentsEditShowsFnc1ByItsTag) {
  auto owned = Drawn(bc::TypeGs1_128);
  TBarcode* b = owned.get();
  label->AddObject(std::move(owned), false);
  const std::string data = "\xBC" "0109501101530003";
  b->Contents = TKadroContents(data);
  std::string caption;
  Run(*b, false, [&](TWindow& w) {
    if (auto* wizard = dynamic_cast<TBarcodeWizard*>(&w)) caption = wizard->ContentsEdit()->GetCaption();
    return static_cast<int>(IDCANCEL);
  });
  EXPECT_EQ(caption, "<FNC1>0109501101530003");
  EXPECT_EQ(b->Contents.Narrow(), data);
}

// The clock page's sample shows only while a clock is the chosen source; and a clock on a printer
// that keeps none loses the printer-side choice as soon as it is chosen.
TEST_F(BarcodeWizardTest, TheClockSampleAndPrinterChoiceFollowTheChosenSource) {
  auto dated = Drawn(bc::TypeCode128);
  dated->Description.FormatID = 0;
  TBarcodeWizard::PresetSource() = 3;
  std::string shown, afterCounter, afterFixed;
  bool keptAfterDate = true;
  Run(*dated, true, [&](TWindow& w) {
    auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
    auto* sample = dynamic_cast<TEdit*>(wizard.ChildWithId(textwiz::ClockSampleId));
    wizard.UpdateClockPreview();
    shown = sample->GetText();
    wizard.PrinterKeepsBox()->Check();
    dynamic_cast<TRadioButton*>(wizard.ChildWithId(textwiz::DateId))->Click();
    keptAfterDate = wizard.PrinterKeepsBox()->GetCheck() == BF_CHECKED;
    dynamic_cast<TRadioButton*>(wizard.ChildWithId(textwiz::CounterId))->Click();
    wizard.UpdateClockPreview();
    afterCounter = sample->GetText();
    dynamic_cast<TRadioButton*>(wizard.ChildWithId(textwiz::DateId))->Click();
    wizard.UpdateClockPreview();
    wizard.FixedRadio()->Click();
    wizard.UpdateClockPreview();
    afterFixed = sample->GetText();
    return IDCANCEL;
  });
  EXPECT_FALSE(shown.empty());
  EXPECT_FALSE(keptAfterDate);
  EXPECT_EQ(afterCounter, "");
  EXPECT_EQ(afterFixed, "");
}

// Coming back to the clock page for another clock kind shows that kind's sample at once.
TEST_F(BarcodeWizardTest, TheClockSampleFollowsTheKindChosenBeforeThePageIsShown) {
  auto b = Drawn(bc::TypeCode128);
  b->Description.FormatID = 0;
  TBarcodeWizard::PresetSource() = 3;
  std::string dateSample, timeSample, refreshed;
  int page = -1;
  Run(*b, true, [&](TWindow& w) {
    auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
    auto* sample = dynamic_cast<TEdit*>(wizard.ChildWithId(textwiz::ClockSampleId));
    dateSample = sample->GetText();
    while (wizard.GetCurrentPage() > textwiz::SourcePage) wizard.PrevClicked();
    if (wizard.GetCurrentPage() < textwiz::SourcePage) wizard.NextClicked();
    dynamic_cast<TRadioButton*>(wizard.ChildWithId(textwiz::TimeId))->Click();
    wizard.NextClicked();
    page = wizard.GetCurrentPage();
    timeSample = sample->GetText();
    wizard.UpdateClockPreview();
    refreshed = sample->GetText();
    return IDCANCEL;
  });
  EXPECT_EQ(page, textwiz::ClockPage);
  EXPECT_FALSE(dateSample.empty());
  EXPECT_FALSE(timeSample.empty());
  EXPECT_NE(timeSample, dateSample);
  EXPECT_EQ(timeSample, refreshed);
}

// The clock page is headed by the clock kind chosen; the general, database and tag pages show
// pictures of their own.
TEST_F(BarcodeWizardTest, TheClockPageIsHeadedByTheChosenClockKind) {
  auto b = Drawn(bc::TypeCode128);
  b->Description.FormatID = 0;
  TBarcodeWizard::PresetSource() = 3;
  Run(*b, true, [&](TWindow& w) {
    auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
    const struct {
      int radio;
      const char* header;
      unsigned title, picture;
    } clocks[] = {{textwiz::DateId, "Date", 1426, 1525}, {textwiz::TimeId, "Time", 1428, 1526}};
    for (const auto& c : clocks) {
      SCOPED_TRACE(c.header);
      wizard.SelectPage(textwiz::SourcePage);
      dynamic_cast<TRadioButton*>(wizard.ChildWithId(c.radio))->Click();
      wizard.NextClicked();
      EXPECT_EQ(wizard.GetCurrentPage(), textwiz::ClockPage);
      EXPECT_EQ(wizard.GetV3Controls(textwiz::ClockPage).title, c.title);
      EXPECT_EQ(wizard.GetV3Controls(textwiz::ClockPage).picture, c.picture);
    }
    EXPECT_EQ(wizard.GetV3Controls(textwiz::GeneralPage).picture, 1527u);
    EXPECT_EQ(wizard.GetV3Controls(textwiz::DatabasePage).picture, 1564u);
    EXPECT_EQ(wizard.GetV3Controls(textwiz::RfidPage).picture, 1592u);
    return IDCANCEL;
  });
}

// A change of the barcode type takes back a printer-side choice the clock page made for the old
// type when no clock is chosen; the same type again leaves it.
TEST_F(BarcodeWizardTest, ANewTypeTakesBackThePrinterSideChoiceWithoutAClock) {
  auto b = Drawn(bc::TypeCode128);
  for (const bool change : {false, true}) {
    SCOPED_TRACE(change);
    bool kept = false;
    Run(*b, false, [&](TWindow& w) {
      if (auto* define = dynamic_cast<TBarcodeDefineDialog*>(&w)) {
        const char* name = bc::FindType(change ? bc::TypeCode39 : bc::TypeCode128)->name;
        define->TypeList()->Pick(define->TypeList()->FindExactString(name));
        return IDOK;
      }
      auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
      wizard.PrinterKeepsBox()->Check();
      wizard.DefineBarcode();
      kept = wizard.PrinterKeepsBox()->GetCheck() == BF_CHECKED;
      return IDCANCEL;
    });
    EXPECT_EQ(kept, !change);
  }
}

// Shown as one dialog, the pages need no Next, but a GS1 type's data is reached only through
// Next on the general page: there it shows and leads to the data wizard, so such a barcode can
// be finished; elsewhere, and for other types, it stays hidden.
TEST_F(BarcodeWizardTest, InOneDialogAGs1BarcodeStillReachesItsData) {
  DeskTop.WizardUsage &= ~TBarcodeWizard::ShowModeBit;
  if (!FindAppID(10)) Ai(10, "10", "Batch", 20, 0);
  const struct {
    int32_t type;
    bool next;
  } cases[] = {{bc::TypeGs1_128, true}, {bc::TypeCode128, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto owned = Drawn(c.type);
    TBarcode* b = owned.get();
    label->AddObject(std::move(owned), false);
    bool dialogMode = false, shownOnGeneral = false, enabledOnGeneral = false, shownElsewhere = true;
    bool gs1Opened = false;
    const int result = Run(*b, true, [&](TWindow& w) {
      if (auto* gs1 = dynamic_cast<TEanWizzard*>(&w)) {
        gs1Opened = true;
        EnterFixedRow(*gs1, 10, "LOT1");
        gs1->FinishClicked();
        return IDCANCEL;
      }
      auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
      dialogMode = wizard.IsDialogMode();
      wizard.SelectPage(textwiz::AdvancedPage);
      shownElsewhere = wizard.NextButton()->IsWindowVisible() || wizard.NextButton()->IsWindowEnabled();
      wizard.SelectPage(textwiz::GeneralPage);
      shownOnGeneral = wizard.NextButton()->IsWindowVisible();
      enabledOnGeneral = wizard.NextButton()->IsWindowEnabled();
      wizard.ObjectNameEdit()->SetText("InDialog");
      if (!c.next) return IDCANCEL;
      wizard.NextButton()->Click();
      return IDCANCEL;
    });
    EXPECT_TRUE(dialogMode);
    EXPECT_FALSE(shownElsewhere);
    EXPECT_EQ(shownOnGeneral, c.next);
    EXPECT_EQ(enabledOnGeneral, c.next);
    EXPECT_EQ(gs1Opened, c.next);
    EXPECT_EQ(result, c.next ? IDOK : IDCANCEL) << (shown.empty() ? 0 : shown.back().id);
  }
}

// A barcode opened on its clock page is headed by its own clock kind, read from the object
// before the header is shown.
TEST_F(BarcodeWizardTest, AClockBarcodeOpensHeadedByItsClockKind) {
  std::unique_ptr<TModule> language = TModule::LoadLanguageModule("RESENG.DLL");
  const struct {
    int radio;
    const char* header;
  } kinds[] = {{textwiz::DateId, "Date"}, {textwiz::TimeId, "Time"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.header);
    auto b = Drawn(bc::TypeCode128);
    b->Description.FormatID = 0;
    TBarcodeWizard::PresetSource() = 3;
    ASSERT_EQ(Run(*b, true,
                  [&](TWindow& w) {
                    auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
                    wizard.SelectPage(textwiz::SourcePage);
                    dynamic_cast<TRadioButton*>(wizard.ChildWithId(k.radio))->Click();
                    wizard.NextClicked();
                    wizard.ObjectNameEdit()->SetText(std::string("Clock") + k.header);
                    return TWizzard::FinishId;
                  }),
              IDOK)
        << (shown.empty() ? 0 : shown.back().id);
    ASSERT_NE(b->Variable, nullptr);
    int page = -1;
    std::string header;
    Run(*b, false, [&](TWindow& w) {
      auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
      page = wizard.GetCurrentPage();
      header = wizard.Header()->GetText();
      return IDCANCEL;
    }, false, language.get());
    EXPECT_EQ(page, textwiz::ClockPage);
    EXPECT_EQ(header, k.header);
    TVar* v = b->Variable;
    b->Variable = nullptr;
    label->Vars.Remove(v, true);
  }
}

// Opening on the counter page, as reaching it with Next, selects the whole start value, ready
// to be typed over.
TEST_F(BarcodeWizardTest, TheCounterPageOpensWithItsStartValueSelected) {
  auto b = Drawn(bc::TypeCode128);
  TBarcodeWizard::PresetSource() = 2;
  ASSERT_EQ(Run(*b, true,
                [&](TWindow& w) {
                  auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
                  TBarcodeWizardXfer& x = wizard.Buffer();
                  wizard.TransferData(TTransferDirection::Get);
                  x.ObjectName = "Serial";
                  x.StartValue = "555";
                  x.CounterLength = 3;
                  wizard.TransferData(TTransferDirection::Set);
                  return TWizzard::FinishId;
                }),
            IDOK)
      << (shown.empty() ? 0 : shown.back().id);
  int page = -1, from = -1, to = -1;
  Run(*b, false, [&](TWindow& w) {
    auto& wizard = dynamic_cast<TBarcodeWizard&>(w);
    page = wizard.GetCurrentPage();
    wizard.StartValueEdit()->GetSelection(from, to);
    return IDCANCEL;
  });
  EXPECT_EQ(page, textwiz::CounterPage);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 3);
  TVar* v = b->Variable;
  b->Variable = nullptr;
  label->Vars.Remove(v, true);
}
