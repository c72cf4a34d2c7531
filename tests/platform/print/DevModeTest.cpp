/*
 * Pins the byte layout of a DEVMODE blob and checks that lookups and writes in its private area
 * stay inside it. The tests build a blob with Make or FromBytes, change it through setters or raw
 * writes, then compare single bytes, words or whole blobs. In a blob from Make the public part
 * takes 156 bytes, the private area follows, and the driver tail fills the last 15 bytes. Driver
 * positions are therefore counted back from the end, and the size words must agree with the real
 * byte count before the private area is used.
 */
#include "platform/print/DevMode.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A DEVMODE with a private area of `extra` bytes whose tail carries a signature.
DEVMODE WithTail(uint16_t extra, const char* signature, int16_t dataVersion) {
  // Callers give at least 15 bytes of private area, which is the room the tail takes.
  DEVMODE dm = DEVMODE::Make("Printer", extra);
  DriverDevModeTail tail;
  tail.DataVersion = dataVersion;
  tail.Reserved = 0x1234;
  // Copies nine characters without a terminator, so the signature passed in must be at least that
  // long.
  std::memcpy(tail.Signature, signature, 9);
  WriteDriverTail(dm, tail);
  return dm;
}

TEST(DevModeTest, PublicFieldsSitAtTheirWindowsOffsets) {
  DEVMODE dm = DEVMODE::Make("Kadro TL-203", 20);
  dm.SetOrientation(DMORIENT_LANDSCAPE);
  dm.SetPaperSize(DMPAPER_USER);
  dm.SetPaperLength(500);
  dm.SetPaperWidth(1000);
  dm.SetCopies(3);
  dm.SetPrintQuality(203);
  dm.SetYResolution(203);
  dm.SetColor(DMCOLOR_MONOCHROME);
  dm.SetFormName("User");
  const auto& b = dm.Bytes();
  ASSERT_EQ(b.size(), 176u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "Kadro TL-203");
  // Joins two bytes with the low one first: a length of 500 is 0x01F4, stored as F4 01.
  auto u16 = [&](size_t o) { return b[o] | (b[o + 1] << 8); };
  EXPECT_EQ(u16(32), 0x0401);  // dmSpecVersion
  EXPECT_EQ(u16(36), 156);     // dmSize
  EXPECT_EQ(u16(38), 20);      // dmDriverExtra
  EXPECT_EQ(u16(44), 2);       // dmOrientation
  EXPECT_EQ(u16(46), 256);     // dmPaperSize
  EXPECT_EQ(u16(48), 500);     // dmPaperLength
  EXPECT_EQ(u16(50), 1000);    // dmPaperWidth
  EXPECT_EQ(u16(54), 3);       // dmCopies
  EXPECT_EQ(u16(58), 203);     // dmPrintQuality
  EXPECT_EQ(u16(60), 1);       // dmColor
  EXPECT_EQ(u16(64), 203);     // dmYResolution
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 70)), "User");
  // Each setter must also raise its own bit here. Testing for equality catches a stray bit as well
  // as a missing one.
  EXPECT_EQ(dm.dmFields(), DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES |
                               DM_PRINTQUALITY | DM_YRESOLUTION | DM_COLOR | DM_FORMNAME);
  EXPECT_EQ(dm.PrivateBegin(), 156u);
  EXPECT_EQ(dm.PrivateEnd(), 176u);
}

TEST(DevModeTest, LongDeviceNamesAreCutWithoutSplittingACharacter) {
  // The name has 32 bytes, up to the word at offset 32, and one is kept for the terminator.
  // Cutting at 31 would keep half of the first two-byte character, so the name goes back to 30.
  DEVMODE dm = DEVMODE::Make(std::string(30, 'a') + "\xC3\xA9\xC3\xA9", 0);  // 30 + two 2-byte characters
  EXPECT_EQ(dm.DeviceName(), std::string(30, 'a'));
}

TEST(DevModeTest, RecognisesTheDriverTailOnlyWithItsExactSignatureAndRoom) {
  struct Case {
    uint16_t extra;
    const char* signature;
    bool recognised;
  };
  // Two signatures count, and they are compared with case and up to the ninth character.
  const Case cases[] = {
      {15, "KDROLabel", true},  {15, "KDROLbl64", true}, {200, "KDROLabel", true},
      {15, "kdrolabel", false}, {15, "KDROLabeX", false}, {14, "KDROLabel", false},
  };
  for (const Case& c : cases) {
    DEVMODE dm = DEVMODE::Make("P", c.extra);
    // Put the signature in the last 9 bytes whatever the room, so that 14 bytes hold one too.
    ASSERT_TRUE(dm.WriteBytes(dm.ByteCount() - 9, c.signature, 9));
    EXPECT_EQ(HasKadroDriverData(dm), c.recognised) << c.extra << " " << c.signature;
  }
}

TEST(DevModeTest, TailFieldsRoundTripAtTheEndOfThePrivateArea) {
  // 507 is 0x01FB, so FB 01 follows the zero mode word at the start of the tail.
  DEVMODE dm = WithTail(15, "KDROLabel", 507);
  // With exactly 15 bytes the tail is the whole private area.
  const uint8_t expected[15] = {0x00, 0x00, 0xFB, 0x01, 0x34, 0x12, 'K', 'D', 'R', 'O', 'L', 'a', 'b', 'e', 'l'};
  EXPECT_EQ(0, std::memcmp(dm.Bytes().data() + 156, expected, 15));
  // Changing the mode word must leave its neighbours alone, which the reads of the version and the
  // reserved word below confirm.
  ASSERT_TRUE(SetDriverModeWord(dm, 3));
  const auto tail = ReadDriverTail(dm);
  ASSERT_TRUE(tail);
  EXPECT_EQ(tail->ModeWord, 3);
  EXPECT_EQ(tail->DataVersion, 507);
  EXPECT_EQ(tail->Reserved, 0x1234);
  EXPECT_EQ(tail->DriverVersion(), 7);
  EXPECT_TRUE(tail->IsNewDriver());
}

TEST(DevModeTest, BlobsThatLieAboutTheirSizesAreNeverReadOrWrittenPastTheirEnd) {
  struct Case {
    uint16_t dmSize;
    uint16_t dmDriverExtra;
    size_t bytes;
    bool valid;
  };
  // The first row fits exactly: 156 + 100 = 256. In the last row 156 + 65535 = 65691, which would
  // wrap to 155 in 16 bits and seem to fit, so the sum needs a wider type.
  const Case cases[] = {
      {156, 100, 256, true},   {156, 101, 256, false},  // one byte short of its private area
      {300, 0, 256, false},    {20, 0, 256, false},     // public part larger than the blob / too small
      {156, 0xFFFF, 256, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(c.bytes, 0);
    bytes[36] = static_cast<uint8_t>(c.dmSize);
    bytes[37] = static_cast<uint8_t>(c.dmSize >> 8);
    bytes[38] = static_cast<uint8_t>(c.dmDriverExtra);
    bytes[39] = static_cast<uint8_t>(c.dmDriverExtra >> 8);
    // FromBytes keeps inconsistent bytes as they are; IsValid is what reports them, and the calls
    // below must then fail.
    DEVMODE dm = DEVMODE::FromBytes(bytes);
    EXPECT_EQ(dm.IsValid(), c.valid) << c.dmSize << "/" << c.dmDriverExtra;
    if (!c.valid) {
      EXPECT_FALSE(HasKadroDriverData(dm));
      EXPECT_FALSE(ReadDriverTail(dm));
      EXPECT_FALSE(dm.PrivateOffsetFromEnd(1, 1));
      EXPECT_FALSE(WriteDevModeLanguage(dm, 0x0409));
      // A refused language write must not have changed a single byte.
      EXPECT_EQ(dm.Bytes(), bytes);
    }
  }
  // A blob with no bytes refuses writes and reads its fields as 0 instead of failing.
  DEVMODE empty;
  EXPECT_FALSE(empty.IsValid());
  EXPECT_FALSE(empty.WriteU16(0, 1));
  EXPECT_EQ(empty.dmOrientation(), 0);
}

TEST(DevModeTest, OffsetsCountedFromTheEndStayInsideThePrivateArea) {
  DEVMODE dm = DEVMODE::Make("P", 100);
  // The area runs from 156 to 256, so 100 back gives 156 and 4 back gives 252. By contrast, 101
  // back is 155, and 4 bytes from 253 would end at 257.
  EXPECT_EQ(dm.PrivateOffsetFromEnd(100, 4), std::optional<size_t>(156));
  EXPECT_EQ(dm.PrivateOffsetFromEnd(4, 4), std::optional<size_t>(252));
  EXPECT_FALSE(dm.PrivateOffsetFromEnd(101, 2));  // into the public part
  EXPECT_FALSE(dm.PrivateOffsetFromEnd(3, 4));    // runs past the end
  EXPECT_FALSE(dm.PrivateOffsetFromEnd(0, 2));
  EXPECT_FALSE(dm.PrivateOffsetFromEnd(-8, 2));
}

TEST(DevModeTest, WritesTheLanguageWhereTheDriversCountsPlaceTheBlock) {
  struct Case {
    int16_t a, b, c, d;
    int16_t version;
    std::optional<size_t> blockBack;  // bytes back from the end, when the block is accepted
  };
  // The block is four bytes, a version word and then the language. A last count of 6 puts it 59 +
  // 6 = 65 bytes back, ending just before the first count at 61 back; with 5 it would run into
  // that count.
  const Case cases[] = {
      {1, 2, 8, 4, 4, 83},           // 59 + 16 + 4 + 4
      {0, 0, 0, 6, 4, 65},           // right in front of the counts
      {0, 0, 0, 5, 4, std::nullopt}, // would overlap the counts
      {1, 2, 8, 4, 3, 83},           // an older block: found, not written
      {0, 100, 100, 0, 4, std::nullopt},   // before the private area
      {-5, 0, 0, 0, 4, std::nullopt},      // negative counts
  };
  for (const Case& c : cases) {
    DEVMODE dm = WithTail(200, "KDROLabel", 509);
    const size_t end = dm.PrivateEnd();
    dm.WriteI16(end - 61, c.a);
    dm.WriteI16(end - 59, c.b);
    dm.WriteI16(end - 57, c.c);
    dm.WriteI16(end - 55, c.d);
    // Rows that expect no block have no place for a version word, so only their counts are
    // written.
    if (c.blockBack) dm.WriteI16(end - *c.blockBack, c.version);
    const DEVMODE before = dm;
    const auto block = FindDevModeLanguageBlock(dm);
    // Stops the test on a mismatch, because the code below dereferences the block whenever the
    // write succeeded.
    ASSERT_EQ(block.has_value(), c.blockBack.has_value()) << c.a << "," << c.b << "," << c.c << "," << c.d;
    const bool written = WriteDevModeLanguage(dm, 0x0407);
    EXPECT_EQ(written, c.blockBack.has_value() && c.version >= 4);
    if (written) {
      EXPECT_EQ(*block, end - *c.blockBack);
      EXPECT_EQ(dm.ReadU16(*block + 2), 0x0407);
      DEVMODE expected = before;
      expected.WriteU16(*block + 2, 0x0407);
      EXPECT_EQ(dm, expected) << "only the language word changes";
    } else {
      // Covers both a missing block and one with a version below 4, which is found but left as it
      // was.
      EXPECT_EQ(dm, before);
    }
  }
}

}  // namespace
