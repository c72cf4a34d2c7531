// The exchange with the quick-print dialog: what it is handed, what its answers do to the
// settings and to the prompted variables, unattended and with a user's choices; and whether
// every label of a run is the same.
#include "database/TSeekOperator.h"
#include "labelfile/kadroDocument.h"
#include "platform/core/Folders.h"
#include "services/TDeskTop.h"
#include "services/TPrintOptions.h"
#include "variables/TFormat.h"
#include "objects/TText.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TControl.h"
#include "tests/objects/ObjectTestSupport.h"
#include "variables/TPromptVar.h"
#include "variables/TVars.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Runs each test against a label that has a document and one prompted variable, "Batch" with the
// value A1. The same variable pointer sits in two lists: the label's own, and prompts, which the
// tests hand to QuickPrintDialog as the values to ask for.
class PrintPrepTest : public LabelTest {
 protected:
  void SetUp() override {
    LabelTest::SetUp();
    label->Document = &doc;
    prompt = new TPromptVar(label.get(), 4);
    std::snprintf(prompt->Name, sizeof prompt->Name, "%s", "Batch");
    prompt->InputType = VarPrompted;
    prompt->Value = TKadroContents("A1");
    label->GetVars()->Add(prompt);
    prompts.Add(prompt);
  }
  void TearDown() override {
    // The responders capture locals of the test body by reference, and those are gone by now, so
    // the responder is removed before anything else is torn down.
    SetDialogResponder(nullptr);
    prompts.Flush();
    // doc is a member of this class and is destroyed before the base's members, the label among
    // them, so the label must let go of it first.
    label->Document = nullptr;
    LabelTest::TearDown();
  }
  // Returns what follows "key=" up to the line end. In "Quantity=5\r\nnCopies=2\r\n" the key
  // nCopies is found at 12, its value starts at 12 + 7 + 1 = 20 and the line ends at 21, which
  // leaves one character, "2". The first match anywhere in the text counts, so a key must not be
  // the tail of an earlier one. On a last line without a break the rest of the text is returned.
  static std::string Setting(const std::string& text, const std::string& key) {
    const size_t at = text.find(key + "=");
    if (at == std::string::npos) return "(none)";
    const size_t end = text.find_first_of("\r\n", at);
    return text.substr(at + key.size() + 1, end - at - key.size() - 1);
  }

  kadroDocument doc;
  TPromptVar* prompt = nullptr;
  TVars prompts{nullptr, false};
};

// No responder is set, so nobody answers: the call returns 1 and the settings keep their values.
// The variable turns to VarGivenLocal, and its former kind is kept in LocalKind.
TEST_F(PrintPrepTest, UnattendedTheDialogPrintsAsRequested) {
  std::string settings = "Quantity=5\r\nnCopies=2\r\nPrintToFile=1\r\n";
  EXPECT_EQ(label->QuickPrintDialog(prompts, 1, &settings, false), 1);
  EXPECT_EQ(Setting(settings, "Quantity"), "5");
  EXPECT_EQ(Setting(settings, "nCopies"), "2");
  EXPECT_EQ(Setting(settings, "PrintToFile"), "1");
  EXPECT_EQ(prompt->InputType, VarGivenLocal) << "the value given for the run";
  EXPECT_EQ(prompt->LocalKind, VarPrompted);
  EXPECT_FALSE(label->InPrintDialog);
  // A second dialog keeps the kind saved the first time.
  EXPECT_EQ(label->QuickPrintDialog(prompts, 1, &settings, false), 1);
  // The second call starts with InputType already VarGivenLocal. Saving that over LocalKind would
  // lose the fact that the variable was a prompted one.
  EXPECT_EQ(prompt->LocalKind, VarPrompted);
}

TEST_F(PrintPrepTest, TheUsersChoicesComeBackInTheReply) {
  bool open = false;
  // The responder plays the user inside the QuickPrintDialog call, and what it returns is the code
  // the dialog closes with. Control 110 comes back as Quantity, 121 as CloseAfterPrint, and 200 is
  // the field of the first prompted value. Closing with 101 makes the call return 2, where IDOK
  // gives 1 and IDCANCEL 0.
  SetDialogResponder([&](TWindow& dialog) {
    open = label->InPrintDialog;
    static_cast<TEdit*>(dialog.ChildWithId(110))->SetText("12");
    static_cast<TCheckBox*>(dialog.ChildWithId(121))->Check();
    static_cast<TEdit*>(dialog.ChildWithId(200))->SetText("B7");
    return 101;  // simulate
  });
  std::string settings = "Quantity=5\r\nCloseAfterPrint=0\r\n";
  EXPECT_EQ(label->QuickPrintDialog(prompts, 1, &settings, false), 2);
  EXPECT_TRUE(open) << "raised while the dialog is open";
  EXPECT_EQ(Setting(settings, "Quantity"), "12");
  EXPECT_EQ(Setting(settings, "CloseAfterPrint"), "1");
  EXPECT_EQ(prompt->Value.Narrow(), "B7");
  EXPECT_EQ(prompt->LastAnswer.Narrow(), "B7");
}

// The field of a prompted value starts with what would print: its value, or its default while
// it has none (a label read from its file keeps only the default).
TEST_F(PrintPrepTest, ThePromptFieldStartsWithTheValueOrElseTheDefault) {
  prompt->DefaultValue = TKadroContents("000001");
  for (const auto& [value, shown] : {std::pair{"A1", "A1"}, std::pair{"", "000001"}}) {
    prompt->InputType = VarPrompted;
    prompt->Value = TKadroContents(value);
    // If the dialog does not open, this text stays and the comparison fails visibly, which an
    // empty string would make harder to tell from an empty field.
    std::string field = "(no dialog)";
    SetDialogResponder([&](TWindow& dialog) {
      field = static_cast<TEdit*>(dialog.ChildWithId(200))->GetText();
      // Cancelling takes nothing over, so the round looks at the starting text alone.
      return IDCANCEL;
    });
    std::string settings = "Quantity=1\r\n";
    label->QuickPrintDialog(prompts, 1, &settings, false);
    EXPECT_EQ(field, shown) << "value '" << value << "'";
  }
}

// Each prompted value's field keeps to its variable while it is typed, and OK checks what it
// holds: a value the field's validator calls incomplete, or the variable refuses, is said (the
// picture's or the variable's message) and keeps the dialog open; nothing is taken.
TEST_F(PrintPrepTest, ThePromptFieldKeepsToItsVariableAndOkRefusesWhatItWouldNotTake) {
  // Allows the ten digits and nothing else. The variables below hold a pointer to this format, so
  // it is declared outside the loop and outlives each of them.
  TFormat digits(1, TKadroContents("Numeric"));
  digits.AllowNone();
  for (uint32_t c = '0'; c <= '9'; ++c) digits.SetAllowed(c, true);
  struct Case {
    const char* name;
    std::function<void(TPromptVar&)> make;
    const char* typed;   // typed key by key
    const char* field;   // what the field keeps of it
    const char* message; // the message OK shows; none: the value is taken
  };
  const Case cases[] = {
      {"a 6-digit counter", [&](TPromptVar& v) { v.Format = &digits; v.Length = 6; v.VarIncrement.IncrementType = 1; },
       "12ab3456789", "123456", nullptr},
      {"below the counter's limit", [&](TPromptVar& v) {
         v.Format = &digits;
         v.Length = 6;
         // "000050" is six allowed digits, so typing keeps it whole. The limit is compared on OK,
         // where 50 lies below 100.
         v.HasMinValue = true;
         v.MinValue = TKadroContents("000100");
       },
       "000050", "000050", "The value is outside the limits of the variable."},
      {"a date that is none", [](TPromptVar& v) {
         // 31.02.2020 fits the picture digit for digit and is kept while typed; the check on OK
         // finds that February has no 31st.
         v.SetPictureType(PictureDate);
         v.InputPicture->Text = "DD.MM.YYYY";
       },
       "31.02.2020", "31.02.2020", "The date is not valid."},
      {"a time that is none", [](TPromptVar& v) {
         // The same for a time: 25:61 has the shape of the picture, but neither the hour nor the
         // minute exists.
         v.SetPictureType(PictureTime);
         v.InputPicture->Text = "HH:mm";
       },
       "25:61", "25:61", "The time is not valid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh variable each round, so that no value, limit or picture is carried over from the
    // case before.
    auto* v = new TPromptVar(label.get(), 5);
    std::snprintf(v->Name, sizeof v->Name, "%s", "Value");
    v->InputType = VarPrompted;
    c.make(*v);
    label->GetVars()->Add(v);
    // The list holds this variable alone, which makes control 200 its field; the fixture's "Batch"
    // is not asked for.
    TVars asked(label.get(), false);
    asked.Add(v);
    std::string field;
    std::vector<std::string> shown;
    SetMessageBoxResponder([&](const TMessageBoxInfo& box) {
      shown.push_back(box.text);
      return IDOK;
    });
    SetDialogResponder([&](TWindow& dialog) {
      auto* edit = static_cast<TEdit*>(dialog.ChildWithId(200));
      // Type is given the whole text as it would stand after the key, built on what the field
      // really holds. For the counter, "12a" and "12b" are refused and the field stays "12", the
      // next key offers "123", and so on to "123456"; "1234567" is then one too long.
      for (const char* k = c.typed; *k; ++k) edit->Type(edit->GetText() + *k);
      field = edit->GetText();
      return IDOK;
    });
    std::string settings = "Quantity=1\r\n";
    const int code = label->QuickPrintDialog(asked, 1, &settings, false);
    SetMessageBoxResponder(nullptr);
    EXPECT_EQ(field, c.field);
    if (c.message) {
      // An assertion that ends the test, because the next line reads shown[0].
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].substr(0, std::string(c.message).size()), c.message) << shown[0];
      EXPECT_EQ(code, 0) << "the dialog stayed open; closed unanswered it prints nothing";
      EXPECT_TRUE(v->Value.IsEmpty());
    } else {
      EXPECT_TRUE(shown.empty()) << shown.front();
      EXPECT_EQ(code, 1);
      EXPECT_EQ(v->Value.Narrow(), c.field);
    }
    // Both lists hold the variable, so this one lets go of it before it is removed from the
    // label's list.
    asked.Flush();
    label->GetVars()->Remove(v, true);
  }
}

// A list's field takes only the start of an entry, and OK only a whole one.
TEST_F(PrintPrepTest, AListsFieldTakesItsEntriesAlone) {
  prompt->SetPictureType(PictureList);
  prompt->InputPicture->Text = "Red,Green";
  // The fixture's A1 would otherwise be the field's starting text, and the keys would be added to
  // it.
  prompt->Value = TKadroContents();
  std::vector<std::string> shown;
  SetMessageBoxResponder([&](const TMessageBoxInfo& box) {
    shown.push_back(box.text);
    return IDOK;
  });
  std::string field;
  SetDialogResponder([&](TWindow& dialog) {
    auto* edit = static_cast<TEdit*>(dialog.ChildWithId(200));
    // "G" begins Green and is kept; "Gx" begins neither entry and is refused. OK then finds "G",
    // which is no whole entry.
    for (char k : std::string("Gx")) edit->Type(edit->GetText() + k);
    field = edit->GetText();
    return IDOK;
  });
  std::string settings = "Quantity=1\r\n";
  EXPECT_EQ(label->QuickPrintDialog(prompts, 1, &settings, false), 0);
  SetMessageBoxResponder(nullptr);
  EXPECT_EQ(field, "G");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("The value is not one of the list's entries."), std::string::npos) << shown[0];
  EXPECT_TRUE(prompt->Value.IsEmpty());
}

// Cancelling returns 0 and leaves the settings text as it was, although the quantity field had
// been changed. The variable stays VarPrompted, so it is asked for again next time.
TEST_F(PrintPrepTest, ACancelledDialogChangesNothing) {
  SetDialogResponder([](TWindow& dialog) {
    static_cast<TEdit*>(dialog.ChildWithId(110))->SetText("99");
    return IDCANCEL;
  });
  std::string settings = "Quantity=5\r\n";
  EXPECT_EQ(label->QuickPrintDialog(prompts, 1, &settings, false), 0);
  EXPECT_EQ(settings, "Quantity=5\r\n");
  EXPECT_EQ(prompt->InputType, VarPrompted);
}

// Without settings of its own an export (or a caller asking for built settings) gets the dialog
// that asks for the values alone, which answers 3; anyone else gets the full print dialog.
TEST_F(PrintPrepTest, AnExportsDialogAsksForTheValuesAlone) {
  struct Case {
    const char* name;
    int startMode;
    bool build, exporting, attended;
    int code;
    bool quantityShown;
  };
  // With start mode 0 and no settings, either flag is enough for the values-only dialog and its
  // answer 3. The last row raises both flags and still gets the full dialog and 1, since its start
  // mode is 1.
  const Case cases[] = {
      {"export, unattended", 0, true, false, false, 3, false},
      {"export, a user's OK", 0, true, false, true, 3, false},
      {"export flag raised, built settings not asked", 0, false, true, true, 3, false},
      {"print command without settings", 0, false, false, true, 1, true},
      {"a start mode of a print", 1, true, true, true, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A round that returns 1 leaves the variable at VarGivenLocal, so the kind is set back before
    // the next one.
    prompt->InputType = VarPrompted;
    bool quantityShown = false, asked = false;
    if (c.attended)
      SetDialogResponder([&](TWindow& dialog) {
        asked = true;
        quantityShown = dialog.ChildWithId(110) != nullptr;
        // The cast gives null for a missing control, so a dialog without the field fails the check
        // of the value below and does not crash here.
        if (auto* field = dynamic_cast<TEdit*>(dialog.ChildWithId(200))) field->SetText("C3");
        return IDOK;
      });
    else
      SetDialogResponder(nullptr);
    DeskTop.LabelExportMode = c.exporting;
    EXPECT_EQ(label->QuickPrintDialog(prompts, c.startMode, nullptr, c.build), c.code);
    // DeskTop is shared by the whole program, so the flag is lowered at once and does not reach
    // later rows or tests.
    DeskTop.LabelExportMode = false;
    EXPECT_EQ(asked, c.attended);
    EXPECT_EQ(quantityShown, c.attended && c.quantityShown);
    // A print's values hold for its run; an export's stay asked for when the label prints.
    EXPECT_EQ(prompt->InputType, c.code == 1 ? VarGivenLocal : VarPrompted);
    if (c.attended) {
      EXPECT_EQ(prompt->Value.Narrow(), "C3");
    }
  }
}

// Without a document the call returns 0 before any dialog opens, and the variable is left as it
// was.
TEST_F(PrintPrepTest, WithoutALabelDocumentThereIsNoDialog) {
  label->Document = nullptr;
  bool asked = false;
  SetDialogResponder([&](TWindow&) {
    asked = true;
    return IDOK;
  });
  std::string settings = "Quantity=5\r\n";
  EXPECT_EQ(label->QuickPrintDialog(prompts, 1, &settings, false), 0);
  EXPECT_FALSE(asked);
  EXPECT_EQ(prompt->InputType, VarPrompted);
}

// The changes pile up on one variable, so each step shows which property wins: a fixed value
// (DefaultType 2) outweighs the repeated prompt, and a counter outweighs the fixed value.
TEST_F(PrintPrepTest, AllLabelsIdenticalUnlessSomethingChangesPerLabel) {
  EXPECT_TRUE(label->AllLabelsIdentical()) << "a prompted value asked once";
  auto* t = Place(new TText(label.get(), label->NewObjectId(), 100, 100));
  t->LinkVariable(prompt, false);
  ASSERT_TRUE(prompt->IsUsed(false));
  prompt->PromptType = 1;  // asked again every few labels
  EXPECT_FALSE(label->AllLabelsIdentical());
  prompt->DefaultType = 2;  // but a fixed value never changes
  EXPECT_TRUE(label->AllLabelsIdentical());
  prompt->VarIncrement.IncrementType = 1;  // a counter the program keeps
  EXPECT_FALSE(label->AllLabelsIdentical());
}

// What a label offers the print dialog: a table of labels, each built by a few steps, and the
// production kind and setup flags the label gives.
TEST_F(PrintPrepTest, TheQuantityVariableAndTheFirstLookupDecideWhatTheDialogOffers) {
  struct Case {
    const char* name;
    std::function<void(TLabel&, TPromptVar&)> build;
    int prodKind;
    uint32_t flags;
  };
  // A database look-up whose output a label object shows (or not).
  auto lookup = [](TLabel& l, bool used, int seekType, bool collect, bool byKey = false) {
    auto f = std::make_unique<TSeekOperator>(&l, static_cast<int32_t>(l.Functions.All().size() + 10));
    f->SeekType = seekType;
    f->bCollect = collect;
    // The key matters together with the seek type: with SeekType 0 it turns ProdKind from 1 to 0,
    // while with SeekType 1 the result stays 1.
    f->bUseFilter = byKey;
    auto* out = new TVar(&l, static_cast<int32_t>(l.GetVars()->Size() + 20));
    out->InputType = 5;
    // Set by hand in place of an object that shows the output.
    out->UseCount = used ? 1 : 0;
    l.GetVars()->Add(out);
    // Must come before the move below, which leaves f empty.
    f->OutVars.Append(out);
    l.Functions.Add(std::move(f));
  };
  auto quantityVar = [](TLabel& l, int kind, const char* name) {
    auto* q = new TVar(&l, 40);
    std::snprintf(q->Name, sizeof q->Name, "%s", name);
    q->InputType = kind;
    q->VarQuantity = true;
    l.GetVars()->Add(q);
  };
  // Flags add up: a look-up in use gives 1, a selection look-up 1 + 2 = 3, and a quantity from the
  // database field 1 + 0x30 = 0x31. A collecting look-up gives 4 and leaves the production kind at
  // 0.
  const Case cases[] = {
      {"plain label", [](TLabel&, TPromptVar&) {}, 0, 0},
      {"quantity asked for", [&](TLabel& l, TPromptVar& p) { quantityVar(l, 1, "Qty"); p.PromptType = 2; }, 2, 8},
      {"prompt per quantity without quantity variable", [](TLabel&, TPromptVar& p) { p.PromptType = 2; }, 0, 0},
      {"a look-up in use", [&](TLabel& l, TPromptVar&) { lookup(l, true, 1, false); }, 1, 1},
      {"a selection look-up", [&](TLabel& l, TPromptVar&) { lookup(l, true, 2, false); }, 1, 3},
      // A look-up of the one record a label's key names prints the quantity asked for: it has no
      // end of data, only keys without a record.
      {"a look-up by key", [&](TLabel& l, TPromptVar&) { lookup(l, true, 0, false, true); }, 0, 0},
      {"the last record of a key", [&](TLabel& l, TPromptVar&) { lookup(l, true, 3, false, true); }, 0, 0},
      {"a walk through the records of a key", [&](TLabel& l, TPromptVar&) { lookup(l, true, 1, false, true); }, 1, 1},
      {"one record without a key", [&](TLabel& l, TPromptVar&) { lookup(l, true, 0, false); }, 1, 1},
      {"a collecting look-up", [&](TLabel& l, TPromptVar&) { lookup(l, true, 1, true); }, 0, 4},
      {"only the first look-up counts",
       [&](TLabel& l, TPromptVar&) {
         // The first look-up is unused and the second is in use, yet the result is that of a plain
         // label: the search does not go on to the second.
         lookup(l, false, 1, false);
         lookup(l, true, 2, false);
       },
       0, 0},
      {"quantity from the database field",
       [&](TLabel& l, TPromptVar&) {
         lookup(l, true, 1, false);
         quantityVar(l, 7, "!Quantity");
       },
       1, 0x31},
  };
  for (const Case& c : cases) {
    // Replaces the fixture's label, so no look-up or variable of the previous row is left to be
    // found.
    label = std::make_unique<TLabel>(false);
    auto* p = new TPromptVar(label.get(), 4);
    p->InputType = VarPrompted;
    label->GetVars()->Add(p);
    // These three settings must reach the options in every row, whatever the variables and
    // look-ups decide.
    label->GetSettings().DefaultQuantity = 12;
    label->GetSettings().QuantityOption = 3;
    label->GetSettings().PrintPages = true;
    c.build(*label, *p);
    TPrintOptions options;
    InitPrintOptions(options);
    label->FindQuantityVar(options);
    EXPECT_EQ(options.ProdKind, c.prodKind) << c.name;
    EXPECT_EQ(options.SetupFlags, c.flags) << c.name;
    EXPECT_EQ(options.Quantity, 12) << c.name;
    EXPECT_EQ(options.nCopies, 3) << c.name;
    EXPECT_TRUE(options.PagesSet) << c.name;
  }
  // The fixture's first label was replaced in the loop, and this list still holds that label's
  // variable.
  prompts.Flush();
}

// Each difference is undone before the next is made, so each refusal has one cause. The last one
// compares the remembered count of 0 with the one look-up the label now has.
TEST_F(PrintPrepTest, TheLastDefaultsHoldWhileFlagsPrintTypeAndLookupsStayTheSame) {
  TPrintOptions a, b;
  a.SetupFlags = b.SetupFlags = 8;
  label->LastDatabaseFunctionCount = 0;
  EXPECT_TRUE(label->MatchesLastDefaultOptions(a, b));
  b.CurrentPrintType = 1;
  EXPECT_FALSE(label->MatchesLastDefaultOptions(a, b));
  b.CurrentPrintType = 0;
  b.SetupFlags = 9;
  EXPECT_FALSE(label->MatchesLastDefaultOptions(a, b));
  b.SetupFlags = 8;
  label->Functions.Add(std::make_unique<TSeekOperator>(label.get(), 3));
  EXPECT_FALSE(label->MatchesLastDefaultOptions(a, b)) << "a look-up was added";
}

TEST_F(PrintPrepTest, APrinterWithoutValueFormatsTakesThePreviousPrintersFormatsAway) {
  ClearFormatList();
  // The end of the test expects a fallback to format 0. With no global formats loaded, those
  // checks could compare null with null and prove nothing.
  ASSERT_GT(LoadGlobalFormats(kadro::platform::ProgramDataDir()), 0);
  TFormatDef def;
  std::snprintf(def.Name, sizeof def.Name, "%s", "PrinterDigits");
  def.ID = 1005;
  def.Codes.fill(0xFF);
  uint8_t bytes[TFormatDef::kSize];
  def.ToBytes(bytes);
  DriverValueFormat format;
  // Packs four bytes into each word, lowest byte first: 01 02 03 04 becomes 0x04030201. The top
  // byte is made unsigned before the shift so that it cannot run into the sign bit of an int.
  for (size_t i = 0; i < format.Words.size(); ++i)
    format.Words[i] = static_cast<int32_t>(bytes[i * 4] | bytes[i * 4 + 1] << 8 | bytes[i * 4 + 2] << 16 |
                                           static_cast<uint32_t>(bytes[i * 4 + 3]) << 24);
  label->ReplaceDriverFormats({format});
  ASSERT_NE(FindFormatByID(label->GetFormats(), 1005), nullptr);
  // An identifier without a pointer: replacing the formats has to find the format by its number
  // and link it.
  prompt->FormatID = 1005;
  prompt->Format = nullptr;
  auto* shown = Place(new TText(label.get(), label->NewObjectId(), 100, 100));
  shown->FormatID = 1005;
  // This pointer leads to the copy the next call replaces, so it has to be renewed although the
  // identifier stays 1005.
  shown->Format = FindFormatByID(label->GetFormats(), 1005);
  label->ReplaceDriverFormats({format});
  EXPECT_EQ(prompt->Format, FindFormatByID(label->GetFormats(), 1005)) << "linked to the printer's format";
  EXPECT_EQ(shown->Format, FindFormatByID(label->GetFormats(), 1005)) << "the new copy, not the one destroyed";
  // With no formats from the printer, 1005 disappears, and both the variable and the text fall
  // back to identifier 0 and its format.
  label->ReplaceDriverFormats({});
  EXPECT_EQ(FindFormatByID(label->GetFormats(), 1005), nullptr);
  EXPECT_EQ(prompt->FormatID, 0);
  EXPECT_EQ(prompt->Format, FindFormatByID(label->GetFormats(), 0));
  EXPECT_EQ(shown->FormatID, 0);
  EXPECT_EQ(shown->Format, FindFormatByID(label->GetFormats(), 0));
  label->GetFormats().clear();
  // The label's formats are gone after the line above, so the pointers to them are cleared before
  // the label is torn down.
  prompt->Format = nullptr;
  shown->Format = nullptr;
  ClearFormatList();
}

}  // namespace
