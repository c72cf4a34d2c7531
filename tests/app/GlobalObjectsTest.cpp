#include "app/GlobalObjects.h"

#include "services/DataFiles.h"
#include "services/ErrorReport.h"
#include "services/GlobalServices.h"
#include "services/RunLog.h"
#include "services/StringResources.h"
#include "app/StartFlags.h"
#include "services/TDeskTop.h"
#include "services/TISessionProxy.h"
#include "services/TRegProfile.h"
#include "platform/servers/DbEngineServer.h"
#include "functions/TAppID.h"
#include "objects/TObjectDefaults.h"
#include "platform/barcode/TBarServerBase.h"
#include "platform/core/Folders.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TXOwl.h"
#include "platform/ole/AutoServerRegistry.h"
#include "platform/servers/OutsideServers.h"
#include "platform/registry/Registry.h"
#include "platform/toolbars/ToolbarLibrary.h"
#include "tests/support/KadroFixture.h"
#include "variables/TFormat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A database-engine session server that records its calls and can refuse one member.
class FakeSession : public TAutoDispatch {
 public:
  explicit FakeSession(std::vector<int32_t>& calls, int32_t refused) : calls_(calls), refused_(refused) {}
  TAutoVal Invoke(int32_t dispId, TDispatchKind, std::vector<TAutoVal>&, bool& ok) override {
    calls_.push_back(dispId);
    ok = dispId != refused_;
    return int32_t{0};
  }

 private:
  std::vector<int32_t>& calls_;
  int32_t refused_;
};

class GlobalObjectsTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    DeskTop = TDeskTop();
    RunLogPath = InHome("run.log");
    AutomationStart = false;
    SilentSwitch = false;
    kadro::platform::toolbars::KBarsReset();
    SetMessageBoxResponder([this](const TMessageBoxInfo& box) {
      boxes.push_back(box.caption + ": " + box.text);
      return IDOK;
    });
  }
  void TearDown() override {
    DestructGlobals();
    // Puts our own engine back after a test replaced it.
    kadro::platform::RegisterAutoServer(TISessionProxy::ProgId,
                                        [] { return std::make_shared<kadro::platform::DbSessionServer>(); });
    SetMessageBoxResponder(nullptr);
    SetDefaultObjectsFolder("");
    DeskTop = TDeskTop();
    AutomationStart = false;
    SilentSwitch = false;
    RunLogPath.clear();
    HelpFilePath.clear();
    KadroTest::TearDown();
  }

  // The run log's lines without their time stamps and line ends.
  std::vector<std::string> LogLines() const { return kadro::test::RunLogLines(RunLogPath); }

  static int IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == line) return static_cast<int>(i);
    return -1;
  }

  // Points the preferences at a system folder of the test's own.
  void UseSystemFolder(const std::string& folder) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, std::string(ProductRegistryKey) + "\\DESKTOP", KEY_WRITE, &key),
              ERROR_SUCCESS);
    kadro::platform::RegSetString(key, "System directory", folder);
    RegCloseKey(key);
  }

  std::vector<std::string> boxes;
};

// A fresh user: the system folder starts with copies of the shipped data files, every service
// is built in its order, and the global format list holds the file's formats, then the engine's.
TEST_F(GlobalObjectsTest, FreshStartBuildsEveryServiceInOrderAndExitReleasesThem) {
  ConstructGlobals();
  const std::string system = kadro::platform::SystemDataDir();
  EXPECT_EQ(DeskTop.SystemDir, system);
  for (const char* name : {"FORMATS.DEF", "PICTURES.DEF", "EURO.DEF", "APPI.DEF", "codepages.ini", "DEFVER.DV"})
    EXPECT_TRUE(kadro::platform::FileExists(kadro::platform::JoinPath(system, name))) << name;
  EXPECT_EQ(DefaultObjectsFolder(), system);

  ASSERT_NE(GlobalAlgo(), nullptr);
  ASSERT_NE(GlobalBarServer(), nullptr);
  EXPECT_EQ(GlobalBarServer()->ProductCode, 6);
  const int engineFormats = GlobalBarServer()->EnumFormats(nullptr, 0);
  ASSERT_GT(engineFormats, 0);
  const std::string shipped = kadro::test::BuildDir() + "/share/kadro";
  ClearFormatList();
  const int fileFormats = LoadGlobalFormats(shipped);
  ClearFormatList();
  ConstructGlobals();  // once more, as after a restart: nothing is counted twice
  EXPECT_EQ(static_cast<int>(FormatList().size()), fileFormats + engineFormats);
  EXPECT_NE(FindFormatByID(FormatList(), 2006), nullptr);
  // The shipped GS1 application identifiers, in the system folder like the other data files.
  const TAppID* gtin = FindAppIDByCode("01");
  ASSERT_NE(gtin, nullptr);
  EXPECT_EQ(gtin->MaxLen, 14);

  EXPECT_TRUE(ToolbarLibraryReady);
  const auto& bars = kadro::platform::toolbars::KBarsState();
  EXPECT_EQ(bars.productCode, 6);
  EXPECT_EQ(bars.flags, 8);
  EXPECT_EQ(bars.productKey, ProductRegistryKey);
  EXPECT_EQ(bars.productTitle, "kadro");
  EXPECT_EQ(bars.productId, 2);

  // Our database engine is bound and set up.
  ASSERT_NE(SessionProxy, nullptr);
  EXPECT_TRUE(SessionProxy->IsBound());
  const auto lines = LogLines();
  const std::vector<std::string> order = {
      "....ConstructGlobals BEGIN", ".Formats.def OK", ".Save OK", "....HelpFileName Set", ".....Algo set",
      ".....Creating TBarServerBase", ".....Created TBarServerBase",
      ".....BarSserverBase Formats: " + std::to_string(engineFormats), ".....InitAppIDList DONE",
      "....ARDS5 session intialized"};
  int previous = -1;
  for (const std::string& line : order) {
    const int at = IndexOf(lines, line);
    EXPECT_GT(at, previous) << line;
    previous = at;
  }

  DestructGlobals();
  EXPECT_EQ(GlobalAlgo(), nullptr);
  EXPECT_EQ(GlobalBarServer(), nullptr);
  EXPECT_TRUE(FormatList().empty());
  EXPECT_TRUE(AppIDList().Empty());
  EXPECT_FALSE(ToolbarLibraryReady);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(GlobalObjectsTest, AutomationAndSilentStartsLeaveTheToolbarLibraryAlone) {
  for (const bool automation : {true, false}) {
    AutomationStart = automation;
    SilentSwitch = !automation;
    kadro::platform::toolbars::KBarsReset();
    ConstructGlobals();
    EXPECT_FALSE(ToolbarLibraryReady);
    EXPECT_FALSE(kadro::platform::toolbars::KBarsState().initialised);
    EXPECT_EQ(SetToolbarProductId(2), 0);
    DestructGlobals();
  }
}

// A system folder set by the administrator is taken as it is: nothing is copied into it, and
// what it lacks ends the start with the message the user has to act on.
TEST_F(GlobalObjectsTest, SetSystemFolderWithMissingFilesEndsTheStart) {
  const std::string folder = InHome("shared-system");
  fs::create_directories(folder);
  UseSystemFolder(folder);
  try {
    ConstructGlobals();
    FAIL() << "a system folder without formats must end the start";
  } catch (const TXOwl&) {
    FAIL() << "the formats failure is the load's own break";
  } catch (const xmsg& e) {
    EXPECT_EQ(e.why(), "break");
  }
  EXPECT_FALSE(kadro::platform::FileExists(folder + "/PICTURES.DEF"));
  EXPECT_NE(ReadFile(RunLogPath).find(FormatsFileErrorText(folder)), std::string::npos);

  WriteFile(folder + "/FORMATS.DEF", "[FORMAT0]\nID=0\nName=All characters\nCodes=1..255\n");
  try {
    ConstructGlobals();
    FAIL() << "a system folder without pictures.def must end the start";
  } catch (const TXOwl& e) {
    EXPECT_EQ(e.why(), "Vital system files can not be found (" + folder +
                           "). Please reinstall the application or check your network configuration!");
  }
  EXPECT_EQ(GlobalBarServer(), nullptr);

  // Damaged data files cost their contents, never the start.
  WriteFile(folder + "/pictures.def", std::string("\x00\xff[Default pictures\nNumber of pictures=-7\n", 40));
  WriteFile(folder + "/EURO.DEF", "[GENERAL]\nnCurrencies=99999999\n");
  WriteFile(folder + "/DEFVER.DV", "\x01");
  WriteFile(folder + "/DT.DOB", std::string(3, '\xee'));
  ConstructGlobals();
  EXPECT_NE(GlobalBarServer(), nullptr);
  EXPECT_EQ(FormatList().front()->Name.Narrow(), "All characters");
  // A short version file is damage, not an old layout: the text defaults stay.
  EXPECT_EQ(ReadFile(folder + "/DT.DOB"), std::string(3, '\xee'));
}

// The user's changes to a data file of the system folder survive the next start.
TEST_F(GlobalObjectsTest, SeedingNeverReplacesTheUsersFiles) {
  const std::string shipped = InHome("shipped");
  const std::string system = InHome("mine");
  WriteFile(shipped + "/PICTURES.DEF", "shipped pictures");
  WriteFile(shipped + "/EURO.DEF", "shipped currencies");
  fs::create_directories(shipped + "/lang");
  WriteFile(system + "/pictures.def", "my pictures");
  EXPECT_EQ(SeedDataFolder(system, shipped), 1);
  EXPECT_EQ(ReadFile(system + "/pictures.def"), "my pictures");
  EXPECT_FALSE(kadro::platform::FileExists(system + "/PICTURES.DEF"));
  EXPECT_EQ(ReadFile(system + "/EURO.DEF"), "shipped currencies");
  EXPECT_FALSE(kadro::platform::DirExists(system + "/lang"));
  EXPECT_EQ(SeedDataFolder(system, shipped), 0);
  EXPECT_EQ(SeedDataFolder(shipped, shipped), 0);
}

// Without the engine the start goes on without databases: the bind error is in the run log.
TEST_F(GlobalObjectsTest, ADatabaseEngineThatCannotBeBoundOnlyLeavesARunLogLine) {
  // The outside servers register themselves on the first bind; do it now so that the engine
  // stays unregistered.
  kadro::platform::RegisterOutsideServers();
  kadro::platform::UnregisterAutoServer(TISessionProxy::ProgId);
  RunLogPath = InHome("run.log");
  EXPECT_NO_THROW(ConstructGlobals());
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(SessionProxy, nullptr);
  const std::string log = ReadFile(RunLogPath);
  const size_t bindError = log.find(".....Bind error for ARDS5.DBSession: ");
  ASSERT_NE(bindError, std::string::npos) << log;
  EXPECT_NE(log.find("....ARDS5 session intialized\r\n", bindError), std::string::npos);
  DestructGlobals();
  kadro::platform::RegisterAutoServer(TISessionProxy::ProgId,
                                      [] { return std::make_shared<kadro::platform::DbSessionServer>(); });
}

TEST_F(GlobalObjectsTest, DatabaseEngineThatFailsItsSetUpIsFatal) {
  std::vector<int32_t> calls;
  int32_t refused = 207;
  kadro::platform::RegisterAutoServer(TISessionProxy::ProgId, [&] {
    return std::make_shared<FakeSession>(calls, refused);
  });
  EXPECT_THROW(ConstructGlobals(), TXOwl);
  EXPECT_EQ(calls, (std::vector<int32_t>{1, 206, 207}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Fatal Error: Application component (ARDS5) is not installed properly. Please reinstall application!");
  DestructGlobals();
  EXPECT_EQ(SessionProxy, nullptr);

  // A working engine is set up once and kept.
  calls.clear();
  refused = -1;
  ConstructGlobals();
  ASSERT_NE(SessionProxy, nullptr);
  EXPECT_TRUE(SessionProxy->IsBound());
  EXPECT_EQ(calls, (std::vector<int32_t>{1, 206, 207}));
  ConstructGlobals();
  EXPECT_EQ(calls.size(), 3u);
}

}  // namespace

namespace {

// The formats 0 to 7 are named in the user's language at start-up; others keep their own names.
TEST_F(GlobalObjectsTest, BuiltInFormatsAreNamedFromTheLanguageModule) {
  static const TResourceModule english("ENG");
  ResModule = &english;
  ClearFormatList();
  ASSERT_GT(LoadGlobalFormats(kadro::platform::ProgramDataDir()), 8);
  FindFormatByID(FormatList(), 0)->Name = TKadroContents("renamed");
  const std::string eighth = FindFormatByID(FormatList(), 8)->Name.Narrow();
  NameBuiltInFormats();
  const char* const expected[] = {"All characters", "Numeric", "Alphanumeric", "Upper-case letters", "Hexadecimal",
                                  "Upper-case letters and digits", "Date", "Time"};
  for (int id = 0; id <= 7; ++id) EXPECT_EQ(FindFormatByID(FormatList(), id)->Name.Narrow(), expected[id]) << id;
  EXPECT_EQ(FindFormatByID(FormatList(), 8)->Name.Narrow(), eighth);
  ClearFormatList();
  ResModule = nullptr;
}

}  // namespace
