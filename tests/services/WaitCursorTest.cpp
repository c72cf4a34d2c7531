/*
 * Exercises several small services in one test: the wait cursor, the product version, the binding
 * to the stock-management server and the effective rights on a file. Cursor, server registration
 * and StockManagerProxy are shared by the process, so the order of steps matters and the test sets
 * them again as it goes.
 */
#include "services/WaitCursor.h"
#include "platform/framework/TCursor.h"
#include "services/ProjectRCVersion.h"
#include "services/TIStockManagerProxy.h"
#include "services/TNTSecurity.h"
#include "platform/ole/AutoServerRegistry.h"
#include "platform/servers/StockManagerServer.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

namespace {

class WaitCursorTest : public kadro::test::KadroTest {};

TEST_F(WaitCursorTest, WaitCursorVersionAndStockManagerWithoutAServer) {
  // The window layer's cursor turns to the wait shape and back to the one shown before.
  TCursor::Set(TCursor(IDC_HAND));
  BeginWaitCursor();
  EXPECT_EQ(CurrentCursor(), TCursorShape::Wait);
  EXPECT_EQ(TCursor::Current().StandardId(), IDC_WAIT);
  EndWaitCursor();
  EXPECT_EQ(CurrentCursor(), TCursorShape::Arrow);
  EXPECT_EQ(TCursor::Current().StandardId(), IDC_HAND);
  // The cursor is shared, so the hand must not stay for later tests.
  TCursor::Set(TCursor(IDC_ARROW));
  ProjectRCVersion v;
  const char* version = nullptr;
  ASSERT_TRUE(v.GetProductVersion(version));
  EXPECT_EQ(std::string(version).substr(0, 4), "2.0.");
  long build = -1;
  EXPECT_TRUE(v.GetBuildNumber(build));
  EXPECT_GE(build, 0);
  // Our own stock-management server answers; without one the binding fails.
  auto ours = [] { return std::make_shared<kadro::platform::StockManagerServer>(); };
  StockManagerProxy.reset();
  kadro::platform::RegisterAutoServer(TIStockManagerProxy::ProgId, ours);
  EXPECT_EQ(InitStockManager(), 0);
  // The proxy bound above is dropped first; otherwise the failure expected below could be hidden
  // by the earlier success.
  StockManagerProxy.reset();
  kadro::platform::UnregisterAutoServer(TIStockManagerProxy::ProgId);
  EXPECT_EQ(InitStockManager(), -666);
  // Leaves the server registered again after the failure case.
  kadro::platform::RegisterAutoServer(TIStockManagerProxy::ProgId, ours);
  TNTSecurity security;
  DWORD rights = 0;
  const std::string file = WriteFile(InHome("rights.txt"), "x");
  ASSERT_TRUE(security.GetEffectiveRights(file, rights));
  EXPECT_TRUE(rights & TNTSecurity::ReadRight);
  // A missing file makes the query itself fail, rather than succeed with no rights.
  EXPECT_FALSE(security.GetEffectiveRights(InHome("none"), rights));
}

}  // namespace
