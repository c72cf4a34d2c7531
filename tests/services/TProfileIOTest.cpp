/*
 * Checks the storage of label values in an INI file where a value is found by its position: the
 * key is the section's prefix plus a running number, which each read or write moves on. A reader
 * must therefore make the same sequence of SetSection, GetNextTopic and counter calls as the
 * writer. Pairs are collected per section and reach the disk on Flush or when the writer goes out
 * of scope, which is why writers stand in inner blocks. Failed reads and saves arrive as TXIO
 * exceptions.
 */
#include "services/TProfileIO.h"

#include <sys/stat.h>

#include <random>

#include "services/TKadroProfile.h"
#include "platform/core/Folders.h"
#include "tests/labelfile/TypedValues.h"
#include "tests/support/KadroFixture.h"

namespace {

class TProfileIOTest : public kadro::test::KadroTest {};

TEST_F(TProfileIOTest, EveryTypedPairReadsBackAsWritten) {
  std::string path = InHome("all.lbt");
  {
    TProfileIO out(path);
    ASSERT_TRUE(out.IsValid());
    out.SetSection("VALUES", "val");
    kadro::test::WriteAllTypedValues(out);
  }
  TProfileIO in(path);
  in.SetSection("VALUES", "val");
  kadro::test::ExpectAllTypedValues(in);
}

TEST_F(TProfileIOTest, HeaderIsReadableByAPlainProfileReader) {
  std::string path = InHome("label.lbt");
  {
    TProfileIO out(path);
    // The first two positions of GENERAL carry the keys Magic and Version in place of label1 and
    // label2, so the numbering goes on with label3. SetVersion adds no line of its own.
    out.SetSection("GENERAL", "label");
    out.SetVersion(29);
    out.WriteText("KadroLabel", nullptr, true);
    out.WriteInt(29);
    out.WriteInt(7);
    out.Flush();
  }
  EXPECT_EQ(ReadFile(path),
            "[GENERAL]\r\n"
            "Magic=KadroLabel\r\n"
            "Version=29\r\n"
            "label3=7\r\n"
            "\r\n");
  char magic[32];
  ReadProfileString("GENERAL", "Magic", "", magic, sizeof magic, path.c_str());
  EXPECT_STREQ(magic, "KadroLabel");
  EXPECT_EQ(ReadProfileInt("GENERAL", "Version", 0, path.c_str()), 29);

  TProfileIO in(path);
  in.SetSection("GENERAL", "label");
  char back[20];
  in.ReadText(back, 20);
  int version = 0;
  in.ReadInt(version);
  EXPECT_STREQ(back, "KadroLabel");
  EXPECT_EQ(version, 29);
}

TEST_F(TProfileIOTest, TopicsCountersAndSectionWriters) {
  std::string path = InHome("topics.lbt");
  {
    TProfileIO main(path);
    main.SetSection("MAIN", "main");
    main.WriteInt(2);       // main1: a count
    main.GetNextTopic();    // main2: a count this label does not write
    main.WriteInt(1);       // main3
    // The copy writes into the same file as main but has its own section and position: main goes
    // on with main4 below, and [MAIN] stays one block in the file although the records are written
    // in between.
    TProfileIO section(main);  // the section writer of the records
    section.SetSection("RECTANGLE1", "rect");
    section.WriteUInt(302);
    section.WriteString("Box");
    section.SetSection("RECTANGLE2", "rect");
    section.WriteUInt(302);
    // The counter takes one topic number and splits it into rows of three, with keys of the form
    // main4_row_column. The fourth value written is therefore main4_2_1 and the sixth main4_2_3.
    // The names passed along do not appear in the file.
    main.StartCounter(3);    // main4: a group of guide lines
    for (int i = 0; i < 2; ++i) {
      main.WriteBool(i == 0, "GuideLineHor");
      main.WriteLong(100 * (i + 1), "GuideLinePos");
      main.WriteDouble(i + 0.5, "UGuideLinePos");
    }
    main.StopCounter();
    main.StartCounter(2);    // main5: keyless pairs
    main.WriteString("3.6.0");
    main.WriteString("Unicode");
    main.StopCounter();
    main.WriteInt(-1);       // main6
  }
  EXPECT_EQ(ReadFile(path),
            "[MAIN]\r\n"
            "main1=2\r\nmain3=1\r\n"
            "main4_1_1=1\r\nmain4_1_2=100\r\nmain4_1_3=0.5\r\n"
            "main4_2_1=0\r\nmain4_2_2=200\r\nmain4_2_3=1.5\r\n"
            "main5_1_1=3.6.0\r\nmain5_1_2=Unicode\r\n"
            "main6=-1\r\n\r\n"
            "[RECTANGLE1]\r\nrect1=302\r\nrect2=Box\r\n\r\n"
            "[RECTANGLE2]\r\nrect1=302\r\n\r\n");

  TProfileIO main(path);
  main.SetSection("MAIN", "main");
  int count = 0, other = 0;
  main.ReadInt(count);
  // Skips main2 as the writer did; without it the next ReadInt would look for main2, which is not
  // in the file, and throw.
  main.GetNextTopic();
  main.ReadInt(other);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(other, 1);
  {
    TProfileIO section(main);
    section.SetSection("RECTANGLE1", "rect");
    unsigned int kind = 0;
    section.ReadUInt(kind);
    std::string name;
    section.ReadString(name);
    EXPECT_EQ(kind, 302u);
    EXPECT_EQ(name, "Box");
  }
  main.StartCounter(3);
  bool hor = false;
  long pos = 0;
  double upos = 0;
  main.ReadBool(hor);
  main.ReadLong(pos);
  main.ReadDouble(upos);
  EXPECT_TRUE(hor);
  EXPECT_EQ(pos, 100);
  main.ReadBool(hor);
  main.ReadLong(pos);
  main.ReadDouble(upos);
  EXPECT_FALSE(hor);
  EXPECT_EQ(upos, 1.5);
  main.StopCounter();
  main.StartCounter(2);
  std::string version, note;
  main.ReadString(version);
  main.ReadString(note);
  main.StopCounter();
  int last = 0;
  main.ReadInt(last);
  EXPECT_EQ(version, "3.6.0");
  EXPECT_EQ(last, -1);
}

TEST_F(TProfileIOTest, MissingValueFailsAloneAndKeepsPositions) {
  std::string path = WriteFile(InHome("old.lbt"),
                               "[SETTINGS]\r\nset1=5\r\nset3=seven\r\n; comment\r\nset4=x\r\n");
  TProfileIO in(path);
  in.SetSection("settings", "set");
  int a = 0, b = 42, c = 0;
  in.ReadInt(a);
  EXPECT_THROW(in.ReadInt(b), TXIO);  // set2 is missing: the default stays
  EXPECT_THROW(in.ReadInt(c), TXIO);  // set3 is not a number
  std::string d;
  in.ReadString(d);  // set4 is still found at its own position
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 42);
  EXPECT_EQ(d, "x");
  EXPECT_THROW(in.ReadString(d), TXIO);  // past the end of the section

  TProfileIO none(path);
  EXPECT_THROW(none.ReadInt(a), TXIO);  // no section chosen
  none.SetSection("ABSENT", "x");
  EXPECT_THROW(none.ReadInt(a), TXIO);
}

TEST_F(TProfileIOTest, TextEscapesSurviveAndPlainReadersSeeTheText) {
  struct Case {
    std::string text;
    std::string stored;
  };
  // Blanks at either end need quotes because a profile reader trims them, and a text that starts
  // with a quote gets a second pair because the reader strips the outer one. The backslash is
  // doubled so that a typed backslash followed by r is not taken for a carriage return.
  const Case cases[] = {
      {"plain", "plain"},
      {" lead", "\" lead\""},
      {"trail ", "\"trail \""},
      {"\"quoted\"", "\"\"quoted\"\""},
      {"a=b;c[d]", "a=b;c[d]"},
      {"line\r\nnext", "line\\r\\nnext"},
      {"back\\slash", "back\\\\slash"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TProfileIO::EscapeValue(c.text), c.stored) << c.text;
    EXPECT_EQ(TProfileIO::UnescapeValue(c.stored), c.text) << c.stored;
  }
}

TEST_F(TProfileIOTest, SaveReplacesTheFileWhole) {
  std::string path = WriteFile(InHome("keep.lbt"), "[GENERAL]\r\nMagic=KadroLabel\r\n");
  {
    TProfileIO out(path);
    out.SetSection("GENERAL", "label");
    out.WriteText("KadroLabel");
    out.WriteInt(29);
  }
  // Magic appears once: the earlier text is replaced, neither appended to nor merged.
  EXPECT_EQ(ReadFile(path), "[GENERAL]\r\nMagic=KadroLabel\r\nVersion=29\r\n\r\n");
  EXPECT_FALSE(kadro::platform::FileExists(path + ".~new"));

  // The folder does not exist. The writer can still be built and filled; IsValid tells the state
  // early, and the exception comes with Flush.
  TProfileIO nowhere(InHome("no/such/folder/x.lbt"));
  EXPECT_FALSE(nowhere.IsValid());
  nowhere.SetSection("GENERAL", "label");
  nowhere.WriteInt(1);
  EXPECT_THROW(nowhere.Flush(), TXIO);
}

}  // namespace

namespace {

TEST_F(TProfileIOTest, DamagedTextEndsInErrors) {
  std::string path = InHome("good.lbt");
  {
    TProfileIO out(path);
    out.SetSection("VALUES", "val");
    kadro::test::WriteAllTypedValues(out);
  }
  const std::string good = ReadFile(path);
  // A cut before the start of the last value's line loses at least that value.
  const size_t lastLine = good.rfind("\r\nval") + 2;
  ASSERT_LT(lastLine, good.size());
  // The fixed seed gives the same 400 texts on each run, so a failing round can be repeated by its
  // number.
  std::mt19937 rng(7);
  std::string bad = InHome("bad.lbt");
  for (int round = 0; round < 400; ++round) {
    std::string text = good;
    const bool cut = round % 2;
    if (cut) {
      // The remainder is at most lastLine - 1, so even the longest cut ends before the first
      // character of the last key.
      text.resize(rng() % lastLine);
    } else {
      for (int f = 0; f < 4; ++f) text[rng() % text.size()] = static_cast<char>(rng());
    }
    WriteFile(bad, text);
    TProfileIO in(bad);
    in.SetSection("VALUES", "val");
    bool raised = false;
    // For overwritten text either outcome passes, but an exception of another type leaves this
    // block and fails the test.
    try {
      kadro::test::ReadAllTypedValues(in);
    } catch (const TXIO&) {
      raised = true;
    }
    // Overwritten characters may only change a value; a lost value is always an error.
    if (cut) {
      EXPECT_TRUE(raised) << "round " << round << " cut to " << text.size();
    }
  }
}

}  // namespace
