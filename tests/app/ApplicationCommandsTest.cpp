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
