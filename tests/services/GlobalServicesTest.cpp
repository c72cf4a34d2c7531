/*
 * Checks start-up steps: choosing help files, testing access to the system folder, creating the
 * check-digit library and barcode engine, and adding the engine's formats to the global list.
 * These steps work through process-wide objects and path strings, which the fixture clears after
 * each case. Several also write to the run log, which the cases read back to confirm what happened
 * and in which order. The check-digit library must exist before the engine that is to use it.
 */
#include "services/GlobalServices.h"

#include "app/GlobalObjects.h"
#include "services/ErrorReport.h"
#include "services/RunLog.h"
#include "platform/barcode/TBarServerBase.h"
#include "platform/barcode/TLabelBarServer.h"
#include "platform/checkdigit/TAlgo.h"
#include "platform/framework/TXOwl.h"
#include "tests/support/KadroFixture.h"
#include "variables/TFormat.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

class GlobalServicesTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    folder = InHome("system");
    std::filesystem::create_directories(folder);
    // Sends the run log into this case's own home, so reading it back finds only lines of the
    // current case.
    RunLogPath = InHome("run.log");
  }
  void TearDown() override {
    // The engine hands out the same pointer as GlobalAlgo(), so it is released before the
    // check-digit library it refers to.
    ReleaseBarcodeEngine();
    ReleaseCheckDigitLibrary();
    ClearFormatList();
    RunLogPath.clear();
    HelpFilePath.clear();
    WinHelpFilePath.clear();
    KadroTest::TearDown();
  }
  std::string folder;
};

TEST_F(GlobalServicesTest, HelpFilesFallBackToEnglishOnlyWhenNeitherExists) {
  const std::string program = InHome("bin");
  std::filesystem::create_directories(program);
  SetHelpFileNames(program, "GER");
  EXPECT_EQ(WinHelpFilePath, program + "/qbeng.hlp");
  EXPECT_EQ(HelpFilePath, program + "/qbeng.chm");
  // Only the .chm is made, and empty, since its existence is what counts. One German file is
  // enough for both names to become German; the .hlp name is set although no such file was
  // written.
  WriteFile(program + "/qbGER.chm", "");
  SetHelpFileNames(program, "GER");
  EXPECT_EQ(WinHelpFilePath, program + "/qbGER.hlp");
  EXPECT_EQ(HelpFilePath, program + "/qbGER.chm");
  EXPECT_NE(ReadFile(RunLogPath).find("....HelpFileName Set\r\n"), std::string::npos);
}

TEST_F(GlobalServicesTest, SystemFolderMustHoldAWritablePicturesFile) {
  try {
    CheckSystemFolderAccess(folder);
    // Reached only when nothing was thrown; FAIL records the failure and returns from the test, so
    // the catch below does not see it.
    FAIL() << "a missing pictures.def must end the start-up";
  } catch (const TXOwl& e) {
    EXPECT_EQ(e.why(), "Vital system files can not be found (" + folder +
                           "). Please reinstall the application or check your network configuration!");
  }
  const std::string pictures = WriteFile(folder + "/PICTURES.DEF", "[Default pictures]\n");
  EXPECT_NO_THROW(CheckSystemFolderAccess(folder));
  if (::geteuid() == 0) return;  // the superuser writes anyway
  ::chmod(pictures.c_str(), 0444);
  try {
    CheckSystemFolderAccess(folder);
    FAIL() << "a read-only pictures.def must end the start-up";
  } catch (const TXOwl& e) {
    // The text differs from that of a missing file, so the user learns whether to reinstall or to
    // have permissions changed.
    EXPECT_EQ(e.why(), "Application can not write to the " + folder +
                           " directory. Please contact your system administrator to change the access permissions.");
  }
}

TEST_F(GlobalServicesTest, EngineTakesTheQuietZonePreferenceCodePagesAndAlgo) {
  EXPECT_EQ(GlobalBarServer(), nullptr);
  // The last line has no number pair and must not stop the load; the two entries before it map 238
  // to 1250 and 204 to 1251.
  WriteFile(folder + "/codepages.ini", "[Codepages]\n238=1250\n204=1251\nbad line\n");
  CreateCheckDigitLibrary(folder, nullptr);
  CreateBarcodeEngine(4, folder, false, false);
  ASSERT_NE(GlobalBarServer(), nullptr);
  EXPECT_EQ(GlobalBarServer()->Algo(), GlobalAlgo());
  EXPECT_EQ(GlobalAlgo()->SystemFolder(), folder);
  EXPECT_EQ(GlobalBarServer()->ProductCode, 6);
  EXPECT_EQ(GlobalBarServer()->GetProperty("QuietZones"), "false");
  EXPECT_EQ(GlobalBarServer()->CodePageOf(238), 1250);
  EXPECT_EQ(GlobalBarServer()->CodePageOf(204), 1251);
  // A label's barcodes start without quiet zones.
  TLabelBarServer label(GlobalBarServer());
  TBarcodeData data;
  // The label takes its defaults from the engine passed to its constructor, which is how the
  // QuietZones property reaches the barcode data.
  label.SetDefaults(MakeScale(300), data);
  EXPECT_FALSE(data.QuietZone);
  const std::string log = ReadFile(RunLogPath);
  // If the first text were missing, find would give npos, the largest value, and the comparison
  // would fail.
  EXPECT_LT(log.find("* .....Algo set\r\n"), log.find("* .....Creating TBarServerBase\r\n"));
  EXPECT_LT(log.find("* .....Creating TBarServerBase\r\n"), log.find("* .....Created TBarServerBase\r\n"));
}

TEST_F(GlobalServicesTest, EngineFormatsAreHandedOnAndLogged) {
  // Neither an engine nor a callback is needed: the count is 0 and is still logged.
  EXPECT_EQ(AddBarcodeEngineFormats(nullptr), 0);  // no engine yet
  EXPECT_NE(ReadFile(RunLogPath).find("* .....BarSserverBase Formats: 0\r\n"), std::string::npos);
  CreateBarcodeEngine(1, folder, false, true);
  std::vector<int> ids;
  // The ID sits in bytes 18 and 19, low byte first: 0xD6 and 0x07 give 0x07D6, which is 2006.
  int n = AddBarcodeEngineFormats([&](const uint8_t* r) { ids.push_back(static_cast<int16_t>(r[18] | r[19] << 8)); });
  // Called without a buffer, EnumFormats just returns the number of formats, which must match the
  // callbacks made.
  EXPECT_EQ(n, GlobalBarServer()->EnumFormats(nullptr, 0));
  EXPECT_EQ(static_cast<int>(ids.size()), n);
  EXPECT_NE(std::find(ids.begin(), ids.end(), 2006), ids.end());
  const std::string log = ReadFile(RunLogPath);
  EXPECT_NE(log.find("* ......BarServerBase Format: 1, Numeric\r\n"), std::string::npos);
  EXPECT_NE(log.find("* ......BarServerBase Format: 7, GS1 - CREATED\r\n"), std::string::npos);
}

}  // namespace

namespace {

// The shipped "FORMATS.DEF" first, then the engine's own formats: the barcode's format IDs are
// found in the global list with the characters their symbologies take.
TEST_F(GlobalServicesTest, EngineFormatsJoinTheGlobalFormatList) {
  const std::string shipped = kadro::test::BuildDir() + "/share/kadro";
  const int fromFile = LoadGlobalFormats(shipped);
  // An empty load would leave the sum below proving nothing about the joining, so the case stops
  // here.
  ASSERT_GT(fromFile, 0);
  CreateBarcodeEngine(1, folder, false, true);
  const int fromEngine = AddBarcodeEngineFormatsToFormatList();
  // The exact sum shows that the engine's formats are added to those from the file, with none
  // replaced or dropped. It also relies on the list being empty at the start.
  EXPECT_EQ(static_cast<int>(FormatList().size()), fromFile + fromEngine);
  const TFormat* numeric = FindFormatByID(FormatList(), 2000);
  // An ASSERT, because the pointer is dereferenced next.
  ASSERT_NE(numeric, nullptr);
  EXPECT_TRUE(numeric->IsNumericOnly());
  const TFormat* gs1 = FindFormatByID(FormatList(), 2006);
  ASSERT_NE(gs1, nullptr);
  EXPECT_TRUE(gs1->IsAllowed(0xBC));  // FNC1
  EXPECT_TRUE(gs1->IsAllowed('A'));
  // The hash sign is not in the GS1 character set, so this shows the format really restricts its
  // input.
  EXPECT_FALSE(gs1->IsAllowed('#'));
  EXPECT_TRUE(gs1->CanIncrement);
}

}  // namespace
