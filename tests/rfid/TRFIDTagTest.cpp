/*
 * Exercises an RFID tag on a label against a model printer that knows two tag types. Choosing a
 * type through SetTagType fills the tag's description, data fields and printer settings, and the
 * later steps (compatibility, data fit, variable length, the settings record) build on that state,
 * so most tests choose a type first. Refusals are reported through the shared ExtKadroError list,
 * which has to be cleared before its entries are counted.
 */
#include "tests/rfid/RFIDFixture.h"

#include "objects/TObject.h"
#include "platform/print/RecordBytes.h"
#include "variables/TVarLabelLink.h"

#include <filesystem>

using namespace rfidtest;

namespace {

class TRFIDTagTest : public RFIDTest {
 protected:
  // The base set-up goes first because Bind and the tests work on what it prepares. With the
  // printer bound, ids 101 and 201 are known tag types, while 555 stands for one the printer
  // lacks.
  void SetUp() override {
    RFIDTest::SetUp();
    printer = std::make_unique<ModelPrinter>(Model(kTwoTypes));
    Bind(*printer);
  }
  std::unique_ptr<ModelPrinter> printer;
};

TEST_F(TRFIDTagTest, ATagTypeGivesItsFieldTypesAndDefaultsAndAnUnknownOneGivesNothing) {
  TRFIDTag& tag = Tag();
  EXPECT_EQ(tag.PrinterSettings.NumberOfRetries, -1);
  EXPECT_EQ(tag.TagInfo, nullptr);
  // The starting value is 0x208E. The type decides bits 0x1 and 0x2, so 0x2 is switched off and
  // 0x1 on, giving 0x208D.
  tag.PrinterSettings.RfidFlags = 0x4 | 0x8 | 0x80 | 0x2000 | 0x2;
  tag.SetTagType(101, false);
  ASSERT_EQ(tag.GetDataFieldCount(), 2);
  EXPECT_EQ(tag.DataFields[0].FieldTypeID, 1u);
  EXPECT_EQ(tag.DataFields[1].FieldTypeID, 2u);
  EXPECT_EQ(tag.TagInfo->TagName(), "UHF Gen2");
  EXPECT_EQ(tag.PrinterSettings.NumberOfRetries, 3);
  EXPECT_EQ(tag.PrinterSettings.MaxTagsToStop, 1);
  EXPECT_EQ(tag.PrinterSettings.PowerAttenuation, -2);
  // Bits 1 and 2 offered, only 1 on by default; bits the type does not name keep their value.
  EXPECT_EQ(tag.PrinterSettings.RfidFlags, 0x1u | 0x4 | 0x8 | 0x80 | 0x2000);

  // The same type again keeps everything; forced, it is rebuilt.
  tag.DataFields[0].Blocks.resize(3);
  // The three blocks and this plug-in name act as markers: rebuilding the fields would lose them,
  // so their survival shows that an unforced call with the current type returns without touching
  // the tag.
  tag.PluginData.PluginClassName = TKadroContents("Plug");
  tag.SetTagType(101, false);
  EXPECT_EQ(tag.DataFields[0].GetBlockCount(), 3);
  EXPECT_EQ(tag.PluginData.PluginClassName.Narrow(), "Plug");

  // A plain type: one field without field type.
  tag.SetTagType(201, false);
  ASSERT_EQ(tag.GetDataFieldCount(), 1);
  EXPECT_EQ(tag.DataFields[0].FieldTypeID, 0u);
  EXPECT_TRUE(tag.PluginData.PluginClassName.Narrow().empty());

  // An id the printer does not know: zero description, no fields, settings as they were, the
  // parked tag dropped.
  label->ExtraRFIDTag = std::make_unique<TRFIDTag>(label.get());
  // 7 differs from both the type default (3) and the value after Reset (1), so finding it again
  // proves that neither path ran.
  tag.PrinterSettings.NumberOfRetries = 7;
  tag.SetTagType(555, false);
  EXPECT_EQ(tag.GetTagType(), 555);
  // A null TagInfo means that no type was chosen. An unknown type still gets a description object,
  // with id 0, while the tag itself keeps 555.
  ASSERT_NE(tag.TagInfo, nullptr);
  EXPECT_EQ(tag.TagInfo->TagID(), 0);
  EXPECT_EQ(tag.GetDataFieldCount(), 0);
  EXPECT_EQ(tag.PrinterSettings.NumberOfRetries, 7);
  EXPECT_EQ(label->ExtraRFIDTag, nullptr);

  // Reset is not the same as a new tag: retries become 1 here, whereas an untouched tag starts at
  // -1.
  tag.Reset();
  EXPECT_EQ(tag.GetTagType(), -1);
  EXPECT_EQ(tag.PrinterSettings.NumberOfRetries, 1);
  EXPECT_EQ(tag.PrinterSettings.MaxTagsToStop, 0);
  EXPECT_EQ(tag.PrinterSettings.PowerAttenuation, 0);
  EXPECT_EQ(tag.TagInfo, nullptr);
}

TEST_F(TRFIDTagTest, ACopySharesTheVariablesAndACopyOfATagWithoutDescriptionHasNone) {
  TVar* v = AddVariable(4);
  TRFIDTag& tag = Tag();
  tag.SetTagType(101, false);
  tag.DataFields[1].Blocks.resize(2);
  tag.DataFields[1].Blocks[1].Var = v;
  tag.DataFields[1].IsReadStoreRequired = true;
  TRFIDTag copy(label.get());
  copy = tag;
  // The block holds the same TVar pointer as the source, not a clone, so a copied tag must not be
  // treated as owner of its variables.
  EXPECT_EQ(copy.DataFields[1].Blocks[1].Var, v);
  EXPECT_TRUE(copy.IsVariableUsed(v));
  EXPECT_TRUE(copy.TagInfo->IsSame(*tag.TagInfo));
  EXPECT_TRUE(copy.HasEnabledData());

  tag.Reset();
  tag.DataFields.resize(1);
  tag.DataFields[0].IsReadStoreRequired = true;
  EXPECT_FALSE(tag.HasEnabledData()) << "a tag without type has no enabled data";
  // The copy still holds the description from the first assignment, so this one has to clear it
  // and not merely skip a null source.
  copy = tag;
  EXPECT_EQ(copy.TagInfo, nullptr);

  TVar* w = AddVariable(9);
  TRFIDTag other(label.get());
  other.DataFields.resize(1);
  other.DataFields[0].Blocks.resize(1);
  other.DataFields[0].Blocks[0].Var = v;
  // The second argument is the id of the variable to be replaced: 4 is v, so the block that
  // pointed to v now points to w.
  other.ReplaceVariable(w, 4);
  EXPECT_EQ(other.DataFields[0].Blocks[0].Var, w);
}

// Descriptions compared with candidate records: the candidate starts as a copy of the current
// description and each case changes it.
TEST_F(TRFIDTagTest, CompatibilityKeepsFlagsMemoryFieldTypesAndLocks) {
  const TRFIDTagInfo current(101, label.get());
  struct Case {
    const char* what;
    // Both descriptions are passed so that a case can either weaken the candidate or raise what
    // the current one demands.
    void (*change)(TRFIDTagInfo& current, TRFIDTagInfo& candidate);
    bool compatible, gen2;
  };
  const Case cases[] = {
      {"the same", [](TRFIDTagInfo&, TRFIDTagInfo&) {}, true, false},
      {"more of everything",
       [](TRFIDTagInfo&, TRFIDTagInfo& c) {
         c.Set("NumberOfBlocks", 40);
         c.Set("BlockSize", 8);
         c.Set("Flags", 0xFFFF);
         c.Set("SupportedDataFields", 7);
       },
       true, false},
      {"a lost flag",
       [](TRFIDTagInfo& cur, TRFIDTagInfo&) { cur.Set("Flags", 0x10); }, false, false},
      {"flag 8 is not compared",
       [](TRFIDTagInfo& cur, TRFIDTagInfo&) { cur.Set("Flags", 0x8); }, true, false},
      {"fewer blocks", [](TRFIDTagInfo& cur, TRFIDTagInfo&) { cur.Set("NumberOfBlocks", 1); }, false, false},
      {"setup bit 128 is not compared",
       [](TRFIDTagInfo& cur, TRFIDTagInfo&) { cur.Set("SetupFlags", 0x883); }, true, false},
      {"a missing field type",
       [](TRFIDTagInfo&, TRFIDTagInfo& c) { c.Set("SupportedDataFields", 1); }, false, false},
      {"gen2 without field types meets field types",
       [](TRFIDTagInfo& cur, TRFIDTagInfo&) { cur.Set("SupportedDataFields", 0); cur.SetText("TagName", "My GEN2 tag"); },
       true, true},
      {"without gen2 in the name",
       [](TRFIDTagInfo& cur, TRFIDTagInfo&) { cur.Set("SupportedDataFields", 0); cur.SetText("TagName", "Class 1"); },
       false, false},
      {"bit 31 against no field types",
       [](TRFIDTagInfo& cur, TRFIDTagInfo& c) { cur.Set("SupportedDataFields", 0); c.Set("SupportedDataFields", INT32_MIN); },
       true, false},
      {"another lock table", [](TRFIDTagInfo&, TRFIDTagInfo& c) { c.SetLockItem(7, 1); }, false, false},
  };
  for (const Case& k : cases) {
    TRFIDTagInfo cur = current, cand = current;
    k.change(cur, cand);
    // Starts as the opposite of the expected answer, so the check passes only if IsCompatible
    // really writes the flag. For incompatible pairs its value is left unchecked.
    bool gen2 = !k.gen2;
    EXPECT_EQ(cur.IsCompatible(cand.Bytes, gen2), k.compatible) << k.what;
    if (k.compatible) {
      EXPECT_EQ(gen2, k.gen2) << k.what;
    }
  }
  TRFIDTagInfo upper = current;
  // The tag name is compared without regard to case, but a changed default such as the retry
  // number makes two descriptions differ.
  upper.SetText("TagName", "UHF GEN2");
  EXPECT_TRUE(upper.IsSame(current));
  upper.Set("DefRetryNumber", 4);
  EXPECT_FALSE(upper.IsSame(current));

  const TRFIDTagInfo unknown(555, label.get());
  EXPECT_EQ(unknown.TagPictureID(), 0);
  EXPECT_EQ(unknown.SupportedDataFields(), 0);
}

TEST_F(TRFIDTagTest, DataFitsFieldTypesByBytesUnlessAVariableFillsTheField) {
  TRFIDTag& tag = Tag();
  tag.SetTagType(101, false);
  const TagTypeRecord& candidate = *label->GetVisor().FindTagType(101);
  TRFIDTagData& user = tag.DataFields[1];  // 32 blocks of 2: 64 bytes
  user.Blocks.resize(2);
  // Plain text counts one byte per character and type 128 two characters per byte: 40 + 48 / 2 =
  // 64 fills the field exactly, and two more digits make 65.
  user.Blocks[0].Data = std::string(40, 'a');
  user.Blocks[1].nType = 128;
  user.Blocks[1].Data = std::string(48, 'F');  // 24 bytes
  EXPECT_TRUE(tag.TagInfo->DataFitsFieldTypes(candidate, tag));
  user.Blocks[1].Data += "FF";
  EXPECT_FALSE(tag.TagInfo->DataFitsFieldTypes(candidate, tag));
  // Once a variable fills a block the stored bytes no longer decide, so the same 65 pass. The
  // field type is still checked, as the next step shows.
  user.Blocks[0].VarID = 3;
  EXPECT_TRUE(tag.TagInfo->DataFitsFieldTypes(candidate, tag));
  user.FieldTypeID = 4;
  EXPECT_FALSE(tag.TagInfo->DataFitsFieldTypes(candidate, tag)) << "a field type the printer lacks";
}

TEST_F(TRFIDTagTest, AVariableMustFitTheRunOfBlocksBoundToIt) {
  TVar* v = AddVariable(5, 10);
  v->InputType = VarPrompted;
  TRFIDTag& tag = Tag();
  tag.SetTagType(201, false);  // blocks of 4 bytes
  struct Case {
    int freeAfter;
    int type;
    bool fits;
    const char* room;
  };
  // The variable is 10 characters long and its room is its own block plus the free ones after it.
  // One free block gives 2 * 4 = 8 characters, too few; three give 16. Type 128 packs two
  // characters into a byte, so one free block already gives 16, and none gives 4 * 2 = 8. DataLen
  // therefore reports characters, not bytes.
  const Case cases[] = {{1, 4, false, "DataLen=8"}, {3, 4, true, ""}, {1, 128, true, ""}, {0, 128, false, "DataLen=8"}};
  for (const Case& c : cases) {
    ExtKadroError().Clear();
    TRFIDTagData& f = tag.DataFields[0];
    // One block for the variable, the free ones, and one closing block with data: hence 2 +
    // freeAfter.
    f.Blocks.assign(static_cast<size_t>(2 + c.freeAfter), TRFIDBlockData());
    f.Blocks[0].VarID = 5;
    f.Blocks[0].nType = c.type;
    f.Blocks.back().Data = "end";  // the run stops before a block with data
    EXPECT_EQ(tag.CheckVariableLength(v, 5), c.fits) << c.freeAfter << " " << c.type;
    if (!c.fits) {
      long id = 0;
      TKadroContents text;
      ASSERT_EQ(ExtKadroError().GetEntryCount(), 2);
      ExtKadroError().GetEntry(0, id, text);
      EXPECT_EQ(id, 15048);
      EXPECT_EQ(text.Narrow(), c.room);
    }
  }
  v->InputType = VarPrinterClock;
  ExtKadroError().Clear();
  EXPECT_FALSE(tag.CheckVariableLength(v, 5)) << "the tag type takes no printer clocks";
}

TEST_F(TRFIDTagTest, ApplyPrinterDefaultsFillsOnlyWhatIsNotSetUnlessForced) {
  TRFIDTag& tag = Tag();
  tag.SetTagType(101, false);
  tag.PrinterSettings.NumberOfRetries = 8;
  // In these settings -1 means not set and is replaced, while other negative numbers are real
  // values: the type's own attenuation is -2.
  tag.PrinterSettings.MaxTagsToStop = -1;
  tag.PrinterSettings.PowerAttenuation = -1;
  tag.ApplyPrinterDefaults(false);
  EXPECT_EQ(tag.PrinterSettings.NumberOfRetries, 8);
  EXPECT_EQ(tag.PrinterSettings.MaxTagsToStop, 1);
  EXPECT_EQ(tag.PrinterSettings.PowerAttenuation, -2);
  tag.ApplyPrinterDefaults(true);
  EXPECT_EQ(tag.PrinterSettings.NumberOfRetries, 3);
}

TEST_F(TRFIDTagTest, TheSettingsRecordIsSentByteForByte) {
  TRFIDTag& tag = Tag();
  tag.SetTagType(201, false);
  tag.PrinterSettings.AntennaOffset = -3;
  tag.PrinterSettings.NumberOfRetries = 5;
  tag.PrinterSettings.RfidFlags = 0x80000401;
  tag.PrinterSettings.MaxTagsToStop = 2;
  tag.PrinterSettings.PowerAttenuation = 0x12345;  // cut to 16 bits
  // Drops whatever binding and choosing the type may have sent, so that exactly one settings
  // record is left to find.
  printer->driver.ClearRecords();
  EXPECT_GE(SendRFIDSettings(*label, &printer->driver), 0);
  const auto sent = printer->driver.RecordsOf(6136);
  ASSERT_EQ(sent.size(), 1u);
  // Little-endian fields: size 144 (0x90), tag type 201 (0xC9), offset -3 as FD FF, a zero word, 5
  // retries, the flags in four bytes, 2 tags, and 0x12345 cut to 0x2345. The remainder up to 144
  // bytes is zero.
  std::vector<uint8_t> expected = {0x90, 0x00, 0xC9, 0x00, 0xFD, 0xFF, 0x00, 0x00, 0x05, 0x00,
                                   0x01, 0x04, 0x00, 0x80, 0x02, 0x00, 0x45, 0x23};
  expected.resize(144, 0);
  EXPECT_EQ(sent[0]->Payload, expected);
}

TEST_F(TRFIDTagTest, UnboundObjectsFollowTheTagTypeAndTheUniqueIdFlag) {
  TRFIDTag& tag = Tag();
  tag.SetTagType(101, false);
  // The label owns the object; the returned pointer is just for changing and reading it here.
  TObject* o = label->AddObject(std::make_unique<TObject>(label.get(), 1u, 0, 0, 1000, 500), false);
  o->RfidRole = 450;
  o->RfidFieldType = 2;
  o->RfidStart = 60;
  o->RfidLength = 4;  // 64 bytes: fits the user memory
  tag.UpdateObjectsForPrinter(nullptr);
  EXPECT_EQ(o->RfidRole, 450);
  EXPECT_TRUE(label->RfidHasUniqueRF);
  // 60 + 4 ends exactly at the 64-byte limit, 60 + 5 = 65 passes it. The object then loses its tag
  // role and field type, the label's unique-id flag is worked out again, and message 5509 appears
  // once, for this second update alone.
  o->RfidLength = 5;
  tag.UpdateObjectsForPrinter(nullptr);
  EXPECT_EQ(o->RfidRole, 100);
  EXPECT_EQ(o->RfidFieldType, 0);
  EXPECT_FALSE(label->RfidHasUniqueRF);
  EXPECT_EQ(shown, std::vector<int>{5509});
}

}  // namespace

namespace {

TEST_F(TRFIDTagTest, TheTagPictureIsTheTypesOwnElseTheCommonOne) {
  const TRFIDTagInfo gen2(101, label.get());  // picture 1 ships with the program
  // Compares the file name alone, since the folder depends on where the program's data lies.
  EXPECT_EQ(std::filesystem::path(GetRFIDTagPictureFile(gen2)).filename(), "RFIDTagPicture1.png");
  const TRFIDTagInfo unknown(555, label.get());  // picture 0 does not
  EXPECT_EQ(std::filesystem::path(GetRFIDTagPictureFile(unknown)).filename(), "rfid-tag.png");
}

TEST_F(TRFIDTagTest, AVariableFillingATagBlockIsInUse) {
  TVar* v = AddVariable(6);
  EXPECT_FALSE(Tag().IsVariableUsed(v));
  // Choosing the type creates the single field that the next lines index. The final check asks
  // through the label, the way code without access to the tag would.
  Tag().SetTagType(201, false);
  Tag().DataFields[0].Blocks.resize(1);
  Tag().DataFields[0].Blocks[0].Var = v;
  EXPECT_TRUE(varlink::RFIDUses(label.get(), v));
}

}  // namespace
