/*
 * Checks that an RFID tag's setup survives the ways it leaves a label and comes back: binary label
 * streams, sectioned profile text, key and value lines, and the INI exchange file behind the RFID
 * dialog. The round-trip tests fill one label's tag, read it into a second label on the same
 * printer and compare both through TRFIDTagManager's texts. The dialog tests install a responder
 * in the user's place, which edits exchange values and answers OK or Cancel before ShowRFIDDialog
 * returns. They also follow what an accepted edit changes outside the tag, such as print options
 * and an object's read range.
 */
#include "wizards/RfidBindingEdit.h"
#include "tests/rfid/RFIDFixture.h"

#include "automation/AutomationServer.h"
#include "services/TIO.h"
#include "objects/TRectangle.h"
#include "services/TProfileIO.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/ole/TServedDispatch.h"
#include "platform/servers/RFIDDialogServer.h"
#include "services/TPrintOptions.h"
#include "rfid/TRFIDTagManager.h"
#include "services/TDeskTop.h"

#include <array>
#include <filesystem>
#include <sstream>

using namespace rfidtest;

namespace {

// Every slot of a label stream in memory, written and then read back.
struct MemoryStreams {
  // Handed to TIO by address, so this object must outlive any TIO attached to it.
  std::array<std::stringstream, TIO::kStreamCount> slots;
  void AttachOut(TIO& io) {
    for (int i = 0; i < TIO::kStreamCount; ++i) io.AttachOutStream(i, &slots[static_cast<size_t>(i)]);
  }
  // Call only after writing: each slot is rewound, and one with no bytes is left unattached, so
  // the reader meets a missing stream rather than an empty one.
  void AttachIn(TIO& io) {
    for (int i = 0; i < TIO::kStreamCount; ++i) {
      slots[static_cast<size_t>(i)].seekg(0);
      if (slots[static_cast<size_t>(i)].rdbuf()->in_avail() > 0) io.AttachInStream(i, &slots[static_cast<size_t>(i)]);
    }
  }
};

class TRFIDTagManagerTest : public RFIDTest {
 protected:
  void SetUp() override {
    RFIDTest::SetUp();
    printer = std::make_unique<ModelPrinter>(Model(kTwoTypes));
    Bind(*printer);
  }
  // A label on the same printer, with a variable of the same ID.
  std::unique_ptr<TLabel> Other() {
    auto other = std::make_unique<TLabel>(false);
    other->GetVisor().SetPrinter(&printer->printer);
    other->GetVisor().ReadDriverInfo(&printer->printer, &printer->driver, true);
    // Shares ID 7 with the first label's variable but is a separate object, so a test can tell
    // whether a read block is bound to the reader's own variable.
    auto* v = new TVar(other.get(), 7);
    other->GetVars()->Add(v);
    return other;
  }
  // A Gen2 tag: a locked EPC field of two blocks, user memory with a bound block and text that
  // holds a line break and an equals sign; a plug-in.
  void FillTag() {
    TVar* v = AddVariable(7);
    TRFIDTag& tag = Tag();
    tag.SetTagType(101, false);
    tag.PrinterSettings.AntennaOffset = 12;
    tag.PrinterSettings.NumberOfRetries = 4;
    // With the top bit set the flags turn negative in the settings text, where 0x80000000 reads
    // -2147483648; they must still come back as the same bits.
    tag.PrinterSettings.RfidFlags = 0x80000003;
    TRFIDTagData& epc = tag.DataFields[0];
    epc.IsEPC = true;
    epc.EPCHeader = 48;
    epc.EPCEncodingID = 1;
    epc.Blocks.resize(2);
    epc.Blocks[0] = {1, 4, "3", -1, nullptr, 1, 11, 3};
    epc.Blocks[1] = {2, 4, "0614141", -1, nullptr, 0, 12, 24};
    TRFIDTagData& user = tag.DataFields[1];
    user.IsReadStoreRequired = true;
    user.nBlockLockNumber = 2;
    user.bHasUnifiedBlocks = true;
    user.Blocks.resize(2);
    // Written raw, the second line would read as the IsEPC key of field 1, this very field.
    user.Blocks[0] = {1, 4, "line one\r\n1IsEPC=1", -1, nullptr, 0, 0, 0};
    // The 99 does not matter while a variable is bound: that variable's own ID, 7, is what gets
    // written.
    user.Blocks[1] = {2, 128, "ABC", 99, v, 0, 0, 0};
    tag.PluginData.PluginClassName = TKadroContents("Maker.Plugin");
    tag.PluginData.PluginSetupData = TKadroContents(std::u16string(u"setup \u00e9"));
  }
  void ExpectSameTag(TLabel& read) {
    TRFIDTag& a = Tag();
    TRFIDTag& b = read.GetRFIDTag();
    // Managers without a TIO are enough here, since the texts are built from the tag and the label
    // alone.
    TRFIDTagManager ma(&a, label.get(), nullptr), mb(&b, &read, nullptr);
    EXPECT_EQ(mb.SettingsText(), ma.SettingsText());
    EXPECT_EQ(mb.DataFieldsText(), ma.DataFieldsText());
    EXPECT_EQ(mb.TagInfoText(), ma.TagInfoText());
    EXPECT_EQ(mb.PluginText(), ma.PluginText());
    EXPECT_EQ(b.PluginData.PluginSetupData, a.PluginData.PluginSetupData);
    ASSERT_EQ(b.GetDataFieldCount(), 2);
    EXPECT_EQ(b.DataFields[1].Blocks[0].Data, "line one\r\n1IsEPC=1");
    EXPECT_EQ(b.DataFields[1].Blocks[1].Var, FindVarByID(*read.GetVars(), 7));
    // MatchTagById is set when the description is missing from the file, so false shows that it
    // arrived.
    EXPECT_FALSE(b.MatchTagById);
  }
  std::unique_ptr<ModelPrinter> printer;
};

TEST_F(TRFIDTagManagerTest, TheTagComesBackWholeFromTheBinaryForm) {
  FillTag();
  MemoryStreams streams;
  {
    TIO out;
    streams.AttachOut(out);
    EXPECT_TRUE(Tag().Save(out));
  }
  auto read = Other();
  TIO in;
  streams.AttachIn(in);
  EXPECT_TRUE(read->GetRFIDTag().Load(in));
  ExpectSameTag(*read);
}

TEST_F(TRFIDTagManagerTest, TheTagComesBackWholeFromTheProfileFormUnderItsSectionNames) {
  FillTag();
  const std::string path = InHome("label.txt");
  {
    TProfileIO out(path, TProfileIO::Fresh{});
    out.SetSection("GENERAL", "label");
    Tag().Save(out);
    // The file is read back right below, so the text has to be on disk by then.
    out.Flush();
  }
  const std::string text = ReadFile(path);
  for (const char* section : {"[RFIDDATA]", "[RFIDTAGINFO]", "[RFIDTAG]"})
    EXPECT_NE(text.find(section), std::string::npos) << section;
  auto read = Other();
  TProfileIO in(path);
  in.SetSection("GENERAL", "label");
  read->GetRFIDTag().Load(in);
  ExpectSameTag(*read);
}

TEST_F(TRFIDTagManagerTest, AnOldFileWithoutTextsKeepsTheFirstFieldAndAMissingDescriptionMatchesById) {
  FillTag();
  MemoryStreams streams;
  {
    TIO out;
    streams.AttachOut(out);
    TRFIDTagManager m(&Tag(), label.get(), &out);
    m.WriteRfidData(out);  // no description, no texts: a file of an old version
  }
  auto read = Other();
  TIO in;
  streams.AttachIn(in);
  read->GetRFIDTag().Load(in);
  const TRFIDTag& b = read->GetRFIDTag();
  EXPECT_EQ(b.GetTagType(), 101);
  // The printer settings and the first field come from the one part written above, while the
  // second field is what type 101 lays out by itself.
  ASSERT_EQ(b.GetDataFieldCount(), 2) << "the type was known: its fields, the first filled";
  EXPECT_EQ(b.DataFields[0].Blocks.size(), 2u);
  EXPECT_EQ(b.DataFields[0].Blocks[1].Data, "0614141");
  EXPECT_EQ(b.DataFields[0].Blocks[0].nFieldLength, 3);
  EXPECT_EQ(b.PrinterSettings.NumberOfRetries, 4);
  EXPECT_EQ(b.PrinterSettings.RfidFlags, 0x80000003u);
  EXPECT_TRUE(b.MatchTagById);
  EXPECT_EQ(b.TagInfo->TagPictureID(), 1) << "kept from the type by a failed read";
}

TEST_F(TRFIDTagManagerTest, TheStoredLockTableSizeDecidesWhichItemsAreRead) {
  Tag().SetTagType(101, false);
  // The description as stored, without its lock table: a tagged int and eight tagged shorts.
  std::string head;
  {
    MemoryStreams streams;
    TIO out;
    streams.AttachOut(out);
    TRFIDTagManager(&Tag(), label.get(), &out).WriteTagInfo(out);
    head = streams.slots[28].str();
    ASSERT_GT(head.size(), 29u);
    // The last 29 bytes are the table: 5 for the tagged int, a tag byte and four of value, and 3
    // for each of the eight tagged shorts, so 5 + 24. What remains is a head to which each case
    // adds a table of its own size.
    head.resize(head.size() - 29);
  }
  // An empty table clears all eight items, a short one overwrites just the items it has, and of a
  // longer one the first eight are taken.
  struct Case {
    std::vector<short> stored;
    std::array<uint16_t, 8> expected;
  };
  const Case cases[] = {
      {{}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {{1, 2, 3}, {1, 2, 3, 7, 7, 7, 7, 7}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    MemoryStreams streams;
    streams.slots[28] << head;
    {
      TIO out;
      out.AttachOutStream(28, &streams.slots[28]);
      // Lands behind the head already in the slot, so the reader meets one continuous description:
      // the count first, then the items.
      out.WriteSubStream(28, [&] {
        out.WriteInt(static_cast<int>(c.stored.size()));
        for (short v : c.stored) out.WriteShort(v);
      });
    }
    // Filled with 7 beforehand, so that items cleared, kept and read can be told apart.
    for (int i = 0; i < 8; ++i) Tag().TagInfo->SetLockItem(i, 7);
    Tag().MatchTagById = false;
    TIO in;
    streams.AttachIn(in);
    EXPECT_TRUE(TRFIDTagManager(&Tag(), label.get(), &in).ReadTagInfo(in)) << c.stored.size();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Tag().TagInfo->LockItem(i), c.expected[static_cast<size_t>(i)]) << c.stored.size() << " item " << i;
    EXPECT_EQ(Tag().TagInfo->TagName(), "UHF Gen2");
    EXPECT_FALSE(Tag().MatchTagById);
  }
}

TEST_F(TRFIDTagManagerTest, TextsAreTheHandWrittenKeyValueLines) {
  TVar* v = AddVariable(7);
  TRFIDTag& tag = Tag();
  tag.SetTagType(201, false);
  tag.PrinterSettings.RfidFlags = 0x80000000;
  TRFIDTagData& f = tag.DataFields[0];
  f.Blocks.resize(1);
  // The text shows the bound variable's ID, 7, and not the 55 held here. The line break is written
  // as escape text, which keeps the value on one line.
  f.Blocks[0] = {3, 128, "A\r\nB", 55, v, 1, 2, 3};
  TRFIDTagManager m(&tag, label.get(), nullptr);
  EXPECT_EQ(m.SettingsText(),
            "AntennaOffset=0\r\nNumberOfRetries=1\r\nRfidFlags=-2147483648\r\nMaxTagsToStop=0\r\nPowerAttenuation=0\r\n");
  // Keys start with the field index, and those of a block add Block and its index: 0Block0nNum is
  // the number of block 0 in field 0.
  EXPECT_EQ(m.DataFieldsText(),
            "NumOfDataFields=1\r\n0NumberOfBlocks=1\r\n"
            "0Block0nNum=3\r\n0Block0nType=128\r\n0Block0Data=A<CR><LF>B\r\n0Block0VarID=7\r\n"
            "0Block0bBlockLocked=1\r\n0Block0nFieldNameID=2\r\n0Block0nFieldLength=3\r\n"
            "0IsEPC=0\r\n0EPCHeader=0\r\n0EPCEncodingID=0\r\n0FieldTypeID=0\r\n0IsReadStoreRequired=0\r\n"
            "0ReadStoreDataFormat=128\r\n0OldFieldTypeFlags=0\r\n0OldReadStoreDataFormat1=128\r\n"
            "0OldReadStoreDataFormat2=128\r\n0nBlockStart=0\r\n0nBlockLockStart=0\r\n0nBlockLockNumber=0\r\n"
            "0bHasUnifiedBlocks=0\r\n");
  EXPECT_EQ(m.TagInfoText(),
            "TagID=201\r\nTagSize=166\r\nEnumNumber=1\r\nFlags=2196\r\nBlockFlags=0\r\nNumberOfBlocks=28\r\n"
            "NumberOfReservedBlocks=0\r\nBlockSize=4\r\nIsAntennaAvailable=0\r\nTagName=HF ISO 15693\r\n"
            "ReservedBlocksStartingPosition=0\r\nMaxRetryNumber=0\r\nSetupFlags=0\r\nSetupFlagsDefValues=0\r\n"
            "MaxTagsToStop=0\r\nDefTagsToStop=0\r\nVersion=0\r\nDefRetryNumber=0\r\nRFIDElementFormatFlags=0\r\n"
            "DefRFIDElementFormatFlag=0\r\nDefBlockFlags=0\r\nCustomEpcTypeTable1=0\r\nCustomEpcTypeTable2=0\r\n"
            "TagPictureID=0\r\nSupportedDataFields=0\r\nReadStoreFlags=28\r\nUniqueIDValue=00000000\r\n"
            "BlockLockSize=8\r\nBlockLockTableItem0=0\r\nBlockLockTableItem1=0\r\nBlockLockTableItem2=0\r\n"
            "BlockLockTableItem3=0\r\nBlockLockTableItem4=0\r\nBlockLockTableItem5=0\r\nBlockLockTableItem6=0\r\n"
            "BlockLockTableItem7=0\r\n");
  // Without a tag type the description shrinks to its ID line.
  tag.Reset();
  EXPECT_EQ(m.TagInfoText(), "TagID=-1\r\n");
  EXPECT_EQ(m.PluginText(), "PluginClassName=\r\n");
}

TEST_F(TRFIDTagManagerTest, ParsedTextsGiveTheDefaultsForMissingKeysAndKeepDataWhole) {
  TRFIDTag& tag = Tag();
  TRFIDTagManager m(&tag, label.get(), nullptr);
  tag.PrinterSettings.NumberOfRetries = 6;
  // Missing keys do not keep the old values: the 6 set above gives way to -1.
  m.ParseSettingsText("AntennaOffset=5\r\n");
  EXPECT_EQ(tag.PrinterSettings.AntennaOffset, 5);
  EXPECT_EQ(tag.PrinterSettings.NumberOfRetries, -1);
  EXPECT_EQ(tag.PrinterSettings.MaxTagsToStop, -1);

  // The name of 40 characters is cut to 31, and the stated size of 3 leaves out the 9 given for
  // item 3.
  m.ParseTagInfoText("TagID=201\r\nTagName=" + std::string(40, 'n') + "\r\nBlockLockSize=3\r\nBlockLockTableItem0=1\r\n"
                     "BlockLockTableItem1=2\r\nBlockLockTableItem2=3\r\nBlockLockTableItem3=9\r\n");
  EXPECT_EQ(tag.TagInfo->TagName(), std::string(31, 'n'));
  EXPECT_EQ(tag.TagInfo->LockItem(2), 3);
  EXPECT_EQ(tag.TagInfo->LockItem(3), 0) << "items past the size keep their value";
  EXPECT_EQ(tag.TagInfo->BlockSize(), 0) << "a missing number is 0";

  // A value holding a line break and key text comes back whole and sets no key of its own.
  tag.DataFields.assign(2, TRFIDTagData());
  tag.DataFields[1].Blocks.resize(1);
  // The text imitates two keys, IsEPC of this field and the block number of a field 11; after the
  // round trip neither may have acted as a key.
  tag.DataFields[1].Blocks[0].Data = "x\r\n1IsEPC=1\r\n11Block0nNum=4";
  tag.DataFields[1].Blocks[0].nType = 4;
  const std::string text = m.DataFieldsText();
  m.ParseDataFieldsText(text);
  ASSERT_EQ(tag.GetDataFieldCount(), 2);
  EXPECT_EQ(tag.DataFields[1].Blocks[0].Data, "x\r\n1IsEPC=1\r\n11Block0nNum=4");
  EXPECT_FALSE(tag.DataFields[1].IsEPC);
  EXPECT_EQ(tag.DataFields[0].ReadStoreDataFormat, 128);

  // No fields in the text: one field read before stays when it holds blocks, two go.
  m.ParseDataFieldsText("NumOfDataFields=0\r\n");
  EXPECT_EQ(tag.GetDataFieldCount(), 0);
  tag.DataFields.resize(1);
  tag.DataFields[0].Blocks.resize(1);
  m.ParseDataFieldsText("");
  EXPECT_EQ(tag.GetDataFieldCount(), 1);
  m.ParseDataFieldsText("NumOfDataFields=100000\r\n");
  // The refused count acts like a missing one, so the single field with a block stays, as it did
  // for the empty text.
  EXPECT_EQ(tag.GetDataFieldCount(), 1) << "a count past its room gives the default";
}

// --- the exchange file and the dialog -------------------------------------------------------------

class ExchangeTest : public RFIDTest {
 protected:
  void SetUp() override {
    RFIDTest::SetUp();
    printer = std::make_unique<ModelPrinter>(Model(
        "[TagType]\nTagID = 7\nFlags = 0x10\nNumberOfBlocks = 4\nBlockSize = 4\nTagName = Small\n"
        "ReadStoreFlags = 1\nBlockLockTableItem1 = 3\n"
        "[TagSubtype]\nnBlocks = 2\nnBlockSize = 2\nFieldTypeID = 1\nFieldName = EPC\n"));
    Bind(*printer);
    app = std::make_unique<TApplication>("rfid");
  }
  void TearDown() override {
    // Responders may capture locals of the finished test by reference, so none may stay installed.
    SetDialogResponder(nullptr);
    app.reset();
    RFIDTest::TearDown();
  }
  std::unique_ptr<ModelPrinter> printer;
  std::unique_ptr<TApplication> app;
};

TEST_F(ExchangeTest, TheExchangeFileIsTheHandWrittenIni) {
  AddVariable(3);
  TRFIDTag& tag = Tag();
  tag.SetTagType(7, false);
  tag.DataFields[0].Blocks.resize(2);
  // Both blocks carry the number 9 here, but the exchange file numbers them by position, 1 and 2.
  // With no variable bound, VarID is written as it stands.
  tag.DataFields[0].Blocks[0] = {9, 4, "a\r\nb", 3, nullptr, 1, 0, 0};
  tag.DataFields[0].Blocks[1] = {9, 128, "0A0B", -1, nullptr, 0, 0, 0};
  label->RfidUseTag = true;
  TRFIDTagManager m(&tag, label.get(), nullptr);
  // Sections run from the general values and the printer's tag types to the tag's data, its fields
  // and their blocks, then the field types and the plug-in. The lock table is one value with a
  // comma after each item, so BlockLockTableItem1 = 3 gives 0, 3 and six more zeros.
  EXPECT_EQ(m.ExchangeIniText(),
            "[GENERAL]\r\nnRFIDs=1\r\nmaxAntennaOffset=6000\r\nbUseRFTagInLabel=1\r\nIsSynchPrintSupported=0\r\n"
            "bRFFromDialog=0\r\nbHasUniqueRF=0\r\nnRFIDFieldTypes=1\r\nbHasUniqueObjects=0\r\nbHasDataReadObjects=0\r\n"
            "[kdmRFID0]\r\nnNum=0\r\nnID=7\r\nnFlags=16\r\nnBlockFlags=0\r\nnBlocks=4\r\nnReservedBlocks=0\r\n"
            "nReservedBlocksStartPos=0\r\nnBlockSize=4\r\nbUseAntenna=0\r\nszName=Small\r\nnMaxRetries=0\r\n"
            "nSetupFlags=0\r\nnSetupFlagsDefValues=0\r\nnMaxTagsToStop=0\r\nnVersion=0\r\nnDefTagsToStop=0\r\n"
            "nDefRetryNumber=0\r\nnDefBlockFlags=0\r\nnCustomEpcTypeTable1=0\r\nnCustomEpcTypeTable2=0\r\n"
            "TagPictureID=0\r\nSupportedDataFields=0\r\nReadStoreFlags=1\r\nnDefPowerAttenuation=0\r\n"
            "nBlockLockTable=0,3,0,0,0,0,0,0,\r\n"
            "[RFIDData]\r\nnID=7\r\nnAntenna=0\r\nnRetries=1\r\nRfidFlags=0\r\nnTagsToStop=0\r\nnPowerAttenuation=0\r\n"
            "NumOfDataFields=1\r\n"
            "[RFIDDataField0]\r\nnBlocks=2\r\nbIsEPC=0\r\nEPCHeader=0\r\nEPCEncodingID=0\r\nFieldTypeID=0\r\n"
            "IsReadStoreRequired=0\r\nReadStoreDataFormat=128\r\nOldFieldTypeFlags=0\r\nOldReadStoreDataFormat1=128\r\n"
            "OldReadStoreDataFormat2=128\r\nnBlockStart=0\r\nnBlockLockStart=0\r\nnBlockLockNumber=0\r\n"
            "bHasUnifiedBlocks=0\r\n"
            "[0RFIDBlockData0]\r\nnNum=1\r\nnType=4\r\nData=a<CR><LF>b\r\nVarID=3\r\nbBlockLocked=1\r\n"
            "nFieldNameID=0\r\nnFieldLength=0\r\n"
            "[0RFIDBlockData1]\r\nnNum=2\r\nnType=128\r\nData=0A0B\r\nVarID=-1\r\nbBlockLocked=0\r\n"
            "nFieldNameID=0\r\nnFieldLength=0\r\n"
            "[kdmRfidFieldType0]\r\nnSize=314\r\nnVersion=0\r\nnNum=0\r\nnBlocks=2\r\nnBlockSize=2\r\nFieldTypeID=1\r\n"
            "FieldName=EPC\r\nReafFieldDataType=0\r\nReadDefFieldDataType=0\r\nWriteFieldDataType=0\r\n"
            "WriteDefFieldDataType=0\r\nReadSupport=0\r\nOptionsFlags=0\r\nReadStoreFieldDataType=0\r\n"
            "ReadStoreDefFieldDataType=0\r\n"
            "[RFIDPlugin]\r\nPluginClassName=\r\nPluginSetupData=\r\n");
}

TEST_F(ExchangeTest, AnEditInTheDialogComesBackAndTheFileIsGone) {
  TVar* v = AddVariable(3);
  TRFIDTag& tag = Tag();
  tag.SetTagType(7, false);
  tag.DataFields[0].Blocks.resize(1);
  tag.DataFields[0].Blocks[0].Data = "old";
  std::string file;
  // Plays the user: it runs inside ShowRFIDDialog, sees what the exchange file brought and changes
  // values by section and key.
  SetDialogResponder([&](TWindow& w) {
    auto& d = dynamic_cast<kadro::platform::TRFIDDialogWindow&>(w);
    EXPECT_EQ(d.GetMode(), 0);
    EXPECT_EQ(d.Value("0RFIDBlockData0", "Data"), "old");
    d.SetValue("RFIDData", "nAntenna", "25");
    // 24 characters survive the cut: 3 of the first word, 8 for the two escapes and 13 more, up to
    // the blank after "far". Decoding then shrinks the escapes to two characters. With the steps
    // swapped, more of the text would get through.
    d.SetValue("0RFIDBlockData0", "Data", "new<CR><LF>text and far too long");
    // Only the ID is edited; reading back has to look the variable up, so that the block points at
    // v.
    d.SetValue("0RFIDBlockData0", "VarID", "3");
    d.SetValue("RFIDPlugin", "PluginSetupData", "ab<TAB>cdef");
    // A size of 5 leaves 4 characters, which splits the escape; the half that remains stays as
    // plain text.
    d.SetValue("RFIDPlugin", "PluginSetupDataSize", "5");
    return IDOK;
  });
  EXPECT_TRUE(tag.ShowRFIDDialog(0, nullptr, nullptr));
  EXPECT_EQ(tag.PrinterSettings.AntennaOffset, 25);
  ASSERT_EQ(tag.GetDataFieldCount(), 1);
  // A block of 4 bytes takes at most 24 characters of escaped text, decoded after the cut.
  EXPECT_EQ(tag.DataFields[0].Blocks[0].Data, "new\r\ntext and far ");
  EXPECT_EQ(tag.DataFields[0].Blocks[0].Var, v);
  EXPECT_EQ(tag.PluginData.PluginSetupData.Narrow(), "ab<T") << "at most size - 1 characters";
  // The exchange file's name starts with rfiddata, and none may be left in the folder once the
  // dialog has closed.
  for (const auto& e : std::filesystem::directory_iterator(InHome("tmp")))
    EXPECT_EQ(e.path().filename().string().rfind("rfiddata", 0), std::string::npos) << e.path();

  // On Cancel the call returns false and the tag keeps the 25 accepted before.
  SetDialogResponder([](TWindow&) { return IDCANCEL; });
  EXPECT_FALSE(tag.ShowRFIDDialog(0, nullptr, nullptr));
  EXPECT_EQ(tag.PrinterSettings.AntennaOffset, 25);
}

// The print options the label kept from its last print switch sending on when the dialog puts the
// tag to use, and are left alone when the tag was in use already (the user may have switched
// sending off for it) or stays unused.
TEST_F(ExchangeTest, PuttingTheTagToUseSwitchesSendingOnInTheKeptPrintOptions) {
  TRFIDTag& tag = Tag();
  tag.SetTagType(7, false);
  // Whether the tag was in use before, whether the dialog leaves it in use, and whether sending is
  // on afterwards. Only the step from unused to used switches sending on.
  const struct {
    bool before, after, sendingAfter;
  } cases[] = {{false, true, true}, {true, true, false}, {false, false, false}, {true, false, false}};
  for (const auto& c : cases) {
    label->RfidUseTag = c.before;
    label->LastPrintOptions = std::make_unique<TPrintOptions>();
    // The kept options start with sending off, so finding it on afterwards can only be the
    // dialog's doing.
    label->LastPrintOptions->CanSendRFIDDataToPrinter = false;
    SetDialogResponder([&](TWindow& w) {
      dynamic_cast<kadro::platform::TRFIDDialogWindow&>(w).SetValue("GENERAL", "bUseRFTagInLabel", c.after ? "1" : "0");
      return IDOK;
    });
    EXPECT_TRUE(tag.ShowRFIDDialog(0, nullptr, nullptr));
    EXPECT_EQ(label->RfidUseTag, c.after);
    EXPECT_EQ(label->LastPrintOptions->CanSendRFIDDataToPrinter, c.sendingAfter) << c.before << c.after;
  }
  // A label that has not printed yet keeps no options: nothing to switch.
  label->RfidUseTag = false;
  label->LastPrintOptions.reset();
  SetDialogResponder([](TWindow& w) {
    dynamic_cast<kadro::platform::TRFIDDialogWindow&>(w).SetValue("GENERAL", "bUseRFTagInLabel", "1");
    return IDOK;
  });
  EXPECT_TRUE(tag.ShowRFIDDialog(0, nullptr, nullptr));
  EXPECT_TRUE(label->RfidUseTag);
  EXPECT_EQ(label->LastPrintOptions, nullptr);
}

// The dialog lists the label's variables through the label's automation object, called
// in-process; without the automation classes it is handed none and lists nothing.
TEST_F(ExchangeTest, TheDialogListsTheLabelsVariablesThroughItsAutomationObject) {
  TRFIDTag& tag = Tag();
  tag.SetTagType(7, false);
  AddVariable(3)->LongName = "Batch";
  AddVariable(4)->LongName = "Серия";
  // The placeholder goes away only when the responder runs, so an empty list afterwards is the
  // dialog's answer and not a call that never came.
  std::vector<std::string> listed{"not called"};
  SetDialogResponder([&](TWindow& w) {
    listed = dynamic_cast<kadro::platform::TRFIDDialogWindow&>(w).Variables();
    return IDCANCEL;
  });
  EXPECT_FALSE(tag.ShowRFIDDialog(0, nullptr, nullptr));
  EXPECT_TRUE(listed.empty());

  // From here on the label can hand out an automation object; destroying the classes below takes
  // it away again.
  MakeAutomationClasses();
  EXPECT_FALSE(tag.ShowRFIDDialog(0, nullptr, nullptr));
  // In list order: the variable added last first.
  EXPECT_EQ(listed, (std::vector<std::string>{"Серия", "Batch"}));
  DestroyAutomationClasses();
  EXPECT_EQ(label->GetAutomationObject(), nullptr);
}

// The in-process face holds its object weakly: once the label is gone a call answers "not ok"
// with the disconnected code instead of reaching freed memory.
TEST_F(ExchangeTest, TheLabelsInProcessFaceOutlivesTheLabelSafely) {
  MakeAutomationClasses();
  AddVariable(3)->LongName = "Batch";
  // Shared ownership keeps the face itself alive past the label; what it loses is the object
  // behind it.
  const std::shared_ptr<TAutoDispatch> face = label->GetAutomationObject();
  ASSERT_NE(face, nullptr);
  std::vector<TAutoVal> none;
  bool ok = false;
  // A member is reached in two steps, from name to ID and from ID to call. The last argument
  // reports whether the call went through, which an empty value alone would not tell.
  const std::shared_ptr<TAutoDispatch> vars =
      face->Invoke(face->GetIdOfName("variables"), TDispatchKind::PropertyGet, none, ok).AsDispatch();
  ASSERT_TRUE(ok);
  ASSERT_NE(vars, nullptr);
  EXPECT_EQ(vars->Invoke(vars->GetIdOfName("Count"), TDispatchKind::PropertyGet, none, ok).AsLong(), 1);
  EXPECT_EQ(face->Invoke(face->GetIdOfName("NoSuchMember"), TDispatchKind::Method, none, ok), TAutoVal());
  EXPECT_FALSE(ok);
  // Dropped in the middle of the test; TearDown resets the empty pointer once more, which does
  // nothing.
  label.reset();
  face->Invoke(1, TDispatchKind::PropertyGet, none, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(dynamic_cast<TServedDispatch&>(*face).LastResult(), RPC_E_DISCONNECTED);
  DestroyAutomationClasses();
}

TEST_F(ExchangeTest, TheObjectDialogReturnsOnlyTheRange) {
  TRFIDTag& tag = Tag();
  tag.SetTagType(7, false);
  DetailedReadRecord record{2, 4, 1, 1};
  SetDialogResponder([&](TWindow& w) {
    auto& d = dynamic_cast<kadro::platform::TRFIDDialogWindow&>(w);
    EXPECT_EQ(d.GetMode(), 2);
    EXPECT_EQ(d.Value("DetailedRead", "RFLengthInBytes"), "4");
    d.SetValue("DetailedRead", "RFStartingByte", "6");
    d.SetValue("DetailedRead", "RFLengthInBytes", "8");
    // This edit and the next must have no effect: in mode 2 just the start and the length come
    // back changed.
    d.SetValue("DetailedRead", "FieldTypeID", "2");
    d.SetValue("RFIDData", "nAntenna", "99");
    return IDOK;
  });
  EXPECT_TRUE(tag.ShowRFIDDialog(2, &record, nullptr));
  EXPECT_EQ(record.StartingByte, 6);
  EXPECT_EQ(record.LengthInBytes, 8);
  EXPECT_EQ(record.ReadSelectionType, 1);
  EXPECT_EQ(record.FieldTypeID, 1) << "the field type is not taken back";
  EXPECT_EQ(tag.PrinterSettings.AntennaOffset, 0) << "the other sections are not read back";
}

// An object's read binding goes through the same dialog: accepted, the object takes its range back
// and the label is changed; cancelled, nothing moves.
TEST_F(ExchangeTest, AnObjectsBindingIsEditedInTheObjectDialog) {
  Tag().SetTagType(7, false);
  TRectangle object(label.get(), 5);
  object.RfidStart = 2;
  object.RfidLength = 4;
  object.RfidExtra = 1;
  object.RfidFieldType = 3;
  SetDialogResponder([&](TWindow& w) {
    auto& d = dynamic_cast<kadro::platform::TRFIDDialogWindow&>(w);
    EXPECT_EQ(d.Value("DetailedRead", "RFStartingByte"), "2");
    EXPECT_EQ(d.Value("DetailedRead", "FieldTypeID"), "3");
    d.SetValue("DetailedRead", "RFStartingByte", "6");
    d.SetValue("DetailedRead", "RFLengthInBytes", "8");
    return IDOK;
  });
  // Cleared right before the call, since the lines above may already have marked the label as
  // changed.
  label->DocumentModified = false;
  EXPECT_TRUE(EditRfidBinding(object, nullptr));
  EXPECT_EQ(object.RfidStart, 6);
  EXPECT_EQ(object.RfidLength, 8);
  EXPECT_EQ(object.RfidExtra, 1);
  EXPECT_EQ(object.RfidFieldType, 3);
  EXPECT_TRUE(label->DocumentModified);

  SetDialogResponder([](TWindow&) { return IDCANCEL; });
  label->DocumentModified = false;
  EXPECT_FALSE(EditRfidBinding(object, nullptr));
  EXPECT_EQ(object.RfidStart, 6);
  EXPECT_FALSE(label->DocumentModified);
}

}  // namespace

namespace {

// A label that starts storing what its tag reads turns synchronized printing on and, when the
// read log is off, offers to switch it on.
TEST_F(RFIDTest, ReadAndStoreDataTurnsOnSynchronizedPrintingAndOffersTheReadLog) {
  ModelPrinter p(Model("[Synch]\nSynchPrint = 1\n"
                       "[TagType]\nTagID = 7\nFlags = 0x10\nNumberOfBlocks = 4\nBlockSize = 4\nTagName = Small\n"
                       "ReadStoreFlags = 1\n"));
  Bind(p);
  TApplication app("rfid");
  DeskTop.SystemDir = InHome("system");
  // The log starts switched off in this file; accepting the offer has to change its MSAccessMode
  // line.
  const std::string config = WriteFile(DeskTop.SystemDir + "/ARMConfig.cfg", "[Log]\r\nMSAccessMode=0\r\n");
  Tag().SetTagType(7, false);
  SetDialogResponder([](TWindow& w) {
    dynamic_cast<kadro::platform::TRFIDDialogWindow&>(w).SetValue("RFIDDataField0", "IsReadStoreRequired", "1");
    return IDOK;
  });
  // 7 declines the offer and 4 accepts it. Declining comes first because accepting leaves the read
  // log on, and the offer is made while it is off.
  for (const int reply : {7, 4}) {
    answer = reply;
    shown.clear();
    // Switched off again for each pass, as the pass before has turned it on.
    label->SynchronizedPrinting = false;
    ASSERT_TRUE(Tag().ShowRFIDDialog(3, nullptr, nullptr));
    EXPECT_TRUE(Tag().HasEnabledData());
    EXPECT_TRUE(label->SynchronizedPrinting);
    EXPECT_EQ(shown, std::vector<int>{6530});
    EXPECT_EQ(DeskTop.DetailedPrintingControl, reply == 4);
  }
  // Read after the accepting pass: MSAccessMode has gone from 0 to 1, and DetailedPrintingControl
  // is a key the file did not have at the start.
  const std::string text = ReadFile(config);
  EXPECT_NE(text.find("MSAccessMode=1"), std::string::npos) << text;
  EXPECT_NE(text.find("DetailedPrintingControl=1"), std::string::npos) << text;
  // This test runs on the plain fixture, whose TearDown does not remove the responder, and DeskTop
  // outlives the test, so both are put back by hand.
  SetDialogResponder(nullptr);
  DeskTop = TDeskTop();
}

}  // namespace
