/*
 * Checks how application identifiers are read from an APPI.DEF file into one process-wide list,
 * how they are found by ID or by code, and how a wizard row takes over their rules. Most tests
 * write a small file, load it and compare the list, whose order follows the file with groups
 * expanded in place. Each load replaces the previous list, and TearDown clears it, so pointers
 * into it are good only until the next load. One test walks the table shipped with the program and
 * holds it to rules that any new entry must meet. The last ones cover rows that own a prompted
 * variable in a shared list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "functions/TAppID.h"
#include "functions/TAppIDData.h"
#include "label/TLabel.h"
#include "tests/support/KadroFixture.h"
#include "variables/TPromptVar.h"
#include "variables/TVars.h"

namespace {

class AppIDTest : public kadro::test::KadroTest {
 protected:
  void TearDown() override {
    ClearApplicationIdentifiers();
    KadroTest::TearDown();
  }

  // Writes the file into a folder of its own and loads it from there.
  int Load(const std::string& text, const std::string& language = "ENG", const std::string& name = "APPI.DEF") {
    // A new folder per call keeps the files of several loads in one test apart.
    const std::string folder = InHome("sys" + std::to_string(++folders_));
    WriteFile(folder + "/" + name, text);
    return LoadApplicationIdentifiers(folder, language);
  }

  // Lists the IDs in list order, so comparing them also checks where copies and sub-fields were
  // inserted.
  static std::vector<int> Ids() {
    std::vector<int> ids;
    for (TAppID* e : AppIDList()) ids.push_back(e->ID);
    return ids;
  }

  // Makes one numbered section; n is the position in the file and id the key used for lookups.
  // Extra keys must end with a line feed, because the next section header is appended directly.
  static std::string Section(int n, int id, const std::string& code, const std::string& more = "") {
    return "[AI" + std::to_string(n) + "]\nID=" + std::to_string(id) + "\nAppID=" + code + "\n" + more;
  }

 private:
  int folders_ = 0;
};

TEST_F(AppIDTest, ReadsEntriesInOrderUntilTheFirstMissingSection) {
  ASSERT_EQ(Load(Section(1, 7, "01  ", "Description=GTIN\nMaxLen=14\nMinLen=3\nAttributes=3\nCheckDigit=5\n") +
                 Section(2, 8, "10") +  //
                 Section(4, 9, "21")),
            0);
  // Section 3 is missing, so reading stops there and the valid section 4 with ID 9 is never seen.
  EXPECT_EQ(Ids(), (std::vector<int>{7, 8}));

  const TAppID* gtin = FindAppID(7);
  ASSERT_NE(gtin, nullptr);
  EXPECT_STREQ(gtin->AppID, "01");  // trailing blanks removed
  EXPECT_EQ(gtin->Description, "GTIN");
  EXPECT_EQ(gtin->MaxLen, 14);
  EXPECT_EQ(gtin->MinLen, 3);
  EXPECT_EQ(gtin->Attributes, 3);
  EXPECT_TRUE(gtin->CheckDigit);  // any non-zero value
  EXPECT_FALSE(gtin->IsGroupMember);
  EXPECT_TRUE(gtin->Group.empty());

  // Keys left out take their defaults.
  const TAppID* batch = FindAppID(8);
  ASSERT_NE(batch, nullptr);
  // A maximum length of 10 is the one default that is not zero, false or empty.
  EXPECT_EQ(batch->MaxLen, 10);
  EXPECT_EQ(batch->MinLen, 0);
  EXPECT_EQ(batch->Attributes, 0);
  EXPECT_FALSE(batch->CheckDigit);
  EXPECT_FALSE(batch->UseMultiplier);
  EXPECT_FALSE(batch->UseLength);
  EXPECT_EQ(batch->Description, "");
  EXPECT_EQ(FindAppID(9), nullptr);
}

// A section without a usable ID or code counts as the end of the file, not as an entry to skip.
// The valid third section therefore never loads, yet the load itself answers 0.
TEST_F(AppIDTest, AnInvalidSectionEndsTheList) {
  struct Case {
    const char* what;
    std::string second;
  };
  const Case cases[] = {
      {"negative AppID", "[AI2]\nID=2\nAppID=-5\n"},
      {"AppID left out", "[AI2]\nID=2\nMaxLen=4\n"},
      {"empty AppID", "[AI2]\nID=2\nAppID=\n"},
      {"ID left out", "[AI2]\nAppID=10\n"},
      {"ID -1", "[AI2]\nID=-1\nAppID=10\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Load(Section(1, 1, "00") + c.second + Section(3, 3, "02")), 0);
    EXPECT_EQ(Ids(), std::vector<int>{1});
  }
}

TEST_F(AppIDTest, BuildsTheFormatFromAttributesAndLength) {
  struct Case {
    int attributes;
    int maxLen;
    const char* format;  // the "Format" key, left out when empty
    const char* expected;
  };
  // Bit 1 means a fixed length and drops the dots, bit 2 means digits only and turns "an" into
  // "n". So 3 with length 14 gives "n14", and 11, which is 8 + 2 + 1, is still written as a plain
  // fixed number.
  const Case cases[] = {
      {3, 14, "", "n14"},               // fixed numeric: no dots
      {2, 20, "", "n..20"},             // variable numeric
      {0, 30, "", "an..30"},            // variable alphanumeric
      {1, 5, "", "an5"},                // fixed alphanumeric
      {11, 3, "", "n3"},                // the FNC1 bit does not show
      {6, 18, "n3+n..15", "n3+n..15"},  // a written format is kept
  };
  std::string text;
  int n = 0;
  for (const Case& c : cases) {
    // Sections are numbered without a gap, since a missing number would cut off the remaining
    // cases.
    ++n;
    std::string more = "Attributes=" + std::to_string(c.attributes) + "\nMaxLen=" + std::to_string(c.maxLen) + "\n";
    if (*c.format) more += std::string("Format=") + c.format + "\n";
    text += Section(n, n, "9" + std::to_string(n), more);
  }
  ASSERT_EQ(Load(text), 0);
  ASSERT_EQ(AppIDList().Size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(AppIDList()[i]->Format, cases[i].expected) << i;
}

TEST_F(AppIDTest, UseLengthImpliesTheMultiplierAndIsOnlyReadWithoutIt) {
  struct Case {
    const char* keys;
    bool multiplier;
    bool length;
  };
  // UseLength is looked at only when UseMultiplier is absent or 0, and then it switches both flags
  // on. With UseMultiplier=1 a UseLength key has no effect, as the fourth row shows.
  const Case cases[] = {
      {"", false, false},
      {"UseLength=1\n", true, true},
      {"UseMultiplier=1\n", true, false},
      {"UseMultiplier=1\nUseLength=1\n", true, false},
      {"UseMultiplier=0\nUseLength=2\n", true, true},
  };
  std::string text;
  // All five sections share the code 310; their IDs tell them apart.
  for (size_t i = 0; i < std::size(cases); ++i)
    text += Section(static_cast<int>(i + 1), static_cast<int>(i + 1), "310", cases[i].keys);
  ASSERT_EQ(Load(text), 0);
  ASSERT_EQ(AppIDList().Size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(AppIDList()[i]->UseMultiplier, cases[i].multiplier) << i;
    EXPECT_EQ(AppIDList()[i]->UseLength, cases[i].length) << i;
  }
}

TEST_F(AppIDTest, AGroupGivesThePlainEntryItsCopyAndTheSubFields) {
  // The group's section numbering has a gap at POST3, which ends the sub-fields but not the list:
  // the next main section is still read.
  ASSERT_EQ(Load(Section(1, 1, "01", "MaxLen=14\nAttributes=3\n") +
                 Section(2, 5, "421", "Description=Ship to post\nMaxLen=12\nMinLen=4\nAttributes=4\nGroup=POST\n") +
                 "[POST1]\nID=1021\nAppID=421\nDescription=Country\nMaxLen=3\nAttributes=3\n"
                 "[POST2]\nID=1022\nAppID=421\nDescription=Postal code\nMaxLen=9\n"
                 "[POST4]\nID=1024\nAppID=421\n" +
                 Section(3, 6, "10")),
            0);
  // The plain entry, its copy, the sub-fields up to the first gap, then the next entry.
  EXPECT_EQ(Ids(), (std::vector<int>{1, 5, 2005, 1021, 1022, 6}));

  // The copy has the plain entry's ID plus 2000, here 5 and 2005. The plain entry loses its group
  // name, so it can be used as one whole value, and the copy carries the group.
  TAppID* plain = FindAppID(5);
  TAppID* copy = FindAppID(2005);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(plain->Group.empty());
  EXPECT_TRUE(plain->GroupMembers.empty());
  EXPECT_EQ(copy->Group, "POST");
  EXPECT_STREQ(copy->AppID, "421");
  EXPECT_EQ(copy->Description, "Ship to post");
  EXPECT_EQ(copy->MaxLen, 12);
  EXPECT_EQ(copy->MinLen, 4);
  EXPECT_EQ(copy->Attributes, 4);
  EXPECT_FALSE(copy->IsGroupMember);
  EXPECT_EQ(copy->GroupMembers, (std::vector<int32_t>{1021, 1022}));

  for (int id : {1021, 1022}) {
    TAppID* member = FindAppID(id);
    ASSERT_NE(member, nullptr);
    EXPECT_TRUE(member->IsGroupMember);
    EXPECT_EQ(member->Group, "POST");
    // Sub-fields point at the copy, not at the plain entry, and the copy names them by ID in file
    // order.
    EXPECT_EQ(member->ParentGroup, copy);
  }
  EXPECT_EQ(FindAppID(1021)->Format, "n3");
  EXPECT_EQ(FindAppID(1022)->Format, "an..9");

  // The code finds the plain entry, never the copy or a sub-field.
  EXPECT_EQ(FindAppIDByCode("421"), plain);
  EXPECT_EQ(FindAppIDByCode("01"), FindAppID(1));
  // Codes are compared as a whole: neither a beginning of "01" nor a longer text matches it.
  EXPECT_EQ(FindAppIDByCode("0"), nullptr);
  EXPECT_EQ(FindAppIDByCode("011"), nullptr);
  EXPECT_EQ(FindAppIDByCode("99"), nullptr);
}

TEST_F(AppIDTest, TakesTheDescriptionOfTheUserLanguage) {
  const std::string text = Section(1, 1, "10", "DescriptionGER=Charge\nDescription=Batch\n") +
                           Section(2, 2, "21", "DescriptionGER=\nDescription=Serial\n");
  struct Case {
    std::string language;
    const char* first;
    const char* second;
  };
  // The key with the language suffix wins when it has text. An empty one, as for the second entry
  // in German, falls back to the plain Description, and so does a language without a key of its
  // own.
  const Case cases[] = {{"GER", "Charge", "Serial"}, {"FRA", "Batch", "Serial"}, {"", "Batch", "Serial"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    ASSERT_EQ(Load(text, c.language), 0);
    ASSERT_EQ(AppIDList().Size(), 2u);
    EXPECT_EQ(AppIDList()[0]->Description, c.first);
    EXPECT_EQ(AppIDList()[1]->Description, c.second);
  }
  // The language id of the program's language table: 4 is German.
  const std::string folder = InHome("byid");
  WriteFile(folder + "/APPI.DEF", text);
  ASSERT_EQ(LoadApplicationIdentifiers(folder, 4), 0);
  EXPECT_EQ(FindAppID(1)->Description, "Charge");
}

TEST_F(AppIDTest, EachLoadStartsAfreshAndAMissingFileGivesAnEmptyList) {
  ASSERT_EQ(Load(Section(1, 1, "00") + Section(2, 2, "01")), 0);
  EXPECT_EQ(AppIDList().Size(), 2u);

  // The file name's letter case does not matter.
  ASSERT_EQ(Load(Section(1, 3, "02"), "ENG", "appi.def"), 0);
  // The two entries of the first load are gone, so a load replaces the list and does not add to
  // it.
  EXPECT_EQ(Ids(), std::vector<int>{3});

  // The same file changed between two loads is read as it is now.
  const std::string folder = InHome("same");
  WriteFile(folder + "/APPI.DEF", Section(1, 1, "00"));
  ASSERT_EQ(LoadApplicationIdentifiers(folder, "ENG"), 0);
  WriteFile(folder + "/APPI.DEF", Section(1, 1, "00") + Section(2, 2, "01"));
  // Reading the same path again must give the new second entry, so nothing may be kept from the
  // earlier reading of that path.
  ASSERT_EQ(LoadApplicationIdentifiers(folder, "ENG"), 0);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2}));

  // A missing file is no error: the answer is 0, and the entries of the previous load are dropped.
  ASSERT_EQ(LoadApplicationIdentifiers(InHome("nowhere"), "ENG"), 0);
  EXPECT_TRUE(AppIDList().Empty());
  EXPECT_EQ(FindAppID(1), nullptr);

  ASSERT_EQ(Load(Section(1, 1, "00")), 0);
  ClearApplicationIdentifiers();
  EXPECT_TRUE(AppIDList().Empty());
}

// The table shipped with the program: complete, consistent and right for the common identifiers.
TEST_F(AppIDTest, TheShippedTableLoadsCompletely) {
  const std::string shipped = kadro::test::BuildDir() + "/share/kadro";
  ASSERT_EQ(LoadApplicationIdentifiers(shipped, "ENG"), 0);

  // Every [AI<n>] section of the file made it into the list: no gap or invalid entry cut it short.
  const std::string text = ReadFile(shipped + "/APPI.DEF");
  size_t sections = 0;
  // A header counts only with a line feed before it. The shipped file must therefore not begin
  // with [AI1] on its very first line, or the count would be one short.
  for (size_t at = text.find("\n[AI"); at != std::string::npos; at = text.find("\n[AI", at + 1)) ++sections;
  size_t plain = 0;
  // Counts what came straight from a main section. Sub-fields are marked as members and group
  // copies have IDs from the offset upwards, so plain entries must keep their IDs below it.
  for (TAppID* e : AppIDList())
    if (!e->IsGroupMember && e->ID < TAppID::GroupCopyOffset) ++plain;
  EXPECT_EQ(plain, sections);
  EXPECT_GT(plain, 100u);

  std::set<int> ids;
  std::set<std::string> codes;
  for (TAppID* e : AppIDList()) {
    SCOPED_TRACE(std::string(e->AppID) + " id " + std::to_string(e->ID));
    // Plain entries, copies and sub-fields share one ID space, so a new sub-field must not take
    // the number of a copy either.
    EXPECT_TRUE(ids.insert(e->ID).second) << "duplicate ID";
    EXPECT_GT(e->ID, 0);
    const std::string code = e->AppID;
    // isdigit is undefined for negative values, hence the cast to unsigned char.
    EXPECT_TRUE(code.size() >= 2 && code.size() <= 4 &&
                std::all_of(code.begin(), code.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }));
    EXPECT_FALSE(e->Description.empty());
    EXPECT_GT(e->MaxLen, 0);
    EXPECT_LE(e->MaxLen, 90);
    EXPECT_LE(e->MinLen, e->MaxLen);
    // Four attribute bits are in use; a higher one in the table would be a typing error.
    EXPECT_EQ(e->Attributes & ~0x0F, 0);
    // A check digit needs a fixed length to sit at.
    if (e->CheckDigit) {
      EXPECT_TRUE(e->IsFixedLength());
    }
    // The format is the built one unless the value is composed of parts.
    const std::string built = std::string(e->IsNumeric() ? "n" : "an") + (e->IsFixedLength() ? "" : "..") +
                              std::to_string(e->MaxLen);
    // Entries with a minimum length are left out as well, since their written format may show more
    // than the maximum.
    if (e->Format.find('+') == std::string::npos && e->MinLen == 0) {
      EXPECT_EQ(e->Format, built);
    }
    EXPECT_EQ(e->Format.find_first_not_of("an0123456789.+"), std::string::npos) << e->Format;
    // Group copies match neither branch: they repeat the code of their plain entry, so checking
    // them for unique codes would always fail.
    if (e->IsGroupMember) {
      ASSERT_NE(e->ParentGroup, nullptr);
      EXPECT_STREQ(e->ParentGroup->AppID, e->AppID);
    } else if (e->ID < TAppID::GroupCopyOffset) {
      EXPECT_TRUE(codes.insert(code).second) << "code listed twice";
      // GS1 predefines the length of these prefixes; every other fixed-length element still
      // needs FNC1 after it.
      const std::string p = code.substr(0, 2);
      // Comparing the prefixes as text gives the numeric order because both sides have two digits.
      const bool predefined = p == "00" || p == "01" || p == "02" || (p >= "11" && p <= "20") ||
                              (p >= "31" && p <= "36") || p == "41";
      if (e->IsFixedLength()) {
        // The bit must be set exactly when a fixed-length code has no predefined length.
        // Identifier 01 has to be without it, while 402, also fixed but with prefix 40, needs it.
        EXPECT_EQ((e->Attributes & TAppID::AlwaysSeparated) == 0, predefined);
      }
      if (predefined) {
        EXPECT_TRUE(e->IsFixedLength());
      }
    }
  }

  // Removing or renaming one of these in the table breaks the test, even if the rest stays
  // consistent.
  const char* required[] = {"00",  "01",  "02",  "10",  "11",  "12",   "13",   "15",   "17",   "20",  "21",
                            "22",  "30",  "37",  "240", "241", "250",  "251",  "253",  "254",  "400", "401",
                            "402", "403", "410", "411", "412", "413",  "414",  "415",  "420",  "421", "422",
                            "8003", "8004", "8005", "8018", "8020", "90", "91", "92", "93", "94", "95", "96", "97",
                            "98",  "99"};
  for (const char* code : required) EXPECT_NE(FindAppIDByCode(code), nullptr) << code;

  const TAppID* gtin = FindAppIDByCode("01");
  ASSERT_NE(gtin, nullptr);
  EXPECT_TRUE(gtin->IsFixedLength());
  EXPECT_TRUE(gtin->IsNumeric());
  EXPECT_EQ(gtin->MaxLen, 14);
  EXPECT_TRUE(gtin->CheckDigit);
  EXPECT_EQ(gtin->Format, "n14");
  for (const char* code : {"00", "02", "402", "410", "411", "412", "413", "414", "415", "8018"})
    EXPECT_TRUE(FindAppIDByCode(code)->CheckDigit) << code;
  for (const char* code : {"10", "11", "17", "21", "422", "8005"})
    EXPECT_FALSE(FindAppIDByCode(code)->CheckDigit) << code;

  // The measures 310n to 369n: one entry per three digits, six digits, the fourth digit given by
  // the multiplier.
  const std::set<int> unassigned = {317, 318, 319, 338, 339, 358, 359};
  for (int m = 310; m <= 369; ++m) {
    // Seven of the sixty numbers are skipped, which leaves 53 measures that must all be present.
    if (unassigned.count(m)) continue;
    const TAppID* measure = FindAppIDByCode(std::to_string(m));
    ASSERT_NE(measure, nullptr) << m;
    EXPECT_TRUE(measure->UseMultiplier) << m;
    EXPECT_FALSE(measure->UseLength) << m;
    EXPECT_EQ(measure->Format, "n6") << m;
  }

  // A group of the table: the copy lists its sub-fields, which carry the group's identifier.
  const TAppID* grai = FindAppIDByCode("8003");
  ASSERT_NE(grai, nullptr);
  // The code leads to the plain entry, which lists no sub-fields; the copy is reached by adding
  // the offset to its ID.
  const TAppID* graiGroup = FindAppID(grai->ID + TAppID::GroupCopyOffset);
  ASSERT_NE(graiGroup, nullptr);
  ASSERT_EQ(graiGroup->GroupMembers.size(), 2u);
  const TAppID* graiAsset = FindAppID(graiGroup->GroupMembers[0]);
  ASSERT_NE(graiAsset, nullptr);
  EXPECT_EQ(graiAsset->Format, "n14");
  EXPECT_TRUE(graiAsset->CheckDigit);
}

// Covers who owns what: with true as its last argument a row creates a variable, puts it into the
// wizard's list and takes it out again when the row is destroyed.
TEST_F(AppIDTest, AWizardRowOwnsAFixedValuePromptedVariable) {
  TLabel label(false);
  label.Vars.Add(new TPromptVar(&label, 2));
  TVars wizardVars;
  TPromptVar other(&label, 1);
  // This variable lives on the stack, so the list must not delete what it holds.
  wizardVars.Add(&other);
  {
    TAppIDData row(&label, &wizardVars, true);
    ASSERT_NE(row.Variable, nullptr);
    EXPECT_EQ(row.Variable->ID, 3);  // 1 is the wizard's, 2 the label's
    EXPECT_TRUE(row.Variable->IsFixedPrompt());
    EXPECT_EQ(row.AppID, 0);
    EXPECT_EQ(row.Mode, 1);
    EXPECT_EQ(row.Number, 0);
    EXPECT_EQ(row.Label, &label);
    EXPECT_EQ(row.Vars, &wizardVars);
    ASSERT_EQ(wizardVars.Size(), 2u);
    EXPECT_EQ(wizardVars[0], row.Variable);  // added in front

    // A second row takes the next free ID.
    TAppIDData next(&label, &wizardVars, true);
    // The ID has to be free in both lists, and the first row has just taken 3.
    EXPECT_EQ(next.Variable->ID, 4);
  }
  // Dropping the rows took their variables out of the list; the others stay.
  ASSERT_EQ(wizardVars.Size(), 1u);
  // The variable that was there before the rows is first again.
  EXPECT_EQ(wizardVars[0], &other);
  EXPECT_EQ(label.Vars.Size(), 1u);

  // With false the row makes no variable and leaves the list alone.
  TAppIDData empty(&label, &wizardVars, false);
  EXPECT_EQ(empty.Variable, nullptr);
  EXPECT_EQ(wizardVars.Size(), 1u);
}

TEST_F(AppIDTest, AnAssignedRowHasItsOwnCopyOfTheVariable) {
  TLabel label(false);
  TVars wizardVars;
  TAppIDData source(&label, &wizardVars, true);
  source.AppID = 7;
  source.Mode = 0;
  source.Number = 3;
  source.Variable->DefaultValue = "12345";
  source.Variable->Prompt = "Weight?";
  TAppIDData copy(&label, &wizardVars, true);
  const int firstId = copy.Variable->ID;
  // Assigning replaces the row's variable by a copy of the source's and never shares it, so each
  // row can still remove its own.
  copy.Assign(source);
  ASSERT_NE(copy.Variable, nullptr);
  EXPECT_NE(copy.Variable, source.Variable);
  // The old variable is gone; the copy took a free number in the shared list.
  EXPECT_NE(copy.Variable->ID, source.Variable->ID);
  // The old variable leaves the list before a number is looked for, which is why the copy gets the
  // same ID back.
  EXPECT_EQ(copy.Variable->ID, firstId);
  EXPECT_EQ(copy.Variable->DefaultValue, TKadroContents("12345"));
  EXPECT_EQ(copy.Variable->Prompt, "Weight?");
  EXPECT_EQ(copy.AppID, 7);
  EXPECT_EQ(copy.Mode, 0);
  EXPECT_EQ(copy.Number, 3);
  // One variable for each of the two rows; a third would mean the replaced one was still listed.
  EXPECT_EQ(wizardVars.Size(), 2u);

  // From a row without a variable the copy has none either.
  TAppIDData empty(&label, &wizardVars, false);
  // The target gives up its variable here, so the source's is the only one left in the list.
  copy.Assign(empty);
  EXPECT_EQ(copy.Variable, nullptr);
  EXPECT_EQ(wizardVars.Size(), 1u);
}

TEST_F(AppIDTest, ARowsVariableFollowsItsIdentifiersRules) {
  // With the minimum-length bit, a length outside the limits becomes the maximum: 2 and 12 both
  // turn into 8 for limits 4 to 8, while 6 stays. Without the bit 12 stays although the maximum is
  // 8. A digits-only identifier selects format 1, the others 2.
  const struct {
    uint8_t attributes;
    int32_t minLen, maxLen, length;
    int32_t expectedLength;
    bool fixed;
    int32_t format;
  } cases[] = {
      {TAppID::MinLenApplies, 4, 8, 2, 8, false, 2},    // below the limits: the maximum
      {TAppID::MinLenApplies, 4, 8, 12, 8, false, 2},   // above
      {TAppID::MinLenApplies, 4, 8, 6, 6, false, 2},    // within: kept
      {0, 4, 8, 12, 12, false, 2},                      // limits not applied
      {TAppID::FixedLength | TAppID::NumericOnly, 0, 14, 10, 10, true, 1},
  };
  TLabel label(false);
  TVars wizardVars;
  for (const auto& c : cases) {
    TAppID ai;
    ai.Attributes = c.attributes;
    ai.MinLen = c.minLen;
    ai.MaxLen = c.maxLen;
    TAppIDData row(&label, &wizardVars, true);
    // The length is set first because ApplyAppID corrects what it finds there.
    row.Variable->Length = c.length;
    row.ApplyAppID(ai);
    EXPECT_EQ(row.Variable->Length, c.expectedLength);
    EXPECT_EQ(row.Variable->FixedLength, c.fixed);
    EXPECT_EQ(row.Variable->FormatID, c.format);
  }
}

}  // namespace
