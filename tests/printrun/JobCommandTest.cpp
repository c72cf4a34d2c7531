/*
 * Checks how one line of a job file becomes a JobCommand: its code, its texts and its numbers.
 * Tables of lines cover the commands, further tests cover quoting, length limits and random input,
 * and the last one writes print options as text and reads them back. Parsing is not free of side
 * effects: a TEXTQUALIFIER line sets the global JobTextQualifier, which decides how later SET
 * lines are read. The fixture therefore resets it around each test.
 */
#include <gtest/gtest.h>

#include "platform/core/TextConv.h"
#include "printrun/JobCommand.h"
#include "services/PrintOptionsText.h"
#include "services/TPrintOptions.h"
#include "services/QuickPrintReply.h"
#include "services/TDeskTop.h"
#include "tests/support/KadroFixture.h"

namespace {

std::u16string W(const std::string& s) { return kadro::platform::Utf8ToUtf16(s); }

class JobCommandTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    JobTextQualifier = '"';
    // Saved because the print option test clears these bits in the shared DeskTop.
    quickPrintBits_ = DeskTop.QuickPrintBits;
  }
  void TearDown() override {
    JobTextQualifier = '"';
    DeskTop.QuickPrintBits = quickPrintBits_;
    KadroTest::TearDown();
  }
  int quickPrintBits_ = 0;
};

// One table row: the line, the code it must give, then texts and numbers. Fields left out keep
// their defaults, which for copies and sets is 1, the parser's own default.
struct LineCase {
  std::string line;
  int code;
  std::string text1 = "", text2 = "", text3 = "";
  int quantity = 0, skip = 0, copies = 1, sets = 1;
};

TEST_F(JobCommandTest, LinesGiveTheirCodesAndTexts) {
  // Code 8 refuses the line as a whole, while 9 and 23 know the command but not its value:
  // "SETDATABASE Db" gives 8, "SETDATABASE Db =" gives 23. Escapes depend on the command: \n
  // becomes a line feed in MESSAGEBOX, but LABEL keeps it, so C:\new\box.lbl survives as a path.
  const LineCase cases[] = {
      {"", 8},
      {"   \t ", 8},
      {"[]", 8},
      {"PRINT", 8},
      {"PRIN 5", 8},
      {"BOGUS 1", 8},
      {"label box.lbl", 1, "box.lbl"},
      {"FILEOPEN \"My Labels/box.lbl\", \"Shelf printer\"", 1, "My Labels/box.lbl", "Shelf printer"},
      {"LABEL C:\\new\\box.lbl", 1, "C:\\new\\box.lbl"},
      {"QUIT now please", 4},
      {"FILEEXIT", 4},
      {"RETURN", 5},
      {"PORT COM1, 9600", 6, "COM1,9600"},
      {"PORT out.prn", 6, "out.prn"},
      {"FILECLOSE", 7},
      {"LABELCLOSE", 7},
      {"MESSAGEBOX first\\nsecond, Caption", 10, "first\nsecond", "Caption"},
      {"MESSAGEBOX \"a\\\\b\\x\"", 10, "a\\b\\x"},
      {"DELETEFILE old.prn", 11, "old.prn"},
      {"CREATEFILE flag.txt", 12, "flag.txt"},
      {"LOGIN secret", 13, "secret"},
      {"PRINTER \"Shelf printer\"", 15, "Shelf printer"},
      {"PRINTJOBNAME Nightly", 16, "Nightly"},
      {"SESSIONSTART extra", 17},
      {"SESSIONEND", 19},
      {"IMPORTLABEL in.txt, out.lbl", 20, "in.txt", "out.lbl"},
      {"IMPORTLABEL in.txt", 8},
      {"IMPORTLABEL in.txt,   ", 9},
      {"SETDATABASE Db = shop.db", 21, "Db", "shop.db"},
      {"SETTABLE Db = items", 22, "Db", "items"},
      {"SETDATABASE Db =", 23, "Db"},
      {"SETTABLE Db =", 23, "Db"},
      {"SETDATABASE Db", 8},
      {"SETPRINTPARAM PRINTSPEED = 4", 24, "PRINTSPEED", "4"},
      {"SETPRINTPARAM PRINTSPEED =", 8},
      {"USERNAME anna", 27, "anna"},
      {"WORKSTATION desk-7", 28, "", "desk-7"},
      {"PARENTPRINTJOBID 77", 29, "", "", "77"},
      {"CLEARVARIABLEVALUES", 31},
      {"SET A", 8},
      {"SET A=", 9, "A"},
      // Text behind the last parameter is no part of any command: the line is refused, not run
      // with what came before it.
      {"LABEL \"a.lbl\",\"PDF\" garbage", 8},
      {"LABEL a.lbl PRINT 1", 8},
      {"PORT out.prn, 9600, 8", 8},
      {"SET A=two words", 8},
      {"SET A=1, 2, 3, 4", 8},
      {"SETTABLE Db = items more", 8},
      {"PRINTER Shelf printer", 8},
      {"IGNOREERROR ON OFF", 8},
      {"LABEL box.lbl , ", 1, "box.lbl"},
      {"[LABEL box.lbl]", 1, "box.lbl"},
  };
  for (const auto& c : cases) {
    const JobCommand cmd = ParseJobCommand(W(c.line));
    EXPECT_EQ(cmd.Code, c.code) << c.line;
    // Refused lines have no texts to compare. Skipping them also keeps the empty line from the
    // insert below, where position 0 / 2 + 1 = 1 would lie past its end and throw.
    if (cmd.Code != c.code || c.code == 8) continue;
    // A NUL anywhere in the line makes it no command: a name cut at it would name another file.
    std::u16string cut = W(c.line);
    cut.insert(cut.size() / 2 + 1, 1, u'\0');
    EXPECT_EQ(ParseJobCommand(cut).Code, 8) << c.line;
    // A value or table that cannot be read still names what it was for: the report says which.
    if (c.code == 9 || c.code == 23) {
      // The IMPORTLABEL row with code 9 lists no text, so its Text1 is left unchecked.
      if (!c.text1.empty()) {
        EXPECT_EQ(cmd.Text1, c.text1) << c.line;
      }
      continue;
    }
    EXPECT_EQ(cmd.Text1, c.text1) << c.line;
    EXPECT_EQ(cmd.Text2, c.text2) << c.line;
    EXPECT_EQ(cmd.Text3, c.text3) << c.line;
  }
}

TEST_F(JobCommandTest, PrintLinesGiveQuantitiesAndTheirDefaults) {
  // The numbers are quantity, skip, copies and sets. Copies and sets of 0 become 1, a doubled
  // comma counts as one, and digits are read up to the first other character, so "-7x" is -7.
  // Stray text after the quantity passes only when a comma follows it: "PRINT 5 whatever, 3"
  // prints, "PRINT 5 whatever" is refused.
  const LineCase cases[] = {
      {"PRINT 5", 3, "", "", "", 5, 0, 1, 1},
      {"[PRINT 5]", 3, "", "", "", 5, 0, 1, 1},
      {"PRINT 5]", 3, "", "", "", 5, 0, 1, 1},  // a lone closing bracket stays; the number reads its digits
      {"PRINT unlimited", 3, "", "", "", -1, 0, 1, 1},
      {"FILEPRINT variable, 2, 0, 0", 3, "", "", "", -2, 2, 1, 1},
      {"PRINT,5", 3, "", "", "", 5, 0, 1, 1},
      {"PRINT 5 whatever, 3", 3, "", "", "", 5, 3, 1, 1},
      {"PRINT 5,,3", 3, "", "", "", 5, 3, 1, 1},
      {"PRINT 5,", 3, "", "", "", 5, 0, 1, 1},
      {"PRINT 5, , ,", 3, "", "", "", 5, 0, 1, 1},
      {"PRINT 5 whatever", 8},
      {"PRINT 1, 0, 1, 1, 5", 8},
      {"PRINT 10, 1, 3, 2", 3, "", "", "", 10, 1, 3, 2},
      {"PRINT -7x, -1", 3, "", "", "", -7, -1, 1, 1},
      {"PRINT -1", 3, "", "", "", -1, 0, 1, 1},
      {"PRINT ten", 3, "", "", "", 0, 0, 1, 1},
      {"SESSIONPRINT 4, 1", 18, "", "", "", 4, 1, 1, 1},
  };
  for (const auto& c : cases) {
    const JobCommand cmd = ParseJobCommand(W(c.line));
    ASSERT_EQ(cmd.Code, c.code) << c.line;
    if (c.code == 8) continue;
    // Only the words print until stopped or by a variable; a number below 1 is a number.
    EXPECT_EQ(cmd.QuantityIsWord, c.line.find("nlimited") != std::string::npos || c.line.find("ariable") != std::string::npos)
        << c.line;
    EXPECT_EQ(cmd.Quantity, c.quantity) << c.line;
    EXPECT_EQ(cmd.Skip, c.skip) << c.line;
    EXPECT_EQ(cmd.Copies, c.copies) << c.line;
    EXPECT_EQ(cmd.LabelSets, c.sets) << c.line;
    // "ten" reads as 0, and this flag separates it from a number that was really given.
    EXPECT_EQ(cmd.QuantityUnreadable, c.line == "PRINT ten") << c.line;
  }
}

TEST_F(JobCommandTest, SetValuesAreQuotedWithTheTextQualifier) {
  // Inside quotes a doubled qualifier stands for one. The three at the end are such a pair,
  // closing "c", and then the closing quote.
  JobCommand cmd = ParseJobCommand(u"SET Name=\"a, b \"\"c\"\"\"");
  ASSERT_EQ(cmd.Code, 2);
  EXPECT_EQ(cmd.Text1, "Name");
  EXPECT_EQ(cmd.WideValue, u"a, b \"c\"");
  // -9999 marks a number that was not given, so that 0 remains a usable value.
  EXPECT_EQ(cmd.Number1, -9999);
  EXPECT_EQ(cmd.Number2, -9999);

  cmd = ParseJobCommand(u"SET A = 1, 2, 3");
  ASSERT_EQ(cmd.Code, 2);
  EXPECT_EQ(cmd.WideValue, u"1");
  EXPECT_EQ(cmd.Number1, 2);
  EXPECT_EQ(cmd.Number2, 3);

  cmd = ParseJobCommand(u"SET Greeting=\"\"");
  ASSERT_EQ(cmd.Code, 2);
  EXPECT_EQ(cmd.WideValue, u"");

  cmd = ParseJobCommand(u"SET Text=line\\none");
  EXPECT_EQ(cmd.WideValue, u"line\none");

  cmd = ParseJobCommand(W("SET Name=\"Ærø ☃\""));
  EXPECT_EQ(cmd.WideValue, W("Ærø ☃"));

  // Another qualifier: the apostrophe quotes SET values, a double quote is plain text in them;
  // other commands keep quoting with the double quote.
  ASSERT_EQ(ParseJobCommand(u"TEXTQUALIFIER '").Code, 25);
  EXPECT_EQ(JobTextQualifier, '\'');
  cmd = ParseJobCommand(u"SET Name='say \"hi\", ok'");
  EXPECT_EQ(cmd.WideValue, u"say \"hi\", ok");
  EXPECT_EQ(ParseJobCommand(u"LABEL \"a b.lbl\"").Text1, "a b.lbl");

  // A qualifier that is no 7-bit character matches nothing: values are plain tokens.
  ASSERT_EQ(ParseJobCommand(u"TEXTQUALIFIER \u00e9").Code, 25);
  cmd = ParseJobCommand(u"SET Name=\u00e9x\u00e9");
  EXPECT_EQ(cmd.WideValue, u"\u00e9x\u00e9");
  // As é does not quote, the space ends the value at "éx", and the rest is text behind the last
  // parameter.
  EXPECT_EQ(ParseJobCommand(u"SET Name=\u00e9x y\u00e9").Code, 8);

  // A line that fails leaves it alone; an empty quoted token gives the double quote back.
  EXPECT_EQ(ParseJobCommand(u"TEXTQUALIFIER").Code, 8);
  EXPECT_EQ(ParseJobCommand(u"TEXTQUALIFIER ' more").Code, 8);
  // Still é from the last accepted line; the apostrophe of the refused line was not stored.
  EXPECT_EQ(JobTextQualifier, 0xE9);
  ASSERT_EQ(ParseJobCommand(u"TEXTQUALIFIER \"\"").Code, 25);
  EXPECT_EQ(JobTextQualifier, '"');
}

TEST_F(JobCommandTest, TokensLongerThanTheirRoomAreErrors) {
  // Each pair takes the longest text that fits and then one character more: 4095 for a SET value,
  // 254 for a label name, 259 for a printer name. An overlong text is refused, not cut.
  EXPECT_EQ(ParseJobCommand(u"SET A=" + std::u16string(4095, u'x')).Code, 2);
  EXPECT_EQ(ParseJobCommand(u"SET A=" + std::u16string(4096, u'x')).Code, 9);
  EXPECT_EQ(ParseJobCommand(u"LABEL " + std::u16string(254, u'a')).Code, 1);
  EXPECT_EQ(ParseJobCommand(u"LABEL " + std::u16string(255, u'a')).Code, 8);
  EXPECT_EQ(ParseJobCommand(u"PRINTER " + std::u16string(259, u'p')).Code, 15);
  EXPECT_EQ(ParseJobCommand(u"PRINTER " + std::u16string(260, u'p')).Code, 8);

  // The raw tokenizer: a passed-over comma and both characters of an escape count in the span.
  std::u16string out;
  // -1 means no token was found, and -2 one too long for its room. Otherwise the result is the
  // position where reading stopped.
  EXPECT_EQ(NextJobToken(u"   ", 0, out, 10, false), -1);
  // Room 4 holds three characters. The leading blank is not counted, so "abc" fits, and reading
  // stops at the equals sign, position 4.
  EXPECT_EQ(NextJobToken(u" abc=1", 0, out, 4, false), 4);
  EXPECT_EQ(out, u"abc");
  EXPECT_EQ(NextJobToken(u",abc", 0, out, 4, false), -2);
  // Four source characters need room 5, although the token is only three characters long.
  EXPECT_EQ(NextJobToken(u"a\\nb", 0, out, 4, true), -2);
  EXPECT_EQ(NextJobToken(u"a\\nb", 0, out, 5, true), 4);
  EXPECT_EQ(out, u"a\nb");
  // A missing closing quote is accepted: the token runs to the end, one quote and 15 characters.
  EXPECT_EQ(NextJobToken(u"\"open to the end", 0, out, 100, false), 16);
  EXPECT_EQ(out, u"open to the end");
}

TEST_F(JobCommandTest, AnyLineParsesIntoTextsWithinTheirRoom) {
  // Lines of keywords, quotes, commas, escapes and separators in any order: the parser never reads
  // outside the line (the sanitizer build watches) and keeps every text within its room.
  const std::vector<std::u16string> pieces = {u"SET", u"PRINT", u"LABEL", u"PORT", u"IMPORTLABEL", u"SETDATABASE",
                                              u"TEXTQUALIFIER", u"EXPORTLABEL", u"\"", u"'", u",", u"=", u"\\",
                                              u"\\n", u" ", u"\t", u"[", u"]", u"x", u"12", u"-", u"\u00e9"};
  // The fixed seed gives the same 3000 lines on each run, so a failure can be repeated.
  // TEXTQUALIFIER is among the pieces, so the qualifier may change on the way and affect the lines
  // after it.
  std::mt19937 random(7);
  for (int n = 0; n < 3000; ++n) {
    std::u16string line;
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) line += pieces[random() % pieces.size()];
    // Every hundredth line gets a run of up to 4999 characters, enough to pass the 4095 limit.
    if (n % 100 == 0) line += std::u16string(random() % 5000, u'y');
    const JobCommand cmd = ParseJobCommand(line);
    EXPECT_TRUE((cmd.Code >= 1 && cmd.Code <= 31)) << cmd.Code;
    // These sizes count UTF-8 bytes. The widest piece, é, takes two, hence the factor 2: 2 * (259
    // + 1 + 254) = 1028. WideValue is UTF-16 and needs no factor.
    EXPECT_LE(cmd.Text1.size(), 2 * (259 + 1 + 254)) << cmd.Code;
    EXPECT_LE(cmd.Text2.size(), 2 * 254u);
    EXPECT_LE(cmd.WideValue.size(), 4095u);
  }
}

TEST_F(JobCommandTest, FlagsNumbersAndExportWords) {
  EXPECT_EQ(ParseJobCommand(u"IGNOREERROR on").Flag, 1);
  EXPECT_EQ(ParseJobCommand(u"IGNOREERROR OFF").Flag, 0);
  EXPECT_EQ(ParseJobCommand(u"OEMTOANSI ON").Code, 14);
  EXPECT_EQ(ParseJobCommand(u"OEMTOANSI").Code, 8);
  JobCommand cmd = ParseJobCommand(u"EXPORTLABEL Shelf.prn, 3, true");
  ASSERT_EQ(cmd.Code, 26);
  EXPECT_EQ(cmd.Text1, "Shelf.prn");
  EXPECT_EQ(cmd.Number1, 3);
  EXPECT_EQ(cmd.Flag, 1);
  cmd = ParseJobCommand(u"EXPORTLABEL Shelf.prn");
  // A number left out is 0 here, not the -9999 of SET.
  EXPECT_EQ(cmd.Number1, 0);
  EXPECT_EQ(cmd.Flag, 0);
  cmd = ParseJobCommand(u"IMPORTLABEL a.txt, b.lbl, 2, 5");
  EXPECT_EQ(cmd.Number1, 2);
  EXPECT_EQ(cmd.Number2, 5);
}

TEST_F(JobCommandTest, PrintOptionTextsInBothForms) {
  // Cleared before InitPrintOptions, so that the defaults expected below do not depend on the
  // desktop's settings.
  DeskTop.QuickPrintBits = 0;  // print to file and close after print both off
  TPrintOptions o;
  InitPrintOptions(o);
  EXPECT_EQ(BuildQuickPrintSettings(o),
            "SkipLabels=0,NumberOfLabelSets=1,ProdKind=0,Quantity=1,nCopies=1,SetupFlags=0,PrintToFile=0,"
            "CanSendRFIDDataToPrinter=1,bUsesRFID=0,UseCurrProdInfo=0,PagesSet=0,CurrentTab=0,CurrentPrintType=0,"
            "CurrentPrintSlot=,bSavePrintMode=0,CloseAfterPrint=0,ClearValuesAfterPrint=0");

  o.CurrentPrintSlot = "Slot \"A\"";
  o.Quantity = -3;
  o.SkipLabels = -1;
  o.SetupFlags = 0x80000081u;
  o.PrintToFile = true;
  o.PagesSet = true;
  o.CurrentTab = 2;
  const std::string settings = BuildQuickPrintSettings(o);
  // The comma-separated form quotes the whole key=value pair and doubles the quotes inside it. The
  // line form below needs neither, as each pair has its own line.
  EXPECT_NE(settings.find(",\"CurrentPrintSlot=Slot \"\"A\"\"\","), std::string::npos) << settings;
  // The flags are written as a signed 32-bit number: 0x80000081 is 2147483777, less 4294967296
  // gives -2147483519.
  EXPECT_NE(settings.find("SetupFlags=-2147483519,"), std::string::npos) << settings;

  const std::string lines = PrintOptionsToText(o);
  EXPECT_EQ(lines.substr(0, 44), "SkipLabels=-1\r\nNumberOfLabelSets=1\r\nProdKind");
  EXPECT_NE(lines.find("\r\nCurrentPrintSlot=Slot \"A\"\r\n"), std::string::npos);
  // The last line ends in CR LF too: 23 characters and 2 make 25.
  EXPECT_EQ(lines.substr(lines.size() - 25), "ClearValuesAfterPrint=0\r\n");

  // Read back into defaults, every field of the key table comes back.
  TPrintOptions back;
  InitPrintOptions(back);
  ReadQuickPrintReply(back, lines);
  // Comparing the rewritten text checks all written keys at once; the two checks after it look at
  // the values themselves, with the top flag bit and the minus sign kept.
  EXPECT_EQ(PrintOptionsToText(back), lines);
  EXPECT_EQ(back.SetupFlags, 0x80000081u);
  EXPECT_EQ(back.Quantity, -3);
}

}  // namespace
