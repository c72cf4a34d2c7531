/*
 * These tests drive compound files through TOcStorage: named streams and sub-storages are written,
 * committed, reopened and compared. In a transacted storage changes stay pending until Commit and
 * Revert drops them; a direct storage needs no Commit. Several tests break something on purpose,
 * such as a save that dies half-way, a vanished folder or damaged bytes, and expect either the old
 * content or an error text. Files laid out by hand check the reader apart from the writer.
 */
#include "platform/ole/TOcStorage.h"

#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "platform/core/Folders.h"
#include "tests/platform/ole/CompoundBytes.h"
#include "tests/support/KadroFixture.h"

namespace {

using kadro::test::KadroTest;

// "<missing>" stands for a stream that does not open, so that it differs from one that exists and
// is empty.
std::string ReadStream(TOcStorage& storage, const std::string& name) {
  auto s = storage.OpenStream(name, STGM_READ | STGM_SHARE_EXCLUSIVE);
  if (!s) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(*s), {});
}

// STGM_CREATE lets it replace a stream of the same name. The stream is closed on return, so
// callers can commit or reopen at once. The last check catches a write that failed after a good
// open.
void WriteStream(TOcStorage& storage, const std::string& name, const std::string& data) {
  auto s = storage.CreateStream(name, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE);
  ASSERT_TRUE(s) << name;
  s->write(data.data(), static_cast<std::streamsize>(data.size()));
  ASSERT_TRUE(*s);
}

class TOcStorageTest : public KadroTest {};

TEST_F(TOcStorageTest, StreamsAndSubStoragesReadBackByName) {
  std::string path = InHome("label.lbl");
  {
    auto stg = TOcStorage::Create(path, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_TRANSACTED);
    ASSERT_TRUE(stg);
    WriteStream(*stg, "Contents", "default stream");
    WriteStream(*stg, "V30 Data", std::string(5000, 'x'));  // above the small-stream limit
    WriteStream(*stg, "V2R3 Data", "");
    WriteStream(*stg, "GS1 128 CheckDigit Stream Data", "31 chars are the most a name has");
    auto part = stg->CreateStorage("OcPart.1", STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
    ASSERT_TRUE(part);
    WriteStream(*part, "Ole10Native", "embedded");
    // The commit of the root also carries the stream inside the sub-storage; the part is not
    // committed by itself.
    ASSERT_TRUE(stg->Commit()) << stg->LastError();
  }
  EXPECT_TRUE(TOcStorage::IsStorageFile(path));
  std::string error;
  auto stg = TOcStorage::Open(path, STGM_READ | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, &error);
  ASSERT_TRUE(stg) << error;
  EXPECT_EQ(ReadStream(*stg, "Contents"), "default stream");
  EXPECT_TRUE(ReadStream(*stg, "v30 data") == std::string(5000, 'x'));  // names ignore letter case
  EXPECT_EQ(ReadStream(*stg, "V2R3 Data"), "");
  EXPECT_EQ(ReadStream(*stg, "Vivar"), "<missing>");
  auto part = stg->OpenStorage("OcPart.1", STGM_READ | STGM_SHARE_EXCLUSIVE);
  ASSERT_TRUE(part);
  EXPECT_EQ(ReadStream(*part, "Ole10Native"), "embedded");
  EXPECT_FALSE(stg->OpenStream("OcPart.1", STGM_READ));  // a storage is no stream

  std::vector<std::string> names;
  for (const STATSTG& e : stg->EnumElements())
    names.push_back(e.name + (e.type == STGTY_STORAGE ? "/" : ":" + std::to_string(e.size)));
  // The order is that of the directory: shorter names first, then by letters. The three names of
  // eight characters come before "V2R3 Data" with nine, although that would sort ahead of "V30
  // Data" by letters alone. The empty stream is listed too.
  EXPECT_EQ(names, (std::vector<std::string>{"Contents:14", "OcPart.1/", "V30 Data:5000", "V2R3 Data:0",
                                             "GS1 128 CheckDigit Stream Data:32"}));
}

TEST_F(TOcStorageTest, ReadOnlyStorageRefusesWrites) {
  std::string path = InHome("ro.lbl");
  {
    auto stg = TOcStorage::Create(path, STGM_READWRITE | STGM_CREATE | STGM_TRANSACTED);
    WriteStream(*stg, "Contents", "x");
    ASSERT_TRUE(stg->Commit());
  }
  auto stg = TOcStorage::Open(path, STGM_READ | STGM_TRANSACTED);
  ASSERT_TRUE(stg);
  EXPECT_TRUE(stg->IsReadOnly());
  EXPECT_FALSE(stg->CreateStream("New", STGM_READWRITE));
  EXPECT_FALSE(stg->OpenStream("Contents", STGM_READWRITE));
  EXPECT_FALSE(stg->CreateStorage("Sub", STGM_READWRITE));
  EXPECT_FALSE(stg->DestroyElement("Contents"));
  // Refused even though nothing was changed.
  EXPECT_FALSE(stg->Commit());
  auto in = stg->OpenStream("Contents", STGM_READ);
  ASSERT_TRUE(in);
  *in << "y";
  EXPECT_FALSE(*in);  // a stream opened for reading takes no bytes
}

TEST_F(TOcStorageTest, ChangesReachTheFileOnlyOnCommitAndRevertDropsThem) {
  std::string path = InHome("t.lbl");
  auto stg = TOcStorage::Create(path, STGM_READWRITE | STGM_CREATE | STGM_TRANSACTED);
  ASSERT_TRUE(stg);
  WriteStream(*stg, "Contents", "first");
  ASSERT_TRUE(stg->Commit());
  WriteStream(*stg, "Contents", "second");
  WriteStream(*stg, "Extra", "e");
  {
    // A second storage on the same path sees only what was committed, while the first still holds
    // its pending changes.
    auto other = TOcStorage::Open(path, STGM_READ);
    EXPECT_EQ(ReadStream(*other, "Contents"), "first");
    EXPECT_EQ(ReadStream(*other, "Extra"), "<missing>");
  }
  ASSERT_TRUE(stg->Revert());
  // Revert goes back to the last commit, not to the empty storage the test began with.
  EXPECT_EQ(ReadStream(*stg, "Contents"), "first");
  EXPECT_EQ(ReadStream(*stg, "Extra"), "<missing>");

  // Rewriting part of a stream opened for writing keeps the rest.
  {
    auto s = stg->OpenStream("Contents", STGM_READWRITE);
    ASSERT_TRUE(s);
    *s << "F";
  }
  // Comes after the block above so that the stream is closed before its element is renamed. Like a
  // write, the new name is pending until the commit.
  EXPECT_TRUE(stg->RenameElement("Contents", "Renamed"));
  ASSERT_TRUE(stg->Commit());
  auto again = TOcStorage::Open(path, STGM_READ);
  EXPECT_EQ(ReadStream(*again, "Renamed"), "First");
}

TEST_F(TOcStorageTest, SaveCutShortLeavesTheOldFileWhole) {
  std::string path = InHome("keep.lbl");
  {
    auto stg = TOcStorage::Create(path, STGM_READWRITE | STGM_CREATE | STGM_TRANSACTED);
    WriteStream(*stg, "Contents", "the old label");
    ASSERT_TRUE(stg->Commit());
  }
  const std::string before = ReadFile(path);

  // The save has to die with its process, so it runs in a child. The hook is set only in the
  // child's copy of the memory and does not touch later commits of the parent.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The process dies half-way through writing the new file.
    TOcStorage::SetCommitProgressHook([](size_t written, size_t total) {
      // Ends the process at the first report that reaches half of the total. _exit runs no
      // destructors and no exit handlers, so nothing gets a chance to tidy up, as in a real crash.
      if (written * 2 >= total) _exit(7);
    });
    auto stg = TOcStorage::Open(path, STGM_READWRITE | STGM_TRANSACTED);
    if (!stg) _exit(1);
    auto s = stg->CreateStream("Contents", STGM_READWRITE);
    std::string big(300000, 'n');
    s->write(big.data(), static_cast<std::streamsize>(big.size()));
    stg->Commit();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // The exit code tells the ways out apart: 7 from the hook, 1 if the file did not open, 0 if the
  // commit ran to its end. Without 7 the comparison below would prove nothing.
  ASSERT_EQ(WEXITSTATUS(status), 7) << "the save was not cut short";
  EXPECT_EQ(ReadFile(path), before);
  auto stg = TOcStorage::Open(path, STGM_READ);
  ASSERT_TRUE(stg);
  EXPECT_EQ(ReadStream(*stg, "Contents"), "the old label");
}

TEST_F(TOcStorageTest, FailedCommitReportsAndKeepsTheOldFile) {
  std::string dir = InHome("gone");
  ASSERT_TRUE(kadro::platform::EnsureDir(dir));
  std::string path = dir + "/x.lbl";
  auto stg = TOcStorage::Create(path, STGM_READWRITE | STGM_CREATE | STGM_TRANSACTED);
  ASSERT_TRUE(stg);
  WriteStream(*stg, "Contents", "v1");
  // This commit has to succeed first, so that the later failure can come only from the missing
  // folder.
  ASSERT_TRUE(stg->Commit());
  // The folder disappears under the document: no new file can be made beside the old one.
  ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
  EXPECT_FALSE(stg->Commit());
  EXPECT_FALSE(stg->LastError().empty());
  EXPECT_EQ(ReadStream(*stg, "Contents"), "v1");  // the storage still works
}

TEST_F(TOcStorageTest, TemporaryAndDirectStorages) {
  std::string tempPath;
  {
    auto temp = TOcStorage::Create("", STGM_READWRITE | STGM_TRANSACTED);
    ASSERT_TRUE(temp);
    // Kept outside the block because the path is needed once the storage is gone.
    tempPath = temp->GetPath();
    WriteStream(*temp, "Contents", "scratch");
    ASSERT_TRUE(temp->Commit());
    EXPECT_TRUE(kadro::platform::FileExists(tempPath));
  }
  EXPECT_FALSE(kadro::platform::FileExists(tempPath)) << "a temporary storage goes away with it";

  std::string path = InHome("direct.lbl");
  {
    // There is no Commit here: the text must be in the file by the time the storage is destroyed.
    auto direct = TOcStorage::Create(path, STGM_READWRITE | STGM_CREATE);  // not transacted
    WriteStream(*direct, "Contents", "direct");
  }
  auto stg = TOcStorage::Open(path, STGM_READ);
  ASSERT_TRUE(stg);
  EXPECT_EQ(ReadStream(*stg, "Contents"), "direct");

  std::string error;
  EXPECT_FALSE(TOcStorage::Create(path, STGM_READWRITE, &error)) << "exists, and no STGM_CREATE";
  EXPECT_FALSE(error.empty());
}

TEST_F(TOcStorageTest, FilesOfAnotherWriterAreRead) {
  // Laid out by hand as the published format has it: 512-byte sectors, one FAT sector, one
  // directory sector, two 4096-byte streams in regular sectors.
  std::string a(4096, 'a'), b(4096, 'b');
  // Makes the start differ from the rest of the stream, so sectors read in the wrong order would
  // show.
  a.replace(0, 9, "KadroPowr");
  std::string path = WriteFile(InHome("other.lbl"), kadro::test::HandMadeCompoundFile("Contents", a, "V30 Data", b));
  std::string error;
  auto stg = TOcStorage::Open(path, STGM_READ, &error);
  ASSERT_TRUE(stg) << error;
  EXPECT_EQ(ReadStream(*stg, "Contents"), a);
  EXPECT_EQ(ReadStream(*stg, "V30 Data"), b);
  EXPECT_EQ(stg->EnumElements().size(), 2u);
}

TEST_F(TOcStorageTest, BrokenFilesEndInErrors) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string good = kadro::test::HandMadeCompoundFile("Contents", std::string(4096, 'c'), "V30 Data", std::string(4096, 'd'));
  std::string loop = good;
  // The FAT follows the 512-byte header with four bytes per sector, so the entry of sector 3 is at
  // 512 + 12 = 524. It now names sector 3 itself as the next one.
  kadro::test::PutU32(loop, 512 + 4 * 3, 3);  // the chain of "Contents" runs into itself
  std::string shortChain = good;
  // 0xFFFFFFFE marks the end of a chain. The stream's 4096 bytes need eight sectors of 512, but
  // the chain now stops behind sector 3, its second.
  kadro::test::PutU32(shortChain, 512 + 4 * 3, 0xFFFFFFFE);  // ends after two of eight sectors
  const Case cases[] = {
      {"empty", ""},
      {"text", "[GENERAL]\r\nMagic=KadroLabel\r\n"},
      {"signature only", good.substr(0, 8)},
      {"header only", good.substr(0, 512)},
      {"cut in the data", good.substr(0, 512 * 5)},
      {"looping chain", loop},
      {"short chain", shortChain},
  };
  for (const Case& c : cases) {
    std::string path = WriteFile(InHome("broken.lbl"), c.bytes);
    std::string error;
    auto stg = TOcStorage::Open(path, STGM_READ, &error);
    // Either outcome is accepted: the file is refused with an error text, or it opens and the
    // damaged stream is refused with one. Handing out the stream with part of its data is not.
    if (!stg) {
      EXPECT_FALSE(error.empty()) << c.name;
      continue;
    }
    auto s = stg->OpenStream("Contents", STGM_READ);
    EXPECT_FALSE(s) << c.name << ": a broken stream must not open";
    EXPECT_FALSE(stg->LastError().empty()) << c.name;
  }
}

TEST_F(TOcStorageTest, FuzzedFilesNeverCrash) {
  std::string path = InHome("fuzz-src.lbl");
  {
    auto stg = TOcStorage::Create(path, STGM_READWRITE | STGM_CREATE | STGM_TRANSACTED);
    // The sizes lie on both sides of the 4096-byte limit, so the damage can hit small and regular
    // streams as well as the nested storage.
    WriteStream(*stg, "Contents", std::string(300, 'c'));
    WriteStream(*stg, "V30 Data", std::string(6000, 'd'));
    WriteStream(*stg, "\x05SummaryInformation", std::string(200, 's'));
    auto sub = stg->CreateStorage("OcPart.1", STGM_READWRITE);
    WriteStream(*sub, "Inner", std::string(100, 'i'));
    ASSERT_TRUE(stg->Commit());
  }
  const std::string good = ReadFile(path);
  std::mt19937 rng(4242);
  // A std::function, because the lambda calls itself. The depth limit ends the walk if damage
  // makes a storage appear inside itself; a storage at depth 4 goes to OpenStream instead.
  std::function<void(TOcStorage&, int)> readAll = [&](TOcStorage& stg, int depth) {
    for (const STATSTG& e : stg.EnumElements()) {
      if (e.type == STGTY_STORAGE && depth < 4) {
        if (auto sub = stg.OpenStorage(e.name, STGM_READ)) readAll(*sub, depth + 1);
      } else if (auto s = stg.OpenStream(e.name, STGM_READ)) {
        std::string data(std::istreambuf_iterator<char>(*s), {});
        // A stream cannot hold more than the undamaged file did, so a corrupted size or a looping
        // chain must not produce extra data.
        EXPECT_LE(data.size(), good.size());
      }
    }
  };
  std::string fuzz = InHome("fuzz.lbl");
  for (int round = 0; round < 300; ++round) {
    std::string bad = good;
    // One round in three cuts the file short; the others keep the length and flip one to eight
    // randomly chosen bits.
    if (round % 3 == 0) {
      bad.resize(rng() % good.size());
    } else {
      int flips = 1 + static_cast<int>(rng() % 8);
      for (int f = 0; f < flips; ++f) bad[rng() % bad.size()] ^= static_cast<char>(1u << (rng() % 8));
    }
    WriteFile(fuzz, bad);
    // A file that does not open is a fine result. What counts is that each round comes to an end
    // and returns no oversized stream.
    if (auto stg = TOcStorage::Open(fuzz, STGM_READ)) readAll(*stg, 0);
  }
}

}  // namespace
