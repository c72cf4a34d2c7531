/*
 * Checks how external tools are started, without running a real one. Fake shell programs in the
 * test's home folder note their name and arguments in a file named "started", and the tests wait
 * for that file to see what ran. Errors go to a recording display instead of a dialog, so a test
 * can compare their ids and texts. The stock manager is replaced by an in-process automation
 * server with queued answers, which shows the order of calls as well as the outcome.
 */
#include "app/ToolLaunchers.h"

#include "platform/core/Folders.h"
#include "platform/ole/AutoServerRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/servers/ErrorHandlerServer.h"
#include "services/ErrorReport.h"
#include "services/TIStockManagerProxy.h"
#include "tests/support/KadroFixture.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace kadro::platform;

namespace {

class ToolLaunchersTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    bin_ = ProgramsOnlyFromHome();
    SetErrorDisplay([this](const ShownError& e) {
      shown_.push_back(e.id);
      inserts_.push_back(e.insert);
      return 1;
    });
  }
  void TearDown() override {
    // The display lambda captures this fixture, so it must be gone before the fixture is
    // destroyed.
    SetErrorDisplay(nullptr);
    ReleaseErrorHandlerProxy();
    KadroTest::TearDown();
  }
  // A program that leaves "<name> <arguments>" in the home folder when it runs.
  std::string FakeProgram(const std::string& path) {
    // "$*" is empty when no arguments are given, so the note then ends in a space, as in
    // "system-config-printer ".
    const std::string name = std::filesystem::path(path).filename();
    return WriteProgram(path, "#!/bin/sh\nprintf '%s %s' '" + name + "' \"$*\" > \"$KADRO_HOME/started\"\n");
  }
  // Waits up to 5 seconds (500 times 10 ms) for the note and returns an empty string if none
  // comes. The further 20 ms are needed because the shell creates the file before printf fills it.
  std::string Started() {
    for (int i = 0; i < 500 && !FileExists(InHome("started")); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return FileExists(InHome("started")) ? ReadFile(InHome("started")) : std::string();
  }
  void RegisterDownloader(const std::string& folder) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, FontDownloaderKey, KEY_WRITE, &key), ERROR_SUCCESS);
    // The length counts the closing null, so an empty folder is stored as one byte, not as a
    // missing value.
    RegSetValueEx(key, "AppDir", REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                  static_cast<DWORD>(folder.size() + 1));
    RegCloseKey(key);
  }

  std::string bin_;
  std::vector<int32_t> shown_;
  std::vector<std::string> inserts_;
};

TEST_F(ToolLaunchersTest, PrinterSettingsPreferTheDesktopToolElseTheAdminPage) {
  FakeProgram(JoinPath(bin_, "xdg-open"));
  ASSERT_TRUE(StartPrinterSettings());
  EXPECT_EQ(Started(), "xdg-open http://localhost:631/admin");

  // The old note must go, or Started() would return it at once instead of waiting for the second
  // program.
  std::filesystem::remove(InHome("started"));
  FakeProgram(JoinPath(bin_, "system-config-printer"));
  ASSERT_TRUE(StartPrinterSettings());
  EXPECT_EQ(Started(), "system-config-printer ");
}

TEST_F(ToolLaunchersTest, TheLabelConverterIsOffWhenItIsNotBesideTheProgram) {
  EXPECT_EQ(std::filesystem::path(LabelConverterPath()).parent_path(), std::filesystem::path(ProgramDir()));
  EXPECT_FALSE(CanStartLabelConverter());
  EXPECT_FALSE(StartLabelConverter());
}

TEST_F(ToolLaunchersTest, TheFontDownloaderRunsFromItsRegisteredFolderOnly) {
  RunFontDownloaderCommand(31890);  // not registered: silence
  RegisterDownloader("");
  RunFontDownloaderCommand(31890);  // empty folder: silence
  EXPECT_TRUE(shown_.empty());

  const std::string folder = InHome("downloader");
  std::filesystem::create_directories(folder);
  RegisterDownloader(folder);
  RunFontDownloaderCommand(31890);
  // The folder is registered but holds no program yet, which is reported, unlike the two silent
  // cases above.
  ASSERT_EQ(shown_, std::vector<int32_t>{32540});
  EXPECT_NE(inserts_[0].find("Path=" + folder + "/QBDownloader2"), std::string::npos) << inserts_[0];

  FakeProgram(JoinPath(folder, "QBDownloader2"));
  for (int other = 31891; other <= 31898; ++other) RunFontDownloaderCommand(other);
  EXPECT_FALSE(FileExists(InHome("started")));
  RunFontDownloaderCommand(31890);
  EXPECT_EQ(Started(), "QBDownloader2 ");
  EXPECT_EQ(shown_.size(), 1u);
}

// A stock server whose answers are queued: initialisation, then error text, error code, ...
class QueuedStockServer : public TAutoDispatch {
 public:
  // Hands out the queued answers in call order, and 0 once the queue is empty. Every string
  // out-parameter gets the same text, whichever method is called.
  TAutoVal Invoke(int32_t dispId, TDispatchKind, std::vector<TAutoVal>& args, bool& ok) override {
    ok = true;
    ids.push_back(dispId);
    for (auto& a : args)
      if (a.Is<std::u16string*>()) *a.Get<std::u16string*>() = u"stock server down";
    const int32_t r = answers.empty() ? 0 : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return TAutoVal(r);
  }
  std::vector<int32_t> answers, ids;
};

TEST_F(ToolLaunchersTest, AFailedStockStartReleasesTheClientAndTheNextUseBindsAgain) {
  auto server = std::make_shared<QueuedStockServer>();
  int binds = 0;
  RegisterAutoServer(TIStockManagerProxy::ProgId, [&] {
    ++binds;
    return server;
  });
  // Call 5 gets 7, call 203 gets 0 and call 9 gets 32010, which becomes the id of the error shown.
  server->answers = {7, 0, 32010};  // initialisation fails; its text; its code
  OpenStockManagerWindow(44);
  EXPECT_EQ(shown_, std::vector<int32_t>{32010});
  EXPECT_EQ(StockManagerProxy, nullptr);

  // Binding again repeats call 5, now answered 1; call 2 gets -1, then 203 and 9 fetch the error
  // as before.
  server->answers = {1, -1, 0, 32011};  // ready; the window fails; its text; its code
  OpenStockManagerWindow(44);
  EXPECT_EQ(binds, 2);
  EXPECT_EQ(shown_, (std::vector<int32_t>{32010, 32011}));
  EXPECT_NE(StockManagerProxy, nullptr);  // a failing window keeps the client
  EXPECT_EQ(server->ids, (std::vector<int32_t>{5, 203, 9, 5, 2, 203, 9}));
  StockManagerProxy.reset();
  // The registered factory refers to locals of this test, so it must not outlive them.
  UnregisterAutoServer(TIStockManagerProxy::ProgId);
}

}  // namespace
