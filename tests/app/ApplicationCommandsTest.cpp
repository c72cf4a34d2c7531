#include "app/kadroApp.h"
#include "services/FormatVersionText.h"
#include "services/TRegProfile.h"
#include "tests/support/KadroFixture.h"

namespace {

class ApplicationCommandsTest : public kadro::test::KadroTest {};

TEST_F(ApplicationCommandsTest, JobFilesAreKindedByTheirExtension) {
  struct Case {
    const char* name;
    int kind;
  } cases[] = {{"orders.XML", 2}, {"orders.csv", 3}, {"orders.Csv", 3}, {"orders.job", 0}, {"xml", 0},
               {"a.xml.job", 0}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(kadroApp::GetJobFileKind(c.name), c.kind) << c.name;
  // No plain job file is made from them: the runner then runs nothing.
  EXPECT_EQ(kadroApp::ConvertJobFile("orders.XML", 2), "");
}

TEST_F(ApplicationCommandsTest, VersionTextsAreCutIntoTheirPieces) {
  struct Case {
    const char* version;
    long build;
    int part;
    const char* text;
  } cases[] = {
      {"5.2.2", 17, 0, "5.2.2.17"},
      {"5 2 2 beta", 3, 0, "5.2.2.3 beta"},
      {"5 2 2 beta", 3, 1, "5"},
      {"5 2 2 beta", 3, 3, "2"},
      {"5 2 2 beta", 3, 4, "3"},
      {"5.2.2 release candidate", 9, 7, "5.2.2.9 release candidate"},
      // Pieces longer than their room are cut, not written past it.
      {"1234567890123.2.3", 1, 0, "123456789.2.3.1"},
      {"1.2.3", 1, 2, "2"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatVersionText(c.version, c.build, c.part), c.text) << c.version;
  const std::string longTail = "1.2.3." + std::string(300, 'x');
  EXPECT_EQ(FormatVersionText(longTail, 4, 0), "1.2.3.4 " + std::string(127, 'x'));
}

TEST_F(ApplicationCommandsTest, WebPagesAreTheSettingsAddressWithThePage) {
  EXPECT_EQ(kadroApp::WebPageAddress(22), "");  // no address set: nothing is opened
  {
    TRegProfile web("Special", true, false);
    web.SetString("WebAddress", "https://labels.example/");
    web.SetString("WebLink", "printers.example");
  }
  EXPECT_EQ(kadroApp::WebPageAddress(7), "https://labels.example/Redirect?Id=7&Link=printers.example");
}

}  // namespace

#include "platform/framework/TMenu.h"
#include "services/TIApplicationProxy.h"

namespace {

// A menu bar of a File menu with `fileItems` commands (ids from 1) and a Help menu whose web
// item reads `webText`.
std::unique_ptr<TMenu> MenuBar(int fileItems, const std::string& webText) {
  auto bar = std::make_unique<TMenu>();
  TMenu::TItem file;
  file.kind = TMenu::TItem::Popup;
  file.text = "&File";
  file.popup = std::make_unique<TMenu>();
  for (int id = 1; id <= fileItems; ++id) file.popup->AppendItem(static_cast<UINT>(id), "Item " + std::to_string(id));
  TMenu::TItem help;
  help.kind = TMenu::TItem::Popup;
  help.text = "&Help";
  help.popup = std::make_unique<TMenu>();
  help.popup->AppendItem(2009, "About");
  help.popup->AppendItem(185, webText);
  bar->Items().push_back(std::move(file));
  bar->Items().push_back(std::move(help));
  return bar;
}

std::vector<UINT> FileIds(const TMenu& bar) { return bar.Items().front().popup->CommandIds(); }

TEST_F(ApplicationCommandsTest, TheMenuLosesTheConverterItemsAndNamesTheProductOnItsWebItem) {
  kadroApp app;
  TRegProfile("Special", true, false).SetString("WebAddress", "https://labels.example/");  // the web item stays
  auto bar = MenuBar(15, "on the Web");
  app.PreProcessMenu(*bar);
  const std::vector<UINT> expected{1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15};  // positions 7 and 8 gone
  EXPECT_EQ(FileIds(*bar), expected);
  EXPECT_EQ(bar->FindItem(185)->text, "kadro on the Web");
  // A short File menu keeps its items, and a name already in front is not doubled; any File
  // menu keeps its items while the converter is there.
  auto shortBar = MenuBar(14, "kadro Home");
  app.PreProcessMenu(*shortBar);
  EXPECT_EQ(FileIds(*shortBar).size(), 14u);
  EXPECT_EQ(shortBar->FindItem(185)->text, "kadro Home");
  TIApplicationProxy converter;
  FormConverter = &converter;
  auto withConverter = MenuBar(15, "Web");
  app.PreProcessMenu(*withConverter);
  FormConverter = nullptr;
  EXPECT_EQ(FileIds(*withConverter).size(), 15u);
}

}  // namespace
