#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <csignal>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/core/ConfinedFiles.h"
#include "tests/support/KadroFixture.h"

namespace fs = std::filesystem;
using kadro::platform::ConfinedCheck;
using kadro::platform::OutputMode;
using kadro::platform::TWriteConfinement;

namespace {

// A folder a writer may use ("in") beside one it may not ("out"), with links planted in the first
// that lead into the second.
class ConfinedFilesTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    in = InHome("in");
    out = InHome("out");
    fs::create_directories(in + "/sub");
    fs::create_directories(out);
    WriteFile(out + "/keep.txt", "mine");
    fs::create_directory_symlink(out, in + "/folder-link");
    fs::create_symlink(out + "/keep.txt", in + "/file-link");
    fs::create_symlink(out + "/new.txt", in + "/dangling");
    fs::create_hard_link(out + "/keep.txt", in + "/hard-link");
  }
  // Whether nothing outside changed.
  void ExpectOutsideUntouched(const std::string& what) {
    EXPECT_EQ(ReadFile(out + "/keep.txt"), "mine") << what;
    EXPECT_FALSE(fs::exists(out + "/new.txt")) << what;
    EXPECT_FALSE(fs::exists(out + "/x.txt")) << what;
  }
  static int Open(const std::string& path, OutputMode mode) {
    const int fd = kadro::platform::OpenOutputFile(path, mode);
    const int error = errno;
    if (fd >= 0) {
      EXPECT_EQ(::write(fd, "new", 3), 3);
      ::close(fd);
    }
    errno = error;
    return fd;
  }
  std::string in, out;
};

TEST_F(ConfinedFilesTest, FilesAreReachedOnlyInsideAndNeverThroughALink) {
  const TWriteConfinement confinement({in});
  struct Case {
    std::string path;
    int error;  // 0: written
  };
  const Case cases[] = {
      {in + "/a.txt", 0},
      {in + "/sub/../b.txt", 0},
      {in + "/./sub/c.txt", 0},
      {in + "/folder-link/x.txt", ELOOP},
      {in + "/folder-link/keep.txt", ELOOP},
      {in + "/file-link", ELOOP},
      {in + "/dangling", ELOOP},
      {in + "/hard-link", ELOOP},  // emptied or written, it would change keep.txt outside
      {in + "/../out/x.txt", EACCES},
      {in + "/sub/../../out/x.txt", EACCES},
      {out + "/x.txt", EACCES},
      {in + "/missing/x.txt", ENOENT},
      {in, EACCES},  // the folder itself is no file in it
  };
  for (const OutputMode mode : {OutputMode::CreateNew, OutputMode::Replace, OutputMode::Append}) {
    for (const Case& c : cases) {
      const int fd = Open(c.path, mode);
      const int error = errno;
      if (c.error == 0) {
        EXPECT_GE(fd, 0) << c.path << " " << static_cast<int>(mode);
      } else {
        EXPECT_LT(fd, 0) << c.path << " " << static_cast<int>(mode);
        // Creating only: a link already there is there, and is not followed either.
        const bool linkThere = c.path.ends_with("-link") || c.path.ends_with("dangling");
        const int expected = mode == OutputMode::CreateNew && linkThere ? EEXIST : c.error;
        EXPECT_EQ(error, expected) << c.path << " " << static_cast<int>(mode);
      }
      ExpectOutsideUntouched(c.path);
    }
  }
  EXPECT_EQ(ReadFile(in + "/a.txt"), "newnew");  // the Append round added to it
  EXPECT_TRUE(fs::exists(in + "/sub/c.txt"));
}

TEST_F(ConfinedFilesTest, CheckResolvesOnceAndNamesTheLinkInTheWay) {
  // The folder is named through a link of its own: that is the user's choice and is resolved.
  fs::create_directory_symlink(in, InHome("in-alias"));
  const TWriteConfinement confinement({InHome("in-alias")});
  std::string resolved;
  EXPECT_EQ(confinement.Check(InHome("in-alias") + "/sub/../a.prn", &resolved), ConfinedCheck::Inside);
  EXPECT_EQ(resolved, fs::canonical(in).string() + "/a.prn");
  EXPECT_EQ(confinement.Check(in + "/sub/a.prn", &resolved), ConfinedCheck::Inside);
  EXPECT_EQ(resolved, fs::canonical(in).string() + "/sub/a.prn");
  EXPECT_EQ(confinement.Check(in + "/dangling"), ConfinedCheck::LinkInTheWay);
  EXPECT_EQ(confinement.Check(in + "/file-link"), ConfinedCheck::LinkInTheWay);
  EXPECT_EQ(confinement.Check(in + "/hard-link"), ConfinedCheck::LinkInTheWay);
  // A folder link is followed when the path is resolved: leading outside, the path is outside;
  // leading inside, the resolved path goes the real way (and opening it follows no link).
  EXPECT_EQ(confinement.Check(in + "/folder-link/x"), ConfinedCheck::Outside);
  fs::create_directory_symlink(in + "/sub", in + "/inner-link");
  EXPECT_EQ(confinement.Check(in + "/inner-link/x", &resolved), ConfinedCheck::Inside);
  EXPECT_EQ(resolved, fs::canonical(in).string() + "/sub/x");
  EXPECT_EQ(confinement.Check(in + "/../out/x"), ConfinedCheck::Outside);
  EXPECT_EQ(confinement.Check(out + "/x"), ConfinedCheck::Outside);
  EXPECT_EQ(confinement.Check(""), ConfinedCheck::Outside);
}

TEST_F(ConfinedFilesTest, RenameAndRemoveStayInsideAndNeverTakeAFolder) {
  const TWriteConfinement confinement({in});
  WriteFile(in + "/job.prn.part", "pages");
  EXPECT_FALSE(kadro::platform::RenameOutputFile(in + "/job.prn.part", in + "/folder-link/new.txt"));
  EXPECT_FALSE(kadro::platform::RenameOutputFile(in + "/job.prn.part", out + "/new.txt"));
  ExpectOutsideUntouched("rename");
  // A link at the target is replaced, not written through.
  ASSERT_TRUE(kadro::platform::RenameOutputFile(in + "/job.prn.part", in + "/file-link"));
  EXPECT_EQ(ReadFile(in + "/file-link"), "pages");
  EXPECT_FALSE(fs::is_symlink(in + "/file-link"));
  ExpectOutsideUntouched("rename over a link");

  EXPECT_FALSE(kadro::platform::RemoveOutputFile(in + "/sub"));
  EXPECT_EQ(errno, EISDIR);
  EXPECT_TRUE(fs::is_directory(in + "/sub"));
  EXPECT_FALSE(kadro::platform::RemoveOutputFile(in + "/gone.txt"));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(kadro::platform::RemoveOutputFile(in + "/folder-link/keep.txt"));
  ExpectOutsideUntouched("remove");
}

TEST_F(ConfinedFilesTest, ConfinementsNestAndEndWithTheirScope) {
  {
    const TWriteConfinement outer({in});
    {
      const TWriteConfinement inner({out});
      EXPECT_EQ(TWriteConfinement::Current(), &inner);
      EXPECT_LT(Open(in + "/a.txt", OutputMode::Replace), 0);
    }
    EXPECT_EQ(TWriteConfinement::Current(), &outer);
    EXPECT_GE(Open(in + "/a.txt", OutputMode::Replace), 0);
  }
  EXPECT_EQ(TWriteConfinement::Current(), nullptr);
  // With none in force the path is taken as it stands.
  EXPECT_GE(Open(in + "/folder-link/x.txt", OutputMode::Replace), 0);
  EXPECT_EQ(ReadFile(out + "/x.txt"), "new");
}

TEST_F(ConfinedFilesTest, AFileCutShortByTheSizeLimitIsRemoved) {
  // Under a file size limit the write stops with EFBIG (the signal is ignored, as the program
  // ignores it): the picture or page file is gone, never left short.
  const auto previous = ::signal(SIGXFSZ, SIG_IGN);
  rlimit kept{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &kept), 0);
  rlimit small = kept;
  small.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool whole = kadro::platform::WriteOutputFile(in + "/small.png", "png", 3);
  const bool cut = kadro::platform::WriteOutputFile(in + "/large.png", "0123456789", 10);
  const int error = errno;
  ::setrlimit(RLIMIT_FSIZE, &kept);
  ::signal(SIGXFSZ, previous);
  EXPECT_TRUE(whole);
  EXPECT_FALSE(cut);
  EXPECT_EQ(error, EFBIG);
  EXPECT_FALSE(fs::exists(in + "/large.png"));
  EXPECT_EQ(ReadFile(in + "/small.png"), "png");
}

// One job at a time writes a port's file: a second process waits for the first to put its file
// in place and then writes a fresh one (never the first's, emptied under it); a second open in
// the same process, which would wait for itself, fails at once.
TEST_F(ConfinedFilesTest, APortsFileIsWrittenByOneJobAtATime) {
  const TWriteConfinement confinement({in});
  const std::string part = in + "/port.prn.part", port = in + "/port.prn";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = kadro::platform::OpenOutputFileAlone(part, OutputMode::Replace);
    const bool wrote = fd >= 0 && ::write(fd, "first job", 9) == 9;
    ::close(ready[0]);
    ::close(ready[1]);  // the parent may try now
    ::usleep(300 * 1000);
    const bool placed = wrote && kadro::platform::RenameOutputFile(part, port);
    ::close(fd);
    ::_exit(placed ? 0 : 1);
  }
  ::close(ready[1]);
  char byte;
  ASSERT_EQ(::read(ready[0], &byte, 1), 0);
  ::close(ready[0]);
  const int fd = kadro::platform::OpenOutputFileAlone(part, OutputMode::Replace);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The first job's file is whole in place; the second writes a file of its own.
  EXPECT_EQ(ReadFile(port), "first job");
  ASSERT_EQ(::write(fd, "second", 6), 6);
  EXPECT_EQ(ReadFile(part), "second");
  EXPECT_EQ(ReadFile(port), "first job");
  // The same file again from this process: refused at once.
  EXPECT_EQ(kadro::platform::OpenOutputFileAlone(part, OutputMode::Replace), -1);
  EXPECT_EQ(errno, EBUSY);
  EXPECT_EQ(kadro::platform::OpenOutputFileAlone(part, OutputMode::Append), -1);
  ::close(fd);
  // Let go, the file is anybody's; appending keeps what it holds.
  const int again = kadro::platform::OpenOutputFileAlone(part, OutputMode::Append);
  ASSERT_GE(again, 0);
  ASSERT_EQ(::write(again, "+", 1), 1);
  ::close(again);
  EXPECT_EQ(ReadFile(part), "second+");
}

}  // namespace
