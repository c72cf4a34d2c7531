// Labels of file version 24 and older keep their lookups' database definitions in a part of the
// label: such a label opens with its lookups bound to their definitions and, saved in that form
// again, gives the same bytes, in the compound file and in the text form.
#include <gtest/gtest.h>

#include "database/TKadroDatabase.h"
#include "services/TIO.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/labelfile/SampleLabel.h"

namespace {

using dbtest::DatabaseTest;

class OldLabelDatabasesTest : public DatabaseTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    kadro::test::DeclareDefaultLabelPrinter(InHome("dock.prn"));
  }
  void TearDown() override {
    kadro::test::ForgetLabelPrinters();
    DatabaseTest::TearDown();
  }
  std::unique_ptr<kadroDocument> Document(const std::string& path) {
    auto doc = std::make_unique<kadroDocument>(nullptr, &manager);
    doc->SetDocPath(path);
    doc->TextLabel = GetParam();
    return doc;
  }
  kadroDocManager manager{dmMDI, nullptr, {}};
};

TEST_P(OldLabelDatabasesTest, AVersion24LabelWithLookupsReadsAndWritesTheSameBytes) {
  const std::string ext = GetParam() ? ".lbt" : ".lbl";
  const std::string path = InHome("old" + ext), again = InHome("again" + ext);
  // A save stamps its time into the file's summary information: both saves happen at once.
  PinClock(2026, 12, 15, 10, 0, 0, 0);
  auto saved = Document(path);
  TLabel& label = *saved->GetLabel();
  label.Version = 24;
  const char* const names[] = {"Stock", "Prices"};
  for (int i = 0; i < 2; ++i) {
    auto lookup = std::make_unique<TSeekOperator>(&label, i + 1);
    std::snprintf(lookup->Name, sizeof lookup->Name, "Lookup%d", i + 1);
    lookup->Database->SetConnection("Driver=SQLITE\r\nDatabase=" + Home() + "/items" + std::to_string(i) +
                                    ".db\r\nUtf8FieldNames=TRUE");
    lookup->Database->Name = names[i];
    lookup->Database->bDelimited = i == 1;
    lookup->Database->Separator = ';';
    lookup->Database->FileMask = "*.csv";
    lookup->TableName = i == 0 ? "Items" : "Prices";
    label.Functions.Add(std::move(lookup));
  }
  saved->SetDirty(true);
  ASSERT_TRUE(saved->Commit(true));
  const std::string first = dbtest::ReadText(path);

  kadroDocument opened(nullptr, &manager);
  opened.SetDocPath(path);
  ASSERT_TRUE(opened.InitDoc());
  ASSERT_TRUE(opened.Open(0));
  TLabel& back = *opened.GetLabel();
  std::vector<TSeekOperator*> lookups;
  for (TOperator* f : back.Functions.All())
    if (auto* s = dynamic_cast<TSeekOperator*>(f)) lookups.push_back(s);
  ASSERT_EQ(lookups.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(lookups[i]->Database->Name, names[i]);
    EXPECT_EQ(lookups[i]->Database->Alias, Home() + "/items" + std::to_string(i) + ".db");
    EXPECT_EQ(lookups[i]->Database->bDelimited, i == 1);
    EXPECT_EQ(lookups[i]->Database->Separator, ';');
    EXPECT_EQ(lookups[i]->Database->FileMask, "*.csv");
  }
  EXPECT_TRUE(back.Databases.empty()) << "the list serves only while the file is read";
  // Saved in the old form again, the label gives the same bytes.
  back.Version = 24;
  opened.SetDocPath(again);
  ASSERT_TRUE(opened.Commit(true));
  EXPECT_TRUE(dbtest::ReadText(again) == first) << "the reopened label saves differently";
}

INSTANTIATE_TEST_SUITE_P(Forms, OldLabelDatabasesTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Text" : "Compound"; });

// A password that an older file holds as it was entered reads as such; one this program writes
// is kept unreadable and reads back the same.
TEST_F(DatabaseTest, AnOlderFilesPlainPasswordReadsAsEntered) {
  label_->Version = 27;
  TKadroDatabase db(label_.get());
  db.Name = "DB1";
  for (const std::string& stored : {std::string("plain-secret"), std::string("")}) {
    std::stringstream s0, s17;
    TIO out;
    out.AttachOutStream(0, &s0);
    out.WriteString(db.Name);
    out.WriteText("TEXT");
    out.WriteText("here");
    out.WriteBool(false);
    out.WriteBool(false);
    out.WriteChar(',');
    out.WriteChar('"');
    out.WriteString("*.txt");
    out.WriteBool(true);
    out.WriteString(stored);
    TKadroDatabase back(label_.get());
    TIO in;
    in.AttachInStream(0, &s0);
    in.AttachInStream(17, &s17);
    back.Read(in);
    EXPECT_EQ(back.DBPassword, stored);
  }
}

}  // namespace
