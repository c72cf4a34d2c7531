// The typed stream over the streams of a compound file, as the label document attaches them.
#include <map>

#include "services/TIO.h"
#include "platform/ole/TOcStorage.h"
#include "tests/labelfile/TypedValues.h"
#include "tests/support/KadroFixture.h"

namespace {

// Stream names of the numbered sub-streams that the tests use.
const std::map<int, std::string> kStreams = {
    {1, "V30 Data"}, {2, "V2R3 Data"}, {7, "V21R6 Data"}, {17, "V33 Data"},
    {20, "V364 Data"}, {41, "V503 Enh Data"}, {56, "V61 Data"},
};

// The fixture adds nothing to KadroTest. Its one test writes through a TIO attached to several
// streams of one storage, commits, then opens the file again and reads the values back in the
// order they were written.
class LabelStorageTest : public kadro::test::KadroTest {};

TEST_F(LabelStorageTest, LabelStreamsWrittenThroughTIOReadBackByName) {
  std::string path = InHome("label.lbl");
  {
    auto stg = TOcStorage::Create(path, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_TRANSACTED);
    ASSERT_TRUE(stg);
    // The map owns the streams and the TIO gets raw pointers to them, so they must stay alive
    // while it writes.
    std::map<int, std::unique_ptr<TOcStream>> out;
    out[0] = stg->CreateStream("Contents", STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
    for (const auto& [n, name] : kStreams) out[n] = stg->CreateStream(name, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
    TIO io;
    for (auto& [n, s] : out) io.AttachOutStream(n, s.get());
    io.Rewind();
    io.WriteText("KadroPowr");
    io.WriteInt(29);
    kadro::test::WriteAllTypedValues(io);
    io.SetCurrentStream(56);
    io.WriteString("last stream");
    io.SetCurrentStream(3);  // "Vivar" is never created: dropped
    io.WriteInt(99);
    io.ResetCurrentStream();
    out.clear();
    // The storage is opened as transacted, so what was written reaches the file only with this
    // commit; without it the second half would find no streams.
    ASSERT_TRUE(stg->Commit()) << stg->LastError();
  }

  auto stg = TOcStorage::Open(path, STGM_READ | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED);
  ASSERT_TRUE(stg);
  std::map<int, std::unique_ptr<TOcStream>> in;
  in[0] = stg->OpenStream("Contents", STGM_READ | STGM_SHARE_EXCLUSIVE);
  for (const auto& [n, name] : kStreams) in[n] = stg->OpenStream(name, STGM_READ | STGM_SHARE_EXCLUSIVE);
  // The failed open leaves a null entry under 3, which the attach loop below has to skip.
  in[3] = stg->OpenStream("Vivar", STGM_READ | STGM_SHARE_EXCLUSIVE);
  EXPECT_FALSE(in[3]);
  TIO io;
  for (auto& [n, s] : in)
    if (s) io.AttachInStream(n, s.get());
  io.Rewind();
  // Nine characters of the magic and the terminating null.
  char magic[10];
  io.ReadText(magic, 10);
  int version = 0;
  io.ReadInt(version);
  EXPECT_STREQ(magic, "KadroPowr");
  EXPECT_EQ(version, 29);
  kadro::test::ExpectAllTypedValues(io);
  io.SetCurrentStream(56);
  std::string last;
  io.ReadString(last);
  EXPECT_EQ(last, "last stream");
  io.SetCurrentStream(3);
  // A write to an unattached stream is dropped, but a read throws; the -1 shows that the variable
  // stays untouched.
  int vivar = -1;
  EXPECT_THROW(io.ReadInt(vivar), TXIO);
  EXPECT_EQ(vivar, -1);
  EXPECT_FALSE(io.IsStreamPresent(3));
  EXPECT_TRUE(io.IsStreamPresent(56));
}

}  // namespace
