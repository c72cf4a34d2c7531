/*
 * Exercises the hand-over of a printer's DEVMODE to another process through shared memory. Open
 * publishes the bytes under a fresh name, a client rewrites them there, and Update brings the
 * orientation back into the printer while its paper settings stay as they were. Each test starts
 * with one installed printer, selected by name, and collects message box texts in boxes_.
 * ClientChanges plays the other process, so it knows only the block's name and size.
 */
#include "printer/TSharedDevMode.h"

#include "platform/core/SharedMemory.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "printer/TKadroPrinter.h"
#include "printer/TKadroPrinters.h"
#include "tests/printer/PrinterCatalog.h"
#include "tests/support/KadroFixture.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kadro::platform::SharedMemory;

class TSharedDevModeTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    ASSERT_EQ(kadro::platform::AddPrinter(kadro::test::LabelPrinter("Dock", "kadro-tl203.model", InHome("d.prn"))),
              ERROR_SUCCESS);
    // Exactly one printer must be found here, or SetPrinterByName below has no "Dock" to select.
    ASSERT_EQ(VerifyPrinters(nullptr, false), 1);
    printer_.SetPrinterByName("Dock");
    SetMessageBoxResponder([this](const TMessageBoxInfo& box) {
      boxes_.push_back(box.text);
      return IDOK;
    });
  }
  void TearDown() override {
    shared_.Close();
    // The responder captured this fixture's address, so it must be gone before boxes_ is
    // destroyed.
    SetMessageBoxResponder(nullptr);
    KadroPrinters.Flush();
    KadroTest::TearDown();
  }
  // The client's side: changes its copy of the block.
  static void ClientChanges(const std::string& name, size_t size, int16_t orientation, int16_t paper) {
    std::vector<uint8_t> bytes;
    // A failed ASSERT leaves only this helper; the calling test goes on and fails at its own
    // checks.
    ASSERT_TRUE(SharedMemory::Read(name, size, &bytes));
    DEVMODE dm = DEVMODE::FromBytes(bytes);
    dm.SetOrientation(orientation);
    dm.SetPaperSize(paper);
    dm.SetPaperLength(1234);
    ASSERT_TRUE(SharedMemory::Write(name, dm.Bytes()));
  }

  TKadroPrinter printer_;
  TSharedDevMode shared_;
  std::vector<std::string> boxes_;
};

TEST_F(TSharedDevModeTest, AClientChangesTheOrientationButNeverThePaper) {
  const size_t size = static_cast<size_t>(TSharedDevMode::GetDevModeSize(printer_));
  ASSERT_EQ(size, printer_.GetDevMode().PrivateEnd());
  const std::string name = shared_.Open(printer_);
  // 8 characters of "DEVMODE_" and 36 of a version 4 UUID (32 hex digits, 4 hyphens) make 44.
  ASSERT_EQ(name.size(), 44u);
  EXPECT_EQ(name.rfind("DEVMODE_", 0), 0u);
  EXPECT_THAT(name.substr(8), ::testing::MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));

  // The block is the DEVMODE's bytes exactly, and this user's only.
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(SharedMemory::Read(name, size, &bytes));
  EXPECT_EQ(bytes, printer_.GetDevMode().Bytes());
  const int fd = ::shm_open(("/" + name).c_str(), O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  struct stat st {};
  ASSERT_EQ(::fstat(fd, &st), 0);
  ::close(fd);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(static_cast<size_t>(st.st_size), size);

  // Taken before the client writes 9 and 1234, so the later comparison shows that neither reached
  // the printer.
  const int16_t paper = printer_.GetDevMode().dmPaperSize();
  const int16_t length = printer_.GetDevMode().dmPaperLength();
  ClientChanges(name, size, DMORIENT_LANDSCAPE, 9);
  bool turned = false;
  ASSERT_TRUE(shared_.Update(printer_, &turned));
  EXPECT_TRUE(turned);
  EXPECT_EQ(printer_.GetDevMode().dmOrientation(), DMORIENT_LANDSCAPE);
  EXPECT_EQ(printer_.GetDevMode().dmPaperSize(), paper);
  EXPECT_EQ(printer_.GetDevMode().dmPaperLength(), length);
  EXPECT_TRUE(HasKadroDriverData(printer_.GetDevMode()));
}

TEST_F(TSharedDevModeTest, UpdatesNeedAPublishedBlockAndReadTheLatest) {
  bool turned = false;
  // Nothing is published yet; this refusal raises the one box counted at the end.
  EXPECT_FALSE(shared_.Update(printer_, &turned));
  const std::string first = shared_.Open(printer_);
  const std::string second = shared_.Open(printer_);
  EXPECT_NE(first, second);
  const size_t size = printer_.GetDevMode().PrivateEnd();
  // Only the second block is changed, so a landscape result proves that Update reads the newest
  // one.
  ClientChanges(second, size, DMORIENT_LANDSCAPE, 9);
  ASSERT_TRUE(shared_.Update(printer_, &turned));
  EXPECT_EQ(printer_.GetDevMode().dmOrientation(), DMORIENT_LANDSCAPE);
  SharedMemory::Remove(first);
  EXPECT_TRUE(shared_.Close());
  EXPECT_FALSE(shared_.Close());
  EXPECT_EQ(boxes_.size(), 1u);  // message 1373 for the update before any publication
}

TEST_F(TSharedDevModeTest, ABlockThatIsShortOrOpenToOthersIsNotTaken) {
  const std::string name = shared_.Open(printer_);
  const size_t size = printer_.GetDevMode().PrivateEnd();
  // Someone shrank the block: it is not read past its end.
  const int fd = ::shm_open(("/" + name).c_str(), O_RDWR, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size / 2)), 0);
  bool turned = false;
  EXPECT_FALSE(shared_.Update(printer_, &turned));
  // Growing the block again fills the lost half with zeros. It has its full size, and that is
  // enough for Update to accept it.
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
  EXPECT_TRUE(shared_.Update(printer_, &turned));
  // Opened to other users: refused.
  ASSERT_EQ(::fchmod(fd, 0644), 0);
  ::close(fd);
  // Mode 0644 lets group and others read. The refusal also removes the name, unlike the refusal
  // for a short block, after which the same block could still be used.
  EXPECT_FALSE(shared_.Update(printer_, &turned));
  EXPECT_FALSE(SharedMemory::Exists(name));
  // Runs even when the expectation above fails, so the block does not outlive the test.
  SharedMemory::Remove(name);
}

}  // namespace
