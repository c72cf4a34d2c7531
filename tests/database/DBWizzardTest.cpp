// The database connection set-up scripted through its wizard on a SQLite file: the lookup
// function, one variable per chosen field, the quantity variable and the text objects it writes
// on Finish, what Cancel leaves, and what a second run changes.
#include <gtest/gtest.h>

#include "wizards/TDBSelDialog.h"
#include "database/TDBWizData.h"
#include "wizards/TDBWizzard.h"
#include "functions/TConcOperator.h"
#include "labelfile/kadroDocManager.h"
#include "platform/print/Printers.h"
#include "printer/TKadroPrinters.h"
#include "labelfile/kadroDocument.h"
#include "designwin/kadroView.h"
#include "platform/dbengine/TRecordSelectDialog.h"
#include "objects/TText.h"
#include "platform/dbengine/TDataSourceDialog.h"
#include "platform/dbengine/TFieldDefDialog.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TModule.h"
#include "platform/utility/TIDListBox.h"
#include "platform/utility/TUtf8ListBox.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "tests/database/DatabaseTestSupport.h"

namespace {

class DBWizzardTest : public dbtest::DatabaseTest {
 protected:
  // An office printer, the default, for the labels a test saves and opens again.
  void UseOfficePrinter() {
    kadro::platform::PrinterInfo office;
    office.Name = "Office";
    office.Driver = "Office Laser";
    office.Port = InHome("office.pdf");
    ASSERT_EQ(kadro::platform::AddPrinter(office), ERROR_SUCCESS);
    kadro::platform::SetDefaultPrinter(office.Name);
    VerifyPrinters(nullptr, false);
  }
  void SetUp() override {
    DatabaseTest::SetUp();
    static const TResourceModule english("RESENG.DLL");
    ResModule = &english;
    path = InHome("shop.sqlite");
    dbtest::RunSqlite(path, dbtest::CustomerTableSql("VARCHAR"));
    SetMessageBoxResponder([this](const TMessageBoxInfo& box) {
      messages.push_back(box.text);
      return answer;
    });
    TLabelSettings& s = label_->GetSettings();
    s.LabelSizeX = s.PageSizeX = 10000;
    s.LabelSizeY = s.PageSizeY = 5000;
  }
  void TearDown() override {
    SetDialogResponder(nullptr);
    SetMessageBoxResponder(nullptr);
    ResModule = nullptr;
    DatabaseTest::TearDown();
  }
  // Runs the set-up for the label with the wizard scripted by `act`; answers whether it finished.
  bool Run(const std::function<void(TDBWizzard&)>& act, TLabel* label = nullptr) {
    SetDialogResponder([&](TWindow& w) {
      auto& wizard = dynamic_cast<TDBWizzard&>(w);
      act(wizard);
      return IDCANCEL;
    });
    TDBSelDialog dialog(nullptr, label != nullptr ? label : label_.get());
    return dialog.CreateDatabaseConnection();
  }

 public:
  using kadro::test::KadroTest::InHome;
  // Types the database file and leaves the edit, which loads the table's fields.
  void ChooseFile(TDBWizzard& w) {
    w.PathEdit()->SetFocus();
    w.PathEdit()->Type(path);
    w.FieldList()->SetFocus();
  }
  static void Unchoose(TDBWizzard& w, const std::string& field) {
    const int row = w.FieldList()->FindExactString(field);
    ASSERT_GE(row, 0) << field;
    if (w.FieldList()->GetSel(row)) w.FieldList()->Toggle(row);
  }
  TSeekOperator* Lookup() const {
    for (TOperator* f : label_->Functions.All())
      if (auto* s = dynamic_cast<TSeekOperator*>(f)) return s;
    return nullptr;
  }
  std::vector<std::string> VarNames() const {
    std::vector<std::string> out;
    for (TVar* v : label_->Vars) out.push_back(v->LongName);
    return out;
  }
  std::vector<TText*> Texts() const {
    std::vector<TText*> out;
    for (TObject* o : label_->GetObjects())
      if (auto* t = dynamic_cast<TText*>(o)) out.push_back(t);
    return out;
  }

  std::string path;
  std::vector<std::string> messages;
  int answer = IDOK;
};

TEST_F(DBWizzardTest, FinishWritesTheLookupItsVariablesTheQuantityAndTextObjects) {
  const bool finished = Run([&](TDBWizzard& w) {
    ChooseFile(w);
    EXPECT_EQ(w.TableList()->GetString(w.TableList()->GetSelIndex()), "Customers");
    EXPECT_EQ(w.FieldList()->GetCount(), 4);
    EXPECT_EQ(w.FieldList()->GetSelCount(), 4);
    Unchoose(w, "City");
    w.Radio(TDBWizzard::SelectedRecordsId)->Click();
    w.Radio(TDBWizzard::PerRecordId)->Click();
    w.FinishButton()->Click();
  });
  ASSERT_TRUE(finished) << (messages.empty() ? "" : messages.front());
  TSeekOperator* f = Lookup();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->ID, 1);
  EXPECT_STREQ(f->Name, "Customers");
  EXPECT_EQ(f->TableName, "Customers");
  EXPECT_EQ(f->SeekType, 2);
  EXPECT_TRUE(f->bEnteredForEachRecord);
  EXPECT_TRUE(f->BasedOnQuantity);
  // The label's list holds the variable made last first.
  EXPECT_EQ(VarNames(), (std::vector<std::string>{"!Quantity", "Customers.First Name", "Customers.Name", "Customers.Code"}));
  ASSERT_EQ(f->Fields.GetItemsInContainer(), 4);
  EXPECT_EQ(f->Fields[3].Variable, nullptr);
  EXPECT_EQ(f->Fields[3].VariableID, -1);
  for (int i = 0; i < 3; ++i) {
    TVar* v = f->Fields[i].Variable;
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->InputType, VarDatabaseOutput);
    EXPECT_EQ(v->DBFunctionName, v->LongName);
    EXPECT_EQ(f->Fields[i].VariableID, v->ID);
    EXPECT_FALSE(v->VarQuantity);
  }
  TVar* quantity = FindVarByName(label_->Vars, "!Quantity", -1);
  ASSERT_NE(quantity, nullptr);
  EXPECT_TRUE(quantity->VarQuantity);
  EXPECT_TRUE(quantity->IsInternal);
  EXPECT_EQ(quantity->Length, 10);
  EXPECT_EQ(f->OutVars.Size(), 4u);
  // One text per chosen field, the first at (500, 500), the next below it.
  const std::vector<TText*> texts = Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0]->Rect.left, 500);
  EXPECT_EQ(texts[0]->Rect.top, 500);
  EXPECT_EQ(texts[0]->Variable, f->Fields[0].Variable);
  EXPECT_EQ(texts[1]->Rect.left, 500);
  EXPECT_GT(texts[1]->Rect.top, texts[0]->Rect.bottom - 1);
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// The text objects come in unselected, and the view that showed them goes back to selecting
// (whatever tool it held is kept to return to).
TEST_F(DBWizzardTest, TextObjectsLeaveTheViewSelecting) {
  kadroDocument doc;
  TLabelSettings& s = doc.GetLabel()->GetSettings();
  s.LabelSizeX = s.PageSizeX = 10000;
  s.LabelSizeY = s.PageSizeY = 5000;
  kadroView view(doc);
  view.Attr.W = 640;
  view.Attr.H = 400;
  view.Create();
  view.Tool = ToolText;
  const bool finished = Run(
      [&](TDBWizzard& w) {
        ChooseFile(w);
        w.FinishButton()->Click();
      },
      doc.GetLabel());
  ASSERT_TRUE(finished) << (messages.empty() ? "" : messages.front());
  EXPECT_EQ(doc.GetLabel()->GetObjects().Size(), 4u);
  EXPECT_TRUE(doc.GetLabel()->GetSelection().Empty());
  EXPECT_EQ(view.Tool, ToolSelect);
  EXPECT_EQ(view.PreviousTool, ToolText);
}

// The quantity comes from one field: the row clicked last is the only one chosen, and a click
// on the chosen row keeps it.
TEST_F(DBWizzardTest, TheQuantityFieldIsTheOneClickedLast) {
  std::vector<std::string> shown;
  const bool finished = Run([&](TDBWizzard& w) {
    ChooseFile(w);
    w.Radio(TDBWizzard::FromFieldId)->Click();
    w.SelectPage(TDBWizzard::QuantityPage);
    TUtf8ListBox& list = *w.QuantityList();
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetSelIndices(), std::vector<int>{0});
    list.Toggle(2);
    EXPECT_EQ(list.GetSelIndices(), std::vector<int>{2});
    list.Toggle(2);
    EXPECT_EQ(list.GetSelIndices(), std::vector<int>{2});
    shown.push_back(list.GetString(2));
    w.FinishButton()->Click();
  });
  ASSERT_TRUE(finished) << (messages.empty() ? "" : messages.front());
  ASSERT_EQ(shown.size(), 1u);
  TSeekOperator* f = Lookup();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->BasedOnQuantity);
  std::vector<std::string> quantityFields;
  for (int i = 0; i < f->Fields.GetItemsInContainer(); ++i)
    if (f->Fields[i].Variable != nullptr && f->Fields[i].Variable->VarQuantity) quantityFields.push_back(f->Fields[i].Name);
  EXPECT_EQ(quantityFields, std::vector<std::string>{shown.front()});
}

TEST_F(DBWizzardTest, CancelOnANewConnectionLeavesTheLabelAsItWas) {
  auto* keep = new TVar(label_.get(), 1);
  keep->LongName = "Kept";
  label_->Vars.Add(keep);
  const bool finished = Run([&](TDBWizzard& w) {
    ChooseFile(w);
    w.CancelClicked();
  });
  EXPECT_FALSE(finished);
  EXPECT_EQ(Lookup(), nullptr);
  EXPECT_TRUE(label_->Functions.Empty());
  EXPECT_EQ(VarNames(), std::vector<std::string>{"Kept"});
  EXPECT_TRUE(Texts().empty());
}

// In dialog mode (the preference's default) a text file without a schema gets its field
// definitions through Fields...: the fields they give are chosen, a field the user unchose stays
// so through a second edit, and Finish writes the lookup of the chosen ones. The window is named
// after the wizard and the category list after the pages.
TEST_F(DBWizzardTest, InDialogModeFieldsGivenThroughTheEditorAreChosenAndAnUnchosenOneStaysSo) {
  const std::string csv = InHome("plain/products.csv");
  dbtest::WriteText(csv, "Code,Name,Price\r\n1001,Apples,2.40\r\n1002,Bananas,1.90\r\n");
  struct KeepUsage {
    int bits = DeskTop.WizardUsage;
    ~KeepUsage() { DeskTop.WizardUsage = bits; }
  } keep;
  DeskTop.WizardUsage |= TDeskTop::WizardDatabase;
  int editors = 0;
  std::string caption;
  std::vector<std::string> categories;
  std::vector<std::string> chosenAfterFirst, chosenAfterSecond;
  const auto chosen = [](TDBWizzard& w) {
    std::vector<std::string> names;
    for (int row = 0; row < w.FieldList()->GetCount(); ++row)
      if (w.FieldList()->GetSel(row)) names.push_back(w.FieldList()->GetString(row));
    return names;
  };
  SetDialogResponder([&](TWindow& w) {
    if (auto* wizard = dynamic_cast<TDBWizzard*>(&w)) {
      caption = wizard->GetCaption();
      for (int row = 0; row < wizard->CategoryList()->GetCount(); ++row)
        categories.push_back(wizard->CategoryList()->GetString(row));
      EXPECT_TRUE(wizard->IsDialogMode());
      // The path typed and left loads the table, whose fields wait for their definitions.
      wizard->PathEdit()->SetFocus();
      wizard->PathEdit()->Type(csv);
      wizard->FieldList()->SetFocus();
      auto* fields = dynamic_cast<TButton*>(wizard->ChildWithId(TDBWizzard::EditFieldsId));
      fields->Click();
      chosenAfterFirst = chosen(*wizard);
      Unchoose(*wizard, "Price");
      fields->Click();
      chosenAfterSecond = chosen(*wizard);
      wizard->FinishButton()->Click();
      return IDCANCEL;
    }
    if (dynamic_cast<kadro::platform::dbengine::TFieldDefDialog*>(&w)) {
      ++editors;
      return IDOK;
    }
    return w.GetDefaultAnswer();
  });
  // The program's language module names the pages.
  const std::unique_ptr<TModule> english = TModule::LoadLanguageModule("RESENG.DLL");
  TDBSelDialog dialog(nullptr, label_.get(), TDBSelDialog::ResId, english.get());
  ASSERT_TRUE(dialog.CreateDatabaseConnection()) << (messages.empty() ? "" : messages.back());
  EXPECT_EQ(editors, 2) << "Finish asks for no definitions the user gave already";
  EXPECT_EQ(caption, "Database wizard");
  EXPECT_EQ(categories, (std::vector<std::string>{"Database", "Fields", "Records", "Quantity", "Text objects"}));
  EXPECT_EQ(chosenAfterFirst, (std::vector<std::string>{"Code", "Name", "Price"}));
  EXPECT_EQ(chosenAfterSecond, (std::vector<std::string>{"Code", "Name"}));
  EXPECT_EQ(VarNames().size(), 2u);
  EXPECT_EQ(Texts().size(), 2u);
}

TEST_F(DBWizzardTest, ASecondRunEditsTheLookupAndAFieldUnchosenTakesItsVariableAndObjectsAlong) {
  ASSERT_TRUE(Run([&](TDBWizzard& w) {
    ChooseFile(w);
    w.FinishButton()->Click();
  }));
  TSeekOperator* f = Lookup();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(Texts().size(), 4u);
  TVar* code = f->Fields[0].Variable;
  const std::weak_ptr<TAutoServed*> city = f->Fields[3].Variable->ServedLink();

  // The second run opens on the fields of the lookup it edits; the question about the city's
  // text is answered Yes, "go on".
  answer = IDYES;
  ASSERT_TRUE(Run([&](TDBWizzard& w) {
    EXPECT_EQ(w.GetCurrentPage(), TDBWizzard::FieldsPage);
    EXPECT_EQ(w.FieldList()->GetCount(), 4);
    // The lookup's objects are there: no second set of texts is offered.
    EXPECT_FALSE(w.Radio(TDBWizzard::TextObjectsId)->IsWindowEnabled());
    Unchoose(w, "City");
    w.FinishButton()->Click();
  }));
  EXPECT_EQ(Lookup(), f);
  EXPECT_EQ(label_->Functions.Size(), 1u);
  EXPECT_EQ(f->Fields[0].Variable, code);  // kept, not made anew
  EXPECT_TRUE(city.expired() || *city.lock() == nullptr);
  EXPECT_EQ(VarNames(), (std::vector<std::string>{"Customers.First Name", "Customers.Name", "Customers.Code"}));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages.front(), LoadResString(6512));
  // The editing run is for the lookup's own objects: no new texts, the city's text is gone.
  EXPECT_EQ(Texts().size(), 3u);
  for (TText* t : Texts()) EXPECT_NE(t->Variable, nullptr);
}

// Field names are UTF-8: the lists keep each name byte for byte, and the chosen one reaches the
// lookup and its variable unchanged.
TEST_F(DBWizzardTest, FieldNamesOutsideAsciiReachTheListsAndTheLookupWhole) {
  std::string sql = dbtest::CustomerTableSql("VARCHAR");
  sql.replace(sql.find("City "), 5, "\"Stra\xC3\x9F" "e\" ");
  dbtest::RunSqlite(path, "DROP TABLE Customers;" + sql);
  ASSERT_TRUE(Run([&](TDBWizzard& w) {
    ChooseFile(w);
    ASSERT_EQ(w.FieldList()->Texts().size(), 4u);
    EXPECT_EQ(w.FieldList()->Texts()[3], "Stra\xC3\x9F" "e");
    char buffer[16] = {};
    EXPECT_EQ(w.FieldList()->GetString(buffer, sizeof buffer, 3), 7);
    EXPECT_STREQ(buffer, "Stra\xC3\x9F" "e");
    w.Radio(TDBWizzard::FromFieldId)->Click();
    w.SelectPage(TDBWizzard::QuantityPage);
    EXPECT_EQ(w.QuantityList()->Texts(), w.FieldList()->Texts());
    w.FinishButton()->Click();
  })) << (messages.empty() ? "" : messages.front());
  TSeekOperator* f = Lookup();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->Fields.GetItemsInContainer(), 4);
  EXPECT_EQ(f->Fields[3].Name, "Stra\xC3\x9F" "e");
  ASSERT_NE(f->Fields[3].Variable, nullptr);
  EXPECT_EQ(f->Fields[3].Variable->LongName, "Customers.Stra\xC3\x9F" "e");
}

// A column the engine now spells in another case is the same field: its variable and the text
// that shows it stay, and nothing is asked about dropping them.
TEST_F(DBWizzardTest, AColumnNowSpelledInAnotherCaseKeepsItsVariableAndItsText) {
  ASSERT_TRUE(Run([&](TDBWizzard& w) {
    ChooseFile(w);
    w.FinishButton()->Click();
  }));
  TSeekOperator* f = Lookup();
  ASSERT_NE(f, nullptr);
  TVar* city = f->Fields[3].Variable;
  ASSERT_NE(city, nullptr);
  ASSERT_EQ(Texts().size(), 4u);
  f->EndLifetime();  // the design view's reading lets the file go
  std::string sql = dbtest::CustomerTableSql("VARCHAR");
  sql.replace(sql.find("City "), 5, "CITY ");
  dbtest::RunSqlite(path, "DROP TABLE Customers;" + sql);

  messages.clear();
  ASSERT_TRUE(Run([&](TDBWizzard& w) {
    // The file given again reads the table's fields anew.
    w.PathEdit()->SetFocus();
    w.PathEdit()->SetText(std::string());
    w.PathEdit()->Type(path);
    w.FieldList()->SetFocus();
    ASSERT_EQ(w.FieldList()->FindExactString("CITY"), 3);
    w.FinishButton()->Click();
  })) << (messages.empty() ? "" : messages.front());
  EXPECT_TRUE(messages.empty()) << messages.front();
  ASSERT_EQ(f->Fields.GetItemsInContainer(), 4);
  EXPECT_EQ(f->Fields[3].Name, "CITY");
  EXPECT_EQ(f->Fields[3].Variable, city) << "kept, not made anew";
  EXPECT_EQ(city->LongName, "Customers.CITY");
  EXPECT_EQ(label_->Vars.Size(), 4u);
  const std::vector<TText*> texts = Texts();
  EXPECT_EQ(texts.size(), 4u);
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [&](const TText* t) { return t->Variable == city; }), 1);
}

TEST_F(DBWizzardTest, NamesOfTheLookupAndItsVariablesStepPastThoseTaken) {
  auto conc = std::make_unique<TConcOperator>(label_.get(), 1, nullptr, 0);
  conc->SetName("Customers");
  label_->Functions.Add(std::move(conc));
  auto other = std::make_unique<TConcOperator>(label_.get(), 2, nullptr, 0);
  other->SetName("Customers1");
  label_->Functions.Add(std::move(other));
  auto* taken = new TVar(label_.get(), 1);
  taken->LongName = "Customers2.Code";
  label_->Vars.Add(taken);
  auto* taken2 = new TVar(label_.get(), 2);
  taken2->LongName = "Code2";
  label_->Vars.Add(taken2);
  ASSERT_TRUE(Run([&](TDBWizzard& w) {
    ChooseFile(w);
    for (const char* name : {"Name", "First Name", "City"}) Unchoose(w, name);
    w.Radio(TDBWizzard::NoTextObjectsId)->Click();
    w.FinishButton()->Click();
  }));
  TSeekOperator* f = Lookup();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->ID, 3);
  EXPECT_STREQ(f->Name, "Customers2");
  EXPECT_EQ(VarNames(), (std::vector<std::string>{"Code3", "Code2", "Customers2.Code"}));
  EXPECT_TRUE(Texts().empty());
}

TEST_F(DBWizzardTest, ALabelWithoutFreeVariableNumbersStopsTheEditWithTheLabelAsItWas) {
  ASSERT_TRUE(Run([&](TDBWizzard& w) {
    ChooseFile(w);
    for (const char* name : {"Name", "First Name", "City"}) Unchoose(w, name);
    w.Radio(TDBWizzard::NoTextObjectsId)->Click();
    w.FinishButton()->Click();
  }));
  TSeekOperator* f = Lookup();
  ASSERT_NE(f, nullptr);
  TVar* code = f->Fields[0].Variable;
  ASSERT_NE(code, nullptr);
  // Every other number a label variable may take is used.
  for (int id = 2; id < 10000; ++id) {
    auto* v = new TVar(nullptr, id);  // made without the label's numbering, which would take long
    v->Label = label_.get();
    v->LongName = "Taken" + std::to_string(id);
    label_->Vars.Add(v);
  }
  const size_t vars = label_->Vars.Size();
  messages.clear();
  EXPECT_FALSE(Run([&](TDBWizzard& w) {
    for (int row = 0; row < w.FieldList()->GetCount(); ++row) w.FieldList()->SetSel(row, true);
    w.FinishButton()->Click();
  }));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages.front(), LoadResString(32761));
  EXPECT_EQ(label_->Functions.Size(), 1u);
  EXPECT_EQ(Lookup(), f);
  EXPECT_STREQ(f->Name, "Customers");
  EXPECT_EQ(label_->Vars.Size(), vars);
  ASSERT_EQ(f->Fields.GetItemsInContainer(), 4);
  EXPECT_EQ(f->Fields[0].Variable, code);
  EXPECT_EQ(f->Fields[1].Variable, nullptr);
  EXPECT_EQ(f->OutVars.Size(), 1u);
}

TEST_F(DBWizzardTest, FromAnObjectsWizardTheSetUpMakesNoTextObjectsAndStopsAtTheRecordsPage) {
  const int bits = DeskTop.WizardUsage;
  DeskTop.WizardUsage = bits & ~TDeskTop::WizardDatabase;
  TWindow caller(nullptr, "object wizard");
  TWindow* parent = nullptr;
  SetDialogResponder([&](TWindow& w) {
    auto& wizard = dynamic_cast<TDBWizzard&>(w);
    parent = wizard.GetParent();
    ChooseFile(wizard);
    EXPECT_TRUE(wizard.Radio(TDBWizzard::NoTextObjectsId)->GetCheck() == BF_CHECKED);
    EXPECT_FALSE(wizard.Radio(TDBWizzard::TextObjectsId)->IsWindowEnabled());
    EXPECT_EQ(wizard.GetNextPage(TDBWizzard::NavigPage), TDBWizzard::EndPage);
    wizard.FinishButton()->Click();
    return IDCANCEL;
  });
  EXPECT_TRUE(RunDBSelectDialog(label_.get(), &caller));
  DeskTop.WizardUsage = bits;
  EXPECT_EQ(parent, &caller);
  ASSERT_NE(Lookup(), nullptr);
  EXPECT_EQ(label_->Vars.Size(), 4u);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(DBWizzardTest, TheSelectionDialogListsLookupsAndDeletesOneNotInUse) {
  ASSERT_TRUE(Run([&](TDBWizzard& w) {
    ChooseFile(w);
    w.Radio(TDBWizzard::NoTextObjectsId)->Click();
    w.FinishButton()->Click();
  }));
  TSeekOperator* f = Lookup();
  ASSERT_NE(f, nullptr);
  TVar* code = f->Fields[0].Variable;
  struct Case {
    const char* what;
    bool shown;  // a text shows the lookup's first variable
    int answer;
    bool deleted;
    int message;
    bool byKey;
  } cases[] = {{"in use", true, IDYES, false, 1285, false},
               {"declined", false, IDNO, false, 6502, true},
               {"deleted", false, IDYES, true, 6502, true}};
  for (const Case& c : cases) {
    auto text = std::make_unique<TText>(label_.get(), label_->NewObjectId());
    text->Variable = c.shown ? code : nullptr;
    if (c.shown) ++code->UseCount;  // what linking a text to a variable counts
    TObject* shown = label_->AddObject(std::move(text), false);
    messages.clear();
    answer = c.answer;
    SetDialogResponder([&](TWindow& w) {
      auto& dialog = dynamic_cast<TDBSelDialog&>(w);
      EXPECT_EQ(dialog.FunctionList()->GetCount(), 1) << c.what;
      EXPECT_EQ(dialog.FunctionList()->GetString(0), "Customers") << c.what;
      // The button, or the Delete key on the list.
      if (c.byKey) {
        dialog.FunctionList()->SetFocus();
        dialog.FunctionList()->HandleMessage(WM_KEYDOWN, VK_DELETE, 0);
      } else {
        static_cast<TButton*>(dialog.ChildWithId(TDBSelDialog::DeleteId))->Click();
      }
      EXPECT_EQ(dialog.FunctionList()->GetCount(), c.deleted ? 0 : 1) << c.what;
      return IDOK;
    });
    TDBSelDialog dialog(nullptr, label_.get());
    dialog.Execute();
    ASSERT_FALSE(messages.empty()) << c.what;
    EXPECT_EQ(messages.back(), LoadResString(c.message)) << c.what;
    EXPECT_EQ(Lookup() == nullptr, c.deleted) << c.what;
    if (c.shown) --code->UseCount;
    label_->RemoveObject(shown, true);
  }
  EXPECT_TRUE(label_->Vars.Empty());
}

TEST_F(DBWizzardTest, DeletingSeveralLookupsAsksOnceAndSkipsOrStopsAtOneInUse) {
  // Three lookups, the middle one shown by a text; all three rows selected for one Delete.
  struct Case {
    const char* what;
    int confirm;                    // the button pressed on "delete the selected connections?"
    int skip;                       // the button pressed on "in use: skip it and go on?"
    std::vector<std::string> left;  // lookups left afterwards
    std::vector<int> asked;
  } cases[] = {
      {"skip the one in use", IDYES, IDOK, {"B"}, {6524, 6525}},
      {"stop at the one in use", IDYES, IDCANCEL, {"B", "C"}, {6524, 6525}},
      {"declined", IDNO, IDOK, {"A", "B", "C"}, {6524}},
  };
  for (const Case& c : cases) {
    std::vector<TVar*> outputs;
    for (const char* name : {"A", "B", "C"}) {
      auto f = std::make_unique<TSeekOperator>(label_.get(), NextFreeFunctionID(label_->Functions));
      std::strcpy(f->Name, name);
      auto* v = new TVar(label_.get(), NextFreeVarID(label_->Vars, 1));
      v->LongName = std::string(name) + ".Code";
      v->InputType = VarDatabaseOutput;
      label_->Vars.Add(v);
      f->AddOutput(v);
      outputs.push_back(v);
      label_->Functions.Add(std::move(f));
    }
    auto text = std::make_unique<TText>(label_.get(), label_->NewObjectId());
    text->Variable = outputs[1];
    ++outputs[1]->UseCount;
    TObject* shown = label_->AddObject(std::move(text), false);
    std::vector<int> asked;
    SetMessageBoxResponder([&](const TMessageBoxInfo& box) {
      for (int id : {6524, 6525, 6502, 1285}) {
        const std::string message = LoadResString(id);
        if (box.text.rfind(message.substr(0, message.find('%')), 0) == 0) {
          asked.push_back(id);
          break;
        }
      }
      return box.text.rfind(LoadResString(6524), 0) == 0 ? c.confirm : c.skip;
    });
    SetDialogResponder([&](TWindow& w) {
      auto& dialog = dynamic_cast<TDBSelDialog&>(w);
      TIDListBox* list = dialog.FunctionList();
      EXPECT_EQ(list->GetCount(), 3);
      list->SetSel(1, true);
      list->SetSel(2, true);
      EXPECT_EQ(list->GetSelIndexes(), (std::vector<int>{0, 1, 2})) << c.what;
      EXPECT_FALSE(dialog.ChildWithId(TDBSelDialog::EditId)->IsWindowEnabled()) << "Edit takes one row";
      static_cast<TButton*>(dialog.ChildWithId(TDBSelDialog::DeleteId))->Click();
      EXPECT_EQ(list->GetCount(), static_cast<int>(c.left.size())) << c.what;
      return IDOK;
    });
    TDBSelDialog dialog(nullptr, label_.get());
    dialog.Execute();
    EXPECT_EQ(asked, c.asked) << c.what;
    std::vector<std::string> left;
    for (TOperator* f : label_->Functions.All()) left.push_back(f->Name);
    EXPECT_EQ(left, c.left) << c.what;
    EXPECT_EQ(label_->Vars.Size(), c.left.size()) << "a deleted lookup takes its output along";
    --outputs[1]->UseCount;
    label_->RemoveObject(shown, true);
    while (!label_->Functions.All().empty()) {
      TOperator* f = label_->Functions.All().front();
      for (TVar* v : std::vector<TVar*>(f->OutVars.begin(), f->OutVars.end())) label_->DeleteVariable(v);
      label_->Functions.Detach(f);
    }
  }
}

// With "Data source" the button beside the list opens the engine's choice of a data source; a
// SQLite file chosen there stands in the list as the other data source, its tables come, and
// Finish writes the lookup that reads it. Cancel there changes nothing.
TEST_F(DBWizzardTest, TheDataSourceButtonOpensTheEnginesChoiceWhoseSourceTheLookupReads) {
  using kadro::platform::dbengine::TDataSourceDialog;
  int choices = 0;
  bool shown = false;
  std::string other;
  SetDialogResponder([&](TWindow& w) {
    if (auto* wizard = dynamic_cast<TDBWizzard*>(&w)) {
      wizard->SourceKind()->Click();
      auto* button = dynamic_cast<TButton*>(wizard->ChildWithId(TDBWizzard::BrowseId));
      shown = button->IsWindowVisible() && button->GetCaption() == "&Data source...";
      button->Click();  // cancelled
      EXPECT_EQ(wizard->TableList()->GetCount(), 0);
      button->Click();
      other = wizard->SourceList()->GetSelIndex() >= 0
                  ? wizard->SourceList()->GetString(wizard->SourceList()->GetSelIndex())
                  : std::string();
      EXPECT_EQ(wizard->TableList()->GetCount(), 1);
      EXPECT_EQ(wizard->FieldList()->GetCount(), 4);
      wizard->FinishButton()->Click();
      return IDCANCEL;
    }
    if (auto* choice = dynamic_cast<TDataSourceDialog*>(&w)) {
      if (++choices == 1) return IDCANCEL;
      choice->ChooseKind(TDataSourceDialog::SqliteFile);
      choice->TypePath(path);
      return IDOK;
    }
    return w.GetDefaultAnswer();
  });
  TDBSelDialog dialog(nullptr, label_.get());
  ASSERT_TRUE(dialog.CreateDatabaseConnection()) << (messages.empty() ? "" : messages.back());
  EXPECT_TRUE(shown);
  EXPECT_EQ(choices, 2);
  EXPECT_EQ(other, "<other data source>");
  TSeekOperator* f = Lookup();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->TableName, "Customers");
  EXPECT_EQ(Texts().size(), 4u);
  TVar* name = f->Fields[1].Variable;
  ASSERT_NE(name, nullptr);
  label_->EvaluateAllFunctions();
  EXPECT_EQ(name->Value.Narrow(), "Smith");
}

TEST_F(DBWizzardTest, FinishRefusesWithoutADatabaseOrWithoutAChosenField) {
  struct Case {
    const char* what;
    std::function<void(DBWizzardTest&, TDBWizzard&)> act;
    std::string message;
  } cases[] = {
      {"no file", [](DBWizzardTest&, TDBWizzard& w) { w.CanClose(); }, LoadResString(1180)},
      {"missing file",
       [](DBWizzardTest& t, TDBWizzard& w) {
         w.PathEdit()->SetFocus();
         w.PathEdit()->Type(t.path + ".none");
         w.NextClicked();
       },
       LoadResString(1193)},
      {"no field",
       [](DBWizzardTest& t, TDBWizzard& w) {
         t.ChooseFile(w);
         for (const char* name : {"Code", "Name", "First Name", "City"}) Unchoose(w, name);
         w.CanClose();
       },
       LoadResString(1191)},
  };
  for (Case& c : cases) {
    messages.clear();
    EXPECT_FALSE(Run([&](TDBWizzard& w) { c.act(*this, w); })) << c.what;
    ASSERT_FALSE(messages.empty()) << c.what;
    EXPECT_EQ(messages.front(), c.message) << c.what;
    EXPECT_TRUE(label_->Functions.Empty()) << c.what;
    EXPECT_TRUE(label_->Vars.Empty()) << c.what;
  }
}

}  // namespace

namespace {

using kadro::platform::dbengine::TFieldDefDialog;

std::string EnvText(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The set-up run end to end on other kinds of database: a CSV table described by a schema, a CSV
// table without one (whose fields the engine's editor defines on Next), and a PostgreSQL server
// reached through an ODBC data source. Finish writes the lookup, and the design-time refresh
// reads the first customer through it.
struct WizardSource {
  const char* name;
  const char* table;
  // Makes the data and chooses it on the wizard's first page; "" when it can run, else why not.
  std::string (*prepare)(DBWizzardTest& t, std::string& path);
  void (*choose)(DBWizzardTest& t, TDBWizzard& w, const std::string& path);
};

std::string CsvRows(bool header) {
  std::string data = header ? "Code,Name,First Name,City\r\n" : "";
  for (const auto& c : dbtest::Customers())
    data += std::to_string(c.code) + ",\"" + c.name + "\",\"" + c.first + "\"," + c.city + "\r\n";
  return data;
}

void TypePath(DBWizzardTest&, TDBWizzard& w, const std::string& path) {
  w.PathEdit()->SetFocus();
  w.PathEdit()->Type(path);
  w.FieldList()->SetFocus();
}

const WizardSource kSources[] = {
    {"csv_with_schema", "customers",
     [](DBWizzardTest& t, std::string& path) {
       path = t.InHome("texts/customers.csv");
       dbtest::WriteText(path, CsvRows(false));
       dbtest::WriteText(t.InHome("texts/CUSTOMERS.SCH"),
                         "[CUSTOMERS]\r\nField1=Code,CHAR,4,0,0\r\nField2=Name,CHAR,30,0,5\r\n"
                         "Field3=First Name,CHAR,30,0,36\r\nField4=City,CHAR,20,0,67\r\nFileType=VARYING\r\n"
                         "Delimiter=\"\r\nSeparator=,\r\n");
       return std::string();
     },
     TypePath},
    {"csv_without_schema", "customers",
     [](DBWizzardTest& t, std::string& path) {
       path = t.InHome("plain/customers.csv");
       dbtest::WriteText(path, CsvRows(true));
       // As a wizard, with its Next button.
       DeskTop.WizardUsage &= ~TDeskTop::WizardDatabase;
       return std::string();
     },
     [](DBWizzardTest& t, TDBWizzard& w, const std::string& path) {
       TypePath(t, w, path);
       EXPECT_EQ(w.FieldList()->GetCount(), 0) << "the table's fields wait for their definitions";
       EXPECT_TRUE(w.NextButton()->IsWindowEnabled());
       w.NextButton()->Click();  // opens the engine's editor
       EXPECT_EQ(w.GetCurrentPage(), 1);
     }},
    {"postgresql", "customers",
     [](DBWizzardTest& t, std::string&) {
       if (EnvText("KADRO_TEST_PG_SOCKET").empty())
         return std::string("no PostgreSQL server was started for the tests (scripts/with-postgres)");
       // The data source keeps the server's password in the test's own ODBC settings.
       dbtest::WriteText(t.InHome("odbc.ini"), "[KadroShop]\nDriver=PostgreSQL Unicode\nServername=" +
                                                   EnvText("KADRO_TEST_PG_SOCKET") + "\nPort=" +
                                                   EnvText("KADRO_TEST_PG_PORT") + "\nDatabase=" +
                                                   EnvText("KADRO_TEST_PG_DATABASE") + "\nUsername=" +
                                                   EnvText("KADRO_TEST_PG_USER") + "\nPassword=" +
                                                   EnvText("KADRO_TEST_PG_PASSWORD") + "\n");
       return std::string();
     },
     [](DBWizzardTest&, TDBWizzard& w, const std::string&) {
       w.SourceKind()->Click();
       const int row = w.SourceList()->FindExactString("KadroShop");
       ASSERT_GE(row, 0);
       w.SourceList()->Pick(row);
     }},
};

class WizardOnSource : public DBWizzardTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(WizardOnSource, FinishWritesALookupThatReadsTheTable) {
  const WizardSource& source = kSources[GetParam()];
  struct KeepUsage {
    int bits = DeskTop.WizardUsage;
    ~KeepUsage() { DeskTop.WizardUsage = bits; }
  } keep;
  std::string typed;
  const std::string skip = source.prepare(*this, typed);
  if (!skip.empty()) {
    if (EnvText("CI") == "true") FAIL() << skip;
    GTEST_SKIP() << skip;
  }
  int editors = 0;
  SetDialogResponder([&](TWindow& w) {
    if (auto* wizard = dynamic_cast<TDBWizzard*>(&w)) {
      source.choose(*this, *wizard, typed);
      EXPECT_EQ(wizard->FieldList()->GetCount(), 4) << (messages.empty() ? "" : messages.back());
      wizard->FinishButton()->Click();
      return IDCANCEL;
    }
    if (auto* editor = dynamic_cast<TFieldDefDialog*>(&w)) {
      // The proposal names the fields from the file's first line; the code becomes a number.
      ++editors;
      EXPECT_TRUE(editor->Definitions().FirstLineNames);
      editor->FieldList()->Pick(0);
      editor->EnterField("Code", "INTEGER", 4);
      editor->ChangeField(0);
      return IDOK;
    }
    return w.GetDefaultAnswer();
  });
  TDBSelDialog dialog(nullptr, label_.get());
  ASSERT_TRUE(dialog.CreateDatabaseConnection()) << (messages.empty() ? "" : messages.back());
  EXPECT_EQ(editors, std::string(source.name) == "csv_without_schema" ? 1 : 0);
  TSeekOperator* f = Lookup();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->TableName, source.table);
  ASSERT_EQ(f->Fields.GetItemsInContainer(), 4);
  EXPECT_EQ(label_->Vars.Size(), 4u);
  EXPECT_EQ(Texts().size(), 4u);
  if (editors) {
    EXPECT_NE(f->FieldDefs.find("Field1=Code,INTEGER,4,0,0"), std::string::npos) << f->FieldDefs;
  }
  EXPECT_EQ(f->Database->DBPassword, "") << "no password is kept that the user did not give";

  // The design-time refresh reads the first record through the new lookup.
  TVar* name = f->Fields[1].Variable;
  ASSERT_NE(name, nullptr);
  label_->EvaluateAllFunctions();
  EXPECT_EQ(name->Value.Narrow(), "Smith") << Details();
}

INSTANTIATE_TEST_SUITE_P(Sources, WizardOnSource, ::testing::Range<size_t>(0, std::size(kSources)),
                         [](const auto& info) { return std::string(kSources[info.param].name); });

}  // namespace

namespace {

// The record selection a lookup keeps goes into the label file and comes back with it.
TEST_F(DBWizzardTest, TheRecordSelectionIsSavedWithTheLabelFile) {
  ASSERT_NO_FATAL_FAILURE(UseOfficePrinter());
  kadroDocManager manager{dmMDI, nullptr, {}};
  const std::string file = InHome("selected.lbl");
  {
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(file);
    TLabel* label = doc.GetLabel();
    SetDialogResponder([&](TWindow& w) {
      if (auto* wizard = dynamic_cast<TDBWizzard*>(&w)) {
        ChooseFile(*wizard);
        wizard->Radio(TDBWizzard::SelectedRecordsId)->Click();
        wizard->Radio(TDBWizzard::PerRecordId)->Click();
        wizard->FinishButton()->Click();
        return IDCANCEL;
      }
      auto* d = dynamic_cast<kadro::platform::dbengine::TRecordSelectDialog*>(&w);
      EXPECT_NE(d, nullptr) << typeid(w).name() << " " << w.GetCaption();
      if (!d) return w.GetDefaultAnswer();
      d->SetQuantity(2, 5);
      d->Check(6, true);
      return IDOK;
    });
    TDBSelDialog dialog(nullptr, label);
    ASSERT_TRUE(dialog.CreateDatabaseConnection());
    TSeekOperator* f = nullptr;
    for (TOperator* g : label->Functions.All())
      if (auto* s = dynamic_cast<TSeekOperator*>(g)) f = s;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->DoSelectRecords(0), 2);
    EXPECT_EQ(f->SavedSelection, "3*5,7");
    doc.SetDirty(true);
    ASSERT_TRUE(doc.Commit(true)) << (messages.empty() ? "" : messages.back());
  }
  kadroDocument reopened(nullptr, &manager);
  reopened.SetDocPath(file);
  ASSERT_TRUE(reopened.InitDoc() && reopened.Open(0));
  TSeekOperator* f = nullptr;
  for (TOperator* g : reopened.GetLabel()->Functions.All())
    if (auto* s = dynamic_cast<TSeekOperator*>(g)) f = s;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->SavedSelection, "3*5,7");

  // Another choice of records is a change of the label: closing asks to save it.
  EXPECT_FALSE(reopened.IsDirty());
  SetDialogResponder([&](TWindow& w) {
    auto* d = dynamic_cast<kadro::platform::dbengine::TRecordSelectDialog*>(&w);
    if (!d) return w.GetDefaultAnswer();
    d->Check(6, false);
    return IDOK;
  });
  f->DoSelectRecords(0);
  EXPECT_NE(f->SavedSelection, "3*5,7");
  EXPECT_TRUE(reopened.IsDirty());
}

}  // namespace

namespace {

// A text table whose field definitions the label holds, the first line naming the fields: the
// schema that reading the label writes beside it says so too, so that the label opened again
// reads the first customer, not the column titles, and the schema read back names the same.
TEST_F(DBWizzardTest, ALabelReopenedOnItsTablesNewSchemaStillSkipsTheTitleLine) {
  ASSERT_NO_FATAL_FAILURE(UseOfficePrinter());
  struct KeepUsage {
    int bits = DeskTop.WizardUsage;
    ~KeepUsage() { DeskTop.WizardUsage = bits; }
  } keep;
  DeskTop.WizardUsage &= ~TDeskTop::WizardDatabase;
  const std::string table = InHome("plain/customers.csv");
  dbtest::WriteText(table, CsvRows(true));
  kadroDocManager manager{dmMDI, nullptr, {}};
  const std::string file = InHome("customers.lbl");
  {
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(file);
    SetDialogResponder([&](TWindow& w) {
      if (auto* wizard = dynamic_cast<TDBWizzard*>(&w)) {
        TypePath(*this, *wizard, table);
        wizard->NextButton()->Click();  // the engine's editor proposes the definitions
        wizard->FinishButton()->Click();
        return IDCANCEL;
      }
      if (auto* editor = dynamic_cast<TFieldDefDialog*>(&w)) {
        EXPECT_TRUE(editor->Definitions().FirstLineNames);
        return IDOK;
      }
      return w.GetDefaultAnswer();
    });
    TDBSelDialog dialog(nullptr, doc.GetLabel());
    ASSERT_TRUE(dialog.CreateDatabaseConnection()) << (messages.empty() ? "" : messages.back());
    doc.SetDirty(true);
    ASSERT_TRUE(doc.Commit(true)) << (messages.empty() ? "" : messages.back());
  }
  for (int opening = 1; opening <= 2; ++opening) {
    kadroDocument reopened(nullptr, &manager);
    reopened.SetDocPath(file);
    ASSERT_TRUE(reopened.InitDoc() && reopened.Open(0));
    EXPECT_NE(dbtest::ReadText(InHome("plain/CUSTOMERS.SCH")).find("FirstLine=NAMES\r\n"), std::string::npos)
        << dbtest::ReadText(InHome("plain/CUSTOMERS.SCH"));
    TSeekOperator* f = nullptr;
    for (TOperator* g : reopened.GetLabel()->Functions.All())
      if (auto* s = dynamic_cast<TSeekOperator*>(g)) f = s;
    ASSERT_NE(f, nullptr);
    reopened.GetLabel()->EvaluateAllFunctions();
    EXPECT_EQ(f->Fields[1].Variable->Value.Narrow(), "Smith") << "opening " << opening << Details();
  }
}

}  // namespace
