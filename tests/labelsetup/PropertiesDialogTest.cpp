/*
 * Tests the label properties dialog, its version text and its size and time formatting with no
 * person at the screen. The fixture first fixes locale, time zone and number separators, because
 * the expected texts depend on them, and then creates the application and the resource module. A
 * test hands Run a label and a callback; the callback gets the open dialog, reads or types into
 * its controls and returns the button that ends it. Some tests use a bare label, others save a
 * document to disk and open it again, so that file details and summary texts can be compared with
 * what was stored.
 */
#include "labelsetup/PropertiesDialog.h"

#include "label/TLabel.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "platform/core/Folders.h"
#include "platform/core/SystemTime.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TModule.h"
#include "platform/registry/International.h"
#include "platform/registry/Registry.h"
#include "services/ProjectRCVersion.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "tests/labelfile/SampleLabel.h"
#include "tests/support/KadroFixture.h"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>

namespace {

class PropertiesDialogTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    for (const char* name : {"LC_ALL", "TZ"}) {
      const char* v = std::getenv(name);
      // An unset variable is kept as nullopt, apart from one set to an empty string, so that
      // TearDown can remove it again instead of leaving it empty.
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    setenv("LC_ALL", "C", 1);
    setenv("TZ", "UTC", 1);
    // The C library takes over a changed TZ for certain only through tzset, which is why TearDown
    // calls it again after restoring the value.
    tzset();
    SetInternational({{"sDecimal", "."}, {"sThousand", ","}});
    // ResModule keeps the address of this object after SetUp returns, so it is static and not a
    // local that would be gone by then.
    static const TResourceModule english("ENG");
    ResModule = &english;
    kadro::test::DeclareDefaultLabelPrinter(InHome("dock.prn"));
    app_ = std::make_unique<TApplication>("test");
    module_ = TModule::LoadLanguageModule("RESENG.DLL");
  }
  void TearDown() override {
    // The responder holds references to locals of the test that has just ended, so it goes first.
    // The application is then reset by hand, since member order alone would destroy module_ before
    // app_.
    SetDialogResponder(nullptr);
    app_.reset();
    kadro::test::ForgetLabelPrinters();
    ResModule = nullptr;
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    tzset();
    KadroTest::TearDown();
  }
  // Writes only the named values, so the others in the key keep what they had. The ASSERT ends
  // just this helper; a test whose key can't be opened carries on with the old settings.
  static void SetInternational(const std::vector<std::pair<std::string, std::string>>& values) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kadro::platform::InternationalKey, KEY_WRITE, &key), ERROR_SUCCESS);
    for (const auto& [name, value] : values) kadro::platform::RegSetString(key, name, value);
    RegCloseKey(key);
  }
  // Fills the label with sample content and commits it to the path. A failed commit marks the test
  // as failed but still returns the document.
  std::unique_ptr<kadroDocument> SavedDocument(const std::string& path, bool text) {
    auto doc = std::make_unique<kadroDocument>(nullptr, &manager_);
    doc->SetDocPath(path);
    doc->TextLabel = text;
    kadro::test::FillSampleLabel(*doc->GetLabel(), 0, false);
    EXPECT_TRUE(doc->Commit(true));
    return doc;
  }
  // Gives nullptr if either step of opening fails, so callers assert on the result before they use
  // it.
  std::unique_ptr<kadroDocument> OpenDocument(const std::string& path) {
    auto doc = std::make_unique<kadroDocument>(nullptr, &manager_);
    doc->SetDocPath(path);
    if (!doc->InitDoc() || !doc->Open(0)) return nullptr;
    return doc;
  }
  // Runs the dialog on a label; `act` plays the user and answers the button.
  int Run(TLabel& label, const std::function<int(PropertiesDialog&)>& act) {
    // The cast to a reference throws if a window other than the properties dialog opens, so a
    // callback can't run on the wrong one.
    SetDialogResponder([&](TWindow& w) { return act(dynamic_cast<PropertiesDialog&>(w)); });
    return ShowLabelProperties(nullptr, label, module_.get());
  }
  // The id must belong to a TEdit, because the cast result is used without a check.
  static void Type(PropertiesDialog& d, int id, const std::string& text) { dynamic_cast<TEdit*>(d.ChildWithId(id))->Type(text); }

  kadroDocManager manager_{dmMDI, nullptr, {}};
  std::unique_ptr<TApplication> app_;
  std::unique_ptr<TModule> module_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Hundredths are cut off, not rounded: 1,048,575 / 1024 is 1023.999 and shows as 1,023.99. For the
// same reason 1288490189 is the smallest size that shows 1.20 GB, as 1.2 * 2^30 is 1288490188.8.
// GB is the largest unit, so 5 * 2^40 bytes become 5,120 GB.
TEST_F(PropertiesDialogTest, FileSizesInBytesKilobytesMegabytesAndGigabytes) {
  const struct {
    uint64_t size;
    const char* text;
  } cases[] = {
      {0, "0 bytes"},
      {512, "512 bytes"},
      {1023, "1,023 bytes"},
      {1024, "1 KB"},
      {1536, "1.50 KB"},
      {1024 * 1024 - 1, "1,023.99 KB"},
      {1024 * 1024, "1 MB"},
      {50ull * 1024 * 1024, "50 MB"},
      {1288490189, "1.20 GB"},
      // The largest sizes: the hundredths must not overflow.
      {5ull << 40, "5,120 GB"},
      {~0ull, "17,179,869,183.99 GB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFileSize(c.size), c.text) << c.size;
  EXPECT_EQ(FormatThousands(1234567), "1,234,567");
  EXPECT_EQ(FormatThousands(123), "123");

  // Swapping the separators in the middle of the test also shows that a change in the key takes
  // effect on the next call.
  SetInternational({{"sDecimal", ","}, {"sThousand", "."}});
  EXPECT_EQ(FormatFileSize(1536), "1,50 KB");
  EXPECT_EQ(FormatFileSize(1023), "1.023 bytes");
  EXPECT_EQ(FormatFileSize(2048), "2 KB") << "the ending ,00 goes";
}

TEST_F(PropertiesDialogTest, FileTimesFollowTheUsersLongDateAndTimeFormat) {
  // 14 December 2026, 18:05:09 UTC.
  const int64_t ms = 1797271509000;
  EXPECT_EQ(FormatFileTime(ms), "Monday, December 14, 2026, 18:05:09");
  // With these patterns hour 18 becomes 6 with PM, and the seconds disappear because the time
  // pattern has no field for them.
  SetInternational({{"sLongDate", "d. MMMM yyyy"}, {"sTimeFormat", "h:mm tt"}});
  EXPECT_EQ(FormatFileTime(ms), "14. December 2026, 6:05 PM");
}

TEST_F(PropertiesDialogTest, AnUnsavedLabelShowsEmptyFileTextsAndClearedAttributes) {
  TLabel label(false);
  label.GetSettings().SummaryTexts[0] = TKadroContents(u"Crates");
  label.GetSettings().SummaryTexts[6] = TKadroContents("Shipping");
  // Longer than the dialog shows: of the 3000 characters, 2047 are expected in the control.
  label.GetSettings().FeatureNotes = std::string(3000, 'n');
  Run(label, [](PropertiesDialog& d) {
    // Both loops rely on the ids between their two ends being consecutive.
    for (int id = PropertiesDialog::NameId; id <= PropertiesDialog::AccessedId; ++id) EXPECT_EQ(d.TextOf(id), "") << id;
    for (int id = PropertiesDialog::ReadOnlyId; id <= PropertiesDialog::SystemId; ++id)
      EXPECT_EQ(d.CheckOf(id), BF_UNCHECKED) << id;
    EXPECT_EQ(d.TextOf(947), "Crates");
    // Edits and summary texts don't run in step: 947 shows entry 0, but 950 shows entry 6.
    EXPECT_EQ(d.TextOf(950), "Shipping") << "the category edit is the fourth";
    EXPECT_EQ(d.TextOf(PropertiesDialog::FileInfo1Id), WrittenByVersion("2.5.0"));
    EXPECT_EQ(d.TextOf(PropertiesDialog::FileInfo3Id).size(), 2047u);
    EXPECT_EQ(d.GetPageCount(), 4);
    return IDCANCEL;
  });
}

// A label this program wrote names this program's version; one an older writer left names its
// own.
TEST_F(PropertiesDialogTest, TheWrittenByVersionIsTheProgramsOwnForItsOwnLabels) {
  // The text points into the version block, which must outlive the comparisons.
  const ProjectRCVersion block;
  const char* own = nullptr;
  // Has to hold before the comparison, since own would otherwise still be null.
  ASSERT_TRUE(block.GetProductVersion(own));
  EXPECT_EQ(WrittenByVersion("2.5.0"), own);
  EXPECT_EQ(WrittenByVersion("3.2"), "3.2");
  EXPECT_EQ(WrittenByVersion("< 2.0"), "< 2.0");
}

// Every page shows only controls with a meaning on this system: no attributes Linux does not
// keep, no spare boxes or buttons without captions, on whichever page the user goes to.
TEST_F(PropertiesDialogTest, NoPageShowsControlsWithoutAMeaningHere) {
  TLabel label(false);
  Run(label, [](PropertiesDialog& d) {
    const int unused[] = {PropertiesDialog::ArchiveId,     PropertiesDialog::SystemId,
                          PropertiesDialog::SpareCheck1Id, PropertiesDialog::SpareCheck2Id,
                          PropertiesDialog::SpareCheck3Id, PropertiesDialog::SpareButton1Id,
                          PropertiesDialog::SpareButton2Id};
    // Page 3 comes up twice, with another page between, so a control that reappears only on
    // returning to a page is caught too.
    for (int page : {3, 0, 3, 1}) {
      d.SelectPage(page);
      for (int id : unused) EXPECT_FALSE(d.IsShown(id)) << "page " << page << ", control " << id;
    }
    // These two must be visible on their pages; otherwise an IsShown that answered false for
    // everything would pass the loop above.
    d.SelectPage(0);
    EXPECT_TRUE(d.IsShown(PropertiesDialog::ReadOnlyId));
    d.SelectPage(3);
    EXPECT_TRUE(d.IsShown(PropertiesDialog::FileInfo1Id));
    return IDCANCEL;
  });
}

// The upper-case extension must still give the text type, and a leading dot is what makes a file
// count as hidden. Each file is made read-only before the dialog opens and writable again
// afterwards.
TEST_F(PropertiesDialogTest, TheGeneralPageDescribesTheLabelFile) {
  const struct {
    const char* name;
    bool text;
    const char* type;
  } cases[] = {{"crate.lbl", false, "kadro Label"}, {"crate.LBT", true, "kadro Label (text)"},
               {".hidden.lbl", false, "kadro Label"}};
  kadro::platform::EnsureDir(InHome("labels"));
  for (const auto& c : cases) {
    const std::string path = InHome(std::string("labels/") + c.name);
    auto doc = SavedDocument(path, c.text);
    ::chmod(path.c_str(), 0444);
    const uint64_t size = ReadFile(path).size();
    Run(*doc->GetLabel(), [&](PropertiesDialog& d) {
      EXPECT_EQ(d.TextOf(PropertiesDialog::NameId), c.name);
      EXPECT_EQ(d.TextOf(PropertiesDialog::FolderId), InHome("labels"));
      EXPECT_EQ(d.TextOf(PropertiesDialog::TypeId), c.type);
      EXPECT_EQ(d.TextOf(PropertiesDialog::SizeId), FormatFileSize(size) + " (" + FormatThousands(size) + " bytes)");
      EXPECT_FALSE(d.TextOf(PropertiesDialog::ModifiedId).empty());
      // Looks for the start of the year as in "December 14, 2026", which holds on whatever day the
      // test runs.
      EXPECT_NE(d.TextOf(PropertiesDialog::ModifiedId).find(", 20"), std::string::npos);
      // Only a user who cannot write the file sees it read-only (root writes anything).
      EXPECT_EQ(d.CheckOf(PropertiesDialog::ReadOnlyId) == BF_CHECKED, ::geteuid() != 0) << c.name;
      EXPECT_EQ(d.CheckOf(PropertiesDialog::HiddenId) == BF_CHECKED, c.name[0] == '.') << c.name;
      EXPECT_EQ(d.CheckOf(PropertiesDialog::ArchiveId), BF_UNCHECKED);
      EXPECT_EQ(d.CheckOf(PropertiesDialog::SystemId), BF_UNCHECKED);
      return IDCANCEL;
    });
    ::chmod(path.c_str(), 0644);
  }
}

TEST_F(PropertiesDialogTest, OkWritesTheSummaryWhichASaveCarriesIntoThePropertySets) {
  const std::string path = InHome("crate.lbl");
  // The returned document is dropped at the end of this statement, so it no longer exists when the
  // file is opened again.
  SavedDocument(path, false);
  auto doc = OpenDocument(path);
  ASSERT_TRUE(doc);
  // Clears the mark so that a dirty document after the dialog can be put down to OK.
  doc->SetDirty(false);
  const int result = Run(*doc->GetLabel(), [](PropertiesDialog& d) {
    Type(d, 947, "Crates \xc3\xa9t\xc3\xa9");
    Type(d, 949, "Mira");
    Type(d, 950, "Shipping");
    Type(d, 952, "For the north dock");
    Type(d, 953, "7");
    Type(d, PropertiesDialog::FileInfo1Id, "9.9");  // not written back
    return IDOK;
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(doc->IsDirty());
  const TLabelSettings& s = doc->GetLabel()->GetSettings();
  EXPECT_EQ(s.Title, "Crates \xc3\xa9t\xc3\xa9");
  EXPECT_EQ(s.Description, "For the north dock");
  EXPECT_EQ(s.Author, "Mira");
  EXPECT_EQ(s.ProgramVersionText, "2.5.0");

  // The texts have to be moved into the property sets before the commit; true stores them and
  // false, further down, loads them.
  ASSERT_TRUE(doc->ExchangeSummaryProperties(true));
  ASSERT_TRUE(doc->Commit(true));
  doc.reset();
  auto reopened = OpenDocument(path);
  ASSERT_TRUE(reopened);
  // Emptied first, so that the texts checked below can have come only from the property sets and
  // not from the label data read on opening.
  for (auto& t : reopened->GetLabel()->GetSettings().SummaryTexts) t.Clear();
  ASSERT_TRUE(reopened->ExchangeSummaryProperties(false));
  const TKadroContents* texts = reopened->GetLabel()->GetSettings().SummaryTexts;
  EXPECT_EQ(texts[0].Narrow(), "Crates \xc3\xa9t\xc3\xa9");
  EXPECT_EQ(texts[2].Narrow(), "Mira");
  EXPECT_EQ(texts[4].Narrow(), "For the north dock");
  EXPECT_EQ(texts[5].Narrow(), "7");
  EXPECT_EQ(texts[6].Narrow(), "Shipping");
}

// A control that never lets its dialog close.
class TRefusingControl : public TStatic {
 public:
  using TStatic::TStatic;
  // One refusing child is enough to keep the whole dialog open when OK asks whether it may close.
  bool CanClose() override { return false; }
};

TEST_F(PropertiesDialogTest, ARefusedOkThenCancelLeavesTheLabelAsItWas) {
  TLabel label(false);
  label.GetSettings().Title = "Before";
  label.GetSettings().SummaryTexts[0] = TKadroContents("Before");
  bool stayedOpen = false;
  const int result = Run(label, [&](PropertiesDialog& d) {
    auto* refuser = new TRefusingControl(&d, 4242);
    refuser->Create();
    Type(d, 947, "After");
    // OK is sent as a message and not returned as the answer, so the callback can still see
    // whether the window survived before it cancels.
    d.SendMessage(WM_COMMAND, IDOK, 0);
    stayedOpen = d.IsWindow();
    return IDCANCEL;
  });
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(result, IDCANCEL);
  // The title is held twice, in Title and in the first summary text, and the refused OK must have
  // changed neither.
  EXPECT_EQ(label.GetSettings().Title, "Before");
  EXPECT_EQ(label.GetSettings().SummaryTexts[0].Narrow(), "Before");
}

TEST_F(PropertiesDialogTest, TheRevisionListShowsTheNewestFirstAndNeverReadsPastTheHistory) {
  TLabel label(false);
  // The first field is the revision number, and the details are looked up by taking it as a line
  // position counted from 1. Number 2 finds the second line, while 9 lies beyond the three lines
  // and must give placeholder texts.
  label.GetSettings().Revisions = {"1,1,\"2026-01-02\",\"mira\",\"first draft\"", "2,2,\"2026-02-03\",\"li\",\"bigger logo\"",
                                   "9,3,\"2026-03-04\",\"li\",\"out of step\""};
  Run(label, [](PropertiesDialog& d) {
    auto* list = dynamic_cast<TListBox*>(d.ChildWithId(PropertiesDialog::RevisionListId));
    EXPECT_EQ(list->GetCount(), 3);
    // The last line of the history becomes row 0. That row is already selected on opening, so the
    // details checked next belong to it without a pick.
    EXPECT_EQ(list->GetString(0), "9\t2026-03-04\tli");
    EXPECT_EQ(list->GetString(2), "1\t2026-01-02\tmira");
    // Revision 9 names no line of the three.
    EXPECT_EQ(d.TextOf(PropertiesDialog::RevisionKindId), "???");
    EXPECT_EQ(d.TextOf(PropertiesDialog::RevisionCommentId), "");
    list->Pick(1);
    EXPECT_EQ(d.TextOf(PropertiesDialog::RevisionKindId), "Modified");
    EXPECT_EQ(d.TextOf(PropertiesDialog::RevisionCommentId), "bigger logo");
    list->Pick(2);
    EXPECT_EQ(d.TextOf(PropertiesDialog::RevisionKindId), "Created");
    return IDCANCEL;
  });
}

}  // namespace
