/*
 * Checks the byte records that barcode descriptions, engine settings, formats and symbol kinds are
 * exchanged as. A description is saved to a memory stream, compared with a hand-written byte
 * table, and loaded back from those bytes, so writer and reader are pinned separately as well as
 * together. The last argument of the save and load calls picks the newer or the older form, and
 * both sides must agree on it. The enumeration tests call once with a null buffer for the count,
 * then size their buffer from it.
 */
#include "platform/barcode/TBarcodeData.h"

#include "platform/barcode/TBarServerBase.h"
#include "platform/barcode/TLabelBarServer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Fields not set here keep their defaults, and the byte table pins those too: weight 400 and the
// quiet zone flag, for instance, come from the constructor. A changed default therefore breaks the
// byte comparison.
TBarcodeData Sample() {
  TBarcodeData d;
  d.Type = 4;
  d.TypeName = "C";
  d.Rotation = 1;
  d.ResizeFlags = 2;
  d.RotateFlags = 3;
  d.FixedLength = true;
  d.Length = 5;
  d.TextPosition = 1;
  d.TextFont.Face = "F";
  d.TextFont.Height = 20;
  d.Color = 0x00FF0000;
  d.FormatID = 2000;
  d.AutoCD = false;
  d.VariableData = true;
  return d;
}

// The full record is 59 bytes, 50 of them shared with the older form. The damage cases address
// bytes by offset, so inserting or reordering a field means updating them as well.
const std::vector<uint8_t> kSampleBytes = {
    0x01, 0x00, 0x00, 0x00,                          // record version
    0x04, 0x00, 0x00, 0x00,                          // type
    0x01, 0x00, 0x00, 0x00, 'C',                     // type name
    0x01, 0x02, 0x03, 0x00, 0x01, 0x00,              // turns, resize, rotate, multi-line, fixed, printer value
    0x05, 0x00, 0x00, 0x00,                          // length
    0x01, 0x00, 0x00, 0x00,                          // text position
    0x01, 0x00, 0x00, 0x00, 'F',                     // font face
    0x14, 0x00, 0x00, 0x00, 0x90, 0x01, 0x00, 0x00,  // height 20, weight 400
    0x00,                                            // italic
    0x00, 0x00, 0xFF, 0x00,                          // colour
    0xD0, 0x07, 0x00, 0x00,                          // format 2000
    0x00,                                            // force picture
    // version 10 and later
    0x01, 0x01, 0x00,                                // quiet zone, include and auto check digit
    0x00, 0x00, 0x00, 0x00,                          // contents mask
    0x00, 0x01,                                      // separate text, variable data
};

TEST(TBarcodeDataTest, StoresFieldByFieldLittleEndian) {
  TBarcodeMemIO io;
  ASSERT_TRUE(Sample().Save(io, true));
  EXPECT_EQ(io.Bytes(), kSampleBytes);

  TBarcodeData back;
  TBarcodeMemIO in(kSampleBytes);
  ASSERT_TRUE(back.Load(in, true));
  // The reader must stop exactly at the end of the record, since whatever follows in a stream
  // would otherwise be read from the wrong place.
  EXPECT_EQ(in.Position(), kSampleBytes.size());
  EXPECT_EQ(back.Type, 4);
  EXPECT_EQ(back.TypeName, "C");
  EXPECT_EQ(back.Rotation, 1);
  EXPECT_TRUE(back.FixedLength);
  EXPECT_EQ(back.Length, 5);
  EXPECT_EQ(back.TextFont, Sample().TextFont);
  EXPECT_EQ(back.Color, 0x00FF0000u);
  EXPECT_FALSE(back.AutoCD);
  EXPECT_TRUE(back.VariableData);
}

TEST(TBarcodeDataTest, OlderFilesLackTheNewerFieldsAndDamageKeepsTheDescription) {
  TBarcodeMemIO io;
  ASSERT_TRUE(Sample().Save(io, false));
  // The older form is a plain prefix: 59 bytes less the 9 of the newer fields leaves 50.
  EXPECT_EQ(io.Bytes(), std::vector<uint8_t>(kSampleBytes.begin(), kSampleBytes.end() - 9));
  TBarcodeData back;
  // The default is true, so false shows whether loading resets a field that the older form does
  // not hold.
  back.QuietZone = false;
  TBarcodeMemIO in(io.Bytes());
  ASSERT_TRUE(back.Load(in, false));
  EXPECT_FALSE(back.QuietZone);  // not in the old form: keeps its value
  EXPECT_EQ(back.Type, 4);

  // The cut at 20 ends inside the length field at offsets 19 to 22. Offsets 8 and 11 are the
  // lowest and highest bytes of the type name's length, giving 255 and 0x7F000001.
  struct Damage {
    size_t cut;        // bytes kept
    size_t patchAt;    // byte to overwrite, or npos
    uint8_t patch;
  } damages[] = {
      {20, std::string::npos, 0},        // cut short
      {kSampleBytes.size(), 8, 0xFF},    // type name 255 bytes long: runs past the end
      {kSampleBytes.size(), 11, 0x7F},   // a name length no description has
      {kSampleBytes.size(), 0, 0x00},    // version 0
  };
  for (const auto& d : damages) {
    std::vector<uint8_t> bytes(kSampleBytes.begin(), kSampleBytes.begin() + static_cast<long>(d.cut));
    if (d.patchAt != std::string::npos) bytes[d.patchAt] = d.patch;
    TBarcodeData kept;
    // A marker unlike the stored type 4. In the shortened record the type is still readable before
    // the data runs out, so a loader that filled fields as it went would leave 4 here.
    kept.Type = 77;
    TBarcodeMemIO damaged(bytes);
    EXPECT_FALSE(kept.Load(damaged, true));
    EXPECT_EQ(kept.Type, 77);
  }
}

TEST(TBarcodeDataTest, EngineSettingsRoundTrip) {
  TBarServerBase base(1, "", false, nullptr, false, 12);
  TLabelBarServer server(&base);
  TBarcodeData d;
  d.ModuleWidth = 3;
  d.BarHeight = 120;
  d.Option1 = 2;
  d.TextSizeX = 24;
  d.MaskFlag = true;
  d.DeviceDpi = 203;
  TBarcodeMemIO io;
  ASSERT_TRUE(server.SaveBarcode(io, d, true));
  // 33 bytes: the version, the width at offset 4, the height at 8, the option at 12, the text size
  // at 20, the mask flag as one byte at 28 and the resolution at 29.
  const std::vector<uint8_t> expected = {2, 0, 0, 0, 3, 0, 0, 0, 120, 0, 0, 0, 2, 0, 0, 0, 0,
                                         0, 0, 0, 24, 0, 0, 0, 0, 0, 0, 0, 1, 203, 0, 0, 0};
  EXPECT_EQ(io.Bytes(), expected);
  TBarcodeData back;
  TBarcodeMemIO in(io.Bytes());
  ASSERT_TRUE(server.LoadBarcode(in, back, true));
  EXPECT_EQ(back.ModuleWidth, 3);
  EXPECT_EQ(back.BarHeight, 120);
  EXPECT_TRUE(back.MaskFlag);
  EXPECT_EQ(back.DeviceDpi, 203);
  // A record of the first version, and the old form, carry no resolution: the dots stay as they
  // are on any printer.
  const std::vector<uint8_t> first(expected.begin(), expected.end() - 4);
  std::vector<uint8_t> firstVersion = first;
  // Dropping the last four bytes is not enough: the version must also say 1, so that the loader
  // does not expect a resolution.
  firstVersion[0] = 1;
  TBarcodeMemIO oldIn(firstVersion);
  TBarcodeData old;
  ASSERT_TRUE(server.LoadBarcode(oldIn, old, true));
  EXPECT_EQ(old.ModuleWidth, 3);
  EXPECT_EQ(old.DeviceDpi, 0);
  TBarcodeMemIO oldForm;
  ASSERT_TRUE(server.SaveBarcode(oldForm, d, false));
  EXPECT_EQ(oldForm.Bytes(), (std::vector<uint8_t>{1, 0, 0, 0, 3, 0, 0, 0, 120, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
  // A module width the engine never draws marks the record as damaged.
  std::vector<uint8_t> bad = expected;
  // Offset 4 is the low byte of the module width, which turns 3 into 200.
  bad[4] = 200;
  TBarcodeMemIO badIn(bad);
  TBarcodeData kept;
  EXPECT_FALSE(server.LoadBarcode(badIn, kept, true));
  EXPECT_EQ(kept.ModuleWidth, 0);
}

TEST(TBarServerBaseTest, FormatRecordsAre52BytesWithTheCodeSet) {
  TBarServerBase base(1, "", false, nullptr, false, 12);
  int n = base.EnumFormats(nullptr, 0);
  ASSERT_GT(n, 0);
  std::vector<uint8_t> buffer(static_cast<size_t>(n) * 52, 0xEE);
  ASSERT_EQ(base.EnumFormats(buffer.data(), n), n);
  const uint8_t* gs1 = nullptr;
  for (int i = 0; i < n; ++i) {
    const uint8_t* rec = buffer.data() + i * 52;
    // The ID is stored low byte first at offset 18: 0xD6, 0x07 is 0x07D6, or 2006.
    if (rec[18] == 0xD6 && rec[19] == 0x07) gs1 = rec;  // ID 2006
  }
  ASSERT_NE(gs1, nullptr);
  EXPECT_EQ(gs1[0], 0);
  EXPECT_EQ(gs1[1], 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(gs1 + 2), "GS1");
  // The code set is 32 bytes from offset 20, one bit per character with the highest bit first. For
  // 0xBC, which is 188, that is byte 23 and mask 0x08.
  auto allowed = [&](int c) { return (gs1[20 + c / 8] & (0x80 >> (c % 8))) != 0; };
  EXPECT_TRUE(allowed('0'));
  EXPECT_EQ(gs1[20 + 6], 0xFF);  // '0' to '7'
  EXPECT_TRUE(allowed(0xBC));    // FNC1
  EXPECT_FALSE(allowed('#'));
  EXPECT_FALSE(allowed(0));
  // Only as many records as asked for are written.
  std::vector<uint8_t> one(52 + 4, 0xEE);
  // The four spare bytes keep their 0xEE filling unless a second record is begun.
  EXPECT_EQ(base.EnumFormats(one.data(), 1), 1);
  EXPECT_EQ(one[52], 0xEE);
}

TEST(TBarServerBaseTest, PropertiesAndCodePages) {
  TBarServerBase base(1, "", false, nullptr, false, 12);
  EXPECT_TRUE(base.SetProperty("QuietZones", "false"));
  EXPECT_FALSE(base.QuietZonesByDefault());
  // Property names are matched without regard to case.
  EXPECT_EQ(base.GetProperty("quietzones"), "false");
  EXPECT_FALSE(base.SetProperty("Nonsense", "1"));
  EXPECT_EQ(base.ReadCodepages("/nonexistent/codepages.ini"), 0);
  // With no code page file read, the lookup still answers, with 1252.
  EXPECT_EQ(base.CodePageOf(238), 1252);
  std::vector<uint8_t> infos(static_cast<size_t>(base.EnumBarcodeInfos(nullptr, 0)) * 76);
  EXPECT_EQ(base.EnumBarcodeInfos(infos.data(), base.EnumBarcodeInfos(nullptr, 0)), base.EnumBarcodeInfos(nullptr, 0));
  EXPECT_EQ(infos[0], 1);
  // Each record is 76 bytes, with the name starting at offset 4.
  EXPECT_STREQ(reinterpret_cast<const char*>(infos.data() + 4), "Code 39");
}

}  // namespace
