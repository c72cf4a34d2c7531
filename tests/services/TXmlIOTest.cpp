/*
 * Checks the XML form of typed values: a writer appends nested tags to a string, and a reader
 * walks them again in the same order. Createtag and CloseCurrentTag work in both directions,
 * writing a tag or stepping into and out of one, so reader and writer make matching calls. Broken
 * text ends in a TXIO exception, which comes from a later call and not from the constructor.
 */
#include "services/TXmlIO.h"

#include <random>

#include "tests/labelfile/TypedValues.h"
#include "tests/support/KadroFixture.h"

namespace {

class TXmlIOTest : public kadro::test::KadroTest {};

TEST_F(TXmlIOTest, EveryTypedPairReadsBackAsWritten) {
  std::string xml;
  {
    TXmlIO out(xml);
    out.Createtag("Label");
    kadro::test::WriteAllTypedValues(out);
    out.CloseCurrentTag();
  }
  TXmlIO in(xml, TXmlIO::Read);
  in.Createtag("Label");
  kadro::test::ExpectAllTypedValues(in);
  in.CloseCurrentTag();
}

TEST_F(TXmlIOTest, NestedTagsAreWellFormedAndEscaped) {
  std::string xml;
  TXmlIO out(xml);
  out.Createtag("Settings");
  out.WriteUInt(2, "nGuideLines");
  out.Createtag("GuideLines");
  out.WriteBool(true, "GuideLineHor");
  // The carriage return is written as a character reference because XML parsers turn a raw CR LF
  // into a single LF, and the text would not read back equal.
  out.WriteString("a<b & \"c\"\r\n", "Note");
  out.CloseCurrentTag();
  out.Createtag("Empty");
  out.CloseCurrentTag();
  // A text with a character XML 1.0 cannot hold, here 07, is written whole as hex: b is 62 and the
  // bell 07. The key becomes a legal name by turning the leading digit and both blanks into
  // underscores.
  out.WriteString(std::string("bell\x07", 5), "1 bad key");
  out.WriteInt(5);
  out.CloseCurrentTag();
  out.CloseCurrentTag();  // nothing left open: ignored
  EXPECT_EQ(xml,
            "<Settings>\n"
            "  <nGuideLines>2</nGuideLines>\n"
            "  <GuideLines>\n"
            "    <GuideLineHor>1</GuideLineHor>\n"
            "    <Note>a&lt;b &amp; &quot;c&quot;&#13;\n</Note>\n"
            "  </GuideLines>\n"
            "  <Empty>\n"
            "  </Empty>\n"
            "  <__bad_key enc=\"hex\">62656C6C07</__bad_key>\n"
            "  <Value>5</Value>\n"
            "</Settings>\n");

  TXmlIO in(xml, TXmlIO::Read);
  in.Createtag("Settings");
  int count = 0;
  // Reads go by position: no name is passed, and each read takes the next element.
  in.ReadInt(count);
  in.Createtag("GuideLines");
  bool hor = false;
  in.ReadBool(hor);
  std::string note;
  in.ReadString(note);
  in.CloseCurrentTag();
  in.Createtag("Empty");
  in.CloseCurrentTag();
  std::string bell;
  in.ReadString(bell);
  int five = 0;
  in.ReadInt(five);
  in.CloseCurrentTag();
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(hor);
  EXPECT_EQ(note, "a<b & \"c\"\r\n");
  EXPECT_EQ(bell, std::string("bell\x07", 5));
  EXPECT_EQ(five, 5);
  EXPECT_THROW(in.ReadInt(five), TXIO);
}

TEST_F(TXmlIOTest, BrokenTextEndsInTheStreamException) {
  // The first read must throw even where the damage comes after a complete element, as in the
  // third text.
  const char* broken[] = {
      "<a><b>1</a>",
      "<a>1",
      "<a>1</a><",
      "<a>&bogus;</a>",
      "<a>&#0;</a>",
      "<a>&#x110000;</a>",
      "<a enc=\"hex\">4G</a>",
      "loose text",
      "<a><!-- open",
  };
  for (const char* text : broken) {
    std::string xml = text;
    TXmlIO in(xml, TXmlIO::Read);
    std::string value;
    EXPECT_THROW(in.ReadString(value), TXIO) << text;
  }
  std::string xml = "<?xml version=\"1.0\"?><!-- c --><Root><Value>x</Value></Root>";
  TXmlIO in(xml, TXmlIO::Read);
  int n = 0;
  EXPECT_THROW(in.ReadInt(n), TXIO);  // a tag stands where a value is read
  in.Rewind();
  in.Createtag("Root");
  EXPECT_THROW(in.ReadInt(n), TXIO);  // "x" is no number
}

}  // namespace

namespace {

TEST_F(TXmlIOTest, DamagedTextEndsInErrors) {
  std::string good;
  {
    TXmlIO out(good);
    out.Createtag("Label");
    kadro::test::WriteAllTypedValues(out);
    out.CloseCurrentTag();
  }
  std::mt19937 rng(11);
  for (int round = 0; round < 1000; ++round) {
    std::string text = good;
    const bool cut = round % 2;
    if (cut) {
      text.resize(rng() % good.size());
    } else {
      // These are mainly markup characters, so that the damage hits tags, entities and attributes.
      // The literal has ten characters, and the remainder keeps the index within them.
      for (int f = 0; f < 3; ++f) text[rng() % text.size()] = "<>&/;#x\"a0"[rng() % 10];
    }
    TXmlIO in(text, TXmlIO::Read);
    bool raised = false;
    try {
      in.Createtag("Label");
      kadro::test::ReadAllTypedValues(in);
      in.CloseCurrentTag();
    } catch (const TXIO&) {
      raised = true;
    }
    // Replaced characters may only change a value; a cut text never closes its label.
    if (cut) {
      EXPECT_TRUE(raised) << "round " << round << " cut to " << text.size();
    }
  }
}

}  // namespace
