// Rich text: what the reader makes of editor RTF (and of broken RTF), the writer's round trip, and
// the layout on a printer device: lines, fit count, alignment and the drawn picture.
#include "platform/gdi/RichTextDocument.h"
#include "platform/gdi/RichTextLayout.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace kadro::platform;

// What a rich-text editor writes for two formatted paragraphs.
const char* const kEditorRtf =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
    "{\\f1\\froman\\fprq2\\fcharset0 Times New Roman;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
    "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
    "\\pard\\qc\\sa200\\f0\\fs24 Gr\\'fc\\'dfe \\b fett\\b0  und \\i kursiv\\i0\\par\r\n"
    "\\pard\\qr\\li720\\ri360\\fi-360\\sb120\\cf1\\ul rot\\ulnone\\cf0 \\strike weg\\strike0\\tab\\f1\\fs32 "
    "\\u8364?\\u-4064? \\{x\\}\\\\\\par\r\n}\r\n";

TEST(RichTextReader, ReadsWhatAnEditorWrites) {
  const RichDocument doc = ReadRtf(kEditorRtf);
  // The closing \par ends the last paragraph; it opens no empty one.
  ASSERT_EQ(doc.paragraphs.size(), 2u);
  const RichParagraph& p0 = doc.paragraphs[0];
  EXPECT_EQ(p0.align, RichAlign::Centre);
  EXPECT_EQ(p0.spaceAfter, 200);
  ASSERT_EQ(p0.runs.size(), 4u);
  EXPECT_EQ(p0.runs[0].text, u"Gr\u00FC\u00DFe ");
  EXPECT_EQ(p0.runs[0].face, "Arial");
  EXPECT_EQ(p0.runs[0].halfPoints, 24);
  EXPECT_EQ(p0.runs[1].text, u"fett");
  EXPECT_TRUE(p0.runs[1].bold);
  EXPECT_EQ(p0.runs[3].text, u"kursiv");
  EXPECT_TRUE(p0.runs[3].italic);
  const RichParagraph& p1 = doc.paragraphs[1];
  EXPECT_EQ(p1.align, RichAlign::Right);
  EXPECT_EQ(p1.leftIndent, 720);
  EXPECT_EQ(p1.rightIndent, 360);
  EXPECT_EQ(p1.firstIndent, -360);
  EXPECT_EQ(p1.spaceBefore, 120);
  ASSERT_EQ(p1.runs.size(), 4u);
  EXPECT_EQ(p1.runs[0].text, u"rot");
  EXPECT_EQ(p1.runs[0].color, RGB(255, 0, 0));
  EXPECT_TRUE(p1.runs[0].underline);
  EXPECT_EQ(p1.runs[1].text, u"weg");
  EXPECT_TRUE(p1.runs[1].strike);
  EXPECT_EQ(p1.runs[2].text, u"\t");
  EXPECT_EQ(p1.runs.back().face, "Times New Roman");
  EXPECT_EQ(p1.runs.back().halfPoints, 32);
  // \u with its fallback "?" read once; a negative number is the character above 0x7FFF.
  EXPECT_EQ(p1.runs.back().text, u"\u20AC\uF020 {x}\\");
  // The generator's text is no part of the document.
  EXPECT_EQ(doc.PlainText().find(u"Riched"), std::u16string::npos);
}

TEST(RichTextReader, WriterRoundTripsTheDocument) {
  const RichDocument doc = ReadRtf(kEditorRtf);
  const std::string written = WriteRtf(doc);
  const RichDocument again = ReadRtf(written);
  EXPECT_EQ(again, doc) << written;
  EXPECT_EQ(WriteRtf(again), written);
  // Plain text in one format comes back as it went in.
  RichRun format;
  format.face = "DejaVu Sans";
  format.halfPoints = 22;
  format.bold = true;
  const RichDocument plain = PlainTextDocument(u"eins\r\nzwei {\\}", format);
  EXPECT_EQ(ReadRtf(WriteRtf(plain)), plain);
  EXPECT_EQ(plain.PlainText(), u"eins\rzwei {\\}");
  EXPECT_EQ(plain.Length(), 13);  // 12 characters and one paragraph mark
}

TEST(RichTextReader, BrokenInputGivesWhatCanBeRead) {
  struct Case {
    const char* rtf;
    std::u16string text;
  };
  const std::vector<Case> cases{
      {"{\\rtf1 abc", u"abc"},                           // cut off
      {"{\\rtf1 a}}}}b", u"ab"},                         // too many closing braces
      {"{\\rtf1 {{{{x", u"x"},                           // never closed
      {"{\\rtf1\\fs99999999999999999 big}", u"big"},     // a number beyond any size
      {"{\\rtf1\\unknownword123 \\zzz a\\'4}", u"a"},    // unknown words, a cut \'
      {"{\\rtf1 \\u", u""},
      {"{\\rtf1 {\\*\\unknowndest secret}shown}", u"shown"},
      {"", u""},
      {"\\", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rtf);
    const RichDocument doc = ReadRtf(c.rtf);
    EXPECT_EQ(doc.PlainText(), c.text);
  }
  // Deep nesting and random bytes never crash the reader.
  std::string deep(100000, '{');
  deep += "deep";
  EXPECT_EQ(ReadRtf(deep).PlainText(), u"deep");
  std::mt19937 rng(7);
  const std::string alphabet = "{}\\'*abfsu0123456789- ;\r\n\x80\xff";
  for (int round = 0; round < 200; ++round) {
    std::string s;
    for (int i = 0; i < 300; ++i) s.push_back(alphabet[rng() % alphabet.size()]);
    (void)ReadRtf(s);
  }
}

TEST(RichTextReader, OnlyRealSizeWordsCount) {
  EXPECT_TRUE(HasRealSizeWord("{\\rtf1\\fs20 x}"));
  EXPECT_FALSE(HasRealSizeWord("{\\rtf1 \\\\fs20 is text}"));
  EXPECT_FALSE(HasRealSizeWord("{\\fonttbl{\\f0\\fswiss Arial;}}"));
  EXPECT_FALSE(HasRealSizeWord("abc"));
  EXPECT_TRUE(HasRealSizeWord("\\\\\\fs20"));  // an escaped backslash, then a real \fs
  EXPECT_EQ(FindControlWord("a\\fl0 \\fl x", "fl", 0), 1u);
  EXPECT_EQ(FindControlWord("\\flag \\fl", "fl", 0), 6u);
}

class RichLayoutTest : public kadro::test::KadroTest {
 protected:
  TRecordingDC printer{TDeviceCaps::Printer(2000, 2000, 300, 300)};
};

TEST_F(RichLayoutTest, LinesFitCountAndCentredParagraph) {
  const RichDocument doc = ReadRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 eins zwei drei vier funf sechs\\par"
                                   "\\qc Mitte\\par\\ql ende}");
  // 1 inch wide: the first paragraph wraps.
  RichTextLayout wide(doc, printer, 300, 2000);
  ASSERT_GE(wide.Lines().size(), 4u);
  EXPECT_EQ(wide.FitCount(), doc.Length());
  const size_t lines = wide.Lines().size();
  // The centred line sits in the middle of the box.
  const RichLine& centred = wide.Lines()[lines - 2];
  ASSERT_EQ(centred.draws.size(), 1u);
  int w = 0;
  for (int d : centred.draws[0].dx) w += d;
  EXPECT_NEAR(centred.draws[0].x, (300 - w) / 2, 1);
  // \line breaks the line inside its paragraph.
  const RichDocument broken = ReadRtf("{\\rtf1\\fs24 eins\\line zwei}");
  ASSERT_EQ(broken.paragraphs.size(), 1u);
  EXPECT_EQ(ReadRtf(WriteRtf(broken)), broken);
  RichTextLayout twoLines(broken, printer, 2000, 2000);
  ASSERT_EQ(twoLines.Lines().size(), 2u);
  EXPECT_EQ(twoLines.Lines()[1].draws.at(0).text, u"zwei");
  // A box of two lines' height: the third line's first character is the fit count.
  const int two = wide.Lines()[0].height * 2 + 1;
  RichTextLayout low(doc, printer, 300, two);
  EXPECT_EQ(low.FitCount(), low.Lines()[2].firstChar);
  EXPECT_LT(low.FitCount(), doc.Length());
}

TEST_F(RichLayoutTest, BoldRunInksMoreAndPicturePlaysScaled) {
  const RichDocument doc = ReadRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs40 llll\\b llll\\b0}");
  RichTextLayout layout(doc, printer, 600, 200);
  const auto picture = layout.Render(layout.FitCount());
  ASSERT_EQ(picture->Draws().size(), 2u);
  TBitmap bits(600, 200);
  TMemoryDC mem;
  mem.SelectObject(bits);
  mem.PatBlt(0, 0, 600, 200, WHITENESS);
  picture->Play(mem, RECT{0, 0, 600, 200});
  auto ink = [&](int x0, int x1) {
    int n = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = x0; x < x1; ++x) n += (bits.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
  };
  const int split = picture->Draws()[1].x;
  const int plain = ink(0, split), bold = ink(split, 600);
  EXPECT_GT(plain, 0);
  EXPECT_GT(bold, plain * 5 / 4);
  // Played at half size onto a screen-like bitmap, the text still starts at the left and is half as tall.
  TBitmap half(300, 100);
  TMemoryDC m2;
  m2.SelectObject(half);
  m2.PatBlt(0, 0, 300, 100, WHITENESS);
  picture->Play(m2, RECT{0, 0, 300, 100});
  int lastInkedColumn = 0;
  for (int x = 0; x < 300; ++x)
    for (int y = 0; y < 100; ++y)
      if ((half.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF) lastInkedColumn = x;
  int fullLast = 0;
  for (int x = 0; x < 600; ++x)
    for (int y = 0; y < 200; ++y)
      if ((bits.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF) fullLast = x;
  EXPECT_NEAR(lastInkedColumn, fullLast / 2, 3);
}

}  // namespace
