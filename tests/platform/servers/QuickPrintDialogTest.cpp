// The quick-print dialog: what it offers for the settings it is handed and the reply it gives.
#include "platform/core/TextConv.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TControl.h"
#include "platform/servers/QuickPrintDialogServer.h"
#include "tests/support/KadroFixture.h"

namespace {
using namespace kadro::platform;

constexpr int kQuantityEdit = 110, kProdKindCheck = 123;

class QuickPrintDialogTest : public kadro::test::KadroTest {
 protected:
  void TearDown() override {
    SetDialogResponder(nullptr);
    QuickPrintDialogServer::SetUnattended(nullptr);
    KadroTest::TearDown();
  }
  // The dialog as the print command opens it (dispatch 2), and its reply (201).
  static int Show(QuickPrintDialogServer& server, const std::string& settings, int32_t startMode = 1) {
    std::vector<TAutoVal> args{TAutoVal(int32_t{0}), TAutoVal(Utf8ToUtf16(settings)), TAutoVal(), TAutoVal(),
                               TAutoVal(startMode)};
    bool ok = false;
    const TAutoVal code = server.Invoke(2, TDispatchKind::Method, args, ok);
    return ok ? static_cast<int>(code.AsLong()) : -1;
  }
  static QuickPrintSettings Reply(QuickPrintDialogServer& server) {
    std::u16string text;
    std::vector<TAutoVal> args{TAutoVal(&text)};
    bool ok = false;
    server.Invoke(201, TDispatchKind::Method, args, ok);
    return QuickPrintSettings(Utf16ToUtf8(text));
  }
  TApplication app{"quick print"};
};

// Return presses the button of the mode the dialog opens in: Print simulation must not print.
TEST_F(QuickPrintDialogTest, TheDefaultButtonFollowsTheStartMode) {
  constexpr int kSimulate = 101, kStore = 102;
  for (const auto& [mode, expected] : {std::pair{0, int(IDOK)}, std::pair{1, int(IDOK)}, std::pair{2, kSimulate},
                                       std::pair{3, kStore}}) {
    std::vector<int> defaults;
    SetDialogResponder([&](TWindow& dialog) {
      for (int id : {int(IDOK), kSimulate, kStore, int(IDCANCEL)})
        if (auto* b = dynamic_cast<TButton*>(dialog.ChildWithId(id)); b != nullptr && b->IsDefault()) defaults.push_back(id);
      return IDCANCEL;
    });
    QuickPrintDialogServer server;
    EXPECT_EQ(Show(server, "Quantity=1", mode), 0) << mode;
    EXPECT_EQ(defaults, std::vector<int>{expected}) << "start mode " << mode;
  }
}

// A label that walks its table, or whose quantity a variable gives, chooses between that and the
// quantity typed: the check is ticked as the label offers it, greys the quantity while ticked,
// and the reply carries the production kind the user left.
TEST_F(QuickPrintDialogTest, TheProductionKindIsOfferedWhereTheLabelHasOneAndTheReplyCarriesTheChoice) {
  struct Case {
    const char* settings;
    bool offered, ticked;
    const char* caption;  // a word of the check's text
    bool click;
    const char* prodKind;  // in the reply
  };
  const Case cases[] = {
      {"ProdKind=0,Quantity=4,SetupFlags=0", false, false, "", false, "0"},
      {"ProdKind=1,Quantity=4,SetupFlags=1", true, true, "record", false, "1"},
      {"ProdKind=1,Quantity=4,SetupFlags=1", true, true, "record", true, "0"},
      {"ProdKind=0,Quantity=4,SetupFlags=1", true, false, "record", true, "1"},
      {"ProdKind=2,Quantity=4,SetupFlags=8", true, true, "variable", false, "2"},
      {"ProdKind=2,Quantity=4,SetupFlags=8", true, true, "variable", true, "0"},
      {"ProdKind=0,Quantity=4,SetupFlags=8", true, false, "variable", true, "2"},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.settings) + (c.click ? ", clicked" : "");
    bool offered = false, ticked = false, greyed = false, greyedAfter = false;
    std::string caption;
    SetDialogResponder([&](TWindow& dialog) {
      auto* box = dynamic_cast<TCheckBox*>(dialog.ChildWithId(kProdKindCheck));
      TWindow* quantity = dialog.ChildWithId(kQuantityEdit);
      offered = box != nullptr;
      ticked = box != nullptr && box->GetCheck() == BF_CHECKED;
      greyed = !quantity->IsWindowEnabled();
      if (box != nullptr) {
        caption = box->GetCaption();
        if (c.click) box->Click();
      }
      greyedAfter = !quantity->IsWindowEnabled();
      return IDOK;
    });
    QuickPrintDialogServer server;
    EXPECT_EQ(Show(server, c.settings), 1) << what;
    EXPECT_EQ(offered, c.offered) << what;
    EXPECT_EQ(ticked, c.ticked) << what;
    EXPECT_EQ(greyed, c.ticked) << what << ": the quantity typed counts only without the check";
    EXPECT_EQ(greyedAfter, c.ticked != c.click) << what;
    EXPECT_NE(caption.find(c.caption), std::string::npos) << what << ": " << caption;
    const QuickPrintSettings reply = Reply(server);
    EXPECT_EQ(reply.Get("ProdKind", "?"), c.prodKind) << what;
    EXPECT_EQ(reply.Get("Quantity", "?"), "4") << what;
  }
}

// Nobody to ask: the dialog answers Print with the settings as they came, and shows nothing.
TEST_F(QuickPrintDialogTest, AnUnattendedDialogAnswersFromItsRequest) {
  int shown = 0;
  SetDialogResponder([&](TWindow&) { return ++shown, IDCANCEL; });
  QuickPrintDialogServer::SetUnattended([] { return true; });
  QuickPrintDialogServer server;
  EXPECT_EQ(Show(server, "ProdKind=1,Quantity=3,SetupFlags=1"), 1);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(Reply(server).Get("ProdKind", "?"), "1");
}

}  // namespace
