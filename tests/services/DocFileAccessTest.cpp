/*
 * Exercises opening, saving, probing and error reporting of document files, mostly on real files
 * made under the fixture's home folder. The functions answer 0 for success; paths, flags and
 * version are handed back through arguments. SilentMode and the file library outlive a single
 * call, so the fixture resets both after its cases. Error text belongs to the latest operation,
 * hence each check reads it directly after the call it concerns.
 */
#include "services/DocFileAccess.h"

#include "services/ErrorReport.h"
#include "platform/core/TextConv.h"
#include "platform/filelib/DocFileLibrary.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>


namespace {

using kadro::platform::Utf8ToUtf16;
namespace lib = kadro::platform::filelib;

class DocFileAccessTest : public kadro::test::KadroTest {
 protected:
  // Runs even when an ASSERT has ended a case early, so a SilentMode left on cannot reach the next
  // one. The initialisation case begins by expecting an uninitialised library, which holds in a
  // shared process only if earlier cases released theirs.
  void TearDown() override {
    SilentMode = false;
    lib::DOvidRelease();
    KadroTest::TearDown();
  }
};

TEST(SplitVersionQuery, CutsTheQueryAndReadsTheVersion) {
  std::u16string out;
  // 7 is a marker: it survives when the query has no v= part, as with ?x=1, and is overwritten
  // otherwise.
  long version = 7;
  SplitVersionQuery(u"/labels/a.lbl?v=3", out, &version);
  EXPECT_EQ(out, u"/labels/a.lbl");
  EXPECT_EQ(version, 3);
  version = 7;
  // Reading stops at the first character that is not a digit, so 42abc gives 42.
  SplitVersionQuery(u"/labels/a.lbl?x=1&v=42abc", out, &version);
  EXPECT_EQ(version, 42);
  version = 7;
  SplitVersionQuery(u"/labels/a.lbl?x=1", out, &version);
  EXPECT_EQ(out, u"/labels/a.lbl");
  EXPECT_EQ(version, 7);
  version = 7;
  // A v= without digits counts as version 0, unlike a missing v=, which leaves the 7.
  SplitVersionQuery(u"/labels/a.lbl?v=", out, &version);
  EXPECT_EQ(version, 0);
  version = 7;
  SplitVersionQuery(u"/labels/a.lbl", out, &version);
  EXPECT_EQ(out, u"/labels/a.lbl");
  EXPECT_EQ(version, 7);
  SplitVersionQuery(u"a.lbl?v=5", out, nullptr);
  EXPECT_EQ(out, u"a.lbl");
}

TEST(IsHttpPath, FindsTheSchemeAnywhereInAnyCase) {
  EXPECT_TRUE(IsHttpPath("see HTTP://host/a.lbl"));
  EXPECT_TRUE(IsHttpPathW(u"http://host/a.lbl"));
  // The bare word http as a folder name is not enough to match.
  EXPECT_FALSE(IsHttpPath("/labels/http/a.lbl"));
  EXPECT_FALSE(IsHttpPathW(u"https://host/a.lbl"));
}

TEST_F(DocFileAccessTest, OpensLocalFilesWithoutTheQueryAndKeepsTheCallersVersion) {
  const std::string file = WriteFile(Home() + "/labels/a.lbl", "label");
  std::u16string local;
  long flags = lib::OpenReadOnly;
  long version = 7;
  EXPECT_EQ(OpenDocFile(Utf8ToUtf16(file + "?v=3"), local, &flags, &version), 0);
  EXPECT_EQ(local, Utf8ToUtf16(file));
  // Local files have no versions: the library gives none, so the caller's value comes back.
  EXPECT_EQ(version, 7);
  // Cleared so that the next check cannot pass on the path left by the first call.
  local.clear();
  EXPECT_EQ(OpenDocFile(Utf8ToUtf16(file + "?v=3"), local, &flags, nullptr), 0);
  EXPECT_EQ(local, Utf8ToUtf16(file));
}

TEST_F(DocFileAccessTest, EmptyPathIsRefusedBeforeTheLibrary) {
  std::u16string local = u"kept";
  long flags = 1;
  // Refusal must also leave the output path as it was, so a caller keeps its old value.
  EXPECT_EQ(OpenDocFile(u"", local, &flags, nullptr), -1);
  EXPECT_EQ(local, u"kept");
  EXPECT_EQ(GetDocFileAccess(1, TKadroContents("")), -1);
}

TEST_F(DocFileAccessTest, ParentAndSilentModeGoToTheLibraryOnlyWithAMainWindow) {
  const std::string file = WriteFile(Home() + "/a.lbl", "label");
  std::u16string local;
  long flags = 1;
  SilentMode = true;
  OpenDocFile(Utf8ToUtf16(file), local, &flags, nullptr);
  EXPECT_EQ(lib::CurrentParent(), 0u);
  EXPECT_EQ(lib::CurrentSilentMode(), 0);
  SilentMode = false;
}

TEST_F(DocFileAccessTest, FailuresCarryTheLibrarysText) {
  TKadroContents text("before");
  // A success without any error text leaves the argument alone.
  const std::string file = WriteFile(Home() + "/a.lbl", "label");
  std::u16string local;
  long flags = 1;
  // The next lines need a success as the latest operation, so the case stops here if the open
  // fails.
  ASSERT_EQ(OpenDocFile(Utf8ToUtf16(file), local, &flags, nullptr), 0);
  EXPECT_EQ(GetDocFileError(text), 0);
  EXPECT_EQ(text.Narrow(), "before");

  EXPECT_NE(OpenDocFile(Utf8ToUtf16(Home() + "/missing.lbl"), local, &flags, nullptr), 0);
  EXPECT_GT(GetDocFileError(text), 0);
  EXPECT_NE(text.Narrow().find("missing.lbl"), std::string::npos);

  // Web addresses are refused, nothing is fetched.
  EXPECT_NE(OpenDocFile(u"http://example.invalid/a.lbl?v=2", local, &flags, nullptr), 0);
  GetDocFileError(text);
  EXPECT_NE(text.Narrow().find("Web addresses are not supported"), std::string::npos);
  EXPECT_NE(DocFileExists(u"http://example.invalid/a.bmp"), 0);
  // Capitals show that saving recognises the scheme in either case.
  EXPECT_NE(SaveDocFile(u"HTTP://example.invalid/a.lbl", Utf8ToUtf16(file)), 0);
}

TEST_F(DocFileAccessTest, SaveCopiesTheLocalFileToItsLocation) {
  const std::string work = WriteFile(Home() + "/work.lbl", "new contents");
  const std::string target = WriteFile(Home() + "/store/a.lbl", "old");
  EXPECT_EQ(SaveDocFile(Utf8ToUtf16(target), Utf8ToUtf16(work)), 0);
  EXPECT_EQ(ReadFile(target), "new contents");
  // Source and target are the same file here: a copy that emptied the target before reading would
  // lose the contents.
  EXPECT_EQ(SaveDocFile(Utf8ToUtf16(target), Utf8ToUtf16(target)), 0);
  EXPECT_EQ(ReadFile(target), "new contents");
  // A missing parent folder makes the save fail.
  EXPECT_NE(SaveDocFile(Utf8ToUtf16(Home() + "/nofolder/x/a.lbl"), Utf8ToUtf16(work)), 0);
}

TEST_F(DocFileAccessTest, ExistenceAndWriteAccess) {
  const std::string file = WriteFile(Home() + "/a.lbl", "label");
  EXPECT_EQ(DocFileExists(Utf8ToUtf16(file)), 0);
  EXPECT_NE(DocFileExists(Utf8ToUtf16(Home() + "/b.lbl")), 0);
  EXPECT_EQ(GetDocFileAccess(1, TKadroContents(file)), 0);
  // A file that does not exist yet passes too, as its folder can be written.
  EXPECT_EQ(GetDocFileAccess(1, TKadroContents(Home() + "/new.lbl")), 0);
  ::chmod(file.c_str(), 0444);
  // The superuser is not bound by permission bits, so the refusals below cannot be seen when
  // running as root.
  if (::geteuid() != 0) {
    EXPECT_NE(GetDocFileAccess(1, TKadroContents(file)), 0);
    // Opened for writing, a file this user may only read opens read-only.
    long flags = lib::OpenForWriting;
    std::u16string local;
    EXPECT_EQ(OpenDocFile(Utf8ToUtf16(file), local, &flags, nullptr), 0);
    EXPECT_EQ(flags, lib::OpenReadOnly);
  }
  ::chmod(file.c_str(), 0644);
}

TEST_F(DocFileAccessTest, LibraryIsInitialisedAndReleased) {
  EXPECT_FALSE(lib::IsInitialised());
  InitDocFileLibrary();
  EXPECT_TRUE(lib::IsInitialised());
  ReleaseDocFileLibrary();
  EXPECT_FALSE(lib::IsInitialised());
  // Closing is harmless after the release, even for a path that was not opened: it still answers
  // 0.
  EXPECT_EQ(DocFileClose(u"/x.lbl"), 0);
}

}  // namespace
