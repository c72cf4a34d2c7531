/*
 * These tests write, read, enumerate and format the property sets kept in a compound file. A value
 * passes from a TPropVariant through WriteProperty into the set, through the set's Commit into the
 * storage, and through the storage's Commit into the file; a transacted storage needs both
 * commits, in that order. Other tests compare serialized bytes, read sets laid out by hand in
 * another code page, and feed damaged streams to the reader. FormatPropertyValue turns what was
 * read into text that fits a given room.
 */
#include "platform/ole/TOcPropertySet.h"

#include <random>

#include "tests/platform/ole/CompoundBytes.h"
#include "tests/support/KadroFixture.h"

namespace {

using kadro::test::KadroTest;

using kadro::test::Hex;
using kadro::test::Unhex;

// The summary texts of a label: title, subject, author, keywords, comments, revision number in the
// summary set, category in the document summary set.
const PROPID kSummaryIds[] = {2, 3, 4, 5, 6, 9};

// Needs seven texts: the first six go to the ids in kSummaryIds, the last to the category. Each
// set is opened if it exists and created otherwise, so a second call updates the same sets. The
// caller still has to commit the storage. A failed ASSERT leaves only this helper, not the test
// that called it.
void WriteTexts(TOcStorage& stg, const std::vector<std::u16string>& texts) {
  auto summary = TOcPropertySet::Open(stg, FMTID_SummaryInformation);
  if (!summary) summary = TOcPropertySet::Create(stg, FMTID_SummaryInformation);
  ASSERT_TRUE(summary);
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(summary->WriteProperty(kSummaryIds[i], TPropVariant::WideText(texts[i])));
  ASSERT_TRUE(summary->Commit());
  auto doc = TOcPropertySet::Open(stg, FMTID_DocSummaryInformation);
  if (!doc) doc = TOcPropertySet::Create(stg, FMTID_DocSummaryInformation);
  ASSERT_TRUE(doc->WriteProperty(2, TPropVariant::WideText(texts[6])));
  ASSERT_TRUE(doc->Commit());
}

std::vector<std::u16string> ReadTexts(TOcStorage& stg) {
  std::vector<std::u16string> texts(7, u"<none>");
  for (const STATPROPSETSTG& s : TOcPropertySet::Enum(stg)) {
    auto set = TOcPropertySet::Open(stg, s.fmtid);
    if (!set) break;
    for (const STATPROPSTG& p : set->EnumProperties()) {
      TPropVariant v;
      if (!set->ReadProperty(p.propid, v)) continue;
      // The room counts the terminator, so 261 leaves 260 characters.
      std::u16string text = FormatPropertyValue(v, 261);
      // Id 2 is the title in one set and the category in the other, so the id means something only
      // together with the format id.
      if (s.fmtid == FMTID_DocSummaryInformation && p.propid == 2) texts[6] = text;
      for (int i = 0; i < 6; ++i)
        if (s.fmtid == FMTID_SummaryInformation && p.propid == kSummaryIds[i]) texts[i] = text;
    }
  }
  return texts;
}

class TOcPropertySetTest : public KadroTest {};

TEST_F(TOcPropertySetTest, SummaryTextsRoundTripAndTheSecondSaveWins) {
  std::string path = InHome("props.lbl");
  // Longer than the 260 characters that ReadTexts leaves room for, so its text form has to be cut.
  const std::u16string longText(300, u'w');
  {
    auto stg = TOcStorage::Create(path, STGM_READWRITE | STGM_CREATE | STGM_TRANSACTED);
    WriteTexts(*stg, {u"Title", u"Subject", u"Author", u"Keys", u"Comments", u"1", u"Category"});
    ASSERT_TRUE(stg->Commit());
  }
  {
    auto stg = TOcStorage::Open(path, STGM_READWRITE | STGM_TRANSACTED);
    ASSERT_TRUE(stg);
    // The empty subject must replace the earlier one and read back as empty, not as missing or as
    // the old text.
    WriteTexts(*stg, {u"T\u00e9tel \u20ac", u"", u"Auteur", longText, u"C", u"2", u"Cat 2"});
    ASSERT_TRUE(stg->Commit());
  }
  auto stg = TOcStorage::Open(path, STGM_READ);
  ASSERT_TRUE(stg);
  auto sets = TOcPropertySet::Enum(*stg);
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_TRUE(sets[0].fmtid == FMTID_SummaryInformation);  // the directory order: shorter name first
  EXPECT_TRUE(sets[1].fmtid == FMTID_DocSummaryInformation);
  EXPECT_EQ(ReadTexts(*stg), (std::vector<std::u16string>{u"T\u00e9tel \u20ac", u"", u"Auteur", u"...", u"C", u"2",
                                                           u"Cat 2"}));
  // The long text is stored whole; only its text form is cut.
  auto summary = TOcPropertySet::Open(*stg, FMTID_SummaryInformation);
  TPropVariant keywords;
  ASSERT_TRUE(summary->ReadProperty(5, keywords));
  EXPECT_EQ(keywords.vt, VT_LPWSTR);
  EXPECT_TRUE(keywords.wide == longText);
}

TEST_F(TOcPropertySetTest, NewSetBytesFollowThePublishedLayout) {
  auto stg = TOcStorage::Create("", STGM_READWRITE);
  auto set = TOcPropertySet::Create(*stg, FMTID_SummaryInformation);
  ASSERT_TRUE(set->WriteProperty(2, TPropVariant::WideText(u"Ab")));
  // The header of 28 bytes and the format id with its offset, 20 bytes, put the section at 48 =
  // 0x30. In the section, 8 bytes of size and count and two pairs of 8 put the code page at 24 =
  // 0x18. It takes 8 bytes, so the title starts at 32 = 0x20. The title's 4 + 4 + 6 bytes are
  // padded to 16, which makes the section 48 bytes. The test never writes the code page; the set
  // adds it.
  EXPECT_EQ(Hex(set->Serialize()),
            "feff0000" "06000200" "00000000000000000000000000000000" "01000000"
            "e0859ff2f94f6810ab9108002b27b3d9" "30000000"
            // section: size, count, (id, offset) pairs
            "30000000" "02000000" "01000000" "18000000" "02000000" "20000000"
            // code page 65001 as VT_I2; title as VT_LPWSTR of 3 characters with the terminator
            "0200" "0000" "e9fd" "0000" "1f00" "0000" "03000000" "41006200" "0000" "0000");
}

TEST_F(TOcPropertySetTest, SetsOfOtherProgramsRead) {
  // Sets as another program writes them, laid out by hand: code page 1252, narrow texts, a time,
  // a count; the document summary stream with a second, user-defined section.
  std::string stream = Unhex(
      "feff" "0000" "05010200" "00000000000000000000000000000000" "01000000"
      "e0859ff2f94f6810ab9108002b27b3d9" "30000000"
      "6c000000" "05000000"
      "01000000" "30000000"
      "02000000" "38000000"
      "04000000" "4c000000"
      "0c000000" "58000000"
      "0e000000" "64000000"
      "0200" "0000" "e404" "0000"
      "1e00" "0000" "0b000000" "436166e9206c6162656c00" "00"
      "1e00" "0000" "04000000" "416e6e00"
      "4000" "0000" "00d0c21e" "8f2dd501"
      "0300" "0000" "07000000");
  // Guards the hand-made hex: 48 bytes of header and a section whose own size field says 0x6c. A
  // slip in the digits shows here and not as a puzzling read error.
  ASSERT_EQ(stream.size(), 48u + 0x6c);
  std::string doc = Unhex(
      "feff" "0000" "05010200" "00000000000000000000000000000000" "02000000"
      "02d5cdd59c2e1b10939708002b2cf9ae" "44000000"
      "05d5cdd59c2e1b10939708002b2cf9ae" "70000000"
      // first section: category (id 2) as VT_LPSTR
      "2c000000" "02000000" "01000000" "18000000" "02000000" "20000000"
      "0200" "0000" "e404" "0000"
      "1e00" "0000" "04000000" "4b697400"
      // second section kept as it is
      "10000000" "01000000" "01000000" "00000000");
  // The second section starts at 0x70, that is 28 + 2 * 20 bytes of header plus 0x2c of the first
  // section, and is 16 bytes long.
  ASSERT_EQ(doc.size(), 0x70u + 16);

  // The zeros lift both streams above 4096 bytes, the limit under which a compound file keeps a
  // stream in its small-stream area. They lie behind the sizes that the sets declare and belong to
  // no property.
  std::string path = WriteFile(InHome("foreign.lbl"),
                               kadro::test::HandMadeCompoundFile("\x05SummaryInformation", stream + std::string(4096, '\0'),
                                                                 "\x05" "DocumentSummaryInformation", doc + std::string(4096, '\0')));
  std::string error;
  auto stg = TOcStorage::Open(path, STGM_READWRITE | STGM_TRANSACTED, &error);
  ASSERT_TRUE(stg) << error;
  auto summary = TOcPropertySet::Open(*stg, FMTID_SummaryInformation, &error);
  ASSERT_TRUE(summary) << error;
  EXPECT_EQ(summary->GetCodePage(), 1252);
  struct Case {
    PROPID id;
    VARTYPE vt;
    std::u16string text;
  };
  // In code page 1252 the byte e9 is é. A time prints its high half first, though the stream
  // stores the low half first.
  const Case cases[] = {
      {2, VT_LPSTR, u"Caf\u00e9 label"},
      {4, VT_LPSTR, u"Ann"},
      {12, VT_FILETIME, u"01d52d8f:1ec2d000"},
      {14, VT_I4, u"7"},
  };
  auto props = summary->EnumProperties();
  // The section counts five properties; the code page, id 1, is not listed and is asked for with
  // GetCodePage.
  ASSERT_EQ(props.size(), 4u);
  for (const Case& c : cases) {
    TPropVariant v;
    ASSERT_TRUE(summary->ReadProperty(c.id, v)) << c.id;
    EXPECT_EQ(v.vt, c.vt) << c.id;
    EXPECT_TRUE(FormatPropertyValue(v, 261) == c.text) << c.id;
  }
  auto docSet = TOcPropertySet::Open(*stg, FMTID_DocSummaryInformation, &error);
  ASSERT_TRUE(docSet) << error;
  TPropVariant category;
  ASSERT_TRUE(docSet->ReadProperty(2, category));
  // A narrow string arrives in the text member as it was stored; only wide strings are found in
  // the wide member.
  EXPECT_EQ(category.text, "Kit");

  // Writing a title keeps the other properties and the user-defined section byte for byte.
  ASSERT_TRUE(docSet->WriteProperty(2, TPropVariant::WideText(u"New")));
  std::string rewritten = docSet->Serialize();
  // The new category may change the length of the first section and so move the second, which is
  // why it is looked for at the end of the stream. This set is only serialized and never
  // committed.
  EXPECT_EQ(Hex(rewritten.substr(rewritten.size() - 16)), "10000000" "01000000" "01000000" "00000000");
  ASSERT_TRUE(summary->WriteProperty(2, TPropVariant::WideText(u"Neu")));
  ASSERT_TRUE(summary->Commit());
  ASSERT_TRUE(stg->Commit());
  auto again = TOcStorage::Open(path, STGM_READ);
  auto s2 = TOcPropertySet::Open(*again, FMTID_SummaryInformation);
  TPropVariant title, author;
  ASSERT_TRUE(s2->ReadProperty(2, title));
  ASSERT_TRUE(s2->ReadProperty(4, author));
  EXPECT_TRUE(title.wide == u"Neu");
  // The author is still a narrow string beside the title, which is now wide: a rewrite does not
  // convert the properties it was not asked to change.
  EXPECT_EQ(author.text, "Ann");
}

TEST_F(TOcPropertySetTest, FormatPropertyValueByType) {
  auto make = [](VARTYPE vt) {
    TPropVariant v;
    v.vt = vt;
    return v;
  };
  struct Case {
    TPropVariant value;
    // The size of the buffer in characters, terminator included.
    int room;
    std::u16string text;
  };
  std::vector<Case> cases;
  cases.push_back({make(VT_EMPTY), 261, u""});
  cases.push_back({make(VT_NULL), 261, u""});
  TPropVariant i2 = make(VT_I2);
  i2.intValue = -5;
  cases.push_back({i2, 261, u"-5"});
  TPropVariant i8 = make(VT_I8);
  i8.intValue = -9000000000LL;
  cases.push_back({i8, 261, u"-9000000000"});
  TPropVariant ui4 = make(VT_UI4);
  ui4.uintValue = 4000000000u;
  cases.push_back({ui4, 261, u"4000000000"});
  TPropVariant r8 = make(VT_R8);
  r8.realValue = 2.5;
  cases.push_back({r8, 261, u"2.500000"});
  TPropVariant err = make(VT_ERROR);
  err.uintValue = 0x80004005u;
  cases.push_back({err, 261, u"0x80004005"});
  TPropVariant t = make(VT_BOOL);
  t.intValue = -1;
  cases.push_back({t, 261, u"True"});
  TPropVariant f = make(VT_BOOL);
  // Only -1, the VARIANT_BOOL form of true, reads as True; a plain 1 gives False.
  f.intValue = 1;
  cases.push_back({f, 261, u"False"});
  TPropVariant narrow = make(VT_LPSTR);
  narrow.text = "abcd";
  cases.push_back({narrow, 5, u"abcd"});
  // Four characters need a room of five, so "abcd" fits above and turns into dots here.
  cases.push_back({narrow, 4, u"..."});
  TPropVariant wide = TPropVariant::WideText(u"xyz");
  cases.push_back({wide, 3, u".."});  // even the dots are cut to the room
  TPropVariant bstr = make(VT_BSTR);
  bstr.text = "long bstr";
  // A BSTR that is too long is cut to the room and does not become dots, unlike the other two
  // string types.
  cases.push_back({bstr, 5, u"long"});
  TPropVariant ft = make(VT_FILETIME);
  ft.filetime = FILETIME{0x1ec2d000u, 0x01d52d8fu};
  cases.push_back({ft, 261, u"01d52d8f:1ec2d000"});
  TPropVariant clsid = make(VT_CLSID);
  clsid.clsid = FMTID_SummaryInformation;
  cases.push_back({clsid, 261, u"{F29F85E0-4FF9-1068-AB91-08002B27B3D9}"});
  // From here on come types without a text form, which give dots whatever their value.
  cases.push_back({make(VT_I1), 261, u"..."});
  cases.push_back({make(VT_CY), 261, u"..."});
  cases.push_back({make(VT_LPSTR | VT_VECTOR), 261, u"..."});
  cases.push_back({make(VT_BLOB), 261, u"..."});
  for (const Case& c : cases) {
    // Exactly as large as the room and filled with a visible character, so a missing terminator
    // shows up as stray '#' in the comparison.
    std::vector<char16_t> buffer(static_cast<size_t>(c.room), u'#');
    FormatPropertyValue(c.value, buffer.data(), c.room);
    EXPECT_TRUE(std::u16string(buffer.data()) == c.text) << "type " << c.value.vt << " room " << c.room;
  }
}

TEST_F(TOcPropertySetTest, BrokenSetStreamsEndInErrors) {
  auto stg = TOcStorage::Create("", STGM_READWRITE);
  auto set = TOcPropertySet::Create(*stg, FMTID_SummaryInformation);
  set->WriteProperty(2, TPropVariant::WideText(u"Title text"));
  TPropVariant n;
  n.vt = VT_I4;
  n.intValue = 3;
  set->WriteProperty(14, n);
  const std::string good = set->Serialize();
  // The fixed seed gives the same damage on each run, so a failing round can be repeated.
  std::mt19937 rng(99);
  for (int round = 0; round < 3000; ++round) {
    std::string bad = good;
    // Odd rounds cut the stream to a random shorter length, possibly zero. Even rounds keep the
    // length and flip up to three bits, since two flips may hit the same bit.
    if (round % 2) {
      bad.resize(rng() % good.size());
    } else {
      for (int f = 0; f < 3; ++f) bad[rng() % bad.size()] ^= static_cast<char>(1u << (rng() % 8));
    }
    auto stream = stg->CreateStream("\x05SummaryInformation", STGM_READWRITE);
    stream->write(bad.data(), static_cast<std::streamsize>(bad.size()));
    // The stream is released before the set is opened over the same name.
    stream.reset();
    std::string error;
    auto broken = TOcPropertySet::Open(*stg, FMTID_SummaryInformation, &error);
    // Damage need not be noticed, as a flipped bit may only change a letter of the title. But a
    // set that does not open has to say why.
    if (!broken) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    for (const STATPROPSTG& p : broken->EnumProperties()) {
      TPropVariant v;
      // A property may be refused on its own while the set as a whole is open; that is no failure
      // here.
      if (broken->ReadProperty(p.propid, v)) {
        std::u16string text = FormatPropertyValue(v, 261);
        EXPECT_LE(text.size(), 260u);
      }
    }
  }
}

}  // namespace
