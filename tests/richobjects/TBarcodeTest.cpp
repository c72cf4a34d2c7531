// Barcode objects on a label: encoding through the label's engine, the record, the variable
// checks, and both printing roads through our label-printer driver read back by zbar and libdmtx.
#include "richobjects/TBarcode.h"

#include "objects/TText.h"

#include <gtest/gtest.h>

#include "services/TIO.h"
#include "platform/barcode/BarcodeTypes.h"
#include "platform/core/Folders.h"
#include "platform/core/GlobalMemory.h"
#include "platform/barcode/TBarServerBase.h"
#include "platform/barcode/TLabelBarServer.h"
#include "platform/framework/TXOwl.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "platform/gdi/TBitmap.h"
#include "tests/objects/PrinterBench.h"
#include "tests/support/BarcodeReaders.h"
#include "functions/TEan128Operator.h"
#include "functions/TConcOperator.h"
#include "functions/TOperator.h"
#include "services/PrintRunMode.h"
#include "variables/TClockVar.h"
#include "variables/TFormat.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/TVarLabelLink.h"

namespace bc = kadro::platform::barcode;
using kadro::test::ReadWithDmtx;
using kadro::test::ReadWithZbar;

namespace {

class BarcodeObjectTest : public PrinterBench {
 protected:
  void SetUp() override {
    PrinterBench::SetUp();
    // What start-up gives every label: its instance of the program's engine.
    label->BarServer = std::make_unique<TLabelBarServer>(&engine);
  }
  TBarServerBase engine{1, "", false, nullptr, false, 12};
  TBarcode* Barcode(int32_t type, const TKadroContents& text, int32_t x = 500, int32_t y = 500) {
    label->BarServer->SetDefaultBarcode(type, 0);
    auto* b = Place(new TBarcode(label.get(), label->NewObjectId(), x, y));
    EXPECT_EQ(b->Description.Type, type);
    EXPECT_TRUE(b->SetContents(text, -1, 0)) << text.Narrow();
    return b;
  }

  // The page the driver printed, as grey bytes for the readers.
  std::vector<uint8_t> PageGray() const {
    const std::vector<uint32_t> dots = driver->Page().Dots();
    std::vector<uint8_t> gray(dots.size());
    for (size_t i = 0; i < gray.size(); ++i) gray[i] = dots[i] == 0xFFFFFF ? 255 : 0;
    return gray;
  }

  std::string ReadPage(bool matrix) const {
    const auto gray = PageGray();
    const int w = driver->Page().Width(), h = driver->Page().Height();
    if (matrix) return "DataMatrix:" + ReadWithDmtx(gray, w, h);
    const auto found = ReadWithZbar(gray, w, h);
    return found.empty() ? std::string() : found.front();
  }

  // Prints one barcode as the print side does, after a fresh page.
  int PrintOne(TBarcode& b) {
    driver->ClearRecords();
    int16_t reply = 0;
    std::vector<uint8_t> none;
    label->GetVisor().SendEscape(dc->Channel(), 6120, none, &reply);
    Announce(b);
    return b.Print(*dc, PrinterRect(b), 0);
  }

  HGLOBAL block = 0;
  std::unique_ptr<TIO> OpenBlock() {
    if (block == 0) block = GlobalAlloc(GHND, 4096);
    auto t = std::make_unique<TIO>();
    t->SetMemoryHandle(&block);
    t->Open();
    t->Rewind();
    return t;
  }
  void TearDown() override {
    if (block) GlobalFree(block);
    PrinterBench::TearDown();
  }
};

struct Symbology {
  int32_t type;
  TKadroContents text;
  std::string read;
};

const std::vector<Symbology>& Symbologies() {
  static const std::vector<Symbology> all{
      {bc::TypeCode128, "KADRO-128-0042", "CODE-128:KADRO-128-0042"},
      {bc::TypeEan13, "400638133393", "EAN-13:4006381333931"},
      {bc::TypeCode39, "LABEL39", "CODE-39:LABEL39"},
      {bc::TypeInterleaved2of5, "12345678", "I2/5:12345678"},
      {bc::TypeQrCode, "https://example.org/kadro?id=7", "QR-Code:https://example.org/kadro?id=7"},
      {bc::TypeDataMatrix, "Kadro Matrix 0123", "DataMatrix:Kadro Matrix 0123"},
  };
  return all;
}

// Every symbology: placed, stored and read back, then printed by the driver's own barcode record
// and as a bitmap; both pages read back to the same data and carry the same dots.
TEST_F(BarcodeObjectTest, EachSymbologyRoundTripsAndPrintsBothWaysAlike) {
  for (size_t i = 0; i < Symbologies().size(); ++i) {
    const Symbology& s = Symbologies()[i];
    SCOPED_TRACE(s.read);
    Bind("kadro-tl203.model");
    TBarcode* b = Barcode(s.type, s.text);
    ASSERT_GT(b->Width(), 0);
    ASSERT_GT(b->Height(), 0);
    EXPECT_EQ(b->LastEncoded, b->Rect);
    {
      auto w = OpenBlock();
      b->Save(*w, false);
      w->Close();
    }
    auto* read = Place(new TBarcode(label.get(), label->NewObjectId()));
    {
      auto r = OpenBlock();
      read->Load(*r, false, false);
    }
    EXPECT_EQ(read->Contents, s.text);
    EXPECT_EQ(read->Description.Type, s.type);
    EXPECT_EQ(read->LastEncoded, (RECT{-1, -1, -1, -1}));
    read->RecalcLayout();
    EXPECT_EQ(read->Rect, b->Rect);

    const bool matrix = s.type == bc::TypeDataMatrix;
    ASSERT_TRUE(read->IsNative());
    ASSERT_EQ(read->GetPrintKind(), 304u);
    EXPECT_EQ(PrintOne(*read), 0);
    ASSERT_EQ(Taken(DF_Barcode).size(), 1u);
    EXPECT_EQ(Taken(DF_Barcode)[0], read->Description.DriverPayload);
    EXPECT_EQ(ReadPage(matrix), s.read);
    // The bars must match dot for dot; the human-readable line is drawn with the printer's
    // font on one road and the program's on the other.
    const RECT r = PrinterRect(*read);
    const int barRows = read->Description.BarHeight > 0 ? read->Description.BarHeight : r.bottom - r.top;
    auto bars = [&] {
      std::vector<uint32_t> dots;
      for (int y = r.top; y < r.top + barRows; ++y)
        for (int x = r.left; x < r.right; ++x) dots.push_back(driver->Page().At(x, y));
      return dots;
    };
    const std::vector<uint32_t> native = bars();

    read->Description.ForcePicture = true;
    ASSERT_EQ(read->GetPrintKind(), 303u);
    EXPECT_EQ(PrintOne(*read), 0);
    EXPECT_TRUE(Taken(DF_Barcode).empty());
    ASSERT_EQ(Taken(DF_Bitmap).size(), 1u);
    EXPECT_EQ(ReadPage(matrix), s.read);
    EXPECT_EQ(bars(), native) << "the two roads put different dots on the label";
    label->RemoveObject(read, true);
    label->RemoveObject(b, true);
  }
}

// The screen rendering reads back too: the design view's drawing at its own scale.
TEST_F(BarcodeObjectTest, ScreenRenderingReadsBack) {
  Bind("kadro-tl300r.model");
  for (const Symbology& s : Symbologies()) {
    SCOPED_TRACE(s.read);
    TBarcode* b = Barcode(s.type, s.text, 0, 0);
    TXY screen = label->ScreenScale;
    screen.zoom = 200;
    const RECT r = ToDeviceRect(screen, b->Rect);
    TBarRasterCanvas canvas(r.right + 40, r.bottom + 40);
    label->BarServer->PaintBarcode(screen, canvas, b->Rect, POINT{-20, -20}, b->Description,
                                   b->Contents.Wide().data(), static_cast<int>(b->Contents.Wide().size()));
    if (s.type == bc::TypeDataMatrix) EXPECT_EQ("DataMatrix:" + ReadWithDmtx(canvas), s.read);
    else EXPECT_EQ(ReadWithZbar(canvas).at(0), s.read);
    label->RemoveObject(b, true);
  }
}

// On the design view a barcode the label printer draws itself carries the printer-element mark
// and, while not selected, a dotted green frame, as long as the view shows printer elements.
TEST_F(BarcodeObjectTest, TheDesignViewMarksABarcodeThePrinterDraws) {
  Bind("kadro-tl203.model");
  const bool savedOption = DeskTop.ViewPrinterElements;
  TBarcode* b = Barcode(bc::TypeCode128, "KADRO-128", 200, 200);
  TXY* const savedScale = label->CurrentScale;
  label->CurrentScale = &label->ScreenScale;
  auto render = [&](bool native, bool option, int state) {
    b->Description.ForcePicture = !native;
    DeskTop.ViewPrinterElements = option;
    b->ViewState = state;
    TBitmap backing(1200, 600, 1, 32);
    TWindowDC screen(backing, 96);
    screen.PatBlt(0, 0, 1200, 600, WHITENESS);
    b->Paint(screen, RECT{0, 0, 1200, 600});
    std::vector<COLORREF> dots;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 1200; ++x) dots.push_back(backing.GetPixel(x, y) & 0xFFFFFF);
    return dots;
  };
  // The dots the option adds: the frame's pure green ones and all others (the mark).
  auto added = [&](bool native, int state) {
    const std::vector<COLORREF> plain = render(native, false, state), marked = render(native, true, state);
    int frame = 0, other = 0;
    for (size_t i = 0; i < plain.size(); ++i)
      if (plain[i] != marked[i]) (marked[i] == RGB(0, 255, 0) ? frame : other) += 1;
    return std::pair{frame, other};
  };
  const auto shown = added(true, ViewNormal);
  EXPECT_GT(shown.first, 0);
  EXPECT_GT(shown.second, 0);
  const auto selected = added(true, ViewSelected);
  EXPECT_EQ(selected.first, 0);
  EXPECT_GT(selected.second, 0);
  EXPECT_EQ(added(false, ViewNormal), (std::pair{0, 0}));
  DeskTop.ViewPrinterElements = savedOption;
  label->CurrentScale = savedScale;
}

// Into the printer's storage an empty native barcode still sends its record; elsewhere nothing.
TEST_F(BarcodeObjectTest, AnEmptyBarcodePrintsOnlyIntoThePrintersStorage) {
  Bind("kadro-tl203.model");
  TBarcode* b = Barcode(bc::TypeCode128, "KADRO");
  ASSERT_TRUE(b->IsNative());
  b->Contents = TKadroContents();
  EXPECT_EQ(PrintOne(*b), 0);
  EXPECT_TRUE(Taken(DF_Barcode).empty());
  DeskTop.LabelExportMode = true;
  EXPECT_EQ(PrintOne(*b), 0);
  DeskTop.LabelExportMode = false;
  ASSERT_EQ(Taken(DF_Barcode).size(), 1u);
  EXPECT_EQ(Taken(DF_Barcode)[0], b->Description.DriverPayload);
}

// A barcode the printer draws but whose readable line it cannot print gives the print run that
// line as a text object of its own: the barcode's text in the line's font, centred on the line's
// side; the printer's record then leaves the line out.
TEST_F(BarcodeObjectTest, TheReadableLineCanPrintAsATextObjectOfItsOwn) {
  Bind("kadro-tl203.model");
  TBarcode* b = Barcode(bc::TypeCode128, "KADRO-7", 1000, 1000);
  ASSERT_TRUE(b->IsNative());
  EXPECT_FALSE(b->IsEngineKind());
  b->Description.SeparateText = true;
  EXPECT_TRUE(b->IsEngineKind());
  ASSERT_TRUE(b->SetContents("KADRO-8", -1, 0));
  // The record's line position (bytes 15 to 18) says: no line.
  ASSERT_GE(b->Description.DriverPayload.size(), 19u);
  EXPECT_EQ(b->Description.DriverPayload[15] | b->Description.DriverPayload[16] << 8, 0);

  for (const int32_t position : {BarTextBelow, BarTextAbove}) {
    SCOPED_TRACE(position);
    b->Description.TextPosition = position;
    std::vector<std::unique_ptr<TObject>> extra;
    b->RefreshEngineData(extra);
    ASSERT_EQ(extra.size(), 1u);
    auto* line = dynamic_cast<TText*>(extra[0].get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Contents, TKadroContents("KADRO-8"));
    EXPECT_GT(line->Height(), 0);
    const LONG mid = b->Rect.left + (b->Rect.right - b->Rect.left) / 2;
    EXPECT_NEAR(line->Rect.left + line->Width() / 2, mid, 1);
    const LONG expectedTop = position == BarTextAbove ? b->Rect.top - line->Height() : b->Rect.bottom - line->Height();
    EXPECT_EQ(line->Rect.top, expectedTop);
  }
  // A barcode printed as a picture draws its own line; a barcode without a line has none to give.
  b->Description.ForcePicture = true;
  EXPECT_FALSE(b->IsEngineKind());
  b->Description.ForcePicture = false;
  b->Description.TextPosition = BarTextNone;
  ASSERT_TRUE(b->SetContents("KADRO-9", -1, 0));
  EXPECT_FALSE(b->IsEngineKind());
  TBarcode* matrix = Barcode(bc::TypeQrCode, "KADRO-10", 1000, 1000);
  matrix->Description.SeparateText = true;
  ASSERT_TRUE(matrix->SetContents("KADRO-11", -1, 0));
  EXPECT_FALSE(matrix->IsEngineKind());
}

// The readable line of a GS1-128 as a text object of its own reads as the engine's line would:
// the identifiers in brackets, no FNC1 (which no font can show). Fixed data gives the engine's
// readable text; data of a GS1-128 function gives the function's readable output, which the
// text then shows label by label.
TEST_F(BarcodeObjectTest, AGs1128sReadableLineAsATextObjectShowsBracketsNotFnc1) {
  Bind("kadro-tl203.model");
  const std::string fnc1(1, static_cast<char>(0xBC));
  TBarcode* fixed = Barcode(bc::TypeGs1_128, TKadroContents(fnc1 + "0100012345600012" + "10L42"), 500, 500);
  fixed->Description.SeparateText = true;
  fixed->Description.TextPosition = BarTextBelow;
  ASSERT_TRUE(fixed->IsEngineKind());
  std::vector<std::unique_ptr<TObject>> extra;
  fixed->RefreshEngineData(extra);
  ASSERT_EQ(extra.size(), 1u);
  EXPECT_EQ(static_cast<TText*>(extra[0].get())->Contents.Narrow(), "(01)00012345600012(10)L42");

  auto ean = std::make_unique<TEan128Operator>(label.get(), 1, &label->Vars, true);
  ean->DataOutput->Value = TKadroContents(fnc1 + "0100012345600012" + "10L42");
  ean->TextOutput->Value = TKadroContents("(01)00012345600012(10)L42");
  TVar* data = ean->DataOutput;
  TVar* human = ean->TextOutput;
  label->Functions.Add(std::move(ean));
  TBarcode* linked = Barcode(bc::TypeGs1_128, data->Value, 500, 1500);
  ASSERT_TRUE(linked->LinkVariable(data, false));
  linked->Description.SeparateText = true;
  linked->Description.TextPosition = BarTextBelow;
  extra.clear();
  linked->RefreshEngineData(extra);
  ASSERT_EQ(extra.size(), 1u);
  auto* line = static_cast<TText*>(extra[0].get());
  EXPECT_EQ(line->Variable, human);
  EXPECT_EQ(line->Contents.Narrow(), "(01)00012345600012(10)L42");
}

TEST_F(BarcodeObjectTest, InvalidDataIsRefusedWithTheEnginesExplanation) {
  TBarcode* b = Barcode(bc::TypeEan13, "400638133393");
  const RECT before = b->Rect;
  ExtKadroError().Clear();
  EXPECT_FALSE(b->SetContents("ABC", -1, 0));
  EXPECT_EQ(b->Contents, TKadroContents("400638133393"));
  EXPECT_EQ(b->Rect, before);
  TExtKadroError& e = ExtKadroError();
  ASSERT_GE(e.GetEntryCount(), 2);
  long id = 0;
  TKadroContents text;
  e.GetEntry(0, id, text);
  EXPECT_EQ(id, 1099);
  e.GetEntry(1, id, text);
  EXPECT_EQ(id, 15016);
  EXPECT_EQ(text.Narrow(), "Contents=ABC");
  ASSERT_EQ(e.GetTextPairCount(), 1);
  TKadroContents source;
  e.GetTextPair(0, text, source);
  EXPECT_EQ(source.Narrow(), "Barcode Module");
  EXPECT_FALSE(text.IsEmpty());

  // Encoding itself raises the engine's failure as a message exception.
  b->Contents = "12";
  try {
    b->RecalcContents();
    ADD_FAILURE() << "no exception";
  } catch (const TXOwl& x) {
    EXPECT_TRUE(x.ResId() == 1097 || x.ResId() == 1100) << x.ResId();
  }
}

TEST_F(BarcodeObjectTest, VariableChecksRefuseWhatTheBarcodeCannotTake) {
  auto* variable = new TVar(label.get(), 1);
  label->Vars.Add(variable);
  struct Case {
    int32_t type;
    bool fixed;
    int32_t length;
    int32_t varLength;
    bool accepted;
    long entry;
    std::string text;
  };
  const Case cases[] = {
      {bc::TypeCode128, true, 13, 12, false, 15015, "Length=13\r\nFullLength=12"},
      {bc::TypeInterleaved2of5, false, 0, 7, false, 15020, ""},
      {bc::TypeInterleaved2of5, false, 0, 8, true, 0, ""},
      {bc::TypeGs1_128, false, 0, 20, false, 15024, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    TBarcode b(label.get(), 50);
    b.Description.Type = c.type;
    b.Description.FixedLength = c.fixed;
    b.Description.Length = c.length;
    variable->Length = c.varLength;
    ExtKadroError().Clear();
    EXPECT_EQ(b.LinkVariable(variable, false), c.accepted);
    if (!c.accepted) {
      long id = 0;
      TKadroContents text;
      ASSERT_GE(ExtKadroError().GetEntryCount(), 1);
      ExtKadroError().GetEntry(ExtKadroError().GetEntryCount() - 1, id, text);
      EXPECT_EQ(id, c.entry);
      EXPECT_EQ(text.Narrow(), c.text);
    }
    b.Variable = nullptr;
  }
}

// A GS1 value given as narrow code-page bytes keeps its FNC1 code; a plain type takes the value
// unchanged.
TEST_F(BarcodeObjectTest, Fnc1ByteIsReadThroughCodePage1252) {
  Bind("kadro-tl203.model");
  TBarcode* gs1 = Barcode(bc::TypeGs1DataMatrix, TKadroContents(std::string("\xBC" "0109501101530003" "10LOT7")));
  ASSERT_GT(gs1->Width(), 0);
  EXPECT_EQ(PrintOne(*gs1), 0);
  // Read as UTF-8 the byte would be a broken character and the symbol would not encode as GS1.
  EXPECT_EQ(ReadPage(true), "DataMatrix:" "0109501101530003" "10LOT7");
}

TEST_F(BarcodeObjectTest, SizesAreWholePrinterDotsAndTheFitStepsDown) {
  Bind("kadro-tl203.model");
  TBarcode* b = Barcode(bc::TypeCode128, "STEP-FIT-1");
  ASSERT_TRUE(b->ResizeData.HSizes.HasSteps());
  const int32_t single = b->ResizeData.HSizes.Steps.at(0);
  // Ask for a width between two steps: the fit never comes out more than 3 % wider.
  const int32_t between = b->ResizeData.HSizes.Steps.at(2) + single / 2;
  b->Rect.right = b->Rect.left + between;
  b->RecalcSize();
  EXPECT_LE(b->Width(), between * 103 / 100);
  const int dots = ToDevice(label->PrinterScale, b->Width(), true);
  EXPECT_EQ(b->Width(), (dots * 2540 + label->PrinterScale.dpiX / 2) / label->PrinterScale.dpiX)
      << "the width is a whole number of printer dots";
}

TEST_F(BarcodeObjectTest, OldRecordsRestoreTheirFields) {
  label->Version = 6;
  TObject base(label.get(), 1);
  {
    auto w = OpenBlock();
    base.Save(*w, false);
    w->WriteString("OLD128", nullptr);
    w->WriteULong(77, nullptr);
    w->WriteInt(bc::TypeCode128, nullptr);
    w->WriteString("Code 128", nullptr);
    w->WriteBool(true, nullptr);
    w->WriteBool(true, nullptr);
    w->WriteBool(false, nullptr);
    w->WriteInt(12, nullptr);
    w->WriteInt(4, nullptr);
    w->WriteULong(3, nullptr);
    const uint8_t raw[3] = {1, 2, 3};
    w->WriteBytes(raw, 3, nullptr);
    w->Close();
  }
  TBarcode b(label.get(), 2);
  auto r = OpenBlock();
  b.Load(*r, false, false);
  EXPECT_EQ(b.Contents, TKadroContents("OLD128"));
  EXPECT_EQ(b.Description.OldFirst, 77u);
  EXPECT_EQ(b.Description.Type, bc::TypeCode128);
  EXPECT_EQ(b.Description.TypeName, "Code 128");
  EXPECT_TRUE(b.Description.MultiLine);
  EXPECT_TRUE(b.Description.FixedLength);
  EXPECT_EQ(b.Description.Length, 12);
  EXPECT_EQ(b.Description.TextPosition, 4);
  EXPECT_EQ(b.Description.OldBlock, (std::vector<uint8_t>{0, 0, 1, 2, 3}));
}

TEST_F(BarcodeObjectTest, PrinterSideValueNeedsTheDriversBarcodeBit) {
  Bind(ModelWith("kadro-tl203.model", {{"VariableCaps", "Barcodes = 0x002E"}}));
  TBarcode* b = Barcode(bc::TypeCode128, "VALUE");
  ASSERT_TRUE(b->Description.Native);
  b->Description.RequestBits = BarRequestPrinterValue;
  ExtKadroError().Clear();
  EXPECT_EQ(b->PrepareDriverData(true), 0);
  long id = 0;
  TKadroContents text;
  ASSERT_EQ(ExtKadroError().GetEntryCount(), 1);
  ExtKadroError().GetEntry(0, id, text);
  EXPECT_EQ(id, 1348);
  EXPECT_EQ(b->Description.RequestBits & BarRequestPrinterValue, 0u);
}

TEST_F(BarcodeObjectTest, PrintTimeSubstitutionFallsBackWhenTheEngineRejects) {
  TBarcode* b = Barcode(bc::TypeCode128, "type");
  b->SaveContentsForPrint();
  b->PrepareContentsForPrint();
  EXPECT_EQ(b->Contents, TKadroContents("typZ"));
  b->RestoreContentsAfterPrint();
  EXPECT_EQ(b->Contents, TKadroContents("type"));
  TBarcode* digits = Barcode(bc::TypeEan13, "400638133393");
  digits->Contents = "40063813339e";
  digits->SaveContentsForPrint();
  digits->PrepareContentsForPrint();
  EXPECT_EQ(digits->Contents, TKadroContents("40063813339e"));
  EXPECT_FALSE(digits->Substituted);
}

TEST_F(BarcodeObjectTest, EmptyTextDoesNothing) {
  TBarcode b(label.get(), 3);
  EXPECT_TRUE(b.IsEmpty());
  const RECT before = b.Rect;
  b.RecalcContents();
  b.RecalcLayout();
  EXPECT_EQ(b.Rect, before);
}

// Earlier builds stored length 0 (and no fixed length) for every barcode; such a record reads back
// with the length its type has in the engine's table, as choosing the type gives it, so that the
// typing limits and fixed-length checks hold again. A stored length stays as it is.
TEST_F(BarcodeObjectTest, ARecordWithoutLengthsReadsBackWithTheTypesLengths) {
  struct Case {
    int32_t type;
    const char* text;
    int32_t stored;
    int32_t length;
    bool fixed;
  } const cases[] = {
      {bc::TypeCode128, "KADRO-1", 0, 80, false},
      {bc::TypeEan13, "400638133393", 0, 12, true},
      {bc::TypeEan8, "9638507", 0, 7, true},
      {bc::TypeItf14, "1234567890123", 0, 13, true},
      {bc::TypeGs1_128, "\xBC" "10L42", 0, 0, false},  // GS1 data sets its own lengths
      {bc::TypeCode128, "KADRO-2", 20, 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " stored " + std::to_string(c.stored));
    TBarcode* b = Barcode(c.type, TKadroContents(std::string(c.text)));
    b->Description.Length = c.stored;
    b->Description.FixedLength = false;
    {
      auto w = OpenBlock();
      b->Save(*w, false);
      w->Close();
    }
    TBarcode read(label.get(), label->NewObjectId());
    auto r = OpenBlock();
    read.Load(*r, false, false);
    EXPECT_EQ(read.Description.Type, c.type);
    EXPECT_EQ(read.Description.Length, c.length);
    EXPECT_EQ(read.Description.FixedLength, c.fixed);
    EXPECT_EQ(read.GetDataLength(), c.length);
  }
}

// A concatenation as the label's functions hold it.
class Join : public TOperator {
 public:
  Join(TLabelCore* label, int id) : TOperator(label, id) { OperatorKind = OpConcatenation; }
  int Evaluate() override { return 0; }
  bool IsPrinterComputable() const override { return true; }
};

// The label's answers about its driver and functions, set by each case and put back afterwards.
class BarcodeValueTest : public BarcodeObjectTest {
 protected:
  void SetUp() override {
    BarcodeObjectTest::SetUp();
    saved_ = VarLabelLink();
    VarLabelLink().VariableSupport = [this](TLabelCore*) { return support; };
    VarLabelLink().PrinterClockPictures = [this](TLabelCore*, bool) { return printerPictures; };
    VarLabelLink().SampleDisplayMode = [this](TLabelCore*) { return sampleMode; };
    VarLabelLink().UsePrinterSideVariables = [this](TLabelCore*) { return printerSide; };
    VarLabelLink().Functions = [this](TLabelCore*) {
      std::vector<TVarFunction*> list;
      for (auto& f : functions) list.push_back(f.get());
      return list;
    };
  }
  void TearDown() override {
    functions.clear();
    VarLabelLink() = saved_;
    BarcodeObjectTest::TearDown();
  }
  TClockVar* PrinterClock(const std::string& picture) {
    auto* c = new TClockVar(label.get());
    c->ID = 700 + static_cast<int>(label->Vars.Size());
    c->InputType = VarPrinterClock;
    c->SetPictureType(PictureDate);
    c->GetInputPicture()->Text = c->GetOutputPicture()->Text = picture;
    label->Vars.Add(c);
    return c;
  }
  TPromptVar* Prompted(bool counts, bool fixed) {
    auto* p = new TPromptVar(label.get());
    p->ID = 800 + static_cast<int>(label->Vars.Size());
    p->InputType = VarPrompted;
    p->Length = 6;
    p->DefaultType = fixed ? 2 : 1;
    p->Value = p->DefaultValue = TKadroContents("000001");
    p->VarIncrement.IncrementType = counts ? 1 : 0;
    label->Vars.Add(p);
    return p;
  }
  void FeedIntoJoin(TVar* v) {
    functions.push_back(std::make_unique<Join>(label.get(), 900 + static_cast<int>(functions.size())));
    functions.back()->AddInput(v);
    auto* out = new TVar(label.get(), 950 + static_cast<int>(functions.size()));
    out->InputType = VarFunctionOutput;
    label->Vars.Add(out);
    functions.back()->AddOutput(out);
  }

  uint16_t support = 0;
  std::vector<std::string> printerPictures;
  int sampleMode = 0;
  bool printerSide = false;
  std::vector<std::unique_ptr<Join>> functions;

 private:
  TVarLabelLink saved_;
};

// A clock the printer would keep stays the printer's only when the driver keeps clocks (bits 0x08
// or 0x10), knows its picture (else the first picture it knows is taken) and, for a clock that
// feeds a concatenation, computes such concatenations (0x20); otherwise the program computes it.
// A label being read keeps what it holds.
TEST_F(BarcodeValueTest, APrinterKeptClockFallsBackToTheProgramsClockByDriverBits) {
  struct Case {
    const char* name;
    uint16_t support;
    std::vector<std::string> known;
    bool concat, reading;
    int kind;
    const char* picture;
  } const cases[] = {
      {"no clock bits", 0x01, {"DD.MM.YY"}, false, false, VarClock, "DD.MM.YY"},
      {"dates kept, picture known", 0x08, {"DD.MM.YY"}, false, false, VarPrinterClock, "DD.MM.YY"},
      {"times kept, another picture taken", 0x10, {"YYYY-MM-DD", "DD/MM/YY"}, false, false, VarPrinterClock, "YYYY-MM-DD"},
      {"no picture the printer knows", 0x08, {}, false, false, VarClock, "DD.MM.YY"},
      {"in a concatenation the printer cannot compute", 0x08, {"DD.MM.YY"}, true, false, VarClock, "DD.MM.YY"},
      {"in a concatenation the printer computes", 0x28, {"DD.MM.YY"}, true, false, VarPrinterClock, "DD.MM.YY"},
      {"while the label is read", 0x00, {}, false, true, VarPrinterClock, "DD.MM.YY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support = c.support;
    printerPictures = c.known;
    TClockVar* clock = PrinterClock("DD.MM.YY");
    if (c.concat) FeedIntoJoin(clock);
    TBarcode* b = Barcode(bc::TypeCode128, "01.02.26");
    b->Variable = clock;
    label->ReadingObjects = c.reading;
    b->RecalcContents();
    label->ReadingObjects = false;
    EXPECT_EQ(clock->InputType, c.kind);
    EXPECT_EQ(clock->GetOutputPicture()->Text, c.picture);
    b->Variable = nullptr;
    functions.clear();
  }
}

// Outside a print run a linked value stands for what the run fills in, except a fixed prompted
// value and a sample shown from the variable's preview value; without a variable there is
// nothing to fill in.
TEST_F(BarcodeValueTest, APrinterSideValueIsMarkedOnlyForValuesTheRunFillsIn) {
  struct Case {
    const char* name;
    bool variable, fixed, preview;
    int sampleMode;
    bool printerValue;
  } const cases[] = {
      {"fixed text", false, false, false, 0, false},
      {"counter", true, false, false, 0, true},
      {"fixed prompted value", true, true, false, 0, false},
      {"sample shown from the preview value", true, false, true, 1, false},
      {"sample mode without a preview value", true, false, false, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sampleMode = c.sampleMode;
    TBarcode* b = Barcode(bc::TypeCode128, "000001");
    if (c.variable) {
      TPromptVar* p = Prompted(!c.fixed, c.fixed);
      if (c.preview) p->PreviewValue = TKadroContents("000042");
      b->Variable = p;
    }
    b->RecalcContents();
    EXPECT_EQ(b->Description.PrinterValue, c.printerValue);
    EXPECT_FALSE(b->PlaceholderShown);
    b->Variable = nullptr;
  }
}

// Characters outside the barcode's set are refused where the value is set, with the reason,
// instead of being printed changed (Code 39 would print lower case as upper case). Characters
// beyond the 8-bit set are the engine's to judge: a matrix code takes them.
TEST_F(BarcodeValueTest, ValuesOutsideTheBarcodesCharactersAreRefusedWithTheReason) {
  TFormats& formats = FormatList();
  const TFormats before = formats;
  const int n = engine.EnumFormats(nullptr, 0);
  std::vector<uint8_t> records(static_cast<size_t>(n) * TFormatDef::kSize);
  engine.EnumFormats(records.data(), n);
  AddEngineFormats(records.data(), n);

  TBarcode* b = Barcode(bc::TypeCode39, "ABC-1");
  ExtKadroError().Clear();
  EXPECT_FALSE(b->SetContents("abc-1", -1, 0));
  EXPECT_EQ(b->Contents, TKadroContents("ABC-1"));
  long id = 0;
  TKadroContents text;
  ASSERT_GE(ExtKadroError().GetEntryCount(), 2);
  ExtKadroError().GetEntry(0, id, text);
  EXPECT_EQ(id, 1099);
  ExtKadroError().GetEntry(1, id, text);
  EXPECT_EQ(text.Narrow(), "Contents=abc-1");
  ExtKadroError().Clear();

  // A linked value outside a run stands in for the design view; in a run it is refused.
  b->Variable = Prompted(false, false);
  EXPECT_TRUE(b->SetContents("abc", -1, 0));
  TLabelRun run;
  label->Production = &run;
  EXPECT_FALSE(b->SetContents("xyz", -1, 0));
  label->Production = nullptr;
  b->Variable = nullptr;
  ExtKadroError().Clear();

  Barcode(bc::TypeQrCode, TKadroContents(u"Z\u00FCrich \u6771\u4EAC"));

  // The program's store keeps the added sets; the list goes back to what it was.
  formats = before;
}

// In a run, a value that makes the bars run past the label's edge stops the run with the reason;
// the barcode keeps its last value.
TEST_F(BarcodeValueTest, ARunRefusesAValueThatPushesTheBarsPastTheLabelsEdge) {
  label->Settings.LabelSizeX = 4000;
  label->Settings.LabelSizeY = 3000;
  TBarcode* b = Barcode(bc::TypeCode128, "A1", 100, 100);
  const RECT before = b->Rect;
  ASSERT_LT(before.right, 4000);
  TLabelRun run;
  label->Production = &run;
  ExtKadroError().Clear();
  EXPECT_TRUE(b->SetContents("B2", -1, 0));
  EXPECT_FALSE(b->SetContents(std::string(60, 'W'), -1, 0));
  label->Production = nullptr;
  EXPECT_EQ(b->Contents, TKadroContents("B2"));
  long id = 0;
  TKadroContents text;
  ASSERT_GE(ExtKadroError().GetEntryCount(), 1);
  ExtKadroError().GetEntry(0, id, text);
  EXPECT_EQ(id, 1602);
  ExtKadroError().Clear();
  // Outside a run the value is taken: the design view shows the barcode outside the label.
  EXPECT_TRUE(b->SetContents(std::string(60, 'W'), -1, 0));
}

// A linked value the engine refuses is shown padded with "?" to the variable's length only as the
// design view's sample; otherwise the refusal reaches the caller and nothing is padded.
TEST_F(BarcodeValueTest, OnlyASampleIsPaddedWithQuestionMarks) {
  for (int mode : {1, 0}) {
    SCOPED_TRACE(mode);
    sampleMode = mode;
    TBarcode* b = Barcode(bc::TypeCode128, "000001");
    // Six characters exactly: "12" alone does not encode, "12????" does.
    b->Description.FixedLength = true;
    b->Description.Length = 6;
    TPromptVar* p = Prompted(true, false);
    p->PreviewValue = TKadroContents("000042");
    b->Variable = p;
    b->Contents = TKadroContents("12");
    if (mode == 1) {
      EXPECT_NO_THROW(b->RecalcContents());
      EXPECT_TRUE(b->PlaceholderShown);
      EXPECT_EQ(b->Contents, TKadroContents("12"));  // the text itself stays
    } else {
      EXPECT_THROW(b->RecalcContents(), TXOwl);
      EXPECT_FALSE(b->PlaceholderShown);
    }
    b->Variable = nullptr;
  }
}

// A counting prompted value that a concatenation takes is left to the printer only when the
// label leaves its variables to the printer or the driver counts inside concatenations (bit 0x2
// of its second capability word); otherwise the barcode's printer-variable mark goes.
TEST_F(BarcodeValueTest, ACountedInputOfAConcatenationStaysWithTheProgramUnlessThePrinterCounts) {
  struct Case {
    const char* name;
    bool counts, inJoin, printerSide, driverCounts, kept;
  } const cases[] = {
      {"counted, joined, printer cannot count", true, true, false, false, false},
      {"not counted", false, true, false, false, true},
      {"not joined", true, false, false, false, true},
      {"label leaves variables to the printer", true, true, true, false, true},
      {"driver counts in concatenations", true, true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bind(ModelWith("kadro-tl203.model", {{"VariableCaps", c.driverCounts ? "Barcodes = 0x002E" : "Barcodes = 0x0028"}}));
    printerSide = c.printerSide;
    TPromptVar* p = Prompted(c.counts, false);
    if (c.inJoin) FeedIntoJoin(p);
    TBarcode* b = Barcode(bc::TypeCode128, "000001");
    b->Variable = p;
    b->PrinterSideVariable = true;
    b->RecalcContents();
    EXPECT_EQ(b->PrinterSideVariable, c.kept);
    b->Variable = nullptr;
    functions.clear();
  }
}

// A clock the printer keeps is shown only by a barcode that can print each of its values: of the
// barcode's fixed length (15004), drawn by the printer (15039), and in the barcode's characters
// (15011: no dots in a digits-only type). The refused barcode keeps no variable.
TEST_F(BarcodeValueTest, APrinterKeptClockIsLinkedOnlyWhereThePrinterCanPrintIt) {
  Bind("kadro-tl203.model");
  PinClock(2026, 3, 4, 10, 0, 0, 0);
  TFormats& formats = FormatList();
  const TFormats before = formats;
  // The program's own formats (digits-only types take its numeric one) and the engine's.
  ASSERT_GT(LoadGlobalFormats(kadro::platform::ProgramDataDir()), 0);
  const int n = engine.EnumFormats(nullptr, 0);
  std::vector<uint8_t> records(static_cast<size_t>(n) * TFormatDef::kSize);
  engine.EnumFormats(records.data(), n);
  AddEngineFormats(records.data(), n);
  struct Case {
    const char* name;
    int32_t type;
    const char* picture;
    const char* contents;
    int fixedLength;
    bool drawnAsPicture;
    long detail;
    const char* text;
  } const cases[] = {
      {"printed by the printer", bc::TypeCode128, "DD.MM.YY", "01.01.00", 0, false, 0, ""},
      {"another fixed length", bc::TypeCode128, "DD.MM.YY", "01.01.00", 6, false, 15004, "Length=6\r\nContents=DD.MM.YY"},
      {"drawn as a picture", bc::TypeCode128, "DD.MM.YY", "01.01.00", 0, true, 15039, ""},
      {"digits only", bc::TypeInterleaved2of5, "DD.MM.YY", "010100", 0, false, 15011, "FormatName=Numeric\r\nContents=DD.MM.YY"},
      {"digits only, a picture of digits", bc::TypeInterleaved2of5, "DDMMYY", "010100", 0, false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TClockVar* clock = PrinterClock(c.picture);
    TBarcode* b = Barcode(c.type, c.contents);
    b->Description.FixedLength = c.fixedLength > 0;
    b->Description.Length = c.fixedLength;
    b->Description.ForcePicture = c.drawnAsPicture;
    ASSERT_EQ(b->IsNative(), !c.drawnAsPicture);
    const bool linked = b->LinkVariable(clock, false);
    EXPECT_EQ(linked, c.detail == 0);
    if (c.detail == 0) {
      EXPECT_EQ(b->Variable, clock);
      b->Variable = nullptr;
      --clock->UseCount;
      continue;
    }
    EXPECT_EQ(b->Variable, nullptr);
    long id = 0;
    TKadroContents text;
    ASSERT_GE(ExtKadroError().GetEntryCount(), 1);
    ExtKadroError().GetEntry(0, id, text);
    EXPECT_EQ(id, c.detail);
    EXPECT_NE(text.Narrow().find(c.text), std::string::npos) << text.Narrow();
    ExtKadroError().Clear();
  }
  formats = before;
}

// Resizing a barcode with a printer-side value keeps the value on the printer only when the
// driver keeps the variable option of barcodes (its options word has 0x40).
TEST_F(BarcodeValueTest, ResizingGivesTheValueBackToTheProgramWhenTheDriverCannotKeepIt) {
  for (const bool keeps : {true, false}) {
    SCOPED_TRACE(keeps);
    Bind(ModelWith("kadro-tl203.model", {{"DriverInfo", keeps ? "Flags = 0x03F1" : "Flags = 0x03B1"}}));
    TPromptVar* p = Prompted(false, false);
    TBarcode* b = Barcode(bc::TypeCode128, "000001");
    b->Variable = p;
    b->PrinterSideVariable = true;
    b->Rect.right += 200;
    b->RecalcSize();
    EXPECT_EQ(b->PrinterSideVariable, keeps);
    b->Variable = nullptr;
  }
}

// During a run a clock the printer keeps shows the stand-in its picture gives (the picture's
// reading of the present day), whatever the text before: the printer prints its own time there.
TEST_F(BarcodeValueTest, APrinterKeptClockShowsItsPicturesStandInDuringARun) {
  PinClock(2026, 3, 4, 10, 0, 0, 0);
  support = 0x08;
  printerPictures = {"DD.MM.YY"};
  TClockVar* clock = PrinterClock("DD.MM.YY");
  TBarcode* b = Barcode(bc::TypeCode128, "01.01.00");
  b->Variable = clock;
  TLabelRun run;
  label->Production = &run;
  b->RecalcContents();
  label->Production = nullptr;
  EXPECT_EQ(clock->InputType, VarPrinterClock);
  EXPECT_FALSE(b->Description.PrinterValue);
  EXPECT_EQ(b->Contents.Narrow(), "04.03.26");
  b->Variable = nullptr;
}

}  // namespace

// A join made to feed a barcode starts with a placeholder length of 10; linking the barcode sizes
// it from its inputs, so a GS1-128 readable text that the join carries shows and prints whole
// instead of cut to ten characters.
TEST_F(BarcodeValueTest, ABarcodeLinkedToAJoinShowsAndPrintsTheWholeJoinedText) {
  Bind("kadro-tl203.model");
  const std::string readable = "(01)09501101530003(10)L42";
  TPromptVar* human = Prompted(false, true);
  human->Length = static_cast<int>(readable.size());
  human->Value = human->DefaultValue = TKadroContents(readable);
  auto join = std::make_unique<TConcOperator>(label.get(), 900, &label->Vars, 1);
  join->AppendEntry(human);
  TVar* out = join->OutVars[0];
  ASSERT_EQ(out->Length, 10);
  VarLabelLink().Functions = [&](TLabelCore*) { return std::vector<TVarFunction*>{join.get()}; };

  TBarcode* b = Barcode(bc::TypeCode128, "0", 500, 500);
  // Linking, as every print does, leaves the join's length as the user set it.
  ASSERT_TRUE(b->LinkVariable(out, false));
  EXPECT_EQ(out->Length, 10);
  // The barcode wizard gives a join it makes the length of its inputs.
  join->UpdateOutputDefinition();
  EXPECT_EQ(out->Length, static_cast<int>(readable.size()));
  ASSERT_TRUE(b->LinkVariable(out, false));
  ASSERT_EQ(join->Evaluate(), 0);
  EXPECT_EQ(out->Value.Narrow(), readable);
  ASSERT_TRUE(b->SetContents(out->Value, -1, 0));
  EXPECT_EQ(b->Contents.Narrow(), readable);
  EXPECT_GT(b->Width(), 0);
  ASSERT_EQ(PrintOne(*b), 0);
  EXPECT_EQ(ReadPage(false), "CODE-128:" + readable);
  b->Variable = nullptr;
  --out->UseCount;
}
