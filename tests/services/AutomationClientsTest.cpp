/*
 * Checks the client proxies that drive outside automation servers, by putting one recording server
 * behind the program ids they bind to. A proxy call reaches that server as a dispatch id, a kind
 * and typed arguments; the server writes these down as text, and the tests compare the text or
 * feed back queued answers. The fixture registers the fakes before each test and must take them
 * out afterwards, because the registry, the error display and the stock manager client live
 * outside the fixture. The later tests follow the lifetime of a binding: when it is held, when it
 * is dropped after a failure, and when the next use binds again.
 */
#include "platform/ole/AutoServerRegistry.h"
#include "platform/servers/ErrorHandlerServer.h"
#include "platform/servers/UtilitiesServer.h"
#include "services/ErrorReport.h"
#include "services/IStowly.h"
#include "services/TExtKadroError.h"
#include "services/TIApplicationProxy.h"
#include "services/TIQuickPrintDialogProxy.h"
#include "platform/servers/QuickPrintDialogServer.h"
#include "services/TIRFIDDialogProxy.h"
#include "services/TIRichEditorProxy.h"
#include "services/UnknownReference.h"
#include "services/TIStockManagerProxy.h"
#include "services/TIUtilitiesProxy.h"
#include "tests/support/KadroFixture.h"

#include <stdexcept>
#include <string>
#include <vector>

using namespace kadro::platform;

namespace {

// A server that records each call as "id kind(arg,arg,...)" with the argument's type, writes
// "out" through a text reference and answers the next queued result.
class RecordingServer : public TAutoDispatch {
 public:
  // The recorded text carries the argument's type as well as its value, so a proxy that sends a
  // 16-bit number where a 32-bit one is expected fails the comparison. For example, id 1 called
  // with two shorts becomes "1 m(short 6,short 9,...)".
  TAutoVal Invoke(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal>& args, bool& ok) override {
    std::string call = std::to_string(dispId) + (kind == TDispatchKind::Method ? " m(" : kind == TDispatchKind::PropertyGet ? " get(" : " put(");
    for (size_t i = 0; i < args.size(); ++i) {
      const TAutoVal& a = args[i];
      if (i) call += ",";
      if (a.Is<int32_t>()) call += "long " + std::to_string(a.Get<int32_t>());
      else if (a.Is<int16_t>()) call += "short " + std::to_string(a.Get<int16_t>());
      else if (a.Is<std::u16string>()) call += "text '" + Utf16ToUtf8(a.Get<std::u16string>()) + "'";
      else if (a.Is<std::u16string*>()) {
        // The incoming value is recorded before it is overwritten, so the list shows what the
        // proxy sent and the caller sees "out".
        call += "ref '" + Utf16ToUtf8(*a.Get<std::u16string*>()) + "'";
        *a.Get<std::u16string*>() = u"out";
      } else if (a.Is<std::shared_ptr<TAutoDispatch>>()) call += a.Get<std::shared_ptr<TAutoDispatch>>() ? "object" : "none";
      else call += "?";
    }
    calls.push_back(call + ")");
    ok = true;
    // This answer comes back without touching the queue, so reading property 3 uses up no queued
    // result.
    if (dispId == 3 && kind == TDispatchKind::PropertyGet) return TAutoVal(std::u16string(u"info"));
    // An empty queue answers 0, so a test needs to queue only the results it cares about.
    if (results.empty()) return TAutoVal(int32_t(0));
    const int32_t r = results.front();
    results.erase(results.begin());
    return TAutoVal(r);
  }
  std::vector<std::string> calls;
  std::vector<int32_t> results;
};

class AutomationClientsTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    // The factory captures the fixture and hands out the same server for every id, so calls from
    // different proxies land in one list in order. The count rises per binding, not per call.
    for (const char* id : kProgIds) RegisterAutoServer(id, [this] {
        ++binds_;
        return server_;
      });
    // Errors are collected here instead of being shown; ids and details are pushed together, so
    // equal indexes belong to the same error.
    SetErrorDisplay([this](const ShownError& e) {
      shown_.push_back(e.id);
      details_.push_back(e.details);
      return 1;
    });
  }
  void TearDown() override {
    // The held client is global and would otherwise carry this test's server into the next one,
    // where InitStockManager would find it and not bind.
    StockManagerProxy.reset();
    for (const char* id : kProgIds) UnregisterAutoServer(id);
    // The registration of our own servers happens once per process: put back the one faked here.
    RegisterAutoServer("KUtilities5.Utilities", [] { return std::make_shared<UtilitiesServer>(); });
    RegisterAutoServer("KUtilities5.QuickPrintDialog", [] { return std::make_shared<QuickPrintDialogServer>(); });
    // The display callback captures the fixture, so it must be gone before the fixture is
    // destroyed.
    SetErrorDisplay(nullptr);
    ReleaseErrorHandlerProxy();
    ExtKadroError().Clear();
    KadroTest::TearDown();
  }
  static constexpr const char* kProgIds[] = {"kRichEdit5.RichTextEditor", "KRFIDDialog5.RFIDDialog",
                                             "KStockManager5.StockManager", "FormBridge.Application",
                                             "KUtilities5.QuickPrintDialog", "KUtilities5.Utilities",
                                             "QBDownloader2.App"};
  std::shared_ptr<RecordingServer> server_ = std::make_shared<RecordingServer>();
  int binds_ = 0;
  std::vector<int32_t> shown_;
  std::vector<std::string> details_;
};

TEST_F(AutomationClientsTest, EachMemberGoesOutWithItsIdKindAndArgumentsInOrder) {
  std::string text = "in", reply;
  TIRichEditorProxy editor;
  ASSERT_TRUE(editor.Bind(TIRichEditorProxy::ProgId));
  editor.Initialize(6, 9, "h.chm");
  // Queued only after Initialize, which would otherwise take the 1 and leave EditText with the
  // default 0.
  server_->results = {1};
  EXPECT_TRUE(editor.EditText(77, text));
  EXPECT_EQ(text, "out");

  TIRFIDDialogProxy rfid;
  ASSERT_TRUE(rfid.Bind(TIRFIDDialogProxy::ProgId));
  rfid.ShowTagDialog(5, "x.txt", nullptr);
  rfid.ShowObjectDialog(5, "x.txt", nullptr);
  rfid.ShowDialogMode1(5, "x.txt", nullptr);
  rfid.ShowDialogMode3(5, "x.txt", nullptr);
  rfid.EncodeTagData(2, "data", reply);
  EXPECT_EQ(reply, "out");
  rfid.GetErrorCode();
  EXPECT_EQ(rfid.GetErrorText(), "out");

  TIStockManagerProxy stock;
  ASSERT_TRUE(stock.Bind(TIStockManagerProxy::ProgId));
  stock.OpenManager(12);
  // The variable still holds "out" from the tag call, yet the expected entry is "3 m(ref '')": the
  // proxy passes an empty text of its own, unlike EditText, which sends the caller's text in.
  stock.GetStockTypes(reply);
  stock.GetStockNames("T", reply);
  stock.CheckStockLevel("k1", "k2", 1);
  stock.ShowStockWarning(12, "k1", "k2");
  stock.GetErrorCode();
  EXPECT_EQ(stock.GetStockDefinition("k1", "k2"), "out");

  TIQuickPrintDialogProxy quick;
  ASSERT_TRUE(quick.Bind(TIQuickPrintDialogProxy::ProgId));
  quick.PutVarList1(nullptr);
  quick.ShowDialog(3, "s", nullptr, nullptr, 4);
  quick.Call203();
  EXPECT_EQ(quick.GetReplyText(), "out");

  TIUtilitiesProxy utilities;
  ASSERT_TRUE(utilities.Bind(TIUtilitiesProxy::ProgId));
  utilities.CreateShortcut("a.lnk", "/t", "", "/t", 1, "", 0);

  TIApplicationProxy converter;
  ASSERT_TRUE(converter.Bind("FormBridge.Application"));
  converter.Initialize(6, 9, u"");
  EXPECT_EQ(converter.GetInfoText(), u"info");

  // Adds no entry to the expected list, so the check gets by without calling a member of the
  // server.
  EXPECT_TRUE(IStowly::CanStart());

  // The editor's Initialize sends shorts and the converter's sends longs for the same 6 and 9.
  // Setting the variable list with a null goes out as a method call, "202 m(none)", not as a
  // property put.
  const std::vector<std::string> expected = {
      "1 m(short 6,short 9,text 'h.chm')",
      "2 m(long 77,text '',ref 'in')",
      "2 m(long 5,text 'x.txt',none)",
      "8 m(long 5,text 'x.txt',none)",
      "9 m(long 5,text 'x.txt',none)",
      "203 m(long 5,text 'x.txt',none)",
      "3 m(long 2,text 'data',ref '')",
      "4 get()",
      "202 m(ref '')",
      "2 m(long 12,none)",
      "3 m(ref '')",
      "4 m(text 'T',ref '')",
      "7 m(text 'k1',text 'k2',long 1)",
      "8 m(long 12,text 'k1',text 'k2')",
      "9 get()",
      "201 m(text 'k1',text 'k2',text '',text '',ref '')",
      "202 m(none)",
      "2 m(long 3,text 's',none,none,long 4)",
      "203 m()",
      "201 m(ref '')",
      "1 m(text 'a.lnk',text '/t',text '',text '/t',long 1,text '',long 0)",
      "1 m(long 6,long 9,text '')",
      "3 get()",
  };
  EXPECT_EQ(server_->calls, expected);
}

TEST_F(AutomationClientsTest, AFailedStockStartIsReportedAndTheNextUseBindsAgain) {
  server_->results = {5, 0, 32001};  // initialisation 5, the error text's call, error code 32001
  EXPECT_EQ(InitStockManager(), 5);
  ASSERT_NE(StockManagerProxy, nullptr);
  ReportStockManagerFailure(*StockManagerProxy);
  EXPECT_EQ(shown_, std::vector<int32_t>{32001});
  EXPECT_EQ(details_[0], "out");
  // Dropping the client is what makes the next InitStockManager bind; while one is held it is
  // reused.
  StockManagerProxy.reset();

  // An answer of 1 counts as success and comes out as 0, while the 5 above was passed through
  // unchanged.
  server_->results = {1};
  EXPECT_EQ(InitStockManager(), 0);
  EXPECT_EQ(binds_, 2);
  EXPECT_EQ(InitStockManager(), 0);  // held: no third binding
  EXPECT_EQ(binds_, 2);
}

// A bound client's server handed on keeps a reference of its own, which outlives the client.
TEST_F(AutomationClientsTest, TheServerHandedOnKeepsAReferenceOfItsOwn) {
  std::shared_ptr<TAutoDispatch> kept;
  {
    TIQuickPrintDialogProxy quick;
    EXPECT_EQ(GetUnknownAddRef(quick), nullptr);
    ASSERT_TRUE(quick.Bind(TIQuickPrintDialogProxy::ProgId));
    // Taken after the bind, so the proxy's own reference is already counted and the difference is
    // only the one handed on.
    const long before = server_.use_count();
    kept = GetUnknownAddRef(quick);
    EXPECT_EQ(kept, server_);
    EXPECT_EQ(server_.use_count(), before + 1);
    quick.Unbind();
  }
  EXPECT_EQ(kept, server_);
  EXPECT_EQ(GetUnknownAddRef(kept).get(), server_.get());
}

// A stock server whose initialisation fails (refused, or the server throws) is let go: the
// caller sees -666, no half-started client stays behind, and the next use binds afresh.
TEST_F(AutomationClientsTest, AStockServerThatFailsItsInitialisationIsLetGo) {
  class FailingServer : public TAutoDispatch {
   public:
    explicit FailingServer(bool refuse) : refuse_(refuse) {}
    // The two ways to fail: refusing clears ok and returns an empty value, the other throws out of
    // the call.
    TAutoVal Invoke(int32_t, TDispatchKind, std::vector<TAutoVal>&, bool& ok) override {
      if (!refuse_) throw std::runtime_error("the server stopped");
      ok = false;
      return {};
    }

   private:
    bool refuse_;
  };
  for (const bool refuse : {true, false}) {
    SCOPED_TRACE(refuse ? "refused" : "thrown");
    auto failing = std::make_shared<FailingServer>(refuse);
    RegisterAutoServer(TIStockManagerProxy::ProgId, [failing] { return failing; });
    EXPECT_EQ(InitStockManager(), -666);
    EXPECT_EQ(StockManagerProxy, nullptr);
    EXPECT_EQ(failing.use_count(), 2);  // ours and the registration's: the client let it go

    // Takes the place of the failing registration under the same id, so the next use reaches the
    // recording server.
    RegisterAutoServer(TIStockManagerProxy::ProgId, [this] { return server_; });
    server_->results = {1};
    EXPECT_EQ(InitStockManager(), 0);
    EXPECT_NE(StockManagerProxy, nullptr);
    // Without this the second round would find a held client, and InitStockManager would answer 0
    // without ever reaching the throwing server.
    StockManagerProxy.reset();
  }
}

TEST_F(AutomationClientsTest, WithoutTheServerTheBindFailsAndNothingIsHeld) {
  // TearDown unregisters these ids a second time, so removing an id that is not registered has to
  // be harmless.
  UnregisterAutoServer("KStockManager5.StockManager");
  UnregisterAutoServer("QBDownloader2.App");
  EXPECT_EQ(InitStockManager(), -666);
  EXPECT_EQ(StockManagerProxy, nullptr);
  EXPECT_FALSE(IStowly::CanStart());
}

}  // namespace
