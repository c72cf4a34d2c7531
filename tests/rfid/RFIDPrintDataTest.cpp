/*
 * Checks, mostly byte by byte, what a label's RFID tag sends to its label printer driver. The
 * tests pick a tag type, fill the tag's data fields by hand and run some of the prepare, check,
 * settings and send steps. The driver keeps each payload under a code: 6136 for settings, 6126 for
 * data and 6140 for the layout of an encoded field. Records are cleared once the label is bound,
 * so counts cover only what a test sent.
 */
#include "tests/rfid/RFIDFixture.h"

#include "rfid/RFIDPrintData.h"
#include "services/TIRFIDDialogProxy.h"

using namespace rfidtest;

namespace {

// Builds an expected payload: each int gives its low byte, zeros fill the head up to size if it is
// shorter, and data follows.
std::vector<uint8_t> Bytes(const std::vector<int>& head, const std::string& data = "", size_t size = 0) {
  std::vector<uint8_t> b;
  for (int v : head) b.push_back(static_cast<uint8_t>(v));
  if (size > b.size()) b.resize(size, 0);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

class RFIDPrintDataTest : public RFIDTest {
 protected:
  void SetUp() override {
    RFIDTest::SetUp();
    // An HF type sent in the short form (version 0), one in the long form (version 2) with a
    // user-memory field type, and the Gen2 type with EPC and user memory.
    printer = std::make_unique<ModelPrinter>(Model(
        std::string(kTwoTypes) +
        "[TagType]\nTagID = 301\nTagName = Long form\nVersion = 2\nSupportedDataFields = 2\n"));
    Bind(*printer);
    printer->driver.ClearRecords();
  }
  std::vector<std::vector<uint8_t>> Sent(int16_t code) const {
    std::vector<std::vector<uint8_t>> out;
    for (const auto* r : printer->driver.RecordsOf(code)) out.push_back(r->Payload);
    return out;
  }
  // Bind hands the label the address of this printer, so it must outlive the label; TearDown drops
  // the label before the fixture's members go.
  std::unique_ptr<ModelPrinter> printer;
};

TEST_F(RFIDPrintDataTest, ShortRecordsSplitTextIntoPartsAndPadOddHexadecimal) {
  TRFIDTag& tag = Tag();
  tag.SetTagType(201, false);  // blocks of 4 bytes
  tag.PrinterSettings.AntennaOffset = 2;
  tag.PrinterSettings.NumberOfRetries = 3;
  tag.PrinterSettings.RfidFlags = 0x10;
  TRFIDTagData& f = tag.DataFields[0];
  f.Blocks.resize(2);
  // Ten characters in blocks of 4 split as 4, 4 and 2, and all three parts keep block number 5.
  f.Blocks[0] = {5, 4, "ABCDEFGHIJ", -1, nullptr, 0, 0, 0};
  f.Blocks[1] = {6, 128, "ABC", -1, nullptr, 0, 0, 0};
  ASSERT_TRUE(SendRFIDData(*label, &printer->driver, false));
  const auto sent = Sent(6126);
  ASSERT_EQ(sent.size(), 4u);
  // Numbers go low byte first. The leading 21 is this 20-byte head plus one and does not grow with
  // the data; 0xC9 is tag type 201. Part numbers run on across blocks, so the second block's only
  // part is 4.
  auto head = [](int part, int format, int value, int length) {
    return std::vector<int>{21, 0, 0xC9, 0, format, 0, part, 0, length, 0, 2, 0, value, 0, 3, 0, 0x10, 0, 0, 0};
  };
  EXPECT_EQ(sent[0], Bytes(head(1, 4, 5, 4), "ABCD"));
  EXPECT_EQ(sent[1], Bytes(head(2, 4, 5, 4), "EFGH"));
  EXPECT_EQ(sent[2], Bytes(head(3, 4, 5, 2), "IJ"));
  EXPECT_EQ(sent[3], Bytes(head(4, 128, 6, 2), "\xAB\x0C")) << "ABC goes as AB 0C";
  EXPECT_EQ(printer->driver.Encodings().size(), 4u);
}

TEST_F(RFIDPrintDataTest, LongRecordsCarryTheFieldAndAnExportSendsTheVariableId) {
  TVar* v = AddVariable(42);
  v->Value = TKadroContents("12345678");
  TRFIDTag& tag = Tag();
  tag.SetTagType(301, false);  // long form; the user-memory field type, blocks of 2
  TRFIDTagData& f = tag.DataFields[0];
  f.nBlockLockStart = 7;
  f.nBlockLockNumber = -1;
  f.Blocks.resize(1);
  f.Blocks[0] = {1, 4, "", 42, v, 0, 0, 0};
  ASSERT_TRUE(SendRFIDData(*label, &printer->driver, true));
  const auto sent = Sent(6126);
  ASSERT_EQ(sent.size(), 1u);
  // The long head fills 152 bytes, and its leading 153 is again that size plus one. 0x2D, 1 is tag
  // type 301, and the lock count of -1 goes as FF FF.
  EXPECT_EQ(sent[0], Bytes({153, 0, 0x2D, 1, 4, 0, 1, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0,
                            2, 0, 0, 0, 7, 0, 0xFF, 0xFF},
                           "42", 152))
      << "one part, the ID as text, flag 0x100";
}

TEST_F(RFIDPrintDataTest, AnEncodedFieldGoesAsOneRecordAndItsLayout) {
  TRFIDTag& tag = Tag();
  tag.SetTagType(101, false);  // version 1: short form
  TRFIDTagData& epc = tag.DataFields[0];
  epc.IsEPC = true;
  epc.Blocks.resize(2);
  epc.Blocks[0] = {1, 4, "3", -1, nullptr, 0, 11, 3};
  epc.Blocks[1] = {2, 4, "0614141", -1, nullptr, 0, 12, 24};
  epc.EPCBlock = {1, 128, "3074257BF7194E4000001A85", -1, nullptr, 0, 0, 0};
  tag.PrinterSettings.RfidFlags = 0;
  ASSERT_TRUE(SendRFIDData(*label, &printer->driver, false));
  const auto data = Sent(6126);
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0], Bytes({21, 0, 101, 0, 128, 0, 1, 0, 12, 0, 0, 0, 1, 0, 3, 0, 8, 0, 0, 0,
                            0x30, 0x74, 0x25, 0x7B, 0xF7, 0x19, 0x4E, 0x40, 0x00, 0x00, 0x1A, 0x85}));
  const auto layout = Sent(6140);
  ASSERT_EQ(layout.size(), 1u);
  std::vector<uint8_t> expected(308, 0);
  // The non-zero bytes by offset. 0x135 is 309, the 308-byte head plus one. From offset 8 each
  // block takes six bytes: name ID, length and where its text starts. The second text starts at 1
  // because the first, "3", is one character long.
  for (auto [at, v] : std::initializer_list<std::pair<size_t, int>>{
           {0, 0x35}, {1, 1}, {2, 1}, {4, 128}, {6, 2}, {8, 11}, {10, 3}, {12, 0}, {14, 12}, {16, 24}, {18, 1}, {50, 8}})
    expected[at] = static_cast<uint8_t>(v);
  const std::string texts = "30614141";
  expected.insert(expected.end(), texts.begin(), texts.end());
  EXPECT_EQ(layout[0], expected);
}

TEST_F(RFIDPrintDataTest, TheDriverRefusesUnknownTagTypesAndDataPastTheTagsMemory) {
  TRFIDTag& tag = Tag();
  tag.SetTagType(201, false);  // 28 blocks of 4: 112 bytes
  EXPECT_GE(SendRFIDSettings(*label, &printer->driver), 0);
  TRFIDTagData& f = tag.DataFields[0];
  f.bHasUnifiedBlocks = true;
  f.Blocks.resize(29);  // one item spread over 29 blocks: a part of 116 bytes
  f.Blocks[0] = {1, 4, std::string(116, 'x'), -1, nullptr, 0, 0, 0};
  EXPECT_FALSE(SendRFIDData(*label, &printer->driver, false));
  ASSERT_EQ(printer->driver.Records().size(), 2u);
  EXPECT_TRUE(printer->driver.Records().back().Refused);
  EXPECT_EQ(printer->driver.Records().back().Reason, "RFID data beyond the tag's memory");
  tag.SetTagType(555, false);
  EXPECT_EQ(SendRFIDSettings(*label, &printer->driver), -1);
}

TEST_F(RFIDPrintDataTest, EachPageSendsTheSettingsOnlyWhenTheLabelUsesItsTag) {
  TRFIDTag& tag = Tag();
  tag.SetTagType(101, false);
  // A retry count of -1 stands for not set; sending replaces it with the type's DefRetryNumber, 3.
  // A page with nothing to send still returns true.
  tag.PrinterSettings.NumberOfRetries = -1;
  EXPECT_TRUE(SendPageRFIDSettings(*label, &printer->driver, true));
  EXPECT_TRUE(Sent(6136).empty());
  label->RfidUseTag = true;
  EXPECT_TRUE(SendPageRFIDSettings(*label, &printer->driver, false));
  EXPECT_TRUE(Sent(6136).empty()) << "the run does not allow RFID data";
  EXPECT_TRUE(SendPageRFIDSettings(*label, &printer->driver, true));
  ASSERT_EQ(Sent(6136).size(), 1u);
  EXPECT_EQ(Sent(6136)[0][8], 3) << "the default retries filled in before sending";
}

TEST_F(RFIDPrintDataTest, DataBeyondTheUserMemoryStopsTheRunWith1053) {
  TVar* v = AddVariable(3);
  v->Description = "Batch";
  TRFIDTag& tag = Tag();
  tag.SetTagType(101, false);
  TRFIDTagData& user = tag.DataFields[1];  // 32 blocks of 2 bytes: 64
  user.Blocks.resize(33);
  // 33 blocks of 2 characters make 66 bytes against 64; 32 blocks fill the memory exactly and
  // pass.
  for (auto& b : user.Blocks) b.Data = "xx";
  EXPECT_EQ(CheckRFIDData(*label, false), 1053);
  user.Blocks.resize(32);
  EXPECT_EQ(CheckRFIDData(*label, false), 0);
  // A variable longer than its block.
  user.Blocks.resize(1);
  user.Blocks[0] = {1, 4, "", 3, v, 0, 0, 0};
  v->Value = TKadroContents("abc");
  // Entry 0 below must come from the next check, where 3 characters meet a block of 2 bytes.
  ExtKadroError().Clear();
  EXPECT_EQ(CheckRFIDData(*label, false), 1053);
  long id = 0;
  TKadroContents text;
  ASSERT_GE(ExtKadroError().GetEntryCount(), 1);
  ExtKadroError().GetEntry(0, id, text);
  EXPECT_EQ(id, 1095);
  EXPECT_EQ(CheckRFIDData(*label, true), 0) << "an export sends the variable's ID";
}

TEST_F(RFIDPrintDataTest, ThreeLabelsEncodeTheirOwnSgtin) {
  TVar* serial = AddVariable(1);
  TRFIDTag& tag = Tag();
  label->RfidUseTag = true;
  tag.SetTagType(101, false);
  TRFIDTagData& epc = tag.DataFields[0];
  epc.IsEPC = true;
  epc.EPCEncodingID = 1;
  epc.Blocks.resize(4);
  epc.Blocks[0].Data = "3";
  epc.Blocks[1].Data = "0614141";
  epc.Blocks[2].Data = "812345";
  epc.Blocks[3].Var = serial;
  epc.Blocks[3].VarID = 1;
  std::unique_ptr<TIRFIDDialogProxy> proxy;
  // The order matters for each label: preparing encodes the serial's current value, and sending
  // passes that encoding on. Only the variable changes, so a stale encoding would show as a
  // repeated tag.
  for (const char* value : {"6789", "6790", "274877906943"}) {
    serial->Value = TKadroContents(value);
    ASSERT_EQ(PrepareRFIDData(*label, proxy), 0) << value;
    ASSERT_EQ(CheckRFIDData(*label, false), 0);
    ASSERT_TRUE(SendRFIDData(*label, &printer->driver, false));
  }
  EXPECT_EQ(epc.Blocks[3].nFieldLength, 38);
  EXPECT_EQ(epc.Blocks[1].nFieldLength, 24);
  const auto& enc = printer->driver.Encodings();
  ASSERT_EQ(enc.size(), 3u);
  // 6789 is 0x1A85. The last ten digits hold 40 bits: two of the item reference, 01, and the
  // 38-bit serial. 274877906943 is 38 ones, which gives 7FFFFFFFFF.
  EXPECT_EQ(enc[0].Describe(), "tag 101 part 1: 3074257BF7194E4000001A85");
  EXPECT_EQ(enc[1].Describe(), "tag 101 part 1: 3074257BF7194E4000001A86");
  EXPECT_EQ(enc[2].Describe(), "tag 101 part 1: 3074257BF7194E7FFFFFFFFF");

  // A serial past its 38 bits: the server refuses and the run stops with its message.
  serial->Value = TKadroContents("274877906944");
  shown.clear();
  EXPECT_EQ(PrepareRFIDData(*label, proxy), -1);
  EXPECT_EQ(shown, std::vector<int>{32553});
}

}  // namespace
