// The object records to the label-printer driver, byte for byte against records written out by
// hand, and every field refused when its value does not fit.
#include "printer/ObjectDriverRecords.h"

#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;
Bytes Hex(const std::string& text) { return kadro::test::HexBytes(text); }
Bytes Zeros(size_t n) { return Bytes(n, 0); }
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// An announcement whose fields all fit, so a test can change one of them and know that a refusal
// comes from that one.
ObjectRecords::Announcement RasterStrip() {
  ObjectRecords::Announcement a;
  a.DriverVersion = 3;
  a.KindWord = 1;
  a.ObjectNumber = 990;
  a.VariableNumber = 990;
  a.Rect = RECT{10, 20, 110, 220};
  a.ObjectKind = 303;
  a.Colour = 0x000000FF;
  a.StoreId = -2;
  a.Plane = 1;
  return a;
}

// The size word depends on the driver version: 18 for 1, 28 for 2, 110 for 3 and 11. The record
// stays 110 bytes, so for the older two the word is not the length of what is sent.
TEST(ObjectDriverRecords, AnAnnouncementIsAlways110BytesWithTheSizeWordOfItsDriver) {
  // After the size word come 22 bytes of filled fields, 18 zeros for side values, band and clock,
  // store id -2 and plane 1, then 64 zeros; 2 + 22 + 18 + 4 + 64 = 110.
  const Bytes tail = Cat({Hex("02 00 DE 03 DE 03 0A 00 14 00 6E 00 DC 00 2F 01 00 00 FF 00 00 00"),
                          Zeros(4 + 8 + 6), Hex("FE FF 01 00"), Zeros(64)});
  for (const auto& [version, size] : std::vector<std::pair<int, std::string>>{{1, "12 00"}, {2, "1C 00"}, {3, "6E 00"}, {11, "6E 00"}}) {
    ObjectRecords::Announcement a = RasterStrip();
    a.DriverVersion = version;
    a.KindWord = 2;
    const ObjectRecords::Record r = ObjectRecords::BuildAnnouncement(a);
    ASSERT_TRUE(r) << version;
    EXPECT_EQ(r.Bytes(), Cat({Hex(size), tail})) << "version " << version;
  }
}

TEST(ObjectDriverRecords, AnAnnouncementCarriesEveryObjectField) {
  ObjectRecords::Announcement a;
  a.KindWord = 1;
  a.ObjectNumber = 7;
  a.VariableNumber = -1;
  a.Rect = RECT{-3, 0, 832, 32767};
  a.ObjectKind = 314;
  a.VariableMarker = 5;
  a.Colour = 0x00123456;
  a.SideValue1 = 100;
  a.SideValue2 = -100;
  a.Clock = {1, 2, 3};
  a.StoreId = 4;
  a.Plane = 0;
  a.Rfid = {7, 8, 9};
  a.RfidReference = 0xA0B0C0D0;
  const ObjectRecords::Record r = ObjectRecords::BuildAnnouncement(a);
  ASSERT_TRUE(r);
  // Words lie low byte first, so 832 is 40 03. The eight zeros at offsets 28 to 35 are the band,
  // which stays empty in an announcement; the clock starts at 36.
  EXPECT_EQ(r.Bytes(), Cat({Hex("6E 00 01 00 07 00 FF FF FD FF 00 00 40 03 FF 7F 3A 01 05 00 56 34 12 00 64 00 9C FF"),
                            Zeros(8), Hex("01 00 02 00 03 00 04 00 00 00 07 00 08 00 09 00 D0 C0 B0 A0"), Zeros(54)}));
  // The band is read as left, top, right, bottom, and 36 bytes are enough for it.
  EXPECT_EQ(ObjectRecords::AnnouncementBand(Cat({Zeros(28), Hex("01 00 02 00 03 00 04 00")})), (RECT{1, 2, 3, 4}));
}

TEST(ObjectDriverRecords, AnAnnouncementFieldThatDoesNotFitRefusesTheRecord) {
  struct Case {
    const char* field;
    void (*change)(ObjectRecords::Announcement&);
  };
  // Variable number is signed: -1 was accepted above, and 40000 is refused although an unsigned
  // word would hold it. Plane 65536 has zero in its low 16 bits, so cut down it would pass for
  // plane 0.
  const Case cases[] = {
      {"right", [](ObjectRecords::Announcement& a) { a.Rect.right = 32768; }},
      {"left", [](ObjectRecords::Announcement& a) { a.Rect.left = -32769; }},
      {"object number", [](ObjectRecords::Announcement& a) { a.ObjectNumber = 65536; }},
      {"object number", [](ObjectRecords::Announcement& a) { a.ObjectNumber = -1; }},
      {"variable number", [](ObjectRecords::Announcement& a) { a.VariableNumber = 40000; }},
      {"kind word", [](ObjectRecords::Announcement& a) { a.KindWord = -1; }},
      {"colour plane", [](ObjectRecords::Announcement& a) { a.Plane = 1 << 16; }},
  };
  for (const Case& c : cases) {
    ObjectRecords::Announcement a = RasterStrip();
    c.change(a);
    const ObjectRecords::Record r = ObjectRecords::BuildAnnouncement(a);
    EXPECT_FALSE(r) << c.field;
    EXPECT_EQ(r.Error().Field, c.field);
    EXPECT_TRUE(r.Bytes().empty());
  }
}

// The size word is 15 whatever the data: the 14-byte header plus one byte. The real amount stands
// in the 32-bit data length, 4 here for two rows of 2 bytes.
TEST(ObjectDriverRecords, BitmapRecords) {
  const ObjectRecords::Record rows = ObjectRecords::BuildBitmap(10, 2, 2, ObjectRecords::BitmapRaw, Hex("0F FF FF 80"));
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows.Bytes(), Hex("0F 00 0A 00 02 00 02 00 00 00 04 00 00 00 0F FF FF 80"));
  // A probe has no data but still the byte the size word 15 counts.
  const ObjectRecords::Record probe = ObjectRecords::BuildBitmap(300, 70, 0, ObjectRecords::BitmapPcx, {});
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe.Bytes(), Hex("0F 00 2C 01 46 00 00 00 02 00 00 00 00 00 00"));
  // Rows round up to whole 16-bit words: 10 dots fill 2 bytes, 17 need 3 and take 4, and 5 dots of
  // 24 bits need 15 and take 16.
  EXPECT_EQ(ObjectRecords::PaddedRowBytes(10, 1), 2);
  EXPECT_EQ(ObjectRecords::PaddedRowBytes(17, 1), 4);
  EXPECT_EQ(ObjectRecords::PaddedRowBytes(5, 24), 16);

  EXPECT_EQ(ObjectRecords::BuildBitmap(65536, 1, 8192, 0, Zeros(8192)).Error().Field, "width");
  EXPECT_EQ(ObjectRecords::BuildBitmap(8, 70000, 2, 0, {}).Error().Field, "height");
  EXPECT_EQ(ObjectRecords::BuildBitmap(8, 1, 70000, 0, {}).Error().Field, "bytes per row");
  EXPECT_EQ(ObjectRecords::BuildBitmap(8, 1, 2, -1, {}).Error().Field, "format");
}

ObjectRecords::PrinterText SampleText(int version) {
  ObjectRecords::PrinterText t;
  t.DriverVersion = version;
  t.Face = "Swiss 721";
  t.Width = 20;
  t.Height = -30;
  t.Spacing = 2;
  t.Rotation = 1;
  t.Styles = 0x1002;
  t.ScaleFactor = 100;
  t.LineCount = 1;
  t.Text = Hex("41 00 42 00");
  return t;
}

// The size word is the text's offset plus one: 30 + 1 = 31 (1F) for version 4, 46 + 1 = 47 (2F)
// for 5 and 8, 112 + 1 = 113 (71) for 9. The face has 16 bytes in the first layout and 32 in the
// others; version 9 puts scale factor, line count and 62 zeros before the length.
TEST(ObjectDriverRecords, PrinterFontTextInItsThreeLayouts) {
  const Bytes face16 = Cat({Hex("53 77 69 73 73 20 37 32 31"), Zeros(7)});
  const Bytes face32 = Cat({face16, Zeros(16)});
  struct Case {
    int version;
    Bytes expected;
  };
  const Case cases[] = {
      // Below 5: no spacing and no styles, the length at 28, the text at 30.
      {4, Cat({Hex("1F 00"), face16, Hex("14 00 E2 FF 00 00 01 00 00 00 04 00 41 00 42 00")})},
      {5, Cat({Hex("2F 00"), face32, Hex("14 00 E2 FF 02 00 01 00 02 10 04 00 41 00 42 00")})},
      {8, Cat({Hex("2F 00"), face32, Hex("14 00 E2 FF 02 00 01 00 02 10 04 00 41 00 42 00")})},
      {9, Cat({Hex("71 00"), face32, Hex("14 00 E2 FF 02 00 01 00 02 10 64 00 01 00"), Zeros(62),
               Hex("04 00 41 00 42 00")})},
  };
  for (const Case& c : cases) {
    const ObjectRecords::Record r = ObjectRecords::BuildPrinterText(SampleText(c.version));
    ASSERT_TRUE(r) << c.version;
    EXPECT_EQ(r.Bytes(), c.expected) << "version " << c.version;
  }
  // Ten UTF-16 characters for version 9: 112 + 20 bytes, length field 20.
  ObjectRecords::PrinterText ten = SampleText(9);
  ten.Text = Zeros(20);
  const ObjectRecords::Record r = ObjectRecords::BuildPrinterText(ten);
  ASSERT_EQ(r.Bytes().size(), 132u);
  EXPECT_EQ(r.Bytes()[110], 20);
  // A face longer than its room is cut to it.
  ObjectRecords::PrinterText longFace = SampleText(4);
  longFace.Face = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // The room is 16 bytes from offset 2, so offset 17 is its last and holds the sixteenth letter,
  // with no zero after it.
  EXPECT_EQ(ObjectRecords::BuildPrinterText(longFace).Bytes()[17], 'P');
}

TEST(ObjectDriverRecords, PrinterFontTextFieldsThatDoNotFitAreRefused) {
  struct Case {
    const char* field;
    void (*change)(ObjectRecords::PrinterText&);
  };
  // The last case has no single value out of range; the text makes the record longer than 65535
  // bytes, and the error names the record size instead.
  const Case cases[] = {
      {"font height", [](ObjectRecords::PrinterText& t) { t.Height = -40000; }},
      {"font width", [](ObjectRecords::PrinterText& t) { t.Width = -1; }},
      {"character spacing", [](ObjectRecords::PrinterText& t) { t.Spacing = -2; }},
      {"rotation", [](ObjectRecords::PrinterText& t) { t.Rotation = 70000; }},
      {"record size", [](ObjectRecords::PrinterText& t) { t.Text.assign(70000, 'x'); }},
  };
  for (const Case& c : cases) {
    ObjectRecords::PrinterText t = SampleText(9);
    c.change(t);
    EXPECT_EQ(ObjectRecords::BuildPrinterText(t).Error().Field, c.field);
  }
}

// Here the size word is the full record length: 16 for a box, 18 for a line, 20 for an ellipse, 12
// for an inverse box. Bitmaps and text differ, as their word stops one byte into the data.
TEST(ObjectDriverRecords, NativeShapes) {
  struct Case {
    const char* name;
    ObjectRecords::Record record;
    Bytes expected;
  };
  const Case cases[] = {
      {"box", ObjectRecords::BuildBox(3, 4, 0x21, 0, 0x3), Hex("10 00 03 00 04 00 21 00 00 00 00 00 03 00 00 00")},
      {"rounded box", ObjectRecords::BuildBox(2, 2, 1, 40, 0x400), Hex("10 00 02 00 02 00 01 00 00 00 28 00 00 04 00 00")},
      {"line", ObjectRecords::BuildLine(5, 1), Cat({Hex("12 00 05 00 01 00 00 00"), Zeros(10)})},
      {"ellipse", ObjectRecords::BuildEllipse(2, 1, 2), Cat({Hex("14 00 02 00 01 00 00 00 02 00 00 00"), Zeros(8)})},
      {"inverse box", ObjectRecords::BuildInverseBox(true), Cat({Hex("0C 00 01 00"), Zeros(8)})},
      {"plain inverse box", ObjectRecords::BuildInverseBox(false), Cat({Hex("0C 00 00 00"), Zeros(8)})},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.record) << c.name;
    EXPECT_EQ(c.record.Bytes(), c.expected) << c.name;
  }
  EXPECT_EQ(ObjectRecords::BuildBox(40000, 1, 0, 0, 0).Error().Field, "horizontal line width");
  EXPECT_EQ(ObjectRecords::BuildBox(1, 1, 0, 32768, 0).Error().Field, "corner radius");
  EXPECT_EQ(ObjectRecords::BuildLine(32768, 0).Error().Field, "line width");
  EXPECT_EQ(ObjectRecords::BuildEllipse(-40000, 0, 0).Error().Field, "outline width");
}

// The barcode block gets no size word or header in front of it; an empty block and one of 70000
// bytes are refused.
TEST(ObjectDriverRecords, BarcodeAndMemoryGraphic) {
  const Bytes block = Hex("01 00 14 00 00 00 00 03 00 00 00");
  const ObjectRecords::Record barcode = ObjectRecords::BuildBarcode(block);
  ASSERT_TRUE(barcode);
  EXPECT_EQ(barcode.Bytes(), block) << "the engine's block goes whole";
  EXPECT_FALSE(ObjectRecords::BuildBarcode({}));
  EXPECT_EQ(ObjectRecords::BuildBarcode(Zeros(70000)).Error().Field, "record size");

  ObjectRecords::MemoryGraphic g;
  g.CardValue1 = 7;
  g.CardValue2 = 9;
  g.Rotation = 1;
  g.MirrorX = true;
  g.FactorX = 2;
  g.FactorY = 3;
  const ObjectRecords::Record graphic = ObjectRecords::BuildMemoryGraphic(g);
  ASSERT_TRUE(graphic);
  EXPECT_EQ(graphic.Bytes(), Hex("10 00 07 00 09 00 01 00 01 00 00 00 02 00 03 00"));
  g.FactorY = 65536;
  EXPECT_EQ(ObjectRecords::BuildMemoryGraphic(g).Error().Field, "vertical size factor");
}

}  // namespace

// In each direction the choice is the last step whose size, step times unit, is still below the
// object's, or the first step when none is. For 81 over a unit of 40, 80 is below and 120 is not,
// so the step is 2. A proportional choice uses the smaller of the two list positions for both.
TEST(ObjectDriverRecords, MemoryGraphicStepsFitTheObjectsPlace) {
  const std::vector<int> steps{1, 2, 3, 4, 6, 8};
  struct Case {
    SIZE unit, object;
    bool proportional;
    long x, y;
  } cases[] = {
      {{40, 20}, {40, 20}, false, 1, 1},      // its own size
      {{40, 20}, {81, 20}, false, 2, 1},      // just past twice as wide
      {{40, 20}, {80, 20}, false, 1, 1},      // exactly twice is not below: the step before
      {{40, 20}, {1000, 1000}, false, 8, 8},  // beyond the largest step
      {{40, 20}, {1000, 50}, true, 2, 2},     // keeping its shape: the smaller position
      {{40, 20}, {10, 5}, false, 1, 1},       // smaller than the graphic: the first step
  };
  for (const Case& c : cases) {
    const auto f = ObjectRecords::ChooseMemoryGraphicFactors(steps, steps, c.unit, c.object, c.proportional);
    EXPECT_EQ(f.X, c.x) << c.object.cx << "x" << c.object.cy;
    EXPECT_EQ(f.Y, c.y) << c.object.cx << "x" << c.object.cy;
  }
  // Lists of different lengths are never read past their ends; a missing list gives 1.
  const std::vector<int> two{1, 2};
  // Width alone would reach position 5 (8 x 10 = 80, below 100), height position 1, the end of the
  // shorter list. The smaller position exists in both lists.
  const auto f = ObjectRecords::ChooseMemoryGraphicFactors(steps, two, {10, 10}, {100, 100}, true);
  EXPECT_EQ(f.X, 2);
  EXPECT_EQ(f.Y, 2);
  const auto none = ObjectRecords::ChooseMemoryGraphicFactors({}, steps, {10, 10}, {100, 100}, false);
  EXPECT_EQ(none.X, 1);
  EXPECT_EQ(none.Y, 8);
  // Large steps on a large unit do not wrap.
  const std::vector<int> big{1, 30000};
  // 30000 x 30000 is 900000000, far above 32767, so step 1 stays. Kept in a signed 16-bit word the
  // product would be -5888, which counts as below the object, and 30000 would be chosen.
  EXPECT_EQ(ObjectRecords::ChooseMemoryGraphicFactors(big, big, {30000, 30000}, {32767, 32767}, false).X, 1);
}
