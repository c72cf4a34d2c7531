// "-RegServer" and "-UnregServer" of the program as a user runs them from a build: the menu
// entries, file types and icon land in the user's XDG data folder naming this program, and go
// again without a trace.
#include "tests/support/KadroFixture.h"
#include "tests/support/ShellCommands.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace {

using kadro::test::BuildDir;
using kadro::test::FolderContents;
using kadro::test::RunCommand;
using kadro::test::ShellQuoted;
using ::testing::HasSubstr;

class RegistrationSwitchesTest : public kadro::test::KadroTest {
 protected:
  // The build's kadro for a user whose home is `home`, with the XDG folders at their defaults.
  static int Kadro(const std::string& home, const std::string& switches, std::string* out) {
    return RunCommand("env -u KADRO_HOME -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_DATA_DIRS -u DISPLAY HOME=" +
                          ShellQuoted(home) + " KADRO_BACKEND=headless " +
                          ShellQuoted(BuildDir() + "/bin/kadro") + " " + switches,
                      out);
  }
};

TEST_F(RegistrationSwitchesTest, RegServerThenUnregServerLeavesTheUsersDataFolderAsItWas) {
  const std::string home = InHome("user");
  const std::string data = home + "/.local/share";
  kadro::test::WriteOtherProgramsDesktopFiles(data);
  auto withoutOwnData = [&] {
    // kadro's own system folder is the program's data, not the desktop's.
    auto contents = FolderContents(data);
    for (auto it = contents.begin(); it != contents.end();)
      it = it->first.rfind("kadro/", 0) == 0 ? contents.erase(it) : std::next(it);
    return contents;
  };
  const auto before = withoutOwnData();

  std::string out;
  ASSERT_EQ(Kadro(home, "-RegServer", &out), 0) << out;
  EXPECT_THAT(out, HasSubstr("installed for you in " + data));
  const std::string program = std::filesystem::canonical(BuildDir() + "/bin/kadro").string();
  EXPECT_THAT(ReadFile(data + "/applications/kadro.desktop"), HasSubstr("\nExec=\"" + program + "\" %F\n"));
  EXPECT_THAT(ReadFile(data + "/applications/kadro-job.desktop"), HasSubstr("\nExec=\"" + program + "\" -x %f\n"));
  EXPECT_TRUE(std::filesystem::exists(data + "/mime/packages/kadro.xml"));
  EXPECT_TRUE(std::filesystem::exists(data + "/icons/hicolor/256x256/apps/kadro.png"));

  ASSERT_EQ(Kadro(home, "-UnregServer", &out), 0) << out;
  EXPECT_EQ(withoutOwnData(), before);
}

// The switches that end without a window run where no display is: the program picks its display
// by itself (no KADRO_BACKEND) and must not ask for one.
TEST_F(RegistrationSwitchesTest, SwitchesThatEndWithoutAWindowNeedNoDisplay) {
  const std::string home = InHome("user");
  struct Case {
    const char* switches;
    const char* says;
  } cases[] = {
      {"-TypeLib", "class "},
      {"/typelib", "class "},
      {"-RegServer", "installed for you"},
      {"-UnregServer", ""},
  };
  for (const Case& c : cases) {
    std::string out;
    const int status = RunCommand("env -u KADRO_HOME -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_DATA_DIRS -u DISPLAY "
                                  "-u WAYLAND_DISPLAY -u KADRO_BACKEND HOME=" + ShellQuoted(home) + " " +
                                      ShellQuoted(BuildDir() + "/bin/kadro") + " " + c.switches,
                                  &out);
    EXPECT_EQ(status, 0) << c.switches << ": " << out;
    EXPECT_THAT(out, HasSubstr(c.says)) << c.switches;
    EXPECT_THAT(out, ::testing::Not(HasSubstr("no display"))) << c.switches;
  }
}

}  // namespace
