// The help book: every command of the menu bar has its page, and a help call reaches the
// desktop's browser with one file URI (the page and its anchor), whatever the folder is called.
#include "app/HelpBook.h"

#include "platform/core/Folders.h"
#include "platform/servers/ErrorHandlerServer.h"
#include "services/ErrorReport.h"
#include "services/Help.h"
#include "services/MessageIds.h"
#include "services/StringResources.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

class HelpBookTest : public kadro::test::KadroTest {
 protected:
  void TearDown() override {
    THelpBook::SetOpener(nullptr);
    HtmlHelpDll.reset();
    KadroTest::TearDown();
  }
  static std::string Shipped() { return kadro::test::BuildDir() + "/share/kadro"; }
};

std::string FileOfUri(const std::string& uri) {
  std::string path = uri.substr(std::string("file://").size());
  return path.substr(0, path.find('#'));
}

TEST_F(HelpBookTest, EveryCommandOfTheMenuBarHasAPageThatExists) {
  const THelpBook book(Shipped(), "ENG");
  const TResourceModule english("ENG");
  const auto* menu = english.LoadMenu(100);
  ASSERT_NE(menu, nullptr);
  std::function<void(const std::vector<kadro::platform::MenuResourceItem>&)> walk =
      [&](const std::vector<kadro::platform::MenuResourceItem>& items) {
        for (const auto& item : items) {
          walk(item.items);
          // The place-holders of the recent files and the window list are no commands.
          if (item.kind != kadro::platform::MenuResourceItem::Item || item.id == 32100 || item.id == 32200) continue;
          const std::string uri = book.TopicUri(item.id);
          ASSERT_FALSE(uri.empty()) << item.text << " (" << item.id << ") has no help topic";
          EXPECT_TRUE(std::filesystem::exists(FileOfUri(uri))) << uri;
          EXPECT_NE(uri.find("#c" + std::to_string(item.id)), std::string::npos) << uri;
        }
      };
  walk(menu->items);
  EXPECT_TRUE(std::filesystem::exists(FileOfUri(book.ContentsUri())));
}

TEST_F(HelpBookTest, AHelpCallOpensTheTopicOrTheContentsThroughTheOpener) {
  // A book in a folder whose name has blanks and a quote: the URI escapes them and stays one
  // argument.
  const std::string data = InHome("my \"help\" data");
  std::filesystem::create_directories(data + "/help/ENG");
  WriteFile(data + "/help/ENG/index.html", "<html></html>");
  WriteFile(data + "/help/ENG/commands.html", "<html></html>");
  WriteFile(data + "/help/ENG/topics.txt", "# comment\n24333 commands.html#c24333\n");
  auto book = std::make_shared<THelpBook>(data, "DEU");  // no German book: the English one
  std::vector<std::string> opened;
  THelpBook::SetOpener([&](const std::string& uri) {
    opened.push_back(uri);
    return true;
  });
  HtmlHelpDll = std::make_unique<THtmlHelpDll>(
      [book](HWND, const std::string&, UINT command, uintptr_t topic) { return book->Show(command, topic); });
  EXPECT_TRUE(ShowHelp(0, HELP_CONTEXT, 24333));
  EXPECT_TRUE(ShowHelp(0, HELP_CONTEXT, 4711));  // missing: the contents instead
  EXPECT_TRUE(ShowHelp(0, HELP_FINDER, 0));
  EXPECT_TRUE(ShowHelp(0, HELP_QUIT, 0));  // nothing to close: no browser
  ASSERT_EQ(opened.size(), 3u);
  const std::string escaped = "my%20%22help%22%20data/help/ENG/";
  EXPECT_NE(opened[0].find(escaped + "commands.html#c24333"), std::string::npos) << opened[0];
  EXPECT_EQ(opened[0].rfind("file:///", 0), 0u);
  EXPECT_NE(opened[1].find(escaped + "index.html"), std::string::npos) << opened[1];
  EXPECT_EQ(opened[2], opened[1]);
}

// Where no program can open the book, the help keys still answer: the desktop's opener is
// looked for under several names, and with none of them a message names the page's file.
class HelpWithoutOpenerTest : public HelpBookTest {
 protected:
  void SetUp() override {
    HelpBookTest::SetUp();
    bin_ = ProgramsOnlyFromHome();  // no xdg-open, nor anything else
    kadro::platform::SetErrorDisplay([this](const kadro::platform::ShownError& e) {
      shown_.emplace_back(e.id, e.insert);
      return 1;
    });
    data_ = InHome("data");
    std::filesystem::create_directories(data_ + "/help/ENG");
    WriteFile(data_ + "/help/ENG/index.html", "<html></html>");
    WriteFile(data_ + "/help/ENG/commands.html", "<html></html>");
    WriteFile(data_ + "/help/ENG/topics.txt", "24333 commands.html#c24333\n");
    book_ = std::make_shared<THelpBook>(data_, "ENG");
    HtmlHelpDll = std::make_unique<THtmlHelpDll>(
        [book = book_](HWND, const std::string&, UINT command, uintptr_t topic) { return book->Show(command, topic); });
  }
  void TearDown() override {
    kadro::platform::SetErrorDisplay(nullptr);
    ReleaseErrorHandlerProxy();
    HelpBookTest::TearDown();
  }
  std::string bin_, data_;
  std::shared_ptr<THelpBook> book_;
  std::vector<std::pair<int, std::string>> shown_;
};

TEST_F(HelpWithoutOpenerTest, NoOpenerNamesThePagesFileInAMessage) {
  // The openers there are find nothing to open the page with.
  for (const char* name : {"xdg-open", "gio"}) {
    WriteProgram(bin_ + "/" + name, "#!/bin/sh\nexit 4\n");
  }
  EXPECT_TRUE(ShowHelp(0, HELP_FINDER, 0));
  EXPECT_TRUE(ShowHelp(0, HELP_CONTEXT, 24333));
  EXPECT_TRUE(ShowHelp(0, HELP_CONTEXT, 4711));  // no page of its own: the contents
  const std::string folder = data_ + "/help/ENG/";
  EXPECT_EQ(shown_, (std::vector<std::pair<int, std::string>>{{Msg::HelpNotOpened, folder + "index.html"},
                                                               {Msg::HelpNotOpened, folder + "commands.html"},
                                                               {Msg::HelpNotOpened, folder + "index.html"}}));
  // The message has its text.
  const TResourceModule english("ENG");
  std::string text;
  EXPECT_GT(LoadResString(&english, Msg::HelpNotOpened, text), 0);
}

TEST_F(HelpWithoutOpenerTest, AnotherOpenerOnThePathOpensThePage) {
  // An xdg-open that finds no browser fails at once; GLib's opener, as a bare window manager's
  // desktop may have it, then opens the page.
  WriteProgram(bin_ + "/xdg-open", "#!/bin/sh\nexit 3\n");
  WriteProgram(bin_ + "/gio", "#!/bin/sh\nprintf '%s' \"$*\" > \"$KADRO_HOME/started\"\n");
  EXPECT_TRUE(ShowHelp(0, HELP_CONTEXT, 24333));
  std::string started;
  for (int i = 0; i < 500 && started.empty(); ++i) {
    if (std::filesystem::exists(InHome("started"))) started = ReadFile(InHome("started"));
    if (started.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(started, "open file://" + data_ + "/help/ENG/commands.html#c24333");
  EXPECT_TRUE(shown_.empty());
}

}  // namespace

#include "app/kadroAboutDlg.h"

namespace {

// The about box's F1 has a page of its own in the shipped book.
TEST_F(HelpBookTest, TheAboutBoxHasAPageThatExists) {
  const THelpBook book(Shipped(), "ENG");
  const std::string uri = book.TopicUri(kadroAboutDlg::HelpTopic);
  ASSERT_FALSE(uri.empty());
  EXPECT_TRUE(std::filesystem::exists(FileOfUri(uri))) << uri;
  EXPECT_EQ(std::filesystem::path(FileOfUri(uri)).filename(), "about.html");
}

}  // namespace
