/*
 * Checks how a file named in a label is found again on this machine: candidate paths are listed in
 * order, the first that exists is taken, and pictures of web labels are treated apart. A second
 * group expands the %MyDocumentsDir% placeholder, which creates folders and shortcuts to the
 * installed samples. The fixture maps Windows drives to the test's home folder, so the tests can
 * create the files those paths lead to. Registry values choose the document and sample folders and
 * must be written before the call that depends on them.
 */
#include "services/ReferencedFiles.h"

#include "services/RunLog.h"
#include "services/TRegProfile.h"
#include "platform/core/Folders.h"
#include "platform/ole/AutoServerRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/servers/OutsideServers.h"
#include "platform/servers/UtilitiesServer.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class ReferencedFilesTest : public kadro::test::KadroTest {
 protected:
  // The base fixture is set up first because the drive mappings are taken from its Home().
  void SetUp() override {
    KadroTest::SetUp();
    // Drive C of the labels' Windows paths is this test's folder.
    setenv("KADRO_DRIVE_C", Home().c_str(), 1);
    // D shares its folder with C, so a file written to Home()/Gfx is what D:\Gfx finds.
    setenv("KADRO_DRIVE_D", Home().c_str(), 1);
    kadro::platform::RegisterOutsideServers();
  }
  // Environment variables and the two global paths outlive a single test, so they are cleared here
  // before the base fixture goes down.
  void TearDown() override {
    unsetenv("KADRO_DRIVE_C");
    unsetenv("KADRO_DRIVE_D");
    OpeningLabelPath.clear();
    RunLogPath.clear();
    KadroTest::TearDown();
  }
  // Stores one string under the current user's DESKTOP key. RegCreateKeyEx opens a key that
  // already exists, so several values can be set in turn. A failing ASSERT leaves only this
  // helper, not the calling test.
  void SetDesktop(const std::string& name, const std::string& value) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, std::string(ProductRegistryKey) + "\\DESKTOP", KEY_WRITE, &key),
              ERROR_SUCCESS);
    kadro::platform::RegSetString(key, name, value);
    RegCloseKey(key);
  }
  // Writes the machine hive as registry text instead of going through the registry calls.
  // Backslashes are escaped once for C++ and once for the registry format, so DESTINATION reads
  // C:\Program Files\Kadro, which the drive mapping turns into the folder created below.
  void InstallSamples(const std::vector<std::string>& subFolders) {
    WriteFile(kadro::platform::HivePath(HKEY_LOCAL_MACHINE),
              "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\" + std::string(ProductRegistryKey) +
                  "]\n\"DESTINATION\"=\"C:\\\\Program Files\\\\Kadro\"\n");
    kadro::platform::EnsureDir(Home() + "/Program Files/Kadro/Samples");
    for (const std::string& s : subFolders) kadro::platform::EnsureDir(Home() + "/Program Files/Kadro/Samples/" + s);
  }
  // Looks at the link itself without following it, so a link whose target is gone still counts;
  // the target must match as text. With the error code a missing link gives false instead of an
  // exception.
  static bool IsLinkTo(const std::string& link, const std::string& target) {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(link, ec)) && fs::read_symlink(link, ec) == target;
  }
};

TEST_F(ReferencedFilesTest, CandidatesComeInTheirFixedOrder) {
  // Without a label path there are no label folders to try. The fallback folder is joined once
  // with the name as given and once with the bare file name, which for a plain name gives the same
  // path twice.
  EXPECT_EQ(DependentFileCandidates("sales.mdb", "", "database", "D:\\Data"),
            (std::vector<std::string>{"sales.mdb", "D:\\Data\\sales.mdb", "D:\\Data\\sales.mdb"}));
  // A path with a drive is not joined to the fallback folder as a whole, so only its bare name is
  // tried there. The label's own folder follows, then the graphics folder beside it:
  // C:\Labels\Shop gives C:\Labels\graphics.
  EXPECT_EQ(DependentFileCandidates("X:\\old\\pic.bmp", "C:\\Labels\\Shop\\a.lbl", "graphics", "D:\\Gfx\\"),
            (std::vector<std::string>{"X:\\old\\pic.bmp", "D:\\Gfx\\pic.bmp", "C:\\Labels\\Shop\\pic.bmp",
                                      "C:\\Labels\\graphics\\pic.bmp"}));
  // An empty fallback is looked at as C:\ and stays empty for the caller.
  const std::string fallback;
  const auto c = DependentFileCandidates("\\pics\\pic.bmp", "", "graphics", fallback);
  EXPECT_EQ(c, (std::vector<std::string>{"\\pics\\pic.bmp", "C:\\pic.bmp"}));
  EXPECT_TRUE(fallback.empty());
  // Local label paths continue with "/".
  EXPECT_EQ(DependentFileCandidates("logo.png", "/srv/labels/shop/a.lbl", "graphics", "/srv/gfx"),
            (std::vector<std::string>{"logo.png", "/srv/gfx/logo.png", "/srv/gfx/logo.png", "/srv/labels/shop/logo.png",
                                      "/srv/labels/graphics/logo.png"}));
  // A label folder of one character has no parent.
  EXPECT_EQ(DependentFileCandidates("p.bmp", "C:\\a.lbl", "graphics", "D:\\G").back(), "C:\\graphics\\p.bmp");
}

TEST_F(ReferencedFilesTest, FirstExistingCandidateWinsAndTheLastIsGivenWhenNoneExists) {
  const std::string label = "C:\\Labels\\Shop\\a.lbl";
  // Nothing exists: the last candidate, in local form.
  EXPECT_EQ(ResolveDependentFile("X:\\old\\pic.bmp", label, "graphics", "D:\\Gfx"),
            Home() + "/Labels/graphics/pic.bmp");
  // Filled from the back, each file found takes over from the later ones.
  const std::string inSub = WriteFile(Home() + "/Labels/graphics/pic.bmp", "5");
  EXPECT_EQ(ResolveDependentFile("X:\\old\\pic.bmp", label, "graphics", "D:\\Gfx"), inSub);
  const std::string beside = WriteFile(Home() + "/Labels/Shop/pic.bmp", "4");
  EXPECT_EQ(ResolveDependentFile("X:\\old\\pic.bmp", label, "graphics", "D:\\Gfx"), beside);
  const std::string inFallback = WriteFile(Home() + "/Gfx/pic.bmp", "3");
  EXPECT_EQ(ResolveDependentFile("X:\\old\\pic.bmp", label, "graphics", "D:\\Gfx"), inFallback);
  // For a relative name the full path below the fallback folder comes before the bare name, so
  // this file wins over Gfx/pic.bmp made above.
  const std::string relative = WriteFile(Home() + "/Gfx/old/pic.bmp", "2");
  EXPECT_EQ(ResolveDependentFile("old\\pic.bmp", label, "graphics", "D:\\Gfx"), relative);
  const std::string itself = WriteFile(Home() + "/old/pic.bmp", "1");
  EXPECT_EQ(ResolveDependentFile("C:\\old\\pic.bmp", label, "graphics", "D:\\Gfx"), itself);
  // Letter case of a Windows path does not matter.
  EXPECT_EQ(ResolveDependentFile("c:\\OLD\\PIC.BMP", "", "graphics", ""), itself);
}

TEST_F(ReferencedFilesTest, PicturesOfLocalLabelsTakeTheDependentRoad) {
  // Starts as the opposite of the expected answer, so the check below proves that the call wrote
  // it.
  bool isWeb = true;
  const std::string beside = WriteFile(Home() + "/Labels/logo.bmp", "x");
  EXPECT_EQ(ResolvePictureFile("X:\\gone\\logo.bmp", "C:\\Labels\\a.lbl", "graphics", "", "C:\\Labels\\a.lbl", isWeb,
                               true),
            beside);
  EXPECT_FALSE(isWeb);
}

TEST_F(ReferencedFilesTest, WebPicturesThatExistNowhereComeBackUnchanged) {
  bool isWeb = false;
  EXPECT_EQ(ResolvePictureFile("http://example.invalid/p.bmp", "", "graphics", "", "http://example.invalid/l/a.lbl",
                               isWeb, true),
            "http://example.invalid/p.bmp");
  EXPECT_TRUE(isWeb);
  // A web address in this global does not by itself make the picture a web one: the next call
  // passes an empty location and isWeb goes back to false.
  OpeningLabelPath = "http://example.invalid/l/b.lbl";
  // Label location empty, not a web label: the dependent road ends at C:\ plus the name.
  EXPECT_EQ(ResolvePictureFile("C:\\gone\\p.bmp", "", "graphics", "", "", isWeb, true), Home() + "/p.bmp");
  EXPECT_FALSE(isWeb);
  // With a web location the lost picture keeps the path it was given, while the call above,
  // without a location, turned the same path into Home()/p.bmp.
  EXPECT_EQ(ResolvePictureFile("C:\\gone\\p.bmp", "", "graphics", "", "http://example.invalid/l/b.lbl", isWeb, false),
            "C:\\gone\\p.bmp");
}

TEST_F(ReferencedFilesTest, PlaceholderExpandsIntoThePersonalDocumentsWithShortcuts) {
  InstallSamples({"My Labels", "Graphics"});
  const std::string docs = kadro::platform::DocumentsDir();
  std::string path = "%MyDocumentsDir%\\My Labels";
  ExpandMyDocumentsFolder(path);
  EXPECT_EQ(path, docs + "/My Labels");
  EXPECT_TRUE(kadro::platform::DirExists(path));
  const std::string samples = Home() + "/Program Files/Kadro/Samples";
  EXPECT_TRUE(IsLinkTo(path + "/kadro Sample My Labels.lnk", samples + "/My Labels"));

  // A nested folder yields two links: one in My Labels to the samples as a whole, and one in
  // Graphics to the sample folder of the same name.
  std::string nested = "%MyDocumentsDir%\\My Labels\\Graphics";
  ExpandMyDocumentsFolder(nested);
  EXPECT_EQ(nested, docs + "/My Labels/Graphics");
  EXPECT_TRUE(IsLinkTo(docs + "/My Labels/kadro Samples.lnk", samples));
  EXPECT_TRUE(IsLinkTo(nested + "/kadro Sample Graphics.lnk", samples + "/Graphics"));

  // Other paths are left alone.
  std::string plain = "C:\\Labels";
  ExpandMyDocumentsFolder(plain);
  EXPECT_EQ(plain, "C:\\Labels");
}

// Installed from a package, nothing names the installation in the settings: the samples are the
// example labels of the program's data folder.
TEST_F(ReferencedFilesTest, WithoutAnInstallationFolderTheShortcutLeadsToTheShippedExamples) {
  const std::string docs = kadro::platform::DocumentsDir();
  std::string path = "%MyDocumentsDir%\\My Labels\\Work";
  ExpandMyDocumentsFolder(path);
  EXPECT_EQ(path, docs + "/My Labels/Work");
  const std::string examples = kadro::platform::ProgramDataDir() + "/examples";
  // The link check does not follow links, so the target has to be proven to exist separately.
  ASSERT_TRUE(kadro::platform::FileExists(examples + "/shelf label.lbl"));
  EXPECT_TRUE(IsLinkTo(docs + "/My Labels/kadro Samples.lnk", examples));
  // No example folder of that name: no shortcut into nothing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(path + "/kadro Sample Work.lnk")));
}

// The shortcut's name depends on whether Stocks existed before the call, so the same placeholder
// is expanded twice and leaves two links to one sample folder.
TEST_F(ReferencedFilesTest, StocksFolderGetsTheStandardStocksShortcut) {
  InstallSamples({"Stocks"});
  const std::string docs = kadro::platform::DocumentsDir();
  std::string path = "%MyDocumentsDir%\\Stocks";
  ExpandMyDocumentsFolder(path);
  EXPECT_TRUE(IsLinkTo(path + "/Standard Stocks.lnk", Home() + "/Program Files/Kadro/Samples/Stocks"));
  // The folder exists now: the second expansion names the shortcut after the product.
  ExpandMyDocumentsFolder(path = "%MyDocumentsDir%\\Stocks");
  EXPECT_TRUE(IsLinkTo(path + "/kadro Standard Stocks.lnk", Home() + "/Program Files/Kadro/Samples/Stocks"));
}

TEST_F(ReferencedFilesTest, CommonDocumentFolderIsTheLabelsFolderItself) {
  SetDesktop("DefaultDocLocation", "COMMON");
  SetDesktop("DefaultDocPath", Home() + "/Shared");
  bool common = false;
  EXPECT_EQ(DefaultDocFolder(common), Home() + "/Shared");
  EXPECT_TRUE(common);
  // In the common case the set folder takes the place of My Labels too: My Labels\Graphics becomes
  // Shared/Graphics, without a My Labels level in between.
  std::string path = "%MyDocumentsDir%\\My Labels";
  ExpandMyDocumentsFolder(path);
  EXPECT_EQ(path, Home() + "/Shared");
  std::string graphics = "%MyDocumentsDir%\\My Labels\\Graphics";
  ExpandMyDocumentsFolder(graphics);
  EXPECT_EQ(graphics, Home() + "/Shared/Graphics");
  EXPECT_TRUE(kadro::platform::DirExists(graphics));
}

TEST_F(ReferencedFilesTest, NoShortcutWithoutInstalledSamplesOrServer) {
  const std::string docs = kadro::platform::DocumentsDir();
  std::string path = "%MyDocumentsDir%\\Labels";
  ExpandMyDocumentsFolder(path);
  // The folder is created even when there is nothing to link to; only the shortcut is left out.
  EXPECT_TRUE(kadro::platform::DirExists(path));
  EXPECT_TRUE(fs::is_empty(path));

  InstallSamples({"Other"});
  RunLogPath = Home() + "/run.log";
  // Shortcuts are made through this automation server. With it gone, the call logs a bind error
  // and makes no link, although the sample folder exists.
  kadro::platform::UnregisterAutoServer("KUtilities5.Utilities");
  MakeSamplesShortcut(docs + "/x.lnk", "Other");
  EXPECT_NE(ReadFile(RunLogPath).find(".....Bind error for KUtilities5.Utilities: "), std::string::npos);
  EXPECT_FALSE(fs::exists(fs::symlink_status(docs + "/x.lnk")));
  // The server must be back for the two calls below, so that a missing sample folder is the one
  // reason left for y.lnk not to appear.
  kadro::platform::RegisterAutoServer("KUtilities5.Utilities",
                                      [] { return std::make_shared<kadro::platform::UtilitiesServer>(); });
  MakeSamplesShortcut(docs + "/x.lnk", "Other");
  EXPECT_TRUE(IsLinkTo(docs + "/x.lnk", Home() + "/Program Files/Kadro/Samples/Other"));
  MakeSamplesShortcut(docs + "/y.lnk", "Missing");
  EXPECT_FALSE(fs::exists(fs::symlink_status(docs + "/y.lnk")));
}

}  // namespace
