#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "platform/core/ConfinedFiles.h"
#include "platform/print/labeldriver/PagePictureWriter.h"
#include "tests/support/KadroFixture.h"

namespace fs = std::filesystem;
using kadro::platform::PagePictureWriter;
using kadro::platform::TWriteConfinement;

namespace {

// Pages whose drawing waits until the test lets it go: the picture is written after whatever
// the program's thread did in between (a job's line ending, another beginning).
class HeldPages {
 public:
  std::function<TDib()> Page() {
    return [this] {
      std::unique_lock lock(mutex_);
      released_.wait(lock, [this] { return go_; });
      return TDib(8, 8, 1, {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}});
    };
  }
  void Release() {
    {
      const std::lock_guard lock(mutex_);
      go_ = true;
    }
    released_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool go_ = false;
};

using PagePictureWriterTest = kadro::test::KadroTest;

// A job's pictures are written by the workers after the job's line may have ended and its
// confinement gone (a print session's pages): they stay within the folders of the line that
// handed them over, and pictures handed over with no confinement are not refused by one that
// began meanwhile.
TEST_F(PagePictureWriterTest, PicturesAreWrittenUnderTheConfinementTheyWereHandedOverUnder) {
  const std::string in = InHome("in"), out = InHome("out");
  fs::create_directories(in);
  fs::create_directories(out);
  HeldPages pages;
  PagePictureWriter writer(2);
  {
    const TWriteConfinement job({in});
    writer.Write(pages.Page(), in + "/inside.png");
    writer.Write(pages.Page(), out + "/outside.png");
  }
  writer.Write(pages.Page(), out + "/unconfined.png");
  {
    const TWriteConfinement later({in});
    pages.Release();
    const std::vector<std::string> written = writer.Finish();
    EXPECT_EQ(written, (std::vector<std::string>{in + "/inside.png", out + "/unconfined.png"}));
  }
  EXPECT_TRUE(fs::exists(in + "/inside.png"));
  EXPECT_FALSE(fs::exists(out + "/outside.png"));
  EXPECT_TRUE(fs::exists(out + "/unconfined.png"));
}

}  // namespace
