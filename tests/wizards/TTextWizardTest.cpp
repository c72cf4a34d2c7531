// The text wizard on a label: where it opens and where Next and Back lead, what it refuses,
// and the variables and functions a finish leaves in the label (saved and read back).
#include "wizards/TTextWizard.h"
#include <cstring>

#include "automation/AutomationServer.h"
#include "functions/TConcOperator.h"
#include "functions/TDateAddOperator.h"
#include "database/TSeekOperator.h"
#include "labelfile/TCommonDocData.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "designwin/kadroView.h"
#include "functions/ExternalProviderInit.h"
#include "functions/TEuroOperator.h"
#include "functions/TLinFuncOperator.h"
#include "functions/TExternalOperator.h"
#include "functions/TIKCPLib4Proxy.h"
#include "label/TLabelEditorHooks.h"
#include "services/TIO.h"
#include "objects/TText.h"
#include "platform/dbengine/SqliteBackend.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TControl.h"
#include "platform/framework/TMenu.h"
#include "platform/framework/TModule.h"
#include "platform/resources/ResourceModule.h"
#include "platform/servers/ErrorHandlerServer.h"
#include "platform/servers/OutsideServers.h"
#include "platform/servers/RFIDDialogServer.h"
#include "platform/utility/TExNumEdit.h"
#include "platform/utility/TExactComboBox.h"
#include "wizards/TDBWizzard.h"
#include "designwin/TKadroEdit.h"
#include "rfid/TRFIDTag.h"
#include "services/CurrencyTable.h"
#include "services/DefaultPictures.h"
#include "services/GlobalServices.h"
#include "services/TExternalOpProvider.h"
#include "services/TDeskTop.h"
#include "services/TISessionProxy.h"
#include "tests/labelfile/SampleLabel.h"
#include "tests/objects/PrinterBench.h"
#include "tests/wizards/PrinterClockJoin.h"
#include "tests/wizards/WizardMnemonics.h"
#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"
#include "variables/TClockVar.h"
#include "variables/TDatePicture.h"
#include "variables/TFormat.h"
#include "variables/TPromptVar.h"
#include "wizards/TWizardFocusEdit.h"
#include "wizards/TextSourceHelpers.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <tuple>

namespace {

using namespace textwiz;

class TextWizardTest : public PrinterBench {
 protected:
  void SetUp() override {
    PrinterBench::SetUp();
    // A stock label: the whole label goes through one stream, which the tests read back.
    kadro::test::DeclareDefaultLabelPrinter(InHome("dock.prn"));
    label = std::make_unique<TLabel>(true);
    module_ = std::make_unique<TModule>(
        "wizards", std::make_shared<kadro::platform::ResourceModule>(kadro::platform::ResourceModule::FromFolder(
                       kadro::platform::ResourceModule::FolderOf("ENG"), "ENG")));
    app_ = std::make_unique<TApplication>("test");
    DeskTop = TDeskTop();
    DeskTop.Load();
    DeskTop.WizardUsage |= TTextWizard::ShowModeBit;
    TTextWizard::PresetSource() = TTextWizard::PresetNone;
    ClearFormatList();
    ASSERT_GT(LoadGlobalFormats(kadro::platform::ProgramDataDir()), 0);
    ASSERT_GT(ReadDefaultPictures(kadro::platform::ProgramDataDir()), 0);
    kadro::platform::SetErrorDisplay([this](const kadro::platform::ShownError& e) {
      TWindow* focus = TWindow::GetFocus();
      reported.push_back({e.id, focus ? focus->GetId() : 0});
      entries = e.entries;
      return 1;
    });
  }
  void TearDown() override {
    kadro::platform::SetErrorDisplay(nullptr);
    SetDialogResponder(nullptr);
    app_.reset();
    DeskTop = TDeskTop();
    TTextWizard::PresetSource() = TTextWizard::PresetNone;
    ClearFormatList();
    ReleaseDefaultPictures();
    label.reset();
    kadro::test::ForgetLabelPrinters();
    PrinterBench::TearDown();
  }

  TText* NewText(const std::string& name, const std::string& contents) {
    auto* t = new TText(label.get(), label->NewObjectId(), 1000, 1000);
    t->Name = name;
    t->Contents = TKadroContents(contents);
    return t;
  }
  TText* PlaceText(const std::string& name, const std::string& contents) { return Place(NewText(name, contents)); }

  // A shelf label in little: a code (a counter, else a prompted value) keys a look-up of product
  // names in a small SQLite table, a text shows the code and another the product found.
  struct ShelfLookup {
    TPromptVar* code = nullptr;
    TVar* product = nullptr;
    TSeekOperator* lookup = nullptr;
    TText* codeText = nullptr;
  };
  void BuildShelfLookup(bool counter, ShelfLookup& out) {
    const std::string db = InHome("shelf.db");
    std::string why;
    ASSERT_TRUE(kadro::platform::dbengine::WriteSqliteDatabase(
        db,
        "CREATE TABLE Products (Code INTEGER PRIMARY KEY, Name VARCHAR(30));"
        "INSERT INTO Products VALUES (1, 'Apples'); INSERT INTO Products VALUES (2, 'Pears');",
        why))
        << why;
    out.code = new TPromptVar(label.get(), 10001);
    out.code->LongName = "Code";
    out.code->Length = 6;
    if (counter) out.code->VarIncrement.IncrementType = 1;
    else out.code->Prompt = "Code?";
    label->Vars.Add(out.code);
    out.product = new TVar(label.get(), 10002);
    out.product->LongName = "Products.Name";
    out.product->InputType = VarDatabaseOutput;
    out.product->Length = 30;
    label->Vars.Add(out.product);
    auto owned = std::make_unique<TSeekOperator>(label.get(), 1);
    out.lookup = owned.get();
    std::strcpy(out.lookup->Name, "Products");
    out.lookup->Database->SetConnection("Driver=SQLITE\r\nDatabase=" + db + "\r\nUtf8FieldNames=TRUE");
    out.lookup->TableName = "Products";
    ASSERT_TRUE(out.lookup->Database->Connect(0, &out.lookup->TableName));
    out.lookup->Database->GetFields("Products", &out.lookup->Fields, nullptr, nullptr);
    out.lookup->nFields = out.lookup->Fields.GetItemsInContainer();
    TKadroField* name = out.lookup->FindField("Name");
    ASSERT_NE(name, nullptr);
    name->bSelected = true;
    name->Variable = out.product;
    name->VariableID = out.product->ID;
    out.lookup->AddInput(out.code);
    out.lookup->AddOutput(out.product);
    out.lookup->Parameters.Create("Code")->Variable = out.code;
    out.lookup->bUseFilter = true;
    out.lookup->Lifetime = 1;
    out.lookup->BuildSQL();
    label->Functions.Add(std::move(owned));
    out.codeText = PlaceText("Code", "000001");
    out.codeText->LinkVariable(out.code, false);
    PlaceText("Product", "")->LinkVariable(out.product, false);
  }

  // Runs the wizard on a text with the act, which answers the dialog's result.
  int Run(TText* text, bool preset, const std::function<int(TTextWizard&)>& act, bool fromCreation = false) {
    SetDialogResponder([&](TWindow& w) {
      auto* wizard = dynamic_cast<TTextWizard*>(&w);
      return wizard ? act(*wizard) : IDCANCEL;
    });
    TTextWizard wizard(nullptr, text, preset, fromCreation, module_.get());
    const int result = wizard.Execute();
    SetDialogResponder(nullptr);
    return result;
  }
  // Runs the wizard the way the properties command does: the text outside the label meanwhile.
  int Edit(TText* text, const std::function<void(TTextWizard&)>& act) {
    std::unique_ptr<TObject> owned = label->RemoveObject(text, false);
    const int result = Run(text, false, [&](TTextWizard& w) {
      act(w);
      w.FinishButton()->Click();
      return IDCANCEL;
    });
    label->AddObject(std::move(owned), false);
    return result;
  }

  template <class T>
  static T* Child(TTextWizard& w, int id) {
    return dynamic_cast<T*>(w.ChildWithId(id));
  }
  static void Click(TTextWizard& w, int id) { Child<TButton>(w, id)->Click(); }
  static void Type(TTextWizard& w, int id, const std::string& text) { Child<TEdit>(w, id)->Type(text); }

  std::string LabelBytes() {
    std::stringstream out;
    label->AttachOutStream(&out, 0);
    EXPECT_TRUE(label->Write());
    label->AttachOutStream(nullptr, 0);
    return out.str();
  }
  // Saves the label, reads it into a fresh one and answers that.
  std::unique_ptr<TLabel> Reopened() {
    std::stringstream in(LabelBytes());
    auto copy = std::make_unique<TLabel>(true);
    copy->AttachInStream(&in, 0);
    EXPECT_TRUE(copy->Read());
    copy->AttachInStream(nullptr, 0);
    return copy;
  }
  // What the wizard's text edit holds after Font... when the font dialog is answered with OK
  // (`pick` chooses in it first); the wizard is then cancelled.
  std::string TextAfterFontButton(TText* t, const std::function<void(TWindow&)>& pick = nullptr) {
    std::string shown;
    SetDialogResponder([&](TWindow& w) {
      if (auto* wizard = dynamic_cast<TTextWizard*>(&w)) {
        Click(*wizard, FontButtonId);
        shown = Child<TEdit>(*wizard, TextId)->GetText();
        return IDCANCEL;
      }
      if (pick) pick(w);
      return IDOK;
    });
    TTextWizard wizard(nullptr, t, false, false, module_.get());
    wizard.Execute();
    SetDialogResponder(nullptr);
    return shown;
  }

  std::unique_ptr<TModule> module_;
  std::unique_ptr<TApplication> app_;
  std::vector<std::pair<int, int>> reported;  // message id, focused control
  std::vector<std::pair<int32_t, std::string>> entries;
};

TEST_F(TextWizardTest, NextFollowsTheChosenSourceAndFixedTextEndsOnTheFirstPage) {
  TText* t = PlaceText("Text1", "abc");
  Run(t, false, [&](TTextWizard& w) {
    // Fixed text: the first page is the only one.
    EXPECT_EQ(w.GetCurrentPage(), TTextWizard::GeneralPage);
    EXPECT_FALSE(w.CanGoNext());
    EXPECT_TRUE(w.CanFinish());
    Click(w, VariableId);
    EXPECT_TRUE(w.CanGoNext());
    EXPECT_EQ(w.GetNextPage(TTextWizard::GeneralPage), TTextWizard::SourcePage);
    const std::pair<int, int> sources[] = {
        {CounterId, TTextWizard::CounterPage},  {PromptedId, TTextWizard::PromptPage},
        {LinkedId, TTextWizard::LinkedPage},    {DatabaseId, TTextWizard::DatabasePage},
        {RfidId, TTextWizard::RfidPage},        {ScriptId, TTextWizard::ScriptPage},
        {DateId, TTextWizard::ClockPage},       {TimeId, TTextWizard::ClockPage},
    };
    // The RFID source is offered only with tag types; the page order is the same.
    w.ChildWithId(RfidId)->EnableWindow(true);
    for (const auto& [radio, page] : sources) {
      Child<TRadioButton>(w, radio)->Click();
      EXPECT_EQ(w.GetNextPage(TTextWizard::SourcePage), page) << radio;
    }
    EXPECT_EQ(w.GetNextPage(TTextWizard::CounterPage), TTextWizard::CounterDetailsPage);
    for (int page : {2, 4, 5, 6, 7, 9}) EXPECT_EQ(w.GetNextPage(page), TTextWizard::AdvancedPage) << page;
    // The RFID page and the advanced page are last.
    for (int page = 1; page < TTextWizard::PageCount; ++page) {
      w.SelectPage(page);
      const bool last = page == TTextWizard::RfidPage || page == TTextWizard::AdvancedPage;
      EXPECT_EQ(w.CanGoNext(), !last) << page;
      EXPECT_TRUE(w.CanGoBack());
    }
    return IDCANCEL;
  });
}

TEST_F(TextWizardTest, HelpTopicsFollowThePageAndTheClockKind) {
  TText* t = PlaceText("Text1", "abc");
  for (bool fromCreation : {false, true}) {
    Run(
        t, false,
        [&](TTextWizard& w) {
          Click(w, VariableId);
          Click(w, DateId);
          w.SelectPage(TTextWizard::ClockPage);
          EXPECT_EQ(w.GetHelpTopic(), 7854u);
          Click(w, TimeId);
          EXPECT_EQ(w.GetHelpTopic(), 7853u);
          w.SelectPage(TTextWizard::CounterDetailsPage);
          EXPECT_EQ(w.GetHelpTopic(), 7524u);
          for (int page : {TTextWizard::RfidPage, TTextWizard::ScriptPage}) {
            w.SelectPage(page);
            EXPECT_EQ(w.GetHelpTopic(), 8025u);
          }
          w.SelectPage(TTextWizard::AdvancedPage);
          EXPECT_EQ(w.GetHelpTopic(), fromCreation ? 7544u : 8021u);
          return IDCANCEL;
        },
        fromCreation);
  }
}

// Entering a page readies it: the clock page is headed by the kind of clock chosen (with its own
// picture) and shows the sample of the chosen picture at once, its picture selected; a counter's
// start value is selected, ready to be typed over.
TEST_F(TextWizardTest, EnteringAPageHeadsItAndShowsItsSampleAndSelection) {
  TText* t = PlaceText("Text1", "abc");
  Run(t, false, [&](TTextWizard& w) {
    Click(w, VariableId);
    const struct {
      int radio;
      const char* header;
      unsigned picture;
    } clocks[] = {{DateId, "Date", 1525}, {TimeId, "Time", 1526}};
    for (const auto& c : clocks) {
      w.SelectPage(TTextWizard::SourcePage);
      Click(w, c.radio);
      w.NextClicked();
      EXPECT_EQ(w.GetCurrentPage(), TTextWizard::ClockPage);
      EXPECT_EQ(w.Header()->GetText(), c.header);
      EXPECT_EQ(w.GetV3Controls(TTextWizard::ClockPage).picture, c.picture);
      EXPECT_FALSE(Child<TEdit>(w, ClockSampleId)->GetText().empty()) << c.header << ": no sample";
      auto* pictures = Child<TComboBox>(w, ClockPictureId);
      int from = -1, to = -1;
      pictures->GetEditSelection(from, to);
      EXPECT_EQ(from, 0);
      EXPECT_EQ(to, static_cast<int>(pictures->GetCaption().size()));
      EXPECT_GT(to, 0);
    }
    // The other pages keep their sections' headers; the database and tag pages their own
    // pictures.
    w.SelectPage(TTextWizard::DatabasePage);
    EXPECT_EQ(w.Header()->GetText(), "Database");
    EXPECT_EQ(w.GetV3Controls(TTextWizard::DatabasePage).picture, 1564u);
    EXPECT_EQ(w.GetV3Controls(TTextWizard::RfidPage).picture, 1592u);
    EXPECT_EQ(w.GetV3Controls(TTextWizard::LinkedPage).picture, 1564u);
    EXPECT_EQ(w.GetV3Controls(TTextWizard::GeneralPage).picture, 1521u);

    w.SelectPage(TTextWizard::SourcePage);
    Click(w, CounterId);
    Type(w, StartValueId, "0042");
    w.NextClicked();
    int from = -1, to = -1;
    Child<TEdit>(w, StartValueId)->GetSelection(from, to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 4);
    return IDCANCEL;
  });
}

TEST_F(TextWizardTest, AToolWithASourceOpensItsPageAndBackLeadsThroughTheSourceList) {
  TText* t = NewText("Text1", "");
  TTextWizard::PresetSource() = TTextWizard::PresetCounter;
  Run(t, true, [&](TTextWizard& w) {
    EXPECT_EQ(w.GetCurrentPage(), TTextWizard::CounterPage);
    EXPECT_EQ(w.GetHistory(), (std::vector<int>{0, 1}));
    EXPECT_EQ(Child<TCheckBox>(w, CounterId)->GetCheck(), BF_CHECKED);
    EXPECT_EQ(Child<TCheckBox>(w, Format1Id)->GetCheck(), BF_CHECKED);
    w.NextClicked();
    EXPECT_EQ(w.GetHistory(), (std::vector<int>{0, 1, 3}));
    w.PrevClicked();
    w.PrevClicked();
    EXPECT_EQ(w.GetCurrentPage(), TTextWizard::SourcePage);
    w.PrevClicked();
    EXPECT_EQ(w.GetCurrentPage(), TTextWizard::GeneralPage);
    return IDCANCEL;
  });
  delete t;
}

TEST_F(TextWizardTest, AnExistingCounterOpensOnItsPageWithBackToTheFirstPage) {
  TText* t = PlaceText("Text1", "");
  auto* v = new TPromptVar(label.get(), 5);
  v->VarIncrement.IncrementType = 1;
  v->DefaultValue = v->Value = TKadroContents("17");
  v->Length = 4;
  label->Vars.Add(v);
  t->Variable = v;
  v->UseCount = 1;
  Run(t, false, [&](TTextWizard& w) {
    EXPECT_EQ(w.GetCurrentPage(), TTextWizard::CounterPage);
    EXPECT_EQ(w.GetHistory(), std::vector<int>{0});
    EXPECT_EQ(Child<TEdit>(w, StartValueId)->GetText(), "17");
    EXPECT_EQ(Child<TExNumEdit>(w, CounterLengthId)->GetValue(), 4);
    EXPECT_FALSE(Child<TEdit>(w, TextId)->IsWindowEnabled());
    return IDCANCEL;
  });
}

// The text's edit shows the object's face; Hebrew and Arabic texts read from the right there.
TEST_F(TextWizardTest, TheTextIsEditedInTheObjectsFaceAndReadingDirection) {
  const struct {
    BYTE charset;
    bool fromRight;
  } cases[] = {{0, false}, {177, true}, {178, true}, {161, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.charset));
    TText* t = PlaceText("Text1", "abc");
    std::strncpy(t->Font.lfFaceName, "DejaVu Serif", sizeof t->Font.lfFaceName - 1);
    t->Font.lfCharSet = c.charset;
    t->PtSizeY = 240;
    Run(t, false, [&](TTextWizard& w) {
      auto* edit = Child<TEdit>(w, TextId);
      EXPECT_EQ(edit->GetFontFace(), "DejaVu Serif");
      EXPECT_EQ(edit->GetFontHeight(), -32) << "24 points on the screen";
      EXPECT_EQ(edit->Attr.ExStyle & 0x3000u, c.fromRight ? 0x3000u : 0u);
      return IDCANCEL;
    });
    label->RemoveObject(t, true);
  }
}

TEST_F(TextWizardTest, AFunctionOutputOpensInComputedModeWithTheTextLocked) {
  TText* t = PlaceText("Text1", "");
  auto* out = new TVar(label.get(), 3);
  out->InputType = VarFunctionOutput;
  label->Vars.Add(out);
  t->Variable = out;
  Run(t, false, [&](TTextWizard& w) {
    EXPECT_TRUE(w.ComputedMode());
    EXPECT_EQ(w.GetCurrentPage(), TTextWizard::GeneralPage);
    EXPECT_EQ(Child<TEdit>(w, TextId)->GetText(), LoadResString(1211));
    for (int id : {TextId, FixedTextId, VariableId}) EXPECT_FALSE(w.ChildWithId(id)->IsWindowEnabled()) << id;
    EXPECT_EQ(Child<TCheckBox>(w, FixedTextId)->GetCheck(), BF_UNCHECKED);
    EXPECT_EQ(Child<TCheckBox>(w, VariableId)->GetCheck(), BF_UNCHECKED);
    return IDCANCEL;
  });
}

TEST_F(TextWizardTest, EveryOtherTextGetsAHiddenFixedValueToLinkTo) {
  TText* t = PlaceText("Text1", "");
  TText* other = PlaceText("Other", "x\ty");
  TText* unlinked = PlaceText("Unlinked", "z");
  TVar* offered = nullptr;
  Run(t, false, [&](TTextWizard& w) {
    EXPECT_EQ(w.Buffer().Linkable.Strings, (std::vector<std::string>{"Other", "Unlinked"}));
    offered = other->SecondVariable;
    return IDCANCEL;
  });
  ASSERT_NE(offered, nullptr);
  // The hidden fixed values the candidates got stay with their objects, also after Cancel.
  EXPECT_EQ(other->SecondVariable, offered);
  EXPECT_NE(unlinked->SecondVariable, nullptr);
  EXPECT_EQ(label->Vars.Size(), 2u);

  ASSERT_EQ(Edit(t,
                 [](TTextWizard& w) {
                   Click(w, VariableId);
                   Click(w, LinkedId);
                   auto* combo = Child<TComboBox>(w, LinkableId);
                   combo->Pick(combo->FindExactString("Other"));
                   Click(w, LinkAddId);
                 }),
            IDOK);
  auto* hidden = dynamic_cast<TPromptVar*>(other->SecondVariable);
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden, offered);
  EXPECT_NE(unlinked->SecondVariable, nullptr) << "an object offered but not linked keeps its hidden value";
  EXPECT_EQ(hidden->DefaultType, 2);
  EXPECT_EQ(hidden->Description, "Other");
  EXPECT_EQ(hidden->DefaultValue.Narrow(), FixedValueText(*other));
  // It goes by the object's name: the label file keeps that name, not a numbered one.
  EXPECT_EQ(hidden->LongName, "Other");
  std::unique_ptr<TLabel> copy = Reopened();
  TVar* reread = FindVarByID(copy->Vars, hidden->ID);
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->LongName, "Other");
  EXPECT_EQ(FindVarByName(copy->Vars, "FixedV" + std::to_string(hidden->ID), -1), nullptr);
  EXPECT_NE(FindVarByName(copy->Vars, "Unlinked", -1), nullptr);
}

// A shelf label's code, the key a look-up finds the product by, turned from a counter into a
// prompted value: the look-up keeps reading it and finds the product of the code typed, and the
// label gains no variable.
TEST_F(TextWizardTest, EditingALookupsKeyKeepsTheLookupFindingItsRecords) {
  SessionProxy = std::make_unique<TISessionProxy>();
  ASSERT_TRUE(SessionProxy->Bind(TISessionProxy::ProgId));
  struct Unbind {
    ~Unbind() { SessionProxy.reset(); }
  } unbind;
  ShelfLookup shelf;
  ASSERT_NO_FATAL_FAILURE(BuildShelfLookup(true, shelf));
  TText* t = shelf.codeText;
  TSeekOperator* lookup = shelf.lookup;
  TVar* product = shelf.product;
  const std::string sql = lookup->SQL;
  TText* gtin = PlaceText("GTIN", "0109501101530003");

  ASSERT_EQ(Edit(t,
                 [](TTextWizard& w) {
                   Click(w, VariableId);
                   Click(w, PromptedId);
                   Type(w, PromptId, "Code?");
                 }),
            IDOK);
  ASSERT_NE(t->Variable, nullptr);
  auto* prompted = dynamic_cast<TPromptVar*>(t->Variable);
  ASSERT_NE(prompted, nullptr);
  EXPECT_EQ(prompted->Prompt, "Code?");
  EXPECT_EQ(prompted->ID, 10001);
  EXPECT_EQ(prompted->LongName, "Code");
  // The code keeps its variable; the barcode offered for linking keeps its hidden fixed value.
  EXPECT_EQ(label->Vars.Size(), 3u);
  EXPECT_NE(gtin->SecondVariable, nullptr);
  ASSERT_EQ(lookup->InVars.Size(), 1u);
  EXPECT_EQ(lookup->InVars[0], prompted);
  EXPECT_EQ(lookup->Parameters[0]->Variable, prompted);
  EXPECT_EQ(lookup->SQL, sql);
  EXPECT_NE(std::find(prompted->Consumers.begin(), prompted->Consumers.end(), lookup), prompted->Consumers.end());

  // The code typed finds its product.
  prompted->SetValue(TKadroContents(std::string("000002")));
  ASSERT_EQ(lookup->StartLifetime(1, false), 0);
  EXPECT_EQ(lookup->Evaluate(), 0);
  EXPECT_EQ(product->Value.Narrow(), "Pears");

  // Saved and read again, the look-up is still keyed on the code.
  std::unique_ptr<TLabel> copy = Reopened();
  EXPECT_EQ(copy->Vars.Size(), 3u);
  TVar* key = FindVarByID(copy->Vars, 10001);
  ASSERT_NE(key, nullptr);
  auto* again = dynamic_cast<TSeekOperator*>(copy->Functions.Size() ? copy->Functions[0] : nullptr);
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->Parameters.GetItemsInContainer(), 1);
  EXPECT_EQ(again->Parameters[0]->Variable, key);
  EXPECT_TRUE(again->HasInput(key->ID));
  EXPECT_EQ(again->SQL, sql);
}

// Whatever the shelf label's code becomes, the look-up keyed on it reads what the code text shows
// now: the product of the code is found, before and after a save.
TEST_F(TextWizardTest, ALookupsKeyFollowsTheCodeTextToAnySource) {
  SessionProxy = std::make_unique<TISessionProxy>();
  ASSERT_TRUE(SessionProxy->Bind(TISessionProxy::ProgId));
  struct Unbind {
    ~Unbind() { SessionProxy.reset(); }
  } unbind;
  struct Case {
    const char* what;
    bool oldIsCounter;
    std::function<void(TTextWizard&)> act;
    const char* typed;  // the value given at print time, or null for what the text holds
    bool fromFixedText = false;  // the code was made a fixed text first
  };
  const auto fixedText = [](TTextWizard& w) {
    Click(w, FixedTextId);
    Type(w, TextId, "000001");
  };
  const Case cases[] = {
      {"fixed text", true,
       [](TTextWizard& w) {
         Click(w, FixedTextId);
         Type(w, TextId, "000002");
       },
       nullptr},
      {"prompted", true,
       [](TTextWizard& w) {
         Click(w, VariableId);
         Click(w, PromptedId);
         Type(w, PromptId, "Code?");
       },
       "000002"},
      {"counter", false,
       [](TTextWizard& w) {
         Click(w, VariableId);
         Click(w, CounterId);
         Type(w, StartValueId, "000002");
       },
       nullptr},
      {"counter after a fixed text", true,
       [](TTextWizard& w) {
         Click(w, VariableId);
         Click(w, CounterId);
         Type(w, StartValueId, "000002");
       },
       nullptr, true},
      {"prompted after a fixed text", true,
       [](TTextWizard& w) {
         Click(w, VariableId);
         Click(w, PromptedId);
         Type(w, PromptId, "Code?");
       },
       "000002", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    label = std::make_unique<TLabel>(true);
    ShelfLookup shelf;
    ASSERT_NO_FATAL_FAILURE(BuildShelfLookup(c.oldIsCounter, shelf));
    TText* t = shelf.codeText;
    TSeekOperator* lookup = shelf.lookup;
    TVar* product = shelf.product;

    if (c.fromFixedText) {
      ASSERT_EQ(Edit(t, fixedText), IDOK);
    }
    ASSERT_EQ(Edit(t, c.act), IDOK);
    EXPECT_TRUE(reported.empty());
    TVar* now = t->Variable ? t->Variable : t->SecondVariable;
    ASSERT_NE(now, nullptr);
    ASSERT_EQ(lookup->InVars.Size(), 1u);
    EXPECT_EQ(lookup->InVars[0], now);
    ASSERT_EQ(lookup->Parameters.GetItemsInContainer(), 1);
    EXPECT_EQ(lookup->Parameters[0]->Variable, now);
    EXPECT_NE(lookup->SQL.find(":" + now->LongName), std::string::npos) << lookup->SQL;

    if (c.typed) now->SetValue(TKadroContents(std::string(c.typed)));
    ASSERT_EQ(lookup->StartLifetime(1, false), 0);
    EXPECT_EQ(lookup->Evaluate(), 0);
    EXPECT_EQ(product->Value.Narrow(), "Pears");

    std::unique_ptr<TLabel> copy = Reopened();
    auto* again = dynamic_cast<TSeekOperator*>(copy->Functions.Size() ? copy->Functions[0] : nullptr);
    ASSERT_NE(again, nullptr);
    TVar* key = FindVarByID(copy->Vars, now->ID);
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(again->Parameters.GetItemsInContainer(), 1);
    EXPECT_EQ(again->Parameters[0]->Variable, key);
    EXPECT_TRUE(again->HasInput(key->ID));
  }
}

// Every text of the labels the package ships can be finished in the wizard as it stands: a
// counter there asks for its start at print time with a prompt of its own, which the finish
// requires.
TEST_F(TextWizardTest, EveryShippedExampleTextFinishesUnchanged) {
  namespace fs = std::filesystem;
  if (GlobalBarServer() == nullptr) CreateBarcodeEngine(1, kadro::platform::ProgramDataDir(), false, true);
  SessionProxy = std::make_unique<TISessionProxy>();
  ASSERT_TRUE(SessionProxy->Bind(TISessionProxy::ProgId));
  struct Unbind {
    ~Unbind() { SessionProxy.reset(); }
  } unbind;
  const std::string examples = InHome("examples");
  fs::copy(fs::path(kadro::platform::ProgramDataDir()) / "examples", examples);
  int variables = 0;
  for (const auto& entry : fs::directory_iterator(examples)) {
    if (entry.path().extension() != ".lbl") continue;
    kadroDocManager manager(dmMDI, nullptr, {});
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(entry.path().string());
    ASSERT_TRUE(doc.InitDoc() && doc.Open(0)) << entry.path();
    TLabel& shipped = *doc.GetLabel();
    const std::vector<TObject*> objects(shipped.GetObjects().begin(), shipped.GetObjects().end());
    for (TObject* o : objects) {
      // A text sharing its name with a barcode that shows the same variable finishes under it too.
      if (o->Kind != KindText) continue;
      auto* t = static_cast<TText*>(o);
      SCOPED_TRACE(entry.path().filename().string() + ": " + t->Name);
      variables += t->Variable != nullptr ? 1 : 0;
      reported.clear();
      std::unique_ptr<TObject> owned = shipped.RemoveObject(t, false);
      const int answer = Run(t, false, [](TTextWizard& w) {
        w.FinishButton()->Click();
        return IDCANCEL;
      });
      shipped.AddObject(std::move(owned), false);
      EXPECT_EQ(answer, IDOK);
      EXPECT_TRUE(reported.empty()) << "message " << reported.front().first;
    }
  }
  // The counters and look-ups of the examples were among them.
  EXPECT_GE(variables, 3);
}

TEST_F(TextWizardTest, AFinishRefusesMissingInputWithItsMessageAndFocus) {
  PlaceText("Taken", "t");
  struct Case {
    std::function<void(TTextWizard&)> act;
    int message, focus;
  };
  const Case cases[] = {
      {[](TTextWizard& w) { Type(w, ObjectNameId, ""); }, 1293, ObjectNameId},
      {[](TTextWizard& w) { Type(w, ObjectNameId, "TAKEN"); }, 1291, ObjectNameId},
      {[](TTextWizard& w) { Type(w, TextId, ""); }, 1010, TextId},
      {[](TTextWizard& w) {
         Click(w, VariableId);
         Click(w, PromptedId);
       },
       1200, PromptId},
      {[](TTextWizard& w) {
         Click(w, VariableId);
         Click(w, CounterId);
         Type(w, StartValueId, "");
       },
       1201, StartValueId},
      {[](TTextWizard& w) {
         Click(w, VariableId);
         Click(w, CounterId);
         Click(w, RollOverId);
       },
       1258, RollOverValueId},
      {[](TTextWizard& w) {
         Click(w, VariableId);
         Click(w, CounterId);
         Click(w, AskStartId);
       },
       1200, StartPromptId},
      {[](TTextWizard& w) {
         Click(w, VariableId);
         Click(w, LinkedId);
       },
       1292, LinksId},
      {[](TTextWizard& w) {
         Click(w, VariableId);
         Click(w, DatabaseId);
       },
       1274, FieldId},
  };
  for (const Case& c : cases) {
    TText* t = PlaceText("Text1", "abc");
    // Opening the wizard gives the other texts their hidden fixed values; a refusal changes
    // nothing more.
    Run(t, false, [](TTextWizard&) { return IDCANCEL; });
    const std::string before = LabelBytes();
    reported.clear();
    EXPECT_EQ(Edit(t, c.act), IDCANCEL);
    ASSERT_EQ(reported.size(), 1u) << c.message;
    EXPECT_EQ(reported[0], std::make_pair(c.message, c.focus));
    EXPECT_EQ(LabelBytes(), before) << c.message;
    label->RemoveObject(t, true);
  }
}

TEST_F(TextWizardTest, ANewCounterIsAPromptedVariableNamedAsItsObject) {
  TText* t = PlaceText("Serial", "abc");
  ASSERT_EQ(Edit(t,
                 [](TTextWizard& w) {
                   Click(w, VariableId);
                   Click(w, CounterId);
                   Type(w, StartValueId, "0001");
                   Click(w, UpId);
                 }),
            IDOK);
  auto* v = dynamic_cast<TPromptVar*>(t->Variable);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->LongName, "Serial");
  EXPECT_EQ(v->DefaultValue.Narrow(), "0001");
  EXPECT_EQ(v->DefaultType, 2);
  EXPECT_EQ(v->FormatID, 1);
  EXPECT_EQ(v->VarIncrement.IncrementType, 1);
  EXPECT_FALSE(v->HasMinValue || v->HasMaxValue);
  EXPECT_EQ(t->SecondVariable, nullptr);
  // The label reads back the same.
  std::unique_ptr<TLabel> copy = Reopened();
  TVar* read = FindVarByName(copy->Vars, "Serial", -1);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->DefaultValue.Narrow(), "0001");
  EXPECT_EQ(read->VarIncrement.IncrementType, 1);
}

TEST_F(TextWizardTest, ACounterRollingOverDownwardKeepsItsStartAsMaximum) {
  TText* t = PlaceText("Down", "abc");
  ASSERT_EQ(Edit(t,
                 [](TTextWizard& w) {
                   Click(w, VariableId);
                   Click(w, CounterId);
                   Type(w, StartValueId, "100");
                   Click(w, DownId);
                   Click(w, RollOverId);
                   Type(w, RollOverValueId, "1");
                 }),
            IDOK);
  TVar* v = t->Variable;
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->VarIncrement.IncrementType, 2);
  EXPECT_TRUE(v->RollOver && v->HasMinValue && v->HasMaxValue);
  EXPECT_EQ(v->MaxValue.Narrow(), "100");
  EXPECT_EQ(v->MinValue.Narrow(), "1");
}

TEST_F(TextWizardTest, TheCounterPreviewShowsTenValues) {
  CounterPreviewSettings s;
  s.length = 3;
  s.start = "1";
  EXPECT_EQ(CounterPreviewText(label.get(), s), "1, 2, 3, 4, 5, 6, 7, 8, 9, 10");
  s.up = false;
  s.start = "3";
  s.rollOver = true;
  s.rollOverValue = "1";
  s.labelsPerValue = 2;
  EXPECT_EQ(CounterPreviewText(label.get(), s), "3, 3, 2, 2, 1, 1, 3, 3, 2, 2");
  s.start = "";
  EXPECT_EQ(CounterPreviewText(label.get(), s), "");
}

// A roll-over value on the far side of the start value (above it while counting down, below it
// while counting up) still names the range the counter runs in: the preview shows the values the
// finished counter prints, and that counter prints them without a complaint about its limits.
TEST_F(TextWizardTest, ARollOverValueBeyondTheStartMakesTheRangeTheCounterRunsIn) {
  struct Case {
    bool up;
    const char *start, *rollOver, *preview, *min, *max;
  };
  const Case cases[] = {
      {false, "5", "10", "5, 10, 9, 8, 7, 6, 5, 10, 9, 8", "5", "10"},
      {true, "10", "5", "10, 5, 6, 7, 8, 9, 10, 5, 6, 7", "5", "10"},
      {false, "3", "1", "3, 2, 1, 3, 2, 1, 3, 2, 1, 3", "1", "3"},
      {true, "1", "3", "1, 2, 3, 1, 2, 3, 1, 2, 3, 1", "1", "3"},
      {true, "555", "123", "555, 123, 124, 125, 126, 127, 128, 129, 130, 131", "123", "555"},
      {false, "5", "8", "5, 8, 7, 6, 5, 8, 7, 6, 5, 8", "5", "8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + (c.up ? " up to " : " down to ") + c.rollOver);
    CounterPreviewSettings s;
    s.length = 3;
    s.start = c.start;
    s.up = c.up;
    s.rollOver = true;
    s.rollOverValue = c.rollOver;
    EXPECT_EQ(CounterPreviewText(label.get(), s), c.preview);

    TText* t = PlaceText(std::string("Counter") + c.start + c.rollOver, "abc");
    std::string shown;
    ASSERT_EQ(Edit(t,
                   [&](TTextWizard& w) {
                     Click(w, VariableId);
                     Click(w, CounterId);
                     Type(w, CounterLengthId, "3");
                     Type(w, StartValueId, c.start);
                     Click(w, c.up ? UpId : DownId);
                     Click(w, RollOverId);
                     Type(w, RollOverValueId, c.rollOver);
                     Child<TEdit>(w, RollOverValueId)->SetFocus();
                     Child<TEdit>(w, CounterPreviewId)->SetFocus();
                     shown = Child<TEdit>(w, CounterPreviewId)->GetText();
                   }),
              IDOK);
    EXPECT_EQ(shown, c.preview);
    TVar* v = t->Variable;
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->MinValue.Narrow(), c.min);
    EXPECT_EQ(v->MaxValue.Narrow(), c.max);

    // Opened again, the counter shows the roll-over value it was given, whichever limit holds
    // it, and finishing again keeps the same range.
    std::string reopened, previewAgain;
    ASSERT_EQ(Edit(t,
                   [&](TTextWizard& w) {
                     reopened = Child<TEdit>(w, RollOverValueId)->GetText();
                     Child<TEdit>(w, RollOverValueId)->SetFocus();
                     Child<TEdit>(w, CounterPreviewId)->SetFocus();
                     previewAgain = Child<TEdit>(w, CounterPreviewId)->GetText();
                   }),
              IDOK);
    EXPECT_EQ(reopened, c.rollOver);
    EXPECT_EQ(previewAgain, c.preview);
    v = t->Variable;
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->MinValue.Narrow(), c.min);
    EXPECT_EQ(v->MaxValue.Narrow(), c.max);
    // The counter finished again prints what the preview showed.
    std::string printed;
    for (int i = 0; i < 10; ++i) {
      TKadroContents text;
      EXPECT_EQ(v->GetPrintText(text, nullptr), 0) << i;
      printed += (i ? ", " : "") + text.Narrow();
      v->Increment(1, 1);
    }
    EXPECT_EQ(printed, c.preview);
  }
}

// The length is taken when the user leaves its edit, or when the number edit tells a change of
// its value (as a notification, or as the in-house edits' own message); a number edit without a
// row for that change (the prompt length) changes nothing.
TEST_F(TextWizardTest, ShorteningTheCounterCutsItsStartValue) {
  TText* t = PlaceText("Text1", "abc");
  std::vector<std::string> starts;
  Run(t, false, [&](TTextWizard& w) {
    auto notify = [&](int id, UINT code) {
      w.SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(id), static_cast<WORD>(code)),
                    static_cast<LPARAM>(w.ChildWithId(id)->GetHandle()));
    };
    auto start = [&] { return Child<TEdit>(w, StartValueId)->GetText(); };
    Click(w, VariableId);
    Click(w, CounterId);
    Type(w, StartValueId, "123456");
    Child<TEdit>(w, CounterLengthId)->SetFocus();
    Type(w, CounterLengthId, "5");
    starts.push_back(start());  // typing alone takes nothing yet
    Child<TEdit>(w, PromptId)->SetFocus();
    starts.push_back(start());
    Type(w, CounterLengthId, "4");
    notify(PromptLengthId, textwiz::NumberChanged);
    starts.push_back(start());
    notify(CounterLengthId, textwiz::NumberChanged);
    starts.push_back(start());
    Type(w, CounterLengthId, "3");
    w.SendMessage(textwiz::NumberChanged, CounterLengthId, 0);
    starts.push_back(start());
    return IDCANCEL;
  });
  EXPECT_EQ(starts, (std::vector<std::string>{"123456", "12345", "12345", "1234", "123"}));
}

// The wizard's own response table, row by row: the control, the notification and the handler.
TEST(TextWizardTable, EveryRowNamesItsControlNotificationAndHandler) {
  const UINT kill = textwiz::EditKillFocus, set = textwiz::EditSetFocus, number = textwiz::NumberChanged,
             left = textwiz::ComboKillFocus;
  std::vector<std::tuple<UINT, UINT, std::string>> expected = {
      {FontButtonId, BN_CLICKED, "FontClicked"},
      {CounterId, BN_CLICKED, "SourceKindClicked"},      {PromptedId, BN_CLICKED, "SourceKindClicked"},
      {DateId, BN_CLICKED, "SourceKindClicked"},         {TimeId, BN_CLICKED, "SourceKindClicked"},
      {LinkedId, BN_CLICKED, "SourceKindClicked"},       {RfidId, BN_CLICKED, "SourceKindClicked"},
      {ScriptId, BN_CLICKED, "SourceKindClicked"},       {DatabaseId, BN_CLICKED, "SourceKindClicked"},
      {FixedTextId, BN_CLICKED, "TextModeClicked"},      {VariableId, BN_CLICKED, "TextModeClicked"},
      {AskStartId, BN_CLICKED, "CounterLengthChanged"},  {StartValueId, kill, "CounterLengthChanged"},
      {CounterLengthId, kill, "CounterLengthChanged"},   {CounterLengthId, number, "CounterLengthChanged"},
      {UpId, BN_CLICKED, "UpdateCounterPreview"},        {DownId, BN_CLICKED, "UpdateCounterPreview"},
      {StepId, kill, "UpdateCounterPreview"},            {StepId, number, "UpdateCounterPreview"},
      {LabelsPerValueId, kill, "UpdateCounterPreview"},  {LabelsPerValueId, number, "UpdateCounterPreview"},
      {CounterPreviewId, set, "UpdateCounterPreview"},   {CounterPreview2Id, set, "UpdateCounterPreview"},
      {RollOverValueId, kill, "UpdateCounterPreview"},   {RollOverId, BN_CLICKED, "RollOverClicked"},
      {Format0Id, BN_CLICKED, "InputKindClicked"},       {Format1Id, BN_CLICKED, "InputKindClicked"},
      {Format2Id, BN_CLICKED, "InputKindClicked"},       {CurrencyId, BN_CLICKED, "InputKindClicked"},
      {ClockPictureId, CBN_SELCHANGE, "UpdateClockPreview"}, {ClockPictureId, left, "UpdateClockPreview"},
      {PrinterClockPictureId, CBN_SELCHANGE, "UpdateClockPreview"},
      {DaysId, kill, "UpdateClockPreview"},              {DaysId, number, "UpdateClockPreview"},
      {MonthsId, kill, "UpdateClockPreview"},            {MonthsId, number, "UpdateClockPreview"},
      {YearsId, kill, "UpdateClockPreview"},             {YearsId, number, "UpdateClockPreview"},
      {SecondsId, kill, "UpdateClockPreview"},           {SecondsId, number, "UpdateClockPreview"},
      {MinutesId, kill, "UpdateClockPreview"},           {MinutesId, number, "UpdateClockPreview"},
      {HoursId, kill, "UpdateClockPreview"},             {HoursId, number, "UpdateClockPreview"},
      {ClockSampleId, set, "UpdateClockPreview"},        {PrinterKeepsId, BN_CLICKED, "PrinterKeepsClicked"},
      {DatabaseButtonId, BN_CLICKED, "DatabaseClicked"}, {FieldId, CBN_SELCHANGE, "FieldSelected"},
      {FieldLengthId, kill, "FieldLengthChanged"},       {FieldLengthId, number, "FieldLengthChanged"},
      {LinksId, LBN_SELCHANGE, "UpdateLinkButtons"},     {LinkableId, CBN_SELCHANGE, "UpdateAddButton"},
      {LinkAddId, BN_CLICKED, "AddLink"},                {LinkRemoveId, BN_CLICKED, "RemoveLink"},
      {LinkUpId, BN_CLICKED, "MoveLinkUp"},              {LinkDownId, BN_CLICKED, "MoveLinkDown"},
      {NoSeparatorId, BN_CLICKED, "SeparatorClicked"},   {NewLineId, BN_CLICKED, "SeparatorClicked"},
      {OwnSeparatorId, BN_CLICKED, "SeparatorClicked"},  {TagTypeId, CBN_SELCHANGE, "TagTypeSelected"},
      {TagSubtypeId, CBN_SELCHANGE, "TagSubtypeSelected"}, {RfidSettingsId, BN_CLICKED, "RfidSettingsClicked"},
      {RfidBindingId, BN_CLICKED, "RfidBindingClicked"}, {SpecialCharsId, BN_CLICKED, "SpecialCharsClicked"},
  };
  ASSERT_EQ(expected.size(), 64u);
  std::vector<std::tuple<UINT, UINT, std::string>> rows;
  for (const TResponseEntry& e : TTextWizard::ResponseRows()) {
    EXPECT_EQ(e.Kind, TResponseEntry::ChildNotify);
    rows.emplace_back(e.Id, e.NotifyCode, e.Name);
  }
  std::sort(expected.begin(), expected.end());
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, expected);
}

TEST_F(TextWizardTest, MoneyPicturesLeaveRoomForTheirSeparators) {
  const std::pair<int, const char*> cases[] = {{10, "999,999.99"}, {8, "9,999.99"}, {7, "999.99"}, {3, ".99"}, {4, "9.99"}};
  for (const auto& [length, picture] : cases) EXPECT_EQ(MoneyPictureText(length, ",", "."), picture) << length;
}

TEST_F(TextWizardTest, ACurrencyConversionShowsTheOutputOfANewFunction) {
  WriteFile(InHome("rates/EURO.DEF"),
            "[GENERAL]\nnCurrencies=2\n[CURRENCY1]\nName=Euro\nRate=1\n[CURRENCY2]\nName=Mark\nRate=1.95583\n");
  ASSERT_EQ(ReadCurrencyTable(InHome("rates")), 2);
  TText* t = PlaceText("Price", "abc");
  ASSERT_EQ(Edit(t,
                 [](TTextWizard& w) {
                   Click(w, VariableId);
                   Click(w, PromptedId);
                   Type(w, PromptId, "Price?");
                   Click(w, CurrencyId);
                   Child<TComboBox>(w, TargetCurrencyId)->Pick(1);
                 }),
            IDOK);
  TVar* out = t->Variable;
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->InputType, VarFunctionOutput);
  auto* euro = dynamic_cast<TEuroOperator*>(label->Functions.Size() ? label->Functions[0] : nullptr);
  ASSERT_NE(euro, nullptr);
  ASSERT_EQ(euro->InVars.Size(), 1u);
  TVar* in = euro->InVars[0];
  EXPECT_EQ(in->LongName, "PromptV" + std::to_string(in->ID));
  EXPECT_EQ(out->LongName, "Price");
  EXPECT_EQ(in->GetOutputPicture()->GetText(), "999,999.99");
  EXPECT_EQ(out->GetOutputPicture()->GetText(), "999,999.99");
  ReleaseCurrencyTable();
}

TEST_F(TextWizardTest, FixedTextAfterACounterDropsTheCounterForAHiddenFixedValue) {
  TText* t = PlaceText("Text1", "abc");
  ASSERT_EQ(Edit(t,
                 [](TTextWizard& w) {
                   Click(w, VariableId);
                   Click(w, CounterId);
                 }),
            IDOK);
  const int counterId = t->Variable->ID;
  ASSERT_EQ(Edit(t,
                 [](TTextWizard& w) {
                   Click(w, FixedTextId);
                   Type(w, TextId, "Fixed");
                 }),
            IDOK);
  EXPECT_EQ(t->Variable, nullptr);
  ASSERT_NE(t->SecondVariable, nullptr);
  // The counter left the label: its hidden fixed value is the only variable.
  EXPECT_EQ(label->Vars.Size(), 1u);
  EXPECT_EQ(label->Vars[0], t->SecondVariable);
  // The counter is kept aside for Undo under its number: the hidden value takes another one.
  EXPECT_NE(t->SecondVariable->ID, counterId);
  EXPECT_TRUE(label->Registry.IsParkedVariableID(counterId));
  EXPECT_EQ(t->SecondVariable->LongName, "Text1");
  EXPECT_EQ(t->SecondVariable->DefaultValue.Narrow(), "Fixed");
  EXPECT_EQ(t->Contents.Narrow(), "Fixed");
}

TEST_F(TextWizardTest, AVariableAnotherObjectShowsStaysInTheLabel) {
  TText* t = PlaceText("Text1", "abc");
  TText* other = PlaceText("Text2", "abc");
  auto* v = new TPromptVar(label.get(), 9);
  v->LongName = "Shared";
  label->Vars.Add(v);
  t->Variable = other->Variable = v;
  v->UseCount = 2;
  ASSERT_EQ(Edit(t,
                 [](TTextWizard& w) {
                   Click(w, FixedTextId);
                   Type(w, TextId, "Own");
                 }),
            IDOK);
  EXPECT_EQ(FindVarByID(label->Vars, 9), v);
  EXPECT_EQ(v->UseCount, 1);
  // Saved and read back, the other object still shows it.
  std::unique_ptr<TLabel> copy = Reopened();
  ASSERT_NE(FindVarByID(copy->Vars, 9), nullptr);
  int showing = 0;
  for (TObject* o : copy->GetObjects()) showing += o->Variable != nullptr && o->Variable->ID == 9 ? 1 : 0;
  EXPECT_EQ(showing, 1);
}

TEST_F(TextWizardTest, LinkedObjectsBecomeTheInputsOfANewConcatenation) {
  TText* a = PlaceText("A", "one");
  TText* b = PlaceText("B", "two");
  TText* t = PlaceText("Joined", "abc");
  ASSERT_EQ(Edit(t,
                 [](TTextWizard& w) {
                   Click(w, VariableId);
                   Click(w, LinkedId);
                   auto* combo = Child<TComboBox>(w, LinkableId);
                   for (const char* name : {"B", "A"}) {
                     combo->Pick(combo->FindExactString(name));
                     Click(w, LinkAddId);
                   }
                   // Twice the same is not added.
                   EXPECT_FALSE(w.ChildWithId(LinkAddId)->IsWindowEnabled());
                   Click(w, NewLineId);
                 }),
            IDOK);
  auto* conc = dynamic_cast<TConcOperator*>(label->Functions.Size() ? label->Functions[0] : nullptr);
  ASSERT_NE(conc, nullptr);
  ASSERT_EQ(conc->Order.size(), 2u);
  EXPECT_EQ(conc->Order[0], b->SecondVariable->ID);
  EXPECT_EQ(conc->Order[1], a->SecondVariable->ID);
  EXPECT_EQ(std::string(conc->Separator), "\r\n");
  EXPECT_EQ(t->Contents.Narrow(), "two\r\none");
  ASSERT_NE(t->Variable, nullptr);
  EXPECT_EQ(t->Variable->LongName, "Joined");
  EXPECT_TRUE(conc->HasOutput(t->Variable->ID));
}

TEST_F(TextWizardTest, MovingLinksKeepsThemWithinTheList) {
  PlaceText("A", "one");
  PlaceText("B", "two");
  TText* t = PlaceText("Joined", "abc");
  Run(t, false, [&](TTextWizard& w) {
    Click(w, VariableId);
    Click(w, LinkedId);
    auto* combo = Child<TComboBox>(w, LinkableId);
    auto* list = Child<TListBox>(w, LinksId);
    for (const char* name : {"A", "B"}) {
      combo->Pick(combo->FindExactString(name));
      Click(w, LinkAddId);
    }
    list->Pick(0);
    EXPECT_FALSE(w.ChildWithId(LinkUpId)->IsWindowEnabled());
    w.MoveLinkUp();
    EXPECT_EQ(list->GetString(0), "A");
    Click(w, LinkDownId);
    EXPECT_EQ(list->GetString(1), "A");
    EXPECT_EQ(list->GetSelIndex(), 1);
    EXPECT_FALSE(w.ChildWithId(LinkDownId)->IsWindowEnabled());
    Click(w, LinkRemoveId);
    list->Pick(0);
    Click(w, LinkRemoveId);
    for (int id : {LinkUpId, LinkDownId, LinkRemoveId}) EXPECT_FALSE(w.ChildWithId(id)->IsWindowEnabled()) << id;
    return IDCANCEL;
  });
}

TEST_F(TextWizardTest, ADateWithOffsetsStepsAndALongPictureWidensTheVariable) {
  TText* t = PlaceText("When", "abc");
  ASSERT_EQ(Edit(t,
                 [](TTextWizard& w) {
                   Click(w, VariableId);
                   Click(w, DateId);
                   Type(w, DaysId, "1");
                   auto* combo = Child<TExactComboBox>(w, ClockPictureId);
                   combo->Pick(combo->GetCount() - 1);
                 }),
            IDOK)
      << (reported.empty() ? 0 : reported[0].first);
  auto* v = dynamic_cast<TClockVar*>(t->Variable);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->FormatID, 6);
  EXPECT_EQ(v->VarIncrement.IncrementType, 3);
  EXPECT_EQ(v->VarIncrement.StepKind, 1);
  EXPECT_EQ(v->VarIncrement.StepDay, 1);
  EXPECT_GE(v->Length, static_cast<int>(v->GetOutputPicture()->GetText().size()));
  EXPECT_EQ(v->LongName, "When");
}

// The clock page's sample is what the clock will print: the date or time moved by the offsets
// typed, not today's.
TEST_F(TextWizardTest, TheClockSampleShowsTheOffsetDateOrTime) {
  ::setenv("TZ", "UTC", 1);
  tzset();
  PinClock(2026, 1, 31, 22, 30, 0, 0);
  const struct {
    int kind, offsetId;
    const char* typed;
    TPictureValue moved;
  } cases[] = {
      {DateId, DaysId, "2", TPictureValue::FromDate(2, 2, 2026)},
      {DateId, MonthsId, "1", TPictureValue::FromDate(28, 2, 2026)},
      {DateId, YearsId, "1", TPictureValue::FromDate(31, 1, 2027)},
      {TimeId, HoursId, "3", TPictureValue::FromTime(1, 30, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    TText* t = PlaceText("When", "abc");
    std::string picture, sample;
    Run(t, false, [&](TTextWizard& w) {
      Click(w, VariableId);
      w.SelectPage(TTextWizard::SourcePage);
      Click(w, c.kind);
      w.NextClicked();
      EXPECT_EQ(w.GetCurrentPage(), TTextWizard::ClockPage);
      Type(w, c.offsetId, c.typed);
      // Leaving the field updates the sample.
      TWindow* field = w.ChildWithId(c.offsetId);
      w.SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(c.offsetId), static_cast<WORD>(textwiz::EditKillFocus)),
                    static_cast<LPARAM>(field->GetHandle()));
      picture = Child<TComboBox>(w, ClockPictureId)->GetCaption();
      sample = Child<TEdit>(w, ClockSampleId)->GetText();
      return IDCANCEL;
    });
    ASSERT_FALSE(picture.empty());
    std::unique_ptr<TPicture> expected;
    if (c.kind == DateId)
      expected = std::make_unique<TDatePicture>(picture);
    else
      expected = std::make_unique<TTimePicture>(picture);
    TKadroContents text;
    expected->FormatValue(text, c.moved);
    EXPECT_EQ(sample, text.Narrow()) << picture;
  }
  ::unsetenv("TZ");
  tzset();
}

// A date counted from another date (a date addition) is one of the computed outputs: the wizard
// opens on its first page with the text locked, and finishing leaves the function and its output
// as they were.
TEST_F(TextWizardTest, ADateAdditionOpensComputedAndFinishingKeepsIt) {
  auto* given = new TVar(label.get(), 5);
  given->LongName = "Given";
  given->SetFormatID(6);
  given->SetPictureType(PictureDate);
  given->GetInputPicture()->SetText("DD.MM.YYYY");
  given->Length = 10;
  label->Vars.Add(given);
  auto* out = new TVar(label.get(), 6);
  out->InputType = VarFunctionOutput;
  out->SetFormatID(6);
  out->SetPictureType(PictureDate);
  out->GetInputPicture()->SetText("DD.MM.YYYY");
  out->GetOutputPicture()->SetText("DD.MM.YYYY");
  out->Length = 10;
  label->Vars.Add(out);
  auto add = std::make_unique<TDateAddOperator>(label.get(), 3);
  add->AddInput(given);
  add->InVar = given;
  add->Days = 30;
  add->Years = 2;
  add->AddOutput(out);
  label->Functions.Add(std::move(add));
  TText* t = PlaceText("Expires", "");
  t->Variable = out;
  t->VariableID = out->ID;
  ASSERT_EQ(Edit(t,
                 [&](TTextWizard& w) {
                   EXPECT_TRUE(w.ComputedMode());
                   EXPECT_EQ(w.GetCurrentPage(), TTextWizard::GeneralPage);
                   EXPECT_EQ(Child<TEdit>(w, TextId)->GetText(), LoadResString(1211));
                   EXPECT_FALSE(Child<TEdit>(w, TextId)->IsWindowEnabled());
                 }),
            IDOK);
  ASSERT_EQ(label->Functions.Size(), 1u);
  auto* kept = dynamic_cast<TDateAddOperator*>(label->Functions[0]);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->ID, 3);
  EXPECT_EQ(kept->InVar, given);
  EXPECT_EQ(kept->Days, 30);
  EXPECT_EQ(kept->Years, 2);
  EXPECT_EQ(t->Variable, out);
}

TEST_F(TextWizardTest, ThePrinterHooksRunTheWizardOnText) {
  InstallTextWizardHook();
  TText* t = PlaceText("Text1", "abc");
  std::unique_ptr<TObject> owned = label->RemoveObject(t, false);
  SetDialogResponder([](TWindow& w) {
    auto& wizard = dynamic_cast<TTextWizard&>(w);
    Type(wizard, TextId, "changed");
    wizard.FinishButton()->Click();
    return IDCANCEL;
  });
  EXPECT_EQ(LabelEditorHooks().TextWizard(*label, *t, false), IDOK);
  EXPECT_EQ(t->Contents.Narrow(), "changed");
  label->AddObject(std::move(owned), false);
  SetLabelEditorHooks({});
}

}  // namespace

namespace {

TEST_F(TextWizardTest, TheLauncherKeepsACancelledTextAndUndoesTheLossOfItsDatabaseVariable) {
  InstallTextWizardHook();
  TText* t = PlaceText("Field", "abc");
  auto* field = new TVar(label.get(), 4);
  field->InputType = VarDatabaseOutput;
  label->Vars.Add(field);
  t->Variable = field;
  field->UseCount = 1;
  t->SetSelected(true);
  // Cancelled: the text stays as it was.
  SetDialogResponder([](TWindow&) { return IDCANCEL; });
  label->EditObjectProperties(POINT{0, 0}, true, false);
  ASSERT_EQ(label->GetObjects().Size(), 1u);
  EXPECT_EQ(t->Variable, field);
  // The database set-up dropped the field's variable while the wizard was open.
  SetDialogResponder([&](TWindow& w) {
    if (dynamic_cast<TTextWizard*>(&w)) label->Vars.Remove(field, true);
    return IDCANCEL;
  });
  label->EditObjectProperties(POINT{0, 0}, true, false);
  SetDialogResponder(nullptr);
  EXPECT_EQ(label->GetObjects().Size(), 0u);
  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
  ASSERT_EQ(label->GetObjects().Size(), 1u);
  TObject* back = *label->GetObjects().begin();
  EXPECT_EQ(back->GetName(), "Field");
  EXPECT_EQ(back->Variable, nullptr);
  SetLabelEditorHooks({});
}

}  // namespace

namespace {

// A counter the printer keeps, on a text in a printer font whose driver value allows printer
// counters (bit 1) and a prefix or suffix with them (bit 2).
class PrinterKeptTextTest : public TextWizardTest {
 protected:
  TText* PrinterText(const std::string& name) {
    TText* t = PlaceText(name, "abc");
    t->PrinterFont = true;
    t->TextFlags |= 1;
    t->DriverFontFlags = 0x1 | 0x2;
    return t;
  }
  // Sets up a printer counter and finishes; answers the wizard's result.
  int FinishCounter(TText* t, const std::string& length, const std::function<void(TTextWizard&)>& more) {
    return Edit(t, [&](TTextWizard& w) {
      Click(w, VariableId);
      Click(w, CounterId);
      Type(w, CounterLengthId, length);
      Click(w, Format1Id);
      more(w);
      Child<TCheckBox>(w, PrinterKeepsId)->Check();
    });
  }
  std::vector<int32_t> EntryIds() const {
    std::vector<int32_t> ids;
    for (const auto& e : entries) ids.push_back(e.first);
    return ids;
  }
};

TEST_F(PrinterKeptTextTest, APrinterCounterIsCheckedAgainstTheDriversCounterRecord) {
  struct Case {
    const char* model;
    const char* length;
    int across;
    bool down;
    bool rollOver;
    std::vector<int32_t> refused;  // the entries of 1335; none: finished
  };
  const Case cases[] = {
      {"kadro-tl203.model", "8", 1, false, false, {}},
      {"kadro-tl300r.model", "8", 1, false, true, {}},
      {"kadro-tl203.model", "8", 2, false, false, {1342}},
      {"kadro-tl203.model", "100", 1, false, false, {1338}},
      {"kadro-tl300r.model", "100", 1, false, false, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    Bind(c.model);
    label->GetSettings().WebX = c.across;
    TText* t = PrinterText("Counter" + std::to_string(++n));
    reported.clear();
    entries.clear();
    const int result = FinishCounter(t, c.length, [&](TTextWizard& w) {
      if (c.down) Click(w, DownId);
      if (c.rollOver) {
        Click(w, RollOverId);
        Type(w, RollOverValueId, "99");
      }
    });
    if (c.refused.empty()) {
      EXPECT_EQ(result, IDOK) << n << " " << (reported.empty() ? 0 : reported[0].first);
      EXPECT_TRUE(t->PrinterSideVariable) << n;
    } else {
      EXPECT_EQ(result, IDCANCEL) << n;
      ASSERT_EQ(reported.size(), 1u) << n;
      EXPECT_EQ(reported[0], std::make_pair(1335, static_cast<int>(PrinterKeepsId))) << n;
      EXPECT_EQ(EntryIds(), c.refused) << n;
      EXPECT_FALSE(t->PrinterSideVariable) << n;
      EXPECT_EQ(t->Variable, nullptr) << n;
    }
    label->GetSettings().WebX = 1;
    label->RemoveObject(t, true);
  }
}

// A variable the label's tag writes hands its blocks to the one that replaces it, which must
// fit their run: a finish the tag refuses (1620) leaves the saved label as it was.
TEST_F(PrinterKeptTextTest, ANewSourceMustFitTheTagBlocksOfTheOldOne) {
  Bind("kadro-tl300r.model");
  TText* t = PlaceText("Lot", "abc");
  ASSERT_EQ(Edit(t,
                 [](TTextWizard& w) {
                   Click(w, VariableId);
                   Click(w, PromptedId);
                   Type(w, PromptId, "Lot?");
                   Type(w, PromptLengthId, "2");
                 }),
            IDOK);
  TVar* old = t->Variable;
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
    return Edit(t, [digits](TTextWizard& w) {
      Click(w, CounterId);
      Type(w, CounterLengthId, std::to_string(digits));
    });
  };
  const std::string before = LabelBytes();
  reported.clear();
  EXPECT_EQ(counter(room + 1), IDCANCEL);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].first, 1620);
  EXPECT_EQ(LabelBytes(), before);
  EXPECT_EQ(t->Variable, old);
  EXPECT_EQ(field.Blocks[0].Var, old);

  reported.clear();
  ASSERT_EQ(counter(room), IDOK) << (reported.empty() ? 0 : reported[0].first);
  ASSERT_NE(t->Variable, old);
  EXPECT_EQ(field.Blocks[0].Var, t->Variable);
  EXPECT_EQ(field.Blocks[0].VarID, t->Variable->ID);
  EXPECT_EQ(FindVarByID(label->Vars, old->ID), nullptr);
}

TEST_F(PrinterKeptTextTest, APrinterClockRefusesWhatTheDriversClockCannotDo) {
  Bind("kadro-tl203.model");
  TText* t = PlaceText("Clock", "abc");  // a screen font
  const int result = Edit(t, [&](TTextWizard& w) {
    Click(w, VariableId);
    Click(w, DateId);
    Child<TUnicodeKadroEdit>(w, PrefixId)->Type("at ");
    Click(w, PrinterKeepsId);
  });
  EXPECT_EQ(result, IDCANCEL);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].first, 1528);
  // This printer's clock takes no text around it; the text is in a screen font.
  EXPECT_EQ(EntryIds(), (std::vector<int32_t>{1525, 1554}));
  EXPECT_EQ(t->Variable, nullptr);
}

// The texts the wizard puts on its pages for the printer's own counters and clock keep their
// letters apart from the page's and the frame's, whichever source the page shows.
TEST_F(PrinterKeptTextTest, EveryPageMarksEachLetterOnceWithTheTextsOfEachSource) {
  Bind("kadro-tl300r.model");
  TText* t = PrinterText("Kept");
  std::vector<std::string> clashes;
  Edit(t, [&](TTextWizard& w) {
    Click(w, VariableId);
    for (const int source : {PromptedId, CounterId, DateId, TimeId, DatabaseId}) {
      Click(w, source);
      for (const std::string& clash : kadro::test::PageMnemonicClashes(w))
        clashes.push_back(std::to_string(source) + ": " + clash);
    }
    Click(w, FixedTextId);
  });
  std::string report;
  for (const std::string& c : clashes) report += c + "\n";
  EXPECT_TRUE(clashes.empty()) << report;
}

TEST_F(PrinterKeptTextTest, APrinterClockCutsItsPrefixToThirtyOneCharacters) {
  Bind("kadro-tl300r.model");
  TText* t = PrinterText("Clock");
  Run(t, false, [&](TTextWizard& w) {
    Click(w, VariableId);
    Click(w, TimeId);
    auto* prefix = Child<TUnicodeKadroEdit>(w, PrefixId);
    for (size_t length : {32u, 40u}) {
      prefix->Type(std::string(length, 'p'));
      Child<TCheckBox>(w, PrinterKeepsId)->Uncheck();
      Click(w, PrinterKeepsId);
      EXPECT_EQ(prefix->GetText(), std::string(31, 'p')) << length;
      EXPECT_EQ(prefix->GetTextLimit(), 31);
    }
    Click(w, PrinterKeepsId);
    EXPECT_EQ(prefix->GetTextLimit(), 0);
    return IDCANCEL;
  });
}

}  // namespace

namespace {

TEST_F(TextWizardTest, AFontSizeSnapsToThePrinterFontsSizes) {
  const std::vector<int> sizes{80, 100, 120};
  const std::pair<int, int> cases[] = {{110, 120}, {104, 104}, {50, 80}, {130, 120}, {80, 80}, {96, 100}};
  for (const auto& [wanted, taken] : cases) EXPECT_EQ(SnapFontSize(wanted, sizes), taken) << wanted;
  EXPECT_EQ(SnapFontSize(33, {}), 33);
}

// A new font's format keeps the characters it takes and the line breaks between them; a line
// that lost all its characters leaves no empty line, and only line breaks left is no text.
TEST(TextWizardFontFormat, KeepsTheCharactersTheFormatTakesAndTheirLineBreaks) {
  const auto capitals = [](char16_t c) { return c >= u'A' && c <= u'Z'; };
  struct Case {
    std::u16string text, kept;
    bool dropped;
  };
  const Case cases[] = {
      {u"ABC", u"ABC", false},
      {u"AB\r\nCD", u"AB\r\nCD", false},
      {u"AbC", u"AC", true},
      {u"AB\r\nc\r\nD", u"AB\r\nD", true},
      {u"\r\nAb", u"\r\nA", true},
      {u"a\r\nB", u"B", true},
      {u"ab\r\ncd\r\n", u"", true},
  };
  for (const Case& c : cases) {
    std::u16string kept;
    EXPECT_EQ(KeepFormatCharacters(c.text, capitals, kept), c.dropped) << kadro::platform::Utf16ToUtf8(c.text);
    EXPECT_EQ(kept, c.kept) << kadro::platform::Utf16ToUtf8(c.text);
  }
}

TEST_F(TextWizardTest, TheFontButtonTakesTheChosenFontAtLeastOnePointLarge) {
  TText* t = PlaceText("Text1", "abc");
  std::unique_ptr<TObject> owned = label->RemoveObject(t, false);
  SetDialogResponder([](TWindow& w) {
    if (auto* wizard = dynamic_cast<TTextWizard*>(&w)) {
      Click(*wizard, FontButtonId);
      EXPECT_TRUE(wizard->FontChanged());
      EXPECT_EQ(Child<TEdit>(*wizard, FontTextId)->GetText(), "DejaVu Sans 1.0 Pt");
      wizard->FinishButton()->Click();
      return IDCANCEL;
    }
    // The font dialog: a face it lists and half a point.
    auto* faces = dynamic_cast<TComboBox*>(w.ChildWithId(1136));
    const int at = faces ? faces->FindExactString("DejaVu Sans") : -1;
    EXPECT_GE(at, 0);
    faces->Pick(at);
    dynamic_cast<TEdit*>(w.ChildWithId(1138))->SetText("0.5");
    return IDOK;
  });
  TTextWizard wizard(nullptr, t, false, false, module_.get());
  EXPECT_EQ(wizard.Execute(), IDOK);
  SetDialogResponder(nullptr);
  EXPECT_STREQ(t->Font.lfFaceName, "DejaVu Sans");
  EXPECT_EQ(t->PtSizeY, 10);
  label->AddObject(std::move(owned), false);
}

}  // namespace

namespace {

// The glyph button opens the edit's special-character menu, whose rows name each character's
// code, mnemonic and description; the chosen one goes in at the caret as its tag.
TEST_F(TextWizardTest, TheGlyphButtonPutsASpecialCharacterInAtTheCaret) {
  TText* t = PlaceText("Text1", "");
  std::unique_ptr<TObject> owned = label->RemoveObject(t, false);
  static std::vector<std::string> rows;
  rows.clear();
  TMenu::SetPopupMenuResponder([](const TMenu& menu) -> UINT {
    UINT chosen = 0;
    for (const TMenu::TItem& item : menu.Items()) {
      if (!item.popup) continue;
      for (const TMenu::TItem& row : item.popup->Items()) {
        rows.push_back(row.text);
        if (row.text.rfind("003    ETX\t", 0) == 0) chosen = row.id;
      }
    }
    return chosen;
  });
  Run(t, false, [](TTextWizard& w) {
    Type(w, TextId, "ABCDEF");
    auto* edit = Child<TUnicodeKadroEdit>(w, TextId);
    edit->SetSelection(3, 3);
    Click(w, SpecialCharsId);
    EXPECT_EQ(edit->GetText(), "ABC<ETX>DEF");
    int start = 0, end = 0;
    edit->GetSelection(start, end);
    EXPECT_EQ(start, 8);
    EXPECT_EQ(end, 8);
    w.FinishButton()->Click();
    return IDCANCEL;
  });
  TMenu::SetPopupMenuResponder(nullptr);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "027    ESC\tEscape"), rows.end());
  // The text holds the character itself.
  EXPECT_EQ(t->Contents.Narrow(), "ABC\x03" "DEF");
  label->AddObject(std::move(owned), false);
}

}  // namespace

namespace {

TEST_F(PrinterKeptTextTest, AnRfidIdentifierBindsTheTextToTheLabelsTag) {
  Bind("kadro-tl300r.model");
  TText* t = PrinterText("Tag");
  auto chooseRfid = [](TTextWizard& w) {
    Click(w, VariableId);
    Click(w, RfidId);
    EXPECT_EQ(w.GetNextPage(TTextWizard::SourcePage), TTextWizard::RfidPage);
  };
  // Opening the wizard gives nothing new here (no other text); a refused finish changes nothing.
  const std::string before = LabelBytes();
  EXPECT_EQ(Edit(t, chooseRfid), IDCANCEL);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], std::make_pair(9114, static_cast<int>(RfidTextId)));
  EXPECT_EQ(LabelBytes(), before);
  ASSERT_EQ(Edit(t,
                 [&](TTextWizard& w) {
                   chooseRfid(w);
                   auto* types = Child<TComboBox>(w, TagTypeId);
                   types->Pick(types->FindExactString("UHF EPC Class 1 Gen 2"));
                   EXPECT_EQ(Child<TComboBox>(w, TagSubtypeId)->GetCount(), 2);
                   Type(w, RfidTextId, "30140000");
                 }),
            IDOK);
  EXPECT_EQ(t->RfidRole, 450);
  EXPECT_EQ(t->Variable, nullptr);
  EXPECT_EQ(t->Contents.Narrow(), "30140000");
  EXPECT_EQ(label->GetRFIDTag().GetTagType(), 101);
  EXPECT_TRUE(label->RfidUseTag);
  // Fixed text frees it again.
  ASSERT_EQ(Edit(t, [](TTextWizard& w) { Click(w, FixedTextId); }), IDOK);
  EXPECT_EQ(t->RfidRole, 100);
}

TEST_F(PrinterKeptTextTest, TheTagPageOffersTheFieldsDataChoicesAndTheBindingByTheTagsRoom) {
  Bind("kadro-tl300r.model");
  TText* t = PrinterText("Tag");
  struct Seen {
    std::vector<uint32_t> subtypes, choices;
    bool choicesEnabled, bindingEnabled;
  };
  auto look = [](TTextWizard& w) {
    auto* subtypes = Child<TComboBox>(w, TagSubtypeId);
    auto* choices = Child<TComboBox>(w, TagFieldId);
    Seen seen{{}, {}, choices->IsWindowEnabled(), Child<TButton>(w, RfidBindingId)->IsWindowEnabled()};
    for (int i = 0; i < subtypes->GetCount(); ++i) seen.subtypes.push_back(subtypes->GetItemData(i));
    for (int i = 0; i < choices->GetCount(); ++i) seen.choices.push_back(choices->GetItemData(i));
    // The lists show their rows by name.
    std::sort(seen.subtypes.begin(), seen.subtypes.end());
    std::sort(seen.choices.begin(), seen.choices.end());
    return seen;
  };
  std::vector<Seen> seen;
  auto pickData = [](TComboBox* combo, uint32_t data) {
    for (int i = 0; i < combo->GetCount(); ++i)
      if (combo->GetItemData(i) == data) combo->Pick(i);
  };
  ASSERT_EQ(Edit(t,
                 [&](TTextWizard& w) {
                   Click(w, VariableId);
                   Click(w, RfidId);
                   auto* types = Child<TComboBox>(w, TagTypeId);
                   // The HF type has no fields of its own: its unique id and its user data.
                   types->Pick(types->FindExactString("HF ISO 15693"));
                   seen.push_back(look(w));
                   types->Pick(types->FindExactString("UHF EPC Class 1 Gen 2"));
                   seen.push_back(look(w));
                   pickData(Child<TComboBox>(w, TagSubtypeId), 2);
                   seen.push_back(look(w));
                   pickData(Child<TComboBox>(w, TagFieldId), 2);
                   Type(w, RfidTextId, "30140000");
                 }),
            IDOK);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].subtypes, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(seen[0].choices, (std::vector<uint32_t>{0}));  // text bits of field type 2: only 0x1
  EXPECT_TRUE(seen[0].bindingEnabled);
  EXPECT_EQ(seen[1].choices, (std::vector<uint32_t>{0, 1}));  // the EPC field
  EXPECT_TRUE(seen[1].choicesEnabled);
  EXPECT_TRUE(seen[1].bindingEnabled);
  EXPECT_EQ(seen[2].choices, (std::vector<uint32_t>{0, 2}));  // user memory
  // The tag goes by the field; the choice is the text's own.
  EXPECT_EQ(t->RfidSubType, 2);
  EXPECT_EQ(t->RfidFieldType, 2);
  EXPECT_EQ(t->RfidDataField, 2);
  EXPECT_EQ(t->RfidRole, 450);
  // Opened again, the page shows the text's own field and choice; another choice leaves the
  // field the tag reads as it was.
  ASSERT_EQ(Edit(t,
                 [&](TTextWizard& w) {
                   auto* choices = Child<TComboBox>(w, TagFieldId);
                   ASSERT_GE(choices->GetSelIndex(), 0);
                   EXPECT_EQ(choices->GetItemData(choices->GetSelIndex()), 2u);
                   pickData(choices, 0);
                 }),
            IDOK);
  EXPECT_EQ(t->RfidFieldType, 2);
  EXPECT_EQ(t->RfidDataField, 0);
}

// The tag page entered again shows the tag's lists anew and keeps the field of the tag the user
// chose on it.
TEST_F(PrinterKeptTextTest, TheTagPageEnteredAgainKeepsTheFieldChosenOnIt) {
  Bind("kadro-tl300r.model");
  TText* t = PrinterText("Tag");
  auto pick = [](TComboBox* combo, uint32_t data) {
    for (int i = 0; i < combo->GetCount(); ++i)
      if (combo->GetItemData(i) == data) combo->Pick(i);
  };
  auto chosen = [](TComboBox* combo) {
    const int sel = combo->GetSelIndex();
    return sel >= 0 ? static_cast<int>(combo->GetItemData(sel)) : -1;
  };
  ASSERT_EQ(Edit(t,
                 [&](TTextWizard& w) {
                   Click(w, VariableId);
                   Click(w, RfidId);
                   auto* types = Child<TComboBox>(w, TagTypeId);
                   types->Pick(types->FindExactString("UHF EPC Class 1 Gen 2"));
                   pick(Child<TComboBox>(w, TagSubtypeId), 2);
                   pick(Child<TComboBox>(w, TagFieldId), 2);
                   w.SelectPage(TTextWizard::SourcePage);
                   w.NextClicked();
                   EXPECT_EQ(w.GetCurrentPage(), TTextWizard::RfidPage);
                   EXPECT_EQ(chosen(Child<TComboBox>(w, TagSubtypeId)), 2);
                   EXPECT_EQ(chosen(Child<TComboBox>(w, TagFieldId)), 2);
                   Type(w, RfidTextId, "30140000");
                 }),
            IDOK);
  EXPECT_EQ(t->RfidSubType, 2);
  EXPECT_EQ(t->RfidDataField, 2);
}

// A printer font chosen with the font button reads the text in the text's format: the fixed
// characters it refuses go, and the message says a font (or barcode type) removed them.
TEST_F(PrinterKeptTextTest, ANewPrinterFontDropsTheCharactersItsFormatRefuses) {
  Bind("kadro-tl203.model");
  TText* t = PlaceText("Lot", "12ab3");
  t->FormatID = 1;  // digits
  const std::string shown = TextAfterFontButton(t, [](TWindow& w) {
    auto* faces = dynamic_cast<TComboBox*>(w.ChildWithId(1136));
    const int at = faces ? faces->FindExactString("Font A") : -1;
    EXPECT_GE(at, 0);
    if (at >= 0) faces->Pick(at);
  });
  EXPECT_EQ(shown, "123");
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].first, 1151);
  EXPECT_NE(LoadResString(1151).find("font"), std::string::npos);
}

// The format of all characters keeps a Hebrew text whole through a change of font (it once kept
// only the characters of the first 256 codes, and said so).
TEST_F(TextWizardTest, TheFontButtonKeepsAHebrewTextOfTheFormatOfAllCharacters) {
  TText* t = PlaceText("Care", "\u05e9\u05dc\u05d5\u05dd abc");
  t->Format = FindLabelFormat(label.get(), 0);
  ASSERT_NE(t->Format, nullptr);
  EXPECT_EQ(TextAfterFontButton(t), "\u05e9\u05dc\u05d5\u05dd abc");
  EXPECT_TRUE(reported.empty());
}

TEST_F(PrinterKeptTextTest, AnRfidIdentifierNeedsAPrinterFont) {
  Bind("kadro-tl300r.model");
  TText* t = PlaceText("Tag", "abc");
  EXPECT_EQ(Edit(t,
                 [](TTextWizard& w) {
                   Click(w, VariableId);
                   Click(w, RfidId);
                   Type(w, RfidTextId, "1");
                 }),
            IDCANCEL);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], std::make_pair(1366, static_cast<int>(FontButtonId)));
}

}  // namespace

namespace {

TEST_F(TextWizardTest, ATextDrawnWithACounterToolOpensTheCounterPageAndKeepsTheCounter) {
  InstallTextWizardHook();
  DeskTop.DefaultOSE = false;
  TTextWizard::PresetSource() = TTextWizard::PresetCounter;
  int opened = -1;
  SetDialogResponder([&](TWindow& w) {
    auto* wizard = dynamic_cast<TTextWizard*>(&w);
    if (wizard == nullptr) return IDCANCEL;
    opened = wizard->GetCurrentPage();
    Type(*wizard, StartValueId, "7");
    wizard->FinishButton()->Click();
    return IDCANCEL;
  });
  EXPECT_EQ(label->InsertNewObject(KindText, POINT{50, 50}, InsertFromSource, 0), 0);
  SetDialogResponder(nullptr);
  EXPECT_EQ(opened, TTextWizard::CounterPage);
  ASSERT_EQ(label->GetObjects().Size(), 1u);
  TObject* text = *label->GetObjects().begin();
  ASSERT_NE(text->Variable, nullptr);
  EXPECT_EQ(text->Variable->DefaultValue.Narrow(), "7");
  EXPECT_EQ(text->Variable->LongName, text->GetName());
  SetLabelEditorHooks({});
}

}  // namespace

namespace {

// A label with a database lookup of two chosen fields; the first has its output variable.
class DatabaseTextTest : public TextWizardTest {
 protected:
  void SetUp() override {
    TextWizardTest::SetUp();
    auto lookup = std::make_unique<TSeekOperator>(label.get(), 1);
    lookup->OperatorKind = 4;
    name = new TVar(label.get(), 20);
    name->InputType = VarDatabaseOutput;
    name->Length = 12;
    label->Vars.Add(name);
    TKadroField withVar;
    withVar.Name = "NAME";
    withVar.Length = 40;
    withVar.bSelected = true;
    withVar.Variable = name;
    withVar.VariableID = name->ID;
    TKadroField wide;
    wide.Name = "STREET";
    wide.Length = 50;
    wide.bSelected = true;
    lookup->Fields.Add(withVar);
    lookup->Fields.Add(wide);
    label->Functions.Add(std::move(lookup));
  }
  TVar* name = nullptr;
};

TEST_F(DatabaseTextTest, TheFieldLengthIsTheVariablesOrTheFieldsCutTo32) {
  TText* t = PlaceText("Text1", "abc");
  Run(t, false, [](TTextWizard& w) {
    Click(w, VariableId);
    Click(w, DatabaseId);
    auto* fields = Child<TComboBox>(w, FieldId);
    EXPECT_EQ(fields->GetCount(), 2);
    EXPECT_EQ(Child<TExNumEdit>(w, FieldLengthId)->GetValue(), 12);
    fields->Pick(fields->FindExactString("STREET"));
    EXPECT_EQ(Child<TExNumEdit>(w, FieldLengthId)->GetValue(), 32);
    return IDCANCEL;
  });
}

// The page's database button runs the label's connection set-up (the database wizard); cancelled,
// the page still lists the fields of the label's lookup.
TEST_F(DatabaseTextTest, TheDatabaseButtonRunsTheConnectionSetUp) {
  TText* t = PlaceText("Text1", "abc");
  bool setUpShown = false;
  int fields = -1;
  SetDialogResponder([&](TWindow& w) {
    if (auto* wizard = dynamic_cast<TTextWizard*>(&w)) {
      Click(*wizard, VariableId);
      Click(*wizard, DatabaseId);
      Click(*wizard, DatabaseButtonId);
      fields = Child<TComboBox>(*wizard, FieldId)->GetCount();
      return IDCANCEL;
    }
    setUpShown = setUpShown || dynamic_cast<TDBWizzard*>(&w) != nullptr;
    return IDCANCEL;
  });
  TTextWizard wizard(nullptr, t, false, false, module_.get());
  wizard.Execute();
  SetDialogResponder(nullptr);
  EXPECT_TRUE(setUpShown);
  EXPECT_EQ(fields, 2);
}

TEST_F(DatabaseTextTest, AFieldChosenTwiceCountsOneUsePerObjectAndNoNewVariable) {
  TText* a = PlaceText("A", "abc");
  TText* b = PlaceText("B", "abc");
  auto chooseName = [](TTextWizard& w) {
    Click(w, VariableId);
    Click(w, DatabaseId);
    auto* fields = Child<TComboBox>(w, FieldId);
    fields->Pick(fields->FindExactString("NAME"));
  };
  ASSERT_EQ(Edit(a, chooseName), IDOK);
  ASSERT_EQ(Edit(b, chooseName), IDOK);
  EXPECT_EQ(a->Variable, name);
  EXPECT_EQ(b->Variable, name);
  EXPECT_EQ(name->UseCount, 2);
  // The hidden fixed values of the two texts went; the field's variable stays as it is named.
  EXPECT_EQ(label->Vars.Size(), 1u);
  EXPECT_EQ(name->LongName, "");
  // Back to fixed text: one use less, the variable stays with its lookup.
  ASSERT_EQ(Edit(a, [](TTextWizard& w) { Click(w, FixedTextId); }), IDOK);
  EXPECT_EQ(name->UseCount, 1);
  EXPECT_EQ(FindVarByID(label->Vars, 20), name);
}

}  // namespace

namespace {

TEST_F(TextWizardTest, FixedTextTakesOnlyWhatTheTextsFormatAllows) {
  TText* t = PlaceText("Digits", "12");
  t->Format = FindLabelFormat(label.get(), 1);
  ASSERT_NE(t->Format, nullptr);
  Run(t, false, [](TTextWizard& w) {
    Type(w, TextId, "345");
    Type(w, TextId, "34x");
    EXPECT_EQ(Child<TEdit>(w, TextId)->GetText(), "345");
    // A variable's text is not typed here: no filter.
    Click(w, VariableId);
    w.UpdateTextValidator();
    EXPECT_EQ(Child<TEdit>(w, TextId)->GetValidator(), nullptr);
    return IDCANCEL;
  });
  // The format of all characters takes blanks, punctuation and accented letters as typed.
  t->Format = FindLabelFormat(label.get(), 0);
  ASSERT_NE(t->Format, nullptr);
  Run(t, false, [](TTextWizard& w) {
    for (const char* typed : {"Hello", "Hello ", "Hello 123", "Hello 123, {~} caf\u00e9!", "\u05e9\u05dc\u05d5\u05dd abc"}) {
      Type(w, TextId, typed);
      EXPECT_EQ(Child<TEdit>(w, TextId)->GetText(), typed);
    }
    return IDCANCEL;
  });
}

}  // namespace

namespace {

TEST_F(TextWizardTest, FinishingAgainWithoutAChangeLeavesTheSavedLabelAsItWas) {
  WriteFile(InHome("rates/EURO.DEF"),
            "[GENERAL]\nnCurrencies=2\n[CURRENCY1]\nName=Euro\nRate=1\n[CURRENCY2]\nName=Mark\nRate=1.95583\n");
  ASSERT_EQ(ReadCurrencyTable(InHome("rates")), 2);
  PlaceText("A", "one");
  PlaceText("B", "two");
  const std::pair<const char*, std::function<void(TTextWizard&)>> sources[] = {
      {"counter",
       [](TTextWizard& w) {
         Click(w, VariableId);
         Click(w, CounterId);
         Type(w, StartValueId, "0001");
         Click(w, RollOverId);
         Type(w, RollOverValueId, "0099");
       }},
      {"prompt",
       [](TTextWizard& w) {
         Click(w, VariableId);
         Click(w, PromptedId);
         Type(w, PromptId, "Lot?");
       }},
      {"currency",
       [](TTextWizard& w) {
         Click(w, VariableId);
         Click(w, PromptedId);
         Type(w, PromptId, "Price?");
         Click(w, CurrencyId);
       }},
      {"date",
       [](TTextWizard& w) {
         Click(w, VariableId);
         Click(w, DateId);
         Type(w, DaysId, "2");
       }},
      {"linked",
       [](TTextWizard& w) {
         Click(w, VariableId);
         Click(w, LinkedId);
         auto* combo = Child<TComboBox>(w, LinkableId);
         for (const char* name : {"A", "B"}) {
           combo->Pick(combo->FindExactString(name));
           Click(w, LinkAddId);
         }
       }},
      {"fixed", [](TTextWizard& w) { Type(w, TextId, "plain"); }},
  };
  for (const auto& [what, act] : sources) {
    TText* t = PlaceText("Made", "abc");
    ASSERT_EQ(Edit(t, act), IDOK) << what;
    const std::string first = LabelBytes();
    ASSERT_EQ(Edit(t, [](TTextWizard&) {}), IDOK) << what;
    EXPECT_EQ(LabelBytes(), first) << what;
    // The label reads back what it saved.
    std::unique_ptr<TLabel> copy = Reopened();
    EXPECT_EQ(copy->Vars.Size(), label->Vars.Size()) << what;
    // A stock label's file leaves currency functions out.
    if (std::string(what) != "currency") {
      EXPECT_EQ(copy->Functions.Size(), label->Functions.Size()) << what;
    }
    ASSERT_EQ(Edit(t, [](TTextWizard& w) { Click(w, FixedTextId); }), IDOK) << what;
    // Only its hidden fixed value is left of the source, beside the hidden values the other
    // objects got when they were offered for linking.
    std::size_t othersHidden = 0;
    for (const TObject* o : label->GetObjects()) othersHidden += (o != t && o->SecondVariable != nullptr) ? 1 : 0;
    EXPECT_EQ(othersHidden, 2u) << what;
    EXPECT_EQ(label->Vars.Size(), 1u + othersHidden) << what;
    EXPECT_EQ(label->Functions.Size(), 0u) << what;
    TVar* hidden = t->SecondVariable;
    label->RemoveObject(t, true);
    label->Vars.Remove(hidden, true);
  }
  ReleaseCurrencyTable();
}

}  // namespace

namespace {

// The contents provider of the first slot serves the script page; its calls are logged.
class ScriptPageTest : public TextWizardTest {
 protected:
  void SetUp() override {
    TextWizardTest::SetUp();
    callLog = InHome("calls.log");
    setenv("KADRO_SAMPLE_PROVIDER_LOG", callLog.c_str(), 1);
    for (const char* id : {"Kadro.SampleProvider", "Kadro.FailingProvider"})
      ASSERT_TRUE(RegisterProviderLibrary(id, KADRO_SAMPLE_PROVIDER, false));
  }
  void TearDown() override {
    ReleaseExternalProviders();
    unsetenv("KADRO_SAMPLE_PROVIDER_LOG");
    TextWizardTest::TearDown();
  }
  void UseProvider(const std::string& progId) {
    auto& slot = ExternalProviders[0];
    slot = std::make_unique<TExternalOpProvider>();
    slot->Number = 1;
    slot->ClassName = progId;
    InitExternalProviders(*slot);
  }
  // The dispatch ids the provider was called with since the last look.
  std::vector<int> Calls() {
    std::vector<int> ids;
    std::istringstream in(ReadFile(callLog));
    std::string line;
    while (std::getline(in, line)) ids.push_back(std::atoi(line.substr(line.find(':') + 1).c_str()));
    WriteFile(callLog, "");
    return ids;
  }
  static bool Has(const std::vector<int>& calls, int id) { return std::find(calls.begin(), calls.end(), id) != calls.end(); }
  std::string callLog;
};

TEST_F(ScriptPageTest, TheProviderSetsUpTheTextOnItsOwnPage) {
  UseProvider("Kadro.SampleProvider");
  TText* t = PlaceText("Script", "abc");
  Calls();
  ASSERT_EQ(Edit(t,
                 [&](TTextWizard& w) {
                   Click(w, VariableId);
                   Click(w, ScriptId);
                   w.NextClicked();
                   w.NextClicked();
                   EXPECT_EQ(w.GetCurrentPage(), TTextWizard::ScriptPage);
                   EXPECT_EQ(w.ScriptSetupWindow(), 77);
                   const std::vector<int> shown = Calls();
                   EXPECT_TRUE(Has(shown, 11) && Has(shown, 13) && Has(shown, 16));
                   // Leaving the page hides the provider's window; coming back makes no second one.
                   w.PrevClicked();
                   EXPECT_TRUE(Has(Calls(), 14));
                   w.NextClicked();
                   EXPECT_FALSE(Has(Calls(), 11));
                 }),
            IDOK);
  const std::vector<int> finished = Calls();
  EXPECT_TRUE(Has(finished, 17) && Has(finished, 18));
  // The wizard's end closes the provider's window.
  EXPECT_TRUE(Has(finished, 12));
  EXPECT_EQ(t->Contents.Narrow(), "definition of SAMPLE");
}

// The provider sets up the object being made in its label: it is handed both before its window
// comes up, and again before it finishes. (These labels are stocks, which keep no provider data.)
TEST_F(ScriptPageTest, TheProviderIsHandedTheLabelAndTheObjectItSetsUp) {
  MakeAutomationClasses();
  struct Classes {
    ~Classes() { DestroyAutomationClasses(); }
  } classes;
  UseProvider("Kadro.SampleProvider");
  TText* t = PlaceText("Script", "abc");
  Calls();
  std::vector<int> shown;
  ASSERT_EQ(Edit(t,
                 [&](TTextWizard& w) {
                   Click(w, VariableId);
                   Click(w, ScriptId);
                   w.NextClicked();
                   w.NextClicked();
                   shown = Calls();
                 }),
            IDOK);
  const std::vector<int> finished = Calls();
  // After the binding on first use: release, label, object, then the window.
  ASSERT_GE(shown.size(), 6u);
  EXPECT_EQ(std::vector<int>(shown.end() - 6, shown.end()), (std::vector<int>{23, 6, 8, 11, 13, 16}));
  // Asked whether it may finish, then applied: each time with the object and the label.
  const auto ready = std::find(finished.begin(), finished.end(), 17);
  ASSERT_TRUE(ready != finished.end() && ready - finished.begin() >= 2);
  EXPECT_EQ(std::vector<int>(ready - 2, ready), (std::vector<int>{8, 6}));
  const auto apply = std::find(finished.begin(), finished.end(), 18);
  ASSERT_TRUE(apply != finished.end() && apply - finished.begin() >= 3);
  EXPECT_EQ(std::vector<int>(apply - 3, apply), (std::vector<int>{23, 8, 6}));
}

// A text an outside function serves: another source takes the function out with its output,
// so the saved label names no output it does not hold.
TEST_F(ScriptPageTest, AnotherSourceTakesTheOutsideFunctionOutWithItsOutput) {
  UseProvider("Kadro.SampleProvider");
  TText* t = PlaceText("Served", "abc");
  TExternalOperator* f = CreateExternalFunction(label.get());
  ASSERT_NE(f, nullptr);
  f->ProviderName = "SAMPLE";
  f->bContentsProvider = true;
  auto* out = new TVar(label.get(), FindFreeVarID(label->Vars, label->Registry.Parked(), 0));
  out->InputType = VarExternalOutput;
  out->LongName = "Served";
  label->Vars.Add(out);
  f->AddOutput(out);
  TVar* hidden = t->SecondVariable;
  t->SecondVariable = nullptr;
  label->Registry.ParkVariable(hidden);
  t->Variable = out;
  t->VariableID = out->ID;
  out->UseCount = 1;
  ASSERT_EQ(t->FindProviderFunction(), f);
  ASSERT_EQ(Edit(t,
                 [](TTextWizard& w) {
                   Click(w, VariableId);
                   Click(w, CounterId);
                 }),
            IDOK);
  EXPECT_EQ(label->Functions.Size(), 0u);
  ASSERT_NE(t->Variable, nullptr);
  EXPECT_EQ(t->Variable->InputType, VarPrompted);
  EXPECT_EQ(FindVarByID(label->Vars, out->ID), nullptr);
  std::unique_ptr<TLabel> copy = Reopened();
  EXPECT_EQ(copy->Functions.Size(), 0u);
  EXPECT_EQ(copy->Vars.Size(), 1u);
}

TEST_F(ScriptPageTest, AProviderThatIsNotReadyKeepsTheWizardOnItsPage) {
  UseProvider("Kadro.FailingProvider");
  TText* t = PlaceText("Script", "abc");
  const std::string before = LabelBytes();
  int page = -1;
  EXPECT_EQ(Edit(t,
                 [&](TTextWizard& w) {
                   Click(w, VariableId);
                   Click(w, ScriptId);
                   w.FinishButton()->Click();
                   page = w.GetCurrentPage();
                 }),
            IDCANCEL);
  EXPECT_EQ(page, TTextWizard::ScriptPage);
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(t->Contents.Narrow(), "abc");
}

}  // namespace

namespace {

TEST_F(PrinterKeptTextTest, ThePrinterJoinsAtMostOneVariableItKeeps) {
  // A driver that joins no texts itself.
  Bind(ModelWith("kadro-tl300r.model", {{"DriverInfo", "Flags = 0x00F1"}, {"DriverInfo", "PrinterVariables = 0"}}));
  for (const char* name : {"Clock1", "Clock2"}) {
    TText* o = PlaceText(name, "x");
    auto* clock = new TClockVar(label.get());
    clock->ID = NextFreeVarID(label->Vars, 0);
    clock->InputType = VarPrinterClock;
    label->Vars.Add(clock);
    o->Variable = clock;
  }
  TText* t = PlaceText("Joined", "abc");
  Run(t, false, [&](TTextWizard& w) {
    Click(w, VariableId);
    Click(w, LinkedId);
    auto* combo = Child<TComboBox>(w, LinkableId);
    auto* list = Child<TListBox>(w, LinksId);
    for (const char* name : {"Clock1", "Clock2"}) {
      combo->Pick(combo->FindExactString(name));
      Click(w, LinkAddId);
    }
    EXPECT_EQ(list->GetCount(), 1);
    return IDCANCEL;
  });
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].first, 1518);
}

}  // namespace

namespace {

// A fixed text that feeds a concatenation: where the printer joins it with its own clock it must
// stay fixed and leave the clock's frame its room (31 characters), and it must suit the format of
// the object that shows the join. A refusal leaves the saved label as it was.
TEST_F(PrinterKeptTextTest, AFixedTextThatFeedsAJoinMustSuitIt) {
  Bind(ModelWith("kadro-tl300r.model", {{"DriverInfo", "Flags = 0x00F1"}, {"DriverInfo", "PrinterVariables = 0"}}));
  TText* head = PlaceText("Head", "12");
  TText* clockText = PlaceText("Time", "");
  TText* joined = PlaceText("Joined", "");
  TConcOperator* join = JoinFixedValueWithPrinterClock(*label, *head, *clockText, *joined);
  join->UpdateOutputDefinition();
  join->Evaluate();
  ASSERT_TRUE(head->SecondVariable->IsPrinterFixedConcatInput());
  // The properties command puts the text back in front of the others: there it stands already.
  label->AddObject(label->RemoveObject(head, false), false);

  struct Case {
    const char* name;
    std::function<void(TTextWizard&)> act;
    bool digitsJoin;  // the joined text takes digits only
    int message;      // 0: finished
    int focus;
  };
  const Case cases[] = {
      {"variable text",
       [](TTextWizard& w) {
         Click(w, VariableId);
         Click(w, PromptedId);
         Type(w, PromptId, "Lot?");
       },
       false, 1516, FixedTextId},
      {"too long for the frame", [](TTextWizard& w) { Type(w, TextId, std::string(40, '7')); }, false, 1517, TextId},
      {"letters in a join of digits", [](TTextWizard& w) { Type(w, TextId, "AB"); }, true, 9113, TextId},
      {"digits in a join of digits", [](TTextWizard& w) { Type(w, TextId, "34"); }, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    joined->Format = c.digitsJoin ? FindLabelFormat(label.get(), 1) : nullptr;
    const std::string before = LabelBytes();
    reported.clear();
    const int result = Edit(head, c.act);
    if (c.message == 0) {
      EXPECT_EQ(result, IDOK) << (reported.empty() ? 0 : reported[0].first);
      EXPECT_EQ(head->Contents.Narrow(), "34");
      EXPECT_EQ(head->SecondVariable->DefaultValue.Narrow(), "34");
      continue;
    }
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], std::make_pair(c.message, c.focus));
    EXPECT_EQ(LabelBytes(), before);
  }
}

// A printer clock joined with a fixed text: the text after the clock must fit the printer's
// frame around its clock (31 characters); a longer one is refused and the list stays as it was.
TEST_F(PrinterKeptTextTest, ALinkWithAPrinterClockIsTriedBeforeItIsAdded) {
  Bind(ModelWith("kadro-tl300r.model", {{"DriverInfo", "Flags = 0x00F1"}, {"DriverInfo", "PrinterVariables = 0"}}));
  TText* shown = PrinterText("Clock");
  ASSERT_EQ(Edit(shown,
                 [](TTextWizard& w) {
                   Click(w, VariableId);
                   Click(w, DateId);
                   Click(w, PrinterKeepsId);
                 }),
            IDOK);
  TVar* clock = shown->Variable;
  ASSERT_NE(clock, nullptr);
  ASSERT_EQ(clock->InputType, VarPrinterClock);
  const struct {
    const char* text;
    bool added;
  } cases[] = {{"short text", true}, {"a text that runs well past the printer's frame", false}};
  for (const auto& c : cases) {
    TText* after = PlaceText("After", c.text);
    reported.clear();
    entries.clear();
    int count = -1;
    TText* t = PlaceText("Joined", "abc");
    Run(t, false, [&](TTextWizard& w) {
      Click(w, VariableId);
      Click(w, LinkedId);
      auto* combo = Child<TComboBox>(w, LinkableId);
      for (const char* name : {"Clock", "After"}) {
        combo->Pick(combo->FindExactString(name));
        Click(w, LinkAddId);
      }
      count = Child<TListBox>(w, LinksId)->GetCount();
      return IDCANCEL;
    });
    if (c.added) {
      EXPECT_EQ(count, 2) << c.text;
      EXPECT_TRUE(reported.empty()) << c.text;
    } else {
      EXPECT_EQ(count, 1) << c.text;
      ASSERT_EQ(reported.size(), 1u) << c.text;
      EXPECT_EQ(reported[0].first, 1520);
      EXPECT_EQ(EntryIds(), std::vector<int32_t>{1521});
    }
    // The trial left nothing behind.
    EXPECT_EQ(label->Functions.Size(), 0u) << c.text;
    EXPECT_TRUE(clock->Consumers.empty()) << c.text;
    for (TText* o : {after, t}) {
      TVar* hidden = o->SecondVariable;
      label->RemoveObject(o, true);
      label->Vars.Remove(hidden, true);
    }
  }
}

// A counter the printer keeps for another text is offered for joining only where that text's
// printer word says the printer counts inside a join (bit 2), or where the printer keeps the
// label's variables itself.
TEST_F(PrinterKeptTextTest, APrinterKeptCounterIsOfferedOnlyWhereThePrinterCountsInAJoin) {
  struct Case {
    const char* printerVariables;
    int16_t word;
    bool printerKept, offered;
  };
  const Case cases[] = {
      {"PrinterVariables = 0", 0x1, true, false}, {"PrinterVariables = 0", 0x3, true, true},
      {"PrinterVariables = 0", 0x1, false, true}, {"PrinterVariables = 1", 0x1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.printerVariables) + " word " + std::to_string(c.word) + (c.printerKept ? " kept" : ""));
    Bind(ModelWith("kadro-tl203.model", {{"DriverInfo", c.printerVariables}}));
    TText* t = PlaceText("Text1", "");
    TText* counter = PlaceText("Count", "1");
    auto* v = new TPromptVar(label.get(), 5);
    v->VarIncrement.IncrementType = 1;
    v->UseCount = 1;
    label->Vars.Add(v);
    counter->Variable = v;
    counter->VariableID = v->ID;
    counter->PrinterSideVariable = c.printerKept;
    counter->DriverFontFlags = c.word;
    Run(t, false, [&](TTextWizard& w) {
      const std::vector<std::string>& names = w.Buffer().Linkable.Strings;
      EXPECT_EQ(std::find(names.begin(), names.end(), "Count") != names.end(), c.offered);
      return IDCANCEL;
    });
    while (label->GetObjects().Size() > 0) label->RemoveObject(*label->GetObjects().begin(), true);
    label->Vars.DeleteAll();
  }
}

// A counter that another text joins stays with the printer only where the join can follow it:
// the printer keeps the join's variables too, or the text's printer word lets a counter feed a
// join (bit 0x2). Otherwise opening the wizard again takes the counter back to the program.
TEST_F(PrinterKeptTextTest, ACounterThatFeedsAJoinStaysWithThePrinterOnlyWhereTheJoinCanFollow) {
  Bind(ModelWith("kadro-tl203.model", {{"DriverInfo", "PrinterVariables = 0"}}));
  for (const uint32_t word : {0x1u, 0x3u}) {
    TText* t = PrinterText("Count");
    t->DriverFontFlags = word;
    ASSERT_EQ(FinishCounter(t, "8", [](TTextWizard&) {}), IDOK) << word;
    ASSERT_TRUE(t->PrinterSideVariable) << word;
    TText* joined = PlaceText("Joined", "abc");
    // The join is made while the printer counts inside joins; the text's word then changes
    // (another font) to the one of the case.
    t->DriverFontFlags = 0x3;
    ASSERT_EQ(Edit(joined,
                   [](TTextWizard& w) {
                     Click(w, VariableId);
                     Click(w, LinkedId);
                     auto* combo = Child<TComboBox>(w, LinkableId);
                     combo->Pick(combo->FindExactString("Count"));
                     Click(w, LinkAddId);
                   }),
              IDOK)
        << word;
    ASSERT_EQ(label->Functions.Size(), 1u) << word;
    t->DriverFontFlags = word;
    ASSERT_EQ(Edit(t, [](TTextWizard&) {}), IDOK) << word;
    EXPECT_EQ(t->PrinterSideVariable, (word & 0x2) != 0) << word;
    while (label->GetObjects().Size() > 0) label->RemoveObject(*label->GetObjects().begin(), true);
    label->Functions.Flush();
    label->Vars.DeleteAll();
  }
}

// A clock the printer keeps, on a text that feeds a concatenation: the printer must be able to
// compute that concatenation; otherwise the finish is refused and the saved label is unchanged.
TEST_F(PrinterKeptTextTest, APrinterClockMustLeaveTheConcatenationsItFeedsToThePrinter) {
  Bind(ModelWith("kadro-tl300r.model", {{"DriverInfo", "Flags = 0x00F1"}, {"DriverInfo", "PrinterVariables = 0"}}));
  for (bool printerFontJoined : {false, true}) {
    PrinterText("Head");
    TText* t = PrinterText("Time");
    TText* joined = printerFontJoined ? PrinterText("Joined") : PlaceText("Joined", "abc");
    ASSERT_EQ(Edit(joined,
                   [](TTextWizard& w) {
                     Click(w, VariableId);
                     Click(w, LinkedId);
                     auto* combo = Child<TComboBox>(w, LinkableId);
                     for (const char* name : {"Head", "Time"}) {
                       combo->Pick(combo->FindExactString(name));
                       Click(w, LinkAddId);
                     }
                   }),
              IDOK);
    ASSERT_EQ(label->Functions.Size(), 1u);
    const std::string before = LabelBytes();
    reported.clear();
    entries.clear();
    bool boxLeft = true;
    std::unique_ptr<TObject> owned = label->RemoveObject(t, false);
    const int result = Run(t, false, [&](TTextWizard& w) {
      Click(w, VariableId);
      Click(w, DateId);
      Click(w, PrinterKeepsId);
      w.FinishButton()->Click();
      boxLeft = Child<TCheckBox>(w, PrinterKeepsId)->GetCheck() == BF_CHECKED;
      return IDCANCEL;
    });
    label->AddObject(std::move(owned), false);
    if (printerFontJoined) {
      EXPECT_EQ(result, IDOK);
      ASSERT_NE(t->Variable, nullptr);
      EXPECT_EQ(t->Variable->InputType, VarPrinterClock);
    } else {
      EXPECT_EQ(result, IDCANCEL);
      ASSERT_EQ(reported.size(), 1u);
      EXPECT_EQ(reported[0].first, 1522);
      EXPECT_EQ(EntryIds(), std::vector<int32_t>{1523});
      EXPECT_FALSE(boxLeft);
      EXPECT_EQ(LabelBytes(), before);
    }
    while (label->GetObjects().Size() > 0) label->RemoveObject(*label->GetObjects().begin(), true);
    label->Functions.Flush();
    label->Vars.DeleteAll();
  }
}

// The tag-settings button runs the view's tag dialog on the wizard's copy of the printer
// settings: the label keeps its own until the finish takes the copy.
TEST_F(PrinterKeptTextTest, TheTagSettingsAreEditedThroughTheViewAndTakenAtTheFinish) {
  kadro::platform::RegisterOutsideServers();
  Bind("kadro-tl300r.model");
  // The label in a document with a view, as the design window has it.
  TCommonDocData::SetPendingLabel(label.get());
  auto doc = std::make_unique<kadroDocument>();
  ASSERT_EQ(doc->GetLabel(), label.get());
  auto view = std::make_unique<kadroView>(*doc, nullptr);
  view->Create();
  label->View = view.get();
  TText* t = PrinterText("Tag");
  std::unique_ptr<TObject> owned = label->RemoveObject(t, false);
  const int32_t kept = label->GetRFIDTag().PrinterSettings.AntennaOffset;
  int dialogs = 0, modeSeen = -1;
  int32_t meanwhile = -1;
  SetDialogResponder([&](TWindow& w) {
    if (auto* wizard = dynamic_cast<TTextWizard*>(&w)) {
      Click(*wizard, VariableId);
      Click(*wizard, RfidId);
      Type(*wizard, RfidTextId, "1234");
      Click(*wizard, RfidSettingsId);
      meanwhile = label->GetRFIDTag().PrinterSettings.AntennaOffset;
      wizard->FinishButton()->Click();
      return IDCANCEL;
    }
    auto* dialog = dynamic_cast<kadro::platform::TRFIDDialogWindow*>(&w);
    if (dialog == nullptr) return IDCANCEL;
    ++dialogs;
    modeSeen = dialog->GetMode();
    dialog->SetValue("RFIDData", "nAntenna", std::to_string(kept + 7));
    return IDOK;
  });
  TTextWizard wizard(nullptr, t, false, false, module_.get());
  EXPECT_EQ(wizard.Execute(), IDOK);
  SetDialogResponder(nullptr);
  label->AddObject(std::move(owned), false);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(modeSeen, 1);
  EXPECT_EQ(meanwhile, kept);
  EXPECT_EQ(label->GetRFIDTag().PrinterSettings.AntennaOffset, kept + 7);
  label->View = nullptr;
  view.reset();
  doc->DetachLabel();
  doc.reset();
}

TEST_F(PrinterKeptTextTest, TheRfidBindingIsEditedOnACopyAndTakenAtTheFinish) {
  kadro::platform::RegisterOutsideServers();
  Bind("kadro-tl300r.model");
  TText* t = PrinterText("Tag");
  std::unique_ptr<TObject> owned = label->RemoveObject(t, false);
  int dialogs = 0;
  SetDialogResponder([&](TWindow& w) {
    if (auto* wizard = dynamic_cast<TTextWizard*>(&w)) {
      Click(*wizard, VariableId);
      Click(*wizard, RfidId);
      Type(*wizard, RfidTextId, "1234");
      Click(*wizard, RfidBindingId);
      // Until the finish the text keeps its binding.
      EXPECT_EQ(t->RfidStart, 0);
      wizard->FinishButton()->Click();
      return IDCANCEL;
    }
    auto* dialog = dynamic_cast<kadro::platform::TRFIDDialogWindow*>(&w);
    if (dialog == nullptr) return IDCANCEL;
    ++dialogs;
    dialog->SetValue("DetailedRead", "RFStartingByte", "6");
    dialog->SetValue("DetailedRead", "RFLengthInBytes", "8");
    return IDOK;
  });
  TTextWizard wizard(nullptr, t, false, false, module_.get());
  EXPECT_EQ(wizard.Execute(), IDOK);
  SetDialogResponder(nullptr);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(t->RfidStart, 6);
  EXPECT_EQ(t->RfidLength, 8);
  EXPECT_EQ(t->RfidRole, 450);
  label->AddObject(std::move(owned), false);
}

// The tag page shows the text's own binding; choosing the same tag type again keeps it, another
// type starts it over at 0 with the new field's memory, and the finish stores it.
TEST_F(PrinterKeptTextTest, AnotherTagTypeStartsTheBindingOver) {
  Bind("kadro-tl300r.model");
  TText* t = PrinterText("Tag");
  t->Contents = TKadroContents("30140000");
  label->GetRFIDTag().SetTagType(101, false);
  const struct {
    const char* type;
    int32_t start, length;  // -1: the field's memory
  } cases[] = {{"UHF EPC Class 1 Gen 2", 4, 8}, {"HF ISO 15693", 0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    t->RfidRole = 450;
    t->RfidStart = 4;
    t->RfidLength = 8;
    label->GetRFIDTag().SetTagType(101, false);
    ASSERT_EQ(Edit(t,
                   [&](TTextWizard& w) {
                     EXPECT_EQ(w.GetCurrentPage(), TTextWizard::RfidPage);
                     auto* types = Child<TComboBox>(w, TagTypeId);
                     types->Pick(types->FindExactString(c.type));
                     Type(w, RfidTextId, "30140000");
                   }),
              IDOK)
        << (reported.empty() ? 0 : reported[0].first);
    EXPECT_EQ(t->RfidStart, c.start);
    EXPECT_EQ(t->RfidLength, c.length >= 0 ? c.length : label->GetVisor().GetTagMemorySize(201, t->RfidSubType));
  }
}

}  // namespace

namespace {

// Empty when both saves are equal, else where they part and what follows there on each side.
std::string SaveDifference(const std::string& got, const std::string& want) {
  if (got == want) return std::string();
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  auto show = [&](const std::string& s) {
    std::string out;
    for (std::size_t i = at; i < s.size() && i < at + 48; ++i) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      out += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "\\x" + std::to_string(c);
    }
    return out;
  };
  return "at byte " + std::to_string(at) + ": got [" + show(got) + "] want [" + show(want) + "]";
}

// Undo of a replaced source brings the old variable back under its own number, in its place
// in the list, and Redo the new one: the saved label matches each state byte for byte.
TEST_F(TextWizardTest, UndoAndRedoOfAReplacedSourceSaveTheLabelOfEachState) {
  InstallTextWizardHook();
  TText* ahead = PlaceText("Ahead", "first");
  auto aheadFixed = MakeFixedValueVariable(label.get(), *ahead, FreeVariableID(*label));
  ahead->SecondVariable = aheadFixed.get();
  label->Vars.Add(aheadFixed.release());
  TText* t = PlaceText("Text1", "abc");
  ASSERT_EQ(Edit(t,
                 [](TTextWizard& w) {
                   Click(w, VariableId);
                   Click(w, CounterId);
                   Type(w, StartValueId, "0005");
                 }),
            IDOK);
  // The counter stands behind the other text's fixed value, so its place in the list shows.
  ASSERT_EQ(label->Vars.Size(), 2u);
  label->Vars.Remove(t->Variable, false);
  label->Vars.Insert(1, t->Variable);
  ASSERT_EQ(label->Vars[1], t->Variable);
  const int counterId = t->Variable->ID;
  const std::string shownBefore = t->Contents.Narrow();
  // The variable and function records of each state, as the label file holds them (every
  // sub-stream, in order); the layout Undo gives a text it puts back is not compared here.
  auto recordBytes = [&] {
    std::array<std::stringstream, TIO::kStreamCount> slots;
    TIO io;
    for (int n = 0; n < TIO::kStreamCount; ++n) io.AttachOutStream(n, &slots[static_cast<std::size_t>(n)]);
    EXPECT_TRUE(label->Registry.WriteVariables(label->Vars, io, false));
    EXPECT_TRUE(label->Registry.WriteFunctions(label->Functions, io, false));
    std::string all;
    for (auto& slot : slots) all += slot.str() + '|';
    return all;
  };
  const std::string before = recordBytes();
  label->SetObjectSelected(ahead, false);
  label->SetObjectSelected(t, true);
  SetDialogResponder([](TWindow& w) {
    if (auto* wizard = dynamic_cast<TTextWizard*>(&w)) {
      Click(*wizard, PromptedId);
      Type(*wizard, PromptId, "Lot?");
      wizard->FinishButton()->Click();
    }
    return IDCANCEL;
  });
  label->EditObjectProperties(POINT{0, 0}, true, false);
  SetDialogResponder(nullptr);
  auto text = [&] { return dynamic_cast<TText*>(label->FindObjectById(t->ID)); };
  ASSERT_NE(text(), nullptr);
  ASSERT_NE(text()->Variable, nullptr);
  const int promptId = text()->Variable->ID;
  // The counter can come back: the prompt may not take its number.
  EXPECT_NE(promptId, counterId);
  const std::string after = recordBytes();
  ASSERT_NE(after, before);

  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
  ASSERT_NE(text(), nullptr);
  ASSERT_NE(text()->Variable, nullptr);
  EXPECT_EQ(text()->Variable->ID, counterId);
  EXPECT_EQ(FindVarByID(label->Vars, counterId), text()->Variable);
  EXPECT_EQ(FindVarByID(label->Vars, promptId), nullptr);
  EXPECT_EQ(text()->Contents.Narrow(), shownBefore);
  EXPECT_EQ(SaveDifference(recordBytes(), before), "");

  ASSERT_TRUE(label->Redo(nullptr));
  ASSERT_NE(text(), nullptr);
  ASSERT_NE(text()->Variable, nullptr);
  EXPECT_EQ(text()->Variable->ID, promptId);
  EXPECT_EQ(FindVarByID(label->Vars, counterId), nullptr);
  EXPECT_EQ(SaveDifference(recordBytes(), after), "");
  EXPECT_EQ(text()->Variable, FindVarByID(label->Vars, promptId));
  // Read back, the label has exactly the variables it showed.
  std::unique_ptr<TLabel> copy = Reopened();
  EXPECT_EQ(copy->Vars.Size(), label->Vars.Size());
  EXPECT_NE(FindVarByID(copy->Vars, promptId), nullptr);
  SetLabelEditorHooks({});
}

// A concatenation or a currency conversion that a new source replaced comes back with Undo,
// wired to its inputs, and goes again with Redo: the label's variable and function records match
// each state byte for byte.
class ReplacedFunctionUndoTest : public TextWizardTest {
 protected:
  void Check(const std::function<void(TTextWizard&)>& make) {
    InstallTextWizardHook();
    PlaceText("A", "one");
    PlaceText("B", "two");
    TText* t = PlaceText("Joined", "abc");
    ASSERT_EQ(Edit(t, make), IDOK);
    ASSERT_EQ(label->Functions.Size(), 1u);
    const int32_t functionId = label->Functions[0]->ID;
    ASSERT_NE(t->Variable, nullptr);
    const int32_t outputId = t->Variable->ID;
    const std::string shownBefore = t->Contents.Narrow();
    auto recordBytes = [&] {
      std::array<std::stringstream, TIO::kStreamCount> slots;
      TIO io;
      for (int n = 0; n < TIO::kStreamCount; ++n) io.AttachOutStream(n, &slots[static_cast<std::size_t>(n)]);
      EXPECT_TRUE(label->Registry.WriteVariables(label->Vars, io, false));
      EXPECT_TRUE(label->Registry.WriteFunctions(label->Functions, io, false));
      std::string all;
      for (auto& slot : slots) all += slot.str() + '|';
      return all;
    };
    const std::string before = recordBytes();
    for (TObject* o : label->GetObjects()) label->SetObjectSelected(o, o == t);
    SetDialogResponder([](TWindow& w) {
      if (auto* wizard = dynamic_cast<TTextWizard*>(&w)) {
        Click(*wizard, FixedTextId);
        Type(*wizard, TextId, "Fixed");
        wizard->FinishButton()->Click();
      }
      return IDCANCEL;
    });
    label->EditObjectProperties(POINT{0, 0}, true, false);
    SetDialogResponder(nullptr);
    auto text = [&] { return dynamic_cast<TText*>(label->FindObjectById(t->ID)); };
    ASSERT_NE(text(), nullptr);
    EXPECT_EQ(label->Functions.Size(), 0u);
    const std::string after = recordBytes();

    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
      ASSERT_EQ(label->Functions.Size(), 1u);
      TOperator* back = label->Functions[0];
      EXPECT_EQ(back->ID, functionId);
      ASSERT_NE(text()->Variable, nullptr);
      EXPECT_EQ(text()->Variable->ID, outputId);
      EXPECT_EQ(text()->Variable->GetSourceFunction(), back);
      EXPECT_EQ(SaveDifference(recordBytes(), before), "");
      ASSERT_FALSE(back->InVars.Empty());
      for (TVar* in : back->InVars) {
        EXPECT_EQ(FindVarByID(label->Vars, in->ID), in);
        EXPECT_NE(std::find(in->Consumers.begin(), in->Consumers.end(), back), in->Consumers.end());
      }
      EXPECT_EQ(text()->Contents.Narrow(), shownBefore);

      ASSERT_TRUE(label->Redo(nullptr));
      EXPECT_EQ(label->Functions.Size(), 0u);
      EXPECT_EQ(text()->Variable, nullptr);
      EXPECT_EQ(SaveDifference(recordBytes(), after), "");
    }
    SetLabelEditorHooks({});
  }
};

TEST_F(ReplacedFunctionUndoTest, AConcatenation) {
  Check([](TTextWizard& w) {
    Click(w, VariableId);
    Click(w, LinkedId);
    auto* combo = Child<TComboBox>(w, LinkableId);
    for (const char* name : {"B", "A"}) {
      combo->Pick(combo->FindExactString(name));
      Click(w, LinkAddId);
    }
  });
}

TEST_F(ReplacedFunctionUndoTest, ACurrencyConversion) {
  WriteFile(InHome("rates/EURO.DEF"),
            "[GENERAL]\nnCurrencies=2\n[CURRENCY1]\nName=Euro\nRate=1\n[CURRENCY2]\nName=Mark\nRate=2\n");
  ASSERT_EQ(ReadCurrencyTable(InHome("rates")), 2);
  Check([](TTextWizard& w) {
    Click(w, VariableId);
    Click(w, PromptedId);
    Type(w, PromptId, "Price?");
    Click(w, CurrencyId);
    Child<TComboBox>(w, TargetCurrencyId)->Pick(1);
  });
  ReleaseCurrencyTable();
}

// A variable that a function reads stays the label's same variable when the wizard gives it a
// new definition. Undo puts its old definition back under that number, still read by the
// function and shown by the text, and Redo the new one: the saved records match each state.
TEST_F(TextWizardTest, UndoOfANewDefinitionForAVariableAFunctionReadsBringsTheOldOneBack) {
  struct Case {
    const char* what;
    std::function<void(TTextWizard&)> act;
  };
  const Case cases[] = {
      {"counter into prompted value",
       [](TTextWizard& w) {
         Click(w, PromptedId);
         Type(w, PromptId, "Code?");
       }},
      {"counter counting down in fives",
       [](TTextWizard& w) {
         Click(w, DownId);
         Type(w, StepId, "5");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    label = std::make_unique<TLabel>(true);
    InstallTextWizardHook();
    auto* code = new TPromptVar(label.get(), 7);
    code->LongName = "Code";
    std::strcpy(code->Name, "Code");
    code->Length = 6;
    code->DefaultValue = TKadroContents(std::string("000001"));
    code->DefaultType = 2;
    code->VarIncrement.IncrementType = 1;
    label->Vars.Add(code);
    auto* twice = new TVar(label.get(), 8);
    twice->LongName = "Twice";
    twice->InputType = VarFunctionOutput;
    twice->Length = 10;
    label->Vars.Add(twice);
    auto owned = std::make_unique<TLinFuncOperator>(label.get(), 1);
    TLinFuncOperator* reader = owned.get();
    reader->AddInput(code);
    reader->AddOutput(twice);
    reader->InVar = code;
    reader->AConst = "2";
    reader->BConst = "0";
    label->Functions.Add(std::move(owned));
    TText* t = PlaceText("Code", "000001");
    t->LinkVariable(code, false);
    t->SetSelected(true);
    auto recordBytes = [&] {
      std::array<std::stringstream, TIO::kStreamCount> slots;
      TIO io;
      for (int n = 0; n < TIO::kStreamCount; ++n) io.AttachOutStream(n, &slots[static_cast<std::size_t>(n)]);
      EXPECT_TRUE(label->Registry.WriteVariables(label->Vars, io, false));
      EXPECT_TRUE(label->Registry.WriteFunctions(label->Functions, io, false));
      std::string all;
      for (auto& slot : slots) all += slot.str() + '|';
      return all;
    };
    const std::string before = recordBytes();
    SetDialogResponder([&](TWindow& w) {
      if (auto* wizard = dynamic_cast<TTextWizard*>(&w)) {
        c.act(*wizard);
        wizard->FinishButton()->Click();
      }
      return IDCANCEL;
    });
    label->EditObjectProperties(POINT{0, 0}, true, false);
    SetDialogResponder(nullptr);
    auto text = [&] { return dynamic_cast<TText*>(label->FindObjectById(t->ID)); };
    // The look at each state: the text and the function read the label's variable of number 7.
    auto shownAndRead = [&]() -> TVar* {
      TVar* v = FindVarByID(label->Vars, 7);
      EXPECT_NE(v, nullptr);
      EXPECT_NE(text(), nullptr);
      if (v == nullptr || text() == nullptr) return nullptr;
      EXPECT_EQ(text()->Variable, v);
      EXPECT_EQ(reader->InVar, v);
      EXPECT_EQ(reader->InVars.Size(), 1u);
      if (!reader->InVars.Empty()) {
        EXPECT_EQ(reader->InVars[0], v);
      }
      EXPECT_NE(std::find(v->Consumers.begin(), v->Consumers.end(), reader), v->Consumers.end());
      EXPECT_EQ(v->UseCount, 1);
      return v;
    };
    ASSERT_NE(shownAndRead(), nullptr);
    const std::string after = recordBytes();
    ASSERT_NE(after, before);

    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
      TVar* back = shownAndRead();
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(back->VarIncrement.IncrementType, 1);
      EXPECT_EQ(SaveDifference(recordBytes(), before), "");
      ASSERT_TRUE(label->Redo(nullptr));
      ASSERT_NE(shownAndRead(), nullptr);
      EXPECT_EQ(SaveDifference(recordBytes(), after), "");
    }
    SetLabelEditorHooks({});
  }
}

TEST_F(TextWizardTest, ThePropertiesCommandReplacesASourceAsOneUndoStep) {
  InstallTextWizardHook();
  TText* t = PlaceText("Text1", "abc");
  ASSERT_EQ(Edit(t,
                 [](TTextWizard& w) {
                   Click(w, VariableId);
                   Click(w, CounterId);
                 }),
            IDOK);
  t->SetSelected(true);
  SetDialogResponder([](TWindow& w) {
    if (auto* wizard = dynamic_cast<TTextWizard*>(&w)) {
      Click(*wizard, FixedTextId);
      Type(*wizard, TextId, "Fixed");
      wizard->FinishButton()->Click();
    }
    return IDCANCEL;
  });
  label->EditObjectProperties(POINT{0, 0}, true, false);
  SetDialogResponder(nullptr);
  ASSERT_EQ(label->GetObjects().Size(), 1u);
  TObject* now = *label->GetObjects().begin();
  EXPECT_EQ(now->Variable, nullptr);
  ASSERT_NE(now->SecondVariable, nullptr);
  EXPECT_EQ(label->Vars.Size(), 1u);
  // Undo takes the change back as one step; the replaced variable was kept alive for it (the
  // undo copy of the text still names it).
  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
  ASSERT_EQ(label->GetObjects().Size(), 1u);
  EXPECT_NE(dynamic_cast<TText*>(*label->GetObjects().begin())->Contents.Narrow(), "Fixed");
  SetLabelEditorHooks({});
}

}  // namespace
