/*
 * Checks the file layer against real files in the fixture's home folder: what each open mode
 * creates, keeps or empties, how reads and writes at an offset behave, and what the path queries
 * answer. TFile owns a descriptor, while the free functions work on the bare one that Handle()
 * lends out. Steps within a test build on the bytes left by the steps before, so their order
 * matters.
 */
#include "platform/core/FileAccess.h"

#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace kadro::platform;
using FileAccessTest = kadro::test::KadroTest;

TEST_F(FileAccessTest, ModesCreateKeepEmptyAndAppend) {
  const std::string path = InHome("modes.bin");
  EXPECT_FALSE(TFile(path, TFile::Mode::ReadWrite).IsOpen());  // an existing file only
  {
    // The scope destroys the file before the path is opened again, so the next step sees what this
    // one left behind.
    TFile file(path, TFile::Mode::CreateWrite);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.Write("abcdef", 6));
  }
  EXPECT_TRUE(TFile(path, TFile::Mode::CreateWrite).IsOpen());
  EXPECT_EQ(ReadFile(path), "abcdef");  // opening for writing keeps the contents
  {
    TFile file(path, TFile::Mode::Append);
    EXPECT_TRUE(file.Write("gh", 2));
  }
  EXPECT_EQ(ReadFile(path), "abcdefgh");
  {
    TFile file(path, TFile::Mode::ReadWrite);
    char head[3] = {};
    EXPECT_EQ(file.Read(head, 3), 3);
    EXPECT_EQ(std::string(head, 3), "abc");
  }
  // Unlike CreateWrite above, this mode empties an existing file: the eight bytes of "abcdefgh"
  // become 0.
  TFile emptied(path, TFile::Mode::CreateReadWrite);
  ASSERT_TRUE(emptied.IsOpen());
  EXPECT_EQ(FileSizeOf(emptied.Handle()), 0);
}

TEST_F(FileAccessTest, PositionedWritesReadBackAndTruncate) {
  TFile file(InHome("at.bin"), TFile::Mode::CreateReadWrite);
  ASSERT_TRUE(file.IsOpen());
  ASSERT_TRUE(WriteFileAt(file.Handle(), "0123456789", 10, 0));
  // Replaces bytes 4 and 5 without inserting, giving "0123xy6789". A read from offset 2 then finds
  // 8 bytes although the buffer has room for 16.
  ASSERT_TRUE(WriteFileAt(file.Handle(), "xy", 2, 4));
  char buf[16] = {};
  EXPECT_EQ(ReadFileAt(file.Handle(), buf, sizeof buf, 2), 8);
  EXPECT_EQ(std::string(buf, 8), "23xy6789");
  // Offset 10 is the end of the file, which reads as 0 bytes and not as an error.
  EXPECT_EQ(ReadFileAt(file.Handle(), buf, sizeof buf, 10), 0);
  ASSERT_TRUE(TruncateFile(file.Handle(), 3));
  EXPECT_EQ(FileSizeOf(file.Handle()), 3);
  // A bad descriptor gives -1, which keeps it apart from an empty file's 0.
  EXPECT_EQ(FileSizeOf(-1), -1);
  // A moved-from file no longer owns the descriptor.
  TFile moved = std::move(file);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(moved.IsOpen());
}

TEST_F(FileAccessTest, RightsFollowThePermissions) {
  const std::string path = WriteFile(InHome("rights.txt"), "x");
  EXPECT_TRUE(PathExists(path));
  EXPECT_TRUE(CanRead(path));
  EXPECT_TRUE(CanWrite(path));
  EXPECT_FALSE(PathExists(InHome("missing.txt")));
  EXPECT_FALSE(CanRead(InHome("missing.txt")));
  // Permission bits do not hold the superuser back, so the CanWrite check below would fail for
  // root. The checks above have already run by then.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write read-only files";
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  EXPECT_TRUE(CanRead(path));
  EXPECT_FALSE(CanWrite(path));
}

TEST_F(FileAccessTest, OnlyARegularFileIsAFileAndAskingNeverWaits) {
  // A FIFO has no writer here: a plain open for reading would wait for ever.
  const std::string fifo = InHome("label.lbl");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string file = WriteFile(InHome("real.lbl"), "x");
  EXPECT_FALSE(IsRegularFile(fifo));
  EXPECT_TRUE(IsRegularFile(file));
  EXPECT_FALSE(IsRegularFile(Home()));
  EXPECT_FALSE(IsRegularFile(InHome("missing.lbl")));
  // A character device can be opened and read, yet it does not count as a regular file.
  EXPECT_FALSE(IsRegularFile("/dev/null"));
}

}  // namespace
