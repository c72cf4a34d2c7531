// The label documents' shared data and the summary property sets of their files.
#include <iterator>
#include <memory>
#include <string>

#include "label/TLabel.h"
#include "labelfile/TCommonDocData.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "platform/core/Process.h"
#include "platform/core/SystemTime.h"
#include "platform/core/TextConv.h"
#include "platform/ole/TOcPropertySet.h"
#include "tests/labelfile/SampleLabel.h"
#include "tests/support/ShellCommands.h"
#include "tests/support/KadroFixture.h"

namespace {

// Gives each test a default label printer under its own home directory, and forgets it before the
// base class tears down. The manager gets no templates because the tests construct their documents
// directly.
class DocumentDataTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    kadro::test::DeclareDefaultLabelPrinter(InHome("dock.prn"));
  }
  void TearDown() override {
    kadro::test::ForgetLabelPrinters();
    KadroTest::TearDown();
  }
  kadroDocManager manager{dmMDI, nullptr, {}};
};

TEST_F(DocumentDataTest, PendingLabelsGoToTheNextDocumentOfTheirKind) {
  auto* stockLabel = new TLabel(true);
  // The pending slot is shared by all documents and holds a raw pointer. Whichever document takes
  // the label empties the slot and becomes its owner.
  TCommonDocData::SetPendingStockLabel(stockLabel);
  {
    kadroDocument doc(nullptr, &manager);
    EXPECT_NE(doc.GetLabel(), stockLabel);  // a label document makes its own
    EXPECT_EQ(TCommonDocData::PendingStockLabel(), stockLabel);
  }
  {
    // The flag makes this the stock kind, so it takes the label that the document above left in
    // the slot.
    TCommonDocData stockDoc(true);
    EXPECT_EQ(stockDoc.GetLabel(), stockLabel);
    EXPECT_EQ(TCommonDocData::PendingStockLabel(), nullptr);
  }  // deletes the stock label with the document

  auto* handed = new TLabel(false);
  TCommonDocData::SetPendingLabel(handed);
  std::unique_ptr<TLabel> survivor;
  {
    kadroDocument doc(nullptr, &manager);
    ASSERT_EQ(doc.GetLabel(), handed);
    EXPECT_EQ(handed->GetDocument(), &doc);
    // A document deletes the label it holds, so it must let go before the unique_ptr takes over;
    // otherwise the label would be deleted twice.
    doc.DetachLabel();
    survivor.reset(handed);
  }
  survivor->GetSettings().Title = "still here";  // the detached label outlives its document
  EXPECT_EQ(survivor->GetSettings().Title, "still here");
}

TEST_F(DocumentDataTest, SummaryTextsGoToBothSetsAndLongOnesReadBackCut) {
  const std::string path = InHome("summary.lbl");
  const std::string longText(300, 'x');
  {
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(path);
    TLabelSettings& s = doc.GetLabel()->GetSettings();
    s.SummaryTexts[0] = TKadroContents("first title");
    s.SummaryTexts[4] = TKadroContents(longText);
    s.SummaryTexts[6] = TKadroContents("Category");
    ASSERT_TRUE(doc.Commit(true));
    s.SummaryTexts[0] = TKadroContents("second title");
    // The second save goes to a file that already has its property sets, so the title read below
    // shows that an existing value is replaced.
    ASSERT_TRUE(doc.Commit(true));
  }
  auto storage = TOcStorage::Open(path, STGM_READ | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED);
  ASSERT_TRUE(storage);
  auto summary = TOcPropertySet::Open(*storage, FMTID_SummaryInformation);
  ASSERT_TRUE(summary);
  // The texts' indexes are not the property ids: text 0 is property 2 and text 4 is property 6 of
  // the first set, while text 6 is property 2 of the second set.
  TPropVariant title, subject, comments;
  ASSERT_TRUE(summary->ReadProperty(2, title));
  EXPECT_EQ(title.wide, u"second title");
  ASSERT_TRUE(summary->ReadProperty(3, subject));  // an empty text is written, not left out
  EXPECT_EQ(subject.vt, VT_LPWSTR);
  EXPECT_EQ(subject.wide, u"");
  ASSERT_TRUE(summary->ReadProperty(6, comments));
  EXPECT_EQ(comments.wide.size(), 300u);  // stored whole
  auto docSummary = TOcPropertySet::Open(*storage, FMTID_DocSummaryInformation);
  ASSERT_TRUE(docSummary);
  TPropVariant category;
  ASSERT_TRUE(docSummary->ReadProperty(2, category));
  EXPECT_EQ(category.wide, u"Category");
  // The storage was opened for exclusive use, so it is released before the document opens the same
  // path.
  storage.reset();

  kadroDocument opened(nullptr, &manager);
  opened.SetDocPath(path);
  ASSERT_TRUE(opened.InitDoc());
  ASSERT_TRUE(opened.Open(0));
  const TLabelSettings& s = opened.GetLabel()->GetSettings();
  EXPECT_EQ(s.SummaryTexts[0].Narrow(), "second title");
  // The file keeps all 300 characters; only the read back into the settings replaces the text, and
  // with three dots alone, not with a shortened beginning.
  EXPECT_EQ(s.SummaryTexts[4].Narrow(), "...");  // longer than the exchange's room
  EXPECT_EQ(s.SummaryTexts[6].Narrow(), "Category");
  // A text label has no storage: nothing is exchanged.
  kadroDocument text(nullptr, &manager);
  text.TextLabel = true;
  EXPECT_FALSE(text.ExchangeSummaryProperties(true));
}

// The bytes a summary information stream must hold, built here by hand from the published
// layout: header, one section, its (id, offset) pairs and the values, each padded to 4 bytes.
struct SummaryBytes {
  std::string values, pairs;
  int count = 0;
  // Appends the lowest n bytes of v, least significant first: 0x1234 with n = 2 gives 34 12.
  static void Le(std::string& out, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  // A value's final offset depends on how many pairs come before the values, which is unknown
  // until the last Add. The offset is therefore stored from the start of the values, and Stream()
  // shifts it. Each value starts with its type in two bytes and two zero bytes, so the padding
  // keeps every offset a multiple of 4.
  void Add(uint32_t id, uint16_t type, const std::string& value) {
    Le(pairs, id, 4);
    Le(pairs, values.size(), 4);  // relative for now
    Le(values, type, 2);
    Le(values, 0, 2);
    values += value;
    while (values.size() % 4) values += '\0';
    ++count;
  }
  // The count is in characters and includes the terminator. "Mira" gives a count of 5 and 10 bytes
  // of text; with the type and the count that is 18 bytes, padded to 20.
  void Wide(uint32_t id, const std::u16string& text) {
    std::string v;
    Le(v, text.size() + 1, 4);
    for (char16_t c : text) Le(v, c, 2);
    Le(v, 0, 2);
    Add(id, 31, v);
  }
  // Converts milliseconds since 1970 to the file time of Windows, which counts units of 100 ns
  // from 1601. The constant is the distance between the two starting points in milliseconds, and
  // one millisecond is 10000 units.
  void Time(uint32_t id, int64_t epochMs) {
    std::string v;
    Le(v, static_cast<uint64_t>(epochMs + 11644473600000LL) * 10000u, 8);
    Add(id, 64, v);
  }
  std::string Stream() const {
    // Offsets count from the start of the section, whose size and count fields take 8 bytes,
    // followed by 8 bytes for each pair. With the eleven properties of the test below the base is
    // 96: the code page sits at 96 and, being 8 bytes long, puts the title at 104.
    const size_t base = 8 + pairs.size();
    std::string section;
    Le(section, base + values.size(), 4);
    Le(section, static_cast<uint64_t>(count), 4);
    for (size_t i = 0; i < pairs.size(); i += 8) {
      section.append(pairs, i, 4);
      uint32_t at = 0;
      // The byte goes through uint8_t first: where char is signed, one of 0x80 or more would
      // otherwise be sign-extended and spoil the higher bytes.
      for (int k = 0; k < 4; ++k) at |= static_cast<uint32_t>(static_cast<uint8_t>(pairs[i + 4 + k])) << (8 * k);
      Le(section, base + at, 4);
    }
    section += values;
    std::string out;
    Le(out, 0xFFFE, 2);
    Le(out, 0, 2);
    Le(out, 0x00020006, 4);
    out.append(16, '\0');
    Le(out, 1, 4);
    const unsigned char fmtid[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                     0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
    out.append(reinterpret_cast<const char*>(fmtid), 16);
    // The section starts right after the header: 28 bytes up to the section count, 16 for the
    // format id and 4 for this offset make 48.
    Le(out, 48, 4);
    return out + section;
  }
};

TEST_F(DocumentDataTest, EverySaveStampsWhoSavedWhenAndWithWhichProgram) {
  const std::string path = InHome("stamped.lbl");
  const int64_t made = 1765800000000, saved = made + 3600000;
  int64_t now = made;
  // The clock reads the local variable by reference, so assigning to now moves the time for the
  // next save. It has to be uninstalled before that variable goes away.
  kadro::platform::SetClockForTesting([&] { return now; });
  {
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(path);
    TLabelSettings& s = doc.GetLabel()->GetSettings();
    s.SummaryTexts[0] = TKadroContents("Crates");
    s.SummaryTexts[2] = TKadroContents("Mira");
    ASSERT_TRUE(doc.Commit(true));
    now = saved;
    s.SummaryTexts[0] = TKadroContents("Crates \xc3\xa9t\xc3\xa9");
    ASSERT_TRUE(doc.Commit(true));
  }
  kadro::platform::SetClockForTesting(nullptr);

  // The code page first, the label's texts as the settings write them, then the stamps; the
  // second save keeps the creation time of the first.
  SummaryBytes expected;
  // These bytes are 0xFDE9, or 65001, the code page number of UTF-8, low byte first.
  expected.Add(1, 2, std::string("\xE9\xFD", 2));
  expected.Wide(2, u"Crates \u00e9t\u00e9");
  expected.Wide(3, u"");
  expected.Wide(4, u"Mira");
  expected.Wide(5, u"");
  expected.Wide(6, u"");
  // Property 9 comes before 8 on purpose: the streams are compared byte for byte, so the order of
  // these calls must be the order in which the document writes.
  expected.Wide(9, u"");
  const std::string user = kadro::platform::CurrentUserName();
  expected.Wide(8, kadro::platform::Utf8ToUtf16(user));
  expected.Time(12, made);
  expected.Time(13, saved);
  expected.Wide(18, u"kadro");
  auto storage = TOcStorage::Open(path, STGM_READ | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED);
  ASSERT_TRUE(storage);
  auto stream = storage->OpenStream("\005SummaryInformation", STGM_READ | STGM_SHARE_EXCLUSIVE);
  ASSERT_TRUE(stream);
  const std::string bytes{std::istreambuf_iterator<char>(*stream), std::istreambuf_iterator<char>()};
  EXPECT_EQ(bytes, expected.Stream());
  EXPECT_TRUE(storage->OpenStream("\005DocumentSummaryInformation", STGM_READ | STGM_SHARE_EXCLUSIVE));
  // The stream goes before the storage it came from, and both are closed before another process
  // opens the file.
  stream.reset();
  storage.reset();

  // A standard reader of compound files (the system's own Python with its olefile) finds the
  // same, where one is installed. It keeps a wide text's terminator, which the count includes.
  std::string shown;
  // Skipping here loses only the cross-check, as the byte comparison above has already run.
  if (kadro::test::RunCommand("/usr/bin/python3 -c 'import olefile' 2>/dev/null") != 0) GTEST_SKIP() << "no olefile to compare";
  ASSERT_EQ(kadro::test::RunCommand("/usr/bin/python3 -c 'import olefile,sys; m=olefile.OleFileIO(sys.argv[1]).get_metadata(); "
                                    "t=lambda v: (v.decode() if isinstance(v, bytes) else v).rstrip(chr(0)); "
                                    "print(t(m.title), t(m.author), t(m.last_saved_by), t(m.creating_application), "
                                    "m.create_time.isoformat(), m.last_saved_time.isoformat(), sep=\"|\")' " + kadro::test::ShellQuoted(path),
                                    &shown),
            0)
      << shown;
  // The two times are those of the faked clock, one hour apart: creation from the first save, last
  // saved from the second.
  EXPECT_EQ(shown, "Crates \xc3\xa9t\xc3\xa9|Mira|" + user + "|kadro|2025-12-15T12:00:00|2025-12-15T13:00:00\n");
}

}  // namespace
