// The label's variables and functions in the label file: variable records, the variables part
// with its value file, the functions part with provider storages, and a print series.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "services/DefaultPictures.h"
#include "services/StringResources.h"
#include "services/TExtKadroError.h"
#include "services/TExternalOpProvider.h"
#include "functions/FunctionRun.h"
#include "functions/FunctionKinds.h"
#include "functions/TOperator.h"
#include "database/TSeekOperator.h"
#include "label/TLabel.h"
#include "services/TIO.h"
#include "services/TProfileIO.h"
#include "services/TXmlIO.h"
#include "platform/core/Folders.h"
#include "platform/framework/TDocManager.h"
#include "tests/support/KadroFixture.h"
#include "variables/EvaluationOrder.h"
#include "variables/TClockVar.h"
#include "variables/TFormat.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/VarValueFile.h"

namespace {

// A TIO with in-memory streams on every slot, as a compound file attaches them.
struct Streams {
  // The TIO holds pointers to these slots, so a Streams object must stay where it was built and
  // must not be copied or moved. Each slot serves both directions, and its read position is
  // independent of its write position, so a test can write a record and read it back without
  // rewinding.
  std::array<std::stringstream, TIO::kStreamCount> slots;
  TIO io;
  Streams() {
    for (int n = 0; n < TIO::kStreamCount; ++n) {
      io.AttachInStream(n, &slots[n]);
      io.AttachOutStream(n, &slots[n]);
    }
  }
  // The same bytes without some sub-streams, as an older writer left them.
  std::unique_ptr<Streams> Without(std::vector<int> missing) {
    // The copy is a new object with its own TIO wired to its own slots; only the bytes are carried
    // over. A sub-stream counts as missing when its input is detached, not when it is empty.
    auto copy = std::make_unique<Streams>();
    for (int n = 0; n < TIO::kStreamCount; ++n) {
      copy->slots[n].str(slots[n].str());
      for (int m : missing)
        if (m == n) copy->io.AttachInStream(n, nullptr);
    }
    return copy;
  }
};

class LabelVariablesTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    // Static because ResModule keeps only a pointer to it, which must stay valid for the whole
    // test.
    static const TResourceModule english("ENG");
    ResModule = &english;
    ClearFormatList();
    ASSERT_GT(LoadGlobalFormats(kadro::platform::ProgramDataDir()), 0);
    ExtKadroError().Clear();
    label = NewLabel();
  }
  void TearDown() override {
    // The label goes first, because its variables point at formats in the global list, which is
    // cleared further down. The providers are global as well and would otherwise leak into the
    // next test.
    label.reset();
    for (auto& p : ExternalProviders) p.reset();
    ClearFormatList();
    ReleaseDefaultPictures();
    ExtKadroError().Clear();
    ResModule = nullptr;
    KadroTest::TearDown();
  }
  std::unique_ptr<TLabel> NewLabel(bool stock = false) {
    auto l = std::make_unique<TLabel>(stock);
    // All labels of one test share this document, and with it the path of the value file. That is
    // how a second label can pick up the values a first one wrote.
    l->Document = &document;
    return l;
  }
  template <class T = TVar>
  T* Add(TLabel& l, int id, const std::string& name, int kind) {
    auto* v = new T(&l);
    v->ID = id;
    v->LongName = name;
    v->InputType = kind;
    v->SetFormatID(0);
    // The list in the order the test names its variables (as a label read from a file has it).
    l.Vars.Append(v);
    return v;
  }
  TPromptVar* Prompted(TLabel& l, int id, const std::string& name) {
    auto* v = Add<TPromptVar>(l, id, name, VarPrompted);
    // A default value together with the dynamic flag is what gets a prompted variable into the
    // value file; with the flag off it has no line there.
    v->DefaultType = 1;
    v->DynamicValue = true;
    return v;
  }
  static std::vector<std::string> LongNames(const TVars& vars) {
    std::vector<std::string> names;
    for (TVar* v : vars) names.push_back(v->LongName);
    return names;
  }
  std::string DvvPath() const { return label->Registry.VariableValueFilePath(); }

  TDocument document;
  std::unique_ptr<TLabel> label;
};

// --- the variable record

TEST_F(LabelVariablesTest, RecordRoundTripKeepsEveryField) {
  TPromptVar* v = Prompted(*label, 3, "Lot number");
  v->PromptOrder = 4;
  v->Description = "the lot";
  v->Prefix = TKadroContents(std::u16string(u"L\u00f6t "));
  v->Suffix = TKadroContents(std::string("/x"));
  v->SetFormatID(1);
  v->Justification = 2;
  v->FixedLength = true;
  v->Length = 8;
  v->HasMinValue = true;
  v->MinValue = TKadroContents(std::string("10"));
  v->PadCharacter = '0';
  v->VarIncrement.IncrementType = 2;
  v->VarIncrement.StepInt = 5;
  v->Count = 3;
  v->RollOver = true;
  v->MinMax = false;
  v->DataChange = true;
  v->DateRolloverType = 8;
  v->WeekRoloverType = 4;
  v->RolloverTime.wHour = 6;
  v->RolloverTime.wMinute = 30;
  v->sCustomSequence = "abc";
  v->Disabled = true;
  v->SpecialVar = 77;
  v->ZeroFill = true;
  v->Prompt = "Lot?";
  v->PromptType = 1;
  v->DefaultValue = TKadroContents(std::string("100"));
  v->ValueRequired = true;
  Streams s;
  ASSERT_TRUE(v->SaveTagged(s.io));
  // A wide text with a character outside ASCII is in the record, so this slot cannot stay empty.
  EXPECT_FALSE(s.slots[19].str().empty());  // the wide texts have their own sub-stream

  // Read into a variable that is not in the label's list; its ID, like everything else, has to
  // come from the record.
  TPromptVar back(label.get());
  ASSERT_TRUE(back.Load(s.io));
  EXPECT_EQ(back.ID, 3);
  EXPECT_EQ(back.PromptOrder, 4);
  EXPECT_EQ(back.LongName, "Lot number");
  EXPECT_EQ(back.Description, "the lot");
  // The letter U+00F6 comes back as its two UTF-8 bytes, and the trailing blank of the prefix is
  // kept.
  EXPECT_EQ(back.Prefix.Narrow(), "L\xc3\xb6t ");
  EXPECT_EQ(back.Suffix.Narrow(), "/x");
  ASSERT_NE(back.Format, nullptr);
  EXPECT_EQ(back.Format->ID, 1);
  EXPECT_EQ(back.Justification, 2);
  EXPECT_TRUE(back.FixedLength);
  EXPECT_EQ(back.Length, 8);
  EXPECT_TRUE(back.HasMinValue);
  EXPECT_EQ(back.MinValue.Narrow(), "10");
  EXPECT_EQ(back.PadCharacter, '0');
  EXPECT_EQ(back.VarIncrement, v->VarIncrement);
  EXPECT_EQ(back.Count, 3);
  EXPECT_TRUE(back.RollOver && back.DataChange && back.Disabled && back.ZeroFill);
  EXPECT_FALSE(back.MinMax);
  EXPECT_EQ(back.DateRolloverType, 8);
  EXPECT_EQ(back.WeekRoloverType, 4);
  EXPECT_EQ(back.RolloverTime.wHour, 6);
  EXPECT_EQ(back.RolloverTime.wMinute, 30);
  EXPECT_EQ(back.sCustomSequence, "abc");
  EXPECT_EQ(back.SpecialVar, 77u);
  EXPECT_EQ(back.Prompt, "Lot?");
  EXPECT_EQ(back.PromptType, 1);
  EXPECT_EQ(back.DefaultValue.Narrow(), "100");
  EXPECT_EQ(back.DefaultType, 1);
  EXPECT_TRUE(back.DynamicValue && back.ValueRequired);
}

TEST_F(LabelVariablesTest, RecordRulesOnSavingAndReading) {
  // A value given from outside is stored, and stays, as what it was.
  TVar* given = Add(*label, 1, "Given", VarGiven);
  given->SavedKind = VarPlain;
  given->SavedLifetime = 4;
  Streams s;
  // Saving changes the variable in memory too: it takes back the kind and lifetime it had before
  // the value was given, as the next two checks show.
  given->Save(s.io);
  EXPECT_EQ(given->InputType, VarPlain);
  EXPECT_EQ(given->Lifetime, 4);

  // Date steps larger than a byte are split over the byte places and come back whole.
  TVar* dated = Add(*label, 2, "Dated", VarPlain);
  dated->VarIncrement.StepKind = 1;
  // 300 does not fit into one byte, whose highest value is 255, while the month step of 14 does.
  // Both must come back unchanged.
  dated->VarIncrement.StepDay = 300;
  dated->VarIncrement.StepMon = 14;
  dated->BasedOnQuantity = true;
  dated->Save(s.io);

  // The records follow each other in the same streams, so they have to be read in the order in
  // which they were saved: first the given variable, then the dated one.
  TVar back(label.get());
  back.Load(s.io);
  EXPECT_EQ(back.InputType, VarPlain);
  EXPECT_EQ(back.Lifetime, 4);
  TVar backDated(label.get());
  backDated.Load(s.io);
  EXPECT_EQ(backDated.VarIncrement.StepDay, 300);
  EXPECT_EQ(backDated.VarIncrement.StepMon, 14);
  EXPECT_TRUE(backDated.BasedOnQuantity);
  // The test never sets this lifetime; reading gives -10 to a variable that is based on the
  // quantity.
  EXPECT_EQ(backDated.Lifetime, -10);
}

// A prompted variable keeps a lifetime in labels only where it means something: asked every n
// labels. A counter repeats its values by its count, not its lifetime: a lifetime read back
// would start it again at its default every n labels once the label is opened.
TEST_F(LabelVariablesTest, PromptedLifetimesSurviveWhereTheyMeanSomething) {
  struct Case {
    int promptType, incrementType, lifetime, read;
  } cases[] = {{1, 0, 5, 5}, {0, 1, 3, -1}, {0, 0, 5, -1}, {2, 0, 5, -1}, {3, 0, 7, -1}, {2, 0, -10, -10}};
  // The lifetime of 5 survives with prompt type 1 and no increment. The counter's 3 and the
  // lifetimes under the other prompt types come back as -1, while -10 is kept even under type 2.
  for (const Case& c : cases) {
    TPromptVar* p = Prompted(*label, 1, "Asked");
    p->PromptType = c.promptType;
    p->VarIncrement.IncrementType = c.incrementType;
    p->Lifetime = c.lifetime;
    Streams s;
    p->Save(s.io);
    TPromptVar back(label.get(), -1);
    back.Load(s.io);
    EXPECT_EQ(back.Lifetime, c.read) << "prompt type " << c.promptType << ", increment " << c.incrementType;
    // Empties the list so that the next round can use ID 1 again; the pointer p is invalid from
    // here on.
    label->Vars.DeleteAll();
  }
}

// A label written by the program's version 7 numbered the prompt choices one higher, with the
// fixed value as 0; other writers' numbers are read as they stand.
TEST_F(LabelVariablesTest, PromptChoicesOfVersion7FilesAreRenumbered) {
  struct Case {
    const char* writer;
    int stored, read;
  } cases[] = {{"7", 0, 3}, {"7", 2, 1}, {"7.0.1", 1, 0}, {"2.5.0", 0, 0}, {"< 2.0", 2, 2}, {"17", 2, 2}};
  // The writer's main version must be exactly 7. "7.0.1" is renumbered, so a stored 1 becomes 0,
  // while "17" is left alone although it ends in the same digit. The fixed value, stored as 0,
  // becomes 3.
  for (const Case& c : cases) {
    TPromptVar* p = Prompted(*label, 1, "Asked");
    p->PromptType = c.stored;
    Streams s;
    p->Save(s.io);
    // Set between saving and loading, so that only the reader takes the record for one from that
    // writer.
    label->Settings.ProgramVersionText = c.writer;
    TPromptVar back(label.get(), -1);
    back.Load(s.io);
    EXPECT_EQ(back.PromptType, c.read) << c.writer << " " << c.stored;
    label->Settings.ProgramVersionText = "2.5.0";
    label->Vars.DeleteAll();
  }
}

TEST_F(LabelVariablesTest, OldFilesAndMissingSubStreamsKeepTheirDefaults) {
  TVar* v = Add(*label, 1, "Shortname", VarPlain);
  std::strcpy(v->Name, "Shortname");
  // With 25 characters in lines of 10, the reader has to arrive at 3 lines, the last one partly
  // filled.
  v->Length = 25;
  v->LineLength = 10;
  v->Lifetime = 0;
  v->SetFormatID(6);
  v->VarIncrement.StepKind = 0;
  Streams s;
  // Version 10 lies below both limits checked here, 11 for the line count and 16 for the date
  // steps. The same label is used for reading, so the version holds there as well.
  label->Version = 10;
  v->Save(s.io);
  auto old = s.Without({5, 17, 24, 29, 41});
  TVar back(label.get());
  back.Load(old->io);
  EXPECT_EQ(back.nLines, 3);  // computed before version 11
  EXPECT_EQ(back.VarIncrement.StepKind, 1);  // a date format counts in date steps before 16
  EXPECT_EQ(back.Lifetime, -1);
  // With the listed sub-streams gone, the long name is filled from the short one.
  EXPECT_EQ(back.LongName, "Shortname");
  EXPECT_TRUE(back.MinMax);
  EXPECT_FALSE(back.RollOver);
  EXPECT_EQ(back.DateRolloverType, 1);
  EXPECT_EQ(back.WeekRoloverType, 0);
}

TEST_F(LabelVariablesTest, UnknownUserFormatIsMadeFromTheStoredSequence) {
  TVar* v = Add(*label, 1, "Code", VarPlain);
  v->Format = nullptr;
  // The ID is set directly and without a format object, so the record carries a number that the
  // loaded formats do not cover. The reader then has only the stored character sequence to build a
  // format from.
  v->FormatID = 512;
  v->sCustomSequence = "QRS";
  Streams s;
  v->Save(s.io);
  TVar back(label.get());
  back.Load(s.io);
  ASSERT_NE(back.Format, nullptr);
  EXPECT_EQ(back.Format->ID, 512);
  EXPECT_EQ(back.Format->CharList, "QRS");
  EXPECT_TRUE(back.Format->CanIncrement);
}

TEST_F(LabelVariablesTest, OldListPicturesGetTheirItemsQuoted) {
  TVar* v = Add(*label, 1, "Choice", VarPrompted);
  v->SetPictureType(PictureList);
  v->InputPicture->Text = "one,two words";
  Streams s;
  v->Save(s.io);
  // Changed only after saving, so that the text is stored as it stands and the conversion happens
  // on reading. An item with a blank in it gets quotes, a single word does not.
  label->DataGeneration = 9;
  TVar back(label.get());
  back.Load(s.io);
  EXPECT_EQ(back.InputPicture->Text, "one,\"two words\"");
}

// --- the variables part

TEST_F(LabelVariablesTest, ShortNamesAreUniqueAndStable) {
  Add(*label, 1, "Counter_for_the_box_A", VarClock);
  Add(*label, 2, "Counter_for_the_box_B", VarClock);
  Add(*label, 3, "Exactly12chr", VarClock);
  // The second round starts with the short names already given. They must come out the same, not
  // move on to ~3 and ~4.
  for (int round = 0; round < 2; ++round) {
    Streams s;
    label->Registry.WriteVariables(label->Vars, s.io, true);
    // A short name holds at most 12 characters: a longer one is cut to 10 and gets a tilde and a
    // number, while one of exactly 12 stays whole.
    EXPECT_STREQ(label->Vars[0]->Name, "Counter_fo~1");
    EXPECT_STREQ(label->Vars[1]->Name, "Counter_fo~2");
    EXPECT_STREQ(label->Vars[2]->Name, "Exactly12chr");
  }
}

TEST_F(LabelVariablesTest, PartRoundTripsByFamilyAndRenamesDuplicates) {
  // The three spellings of this name count as duplicates because names are compared without regard
  // to case. The first one read keeps its name, and the later ones get a number appended.
  Prompted(*label, 1, "Price");
  Add<TClockVar>(*label, 2, "price", VarClock);
  Add(*label, 3, "PRICE", VarFunctionOutput);
  Add(*label, 4, "Lookup", VarDatabaseOutput);
  TPromptVar* off = Prompted(*label, 5, "Paused");
  off->Disabled = true;
  // Plain variables (a counter), stored values and a value given in local automation mode travel
  // with the computed ones.
  Add(*label, 6, "Plain", VarPlain)->VarIncrement.IncrementType = 1;
  Add(*label, 7, "Stored", VarStored);
  TVar* local = Add(*label, 8, "Local", VarGivenLocal);
  local->LocalKind = VarPlain;
  Streams s;
  ASSERT_TRUE(label->Registry.WriteVariables(label->Vars, s.io, true));

  auto other = NewLabel();
  // The order after reading is that of the families, not of the list that was written: prompted
  // variables come first, so "Paused" moves up from fifth to second place, and the database output
  // comes last.
  ASSERT_TRUE(other->Registry.ReadVariables(other->Vars, s.io, true));
  EXPECT_EQ(LongNames(other->Vars),
            (std::vector<std::string>{"Price", "Paused", "price2", "PRICE3", "Plain", "Stored", "Local", "Lookup"}));
  EXPECT_EQ(other->Vars[4]->InputType, VarPlain);
  EXPECT_EQ(other->Vars[4]->VarIncrement.IncrementType, 1);
  EXPECT_EQ(other->Vars[5]->InputType, VarStored);
  // A value given in local automation mode is stored with its LocalKind, so it comes back as a
  // plain variable, while the variable that was saved keeps its kind.
  EXPECT_EQ(other->Vars[6]->InputType, VarPlain);
  EXPECT_EQ(local->InputType, VarGivenLocal) << "the label keeps its given value";
  // The reader chooses the class by the family a record was stored in, so the casts check that
  // each variable came back as the right type.
  EXPECT_NE(dynamic_cast<TPromptVar*>(other->Vars[1]), nullptr);
  EXPECT_TRUE(other->Vars[1]->Disabled);  // a disabled prompt is kept, not dropped
  EXPECT_NE(dynamic_cast<TClockVar*>(other->Vars[2]), nullptr);
  EXPECT_EQ(ExtKadroError().GetEntryCount(), 0);  // the report took the renaming entries
}

TEST_F(LabelVariablesTest, TextFormNumbersSectionsPerFamily) {
  Prompted(*label, 1, "First");
  // A disabled prompt takes its number in the sequence like the others, which makes the third
  // variable PROMPTVAR3.
  Prompted(*label, 2, "Second")->Disabled = true;
  Prompted(*label, 3, "Third");
  Add<TClockVar>(*label, 4, "Now", VarClock);
  const std::string path = InHome("vars.txt");
  {
    TProfileIO io(path);
    // Writer and reader both start from this section, so what is written outside the numbered
    // sections is found again in the same place.
    io.SetSection("GENERAL", "general");
    label->Registry.WriteVariables(label->Vars, io, false);
    io.Flush();
  }
  const std::string text = ReadFile(path);
  // Each family counts from 1, so the clock variable is CLOCKVAR1 although it is the fourth in the
  // list.
  for (const char* section : {"[PROMPTVAR1]", "[PROMPTVAR2]", "[PROMPTVAR3]", "[CLOCKVAR1]"})
    EXPECT_NE(text.find(section), std::string::npos) << section;
  TProfileIO in(path);
  in.SetSection("GENERAL", "general");
  auto other = NewLabel();
  ASSERT_TRUE(other->Registry.ReadVariables(other->Vars, in, false));
  EXPECT_EQ(LongNames(other->Vars), (std::vector<std::string>{"First", "Second", "Third", "Now"}));
}

TEST_F(LabelVariablesTest, XmlFormEnclosesTheRecordsWithoutCounts) {
  Prompted(*label, 1, "First");
  Add<TClockVar>(*label, 2, "Now", VarClock);
  std::string text;
  TXmlIO xml(text);
  label->XmlStorage = true;
  label->Registry.WriteVariables(label->Vars, xml, false);
  // The enclosing element has to be the first tag in the text, with no element for a count ahead
  // of it.
  EXPECT_EQ(text.find("<Variables>"), text.find('<'));
  size_t count = 0;
  // The closing bracket is part of the search text, so the enclosing "<Variables>" is not counted
  // as a record.
  for (size_t at = text.find("<Variable>"); at != std::string::npos; at = text.find("<Variable>", at + 1)) ++count;
  EXPECT_EQ(count, 2u);
}

// --- the variable value file

TEST_F(LabelVariablesTest, ValueFileCarriesEscapedValuesAndRolloverState) {
  document.SetDocPath(InHome("Labels/Box.lbl"));
  kadro::test::KadroTest::WriteFile(InHome("Labels/Box.lbl"), "");
  EXPECT_EQ(DvvPath(), InHome("Labels/Box.dvv"));
  TPromptVar* note = Prompted(*label, 1, "Note");
  // A tab separates the fields of the file and CR LF ends a line, so inside a value these
  // characters have to be written as <HT>, <CR> and <LF>.
  note->DefaultValue = TKadroContents(std::string("a\tb\r\nc"));
  note->RememberedCounter = 2;
  TPromptVar* empty = Prompted(*label, 2, "Empty");
  TVar* daily = Add(*label, 3, "Daily", VarPlain);
  daily->RollOver = daily->DataChange = true;
  // Type 1 makes the file carry the date of the last rollover, type 2 below the time of day. The
  // last field of the line names which of the two it is.
  daily->DateRolloverType = 1;
  daily->LastRolloverDate.wDay = 14;
  daily->LastRolloverDate.wMonth = 12;
  daily->LastRolloverDate.wYear = 2026;
  TVar* hourly = Add(*label, 4, "Hourly", VarPlain);
  hourly->RollOver = hourly->DataChange = true;
  hourly->DateRolloverType = 2;
  hourly->LastRolloverTime.wHour = 9;
  hourly->LastRolloverTime.wMinute = 5;
  hourly->LastRolloverTime.wSecond = 7;
  Streams s;
  label->Registry.WriteVariables(label->Vars, s.io, false);
  const std::string dvv = ReadFile(DvvPath());
  // A prompt's line holds the name, the value, the remembered counter and the value once more. For
  // an empty value the last field is left out together with its tab.
  EXPECT_EQ(dvv,
            "Note\ta<HT>b<CR><LF>c\t2\ta<HT>b<CR><LF>c\r\n"
            "Empty\t\t0\r\n"
            "Daily\t14\t12\t2026\tROLLOVERDATE\r\n"
            "Hourly\t9\t5\t7\tROLLOVERTIME\r\n");

  // All four are set to something else first, so that what is checked below can only have come
  // from the file. The return value of 4 matches the four lines.
  note->DefaultValue = TKadroContents(std::string());
  empty->DefaultValue = TKadroContents(std::string("x"));
  daily->LastRolloverDate = {};
  hourly->LastRolloverTime = {};
  EXPECT_EQ(ApplyVarValueFile(label->Vars, DvvPath()), 4);
  EXPECT_EQ(note->DefaultValue.Narrow(), "a\tb\r\nc");
  EXPECT_EQ(note->Value.Narrow(), "a\tb\r\nc");
  EXPECT_EQ(note->RememberedCounter, 2);
  // An empty field is a value too: it replaces the "x" instead of leaving it in place.
  EXPECT_EQ(empty->DefaultValue.Narrow(), "");
  EXPECT_EQ(daily->LastRolloverDate.wYear, 2026);
  EXPECT_EQ(daily->LastRolloverDate.wDay, 14);
  EXPECT_EQ(hourly->LastRolloverTime.wMinute, 5);
}

TEST_F(LabelVariablesTest, ValueFileIsReadOnlyByCompleteLinesOfTheSameName) {
  document.SetDocPath(InHome("Box.lbl"));
  TPromptVar* v = Prompted(*label, 1, "Note");
  // Only the second line counts. The first differs in the case of the name, the third has no
  // fields, and the last breaks off before its counter; if it were used, the value would be "cut".
  WriteFile(DvvPath(), "note\tlower\t1\r\nNote\tfirst\t3\r\nshort\r\nNote\tcut");
  ApplyVarValueFile(label->Vars, DvvPath());
  EXPECT_EQ(v->DefaultValue.Narrow(), "first");
  EXPECT_EQ(v->RememberedCounter, 3);
}

TEST_F(LabelVariablesTest, ValueFileIsRewrittenByEveryWriterButLeftAloneByUnsavedLabels) {
  TPromptVar* v = Prompted(*label, 1, "Note");
  v->DefaultValue = TKadroContents(std::string("x"));
  Streams s;
  // Never saved: no file anywhere, not even ".dvv" in the working folder.
  EXPECT_EQ(DvvPath(), "");
  label->Registry.WriteVariables(label->Vars, s.io, false);
  EXPECT_FALSE(std::ifstream(".dvv").good());

  // A copy to the clipboard writes the part too: the file then holds what the label holds.
  document.SetDocPath(InHome("Box.lbl"));
  WriteFile(DvvPath(), "Note\tstale\t0\tstale\r\n");
  label->Registry.WriteVariables(label->Vars, s.io, true);
  EXPECT_EQ(ReadFile(DvvPath()), "Note\tx\t0\tx\r\n");

  // Nothing to carry: an old file goes away.
  v->DynamicValue = false;
  label->Registry.WriteVariables(label->Vars, s.io, false);
  EXPECT_FALSE(std::ifstream(DvvPath()).good());
}

// --- the functions part

TEST_F(LabelVariablesTest, FunctionsRoundTripWithTheirLinksAndStorages) {
  auto provider = std::make_unique<TExternalOpProvider>();
  provider->InternalName = "Stock";
  provider->NeedsLabelStorage = true;
  // Set in place before the storages are made, because MakeProviderStorages creates them for the
  // providers it finds here.
  ExternalProviders[2] = std::move(provider);
  label->Registry.MakeProviderStorages();
  // The storage is found whatever the case of the name.
  ASSERT_NE(label->FindProviderStorage("STOCK"), nullptr);
  // A storage is a file on disk; its bytes travel inside the label and must turn up in the file
  // that the reading label makes for itself.
  WriteFile(label->FindProviderStorage("Stock")->FileName, "provider bytes");

  TVar* a = Add(*label, 1, "A", VarPlain);
  TVar* out = Add(*label, 2, "Out", VarFunctionOutput);
  const int kinds[] = {OpExternal, OpConcatenation, OpCurrency, OpCheckDigit, 10};
  for (int i = 0; i < 5; ++i) {
    // Each kind reads its own record back: the functions are made as their kinds.
    const TOperator common(label.get(), i + 1);
    // Kind 10 has no name here and is made as a GS1-128 function. The number is put back on the
    // next line, so the record is written with 10 and has to come back as 10.
    auto f = MakeFunctionOfKind(common, kinds[i] == 10 ? OpGs1128 : kinds[i]);
    f->OperatorKind = kinds[i];
    f->AddInput(a);
    f->AddOutput(out);
    label->Functions.Add(std::move(f));
  }
  Streams s;
  ASSERT_TRUE(label->Registry.WriteFunctions(label->Functions, s.io, false));

  auto other = NewLabel();
  // Only variable 1 exists in the reading label. The stored links are IDs, so the input finds its
  // variable while the output, ID 2, has none and is left out.
  other->Vars.Add(new TVar(other.get(), 1));
  ASSERT_TRUE(other->Registry.ReadFunctions(other->Functions, s.io, false));
  ASSERT_EQ(other->Functions.Size(), 5u);
  // Stored by family: concatenation, GS1-128, check digit, currency, external.
  std::vector<int> read;
  for (TOperator* f : other->Functions.All()) read.push_back(f->OperatorKind);
  EXPECT_EQ(read, (std::vector<int>{OpConcatenation, 10, OpCheckDigit, OpCurrency, OpExternal}));
  EXPECT_EQ(other->Functions[0]->InVars.Size(), 1u);
  EXPECT_TRUE(other->Functions[0]->OutVars.Empty());  // variable 2 is not in this label
  ASSERT_NE(other->FindProviderStorage("Stock"), nullptr);  // made for the provider on reading
  EXPECT_EQ(ReadFile(other->FindProviderStorage("Stock")->FileName), "provider bytes");
}

// A lookup on the spreadsheet or MySQL driver, however the connection spells the driver, gets its
// statement built again when it is read; another driver's, or one the user wrote, stays as stored.
TEST_F(LabelVariablesTest, LookupsOnSpreadsheetAndMySqlDriversAreBuiltAgainWhenRead) {
  const struct {
    const char* driver;
    bool custom;
    bool rebuilt;
  } cases[] = {{"EXCEL", false, true},       {"excel", false, true},  {"MySQL ODBC 8.0", false, true},
               {"mysql odbc 8.0", false, true}, {"SQLITE", false, false}, {"mysql", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    auto source = NewLabel();
    auto f = std::make_unique<TSeekOperator>(source.get(), 1);
    std::strcpy(f->Name, "Lookup");
    f->Database->SetConnection(std::string("Driver=") + c.driver + "\r\nDatabase=items");
    f->Database->Name = "Items";
    f->TableName = "Items";
    // A marker that no rebuilt statement would equal, so a difference after reading shows that the
    // statement was built again.
    f->SQL = "stale statement";
    f->CustomSQL = c.custom;
    source->Functions.Add(std::move(f));
    Streams s;
    ASSERT_TRUE(source->Registry.WriteFunctions(source->Functions, s.io, false));
    auto reader = NewLabel();
    ASSERT_TRUE(reader->Registry.ReadFunctions(reader->Functions, s.io, false));
    ASSERT_EQ(reader->Functions.Size(), 1u);
    const auto* read = dynamic_cast<const TSeekOperator*>(reader->Functions[0]);
    ASSERT_NE(read, nullptr);
    // The spelling is kept as the connection gave it; case is ignored only when deciding about the
    // rebuild.
    ASSERT_EQ(read->Database->DriverType, c.driver);
    EXPECT_EQ(read->SQL != "stale statement", c.rebuilt) << read->SQL;
  }
}

TEST_F(LabelVariablesTest, OldAndStockLabelsLeaveOutFamilies) {
  auto f = std::make_unique<TOperator>(label.get(), 1);
  f->OperatorKind = OpCheckDigit;
  label->Functions.Add(std::move(f));
  // At version 21 the check digit family is not part of the file, so the function is not written.
  // The reader is set to the same version by hand, so that both sides skip the same families.
  label->Version = 21;
  Streams s;
  label->Registry.WriteFunctions(label->Functions, s.io, false);
  label->Version = 22;
  auto reader = NewLabel();
  reader->Version = 21;
  ASSERT_TRUE(reader->Registry.ReadFunctions(reader->Functions, s.io, false));
  EXPECT_TRUE(reader->Functions.Empty());

  // A stock label stores no storages, no currency and no external functions.
  auto stock = NewLabel(true);
  auto euro = std::make_unique<TOperator>(stock.get(), 1);
  euro->OperatorKind = OpCurrency;
  stock->Functions.Add(std::move(euro));
  Streams t;
  stock->Registry.WriteFunctions(stock->Functions, t.io, false);
  // Not even a count of zero may be written: slot 14 belongs to the provider storages, and both
  // slots have to stay empty.
  EXPECT_TRUE(t.slots[14].str().empty());
  EXPECT_TRUE(t.slots[5].str().empty());
  auto stockReader = NewLabel(true);
  ASSERT_TRUE(stockReader->Registry.ReadFunctions(stockReader->Functions, t.io, false));
  EXPECT_TRUE(stockReader->Functions.Empty());
}

TEST_F(LabelVariablesTest, XmlFormLeavesOutCountsStoragesAndExternalFunctions) {
  for (int kind : {OpCurrency, OpExternal, OpSubset}) {
    // The kind serves as the ID as well, so an external function that slipped through would show
    // its number in either place for the last check to find.
    auto f = std::make_unique<TOperator>(label.get(), kind);
    f->OperatorKind = kind;
    label->Functions.Add(std::move(f));
  }
  std::string text;
  TXmlIO xml(text);
  label->XmlStorage = true;
  label->Registry.WriteFunctions(label->Functions, xml, false);
  size_t count = 0;
  for (size_t at = text.find("<Operator>"); at != std::string::npos; at = text.find("<Operator>", at + 1)) ++count;
  EXPECT_EQ(count, 2u) << text;  // subset and currency
  EXPECT_EQ(text.find("<Operators>"), text.find('<'));
  EXPECT_EQ(text.find(">9<"), std::string::npos) << text;  // no external kind anywhere
}

TEST_F(LabelVariablesTest, StorageOfAnUnknownProviderIsReadAndDropped) {
  Streams s;
  // Writes the part by hand. This sub-stream holds the number of storages and then, for each one,
  // its name, its length and its bytes.
  s.io.SetCurrentStream(14);
  s.io.WriteInt(2);
  s.io.WriteString("Gone");
  s.io.WriteInt(3);
  // No provider is called "Gone", but its 3 bytes still have to be consumed, or the next name
  // would be read from the middle of them.
  s.io.WriteBytes("abc", 3);
  s.io.WriteString("stock");
  s.io.WriteInt(2);
  s.io.WriteBytes("ok", 2);
  s.io.ResetCurrentStream();
  // The function families follow with a count of zero each: seven in the main stream, then one
  // each in sub-streams 5 and 10.
  for (int i = 0; i < 7; ++i) s.io.WriteInt(0);
  s.io.SetCurrentStream(5);
  s.io.WriteInt(0);
  s.io.SetCurrentStream(10);
  s.io.WriteInt(0);
  s.io.ResetCurrentStream();
  auto provider = std::make_unique<TExternalOpProvider>();
  provider->InternalName = "Stock";
  provider->NeedsLabelStorage = true;
  // Registered after the label was made in SetUp, so the storage can only come into being while
  // the part is read. The stored name "stock" matches in spite of its case.
  ExternalProviders[0] = std::move(provider);
  ASSERT_TRUE(label->Registry.ReadFunctions(label->Functions, s.io, false));
  EXPECT_EQ(ReadFile(label->FindProviderStorage("Stock")->FileName), "ok");
}

// --- a print series against the same labels printed one by one after saving and reopening

// The label side of a run of n labels: prepare, then per label compute the functions, read the
// printed texts and step the variables; the run takes over the answers of dynamic prompts.
std::vector<std::string> PrintRun(TLabel& l, int labels) {
  std::vector<std::string> printed;
  // The levels order the functions so that one that reads another's output comes later; the
  // highest level is handed to each computation below.
  const int highest = ComputeEvaluationLevels(&l);
  for (TVar* v : l.Vars) v->PrepareForPrint(1);
  EXPECT_EQ(StartFunctionRun(&l, 1), 0);
  for (int n = 0; n < labels; ++n) {
    // Functions come before the texts are read, since their outputs are among those texts, and
    // stepping comes last, so that each label prints the value before its increment.
    EXPECT_EQ(ComputeFunctionsForLabel(&l, highest, 1), 0);
    std::string line;
    for (TVar* v : l.Vars) {
      TKadroContents text;
      v->GetPrintText(text, nullptr);
      line += text.Narrow() + "|";
    }
    printed.push_back(line);
    for (TVar* v : l.Vars) {
      v->Increment(1, 1);
      v->AdvanceLabels(1, 1);
    }
    AdvanceFunctionLifetimes(&l, 1);
  }
  for (TVar* v : l.Vars)
    if (auto* p = dynamic_cast<TPromptVar*>(v); p && p->DefaultType != 0 && p->DynamicValue) {
      // By now the value has been stepped for the label after the run. Together with the position
      // within the repeat count it becomes what the value file stores, so that a reopened label
      // goes on from there.
      p->DefaultValue = p->Value;
      p->RememberedCounter = p->CountCounter;
    }
  EXPECT_EQ(EndFunctionRun(&l), 0);
  return printed;
}

class DoubleFunction : public TOperator {
 public:
  using TOperator::TOperator;
  int Evaluate() override {
    // Joins the first input with itself, so "0098" gives "00980098". It needs at least one input
    // and overwrites every output.
    for (TVar* out : OutVars) out->Value = TKadroContents(InVars[0]->Value.Narrow() + InVars[0]->Value.Narrow());
    return 0;
  }
};

TEST_F(LabelVariablesTest, TenLabelsOneByOneMatchOneSeriesOfTen) {
  document.SetDocPath(InHome("Series.lbl"));
  auto build = [&](TLabel& l) {
    TPromptVar* serial = Prompted(l, 1, "Serial");
    serial->SetFormatID(1);
    serial->DefaultValue = TKadroContents(std::string("0098"));
    serial->VarIncrement.IncrementType = 1;
    serial->Count = 3;  // a new number every third label: the phase must survive the saves
    serial->PromptType = 0;
    TVar* doubled = Add(l, 2, "Doubled", VarFunctionOutput);
    // Counted as used by hand, because no object on the label shows this variable.
    doubled->UseCount = 1;
    auto f = std::make_unique<DoubleFunction>(&l, 1);
    f->OperatorKind = OpConcatenation;
    f->AddInput(serial);
    f->AddOutput(doubled);
    l.Functions.Add(std::move(f));
  };
  auto series = NewLabel();
  build(*series);
  const std::vector<std::string> expected = PrintRun(*series, 10);
  ASSERT_EQ(expected.size(), 10u);
  // With a count of 3, labels 1 to 3 print 0098, 4 to 6 print 0099, 7 to 9 print 0100 and the
  // tenth prints 0101. The leading zeros keep the number at four digits.
  EXPECT_EQ(expected[0], "0098|00980098|");
  EXPECT_EQ(expected[3], "0099|00990099|");
  EXPECT_EQ(expected[9], "0101|01010101|");
  std::remove(DvvPath().c_str());

  std::vector<std::string> oneByOne;
  Streams saved;
  {
    // This label is gone before the loop starts; only the stored records and the value file lead
    // on to the next one.
    auto first = NewLabel();
    build(*first);
    first->Registry.WriteVariables(first->Vars, saved.io, false);
  }
  for (int i = 0; i < 10; ++i) {
    // Reopen: the records, then the value file beside the label.
    auto reopened = NewLabel();
    for (auto& slot : saved.slots) slot.seekg(0);
    ASSERT_TRUE(reopened->Registry.ReadVariables(reopened->Vars, saved.io, false));
    // Only the variables were saved, so the function is made anew for every label. The positions
    // are reliable because prompted variables are read before function outputs.
    auto f = std::make_unique<DoubleFunction>(reopened.get(), 1);
    f->AddInput(reopened->Vars[0]);
    f->AddOutput(reopened->Vars[1]);
    reopened->Vars[1]->UseCount = 1;
    reopened->Functions.Add(std::move(f));
    oneByOne.push_back(PrintRun(*reopened, 1)[0]);
    // Written into fresh streams, so that the new records do not land behind the old ones; the
    // bytes are then moved over for the next round.
    Streams next;
    reopened->Registry.WriteVariables(reopened->Vars, next.io, false);
    for (int n = 0; n < TIO::kStreamCount; ++n) saved.slots[n].str(next.slots[n].str());
    // Reading may have left end-of-file or failure flags on a slot. Replacing its text does not
    // reset them, and the next label would then read nothing.
    for (auto& slot : saved.slots) slot.clear();
  }
  // A repeat count that lost its place between two saves would shift the change of number, and the
  // lists would differ from that label on.
  EXPECT_EQ(oneByOne, expected);
}

}  // namespace
