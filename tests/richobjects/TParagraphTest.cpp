// Paragraphs: the record, the word wrap measured at the printer's resolution, fitting and shared
// sizes, the driver's text records of printer-font paragraphs and the drawn bitmap.
#include "richobjects/TParagraph.h"
#include "richobjects/TRTFText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "services/TIO.h"
#include "platform/core/GlobalMemory.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "services/TDeskTop.h"
#include "tests/objects/PrinterBench.h"

namespace {

void Face(LOGFONT& f, const char* face) {
  std::memset(f.lfFaceName, 0, sizeof f.lfFaceName);
  std::memcpy(f.lfFaceName, face, std::strlen(face));
}

class ParagraphTest : public PrinterBench {
 protected:
  void BindLabel(const std::string& model) {
    Bind(model);
    label->PrintDC = std::make_unique<TKadroPrintDC>(label->GetPrinter().GetInfo(), label->GetPrinter().GetDevMode());
  }
  // A paragraph of a box width (0.01 mm) in a face, laid out.
  TParagraph* Para(const std::u16string& text, int width, int height = 2000, const char* face = "Liberation Sans",
                   int points10 = 100) {
    auto* p = Place(new TParagraph(label.get(), label->NewObjectId(), 500, 500));
    p->Rect.right = p->Rect.left + width;
    p->Rect.bottom = p->Rect.top + height;
    Face(p->Font, face);
    Face(p->ChosenFont, face);
    p->PtSizeY = points10;
    p->Contents = TKadroContents(text);
    p->RecalcContents();
    p->RecalcLayout();
    return p;
  }
  static std::vector<std::u16string> Lines(const TParagraph& p) {
    std::vector<std::u16string> out;
    for (int i = 0; i < p.NumberOfLines; ++i) out.push_back(p.LineText(i));
    return out;
  }
  void TearDown() override {
    DeskTop.AdditionalTextDelimiters.clear();
    PrinterBench::TearDown();
  }
};

using L = std::vector<std::u16string>;

TEST_F(ParagraphTest, NewParagraphDefaultsAndCopy) {
  TParagraph p(label.get(), 3, 100, 200);
  EXPECT_EQ(p.Kind, KindParagraph);
  EXPECT_EQ(p.Rect, (RECT{100, 200, 2100, 2200}));
  EXPECT_EQ(p.Justification, 1);
  EXPECT_FALSE(p.BestFit);
  EXPECT_TRUE(p.FitMode);
  EXPECT_EQ(p.MinSizeY, 40);
  EXPECT_EQ(p.MaxSizeY, 480);
  EXPECT_EQ(p.MinStretch.x, 20);
  EXPECT_EQ(p.MaxStretch.x, 200);
  EXPECT_EQ(p.GetDefaultsFileName(), "DP.DOB");
  p.EditAfterCreate = 1;
  p.BestFit = true;
  p.ReservedInts[4] = 9;
  auto copy = p.Clone();
  auto* c = dynamic_cast<TParagraph*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->EditAfterCreate, 0);
  EXPECT_TRUE(c->BestFit);
  EXPECT_EQ(c->ReservedInts[4], 9);
}

TEST_F(ParagraphTest, RecordKeepsEveryStoredFieldAndOldFilesLoadTheirFallbacks) {
  HGLOBAL block = GlobalAlloc(GHND, 8192);
  {
    TParagraph p(label.get(), 4);
    p.Contents = TKadroContents(u"Zwei Worte");
    p.BestFit = true;
    p.ShareFitSize = true;
    p.MinSizeX = 11;
    p.MinSizeY = 60;
    p.MaxSizeX = 13;
    p.MaxSizeY = 300;
    p.ReservedFlag = true;
    p.FitMode = false;
    p.MinStretch = POINT{30, 31};
    p.MaxStretch = POINT{150, 151};
    p.GrowToText = true;
    p.ReservedInts = {1, 2, 3, 4, 5, 6};
    p.OptionFlag56 = true;
    TIO io;
    io.SetMemoryHandle(&block);
    io.Open();
    io.Rewind();
    p.Save(io, false);
    io.Close();
  }
  TIO io;
  io.SetMemoryHandle(&block);
  io.Open();
  io.Rewind();
  TParagraph r(label.get(), 5);
  r.Load(io, false, false);
  EXPECT_EQ(r.Contents, TKadroContents(u"Zwei Worte"));
  EXPECT_TRUE(r.BestFit);
  EXPECT_TRUE(r.ShareFitSize);
  EXPECT_EQ(r.MinSizeX, 11);
  EXPECT_EQ(r.MinSizeY, 60);
  EXPECT_EQ(r.MaxSizeX, 13);
  EXPECT_EQ(r.MaxSizeY, 300);
  EXPECT_TRUE(r.ReservedFlag);
  EXPECT_FALSE(r.FitMode);
  EXPECT_EQ(r.MinStretch.y, 31);
  EXPECT_EQ(r.MaxStretch.x, 150);
  EXPECT_TRUE(r.GrowToText);
  EXPECT_EQ(r.ReservedInts, (std::array<int32_t, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(r.GetOptionFlag56());
  EXPECT_TRUE(r.FitPending);
  io.Close();
  GlobalFree(block);
}

TEST_F(ParagraphTest, StatusTextRoundsThePointSizeHalfUp) {
  TParagraph p(label.get(), 3);
  Face(p.Font, "Liberation Sans");
  std::string s;
  p.PtSizeY = 95;
  p.GetStatusText(s);
  EXPECT_NE(s.find(" 10Pt "), std::string::npos) << s;
  p.PtSizeY = 94;
  p.GetStatusText(s);
  EXPECT_NE(s.find(" 9Pt "), std::string::npos) << s;
}

// The breaks land in the same places at both resolutions: the box widths are chosen from the
// measured words, so the table states the rule, not the font's numbers.
TEST_F(ParagraphTest, WrapTableAt203And300Dots) {
  for (const char* model : {"kadro-tl203.model", "kadro-tl300r.model"}) {
    SCOPED_TRACE(model);
    BindLabel(model);
    // A probe measures "Hello" and "Hello World" in the box font.
    TParagraph* probe = Para(u"Hello World", 20000);
    ASSERT_EQ(probe->NumberOfLines, 1);
    const int32_t both = probe->LineWidth[0];
    const int32_t hello = probe->LineAdvances[0][0] + probe->LineAdvances[0][1] + probe->LineAdvances[0][2] +
                          probe->LineAdvances[0][3] + probe->LineAdvances[0][4];
    struct Case {
      std::u16string text;
      int width;
      L lines;
      std::vector<int> gaps;
      std::vector<int> hard;
    };
    const int justTooNarrow = both - 20;
    const std::vector<Case> cases{
        {u"Hello World", justTooNarrow, {u"Hello", u"World"}, {0, 0}, {0, 1}},
        {u"Hello    World", justTooNarrow, {u"Hello", u"World"}, {0, 0}, {0, 1}},
        {u"Hello World", both + 40, {u"Hello World"}, {1}, {1}},
        {u"A\r\nB", 20000, {u"A", u"B"}, {0, 0}, {1, 1}},
        {u"A  \r\nB", 20000, {u"A", u"B"}, {0, 0}, {1, 1}},
        // A lone LF or CR ends a line as CR LF does.
        {u"A\nB", 20000, {u"A", u"B"}, {0, 0}, {1, 1}},
        {u"A  \rB\n\nC", 20000, {u"A", u"B", u"", u"C"}, {0, 0, 0, 0}, {1, 1, 1, 1}},
        {u"HelloHello", hello + 20, {u"Hello", u"Hello"}, {0, 0}, {0, 1}},
        {u"a b c Hello", hello + 10, {u"a b c", u"Hello"}, {2, 0}, {0, 1}},
    };
    for (const auto& c : cases) {
      TParagraph* p = Para(c.text, c.width);
      SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
      std::vector<std::u16string> want = c.lines;
      for (auto& w : want) w.erase(std::remove(w.begin(), w.end(), u'\n'), w.end());
      EXPECT_EQ(Lines(*p), want);
      ASSERT_EQ(p->NumberOfLines, static_cast<int>(c.lines.size()));
      for (int i = 0; i < p->NumberOfLines; ++i) {
        EXPECT_EQ(p->LineSpaces[i], c.gaps[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(p->LineEndsHard[static_cast<size_t>(i)], c.hard[static_cast<size_t>(i)]) << i;
      }
      EXPECT_FALSE(p->Overflow);
    }
  }
}

TEST_F(ParagraphTest, HyphenAsExtraDelimiterBreaksAndIsDropped) {
  BindLabel("kadro-tl203.model");
  DeskTop.AdditionalTextDelimiters = "-";
  const int32_t word = Para(u"Printer", 20000)->LineWidth[0];
  const int32_t whole = Para(u"Label-Printer", 20000)->LineWidth[0];
  ASSERT_LT(word + 60, whole);
  TParagraph* p = Para(u"Label-Printer", word + 60);
  EXPECT_EQ(Lines(*p), (L{u"Label", u"Printer"}));
}

TEST_F(ParagraphTest, IdeographsBreakAnywhereButBeforeClosingPunctuation) {
  BindLabel("kadro-tl203.model");
  // The advances, not the line width: the overhang of a character the face lacks is no measure.
  const auto& adv = Para(u"\u6F22\u5B57\u6F22", 20000)->LineAdvances[0];
  ASSERT_EQ(adv.size(), 3u);
  const int32_t three = adv[0] + adv[1] + adv[2];
  // Room for three ideographs a line: six break into two lines of three.
  TParagraph* p = Para(u"\u6F22\u5B57\u6F22\u5B57\u6F22\u5B57", three + 10);
  EXPECT_EQ(Lines(*p), (L{u"\u6F22\u5B57\u6F22", u"\u5B57\u6F22\u5B57"}));
  // An ideographic full stop may not start a line: the break moves one character back.
  TParagraph* q = Para(u"\u6F22\u5B57\u6F22\u3002\u5B57", three + 10);
  EXPECT_EQ(Lines(*q), (L{u"\u6F22\u5B57", u"\u6F22\u3002\u5B57"}));
  EXPECT_TRUE(TParagraph::IsCJKBreak(u"\u6F22\u5B57", 1));
  EXPECT_FALSE(TParagraph::IsCJKBreak(u"\u6F22\u3002", 1));
  EXPECT_FALSE(TParagraph::IsCJKBreak(u"(\u6F22", 1));
  EXPECT_FALSE(TParagraph::IsCJKBreak(u"ab", 1));
}

TEST_F(ParagraphTest, TooManyLinesOverflowAndGrowToTextTakesThemAll) {
  BindLabel("kadro-tl203.model");
  std::u16string text;
  for (int i = 0; i < 150; ++i) text += u"x\r\n";
  TParagraph* p = Para(text, 2000, 1000);
  EXPECT_TRUE(p->Overflow);
  EXPECT_EQ(p->Status, StatusWarning);
  EXPECT_LT(p->NumberOfLines, 20);
  p->GrowToText = true;
  p->RecalcLayout();
  EXPECT_EQ(p->NumberOfLines, 99);
  EXPECT_NEAR(p->Height(), 99 * p->LineHeight, 99);
}

TEST_F(ParagraphTest, CentredAndRightLinesStartWhereTheBoxLeavesRoom) {
  BindLabel("kadro-tl300r.model");
  TParagraph* p = Para(u"Mitte", 3000);
  const int32_t left = p->LineOffset[0];
  p->Justification = 2;
  p->RecalcLayout();
  // Within a dot of the printer.
  EXPECT_NEAR(p->LineOffset[0] - left, (3000 - p->LineWidth[0]) / 2, 9);
  p->Justification = 3;
  p->RecalcLayout();
  EXPECT_NEAR(p->LineOffset[0] - left, 3000 - p->LineWidth[0], 9);
}

TEST_F(ParagraphTest, BestFitPicksTheLargestSizeThatFits) {
  BindLabel("kadro-tl203.model");
  for (int start : {100, 400}) {
    TParagraph* p = Para(u"Zwei Zeilen Text", 3000, 1500);
    p->BestFit = true;
    p->FitPending = true;
    p->PtSizeY = start;
    p->RecalcLayout();
    SCOPED_TRACE(start);
    EXPECT_FALSE(p->Overflow);
    const int fitted = p->PtSizeY;
    EXPECT_GT(fitted, 40);
    EXPECT_LT(fitted, 480);
    // The search stops once its step is below six tenths: twelve tenths larger overflows.
    p->BestFit = false;
    p->PtSizeY = fitted + 12;
    p->RecalcLayout();
    EXPECT_TRUE(p->Overflow) << fitted;
  }
}

TEST_F(ParagraphTest, TextThatNeverFitsEndsAtTheSmallestSizeFlagged) {
  BindLabel("kadro-tl203.model");
  TParagraph* p = Para(u"Viel zu viel Text fuer ein so kleines Feld auf dem Etikett", 400, 150);
  p->BestFit = true;
  p->FitPending = true;
  p->RecalcLayout();
  EXPECT_EQ(p->PtSizeY, p->MinSizeY);
  EXPECT_EQ(p->Status, StatusWarning);
}

TEST_F(ParagraphTest, StretchFitFindsTheWidestScaleThatFits) {
  BindLabel("kadro-tl203.model");
  TParagraph* p = Para(u"Breite", 1000, 800, "Liberation Sans", 200);
  p->BestFit = true;
  p->FitMode = false;
  p->FitPending = true;
  p->RecalcLayout();
  EXPECT_FALSE(p->Overflow);
  const int s = p->ScaleFactor;
  EXPECT_GT(s, 20);
  EXPECT_LT(s, 200);
  // Without a pending fit the layout keeps the scale it is given: two percent wider, the word
  // no longer fits its line.
  p->FitPending = false;
  p->ScaleFactor = s + 2;
  p->ApplyScale = true;
  p->RecalcLayout();
  EXPECT_TRUE(p->Overflow);
}

TEST_F(ParagraphTest, SharedFitEndsAtTheSmallestSizeOfTheFace) {
  BindLabel("kadro-tl203.model");
  TParagraph* a = Para(u"Kurz", 3000, 1200);
  TParagraph* b = Para(u"Ein viel laengerer Text", 3000, 1200);
  TParagraph* c = Para(u"Mittlerer Text", 3000, 1200);
  TParagraph* other = Para(u"Kurz", 3000, 1200, "DejaVu Sans");
  for (TParagraph* p : {a, b, c, other}) {
    p->BestFit = true;
    p->ShareFitSize = true;
    p->FitPending = true;
  }
  b->RecalcLayout();
  const int smallest = b->PtSizeY;
  a->RecalcLayout();
  c->RecalcLayout();
  other->RecalcLayout();
  EXPECT_EQ(a->PtSizeY, smallest);
  EXPECT_EQ(c->PtSizeY, smallest);
  EXPECT_EQ(b->PtSizeY, smallest);
  EXPECT_GT(other->PtSizeY, smallest);
}

}  // namespace

namespace {

// The words of the driver's text records (version 9 layout: the text at byte 112).
std::vector<std::string> RecordTexts(const std::vector<std::vector<uint8_t>>& records) {
  std::vector<std::string> out;
  for (const auto& r : records) {
    std::string s;
    for (size_t i = 112; i + 1 < r.size(); i += 2) s.push_back(static_cast<char>(r[i]));
    out.push_back(s);
  }
  return out;
}

TEST_F(ParagraphTest, PrinterFontLinesGoAsOneRecordEachAndJustifiedLinesOneRecordPerWord) {
  BindLabel("kadro-tl203.model");
  const int32_t width = Para(u"eins zwei drei", 20000, 2000, "Swiss 721")->LineWidth[0];
  TParagraph* p = Para(u"eins zwei drei vier funf\r\nsechs sieben", width + 40, 4000, "Swiss 721");
  ASSERT_TRUE(p->PrinterFont);
  EXPECT_EQ(p->GetPrintKind(), KindText);
  ASSERT_EQ(Lines(*p), (L{u"eins zwei drei", u"vier funf", u"sechs sieben"}));
  ASSERT_EQ(p->CountPrintPackets(nullptr), 3);
  Announce(*p);
  for (int i = 0; i < 3; ++i) p->Print(*dc, PrinterRect(*p), i);
  EXPECT_EQ(RecordTexts(Taken(DF_PrinterFontText)), (std::vector<std::string>{"eins zwei drei", "vier funf", "sechs sieben"}));

  driver->ClearRecords();
  p->Justification = 0;
  p->RecalcLayout();
  // Every word of every line is a packet; the line before the carriage return is not spread.
  ASSERT_EQ(p->CountPrintPackets(nullptr), 7);
  for (int i = 0; i < 7; ++i) p->Print(*dc, PrinterRect(*p), i);
  EXPECT_EQ(RecordTexts(Taken(DF_PrinterFontText)),
            (std::vector<std::string>{"eins", "zwei", "drei", "vier", "funf", "sechs", "sieben"}));
  // The first line is spread over the box: its last word ends at the box's right edge.
  const RECT last = p->GetPrintPacketRect(2);
  EXPECT_NEAR(last.right, p->Rect.right, 10);
  const RECT first = p->GetPrintPacketRect(0);
  EXPECT_EQ(first.left, p->Rect.left + p->LineOffset[0]);
  // The last line ends the text: its words keep the plain space between them.
  const RECT sechs = p->GetPrintPacketRect(5), sieben = p->GetPrintPacketRect(6);
  EXPECT_EQ(sieben.left - sechs.right, p->LineAdvances[2][5]);
}

TEST_F(ParagraphTest, DrawnLinesMatchTheLayoutOnThePrinterBitmap) {
  BindLabel("kadro-tl300r.model");
  TParagraph* p = Para(u"Etiketten mit Zeilenumbruch und Blocksatz", 2500, 1500, "Liberation Sans", 120);
  p->Justification = 0;
  p->AnchorPoint = 4;
  p->RecalcLayout();
  ASSERT_GE(p->NumberOfLines, 2);
  p->RenderToBitmap(*dc, PrinterRect(*p), true, false, p->Color);
  ASSERT_NE(p->PrintBitmap, nullptr);
  const TBitmap& b = *p->PrintBitmap;
  if (const char* out = std::getenv("KADRO_LOOK")) {
    const auto png = kadro::platform::imaging::EncodePng(TDib(b, 24));
    std::ofstream(std::string(out) + "/paragraph.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  // On the screen at twice the size the lines break where the print breaks them.
  if (const char* out = std::getenv("KADRO_LOOK")) {
    label->ScreenScale = MakeScale(96, 200);
    const RECT sr = ToDeviceRect(label->ScreenScale, p->Rect);
    TBitmap screen(sr.right - sr.left + 20, sr.bottom - sr.top + 20);
    TMemoryDC mem;
    mem.SelectObject(screen);
    mem.PatBlt(0, 0, screen.Width(), screen.Height(), WHITENESS);
    const POINT origin = label->GetOrigin();
    mem.SetWindowOrg(sr.left - origin.x - 10, sr.top - origin.y - 10);
    p->Status = StatusNormal;
    p->Paint(mem, p->Rect);
    mem.SetWindowOrg(0, 0);
    mem.RestoreBitmap();
    const auto png = kadro::platform::imaging::EncodePng(TDib(screen, 24));
    std::ofstream(std::string(out) + "/paragraph-screen.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  // The justified first line reaches the right edge; the block is centred vertically, so the top
  // rows and the bottom rows are blank.
  auto inkedRow = [&](int y) {
    for (int x = 0; x < b.Width(); ++x)
      if ((b.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return true;
    return false;
  };
  auto inkedColumn = [&](int x, int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      if ((b.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return true;
    return false;
  };
  int top = 0, bottom = b.Height() - 1;
  while (top < b.Height() && !inkedRow(top)) ++top;
  while (bottom > 0 && !inkedRow(bottom)) --bottom;
  EXPECT_GT(top, 5);
  EXPECT_NEAR(top, b.Height() - 1 - bottom, 30);
  const int lineDots = ToDevice(label->PrinterScale, p->LineHeight, false);
  bool reachesRight = false;
  for (int x = b.Width() - 6; x < b.Width(); ++x) reachesRight |= inkedColumn(x, top, top + lineDots);
  EXPECT_TRUE(reachesRight);
}

TEST_F(ParagraphTest, RenderIfFittingMakesTheBitmapOnlyForAFittedOrForcedParagraph) {
  BindLabel("kadro-tl300r.model");
  TParagraph* p = Para(u"Etiketten mit Zeilenumbruch", 2500, 1500, "Liberation Sans", 120);
  const RECT r = PrinterRect(*p);
  p->RenderIfFitting(*dc, r, false, false);
  EXPECT_EQ(p->PrintBitmap, nullptr);
  p->RenderIfFitting(*dc, r, true, false);
  ASSERT_NE(p->PrintBitmap, nullptr);
  const auto forced = p->PrintBitmap;
  p->BestFit = true;
  p->FitPending = true;
  p->RecalcLayout();
  p->RenderIfFitting(*dc, r, false, false);
  // A new bitmap of the box, with ink on it.
  ASSERT_NE(p->PrintBitmap, nullptr);
  EXPECT_NE(p->PrintBitmap, forced);
  const TBitmap& b = *p->PrintBitmap;
  EXPECT_EQ(b.Width(), r.right - r.left);
  bool ink = false;
  for (int y = 0; y < b.Height() && !ink; ++y)
    for (int x = 0; x < b.Width() && !ink; ++x) ink = (b.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_TRUE(ink);
}

}  // namespace

namespace {

TEST_F(ParagraphTest, SizeListPrinterFontFitsWithTheLargestListedHeightThatFits) {
  BindLabel("kadro-tl203.model");
  TParagraph* p = Para(u"Liste", 1500, 800, "Font A");
  ASSERT_EQ(p->FontKind, TText::SizeListFont);
  const auto heights = p->ResizeData.VLayout.multipliers;
  ASSERT_GE(heights.size(), 3u);
  p->BestFit = true;
  p->FitPending = true;
  p->RecalcLayout();
  EXPECT_FALSE(p->Overflow);
  const int chosen = p->ResizeData.VSizes.Current;
  ASSERT_GE(chosen, 0);
  // The next larger entry within the 48-point limit overflows the box (or there is none).
  const int next = chosen + 1;
  if (next < static_cast<int>(heights.size()) &&
      (ToDevice(MakeScale(720), ToLogical(label->PrinterScale, heights[static_cast<size_t>(next)], false), false) + 5) / 10 <= 48) {
    p->ResizeData.VSizes.Current = next;
    p->ResizeData.HSizes.Current = std::min<int>(next, static_cast<int>(p->ResizeData.HLayout.multipliers.size()) - 1);
    p->LayoutLines();
    EXPECT_TRUE(p->Overflow) << next;
  }
}

}  // namespace

namespace {

// With the view's paragraph frames on, a paragraph or a rich text that is not selected shows a
// dotted black frame where its text wraps: not while selected, not with the frames off, not when
// the label draws for the printer, and not for a paragraph in a printer font (the printer-element
// mark frames that one).
TEST_F(ParagraphTest, TheViewFramesParagraphsAndRichTextsWhereTheirTextWraps) {
  TParagraph* p = Para(u"Keep dry", 3000, 1500);
  auto* r = Place(new TRTFText(label.get(), label->NewObjectId(), 500, 2500));
  r->Rect = RECT{500, 2500, 3500, 4000};
  r->Contents = TKadroContents(std::string("{\\rtf1{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs20 Organic\\par}"));
  r->RecalcContents();
  r->RecalcLayout();
  const bool savedFrames = DeskTop.ViewParagraphs;
  TXY* const savedScale = label->CurrentScale;
  // Black dots that the frames add to the object's drawing.
  auto added = [&](TObject& o, int state, bool forPrinter) {
    label->CurrentScale = forPrinter ? &label->PrinterScale : &label->ScreenScale;
    o.ViewState = state;
    auto render = [&](bool frames) {
      DeskTop.ViewParagraphs = frames;
      TBitmap backing(800, 600, 1, 32);
      TWindowDC screen(backing, 96);
      screen.PatBlt(0, 0, 800, 600, WHITENESS);
      o.Paint(screen, RECT{0, 0, 800, 600});
      std::vector<COLORREF> dots;
      for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) dots.push_back(backing.GetPixel(x, y) & 0xFFFFFF);
      return dots;
    };
    const std::vector<COLORREF> plain = render(false), framed = render(true);
    int black = 0, other = 0;
    for (size_t i = 0; i < plain.size(); ++i)
      if (plain[i] != framed[i]) (framed[i] == 0 ? black : other) += 1;
    EXPECT_EQ(other, 0);
    return black;
  };
  EXPECT_GT(added(*p, ViewNormal, false), 20);
  EXPECT_GT(added(*r, ViewNormal, false), 20);
  EXPECT_EQ(added(*p, ViewSelected, false), 0);
  EXPECT_EQ(added(*r, ViewSelected, false), 0);
  EXPECT_EQ(added(*p, ViewNormal, true), 0);
  p->PrinterFont = true;
  EXPECT_EQ(added(*p, ViewNormal, false), 0);
  p->PrinterFont = false;
  p->ViewState = r->ViewState = ViewNormal;
  DeskTop.ViewParagraphs = savedFrames;
  label->CurrentScale = savedScale;
}

// A paragraph being moved or sized keeps showing its lines, inside its box, unless it fits them
// to the box anew (then only its frame shows). On the view, a paragraph the printer prints in
// its own font is framed in dotted green, a text in dotted red.
TEST_F(ParagraphTest, DraggedLinesShowUnlessFittedAndPrinterParagraphsAreFramedGreen) {
  BindLabel("kadro-tl203.model");
  TParagraph* p = Para(u"Keep dry and cool", 3000, 1500);
  TXY* const savedScale = label->CurrentScale;
  label->CurrentScale = &label->ScreenScale;
  struct Case {
    int state;
    bool fitted;
    size_t lines;
    UINT options;
  };
  const Case cases[] = {{ViewNormal, false, 1, 0},
                        {ViewMoving, false, 1, ETO_CLIPPED},
                        {ViewResizing, false, 1, ETO_CLIPPED},
                        {ViewMoving, true, 0, 0},
                        {ViewResizing, true, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + (c.fitted ? " fitted" : ""));
    p->BestFit = c.fitted;
    p->ViewState = c.state;
    TRecordingDC dc;
    p->Paint(dc, RECT{0, 0, 800, 600});
    const auto drawn = dc.CallsNamed("ExtTextOut");
    ASSERT_EQ(drawn.size() >= 1, c.lines == 1);
    for (const TDCCall& call : drawn) EXPECT_NE(call.args.find(" opt " + std::to_string(c.options)), std::string::npos) << call.args;
  }
  p->BestFit = false;
  p->ViewState = ViewNormal;

  const bool savedMarks = DeskTop.ViewPrinterElements;
  DeskTop.ViewPrinterElements = true;
  auto frameOf = [&](TText& t) {
    TRecordingDC dc;
    t.Paint(dc, RECT{0, 0, 800, 600});
    for (const TDCCall& call : dc.CallsNamed("Rectangle"))
      if (call.pen.rfind("dot 1 ", 0) == 0) return call.pen;
    return std::string();
  };
  TParagraph* printer = Para(u"Keep dry", 3000, 1500, "Font A");
  ASSERT_TRUE(printer->PrinterFont);
  EXPECT_EQ(frameOf(*printer), "dot 1 #00FF00");
  auto* text = Place(new TText(label.get(), label->NewObjectId(), 500, 3000));
  Face(text->Font, "Font A");
  Face(text->ChosenFont, "Font A");
  text->Contents = TKadroContents(std::string("Keep"));
  text->RecalcContents();
  text->RecalcLayout();
  ASSERT_TRUE(text->PrinterFont);
  EXPECT_EQ(frameOf(*text), "dot 1 #0000FF");
  DeskTop.ViewPrinterElements = savedMarks;
  label->CurrentScale = savedScale;
}

}  // namespace
