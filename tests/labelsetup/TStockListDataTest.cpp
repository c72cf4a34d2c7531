/*
 * Checks that quoted list replies split into their items, that an item's text adds its type on
 * request, and that replies from a stock manager server split back into the names on disk. The
 * server test builds a temporary stock folder and registers a server for it under the proxy's
 * ProgId. StockManagerProxy is shared between tests, so the fixture resets it both before and
 * after use.
 */
#include "labelsetup/TStockListData.h"

#include "platform/ole/AutoServerRegistry.h"
#include "platform/servers/StockManagerServer.h"
#include "services/TIStockManagerProxy.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Items = std::vector<std::string>;
using kadro::platform::RegisterAutoServer;
using kadro::platform::UnregisterAutoServer;

TEST(StockListData, SplitsListReplies) {
  struct Case {
    std::string reply;
    Items items;
  };
  // A doubled quote inside an item stands for one, and a carriage return separates items as a
  // comma does.
  const Case cases[] = {
      {R"("A","B""C","")", {"A", "B\"C"}},
      {R"("A","B",)", {"A", "B"}},
      {R"("Roll, 2 up","x")", {"Roll, 2 up", "x"}},
      {"\"A\"\r\"B\",", {"A", "B"}},
      {"", {}},
      {R"("","A")", {}},  // the list ends at its first empty item
  };
  for (const Case& c : cases) EXPECT_EQ(TStockListData::SplitList(c.reply), c.items) << c.reply;
}

TEST(StockListData, ItemTextNamesTheTypeOnlyInTheAllTypesView) {
  const TStockListData roll{"Thermal", "Roll 1"};
  EXPECT_EQ(roll.ItemText(true), "Roll 1 (Thermal)");
  EXPECT_EQ(roll.ItemText(false), "Roll 1");
  const TStockListData none{"", "(none)"};
  EXPECT_EQ(none.ItemText(true), "(none)");
}

class StockServerListTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    folder_ = (std::filesystem::path(::testing::TempDir()) / "kadro-stock-lists").string();
    std::filesystem::remove_all(folder_);
    for (const char* type : {"Thermal", "Sheet \"A4\""}) {
      std::filesystem::create_directories(std::filesystem::path(folder_) / type);
      std::ofstream(std::filesystem::path(folder_) / type / "Roll \"1\".stock") << "WEBX=1\r\n";
    }
    std::ofstream(std::filesystem::path(folder_) / "Thermal" / "Roll 2.stock") << "WEBX=2\r\n";
    // A client bound by an earlier test talks to another server.
    StockManagerProxy.reset();
    // The callback reads folder_ through the captured fixture when it runs, so it must be
    // unregistered before the fixture is destroyed.
    RegisterAutoServer(TIStockManagerProxy::ProgId, [this] {
      return std::make_shared<kadro::platform::StockManagerServer>(Items{folder_});
    });
  }
  void TearDown() override {
    // The client is dropped before its registration, and the folder is deleted after both.
    StockManagerProxy.reset();
    UnregisterAutoServer(TIStockManagerProxy::ProgId);
    std::filesystem::remove_all(folder_);
    KadroTest::TearDown();
  }
  std::string folder_;
};

TEST_F(StockServerListTest, ServerRepliesReadBackAsTheStockNames) {
  ASSERT_EQ(InitStockManager(), 0);
  std::string reply;
  ASSERT_EQ(StockManagerProxy->GetStockTypes(reply), 0);
  // Thermal was created first but is listed second, so the reply does not follow the order of
  // creation.
  EXPECT_EQ(reply, R"("Sheet ""A4""","Thermal",)");
  EXPECT_EQ(TStockListData::SplitList(reply), (Items{"Sheet \"A4\"", "Thermal"}));
  ASSERT_EQ(StockManagerProxy->GetStockNames("Thermal", reply), 0);
  EXPECT_EQ(TStockListData::SplitList(reply), (Items{"Roll \"1\"", "Roll 2"}));
}

}  // namespace
