/*
 * Tests a simulated label printer driver by sending it the binary records a printing program would
 * pass through the Escape and ExtEscape calls. A test loads or parses a printer model, builds a
 * DEVMODE from it, constructs the driver and sends frames, which Escape answers in place and
 * ExtEscape answers into a second buffer. The driver keeps state between calls: the list of
 * accepted records, the release notices, and how far the question dialogue of the current page has
 * got. The order of calls within a test therefore matters. Other tests check the model parser, the
 * DEVMODE layout and the unpacking of bitmap records without sending a frame.
 */
#include "platform/print/labeldriver/LabelDriver.h"

#include "platform/print/RecordBytes.h"
#include "platform/print/labeldriver/LzUnpack.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sstream>

namespace kadro::platform {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Hex(const std::string& text) { return kadro::test::HexBytes(text); }

// Layout of a frame: length word at 0, record code at 2, reply word at 4 (zero in a request),
// payload from 6. The length word counts the code, the reply word and the payload but not itself,
// so a 12-byte payload gives 16 in a frame of 18 bytes.
Bytes Frame(int16_t code, const Bytes& payload) {
  Bytes f(6 + payload.size(), 0);
  PutU16(f, 0, static_cast<uint16_t>(payload.size() + 4));
  PutI16(f, 2, code);
  std::copy(payload.begin(), payload.end(), f.begin() + 6);
  return f;
}

class LabelDriverTest : public kadro::test::KadroTest {
 protected:
  // A fatal ASSERT cannot be used in a function that returns a value, so a failed load is reported
  // with EXPECT and an empty model is returned. The test then runs on, and later failures in it
  // may only follow from this one.
  static LabelPrinterModel Model(const std::string& file) {
    std::string error;
    auto m = LoadLabelPrinterModel(file, &error);
    EXPECT_TRUE(m) << error;
    return m ? *m : LabelPrinterModel{};
  }
  static LabelPrinterModel Parse(const std::string& text) {
    std::string error;
    auto m = ParseLabelPrinterModel(text, &error);
    EXPECT_TRUE(m) << error;
    return m ? *m : LabelPrinterModel{};
  }
  // The DEVMODE is derived from the same model the driver gets, so settings and printer
  // description agree.
  static LabelDriver Driver(const LabelPrinterModel& m) { return LabelDriver(m, LabelDriver::DefaultDevMode(m, "P")); }
};

TEST_F(LabelDriverTest, ShipsTwoModelsThatLoad) {
  const auto names = ListLabelPrinterModels();
  // Fatal on purpose: the indexes below need two names, in this order.
  ASSERT_EQ(names, (std::vector<std::string>{"kadro-tl203.model", "kadro-tl300r.model"}));
  const LabelPrinterModel m203 = Model(names[0]);
  const LabelPrinterModel m300 = Model(names[1]);
  EXPECT_EQ(m203.Resolution, 203);
  EXPECT_EQ(m300.Resolution, 300);
  EXPECT_EQ(m203.Fonts.size(), 5u);  // with the face its printer language names for new texts
  EXPECT_EQ(m300.TagTypes.size(), 2u);
  EXPECT_EQ(m300.TagSubtypes.size(), 2u);
  EXPECT_EQ(m300.Queries.size(), 15u);
}

TEST_F(LabelDriverTest, DefaultDevModeKeepsTheModelsSettingsLanguageAndTail) {
  const LabelPrinterModel m = Model("kadro-tl300r.model");
  const DEVMODE dm = LabelDriver::DefaultDevMode(m, "Shipping");
  ASSERT_TRUE(dm.IsValid());
  EXPECT_EQ(dm.DeviceName(), "Shipping");
  EXPECT_EQ(dm.dmDriverExtra(), 320);
  EXPECT_EQ(dm.dmPaperWidth(), 1040);
  EXPECT_EQ(dm.dmPaperLength(), 700);
  EXPECT_EQ(dm.dmPrintQuality(), 300);
  EXPECT_EQ(dm.dmColor(), DMCOLOR_COLOR);
  // Must hold before the tail is read, because the optional result is dereferenced without a
  // further check.
  ASSERT_TRUE(HasKadroDriverData(dm));
  const auto tail = ReadDriverTail(dm);
  EXPECT_EQ(tail->DataVersion, 511);
  EXPECT_EQ(tail->ModeWord, 0);
  // The signature is compared by an explicit length of nine, so the test does not rely on a
  // terminating zero.
  EXPECT_EQ(std::string(tail->Signature, 9), "KDROLbl64");
  // The private fields are addressed backwards from the end of the private data. Some offsets are
  // odd, such as 83 back, so the fields are packed and have to be read bytewise rather than
  // through an aligned struct.
  const size_t end = dm.PrivateEnd();
  EXPECT_EQ(dm.ReadI32(end - 108), 2);   // cutter kind
  EXPECT_EQ(dm.ReadI32(end - 100), 1);   // cut at the end
  EXPECT_EQ(dm.ReadI16(end - 96), 0);    // rotation, two bytes
  EXPECT_EQ(dm.ReadI32(end - 116), 15);  // darkness
  EXPECT_EQ(FindDevModeLanguageBlock(dm), std::optional<size_t>(end - 83));
  EXPECT_EQ(dm.ReadI16(end - 83), 4);
  EXPECT_EQ(dm.ReadU16(end - 81), 0x0409);
}

TEST_F(LabelDriverTest, AnswersABlockInPlaceByteForByte) {
  LabelDriver driver = Driver(Model("kadro-tl203.model"));
  Bytes frame = Hex("10 00 02 00 00 00  0C 00 00 00 00 00 00 00 00 00 00 00");
  // The return value is the size of the whole frame: length word 0x10 = 16, plus the two bytes of
  // the length word itself.
  EXPECT_EQ(driver.Escape(PASSTHROUGH, frame), 18);
  // The reply word turns to 1 and the payload is overwritten behind its size word 12: 1, then 9999
  // twice (0F 27), 32 and 80.
  EXPECT_EQ(frame, Hex("10 00 02 00 01 00  0C 00 01 00 0F 27 0F 27 20 00 50 00"));
  ASSERT_EQ(driver.Records().size(), 1u);
  EXPECT_EQ(driver.Records()[0].Code, 2);
  // The record holds the payload as it was asked, not the answer written over it in the same
  // buffer.
  EXPECT_EQ(driver.Records()[0].Payload, Hex("0C 00 00 00 00 00 00 00 00 00 00 00"));
  EXPECT_FALSE(driver.Records()[0].ByExtEscape);
}

TEST_F(LabelDriverTest, AnswersAQueryIntoTheReplyBufferAndTakesItsRelease) {
  LabelDriver driver = Driver(Model("kadro-tl203.model"));
  // A query payload starts with its own size, then the query number at 2. With 43 bytes the
  // frame's length word is 47 (2F) and the frame is 49 bytes long.
  Bytes query(43, 0);
  PutU16(query, 0, 43);
  PutI16(query, 2, 309);
  const Bytes frame = Frame(6127, query);
  ASSERT_EQ(Bytes(frame.begin(), frame.begin() + 10), Hex("2F 00 EF 17 00 00 2B 00 35 01"));
  // The filler 0xEE differs from the zeros expected in the answer, so a byte the driver leaves
  // unwritten shows up in the comparison.
  Bytes answer(frame.size(), 0xEE);
  EXPECT_EQ(driver.ExtEscape(PASSTHROUGH, frame, answer), 49);
  Bytes expected = Hex(
      "2F 00 EF 17 01 00"           // frame, reply word 1
      " 2B 00 35 01 01 00"          // size 43, query 309, kind 1 (a list)
      " 00 00 00 00 2D 00"          // reserved, text length 45
      " 04 00 00 00 78 00");        // value 4 (kept in the DEVMODE), position 120
  const Bytes unit = Hex("69 6E 2F 73");  // "in/s"
  expected.insert(expected.end(), unit.begin(), unit.end());
  // The unit text ends at byte 28; the remaining 21 bytes must have been written as zeros.
  expected.resize(49, 0);
  EXPECT_EQ(answer, expected);

  // The release notice: the answered record with the code negated.
  Bytes notice = answer;
  PutI16(notice, 2, -6127);
  EXPECT_GE(driver.Escape(PASSTHROUGH, notice), 0);
  ASSERT_EQ(driver.Records().size(), 1u) << "a release notice is not a record";
  EXPECT_TRUE(driver.Records()[0].Released);
  EXPECT_EQ(driver.ReleaseNotices(), 1);
}

TEST_F(LabelDriverTest, FillsListRepliesWithinTheRoomGiven) {
  LabelDriver driver = Driver(Model("kadro-tl203.model"));
  // 45 is exactly the list's length (five entries of nine characters such as "2|2 in/s|"), 10 is
  // too little. The word at 10 carries the room in the request and the full length in the reply,
  // so it reads 45 in both cases even though only "2|2 in/s|3" fits the second time.
  for (int room : {45, 10}) {
    Bytes query(43 + room, 0);
    PutU16(query, 0, 43);
    PutI16(query, 2, 309);
    PutI16(query, 10, static_cast<int16_t>(room));
    Bytes frame = Frame(6127, query);
    ASSERT_GT(driver.Escape(PASSTHROUGH, frame), 0);
    const std::span<const uint8_t> p(frame.data() + 6, frame.size() - 6);
    EXPECT_EQ(GetI16(p, 10), 45);
    // The text begins at 42 in a payload of 43 + room bytes, which leaves room + 1 bytes: the
    // characters and one for the terminator.
    EXPECT_EQ(GetText(p, 42, room + 1), std::string("2|2 in/s|3|3 in/s|4|4 in/s|5|5 in/s|6|6 in/s|").substr(0, room));
  }
}

TEST_F(LabelDriverTest, AnswersFontsInEveryLayout) {
  LabelDriver driver = Driver(Model("kadro-tl203.model"));
  // The payload size selects the layout. The face name stands at 4 in each, but the printer's font
  // code is at 20 in the 26- and 68-byte layouts and at 68 in the 128-byte one. The code is preset
  // to -1 so that an unanswered request can be told from an answered one.
  auto ask = [&](size_t layout, const std::string& face) {
    Bytes p(layout, 0);
    PutU16(p, 0, static_cast<uint16_t>(layout));
    PutText(p, 4, layout == 128 ? 32 : 16, face);
    PutI16(p, layout == 128 ? 68 : 20, -1);
    Bytes frame = Frame(7, p);
    EXPECT_GT(driver.Escape(PASSTHROUGH, frame), 0);
    return Bytes(frame.begin() + 6, frame.end());
  };
  const Bytes small = ask(26, "Font A");
  // Code 0x41 = 65 has replaced the preset -1 (FF FF).
  EXPECT_EQ(Bytes(small.begin() + 20, small.end()), Hex("41 00 00 00 00 00"));
  const Bytes mid = ask(68, "Font A");
  EXPECT_EQ(GetI16(mid, 28), 10);  // width multipliers
  EXPECT_EQ(mid[30 + 9], 10);
  EXPECT_EQ(GetI16(mid, 45), 10);
  EXPECT_EQ(GetI16(mid, 64), 2);   // second spacing limit
  // The lower-case name must find the same font, so faces are matched without regard to case.
  const Bytes wide = ask(128, "font a");
  EXPECT_EQ(GetText(wide, 36, 32), "A");
  EXPECT_EQ(GetI16(wide, 68), 65);
  EXPECT_EQ(GetI16(wide, 116), 9);
  EXPECT_EQ(GetI16(wide, 118), 17);
  EXPECT_EQ(GetI16(wide, 120), 2);
  // Escape still returns a positive value for an unknown face, as ask() expects; the miss is
  // visible only inside the record.
  const Bytes unknown = ask(128, "Arial");
  EXPECT_EQ(GetI16(unknown, 68), -1) << "not a printer font: the preset code stays";
  EXPECT_EQ(GetI16(unknown, 2), -1);
}

TEST_F(LabelDriverTest, CountRepliesThenTables) {
  LabelDriver driver = Driver(Model("kadro-tl300r.model"));
  struct Case {
    int16_t code;
    size_t entry;
    int16_t count;
  };
  // An empty payload asks for the number of entries, which comes back in the reply word; a second
  // frame with room for entry size times count then fetches the table, for example 52 * 4 = 208
  // bytes for code 5. The checks look at the last entry, which is right only if both the entry
  // size and the count are.
  for (const Case& c : {Case{5, 52, 4}, Case{6132, 26, 3}, Case{6113, 266, 4}}) {
    Bytes frame = Frame(c.code, {});
    ASSERT_EQ(frame, Frame(c.code, Bytes{}));
    ASSERT_EQ(frame.size(), 6u);
    EXPECT_EQ(frame[0], 4) << "an empty payload has length word 4";
    driver.Escape(PASSTHROUGH, frame);
    EXPECT_EQ(GetI16(frame, 4), c.count) << c.code;
    Bytes table(c.entry * c.count, 0);
    Bytes full = Frame(c.code, table);
    driver.Escape(PASSTHROUGH, full);
    if (c.code == 6132) {
      EXPECT_EQ(GetText(std::span<const uint8_t>(full).subspan(6 + 26 * 2), 2, 16), "Applicator");
    }
    if (c.code == 6113) {
      EXPECT_EQ(GetText(std::span<const uint8_t>(full).subspan(6 + 266 * 3), 4, 262), "FRAGILE");
    }
    if (c.code == 5) {
      // The fourth format's record: its name at 2, its id at 18.
      EXPECT_EQ(GetText(std::span<const uint8_t>(full).subspan(6 + 52 * 3), 2, 16), "Printable");
      EXPECT_EQ(GetU16(full, 6 + 52 * 3 + 18), 1003);
    }
  }
}

TEST_F(LabelDriverTest, TagTypesByIndexEndWithAnEmptyEntry) {
  LabelDriver driver = Driver(Model("kadro-tl300r.model"));
  // The model has two tag types, so index 2 is one past the end. The call is answered all the
  // same, with id 0 in the word after the index, which tells a caller counting upwards where to
  // stop.
  for (int index : {0, 1, 2}) {
    Bytes p(166, 0);
    PutU16(p, 0, 166);
    PutU16(p, 2, static_cast<uint16_t>(index));
    Bytes frame = Frame(6125, p);
    driver.Escape(PASSTHROUGH, frame);
    EXPECT_EQ(GetU16(frame, 8), index) << "the request fields stay";
    EXPECT_EQ(GetI16(frame, 10), index == 0 ? 101 : index == 1 ? 201 : 0);
  }
}

TEST_F(LabelDriverTest, ModelFaultsMakeTheDriverMisbehave) {
  // Here Fail and FailFirst refuse a code, Short = 2/4 cuts the answer to code 2 after four bytes,
  // Count = 6132/30000 overrides a count, and FailRelease refuses notices with a negated code.
  const LabelPrinterModel m = Parse(
      "[Printer]\nName = Liar\n"
      "[VariableLimits]\nMode = 1\nMaxIncrement = 500\n"
      "[Faults]\nFail = 6117\nFailFirst = 6121\nShort = 2/4\nCount = 6132/30000\nFailRelease = 1\n");
  LabelDriver driver = Driver(m);
  Bytes info = Frame(6117, Bytes(74, 0));
  EXPECT_EQ(driver.Escape(PASSTHROUGH, info), -1);
  Bytes variable = Frame(6121, Bytes(363, 0));
  EXPECT_EQ(driver.Escape(PASSTHROUGH, variable), -1);
  EXPECT_GT(driver.Escape(PASSTHROUGH, variable), 0) << "fails only the first time";
  Bytes limits = Frame(2, Hex("0C 00 00 00 00 00 00 00 00 00 00 00"));
  driver.Escape(PASSTHROUGH, limits);
  EXPECT_EQ(Bytes(limits.begin() + 6, limits.end()), Hex("0C 00 01 00 00 00 00 00 00 00 00 00"))
      << "only the first four bytes are answered";
  Bytes count = Frame(6132, {});
  driver.Escape(PASSTHROUGH, count);
  EXPECT_EQ(GetI16(count, 4), 30000);
  Bytes notice = Frame(-6121, Bytes(363, 0));
  EXPECT_EQ(driver.Escape(PASSTHROUGH, notice), -1);
  // The failed records were not taken.
  ASSERT_EQ(driver.Records().size(), 3u);
  EXPECT_EQ(driver.Records()[0].Code, 6121);
}

TEST_F(LabelDriverTest, RefusesMalformedFrames) {
  LabelDriver driver = Driver(Model("kadro-tl203.model"));
  // In turn: three bytes, too few for a header; length word 3, below the minimum of 4; length word
  // 0x20 = 32, which needs 34 bytes where 8 are given.
  for (Bytes frame : {Hex("04 00 02"), Hex("03 00 02 00 00"), Hex("20 00 02 00 00 00 0C 00")}) {
    EXPECT_EQ(driver.Escape(PASSTHROUGH, frame), -1);
  }
  EXPECT_TRUE(driver.Records().empty());
}

TEST_F(LabelDriverTest, AnswersTheDialogueOncePerPage) {
  LabelDriver driver = Driver(Model("kadro-tl203.model"));
  Bytes count = Frame(6094, {});
  driver.Escape(PASSTHROUGH, count);
  const int16_t n = GetI16(count, 4);
  ASSERT_EQ(n, 9);
  // A list entry takes three bytes: a two-byte question number and a flag byte. 2F 01 is 0x012F =
  // 303.
  Bytes list = Frame(6094, Bytes(3 * n, 0));
  driver.Escape(PASSTHROUGH, list);
  EXPECT_EQ(Bytes(list.begin() + 6, list.begin() + 12), Hex("2F 01 01 2D 01 00"));  // 303 flag 1, 301 flag 0
  count = Frame(6094, {});
  driver.Escape(PASSTHROUGH, count);
  EXPECT_EQ(GetI16(count, 4), 0) << "nothing more on this page";
  // The 6098 record opens the dialogue again; without it the count would stay 0, as just checked.
  Bytes params = Frame(6098, Bytes(22, 0));
  driver.Escape(PASSTHROUGH, params);
  count = Frame(6094, {});
  driver.Escape(PASSTHROUGH, count);
  EXPECT_EQ(GetI16(count, 4), 9) << "a new page asks again";
}

// A printer that keeps values itself asks for them (317) in a round before the one that asks for
// the objects: the program draws a label only in a round without 317. A page that goes into the
// printer's store (an export's job record came) is asked besides for the joins the printer
// computes itself (321); the next page is not.
TEST_F(LabelDriverTest, AsksForPrinterKeptValuesInARoundOfTheirOwn) {
  LabelDriver driver = Driver(Model("kadro-tl300r.model"));
  std::vector<std::vector<int16_t>> rounds;
  for (int page = 0; page < 3; ++page) {
    const bool stored = page == 1;
    driver.BeginJobPage();
    if (stored) {
      Bytes job = Frame(6120, Bytes(170, 0));
      driver.Escape(PASSTHROUGH, job);
    }
    rounds.clear();
    // Each pass is one round, a count request followed by a list request of that size. A count of
    // 0 ends the page.
    for (;;) {
      Bytes count = Frame(6094, {});
      driver.Escape(PASSTHROUGH, count);
      const int16_t n = GetI16(count, 4);
      if (n == 0) break;
      Bytes list = Frame(6094, Bytes(3 * static_cast<size_t>(n), 0));
      driver.Escape(PASSTHROUGH, list);
      std::vector<int16_t> kinds;
      // Entries start at 6 and are three bytes apart; the flag byte is skipped. The list reply
      // repeats the entry count in its reply word.
      for (int i = 0; i < GetI16(list, 4); ++i) kinds.push_back(GetI16(list, 6 + 3 * static_cast<size_t>(i)));
      rounds.push_back(kinds);
      // Keeps the loop finite should the driver never answer 0.
      ASSERT_LT(rounds.size(), 4u);
    }
    ASSERT_EQ(rounds.size(), 2u) << page;
    EXPECT_EQ(rounds[0], std::vector<int16_t>{317});
    // The job record adds exactly one question, 321. Page 2 is back at 13, which shows that the
    // effect does not outlast the stored page.
    EXPECT_EQ(rounds[1].size(), stored ? 14u : 13u);
    EXPECT_EQ(std::count(rounds[1].begin(), rounds[1].end(), 321), stored ? 1 : 0) << page;
    EXPECT_EQ(std::count(rounds[1].begin(), rounds[1].end(), 317), 0);
    Bytes params = Frame(6098, Bytes(22, 0));
    driver.Escape(PASSTHROUGH, params);
  }
}

TEST_F(LabelDriverTest, UnpacksPackedBitmapRecords) {
  // Two rows of four bytes, packed: escape 0x01, AA BB CC DD, then a copy of four bytes, four back.
  Bytes payload = Hex("0F 00 20 00 02 00 04 00 01 00 08 00 00 00  01 AA BB CC DD 01 04 04");
  PutU32(payload, 10, 8);
  DriverRecord record{6116, payload, 0, false, false, false, {}, {}};
  EXPECT_EQ(LabelDriver::BitmapRows(record), Hex("AA BB CC DD AA BB CC DD"));
  // Three rows of four bytes need 12, the data unpack to 8. The result is then empty rather than a
  // short bitmap.
  PutU16(payload, 4, 3);  // three rows claimed: the data do not give them
  record.Payload = payload;
  EXPECT_FALSE(LabelDriver::BitmapRows(record));
}

TEST_F(LabelDriverTest, ModelFilesWithFaultsAreRefusedWithTheirLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Lines are counted from 1, section headers included. A missing Name can be noticed only once
  // the whole text is read, so that message carries no line number.
  const Case cases[] = {
      {"[Printer]\nName = A\n[Nonsense]\n", "line 3: unknown section [Nonsense]"},
      {"[Printer]\nName = A\nResolution = fast\n", "line 3: not a number: fast"},
      {"[Printer]\nName = A\n[Cutter]\nu16@7 = 1\n", "line 4: field outside the block"},
      {"[Printer]\nName = A\n[Elements]\nElement = Cutter, 1\n", "line 4: Element = name, flag, kind, count, value"},
      {"[Printer]\nName = A\nSignature = KDRO\n", "line 3: a signature has nine characters"},
      {"Name = A\n", "line 1: key outside a section"},
      {"[Printer]\nResolution = 300\n", "the model has no [Printer] Name"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that a message from an earlier case cannot satisfy a later one.
    std::string error;
    EXPECT_FALSE(ParseLabelPrinterModel(c.text, &error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace kadro::platform

namespace kadro::platform {
namespace {

TEST_F(LabelDriverTest, TagRecordsAreDescribedByFieldNameOrByTheOlderKeys) {
  // Both texts give the same values under two sets of keys, for instance NumberOfBlocks and
  // Blocks, and must produce identical record bytes. A value changed in one text has to be changed
  // in the other.
  const LabelPrinterModel byName = Parse(
      "[Printer]\nName = A\n[TagType]\nTagID = 7\nNumberOfBlocks = 4\nTagName = Tag\nVersion = 2\n"
      "RFIDElementFormatFlags = 9\nDefRFIDElementFormatFlag = 8\nSupportedDataFields = 3\nReadStoreFlags = 1\n"
      "UniqueIDValue = 00\nDefPowerAttenuation = -1\nBlockLockTableItem7 = 5\n"
      "[TagSubtype]\nnBlocks = 2\nnBlockSize = 2\nFieldTypeID = 1\nFieldName = EPC\nReafFieldDataType = 3\n"
      "ReadDefFieldDataType = 4\nReadSupport = 5\nOptionsFlags = 6\n");
  const LabelPrinterModel old = Parse(
      "[Printer]\nName = A\n[TagType]\nId = 7\nBlocks = 4\nName = Tag\nOption = 2\nChoices = 9\nDefaultChoice = 8\n"
      "SubtypeMask = 3\nLocking = 1\nDefaultData = 00\nDefPowerAttenuation = -1\nBlockLockTableItem7 = 5\n"
      "[TagSubtype]\nBlocks = 2\nBlockSize = 2\nBit = 1\nName = EPC\nChoices = 3\nDefaultChoice = 4\nFlags = 5\n"
      "Flags2 = 6\n");
  ASSERT_EQ(byName.TagTypes.size(), 1u);
  EXPECT_EQ(byName.TagTypes, old.TagTypes);
  EXPECT_EQ(byName.TagSubtypes, old.TagSubtypes);
  // Equality alone would also hold if both spellings were ignored, so single bytes are pinned as
  // well. The attenuation -1 is stored as 0xFF.
  EXPECT_EQ(byName.TagTypes[0][92], 0xFF);
  EXPECT_EQ(byName.TagTypes[0][164], 5);
  EXPECT_EQ(byName.TagSubtypes[0][56], 6);
}

}  // namespace
}  // namespace kadro::platform
