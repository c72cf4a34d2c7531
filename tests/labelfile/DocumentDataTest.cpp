// The label documents' shared data and the summary property sets of their files.
#include <memory>
#include <string>

#include "label/TLabel.h"
#include "labelfile/TCommonDocData.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "platform/ole/TOcPropertySet.h"
#include "tests/labelfile/SampleLabel.h"
#include "tests/support/KadroFixture.h"

namespace {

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
  TCommonDocData::SetPendingStockLabel(stockLabel);
  {
    kadroDocument doc(nullptr, &manager);
    EXPECT_NE(doc.GetLabel(), stockLabel);  // a label document makes its own
    EXPECT_EQ(TCommonDocData::PendingStockLabel(), stockLabel);
  }
  {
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
    ASSERT_TRUE(doc.Commit(true));
  }
  auto storage = TOcStorage::Open(path, STGM_READ | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED);
  ASSERT_TRUE(storage);
  auto summary = TOcPropertySet::Open(*storage, FMTID_SummaryInformation);
  ASSERT_TRUE(summary);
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
  storage.reset();

  kadroDocument opened(nullptr, &manager);
  opened.SetDocPath(path);
  ASSERT_TRUE(opened.InitDoc());
  ASSERT_TRUE(opened.Open(0));
  const TLabelSettings& s = opened.GetLabel()->GetSettings();
  EXPECT_EQ(s.SummaryTexts[0].Narrow(), "second title");
  EXPECT_EQ(s.SummaryTexts[4].Narrow(), "...");  // longer than the exchange's room
  EXPECT_EQ(s.SummaryTexts[6].Narrow(), "Category");
  // A text label has no storage: nothing is exchanged.
  kadroDocument text(nullptr, &manager);
  text.TextLabel = true;
  EXPECT_FALSE(text.ExchangeSummaryProperties(true));
}

}  // namespace
