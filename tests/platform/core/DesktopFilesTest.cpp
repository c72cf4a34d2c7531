// The program's menu entries, file types and icon in the user's XDG data folder: what they say,
// that the desktop's own tools read them as meant, and that removing them leaves the folder as
// it was.
#include "platform/core/DesktopFiles.h"

#include "platform/core/Folders.h"
#include "platform/core/SpawnProgram.h"
#include "tests/support/KadroFixture.h"
#include "tests/support/ShellCommands.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>

namespace {

using kadro::test::FolderContents;
using kadro::test::RunCommand;
using kadro::test::ShellQuoted;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace p = kadro::platform;

bool HaveTools(std::initializer_list<const char*> tools) {
  for (const char* t : tools)
    if (p::FindProgramOnPath(t).empty()) return false;
  return true;
}

class DesktopFilesTest : public kadro::test::KadroTest {
 protected:
  // What GLib (and so the file manager) makes of a file and which program opens its type, with
  // only the given user data folder and the system's.
  static std::string Gio(const std::string& dataDir, const std::string& arguments) {
    std::string out;
    RunCommand("env XDG_DATA_HOME=" + ShellQuoted(dataDir) + " XDG_DATA_DIRS=/usr/share gio " + arguments, &out);
    return out;
  }
};

TEST_F(DesktopFilesTest, TheExecLineNamesTheProgramQuotedAsTheEntryFormatAsks) {
  struct Case {
    std::string shipped;
    std::string program;
    std::string entry;
  };
  const Case cases[] = {
      {"Name=kadro\nExec=kadro %F\nIcon=kadro\n", "/opt/kadro/bin/kadro",
       "Name=kadro\nExec=\"/opt/kadro/bin/kadro\" %F\nIcon=kadro\n"},
      {"Exec=kadro -x %f\n", "/home/me/my labels/kadro", "Exec=\"/home/me/my labels/kadro\" -x %f\n"},
      // Inside the quotes " ` $ \ take a backslash, then every backslash of the value doubles and %
      // doubles as a field code would.
      {"Exec=kadro %F\n", "/a\"b`c$d\\e%f/kadro", "Exec=\"/a\\\\\"b\\\\`c\\\\$d\\\\\\\\e%%f/kadro\" %F\n"},
      // Only the program's own name is replaced.
      {"Exec=kadrox %F\nName=Exec=kadro\n", "/x/kadro", "Exec=kadrox %F\nName=Exec=kadro\n"},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(p::DesktopEntryForProgram(cases[i].shipped, cases[i].program), cases[i].entry) << "case " << i;
}

TEST_F(DesktopFilesTest, TheUserDataFolderFollowsKadroHomeThenXdgDataHome) {
  const char* saved[] = {std::getenv("KADRO_HOME"), std::getenv("XDG_DATA_HOME"), std::getenv("HOME")};
  const std::string keep[] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "", saved[2] ? saved[2] : ""};
  struct Case {
    const char* kadroHome;
    const char* xdgDataHome;
    const char* expected;
  };
  const Case cases[] = {
      {"/k", "/x", "/k/share"},
      {nullptr, "/x/data", "/x/data"},
      {nullptr, "relative/data", "/home/me/.local/share"},
      {nullptr, nullptr, "/home/me/.local/share"},
  };
  ::setenv("HOME", "/home/me", 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    cases[i].kadroHome ? ::setenv("KADRO_HOME", cases[i].kadroHome, 1) : ::unsetenv("KADRO_HOME");
    cases[i].xdgDataHome ? ::setenv("XDG_DATA_HOME", cases[i].xdgDataHome, 1) : ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(p::UserDesktopDataDir(), cases[i].expected) << "case " << i;
  }
  const char* names[] = {"KADRO_HOME", "XDG_DATA_HOME", "HOME"};
  for (int i = 0; i < 3; ++i) saved[i] ? ::setenv(names[i], keep[i].c_str(), 1) : ::unsetenv(names[i]);
}

TEST_F(DesktopFilesTest, InstalledFilesOpenLabelsAndRunJobsAndRemovingThemLeavesTheFolderAsItWas) {
  if (!HaveTools({"update-mime-database", "update-desktop-database", "gio", "desktop-file-validate"}))
    GTEST_SKIP() << "the desktop's tools are not installed (scripts/install-deps installs them)";
  const std::string dir = InHome("data");
  kadro::test::WriteOtherProgramsDesktopFiles(dir);
  const auto before = FolderContents(dir);

  std::vector<std::string> written;
  std::string error;
  ASSERT_TRUE(p::InstallUserDesktopFiles(dir, &written, &error)) << error;
  EXPECT_THAT(written, ::testing::IsSupersetOf({"applications/kadro.desktop", "applications/kadro-job.desktop",
                                                "mime/packages/kadro.xml", "icons/hicolor/48x48/apps/kadro.png",
                                                "icons/hicolor/scalable/apps/kadro.svg"}));
  for (const char* entry : {"kadro.desktop", "kadro-job.desktop"}) {
    std::string out;
    EXPECT_EQ(RunCommand("desktop-file-validate " + ShellQuoted(dir + "/applications/" + entry), &out), 0) << out;
    EXPECT_THAT(ReadFile(dir + "/applications/" + entry), HasSubstr("Exec=\"" + p::ProgramFile() + "\""));
  }
  EXPECT_THAT(ReadFile(dir + "/applications/kadro-job.desktop"), HasSubstr("\" -x %f\n"));

  // A label by its name and by its compound-file header, a text label and a job file.
  const std::string files = InHome("files");
  WriteFile(files + "/shelf.lbl", std::string("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8) + std::string(504, '\0'));
  WriteFile(files + "/shelf.lbt", "[GENERAL]\r\nMagic=KadroLabel\r\n");
  WriteFile(files + "/nightly.job", "LABEL shelf.lbl\r\nPRINT 1\r\n");
  WriteFile(files + "/renamed.bin", std::string("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8) + std::string(504, '\0'));
  const std::string types = Gio(dir, "info -a standard::content-type " + ShellQuoted(files + "/shelf.lbl") + " " +
                                         ShellQuoted(files + "/shelf.lbt") + " " + ShellQuoted(files + "/nightly.job"));
  EXPECT_THAT(types, HasSubstr("content-type: application/x-kadro-label\n"));
  EXPECT_THAT(types, HasSubstr("content-type: application/x-kadro-text-label\n"));
  EXPECT_THAT(types, HasSubstr("content-type: application/x-kadro-job\n"));
  // A label saved in its compound form under a text label's name is a label, not text.
  WriteFile(files + "/saved as.lbt", std::string("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8) + std::string(504, '\0'));
  EXPECT_THAT(Gio(dir, "info -a standard::content-type " + ShellQuoted(files + "/saved as.lbt")),
              HasSubstr("content-type: application/x-kadro-label\n"));
  // Another program's compound file under another name is not taken for a label.
  EXPECT_THAT(Gio(dir, "info -a standard::content-type " + ShellQuoted(files + "/renamed.bin")),
              HasSubstr("content-type: application/x-ole-storage\n"));
  EXPECT_THAT(Gio(dir, "mime application/x-kadro-label"), HasSubstr(": kadro.desktop"));
  EXPECT_THAT(Gio(dir, "mime application/x-kadro-text-label"), HasSubstr(": kadro.desktop"));
  EXPECT_THAT(Gio(dir, "mime application/x-kadro-job"), HasSubstr(": kadro-job.desktop"));

  ASSERT_TRUE(p::RemoveUserDesktopFiles(dir, &error)) << error;
  EXPECT_EQ(FolderContents(dir), before);
  EXPECT_THAT(Gio(dir, "mime image/x-viewer"), HasSubstr(": viewer.desktop"));
}

TEST_F(DesktopFilesTest, AFolderThatHeldNothingHoldsNothingAgainAfterRemoval) {
  const std::string dir = InHome("empty-data");
  ASSERT_TRUE(p::EnsureDir(dir));
  std::string error;
  ASSERT_TRUE(p::InstallUserDesktopFiles(dir, nullptr, &error)) << error;
  EXPECT_TRUE(p::FileExists(dir + "/applications/kadro.desktop"));
  ASSERT_TRUE(p::RemoveUserDesktopFiles(dir, &error)) << error;
  EXPECT_THAT(FolderContents(dir), IsEmpty());
  // Removing again finds nothing to remove and is no failure.
  EXPECT_TRUE(p::RemoveUserDesktopFiles(dir, &error)) << error;
}

}  // namespace
