// The quick-print dialog: what it offers for the settings it is handed and the reply it gives.
#include "platform/core/TextConv.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TControl.h"
#include "platform/framework/TDialog.h"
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

// The label's document as the print command hands it: its printer and whether that keeps labels.
class FakeDocument : public TAutoDispatch {
 public:
  FakeDocument(std::string printer, bool keeps) : printer_(std::move(printer)), keeps_(keeps) {}
  TAutoVal Invoke(int32_t id, TDispatchKind, std::vector<TAutoVal>&, bool& ok) override {
    ok = id == 2 || id == 3;
    if (id == 2) return TAutoVal(Utf8ToUtf16(printer_));
    return TAutoVal(int32_t{keeps_ ? 1 : 0});
  }

 private:
  std::string printer_;
  bool keeps_;
};

// The dialog names the printer the labels go to, and offers storing in it only when it keeps
// labels.
TEST_F(QuickPrintDialogTest, TheDialogNamesItsPrinterAndOffersStoringOnlyWhereThePrinterKeepsLabels) {
  constexpr int kStore = 102;
  for (bool keeps : {false, true}) {
    std::string caption;
    bool store = false;
    SetDialogResponder([&](TWindow& dialog) {
      caption = dialog.GetCaption();
      store = dialog.ChildWithId(kStore) != nullptr;
      return IDCANCEL;
    });
    QuickPrintDialogServer server;
    std::vector<TAutoVal> args{TAutoVal(int32_t{0}), TAutoVal(Utf8ToUtf16("Quantity=1")),
                               TAutoVal(std::shared_ptr<TAutoDispatch>(std::make_shared<FakeDocument>("Office PDF", keeps))),
                               TAutoVal(), TAutoVal(int32_t{1})};
    bool ok = false;
    server.Invoke(2, TDispatchKind::Method, args, ok);
    ASSERT_TRUE(ok);
    EXPECT_NE(caption.find("Office PDF"), std::string::npos) << caption;
    EXPECT_EQ(store, keeps);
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

// The prompt list the print command hands the dialog: names and values by index, and the
// values the dialog hands back, each taken (0).
class FakePrompts : public TAutoDispatch {
 public:
  explicit FakePrompts(std::vector<std::pair<std::string, std::string>> items) : items(std::move(items)) {}
  TAutoVal Invoke(int32_t id, TDispatchKind, std::vector<TAutoVal>& args, bool& ok) override {
    ok = true;
    const auto at = [&] { return static_cast<size_t>(args.at(0).AsLong()); };
    switch (id) {
      case 1: return TAutoVal(static_cast<int32_t>(items.size()));
      case 2: return TAutoVal(Utf8ToUtf16(items.at(at()).first));
      case 3: return TAutoVal(Utf8ToUtf16(items.at(at()).second));
      case 4: items.at(at()).second = Utf16ToUtf8(args.at(1).AsText()); return TAutoVal(int32_t{0});  // taken
      default: ok = false; return {};
    }
  }
  std::vector<std::pair<std::string, std::string>> items;
};

// The dialog is its template: a row for each prompted value inside the group, one under the
// other and above the buttons; without prompts and without a production kind the group and the
// box go, and the buttons move up.
TEST_F(QuickPrintDialogTest, TheTemplateGetsARowForEachPromptedValueAndLeavesOutWhatTheLabelLacks) {
  constexpr int kGroup = 130, kFirstPrompt = 200;
  struct Seen {
    bool fromTemplate = false;
    std::vector<int> promptTops;
    std::vector<std::string> labels;
    int groupTop = -1, groupBottom = -1, buttonsTop = -1, boxes = 0, height = 0;
  };
  const auto look = [](TWindow& w, Seen& seen) {
    auto& dialog = dynamic_cast<TDialog&>(w);
    seen.fromTemplate = dialog.HasTemplate();
    seen.height = dialog.Attr.H;
    for (const auto& place : dialog.TemplatePlaces()) {
      const TWindow& c = *place.control;
      if (c.GetId() >= kFirstPrompt && c.GetId() < kFirstPrompt + 50) seen.promptTops.push_back(c.Attr.Y);
      if (place.kind == "LTEXT" && c.Attr.Y > dialog.ChildWithId(122)->Attr.Y) seen.labels.push_back(c.GetCaption());
      if (c.GetId() == kGroup) seen.groupTop = c.Attr.Y, seen.groupBottom = c.Attr.Y + c.Attr.H;
      if (c.GetId() == IDOK) seen.buttonsTop = c.Attr.Y;
      if (place.kind == "CHECKBOX") ++seen.boxes;
    }
  };
  Seen with, without;
  SetDialogResponder([&](TWindow& w) {
    look(w, with);
    if (auto* shelf = dynamic_cast<TEdit*>(w.ChildWithId(kFirstPrompt + 2))) shelf->SetText("A3");
    return IDOK;
  });
  QuickPrintDialogServer server;
  auto prompts = std::make_shared<FakePrompts>(
      std::vector<std::pair<std::string, std::string>>{{"Batch", "B-17"}, {"Weight", "250 g"}, {"Shelf", ""}});
  std::vector<TAutoVal> args{TAutoVal(int32_t{0}), TAutoVal(u"Quantity=2,SetupFlags=1"), TAutoVal(),
                             TAutoVal(std::shared_ptr<TAutoDispatch>(prompts)), TAutoVal(int32_t{1})};
  bool ok = false;
  EXPECT_EQ(server.Invoke(2, TDispatchKind::Method, args, ok).AsLong(), 1);
  ASSERT_TRUE(with.fromTemplate);
  ASSERT_EQ(with.promptTops.size(), 3u);
  EXPECT_LT(with.promptTops[0], with.promptTops[1]);
  EXPECT_LT(with.promptTops[1], with.promptTops[2]);
  EXPECT_GT(with.promptTops[0], with.groupTop);
  EXPECT_LT(with.promptTops[2], with.groupBottom);
  EXPECT_GE(with.buttonsTop, with.groupBottom);
  EXPECT_EQ(with.labels, (std::vector<std::string>{"Batch:", "Weight:", "Shelf:"}));
  EXPECT_EQ(with.boxes, 4);  // the production kind and the three options
  // The values come back as they were, or as edited.
  EXPECT_EQ(prompts->items[1].second, "250 g");
  EXPECT_EQ(prompts->items[2].second, "A3");

  SetDialogResponder([&](TWindow& w) { return look(w, without), IDCANCEL; });
  EXPECT_EQ(Show(server, "Quantity=2"), 0);
  ASSERT_TRUE(without.fromTemplate);
  EXPECT_TRUE(without.promptTops.empty());
  EXPECT_EQ(without.groupTop, -1);
  EXPECT_EQ(without.boxes, 3);
  EXPECT_LT(without.buttonsTop, with.buttonsTop);
  EXPECT_LT(without.height, with.height);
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
