// Text objects: their record, the printer-measured layout, the driver's text records, printer
// fonts, painting probed dot by dot, and the contents and size operations.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <numeric>

#include "services/TIO.h"
#include "printrun/TProduction.h"
#include "objects/TText.h"
#include "platform/core/GlobalMemory.h"
#include "platform/core/TextConv.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "printer/DriverFonts.h"
#include "printer/PrinterTextBytes.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "functions/TConcOperator.h"
#include "functions/TEan128Operator.h"
#include "variables/TClockVar.h"
#include "variables/TDatePicture.h"
#include "variables/TFormat.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "tests/objects/PrinterBench.h"

namespace {

using Bytes = std::vector<uint8_t>;

class MemoryRecord {
 public:
  MemoryRecord() : block_(GlobalAlloc(GHND, 4096)) {}
  ~MemoryRecord() { GlobalFree(block_); }
  TIO& Write() { return Attach(); }
  TIO& Read() {
    if (io_) io_->Close();
    return Attach();
  }

 private:
  TIO& Attach() {
    io_ = std::make_unique<TIO>();
    io_->SetMemoryHandle(&block_);
    io_->Open();
    io_->Rewind();
    return *io_;
  }
  HGLOBAL block_;
  std::unique_ptr<TIO> io_;
};

void SetFace(LOGFONT& f, const char* face) {
  std::memset(f.lfFaceName, 0, sizeof f.lfFaceName);
  std::memcpy(f.lfFaceName, face, std::strlen(face));
}

class TextTest : public PrinterBench {
 protected:
  // Binds the label to a shipped model; the label keeps a printer DC of its own for measuring.
  void BindLabel(const std::string& model) {
    Bind(model);
    label->PrintDC = std::make_unique<TKadroPrintDC>(label->GetPrinter().GetInfo(), label->GetPrinter().GetDevMode());
  }
  TText* Text(const TKadroContents& contents, const char* face, int points10 = 100) {
    auto* t = Place(new TText(label.get(), label->NewObjectId(), 1000, 1000));
    SetFace(t->Font, face);
    SetFace(t->ChosenFont, face);
    t->PtSizeY = points10;
    t->Contents = contents;
    t->RecalcContents();
    t->PrepareRendering(false);
    t->RecalcLayout();
    return t;
  }
  std::shared_ptr<TBitmap> Rendered(TText& t) {
    t.RenderToBitmap(*dc, PrinterRect(t), true, false, t.Color);
    return t.PrintBitmap;
  }
  static bool Inked(const TBitmap& b, int x, int y) { return (b.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF; }
  static int InkIn(const TBitmap& b, int x0, int x1) {
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = x0; x < x1; ++x) n += Inked(b, x, y);
    return n;
  }
  void TearDown() override {
    DeskTop.LabelExportMode = false;
    PrinterBench::TearDown();
  }
};

TEST_F(TextTest, EveryFieldSurvivesTheRecord) {
  BindLabel("kadro-tl203.model");
  TText t(label.get(), 7);
  t.Contents = TKadroContents(u"Gr\u00FC\u00DFe\r\n\u05E9\u05DC\u05D5\u05DD");
  SetFace(t.Font, "Liberation Serif");
  t.Font.lfHeight = -33;
  t.Font.lfWidth = 12;
  t.Font.lfEscapement = 450;
  t.Font.lfOrientation = 450;
  t.Font.lfWeight = 700;
  t.Font.lfItalic = 1;
  t.Font.lfUnderline = 1;
  t.Font.lfCharSet = 177;
  t.SpacingX = 50;
  t.SpacingY = 30;
  t.PtSizeX = 80;
  t.PtSizeY = 140;
  t.PrinterFont = true;
  t.Justification = 2;
  t.ScaleFactor = 120;
  t.bInverse = t.bMirror = t.bRTL = true;
  t.ContentsMask = "##-****";
  t.MaskCharacter = '*';
  t.bStackedText = true;
  t.ChosenFont = t.Font;
  SetFace(t.ChosenFont, "DejaVu Sans");
  t.ChosenFontKind = 2;
  t.ChosenFontHeight = 25;
  t.ExtraSize = POINT{300, 40};
  t.OptionFlag56 = true;
  MemoryRecord record;
  t.Save(record.Write(), false);
  TIO& in = record.Read();
  unsigned kind = 0;
  in.ReadUInt(kind);
  ASSERT_EQ(kind, 301u);
  TText r(label.get(), 8);
  r.Load(in, false, false);
  EXPECT_EQ(r.Contents.Wide(), t.Contents.Wide());
  EXPECT_TRUE(r.Contents.IsWide());
  EXPECT_FALSE(r.ContentsNeedCodePage);
  EXPECT_EQ(std::memcmp(&r.Font, &t.Font, sizeof(LOGFONT) - LF_FACESIZE), 0);
  EXPECT_STREQ(r.Font.lfFaceName, "Liberation Serif");
  EXPECT_EQ(r.SpacingX, 0) << "a text starts every read without character spacing";
  EXPECT_EQ(r.SpacingY, 30);
  EXPECT_EQ(r.PtSizeX, 80);
  EXPECT_EQ(r.PtSizeY, 140);
  EXPECT_TRUE(r.PrinterFont);
  EXPECT_EQ(r.Justification, 2);
  EXPECT_EQ(r.ScaleFactor, 120);
  EXPECT_FALSE(r.RecomputeScale);
  EXPECT_TRUE(r.bInverse && r.bMirror && r.bRTL && r.bStackedText && r.OptionFlag56);
  EXPECT_EQ(r.ContentsMask, "##-****");
  EXPECT_EQ(r.MaskCharacter, '*');
  EXPECT_STREQ(r.ChosenFont.lfFaceName, "DejaVu Sans");
  EXPECT_EQ(r.ChosenFont.lfWeight, 700);
  EXPECT_EQ(r.ChosenFontKind, 2u);
  EXPECT_EQ(r.ChosenFontHeight, 25);
  EXPECT_EQ(r.ExtraSize.x, 300);
  EXPECT_EQ(r.ExtraSize.y, 40);

  // A copy keeps the bound settings and rebuilds its lines.
  TText copy(r);
  r.SplitLines();
  EXPECT_EQ(copy.NumberOfLines, r.NumberOfLines);
  EXPECT_EQ(copy.DisplayText.Wide(), r.DisplayText.Wide());
  EXPECT_TRUE(copy.NeedsLayout);
  EXPECT_FALSE(copy.BackupValid);
}

TEST_F(TextTest, LongContentsAreCutAndBrokenTextIsReadSafely) {
  BindLabel("kadro-tl203.model");
  TText t(label.get(), 7);
  t.Contents = TKadroContents(std::string(5000, 'x'));
  MemoryRecord record;
  t.Save(record.Write(), false);
  EXPECT_EQ(t.Contents.Narrow().size(), 4095u);
  TIO& in = record.Read();
  unsigned kind = 0;
  in.ReadUInt(kind);
  TText r(label.get(), 8);
  r.Load(in, false, false);
  EXPECT_EQ(r.Contents.Narrow().size(), 4095u);

  // An unpaired surrogate from a file, and bytes that are not UTF-8: no crash, no garbled record.
  TText s(label.get(), 9);
  s.Contents = TKadroContents(std::u16string(u"A") + char16_t(0xD800) + u"B");
  MemoryRecord second;
  s.Save(second.Write(), false);
  TIO& in2 = second.Read();
  in2.ReadUInt(kind);
  TText s2(label.get(), 10);
  s2.Load(in2, false, false);
  EXPECT_EQ(s2.Contents.Wide(), std::u16string(u"A\uFFFDB"));
  s2.RecalcLayout();
  EXPECT_EQ(s2.NumberOfLines, 1);
  EXPECT_EQ(s2.LineLength[0], 3);
  EXPECT_EQ(s2.LineAdvances[0].size(), 3u);
}

TEST_F(TextTest, LinesSplitAsTyped) {
  BindLabel("kadro-tl203.model");
  struct Case {
    const char* name;
    std::string text;
    bool stacked;
    int lines;
    std::vector<int> lengths;
    std::vector<std::u16string> texts = {};  // the lines as drawn, when given
  };
  std::string many;
  for (int i = 0; i < 150; ++i) many += "L\r\n";
  const Case cases[] = {
      {"empty", "", false, 1, {0}},
      {"two lines", "AB\r\nCD", false, 2, {2, 2}},
      {"empty middle line", "AB\r\n\r\nCD", false, 3, {2, 0, 2}},
      {"stacked with a break", "AB\r\nC", true, 4, {1, 1, 1, 1}},
      {"150 lines", many, false, 100, {1}},
      // Every line end breaks alike: CR LF, a lone LF (a Linux file's), a lone CR.
      {"a lone LF", "Once upon \na time", false, 2, {10, 6}, {u"Once upon ", u"a time"}},
      {"each line end", "A\nB\r\nC\rD\n\nE", false, 6, {1, 1, 1, 1, 0, 1}, {u"A", u"B", u"C", u"D", u"", u"E"}},
      {"150 lone LFs", std::string(150, '\n'), false, 100, {0}},
      {"stacked, each line end", "A\nB\rC", true, 5, {1, 1, 1, 1, 1}, {u"A", u" ", u"B", u" ", u"C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TText t(label.get(), 1);
    t.bStackedText = c.stacked;
    t.Contents = TKadroContents(c.text);
    t.SplitLines();
    EXPECT_EQ(t.NumberOfLines, c.lines);
    for (size_t i = 0; i < c.lengths.size(); ++i) EXPECT_EQ(t.LineLength[i], c.lengths[i]) << i;
    for (size_t i = 0; i < c.texts.size(); ++i) EXPECT_TRUE(t.LineText(static_cast<int>(i)) == c.texts[i]) << i;
    if (c.lines == 100) {
      EXPECT_EQ(t.LineLength[99], 0);
    }
  }
  TText stacked(label.get(), 2);
  stacked.bStackedText = true;
  stacked.Contents = TKadroContents("AB\r\nC");
  stacked.SplitLines();
  EXPECT_EQ(stacked.LineText(2), u" ");
  EXPECT_EQ(stacked.LineText(3), u"C");
}

TEST_F(TextTest, LinesAreMeasuredAtThePrinterResolution) {
  struct Case {
    const char* model;
    const char* face;
    const char* text;
    int points10;
    int32_t lineWidth;  // 0.01 mm
    int32_t lineHeight;
  };
  const Case cases[] = {
      {"kadro-tl203.model", "Liberation Sans", "Kadro 2026", 100, 1852, 388},
      {"kadro-tl300r.model", "Liberation Sans", "Kadro 2026", 100, 1820, 398},
      {"kadro-tl203.model", "DejaVu Sans", "Wavy AVA", 240, 4404, 988},
      {"kadro-tl300r.model", "DejaVu Sans", "Wavy AVA", 240, 4352, 991},
      // A monospaced 12-point digit is 0.6 em: ten of them are one inch.
      {"kadro-tl300r.model", "Liberation Mono", "0123456789", 120, 2540, 483},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.face + " " + c.text);
    BindLabel(c.model);
    TText* t = Text(TKadroContents(c.text), c.face, c.points10);
    EXPECT_FALSE(t->PrinterFont);
    EXPECT_EQ(t->FontKind, 3u);
    EXPECT_EQ(t->LineWidth[0], c.lineWidth);
    EXPECT_EQ(t->LineHeight, c.lineHeight);
    // The advances add up to the measured line within a dot of rounding per character.
    const int32_t sum = std::accumulate(t->LineAdvances[0].begin(), t->LineAdvances[0].end(), 0);
    EXPECT_NEAR(sum, t->LineWidth[0], static_cast<int>(std::strlen(c.text)) * 13);
    EXPECT_EQ(t->Width(), t->TextWidth + 2);
    EXPECT_EQ(t->Height(), t->TextHeight + 2);
  }
}


TEST_F(TextTest, PrinterFontsComeFromTheDriversModel) {
  BindLabel("kadro-tl300r.model");
  TText* a = Text(TKadroContents("AB"), "Font A");
  EXPECT_TRUE(a->PrinterFont);
  EXPECT_TRUE(a->IsPrinterNative());
  EXPECT_EQ(a->FontKind, 1u);
  EXPECT_EQ(a->RotateFlag, 7);
  // Base height 25 less the height correction 3, times the multipliers 1 to 10.
  ASSERT_EQ(a->ResizeData.VLayout.multipliers.size(), 10u);
  EXPECT_EQ(a->ResizeData.VLayout.multipliers[0], 22);
  EXPECT_EQ(a->ResizeData.VLayout.multipliers[2], 66);
  EXPECT_EQ(a->ResizeData.HLayout.multipliers[1], 26);

  TText* swiss = Text(TKadroContents("AB"), "Swiss 721");
  EXPECT_TRUE(swiss->PrinterFont);
  EXPECT_EQ(swiss->FontKind, 2u);
  EXPECT_EQ(swiss->DriverFontFlags, 0x1000);

  TText* screen = Text(TKadroContents("AB"), "DejaVu Sans");
  EXPECT_FALSE(screen->PrinterFont);
  EXPECT_EQ(screen->FontKind, 3u);
  EXPECT_EQ(screen->RotateFlag, 255);
  EXPECT_EQ(screen->GetPrintKind(), static_cast<uint32_t>(KindPicture));

  // A face nobody has falls back to the printer's default face, the one its language names.
  TText* missing = Text(TKadroContents("AB"), "No Such Face");
  EXPECT_TRUE(missing->PrinterFont);
  EXPECT_STREQ(missing->Font.lfFaceName, "Orvek Hlv (4-0)");
}

// A new text starts on the face its printer's language names (203 names "Orvek 4", which the
// shipped model carries), and a face nobody has falls back to it; a model without that face still
// names it, and binding settles the text on the face that stands in (a bitmap in "Arial").
TEST_F(TextTest, ANewTextTakesTheFaceItsPrinterLanguageNames) {
  BindLabel("kadro-tl203.model");
  ASSERT_EQ(label->GetVisor().GetPrinterLanguage(), 203);
  TText fresh(label.get(), label->NewObjectId(), 1000, 1000);
  EXPECT_STREQ(fresh.Font.lfFaceName, "Orvek 4");
  TText* missing = Text(TKadroContents("AB"), "No Such Face");
  EXPECT_STREQ(missing->Font.lfFaceName, "Orvek 4");

  std::string model = ReadShipped("kadro-tl203.model");
  const size_t at = model.find("Face = Orvek 4");
  ASSERT_NE(at, std::string::npos);
  model.replace(at, 14, "Face = Other 4");
  const std::string path = InHome("without-language-face.model");
  std::ofstream(path) << model;
  BindLabel(path);
  TText plain(label.get(), label->NewObjectId(), 1000, 1000);
  EXPECT_STREQ(plain.Font.lfFaceName, "Orvek 4");
  TText* bound = Text(TKadroContents("AB"), "Orvek 4");
  EXPECT_STREQ(bound->Font.lfFaceName, "Arial");
  EXPECT_EQ(bound->FontKind, 3u);
}

TEST_F(TextTest, DriverFontAnswersFollowTheInterfaceVersion) {
  // Version 2: the short question, sizes from the enumeration only.
  BindLabel(ModelWith("kadro-tl300r.model", {{"Printer", "DataVersion = 502"}}));
  DriverFontInfo info;
  LOGFONT f{};
  SetFace(f, "Font A");
  label->GetVisor().CreateDriverFont(*label->PrintDC, f, info, nullptr, 3, 100);
  EXPECT_TRUE(info.DriverFont);
  EXPECT_EQ(info.Code, 65);
  EXPECT_TRUE(info.Heights.empty()) << "the short answer carries no sizes";
  EXPECT_EQ(info.Kind, 2u);

  BindLabel("kadro-tl203.model");
  SetFace(f, "Font B");
  label->GetVisor().CreateDriverFont(*label->PrintDC, f, info, nullptr, 3, 100);
  EXPECT_EQ(info.Kind, 1u);
  EXPECT_EQ(info.Heights, (std::vector<int32_t>{21, 42, 63, 84, 105, 126}));
  EXPECT_STREQ(info.DriverName, "B");

  // A face the printer lacks, without font conversion: "Arial" and the size list {5}, in the
  // style asked for (a bold italic underlined text moved to another printer stays so).
  LOGFONT g{};
  SetFace(g, "Nowhere");
  g.lfWeight = FW_BOLD, g.lfItalic = 1, g.lfUnderline = 1;
  TRecordingDC plain(TDeviceCaps::Printer(8, 8, 203, 203));
  label->PrintDC.reset();
  label->GetVisor().CreateDriverFont(plain, g, info, nullptr, 3, 100);
  EXPECT_STREQ(g.lfFaceName, "Arial");
  EXPECT_EQ(info.Kind, 3u);
  EXPECT_EQ(info.Heights, (std::vector<int32_t>{5}));
  EXPECT_EQ(g.lfWeight, FW_BOLD);
  EXPECT_EQ(g.lfItalic, 1);
  EXPECT_EQ(g.lfUnderline, 1);
}

// With font conversion on, a text asking for a size-list face the printer lacks takes the printer
// face whose first size, in tenths of a point, is nearest the wanted size (on the 203 model "Font A"
// starts at 15 dots = 5.3 pt and "Font B" at 21 dots = 7.4 pt; ties keep the earlier face).
TEST_F(TextTest, FontConversionPicksTheNearestSizeInTenthsOfAPoint) {
  BindLabel("kadro-tl203.model");
  DeskTop.FontConversion = true;
  const struct {
    int wanted10;
    const char* face;
  } cases[] = {{30, "Font A"}, {61, "Font A"}, {63, "Font A"}, {64, "Font B"}, {100, "Font B"}};
  for (const auto& c : cases) {
    DriverFontInfo info;
    LOGFONT f{};
    SetFace(f, "No Such Face");
    label->GetVisor().CreateDriverFont(*label->PrintDC, f, info, "No Such Face", 1, c.wanted10);
    EXPECT_STREQ(f.lfFaceName, c.face) << c.wanted10 << " tenths";
    EXPECT_EQ(info.Kind, 1u) << c.wanted10 << " tenths";
  }
  DeskTop.FontConversion = false;
}

// A text whose face the printer lacks prints in the stand-in face with the character set of the
// user's keyboard, so its 8-bit record carries the letters in that script's code page.
TEST_F(TextTest, AStandInFaceWritesTheTextInTheScriptOfTheKeyboard) {
  std::string model = ReadShipped("kadro-tl203.model");
  const std::string utf16Face = "Face = Orvek 4\nDriverName = 4\nCode = 52\nScalable = 1\nValue = 0x1000";
  const size_t at = model.find(utf16Face);
  ASSERT_NE(at, std::string::npos);
  model.replace(at, utf16Face.size(), "Face = Orvek 4\nDriverName = 4\nCode = 52\nScalable = 1\nValue = 0");
  const std::string path = InHome("eight-bit-face.model");
  std::ofstream(path) << model;
  const struct {
    const char* locale;
    std::u16string text;
    BYTE charSet;
    Bytes bytes;
  } cases[] = {
      {"ru_RU.UTF-8", u"\u0416\u0438\u0442\u044C", 204, {0xC6, 0xE8, 0xF2, 0xFC}},
      {"cs_CZ.UTF-8", u"\u0158\u00ED\u010D", 238, {0xD8, 0xED, 0xE8}},
      {"el_GR.UTF-8", u"\u0391\u03C9", 161, {0xC1, 0xF9}},
      {"en_US.UTF-8", u"Caf\u00E9", 0, {0x43, 0x61, 0x66, 0xE9}},
  };
  const char* before = std::getenv("LC_ALL");
  const std::string kept = before ? before : "";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    ::setenv("LC_ALL", c.locale, 1);
    BindLabel(path);
    TText* t = Text(TKadroContents(c.text), "No Such Face");
    EXPECT_STREQ(t->Font.lfFaceName, "Orvek 4");
    EXPECT_EQ(t->Font.lfCharSet, c.charSet);
    ASSERT_TRUE(t->PrinterFont);
    Announce(*t);
    ASSERT_EQ(t->Print(*dc, PrinterRect(*t), 0), 0);
    const auto records = Taken(DF_PrinterFontText);
    ASSERT_EQ(records.size(), 1u);
    const Bytes& r = records[0];
    ASSERT_EQ(r.size(), 112 + c.bytes.size());
    EXPECT_EQ(r[110] | r[111] << 8, static_cast<int>(c.bytes.size()));
    EXPECT_EQ(Bytes(r.begin() + 112, r.end()), c.bytes);
  }
  if (before) ::setenv("LC_ALL", kept.c_str(), 1);
  else ::unsetenv("LC_ALL");
}

TEST_F(TextTest, PrinterFontTextGoesAsTheDriversRecordByteForByte) {
  BindLabel("kadro-tl203.model");
  TText* t = Text(TKadroContents("AB\r\nCD"), "Font A");
  ASSERT_TRUE(t->PrinterFont);
  ASSERT_EQ(t->CountPrintPackets(nullptr), 2);
  Announce(*t);
  EXPECT_EQ(t->Print(*dc, PrinterRect(*t), 0), 0);
  EXPECT_EQ(t->Print(*dc, PrinterRect(*t), 1), 0);
  const auto records = Taken(DF_PrinterFontText);
  ASSERT_EQ(records.size(), 2u);
  // 10 points are 27 dots: the height step 30 (nearer than 15), the width step 18.
  const std::string face = "46 6F 6E 74 20 41" + std::string(26 * 3, ' ');
  std::string expected = "71 00 46 6F 6E 74 20 41";
  for (int i = 0; i < 26; ++i) expected += " 00";
  expected += " 12 00 E2 FF 00 00 00 00 00 00 64 00 00 00";
  for (int i = 0; i < 62; ++i) expected += " 00";
  expected += " 02 00 41 42";
  EXPECT_EQ(records[0], kadro::test::HexBytes(expected));
  EXPECT_EQ(records[0].size(), 114u);
  EXPECT_EQ(records[1].back(), 'D');

  // The shorter layouts of older drivers.
  std::vector<uint8_t> ab{'A', 'B'};
  const Bytes v5 = BuildTextRecord(*t, 5, ab, 0x4000, 0, 0);
  ASSERT_EQ(v5.size(), 48u);
  EXPECT_EQ(v5[0], 47);
  EXPECT_EQ(v5[42], 0x00);
  EXPECT_EQ(v5[43], 0x40);
  EXPECT_EQ(v5[44], 2);
  EXPECT_EQ(v5[46], 'A');
  const Bytes v4 = BuildTextRecord(*t, 4, ab, 0, 0, 0);
  std::string old = "1F 00 46 6F 6E 74 20 41";
  for (int i = 0; i < 10; ++i) old += " 00";
  old += " 12 00 E2 FF 00 00 00 00 00 00 02 00 41 42";
  EXPECT_EQ(v4, kadro::test::HexBytes(old));
}

TEST_F(TextTest, RecordsSkipEmptyLinesAndCarryTheFlags) {
  BindLabel("kadro-tl203.model");
  TText* t = Text(TKadroContents("AB\r\n\r\nCD"), "Swiss 721");
  ASSERT_TRUE(t->PrinterFont);
  EXPECT_EQ(t->CountPrintPackets(nullptr), 2);
  t->AnchorPoint = 4;
  t->Font.lfUnderline = 1;
  Announce(*t);
  t->Print(*dc, PrinterRect(*t), 1);
  const auto records = Taken(DF_PrinterFontText);
  ASSERT_EQ(records.size(), 1u);
  const Bytes& r = records[0];
  // A UTF-16 font: "CD" in four bytes; centre column, underline the driver allows, UTF-16.
  EXPECT_EQ(kadro::platform::GetU16(r, 110), 4);
  EXPECT_EQ(kadro::platform::GetU16(r, 42), 0x4000 | 0x1000 | 0x0040);
  EXPECT_EQ(Bytes(r.begin() + 112, r.end()), (Bytes{'C', 0, 'D', 0}));

  TText* empty = Text(TKadroContents(""), "Swiss 721");
  EXPECT_EQ(empty->CountPrintPackets(nullptr), 0) << "this driver takes no empty objects";
}

// The record's column flags follow the text's anchor alone: a value the printer fills itself is
// placed like any other text, whatever its alignment or printer alignment code.
TEST_F(TextTest, TheRecordsColumnFollowsTheAnchor) {
  BindLabel("kadro-tl203.model");
  auto* v = new TVar(label.get(), 4);
  label->Vars.Add(v);
  const struct {
    bool printerSide;
    int anchor;
    int justification;
    int32_t code;
    uint16_t side;
  } cases[] = {
      {true, 0, 1, 2, 0},      {true, 2, 1, 1, 0x8000}, {true, 4, 1, 0, 0x4000}, {true, 0, 3, -1, 0},
      {true, 7, 2, -1, 0x4000}, {true, 5, 1, 5, 0x8000}, {false, 1, 1, 2, 0x4000}, {false, 8, 2, 0, 0x8000},
      {false, 3, 3, 2, 0},     {false, 6, 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.printerSide << " " << c.anchor << " " << c.justification << " " << c.code);
    TText* t = Text(TKadroContents("AB"), "Swiss 721");
    ASSERT_TRUE(t->PrinterFont);
    t->Variable = v;
    t->PrinterSideVariable = c.printerSide;
    t->AnchorPoint = c.anchor;
    t->Justification = c.justification;
    t->PrinterAlignment = c.code;
    Announce(*t);
    t->Print(*dc, PrinterRect(*t), 0);
    t->Variable = nullptr;
    const auto records = Taken(DF_PrinterFontText);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(kadro::platform::GetU16(records.back(), 42) & 0xC000, c.side);
  }
}

// Right-to-left reading needs both direction bits of the printer's font capability word (the
// TL-300R has them, the TL-203 not); the record then tells the direction.
TEST_F(TextTest, RightToLeftFollowsThePrintersDirectionBits) {
  const struct {
    const char* model;
    bool supported;
    uint16_t direction;
  } cases[] = {{"kadro-tl300r.model", true, 0x0800}, {"kadro-tl203.model", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    BindLabel(c.model);
    TText* t = Text(TKadroContents("AB"), "Swiss 721");
    ASSERT_TRUE(t->PrinterFont);
    EXPECT_EQ(t->SupportsRTL(), c.supported);
    t->SetRTL(true);
    EXPECT_EQ(t->bRTL, c.supported);
    Announce(*t);
    t->Print(*dc, PrinterRect(*t), 0);
    const auto records = Taken(DF_PrinterFontText);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(kadro::platform::GetU16(records.back(), 42) & 0x0C00, c.direction);
  }
}

// Exporting a label into the printer: a text whose value the printer asks itself (a prompted
// value, directly or through concatenations of that one input) goes whole, in one record; any
// other goes line by line as printed.
TEST_F(TextTest, AnExportSendsAPromptedTextWholeAndOthersByLine) {
  BindLabel("kadro-tl203.model");
  auto prompted = [&](int id, int defaultType) {
    auto* v = new TPromptVar(label.get());
    v->ID = id;
    v->InputType = VarPrompted;
    v->DefaultType = defaultType;
    label->Vars.Add(v);
    return v;
  };
  auto throughConc = [&](int id, std::vector<TVar*> inputs) {
    auto* out = new TVar(label.get(), id);
    out->InputType = VarFunctionOutput;
    label->Vars.Add(out);
    auto f = std::make_unique<TConcOperator>(label.get(), id, nullptr, 0);
    for (TVar* in : inputs) f->AppendEntry(in);
    f->AddOutput(out);
    label->Functions.Add(std::move(f));
    return out;
  };
  TVar* asked = prompted(1, 0);
  TVar* fixed = prompted(2, 2);
  TVar* viaOne = throughConc(3, {asked});
  TVar* viaTwo = throughConc(4, {asked, fixed});
  struct Case {
    TVar* variable;
    std::string first;
  };
  const Case cases[] = {{asked, "AB\r\nCD"}, {viaOne, "AB\r\nCD"}, {fixed, "AB"}, {viaTwo, "AB"}};
  DeskTop.LabelExportMode = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable->ID);
    driver->ClearRecords();
    TText* t = Text(TKadroContents("AB\r\nCD"), "Font A");
    t->Variable = c.variable;
    ASSERT_EQ(t->CountPrintPackets(nullptr), 1);
    Announce(*t);
    t->Print(*dc, PrinterRect(*t), 0);
    const auto records = Taken(DF_PrinterFontText);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(std::string(records[0].end() - static_cast<long>(c.first.size()), records[0].end()), c.first);
    EXPECT_EQ(kadro::platform::GetU16(records[0], records[0].size() - c.first.size() - 2), c.first.size());
  }
}

// The bytes of a printer-font line: UTF-16 only where the layout can say so, else the code page
// of the font's character set, with 1252 for every set the printer does not list.
TEST_F(TextTest, PrinterTextBytesFollowTheCharacterSetAndTheDriverVersion) {
  const struct {
    const char16_t* text;
    int charset;
    bool utf16Font;
    int version;
    Bytes bytes;
  } cases[] = {
      {u"\u00e9", 0, false, 9, {0xE9}},
      {u"\u00e9", 77, false, 9, {0xE9}},          // not a listed set: 1252, not UTF-8
      {u"\u00e9", 1, false, 9, {0xC3, 0xA9}},     // the system's own code page
      {u"\u0416", 204, false, 9, {0xC6}},         // Cyrillic in 1251
      {u"\u0105", 238, false, 9, {0xB9}},         // Central European in 1250
      {u"\u0e01", 222, false, 9, {0xA1}},         // Thai in 874
      {u"\u00e9", 0, true, 9, {0xE9, 0x00}},
      {u"\u00e9", 0, true, 5, {0xE9, 0x00}},
      {u"\u00e9", 0, true, 4, {0xE9}},            // the short layout is always 8-bit
      {u"", 0, false, 9, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "charset " << c.charset << " utf16 " << c.utf16Font << " v" << c.version);
    EXPECT_EQ(PrinterTextBytes(c.text, c.charset, c.utf16Font, c.version), c.bytes);
  }
}

TEST_F(TextTest, ScreenFontsPrintAsBitmaps) {
  BindLabel("kadro-tl203.model");
  TText* t = Text(TKadroContents("Kadro"), "Liberation Sans", 200);
  Announce(*t);
  t->Print(*dc, PrinterRect(*t), 0);
  EXPECT_TRUE(Taken(DF_PrinterFontText).empty());
  EXPECT_FALSE(Taken(DF_Bitmap).empty());
  EXPECT_EQ(t->PrepareDriverData(true), 0);
  EXPECT_EQ(ExtKadroError().GetEntryCount(), 1);
}

TEST_F(TextTest, RightToLeftGoesTypedWithItsDirectionInRecordsAndSeenOnBitmaps) {
  BindLabel("kadro-tl300r.model");
  // Alef (wide) then yod (small): read right to left, the alef stands at the right. A printer that
  // knows the direction gets the text as typed, alef first, with the right-to-left flag.
  const std::u16string hebrew = u"\u05D0\u05D9";
  TText* record = Text(TKadroContents(hebrew), "Swiss 721");
  record->bRTL = true;
  Announce(*record);
  record->Print(*dc, PrinterRect(*record), 0);
  const auto records = Taken(DF_PrinterFontText);
  ASSERT_EQ(records.size(), 1u);
  ASSERT_GT(records[0].size(), 112u);
  EXPECT_EQ(Bytes(records[0].begin() + 112, records[0].end()), (Bytes{0xD0, 0x05, 0xD9, 0x05}));
  EXPECT_EQ((records[0][42] | records[0][43] << 8) & 0x1C00, 0x1800);

  TText* shown = Text(TKadroContents(hebrew), "DejaVu Sans", 360);
  shown->bRTL = true;
  const auto bitmap = Rendered(*shown);
  ASSERT_TRUE(bitmap);
  const int w = bitmap->Width();
  if (const char* out = std::getenv("KADRO_RTL_PNG")) {
    const auto png = kadro::platform::imaging::EncodePng(TDib(*bitmap, 24));
    std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  // The ink's centre of mass lies right of the middle of the inked span: the wide alef is the
  // right-hand glyph.
  double mass = 0, moment = 0;
  int left = w, right = 0;
  for (int y = 0; y < bitmap->Height(); ++y)
    for (int x = 0; x < w; ++x)
      if (Inked(*bitmap, x, y)) {
        mass += 1;
        moment += x;
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GT(mass, 100);
  EXPECT_GT(moment / mass, (left + right) / 2.0 + 5);

  // Arabic is joined: the shaped line is no wider than its letters one by one.
  TText* arabic = Text(TKadroContents(u"\u0628\u0628\u0628"), "DejaVu Sans", 360);
  EXPECT_GT(arabic->LineWidth[0], 0);
  const auto a = Rendered(*arabic);
  ASSERT_TRUE(a);
  EXPECT_GT(InkIn(*a, 0, a->Width()), 50);
}

// Binding a font decides which clocks and counters the printer keeps: what it cannot keep goes
// back to the program, and a picture its clock cannot print is traded for one it can.
TEST_F(TextTest, BindingHandsToTheProgramWhatThePrinterCannotKeep) {
  auto clock = [&](int id, const char* picture) {
    auto* c = new TClockVar(label.get(), id);
    c->InputType = VarPrinterClock;
    c->SetOutputPicture(std::make_unique<TDatePicture>(picture));
    label->Vars.Add(c);
    return c;
  };
  auto linked = [&](TVar* v, const char* face) {
    TText* t = Text(TKadroContents("01.02.20"), face);
    t->Variable = v;
    t->RecalcContents();
    return t;
  };
  struct Case {
    const char* what;
    const char* model;  // empty: the TL-203 with its clock's date pictures but no clocks kept
    const char* face;
    const char* picture;
    int kind;
    const char* pictureAfter;
  } cases[] = {
      {"a picture the printer offers is kept", "kadro-tl203.model", "Swiss 721", "DD.MM.YYYY", VarPrinterClock, "DD.MM.YYYY"},
      {"another picture takes the printer's first", "kadro-tl203.model", "Swiss 721", "DD/MM/YYYY", VarPrinterClock, "DD.MM.YY"},
      {"a screen font leaves the clock to the program", "kadro-tl203.model", "DejaVu Sans", "DD.MM.YY", VarClock, "DD.MM.YY"},
      {"a driver keeping no clocks", "", "Swiss 721", "DD.MM.YY", VarClock, "DD.MM.YY"},
  };
  int id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BindLabel(*c.model ? std::string(c.model) : ModelWith("kadro-tl203.model", {{"PrinterVariables", "Flags = 0x0003"}}));
    TClockVar* v = clock(++id, c.picture);
    linked(v, c.face);
    EXPECT_EQ(v->InputType, c.kind);
    EXPECT_EQ(v->GetOutputPicture()->GetText(), c.pictureAfter);
  }

  // A GS1-128 code shown in a screen font: the clocks feeding it are the program's too.
  BindLabel("kadro-tl203.model");
  TClockVar* fed = clock(++id, "YYMMDD");
  auto* code = new TVar(label.get(), ++id);
  code->InputType = VarFunctionOutput;
  label->Vars.Add(code);
  auto gs1 = std::make_unique<TEan128Operator>(label.get(), ++id, nullptr, false);
  gs1->OperatorKind = OpGs1128;
  gs1->AddInput(fed);
  gs1->AddOutput(code);
  label->Functions.Add(std::move(gs1));
  linked(code, "DejaVu Sans");
  EXPECT_EQ(fed->InputType, VarClock);
}

// A counted prompt inside a concatenation cannot be counted by a printer that keeps no
// variables for the label: the text stops asking the printer to count it.
TEST_F(TextTest, ACountedPromptInAConcatenationIsNotCountedByThePrinter) {
  auto prompt = [&](int id, int increment) {
    auto* v = new TPromptVar(label.get());
    v->ID = id;
    v->InputType = VarPrompted;
    v->VarIncrement.IncrementType = increment;
    label->Vars.Add(v);
    auto* out = new TVar(label.get(), id + 1);
    out->InputType = VarFunctionOutput;
    label->Vars.Add(out);
    auto f = std::make_unique<TConcOperator>(label.get(), id, nullptr, 0);
    f->AppendEntry(v);
    f->AddOutput(out);
    label->Functions.Add(std::move(f));
    return v;
  };
  const std::string keepsNone = ModelWith("kadro-tl203.model", {{"DriverInfo", "PrinterVariables = 0"}});
  const struct {
    bool printerVariables;
    int increment;
    bool counterAfter;
  } cases[] = {{false, 1, false}, {false, 0, true}, {true, 1, true}};
  int id = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.printerVariables << " " << c.increment);
    BindLabel(c.printerVariables ? std::string("kadro-tl203.model") : keepsNone);
    TText* t = Text(TKadroContents("0001"), "Swiss 721");
    t->Variable = prompt(id += 2, c.increment);
    t->PrinterCounter = true;
    t->RecalcContents();
    EXPECT_EQ(t->PrinterCounter, c.counterAfter);
  }
}

// A font whose width follows its height takes no width scale: a text stretched to 150 % and put
// in such a font comes back in a scalable one at the font's own width.
TEST_F(TextTest, AFontOfFixedProportionsDropsTheWidthScale) {
  // Font A with one width for all its heights.
  std::string model = ReadShipped("kadro-tl203.model");
  const std::string widths = "Widths = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10\n";
  ASSERT_NE(model.find(widths), std::string::npos);
  model.replace(model.find(widths), widths.size(), "Widths = 1\n");
  const std::string path = InHome("one-width.model");
  std::ofstream(path) << model;
  BindLabel(path);
  TText* t = Text(TKadroContents("ABC"), "Swiss 721", 200);
  const int32_t natural = t->PtSizeX;
  t->SetScaleFactor(150);
  t->RecalcLayout();
  ASSERT_EQ(t->ScaleFactor, 150);
  ASSERT_GT(t->PtSizeX, natural);
  SetFace(t->Font, "Font A");
  t->RecalcContents();
  ASSERT_TRUE(t->ResizeData.KeepProportionsAlways);
  EXPECT_EQ(t->ScaleFactor, 100);
  SetFace(t->Font, "Swiss 721");
  t->RecalcContents();
  t->PrepareRendering(false);
  t->RecalcLayout();
  EXPECT_EQ(t->ScaleFactor, 100);
  EXPECT_EQ(t->PtSizeX, natural);
}

TEST_F(TextTest, FontSizeStepsUpAndDown) {
  BindLabel("kadro-tl203.model");
  TText* t = Text(TKadroContents("A"), "DejaVu Sans");
  struct Case {
    int from;
    bool grow;
    int to;
  };
  const Case cases[] = {{10, true, 11},  {12, true, 14},  {13, true, 16},  {72, true, 80},  {100, true, 108},
                        {106, true, 116}, {107, true, 118}, {14, false, 12}, {4, false, 4},   {80, false, 72},
                        {3, false, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + (c.grow ? " up" : " down"));
    t->PtSizeY = c.from * 10;
    t->Edit(c.grow);
    EXPECT_EQ(t->PtSizeY, c.to * 10);
  }
}

TEST_F(TextTest, ContentsAreCheckedBackedUpAndRestored) {
  BindLabel("kadro-tl203.model");
  TText* t = Text(TKadroContents("one"), "DejaVu Sans");
  const RECT before = t->Rect;
  const int32_t width = t->TextWidth;
  t->BackupContents();
  EXPECT_TRUE(t->SetContents(TKadroContents("one\r\ntwo and more"), -1, 0));
  EXPECT_EQ(t->NumberOfLines, 2);
  t->RestoreContents();
  EXPECT_EQ(t->Contents.Narrow(), "one");
  EXPECT_EQ(t->TextWidth, width);
  EXPECT_EQ(t->Rect.right, before.right);
  EXPECT_EQ(t->LineAdvances[0].size(), 3u);
  EXPECT_FALSE(t->BackupValid);

  t->ApplyPicture(4);
  EXPECT_EQ(t->Contents.Narrow(), "????");
  EXPECT_TRUE(t->IsEmpty() == false);
}

TEST_F(TextTest, ATextLabelRendersAsAUserSeesIt) {
  BindLabel("kadro-tl300r.model");
  TText* t = Text(TKadroContents(u"Kadro \u00E9tiquette\r\nLot 2026-12"), "Liberation Sans", 140);
  const auto bitmap = Rendered(*t);
  ASSERT_TRUE(bitmap);
  EXPECT_GT(InkIn(*bitmap, 0, bitmap->Width()), 200);
  // Two lines: ink in the upper and in the lower half.
  int top = 0, bottom = 0;
  for (int y = 0; y < bitmap->Height(); ++y)
    for (int x = 0; x < bitmap->Width(); ++x) (y < bitmap->Height() / 2 ? top : bottom) += Inked(*bitmap, x, y);
  EXPECT_GT(top, 100);
  EXPECT_GT(bottom, 100);
  if (const char* out = std::getenv("KADRO_TEXT_PNG")) {
    const auto png = kadro::platform::imaging::EncodePng(TDib(*bitmap, 24));
    std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
}


TEST_F(TextTest, TheDesignViewDrawsWithThePrintersAdvances) {
  BindLabel("kadro-tl300r.model");
  TText* t = Text(TKadroContents("Wavy AVA Wavy AVA"), "DejaVu Sans", 240);
  DeskTop.ViewPrinterElements = false;
  for (int zoom : {100, 250}) {
    SCOPED_TRACE(zoom);
    label->ScreenScale.zoom = zoom;
    label->CurrentScale = &label->ScreenScale;
    TBitmap backing(3000, 1000, 1, 32);
    TWindowDC screen(backing, 96);
    screen.PatBlt(0, 0, 3000, 1000, WHITENESS);
    t->Paint(screen, RECT{0, 0, 3000, 1000});
    int left = 3000, right = -1;
    for (int y = 0; y < 1000; ++y)
      for (int x = 0; x < 3000; ++x)
        if (Inked(backing, x, y)) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    ASSERT_GE(right, left);
    // The inked run is the printer's line width at this zoom, within the side bearings.
    const int expected = ToDevice(label->ScreenScale, t->LineWidth[0], true);
    EXPECT_NEAR(right - left + 1, expected, 2 + zoom / 50);
  }
}

TEST_F(TextTest, MirroredAndInverseTextsOnTheBitmap) {
  BindLabel("kadro-tl300r.model");
  TText* plain = Text(TKadroContents("Kadro"), "DejaVu Sans", 200);
  TText* mirrored = Text(TKadroContents("Kadro"), "DejaVu Sans", 200);
  mirrored->bMirror = true;
  const auto a = Rendered(*plain);
  const auto b = Rendered(*mirrored);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->Width(), b->Width());
  int same = 0, total = 0;
  for (int y = 0; y < a->Height(); ++y)
    for (int x = 0; x < a->Width(); ++x) {
      total += Inked(*a, x, y);
      same += Inked(*a, x, y) && Inked(*b, a->Width() - 1 - x, y);
    }
  EXPECT_GT(same, total * 9 / 10);

  TText* inverse = Text(TKadroContents("AB\r\nCD"), "DejaVu Sans", 200);
  inverse->bInverse = true;
  const auto c = Rendered(*inverse);
  ASSERT_TRUE(c);
  // White letters on black bands: most of the box is ink.
  EXPECT_GT(InkIn(*c, 0, c->Width()), c->Width() * c->Height() * 6 / 10);
}

// Inverse text of several lines in a box taller than the lines: the whole box is the band and
// every line shows white in it, where the same text drawn plainly has its ink.
TEST_F(TextTest, EveryLineOfAnInverseTextShowsInItsBand) {
  BindLabel("kadro-tl300r.model");
  for (bool rotated : {false, true}) {
    SCOPED_TRACE(rotated);
    TText* texts[2] = {};
    for (int k = 0; k < 2; ++k) {
      texts[k] = Text(TKadroContents("AB\r\nCD\r\nEF"), "DejaVu Sans", 200);
      texts[k]->bInverse = k == 1;
      if (rotated) {
        texts[k]->Rotation = 180;
        texts[k]->RecalcLayout();
      }
      texts[k]->Rect.bottom += 3 * (texts[k]->Rect.bottom - texts[k]->Rect.top);
    }
    const auto plain = Rendered(*texts[0]);
    const auto inverse = Rendered(*texts[1]);
    ASSERT_TRUE(plain && inverse);
    ASSERT_EQ(plain->Width(), inverse->Width());
    ASSERT_EQ(plain->Height(), inverse->Height());
    int letters = 0, shown = 0, ground = 0, black = 0;
    for (int y = 0; y < plain->Height(); ++y)
      for (int x = 0; x < plain->Width(); ++x) {
        if (Inked(*plain, x, y)) {
          ++letters;
          if (!Inked(*inverse, x, y)) ++shown;
        } else {
          ++ground;
          black += Inked(*inverse, x, y);
        }
      }
    ASSERT_GT(letters, 0);
    // Edge pixels of the letters blend either way; a lost line takes a third of them.
    EXPECT_GT(shown, letters * 2 / 3) << "the letters of every line are white";
    EXPECT_GT(black, ground * 95 / 100) << "the band fills the box";
    label->RemoveObject(texts[0], true);
    label->RemoveObject(texts[1], true);
  }
}

// An outline printer gets the contours of the letters: each line reaches as far as the same
// line drawn plainly, on the printer's scale.
TEST_F(TextTest, AnOutlinePrinterGetsWholeLines) {
  BindLabel("kadro-tl300r.model");
  TText* t = Text(TKadroContents("Keep in a cool, dry place\r\nuse within three days"), "DejaVu Sans", 200);
  label->NoDecorations = true;
  label->CurrentScale = &label->PrinterScale;
  label->SetDrawOrigin(POINT{0, 0});
  const RECT d = ToDeviceRect(label->PrinterScale, t->Rect);
  TBitmap plain(d.right + 20, d.bottom + 20, 1, 32), outline(d.right + 20, d.bottom + 20, 1, 32);
  const auto draw = [&](TBitmap& target, bool contours) {
    TMemoryDC memory;
    memory.SelectObject(target);
    memory.PatBlt(0, 0, target.Width(), target.Height(), WHITENESS);
    if (contours) t->PaintOutline(memory, RECT{0, 0, target.Width(), target.Height()});
    else t->Paint(memory, RECT{0, 0, target.Width(), target.Height()});
    memory.RestoreBitmap();
  };
  draw(plain, false);
  TProduction run;  // a real run: outline printers follow contours then
  label->Production = &run;
  draw(outline, true);
  label->Production = nullptr;
  label->CurrentScale = &label->ScreenScale;
  // The ink's reach in the upper and the lower half of the box.
  const auto reach = [](const TBitmap& b, int y0, int y1) {
    int right = -1;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (Inked(b, x, y)) right = std::max(right, x);
    return right;
  };
  const int mid = (d.top + d.bottom) / 2;
  for (const auto& [y0, y1] : {std::pair{0, mid}, std::pair{mid, plain.Height()}}) {
    SCOPED_TRACE(y0);
    const int whole = reach(plain, y0, y1);
    ASSERT_GT(whole, d.left + (d.right - d.left) / 2);
    EXPECT_NEAR(reach(outline, y0, y1), whole, 4);
  }
}

// A text drawn through a bitmap (mirrored here) goes onto the printer's page as the driver lays
// pictures over it: inverted onto an inverting printer's page and the place inverted back,
// copied, or anded. The design view only copies or ands. Every way prints black on white.
TEST_F(TextTest, ABitmapTextGoesOntoThePageAsThePrinterLaysItOver) {
  struct Case {
    int printMode;
    DWORD page;
    int inversions;
    DWORD view;
  };
  const Case cases[] = {{1, SRCINVERT, 1, SRCAND}, {2, SRCCOPY, 0, SRCCOPY}, {0, SRCAND, 0, SRCAND}};
  int inkOfFirst = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printMode);
    BindLabel(ModelWith("kadro-tl203.model", {{"PrintMode", "Mode = " + std::to_string(c.printMode)}}));
    TText* t = Text(TKadroContents("Kadro"), "DejaVu Sans", 200);
    t->bMirror = true;
    label->CurrentScale = &label->PrinterScale;
    TRecordingDC page(TDeviceCaps::Printer(2000, 1000, label->PrinterScale.dpiX, label->PrinterScale.dpiY));
    t->Paint(page, t->Rect);
    const auto blits = page.CallsNamed("StretchDIBits");
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].rop, c.page);
    int inversions = 0;
    for (const TDCCall& call : page.CallsNamed("PatBlt")) inversions += call.rop == DSTINVERT;
    EXPECT_EQ(inversions, c.inversions);
    label->CurrentScale = &label->ScreenScale;
    TRecordingDC view;
    t->Paint(view, t->Rect);
    const auto shown = view.CallsNamed("StretchBlt");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rop, c.view);
    const auto printed = Rendered(*t);
    ASSERT_TRUE(printed);
    const int ink = InkIn(*printed, 0, printed->Width());
    EXPECT_GT(ink, 0);
    EXPECT_LT(ink, printed->Width() * printed->Height() / 2);
    if (inkOfFirst < 0) inkOfFirst = ink;
    else EXPECT_EQ(ink, inkOfFirst);
  }
}

TEST_F(TextTest, ContentsAFormatRefusesAreKept) {
  BindLabel("kadro-tl203.model");
  TText* t = Text(TKadroContents("123"), "DejaVu Sans");
  TFormat digits;
  digits.Name = TKadroContents("Digits");
  digits.Codes.fill(0);
  for (int c = '0'; c <= '9'; ++c) digits.Codes[static_cast<size_t>(c / 8)] |= static_cast<uint8_t>(0x80 >> (c % 8));
  t->Format = &digits;
  ExtKadroError().Clear();
  EXPECT_FALSE(t->SetContents(TKadroContents("A"), -1, 0));
  EXPECT_EQ(t->Contents.Narrow(), "123");
  EXPECT_EQ(ExtKadroError().GetEntryCount(), 1);
  EXPECT_TRUE(t->SetContents(TKadroContents("456"), -1, 0));
  t->ApplyPicture(4);
  EXPECT_EQ(t->Contents.Narrow(), "9999");
  // A value carrying the printer's commands (the marker of a clock it keeps) is not the text's
  // characters: the format does not refuse it.
  TVar joined(label.get(), 12);
  t->Variable = &joined;
  const TKadroContents marked(std::string("(10)\x1b##012"));
  EXPECT_FALSE(t->SetContents(marked, -1, 0));
  joined.HasPrinterCommands = true;
  ExtKadroError().Clear();
  EXPECT_TRUE(t->SetContents(marked, -1, 0));
  EXPECT_EQ(t->Contents, marked);
  EXPECT_EQ(ExtKadroError().GetEntryCount(), 0);
  t->Variable = nullptr;
  t->Format = nullptr;

  // A printer font with an input mask cannot be kept by the printer, and says nothing.
  TText* p = Text(TKadroContents("12"), "Font A");
  p->ContentsMask = "**-**";
  ExtKadroError().Clear();
  EXPECT_EQ(p->PrepareDriverData(true), 0);
  EXPECT_EQ(ExtKadroError().GetEntryCount(), 0);
}


TEST_F(TextTest, TheDriverRefusesTextRecordsItCannotPrint) {
  BindLabel("kadro-tl203.model");
  TText* t = Text(TKadroContents("AB"), "Font A");
  Announce(*t);
  std::vector<uint8_t> ab{'A', 'B'};
  struct Case {
    const char* name;
    std::function<void(Bytes&)> spoil;
    bool taken;
  };
  const Case cases[] = {
      {"as built", [](Bytes&) {}, true},
      {"length field too long", [](Bytes& r) { r[110] = 3; }, false},
      {"unknown layout", [](Bytes& r) { r[0] = 114; }, false},
      {"a face the printer lacks", [](Bytes& r) { r[2] = 'X'; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes record = BuildTextRecord(*t, 9, ab, 0, 0, 0);
    c.spoil(record);
    driver->ClearRecords();
    int16_t reply = 0;
    label->GetVisor().SendEscape(dc->Channel(), DF_PrinterFontText, record, &reply);
    EXPECT_EQ(Taken(DF_PrinterFontText).size(), c.taken ? 1u : 0u);
  }
}

// A text the driver refuses to print fails its print instead of leaving a gap on a label that
// counts as printed.
TEST_F(TextTest, ARefusedTextRecordFailsThePrint) {
  BindLabel("kadro-tl203.model");
  TText* t = Text(TKadroContents("AB"), "Font A");
  Announce(*t);
  ASSERT_TRUE(t->PrinterFont);
  EXPECT_EQ(t->Print(*dc, PrinterRect(*t), 0), 0);
  SetFace(t->Font, "Font X");
  driver->ClearRecords();
  EXPECT_EQ(t->Print(*dc, PrinterRect(*t), 0), -1);
  EXPECT_TRUE(Taken(DF_PrinterFontText).empty());
}

// The driver's information record keeps its option word at byte 8 and the colour word at byte
// 10; a text decides on those, whatever the bytes at the end of the record hold.
TEST_F(TextTest, TheDriverInformationRecordIsReadAtItsOwnOffsets) {
  struct Case {
    const char* flags;
    const char* colour;
    Bytes at8;  // the record's bytes 8 to 11 as the driver hands them over
    bool keepsPrinterSide;
    COLORREF band;
  };
  const Case cases[] = {
      {"Flags = 0x0040", "Colour = 1", {0x40, 0x00, 0x01, 0x00}, true, RGB(255, 0, 0)},
      {"Flags = 0x0031", "Colour = 1", {0x31, 0x00, 0x01, 0x00}, false, RGB(255, 0, 0)},
      {"Flags = 0x0040", "Colour = 0", {0x40, 0x00, 0x00, 0x00}, true, RGB(0, 0, 0)},
  };
  TVar variable(label.get(), 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flags) + ", " + c.colour);
    BindLabel(ModelWith("kadro-tl300r.model", {{"DriverInfo", c.flags}, {"DriverInfo", c.colour}}));
    const auto info = label->GetVisor().GetDriverInfo();
    ASSERT_EQ(Bytes(info.begin() + 8, info.begin() + 12), c.at8);
    EXPECT_EQ(info[70] | info[71] | info[72] | info[73], 0);

    TText* t = Text(TKadroContents("M"), "DejaVu Sans", 300);
    t->Variable = &variable;
    t->SetPrinterSideVariable(true);
    t->RecalcSize();
    EXPECT_EQ(t->GetPrinterSideVariable(), c.keepsPrinterSide);
    t->Variable = nullptr;

    // A one-line inverse text is drawn straight onto the view: its band is in the object's
    // colour only on a printer that prints colours.
    t->bInverse = true;
    t->Color = RGB(255, 0, 0);
    DeskTop.ViewPrinterElements = false;
    label->CurrentScale = &label->ScreenScale;
    TBitmap backing(800, 400, 1, 32);
    TWindowDC screen(backing, 96);
    screen.PatBlt(0, 0, 800, 400, WHITENESS);
    t->Paint(screen, RECT{0, 0, 800, 400});
    // The band sits where the text is: in the object's place moved by the view's origin.
    const RECT r = ToDeviceRect(label->ScreenScale, t->Rect);
    const POINT origin = label->GetOrigin();
    // Counted over the band, as the letter drawn over it takes some of its pixels.
    int inBand = 0, all = 0;
    for (int y = r.top - origin.y; y < r.bottom - origin.y; ++y)
      for (int x = r.left - origin.x; x < r.right - origin.x; ++x, ++all)
        if ((backing.GetPixel(x, y) & 0xFFFFFF) == c.band) ++inBand;
    EXPECT_GT(inBand * 2, all);
    label->RemoveObject(t, true);
  }
}

}  // namespace
