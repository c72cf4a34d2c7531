// A label position printed in object mode to our label-printer driver: what the driver was
// announced and asked for, in order, and what its page shows where each object stands.
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TBarServerBase.h"
#include "platform/barcode/TLabelBarServer.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "printer/ObjectDriverRecords.h"
#include "functions/TConcOperator.h"
#include "richobjects/TBarcode.h"
#include "richobjects/TGraphics.h"
#include "tests/objects/PrinterBench.h"
#include "services/JobState.h"
#include "services/TDeskTop.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/TVars.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using kadro::platform::GetI16;
using kadro::platform::GetU16;
using kadro::platform::GetU32;

// What the driver saw of one announcement.
struct Seen {
  int number, kind, kindWord, plane, reply;
  RECT rect, band;
};

class PrintRasterTest : public PrinterBench {
 protected:
  void SetUp() override {
    PrinterBench::SetUp();
    label->BarServer = std::make_unique<TLabelBarServer>(&engine);
    label->GetSettings().LabelSizeX = 8000;
    label->GetSettings().LabelSizeY = 6000;
  }

  // A label of a text, a box, a barcode and a picture.
  void Compose() {
    label->PrintDC = std::make_unique<TKadroPrintDC>(label->GetPrinter().GetInfo(), label->GetPrinter().GetDevMode());
    text = Place(new TText(label.get(), label->NewObjectId(), 500, 300));
    for (LOGFONT* f : {&text->Font, &text->ChosenFont}) std::snprintf(f->lfFaceName, LF_FACESIZE, "%s", "Liberation Sans");
    text->PtSizeY = 200;
    text->Contents = TKadroContents("KADRO");
    text->RecalcContents();
    text->PrepareRendering(false);
    text->RecalcLayout();
    ASSERT_FALSE(text->PrinterFont);
    box = Place(new TRectangle(label.get(), label->NewObjectId(), 500, 1500, 2000, 1000, false, false, false));
    box->ThicknessX = box->ThicknessY = 50;
    label->BarServer->SetDefaultBarcode(kadro::platform::barcode::TypeCode128, 0);
    barcode = Place(new TBarcode(label.get(), label->NewObjectId(), 3500, 300));
    ASSERT_TRUE(barcode->SetContents(TKadroContents("LABEL-42"), -1, 0));
    // A red square with a black corner dot, 2 cm.
    TDib dib(80, 80, 24);
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 80; ++x) dib.SetPixel(x, y, x < 8 && y < 8 ? RGB(0, 0, 0) : RGB(255, 0, 0));
    const std::string png = InHome("square.png");
    ASSERT_TRUE(kadro::platform::imaging::WriteImageFile(dib, png, kadro::platform::imaging::ImageFormat::Png));
    picture = Place(new TGraphics(label.get(), label->NewObjectId(), 500, 3000, png));
    picture->Rect = RECT{500, 3000, 2500, 5000};
  }

  // The driver's dialogue answer: 3 bytes a kind, pictures (303 with flag 1) as a raster.
  std::vector<uint8_t> Kinds(std::initializer_list<int16_t> extra = {}) const {
    std::vector<uint8_t> kinds;
    auto add = [&](int16_t k, uint8_t flag) {
      kinds.push_back(static_cast<uint8_t>(k & 0xFF));
      kinds.push_back(static_cast<uint8_t>(k >> 8));
      kinds.push_back(flag);
    };
    add(303, 1);
    for (int16_t k : {301, 302, 304, 305, 306, 309, 313}) add(k, 0);
    for (int16_t k : extra) add(k, 0);
    return kinds;
  }

  int Print(const std::vector<uint8_t>& kinds, int position = 0) {
    driver->ClearRecords();
    return label->RenderPrintRaster(*dc, kinds, static_cast<int>(kinds.size() / 3), position);
  }

  std::vector<Seen> Announcements() const {
    std::vector<Seen> out;
    for (const auto* r : driver->RecordsOf(DF_ObjectAnnouncement)) {
      const auto& p = r->Payload;
      out.push_back(Seen{GetU16(p, 4), GetU16(p, 16), GetU16(p, 2), GetI16(p, 44), r->Reply,
                         RECT{GetI16(p, 8), GetI16(p, 10), GetI16(p, 12), GetI16(p, 14)},
                         RECT{GetI16(r->Answered, 28), GetI16(r->Answered, 30), GetI16(r->Answered, 32),
                              GetI16(r->Answered, 34)}});
    }
    return out;
  }

  bool Refused() const {
    for (const auto& r : driver->Records())
      if (r.Refused) return ADD_FAILURE() << r.Code << ": " << r.Reason, true;
    return false;
  }

  uint32_t PageAt(const TObject& o, int dx, int dy) const {
    const RECT r = PrinterRect(o);
    return driver->Page().At(r.left + dx, r.top + dy);
  }

  TBarServerBase engine{1, "", false, nullptr, false, 12};
  TText* text = nullptr;
  TRectangle* box = nullptr;
  TBarcode* barcode = nullptr;
  TGraphics* picture = nullptr;
};

TEST_F(PrintRasterTest, ALabelInObjectModeIsAnnouncedAndDrawnObjectByObject) {
  Bind("kadro-tl300r.model");  // object mode, raw colour rows, pictures as a raster
  Compose();
  ASSERT_EQ(Print(Kinds()), 0);
  ASSERT_FALSE(Refused());
  const std::vector<Seen> seen = Announcements();
  // The picture raster first (one strip: it is small), then the other objects; the text in a
  // screen font prints as a picture of its own.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].number, 990);
  EXPECT_EQ(seen[0].kindWord, 1);
  EXPECT_EQ(seen[0].kind, 303);
  EXPECT_EQ(seen[0].rect, PrinterRect(*picture));
  std::vector<int> kinds;
  for (size_t i = 1; i < seen.size(); ++i) {
    kinds.push_back(seen[i].kind);
    EXPECT_EQ(seen[i].band, seen[i].rect) << "objects are asked for whole";
    EXPECT_EQ(seen[i].reply, 1);
  }
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<int>{302, 303, 304})) << "the text announces itself as a picture";
  // Every announcement was answered with data: raw rows for the raster and the text.
  EXPECT_EQ(driver->RecordsOf(DF_Bitmap).size() + driver->RecordsOf(DF_Box).size() + driver->RecordsOf(DF_Barcode).size(),
            seen.size());
  for (const auto* r : driver->RecordsOf(DF_Bitmap)) EXPECT_EQ(GetU16(r->Payload, 8), 4) << "raw colour rows";

  // The page: the picture red with its black corner, the box's frame and hollow middle, the
  // barcode's bars, the text's ink.
  EXPECT_EQ(PageAt(*picture, 2, 2), 0u);
  EXPECT_EQ(PageAt(*picture, 100, 100), 0xFF0000u);
  EXPECT_EQ(PageAt(*box, 1, 1), 0u);
  EXPECT_EQ(PageAt(*box, 100, 50), 0xFFFFFFu);
  const RECT b = PrinterRect(*barcode);
  int black = 0;
  for (int x = b.left; x < b.right; ++x) black += driver->Page().IsBlack(x, (b.top + b.bottom) / 2);
  EXPECT_GT(black, (b.right - b.left) / 4);
  const RECT t = PrinterRect(*text);
  int ink = 0;
  for (int y = t.top; y < t.bottom; ++y)
    for (int x = t.left; x < t.right; ++x) ink += driver->Page().IsBlack(x, y);
  EXPECT_GT(ink, 20);
  // Nothing outside the objects.
  EXPECT_EQ(driver->Page().At(2, 700), 0xFFFFFFu);
}

TEST_F(PrintRasterTest, AMonochromeRasterGoesBandByBandAsTheDriverAsks) {
  Bind(ModelWith("kadro-tl300r.model", {{"OutputMode", "Mode = 2"}, {"Printer", "BandRows = 64"}}));
  Compose();
  // Only the picture, 236 rows high.
  box->Status = StatusHidden;
  barcode->Status = StatusHidden;
  text->Status = StatusHidden;
  ASSERT_EQ(Print(Kinds()), 0);
  ASSERT_FALSE(Refused());
  const RECT r = PrinterRect(*picture);
  const std::vector<Seen> seen = Announcements();
  const size_t bands = static_cast<size_t>((r.bottom - r.top + 63) / 64);
  ASSERT_EQ(seen.size(), bands);
  for (size_t i = 0; i < bands; ++i) {
    EXPECT_EQ(seen[i].rect, r) << "the same raster announced again for every band";
    EXPECT_EQ(seen[i].band.top, r.top + static_cast<LONG>(64 * i));
    EXPECT_EQ(seen[i].reply, i + 1 < bands ? 2 : 1);
  }
  const auto bitmaps = driver->RecordsOf(DF_Bitmap);
  ASSERT_EQ(bitmaps.size(), bands);
  EXPECT_EQ(GetU16(bitmaps[0]->Payload, 4), 64);
  EXPECT_EQ(GetU16(bitmaps[0]->Payload, 8), 0) << "monochrome rows";
  // Every band landed in its place: the black corner dot at the top, and the last band's rows
  // as the band before (the square is one colour down to its edge).
  EXPECT_EQ(PageAt(*picture, 2, 2), 0u);
  EXPECT_EQ(PageAt(*picture, 40, r.bottom - r.top - 2), PageAt(*picture, 40, 100));
}

TEST_F(PrintRasterTest, PcxStripsDecodeBackToTheRasterTheyCameFrom) {
  Bind(ModelWith("kadro-tl300r.model", {{"DriverInfo", "ColourOption = 0"}}));
  Compose();
  // Large enough for several strips: about 0x42000 bytes a strip at 3 bytes a dot.
  picture->Rect = RECT{0, 0, 8000, 6000};
  text->Status = box->Status = barcode->Status = StatusHidden;
  ASSERT_EQ(Print(Kinds()), 0);
  ASSERT_FALSE(Refused());
  const RECT whole = PrinterRect(*picture);
  std::vector<const kadro::platform::DriverRecord*> strips;
  for (const auto* r : driver->RecordsOf(DF_Bitmap))
    if (GetU16(r->Payload, 8) == 2 && GetU16(r->Payload, 2) == whole.right - whole.left) strips.push_back(r);
  ASSERT_GE(strips.size(), 2u);
  int rows = 0;
  for (const auto* r : strips) {
    const auto& p = r->Payload;
    const auto dib = kadro::platform::imaging::ReadPcx(p.data() + 14, GetU32(p, 10), nullptr);
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->Width(), GetU16(p, 2));
    EXPECT_EQ(dib->Height(), GetU16(p, 4));
    // Each strip's dots are the label's dots where the strip stands.
    for (int y = 0; y < dib->Height(); y += 17)
      for (int x = 0; x < dib->Width(); x += 23) {
        const COLORREF c = dib->GetPixel(x, y);
        const uint32_t dot = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        ASSERT_EQ(driver->Page().At(whole.left + x, whole.top + rows + y), dot) << x << "," << rows + y;
      }
    rows += dib->Height();
  }
  EXPECT_EQ(rows, whole.bottom - whole.top) << "the strips cover the raster exactly";
  EXPECT_EQ(PageAt(*picture, 5, 5), 0u);
  EXPECT_EQ(PageAt(*picture, 400, 400), 0xFF0000u);
}

// Two colour planes: each plane's raster holds the pictures of its colour. A picture of several
// colours in the first colour is separated, each plane taking the dots of its own colour (the
// printer's second colour is red); one put in the second colour prints there whole.
TEST_F(PrintRasterTest, TwoColourPlanesSendTwoRastersEachWithItsOwnObjects) {
  Bind("kadro-tl300r.model");
  Compose();
  label->GetSettings().TwoColourMode = true;
  label->SecondPrintOrigin = POINT{0, 0};
  ASSERT_TRUE(label->PrintsInColourPlanes());
  // A second picture on plane 1.
  auto* second = Place(new TGraphics(label.get(), label->NewObjectId(), 5000, 3000, InHome("square.png")));
  second->Rect = RECT{5000, 3000, 7000, 5000};
  second->PlaneIndex = 1;
  text->Status = box->Status = barcode->Status = StatusHidden;
  ASSERT_EQ(Print(Kinds()), 0);
  ASSERT_FALSE(Refused());
  // Each raster announcement (in strips as long as the driver takes) and the raw rows after it.
  struct Strip {
    int plane;
    RECT rect;
    const std::vector<uint8_t>* rows;
  };
  std::vector<Strip> strips;
  for (const auto& r : driver->Records()) {
    if (r.Code == DF_ObjectAnnouncement) {
      // The rows come for the band the driver asked for.
      RECT band{GetI16(r.Answered, 28), GetI16(r.Answered, 30), GetI16(r.Answered, 32), GetI16(r.Answered, 34)};
      if (band.bottom <= band.top) band = RECT{GetI16(r.Payload, 8), GetI16(r.Payload, 10), GetI16(r.Payload, 12), GetI16(r.Payload, 14)};
      strips.push_back(Strip{GetI16(r.Payload, 44), band, nullptr});
    }
    else if (r.Code == DF_Bitmap && !strips.empty())
      strips.back().rows = &r.Payload;
  }
  // The dot a plane's raster holds at a printer position, as 0xRRGGBB; none outside its rasters.
  auto dot = [&](int plane, int x, int y) -> std::optional<uint32_t> {
    for (const Strip& s : strips) {
      if (s.plane != plane || !s.rows || x < s.rect.left || x >= s.rect.right || y < s.rect.top || y >= s.rect.bottom)
        continue;
      const auto& p = *s.rows;
      EXPECT_EQ(GetU16(p, 8), 4) << "raw colour rows";
      const size_t at = 14 + static_cast<size_t>(y - s.rect.top) * GetU16(p, 6) + static_cast<size_t>(x - s.rect.left) * 4;
      return (static_cast<uint32_t>(p[at + 2]) << 16) | (static_cast<uint32_t>(p[at + 1]) << 8) | p[at];
    }
    return std::nullopt;
  };
  const RECT first = PrinterRect(*picture), other = PrinterRect(*second);
  // The first plane holds the first picture's black corner dot and none of its red, and nothing
  // of the second picture; the second plane its red, not its dot, and the second picture whole.
  EXPECT_EQ(dot(0, first.left + 2, first.top + 2), 0u) << "the dot, black, in the first plane";
  EXPECT_EQ(dot(0, first.left + 150, first.top + 150), 0xFFFFFFu) << "no red in the first plane";
  EXPECT_FALSE(dot(0, other.left + 2, other.top + 2)) << "the second picture is not in the first plane";
  EXPECT_EQ(dot(1, first.left + 2, first.top + 2), 0xFFFFFFu) << "no dot in the second plane";
  EXPECT_EQ(dot(1, first.left + 150, first.top + 150), 0u) << "the red of the first picture in the second plane";
  EXPECT_EQ(dot(1, other.left + 2, other.top + 2), 0u) << "the second picture's dot";
  EXPECT_EQ(dot(1, other.left + 150, other.top + 150), 0xFF0000u) << "and its red, as it is";
  // On the page: the dot in the first ribbon's black, the rest in the second ribbon's red.
  EXPECT_EQ(PageAt(*picture, 2, 2), 0u);
  EXPECT_EQ(PageAt(*picture, 150, 150), 0xFF0000u);
  EXPECT_EQ(PageAt(*second, 2, 2), 0xFF0000u);
  EXPECT_EQ(label->GetSettings().TwoColourBackSide, 0) << "the current plane is given back";
}

TEST_F(PrintRasterTest, LinesAnnounceAKindOfTheirOwnOnlyWhenTheKindListNamesIt) {
  Bind("kadro-tl300r.model");
  Compose();
  ASSERT_EQ(Print(Kinds({314, 315})), 0);
  EXPECT_TRUE(label->GetVisor().KnowsKinds314And315());
  ASSERT_EQ(Print(Kinds()), 0);
  EXPECT_FALSE(label->GetVisor().KnowsKinds314And315());
}

// A shape the printer draws itself goes whole, however large: cut into strips, every strip would
// be drawn as a whole box with its own edges.
TEST_F(PrintRasterTest, ALargeBoxGoesAsOneRecord) {
  Bind("kadro-tl300r.model");  // raw colour rows: about 570 rows of a label's width a strip
  Compose();
  box->Rect = RECT{200, 200, 7800, 5800};
  ASSERT_EQ(Print(Kinds()), 0);
  ASSERT_FALSE(Refused());
  int boxes = 0;
  for (const Seen& s : Announcements()) boxes += s.kind == 302;
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(driver->RecordsOf(6096).size(), 1u);
  // No edge across the middle of the box.
  const RECT r = PrinterRect(*box);
  EXPECT_EQ(driver->Page().At((r.left + r.right) / 2, (r.top + r.bottom) / 2), 0xFFFFFFu);
}

// The announcement tells the printer when the value an object shows is a clock of its own
// formats (7 marks 1, 6 marks 2), and carries the object's storage identifier.
TEST_F(PrintRasterTest, TheAnnouncementMarksClockFormatsAndCarriesTheStoreId) {
  Bind("kadro-tl300r.model");
  Compose();
  auto* clock = new TVar(label.get(), 40);
  clock->LongName = "Clock";
  label->Vars.Add(clock);
  box->Variable = clock;
  const struct {
    int format, marker;
  } cases[] = {{7, 1}, {6, 2}, {1, 0}};
  for (const auto& c : cases) {
    clock->FormatID = c.format;
    box->PlaneIndex = 1;
    ASSERT_EQ(Print(Kinds()), 0) << c.format;
    bool found = false;
    for (const auto* r : driver->RecordsOf(DF_ObjectAnnouncement)) {
      if (GetU16(r->Payload, 16) != 302) continue;
      found = true;
      EXPECT_EQ(GetU16(r->Payload, 18), c.marker) << c.format;
      EXPECT_EQ(GetI16(r->Payload, 42), 1) << c.format;
    }
    EXPECT_TRUE(found) << c.format;
  }
  box->Variable = nullptr;
}

// An object bound to the RFID tag is announced as such: 3 or 4 by how it is bound while the
// tag has no data fields, 5 with its field's reference when it has; its three binding values go
// with it either way.
TEST_F(PrintRasterTest, AnObjectBoundToTheTagIsAnnouncedWithItsBinding) {
  Bind("kadro-tl300r.model");
  Compose();
  box->RfidRole = 450;
  box->RfidStart = 4;
  box->RfidLength = 12;
  box->RfidExtra = 3;
  box->RfidSubType = 0x10203;
  const struct {
    int fieldType;
    bool fields;
    int marker;
    uint32_t reference;
  } cases[] = {{1, false, 3, 0}, {2, false, 4, 0}, {2, true, 5, 0x10203}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marker);
    box->RfidFieldType = c.fieldType;
    label->RFIDTag.DataFields.resize(c.fields ? 1 : 0);
    ASSERT_EQ(Print(Kinds()), 0);
    bool found = false;
    for (const auto* r : driver->RecordsOf(DF_ObjectAnnouncement)) {
      if (GetU16(r->Payload, 16) != 302) continue;
      found = true;
      EXPECT_EQ(GetU16(r->Payload, 18), c.marker);
      EXPECT_EQ(GetI16(r->Payload, 46), 4);
      EXPECT_EQ(GetI16(r->Payload, 48), 12);
      EXPECT_EQ(GetI16(r->Payload, 50), 3);
      EXPECT_EQ(GetU32(r->Payload, 52), c.reference);
    }
    EXPECT_TRUE(found);
  }
  label->RFIDTag.DataFields.clear();
  box->RfidRole = 100;
}

// A label exported into the printer names, for each object the printer draws itself, the
// prompted value the printer will ask (also through a concatenation of that one value), the
// object's own variable otherwise, 0 for a fixed value; an object it does not draw gets -1.
TEST_F(PrintRasterTest, AnExportOrARecallNamesThePromptedValueThePrinterAsks) {
  Bind("kadro-tl300r.model");
  Compose();
  ASSERT_TRUE(barcode->IsNative());
  auto prompted = [&](int id, int defaultType) {
    auto* v = new TPromptVar(label.get(), id);
    v->DefaultType = defaultType;
    label->Vars.Add(v);
    return v;
  };
  TVar* asked = prompted(4, 0);
  TVar* fixed = prompted(5, 2);
  auto* plain = new TVar(label.get(), 6);
  label->Vars.Add(plain);
  auto* joined = new TVar(label.get(), 21);
  joined->InputType = VarFunctionOutput;
  label->Vars.Add(joined);
  auto conc = std::make_unique<TConcOperator>(label.get(), 1, nullptr, 0);
  conc->AppendEntry(asked);
  conc->AddOutput(joined);
  label->Functions.Add(std::move(conc));
  auto numberOf = [&](int kind) {
    for (const auto* r : driver->RecordsOf(DF_ObjectAnnouncement))
      if (GetU16(r->Payload, 16) == kind) return static_cast<int>(GetI16(r->Payload, 6));
    ADD_FAILURE() << "no announcement of kind " << kind;
    return -2;
  };
  // A label stored in the printer for recall, and a print with every value list emptied, name the
  // same numbers as an export; outside these, only an object whose value the printer computes
  // names its own variable.
  enum Mode { Plain, Export, Recall, Cleared };
  struct Case {
    TVar* shown;
    Mode mode;
    bool printerSide;
    int barcodeNumber, boxNumber;
  } cases[] = {{joined, Export, false, 4, -1}, {asked, Export, false, 4, -1}, {fixed, Export, false, 0, -1},
               {plain, Export, false, 6, -1},  {joined, Recall, false, 4, -1}, {fixed, Recall, false, 0, -1},
               {plain, Recall, false, 6, -1},  {joined, Plain, false, 0, 0},   {plain, Plain, true, 6, 0},
               {plain, Export, true, 6, -1},   {joined, Cleared, false, 4, -1}, {fixed, Cleared, false, 0, -1},
               {plain, Cleared, false, 6, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shown->ID << " mode " << c.mode << " printer side " << c.printerSide);
    DeskTop.LabelExportMode = c.mode == Export;
    PrintingClearedValues = c.mode == Cleared;
    label->CurrentStoreMode = c.mode == Recall ? 1 : 0;
    label->SetStoreRecallMode(c.mode == Recall ? 2 : 0);
    barcode->Variable = box->Variable = c.shown;
    barcode->PrinterSideState[0] = c.printerSide ? 1 : 0;
    ASSERT_EQ(Print(Kinds()), 0);
    EXPECT_EQ(numberOf(304), c.barcodeNumber);
    EXPECT_EQ(numberOf(302), c.boxNumber);
  }
  DeskTop.LabelExportMode = false;
  PrintingClearedValues = false;
  label->CurrentStoreMode = 0;
  label->SetStoreRecallMode(0);
  barcode->PrinterSideState[0] = 0;
  barcode->Variable = box->Variable = nullptr;
}

TEST_F(PrintRasterTest, PositionsOfAPageGetObjectNumbersOfTheirOwnWhenTheDriverHasNone) {
  Bind(ModelWith("kadro-tl300r.model", {{"DriverInfo", "OwnIds = 0"}}));
  Compose();
  ASSERT_EQ(Print(Kinds(), 2), 0);
  const std::vector<Seen> seen = Announcements();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].number, 990 + (label->LastId + 1) * 2);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i].number, (label->LastId + 1) * 2);
}

TEST_F(PrintRasterTest, AFailedAnnouncementAbandonsThePageAndRestoresTheLabel) {
  // The driver refuses every announcement (a picture wider than the head is cut at the page's
  // edge and announced, so a refusal has to come from the driver).
  const std::string model = ModelWith("kadro-tl300r.model", {{"Printer", "BandRows = 256"}});
  std::ofstream(model, std::ios::app) << "\n[Faults]\nFail = 6095\n";
  Bind(model);
  Compose();
  const POINT origin = label->GetPrintOrigin();
  TXY* const scale = label->CurrentScale;
  label->GetSettings().LabelSizeX = 400000;
  picture->Rect = RECT{500, 3000, 390000, 5000};
  EXPECT_EQ(Print(Kinds()), -1);
  EXPECT_EQ(label->GetPrintOrigin(), origin);
  EXPECT_FALSE(label->RasterOnlyDrawing);
  EXPECT_EQ(label->CurrentScale, scale);
}

}  // namespace

namespace {

TEST_F(PrintRasterTest, AnOlderDriverNamesItsBandsThroughNextBand) {
  Bind(ModelWith("kadro-tl300r.model", {{"Printer", "DataVersion = 2"}, {"OutputMode", "Mode = 2"}}));
  Compose();
  text->Status = box->Status = barcode->Status = StatusHidden;
  ASSERT_EQ(Print(Kinds()), 0);
  ASSERT_FALSE(Refused());
  const auto announced = driver->RecordsOf(DF_ObjectAnnouncement);
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(GetU16(announced[0]->Payload, 0), 28) << "the size word of interface version 2";
  EXPECT_EQ(GetI16(announced[0]->Answered, 28), 0) << "no band in the answer";
  const auto bitmaps = driver->RecordsOf(DF_Bitmap);
  ASSERT_EQ(bitmaps.size(), 1u);
  const RECT r = PrinterRect(*picture);
  EXPECT_EQ(GetU16(bitmaps[0]->Payload, 2), r.right - r.left);
  EXPECT_EQ(GetU16(bitmaps[0]->Payload, 4), r.bottom - r.top);
  EXPECT_EQ(PageAt(*picture, 2, 2), 0u);
}

TEST_F(PrintRasterTest, WithoutTheRasterFlagPicturesAreLeftToTheObjects) {
  Bind("kadro-tl300r.model");
  Compose();
  std::vector<uint8_t> kinds = Kinds();
  kinds[2] = 0;  // 303 without flag 1
  ASSERT_EQ(Print(kinds), 0);
  for (const auto* r : driver->RecordsOf(DF_ObjectAnnouncement)) EXPECT_NE(GetU16(r->Payload, 2), 1) << "no raster";
  // The driver keeps its raster mode, yet the picture is not lost: it goes as an object of its
  // own and shows on the page, its black corner dot where it stands.
  ASSERT_FALSE(Refused());
  bool announced = false;
  for (const Seen& s : Announcements()) announced = announced || (s.number == static_cast<int>(picture->ID) && s.kind == 303);
  EXPECT_TRUE(announced);
  EXPECT_EQ(PageAt(*picture, 2, 2), 0u);
  EXPECT_FALSE(label->PictureRasterRefused) << "the flag lasts only while the position renders";
}

// Pictures printed one by one (no picture raster): the label's background picture is
// announced and printed before every object, which then lie over it.
TEST_F(PrintRasterTest, TheBackgroundPictureGoesFirstUnderTheObjects) {
  Bind(ModelWith("kadro-tl300r.model", {{"PrintMode", "Mode = 1"}}));
  Compose();
  TDib blue(4, 4, 24);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) blue.SetPixel(x, y, RGB(0, 0, 255));
  const std::vector<uint8_t> png = kadro::platform::imaging::EncodePng(blue);
  label->BackgroundPictureHas = label->BackgroundPictureEmbedded = label->BackgroundPictureFlag = true;
  label->BackgroundPictureKind = 1;
  label->BackgroundPicturePng = true;
  label->BackgroundPictureData.assign(png.begin(), png.end());
  label->BackgroundPictureMode = 3;  // stretched over the label
  label->RebuildBackgroundPicture(false);
  ASSERT_NE(label->GetBackgroundPicture(), nullptr);
  std::vector<uint8_t> kinds = Kinds();
  kinds[2] = 0;  // 303 without flag 1: pictures by themselves
  ASSERT_EQ(Print(kinds), 0);
  ASSERT_FALSE(Refused());
  const std::vector<Seen> seen = Announcements();
  ASSERT_GE(seen.size(), 5u);
  // The picture over the whole label, in packets of rows, before anything else.
  const int back = static_cast<int>(label->GetBackgroundPicture()->ID);
  const RECT whole = ToDeviceRect(label->PrinterScale, RECT{0, 0, 8000, 6000});
  size_t n = 0;
  LONG reached = 0;
  for (; n < seen.size() && seen[n].number == back; ++n) {
    EXPECT_EQ(seen[n].kind, 303);
    EXPECT_EQ(seen[n].rect.top, reached);
    EXPECT_EQ(seen[n].rect.right, whole.right);
    reached = seen[n].rect.bottom;
  }
  EXPECT_GE(n, 1u);
  EXPECT_EQ(reached, whole.bottom);
  for (size_t i = n; i < seen.size(); ++i) EXPECT_NE(seen[i].number, back);
  // Blue where no object stands, inside the box's frame too; the picture's red over it.
  EXPECT_EQ(driver->Page().At(2, 700), 0x0000FFu);
  EXPECT_EQ(PageAt(*box, 100, 50), 0x0000FFu);
  EXPECT_EQ(PageAt(*box, 1, 1), 0u);
  EXPECT_EQ(PageAt(*picture, 100, 100), 0xFF0000u);
}

}  // namespace
