/*
 * Drives importer libraries through TImporterList, which merges their formats into one filter, and
 * through conversion into a temporary file. The fixture points DeskTop at an import folder in the
 * test's home, and a test that converts first names its libraries with UseImporters. A failed
 * conversion can surface in the log file behind boxLog_, in shown_, or in SilentError when
 * SilentMode is on, so the tests check which of them was used and that no file stays behind.
 */
#include "app/TImporter.h"

#include "app/kadroApp.h"
#include "platform/core/Folders.h"
#include "platform/servers/ErrorHandlerServer.h"
#include "services/ErrorReport.h"
#include "services/TDeskTop.h"
#include "tests/support/KadroFixture.h"

#include <cstdlib>
#include <filesystem>

using namespace kadro::platform;

namespace {

class TImporterTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    // Taken before ImportDir is redirected below, because TearDown writes these values back into
    // the DeskTop that other tests share.
    saved_ = {DeskTop.ImportFilterCount, DeskTop.ImportFilters, DeskTop.ImportDir};
    DeskTop.ImportDir = InHome("import");
    std::filesystem::create_directories(DeskTop.ImportDir);
    boxLog_ = InHome("boxes.txt");
    setenv("KADRO_TEST_IMPORTER_LOG", boxLog_.c_str(), 1);
    SetErrorDisplay([this](const ShownError& e) {
      shown_.push_back(e.id);
      return 1;
    });
  }
  void TearDown() override {
    // The display callback captures this fixture, so it has to go before the fixture is destroyed.
    SetErrorDisplay(nullptr);
    ReleaseErrorHandlerProxy();
    ReleaseSilentErrorProxy();
    unsetenv("KADRO_TEST_IMPORTER_LOG");
    SilentMode = false;
    SilentError = {};
    DeskTop.ImportFilterCount = saved_.count;
    DeskTop.ImportFilters = saved_.filters;
    DeskTop.ImportDir = saved_.dir;
    KadroTest::TearDown();
  }
  void UseImporters(std::vector<std::string> entries) {
    // The count is read before the move; afterwards entries no longer has a dependable size.
    DeskTop.ImportFilterCount = static_cast<int>(entries.size());
    DeskTop.ImportFilters = std::move(entries);
  }
  // Counts direct entries only, and needs the folder to exist: this form of directory_iterator
  // throws when it can't open it.
  size_t FilesInImportFolder() const {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(DeskTop.ImportDir)) ++n;
    return n;
  }

  // The field order must match the braced list assigned in SetUp.
  struct {
    int count;
    std::vector<std::string> filters;
    std::string dir;
  } saved_;
  std::string boxLog_;
  std::vector<int32_t> shown_;
};

TEST_F(TImporterTest, FormatsOfAllImportersMakeOneFilterAndAPositionFindsItsImporter) {
  // The total is 2 + 0 + 3 = 5. The library that can't be loaded keeps its place in the list, so
  // the last importer has index 2, not 1.
  const TImporterList list({KADRO_TEST_IMPORTER2, "/no/such/importer.so", KADRO_TEST_IMPORTER3});
  EXPECT_EQ(list.TotalFormats(), 5);
  EXPECT_FALSE(list.Importers()[1]->valid);
  // The second name and mask of the three-format importer fill their fields without a zero.
  EXPECT_EQ(list.FilterText(),
            "Kind 2 format 1|*.k21|Kind 2 format 2|*.k22|"
            "Kind 3 format 1|*.k31|" + std::string(32, 'N') + "|" + std::string(10, 'm') + "|"
            "Kind 3 format 3|*.k33|");

  // Filter positions and formats count from 1, importers from 0. Position 4 lies past the two
  // formats of importer 0 and the none of importer 1, which makes it format 2 of importer 2.
  struct {
    int filter, importer, format;
  } const cases[] = {{1, 0, 1}, {2, 0, 2}, {3, 2, 1}, {4, 2, 2}, {5, 2, 3}};
  for (const auto& c : cases) {
    // Starting at -1 exposes a Find that answers true without setting its results.
    int importer = -1, format = -1;
    ASSERT_TRUE(list.Find(c.filter, importer, format)) << c.filter;
    EXPECT_EQ(importer, c.importer) << c.filter;
    EXPECT_EQ(format, c.format) << c.filter;
  }
  int importer = 0, format = 0;
  // 0 and 6 are the nearest positions outside the valid range 1 to 5.
  EXPECT_FALSE(list.Find(0, importer, format));
  EXPECT_FALSE(list.Find(6, importer, format));
}

TEST_F(TImporterTest, ImportersLyingAboutTheirFormatsOrLackingExportsAreNotOffered) {
  const TImporterList list({KADRO_TEST_IMPORTER300, KADRO_TEST_IMPORTER0, KADRO_TEST_IMPORTER9, "relative/lib.so"});
  EXPECT_EQ(list.TotalFormats(), 0);
  for (const auto& importer : list.Importers()) {
    EXPECT_FALSE(importer->valid);
    EXPECT_EQ(importer->library, nullptr);  // never kept loaded
  }
  EXPECT_EQ(list.FilterText(), "");
}

TEST_F(TImporterTest, AConversionWritesTheTargetWithTheChosenFormat) {
  UseImporters({KADRO_TEST_IMPORTER2, KADRO_TEST_IMPORTER3});
  const std::string source = WriteFile(InHome("in.foreign"), "label text");
  const std::string converted = ImportToTemporaryFile(1, 2, source);
  ASSERT_FALSE(converted.empty());
  EXPECT_EQ(std::filesystem::path(converted).parent_path(), DeskTop.ImportDir);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(std::filesystem::path(converted).filename().string().rfind("kimp", 0), 0u);
  EXPECT_EQ(ReadFile(converted), "3 2 label text");
}

TEST_F(TImporterTest, FailedConversionsLeaveNoTemporaryFile) {
  UseImporters({KADRO_TEST_IMPORTER2, KADRO_TEST_IMPORTER9});
  const std::string failing = WriteFile(InHome("fail.foreign"), "fail");
  const std::string message = WriteFile(InHome("msg.foreign"), "msg");

  // The importer shows its own error, with our texts.
  EXPECT_EQ(ImportToTemporaryFile(0, 1, failing), "");
  EXPECT_NE(ReadFile(boxLog_).rfind("box|", 0), std::string::npos);
  EXPECT_EQ(SilentError.ErrorID, 0);

  // One of our message ids is reported as such.
  EXPECT_EQ(ImportToTemporaryFile(0, 1, message), "");
  // Exactly one entry also shows that the first failure, which the importer displayed itself,
  // added nothing here.
  EXPECT_EQ(shown_, std::vector<int32_t>{1140});

  // Out of the list, or an importer without the converter.
  EXPECT_EQ(ImportToTemporaryFile(2, 1, failing), "");
  EXPECT_EQ(ImportToTemporaryFile(-1, 1, failing), "");
  // Called directly with a target inside the import folder, so the count below would also notice
  // output left by this call.
  EXPECT_FALSE(kadroApp::ConvertWithImporter(1, 1, failing, InHome("import/out.lbt")));
  EXPECT_EQ(FilesInImportFolder(), 0u);
}

TEST_F(TImporterTest, InSilentModeTheImportersErrorBecomesTheLastError) {
  UseImporters({KADRO_TEST_IMPORTER2});
  const std::string failing = WriteFile(InHome("fail.foreign"), "fail");
  SilentMode = true;
  EXPECT_EQ(ImportToTemporaryFile(0, 2, failing), "");
  EXPECT_EQ(SilentError.ErrorID, -7);
  EXPECT_EQ(SilentError.detailedMessage, "broken input");
  EXPECT_EQ(ReadFile(boxLog_), "");  // no box
  EXPECT_EQ(FilesInImportFolder(), 0u);
}

}  // namespace
