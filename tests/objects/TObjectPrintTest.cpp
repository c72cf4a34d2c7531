// Objects as bitmap records to our label-printer driver: every format, the one white dot, packed
// rows; colours by status; print packets.
#include "objects/TRectangle.h"
#include "platform/gdi/TDC.h"
#include "platform/imaging/ImageLibrary.h"
#include "printer/LzPackEscape.h"
#include "printrun/TProduction.h"
#include "tests/objects/PrinterBench.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;
using kadro::platform::GetU16;
using kadro::platform::GetU32;
Bytes Hex(const std::string& text) { return kadro::test::HexBytes(text); }

// The records checked here have a header of 14 bytes: width at 2, height at 4, bytes per row at 6,
// format at 8 and data length at 10, the last one 32 bits wide. The data follows from byte 14. The
// formats seen are 0 for raw monochrome, 1 for packed monochrome, 2 for PCX and 4 for raw colour.
class ObjectPrintTest : public PrinterBench {
 protected:
  // A black block of w x h logical units at (x, y), printed as a bitmap.
  TRectangle* Block(int32_t x, int32_t y, int32_t w, int32_t h) {
    auto* s = Place(new TRectangle(label.get(), label->NewObjectId(), x, y, w, h, false, false, false));
    s->LineStyle = 0;
    s->FillStyle = 2;
    s->PrintAsGraphics = true;
    return s;
  }
  // Announces the object, prints it and returns the last bitmap record the driver took, or nothing
  // if there was none. It uses EXPECT because the ASSERT macros work only in functions that return
  // void.
  Bytes PrintedBitmap(TRectangle& s) {
    Announce(s);
    EXPECT_EQ(s.Print(*dc, PrinterRect(s), 0), 0);
    const auto taken = Taken(DF_Bitmap);
    return taken.empty() ? Bytes{} : taken.back();
  }
};

TEST_F(ObjectPrintTest, RawMonochromeRowsOutsideObjectMode) {
  Bind("kadro-tl203.model");
  // 1201 and 1101 hundredths of a mm end on dots 96 and 88: 16 x 8 dots from (80, 80).
  TRectangle* s = Block(1000, 1000, 201, 101);
  ASSERT_EQ(PrinterRect(*s), (RECT{80, 80, 96, 88}));
  Bytes expected = Hex("0F 00 10 00 08 00 02 00 00 00 10 00 00 00");
  // A row of 16 dots is 2 bytes and there are 8 rows, which makes 16 bytes; a zero bit is a black
  // dot.
  expected.resize(expected.size() + 16, 0x00);  // every dot black
  EXPECT_EQ(PrintedBitmap(*s), expected);
  EXPECT_EQ(s->PrintBitmap, nullptr) << "sent and freed";
  EXPECT_TRUE(driver->Page().IsBlack(80, 80) && driver->Page().IsBlack(95, 87));
  EXPECT_FALSE(driver->Page().IsBlack(96, 87) || driver->Page().IsBlack(95, 88));
}

TEST_F(ObjectPrintTest, AColourPrinterOutsideObjectModeStillGetsMonochromeRows) {
  Bind(ModelWith("kadro-tl300r.model", {{"OutputMode", "Mode = 2"}}));
  TRectangle* s = Block(1000, 1000, 400, 200);
  const RECT r = PrinterRect(*s);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const Bytes record = PrintedBitmap(*s);
  // Monochrome rows are padded to 16 bits: 47 dots, for example, take 3 words, or 6 bytes.
  EXPECT_EQ(GetU16(record, 6), ((w + 15) / 16) * 2);
  EXPECT_EQ(GetU16(record, 8), 0);
  EXPECT_EQ(record.size(), 14u + GetU16(record, 6) * h);
  EXPECT_FALSE(driver->Records().back().Refused);
  EXPECT_TRUE(driver->Page().IsBlack(r.left, r.top));
}

TEST_F(ObjectPrintTest, RawColourRowsAndPcxInObjectMode) {
  Bind("kadro-tl300r.model");  // object mode with the raw-colour option
  TRectangle* s = Block(1000, 1000, 400, 200);
  const RECT r = PrinterRect(*s);
  const int w = r.right - r.left, h = r.bottom - r.top;
  Bytes record = PrintedBitmap(*s);
  // Raw colour takes 4 bytes a dot, so rows need no padding.
  ASSERT_EQ(record.size(), 14u + 4u * w * h);
  EXPECT_EQ(GetU16(record, 2), w);
  EXPECT_EQ(GetU16(record, 4), h);
  EXPECT_EQ(GetU16(record, 6), 4 * w);
  EXPECT_EQ(GetU16(record, 8), 4);
  EXPECT_EQ(GetU32(record, 10), 4u * w * h);
  EXPECT_TRUE(std::all_of(record.begin() + 14, record.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(driver->Page().IsBlack(r.left, r.top));

  Bind(ModelWith("kadro-tl300r.model", {{"DriverInfo", "ColourOption = 0"}}));  // PCX
  record = PrintedBitmap(*s);
  ASSERT_GT(record.size(), 14u);
  // The row size is that of a 24-bit row padded to 16 bits: 47 dots are 1128 bits, so 71 words or
  // 142 bytes. The data length, however, is the size of the PCX file and not rows times row size.
  EXPECT_EQ(GetU16(record, 6), ((24 * w + 15) / 16) * 2);
  EXPECT_EQ(GetU16(record, 8), 2);
  EXPECT_EQ(GetU32(record, 10), record.size() - 14);
  const auto dib = kadro::platform::imaging::ReadPcx(record.data() + 14, record.size() - 14, nullptr);
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->Width(), w);
  EXPECT_EQ(dib->GetPixel(0, 0), RGB(0, 0, 0));
  EXPECT_TRUE(driver->Page().IsBlack(r.right - 1, r.bottom - 1));
}

TEST_F(ObjectPrintTest, TheRenderingOfAnObjectPartlyOffTheLabelIsItsPartOnTheLabel) {
  Bind("kadro-tl203.model");
  // A framed box from 5 mm left of the label's edge: the print side announces the part on the
  // label, and that part is what the bitmap shows.
  auto* box = Place(new TRectangle(label.get(), label->NewObjectId(), -500, 1000, 2000, 1000, false, false, false));
  box->PrintAsGraphics = true;
  RECT onLabel = PrinterRect(*box);
  const int offLeft = -onLabel.left;
  // The part cut off has to be wider than the frame's left line, or the white pixel checked below
  // would prove nothing.
  ASSERT_GT(offLeft, 8);
  onLabel.left = 0;
  box->RenderToBitmap(*dc, onLabel, true, false, 0);
  ASSERT_TRUE(box->PrintBitmap);
  const TBitmap& b = *box->PrintBitmap;
  EXPECT_EQ(b.Width(), onLabel.right);
  // The middle row crosses the inside of the frame, so only the left and right lines could be dark
  // there.
  const int mid = b.Height() / 2;
  EXPECT_EQ(b.GetPixel(0, mid) & 0xFFFFFF, 0xFFFFFFu) << "the left edge is off the label";
  EXPECT_EQ(b.GetPixel(0, 0) & 0xFFFFFF, 0u) << "the top edge reaches the label";
  EXPECT_EQ(b.GetPixel(b.Width() - 1, mid) & 0xFFFFFF, 0u) << "the right edge is on it";
  // Print frees the bitmap once it is sent, but RenderToBitmap was called directly here, so the
  // bitmap is still held.
  box->FreePrintBitmap();
}

TEST_F(ObjectPrintTest, ALandscapeLabelsPcxIsTurnedForTheHeadAndBackOnThePage) {
  Bind(ModelWith("kadro-tl300r.model", {{"DriverInfo", "ColourOption = 0"}}), true);
  ASSERT_EQ(label->GetOrientation(), DMORIENT_LANDSCAPE);
  auto* box = Place(new TRectangle(label.get(), label->NewObjectId(), 1000, 1000, 3000, 1000, false, false, false));
  // Unequal thicknesses make the direction visible: with equal ones, a turned box would look the
  // same at the points tested.
  box->ThicknessX = 300;  // thick top and bottom edges, thin sides
  box->ThicknessY = 20;
  box->PrintAsGraphics = true;
  const RECT r = PrinterRect(*box);
  const Bytes record = PrintedBitmap(*box);
  ASSERT_EQ(GetU16(record, 8), 2);
  const auto dib = kadro::platform::imaging::ReadPcx(record.data() + 14, record.size() - 14, nullptr);
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->Width(), r.bottom - r.top) << "turned a quarter for the head";
  EXPECT_EQ(dib->Height(), r.right - r.left);
  // On the page the box stands as on the label: thick edge at the top, thin at the left.
  const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
  // At 300 dpi the 300 units of the top edge are about 35 dots, so 20 dots down is still black.
  // The side is only about 2 dots thick, so 20 dots in is white.
  EXPECT_TRUE(driver->Page().IsBlack(midX, r.top + 20));
  EXPECT_FALSE(driver->Page().IsBlack(r.left + 20, midY));
}

TEST_F(ObjectPrintTest, AnEmptyObjectIsOneWhiteDot) {
  for (const bool rawColour : {true, false}) {
    SCOPED_TRACE(rawColour);
    Bind(rawColour ? std::string("kadro-tl300r.model") : ModelWith("kadro-tl300r.model", {{"DriverInfo", "ColourOption = 0"}}));
    // With a width of 0 there is nothing to draw, yet a record is still sent: one white dot in the
    // format the driver would otherwise get.
    TRectangle* s = Block(1000, 1000, 0, 500);
    const Bytes record = PrintedBitmap(*s);
    if (rawColour) {
      EXPECT_EQ(record, Hex("0F 00 01 00 01 00 04 00 04 00 04 00 00 00 FF FF FF 00"));
    } else {
      // The length 89 hex is 137, the size of the PCX dot. Its row size is 4 because 24 bits are
      // padded to two words.
      Bytes expected = Hex("0F 00 01 00 01 00 04 00 02 00 89 00 00 00");
      ASSERT_EQ(TObject::WhiteDotPcx().size(), 137u);
      expected.insert(expected.end(), TObject::WhiteDotPcx().begin(), TObject::WhiteDotPcx().end());
      EXPECT_EQ(record, expected);
    }
    label->RemoveObject(s, true);
  }
}

TEST_F(ObjectPrintTest, AnUnchangedObjectAsksTheDriverToRepeatIt) {
  Bind("kadro-tl300r.model");
  TProduction run;
  label->Production = &run;
  TRectangle* s = Block(1000, 1000, 400, 200);
  const RECT r = PrinterRect(*s);
  const Bytes first = PrintedBitmap(*s);
  EXPECT_EQ(GetU16(first, 8), 4);
  // The first print has to come before this, because the driver can only repeat a picture it
  // already holds. The repeat record keeps the object's size and the colour format, but has row
  // size and data length 0 and a single zero byte after the header.
  s->ContentsChanged = false;
  s->PrintPacketCount = 1;
  Bytes expected = Hex("0F 00 00 00 00 00 00 00 04 00 00 00 00 00 00");
  kadro::platform::PutU16(expected, 2, static_cast<uint16_t>(r.right - r.left));
  kadro::platform::PutU16(expected, 4, static_cast<uint16_t>(r.bottom - r.top));
  EXPECT_EQ(PrintedBitmap(*s), expected);
  EXPECT_FALSE(driver->Records().back().Refused) << "the driver holds the picture";
  // The run is a local that ends before the fixture's label, so the label must not keep its
  // address.
  label->Production = nullptr;
}

TEST_F(ObjectPrintTest, LargeRowsArePackedWhereTheDriverTakesThem) {
  // A wide head and a long label: 4096 x 4097 dots are 2 097 664 bytes of rows, just above the
  // size from which rows are packed.
  Bind(ModelWith("kadro-tl203.model", {{"Printer", "PrintWidth = 4096"}, {"Printer", "MaxLength = 8000"},
                                      {"Printer", "PaperLength = 5140"}}));
  TRectangle* s = Block(0, 0, 51250, 51263);
  // A row of 4096 dots is 512 bytes, so 4096 rows would be exactly 2 MiB and the 4097th goes past
  // it.
  ASSERT_EQ(PrinterRect(*s), (RECT{0, 0, 4096, 4097}));
  const Bytes record = PrintedBitmap(*s);
  ASSERT_GE(record.size(), 14u);
  EXPECT_EQ(GetU16(record, 2), 4096);
  EXPECT_EQ(GetU16(record, 4), 4097);
  EXPECT_EQ(GetU16(record, 6), 512);
  EXPECT_EQ(GetU16(record, 8), 1);
  EXPECT_EQ(GetU32(record, 10), record.size() - 14);
  // The packer's own bytes for 2 097 664 zero bytes.
  const Bytes rows(512u * 4097u, 0x00);
  // The buffer has to hold the packer's worst case first; it is then cut to the length the packer
  // returns.
  Bytes packed(LzPackBound(rows.size()));
  packed.resize(LzPackEscape(rows.data(), packed.data(), rows.size()));
  EXPECT_EQ(Bytes(record.begin() + 14, record.end()), packed);
  EXPECT_TRUE(driver->Page().IsBlack(4095, 4096));
}

TEST_F(ObjectPrintTest, ColoursFollowStatusAndState) {
  TRectangle* s = Place(new TRectangle(label.get(), 1, 0, 0, 100, 100, false, false, false));
  s->Color = RGB(100, 50, 200);
  EXPECT_EQ(s->GetDrawColor(), RGB(100, 50, 200));
  s->Status = StatusHidden;
  // A hidden object is drawn with half of each channel plus 64: 100 gives 114, 50 gives 89 and 200
  // gives 164. White becomes 127 + 64 = 191 in the same way.
  EXPECT_EQ(s->GetDrawColor(), RGB(114, 89, 164));
  EXPECT_EQ(s->GetDisplayColor(RGB(255, 255, 255)), RGB(191, 191, 191));
  s->Status = StatusWarning;
  EXPECT_EQ(s->GetDrawColor(), RGB(255, 0, 0));
  label->CurrentScale = &label->PrinterScale;  // on the printer a warning keeps its colour
  EXPECT_EQ(s->GetDrawColor(), RGB(100, 50, 200));
  label->CurrentScale = &label->ScreenScale;
  s->Status = StatusNormal;
  s->ViewState = ViewMoving;
  // While moving, a third of each channel plus 92 is used: 100 gives 33 + 92 = 125. This applies
  // to the draw colour only; GetDisplayColor returns the colour it is given.
  EXPECT_EQ(s->GetDrawColor(), RGB(125, 108, 158));
  EXPECT_EQ(s->GetDisplayColor(RGB(100, 50, 200)), RGB(100, 50, 200));
  s->ViewState = ViewEditing;
  s->Rect = RECT{-10, 0, 100, 100};
  EXPECT_EQ(s->GetDrawColor(), RGB(255, 0, 0));
  // Shade 1 adds 191 to each channel and shade 3 adds 63, stopping at 255: for shade 3, 100
  // becomes 163, 0 becomes 63 and 250 becomes 255. Shade 0 is white and shade 7 the plain colour.
  EXPECT_EQ(s->GetShadeColor(RGB(100, 0, 250), 1), RGB(255, 191, 255));
  EXPECT_EQ(s->GetShadeColor(RGB(100, 0, 250), 3), RGB(163, 63, 255));
  EXPECT_EQ(s->GetShadeColor(RGB(100, 0, 250), 0), RGB(255, 255, 255));
  EXPECT_EQ(s->GetShadeColor(RGB(100, 0, 250), 7), RGB(100, 0, 250));
}

TEST_F(ObjectPrintTest, PacketsCutAlongTheFeed) {
  Bind("kadro-tl300r.model");
  TRectangle* s = Block(0, 0, 847, 500);  // 100 dots wide
  s->PrintPacketCount = 3;
  // Portrait: strips across the height.
  const RECT first = s->GetPrintPacketRect(0), last = s->GetPrintPacketRect(2);
  // The cuts are at 500 / 3 = 166 and 1000 / 3 = 333. Strips of a fixed 166 would cover only 498
  // and lose the last two units.
  EXPECT_EQ(first, (RECT{0, 0, 847, 166}));
  EXPECT_EQ(last, (RECT{0, 333, 847, 500}));
  // Raw colour rows of an object 800 dots wide on a 32-bit screen: 3200 bytes a row, 640 rows
  // a packet, 5 packets for 3000 rows.
  TRectangle* wide = Block(0, 0, 6773, 25400);
  // Packets are counted from the size in device dots, so the printer scale has to be current here.
  // 3000 / 640 is a little under 4.7 and rounds up to 5.
  label->CurrentScale = &label->PrinterScale;
  ASSERT_EQ(wide->DeviceRect(), (RECT{0, 0, 800, 3000}));
  TMemoryDC screen;
  EXPECT_EQ(wide->CountPrintPackets(&screen), 5);
  label->CurrentScale = &label->ScreenScale;
}

}  // namespace
