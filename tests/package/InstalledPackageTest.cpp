// The Debian package of this build, installed with dpkg into a temporary root: what it depends on,
// that the installed kadro works from there, that its desktop files pass the desktop's own
// checks, and that purging it leaves nothing behind.
#include "tests/support/KadroFixture.h"
#include "tests/support/ShellCommands.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <sstream>

namespace {

using kadro::test::BuildDir;
using kadro::test::FolderContents;
using kadro::test::RunCommand;
using kadro::test::ShellQuoted;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace fs = std::filesystem;

class InstalledPackageTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the package is made from the release build";
#endif
    for (const char* tool : {"cpack", "dpkg", "dpkg-deb", "dpkg-shlibdeps", "desktop-file-validate", "xmllint"}) {
      if (RunCommand(std::string("command -v ") + tool) == 0) continue;
      if (std::getenv("CI")) FAIL() << tool << " is missing (scripts/install-deps installs it)";
      GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
    }
  }

  // Runs a command line that must succeed; answers what it wrote.
  static std::string Must(const std::string& command) {
    std::string out;
    EXPECT_EQ(RunCommand(command, &out), 0) << command << "\n" << out;
    return out;
  }

  // The environment of a user whose files are all under `home`, with no display and no print
  // scheduler: only the installed programs and their data count.
  static std::string AsUser(const std::string& home) {
    return "env -u DISPLAY -u XDG_DATA_HOME KADRO_HOME=" + ShellQuoted(home) + " KADRO_BACKEND=headless CUPS_SERVER=" +
           ShellQuoted(home + "/no-scheduler.sock") + " ";
  }

  static std::vector<std::string> Words(const std::string& text, char separator) {
    std::vector<std::string> words;
    std::stringstream in(text);
    for (std::string word; std::getline(in, word, separator);) {
      const size_t start = word.find_first_not_of(" \n");
      if (start == std::string::npos) continue;
      word = word.substr(start);
      words.push_back(word.substr(0, word.find_first_of(" \n")));
    }
    return words;
  }
};

TEST_F(InstalledPackageTest, ThePackageInstallsAWorkingKadroAndPurgingItLeavesNothing) {
  const std::string out = InHome("package");
  Must("cd " + ShellQuoted(BuildDir()) + " && cpack -G DEB -B " + ShellQuoted(out));
  std::string deb;
  for (const auto& e : fs::directory_iterator(out))
    if (e.path().extension() == ".deb") deb = e.path().string();
  ASSERT_FALSE(deb.empty());

  // Debian's own package checker finds nothing to complain of: no error and no warning (the
  // hardened build, the changelog, a manual page for every program, what the programs run).
  if (RunCommand("command -v lintian") == 0) {
    std::string lint;
    EXPECT_EQ(RunCommand("lintian --fail-on error,warning --tag-display-limit 0 " + ShellQuoted(deb) + " 2>&1", &lint),
              0)
        << lint;
    // The hardening tags are only remarks to lintian, so they are asked for by name: every
    // program is built with the hardening flags Debian builds its packages with.
    std::string hardening;
    RunCommand("lintian -I --tags hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-relro " +
                   ShellQuoted(deb) + " 2>&1",
               &hardening);
    EXPECT_EQ(hardening.find("hardening-"), std::string::npos) << hardening;
  } else if (std::getenv("CI")) {
    ADD_FAILURE() << "lintian is missing (scripts/install-deps installs it)";
  }

  // Depends names the libraries the programs link, each a package this machine has, and none of
  // what only the build and the tests need.
  const std::string depends = Must("dpkg-deb -f " + ShellQuoted(deb) + " Depends");
  for (const char* library : {"libc6", "libcairo2", "libgsf-1-114", "libsqlite3-0", "libcups2"})
    EXPECT_THAT(depends, HasSubstr(library));
  for (const std::string& package : Words(depends, ',')) {
    EXPECT_THAT(package, Not(HasSubstr("-dev")));
    EXPECT_EQ(RunCommand("dpkg-query -W " + ShellQuoted(package)), 0) << package << " is no package of this machine";
  }
  for (const char* forTests : {"gtest", "googletest", "benchmark", "xvfb", "postgresql", "poppler", "fonts-liberation",
                               "desktop-file-utils", "dpkg-dev", "zbar", "dmtx", "cmake"})
    EXPECT_THAT(depends, Not(HasSubstr(forTests)));

  // Everything goes under /usr, the desktop files to the desktop's folders and not into the
  // program data.
  const std::string listing = Must("dpkg-deb -c " + ShellQuoted(deb));
  for (const char* path : {"./usr/bin/kadro", "./usr/bin/kadro-auto", "./usr/bin/kadro-printer-setup",
                           "./usr/bin/kcheck", "./usr/share/kadro/lang/ENG/strings.txt",
                           "./usr/share/applications/kadro.desktop", "./usr/share/applications/kadro-job.desktop",
                           "./usr/share/mime/packages/kadro.xml", "./usr/share/icons/hicolor/48x48/apps/kadro.png",
                           "./usr/share/icons/hicolor/scalable/apps/kadro.svg", "./usr/share/man/man1/kadro.1.gz",
                           "./usr/share/man/man1/kadro-auto.1.gz", "./usr/share/man/man1/kadro-printer-setup.1.gz",
                           "./usr/share/man/man1/kcheck.1.gz", "./usr/share/man/man5/kadro-job.5.gz",
                           "./usr/share/doc/kadro/copyright", "./usr/share/doc/kadro/changelog.gz"})
    EXPECT_THAT(listing, HasSubstr(std::string(path) + "\n"));
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    const std::string path = line.substr(line.find(" ./") + 1);
    EXPECT_TRUE(path == "./" || path.rfind("./usr/", 0) == 0) << path;
    EXPECT_EQ(path.find("/usr/local/"), std::string::npos) << path;
    EXPECT_EQ(path.find("/share/kadro/desktop"), std::string::npos) << path;
  }

  // dpkg installs it into an empty root (its libraries are this machine's).
  const std::string root = InHome("root");
  for (const char* dir : {"/var/lib/dpkg/info", "/var/lib/dpkg/updates", "/var/lib/dpkg/triggers"})
    ASSERT_TRUE(fs::create_directories(root + dir));
  WriteFile(root + "/var/lib/dpkg/status", "");
  const std::string dpkg = "dpkg --root=" + ShellQuoted(root) + " --force-script-chrootless --log=/dev/null ";
  Must(dpkg + "--force-depends -i " + ShellQuoted(deb));

  // The installed kadro finds its data in the installation: it declares a printer of a shipped
  // model and prints the example series.
  const std::string user = InHome("user");
  const std::string bin = root + "/usr/bin/";
  Must(AsUser(user) + ShellQuoted(bin + "kadro-printer-setup") + " --if-none");
  const std::string example = Must(AsUser(user) + "timeout 120 " + ShellQuoted(bin + "kadro") + " -example");
  EXPECT_THAT(example, HasSubstr("Example series of 10 labels printed"));
  EXPECT_THAT(example, HasSubstr("Example series of 5 labels whose product names come from a SQLite table"));
  for (const char* file : {"kadro example.pdf", "kadro example.prn", "kadro example-0010.png", "kadro products-0005.png"})
    EXPECT_TRUE(fs::exists(user + "/Documents/" + file)) << file;
  EXPECT_EQ(ReadFile(user + "/Documents/kadro example.lbl").substr(0, 8), std::string("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8))
      << "a label is a compound file, as its file type says";

  // The desktop's own checks accept the menu entries and the file types.
  const std::string share = root + "/usr/share/";
  Must("desktop-file-validate " + ShellQuoted(share + "applications/kadro.desktop") + " " +
       ShellQuoted(share + "applications/kadro-job.desktop"));
  Must("xmllint --noout " + ShellQuoted(share + "mime/packages/kadro.xml"));
  // The manual opens.
  EXPECT_THAT(Must("gzip -dc " + ShellQuoted(share + "man/man5/kadro-job.5.gz")), HasSubstr("SESSIONPRINT"));

  // Run from its package (its share folder one the desktop reads), -RegServer leaves the user's
  // folders alone: the package's files serve.
  const std::string other = InHome("other-user");
  const std::string registered =
      Must("env XDG_DATA_DIRS=" + ShellQuoted(share) + " " + AsUser(other) + ShellQuoted(bin + "kadro") + " -RegServer");
  EXPECT_THAT(registered, Not(HasSubstr("installed for you")));
  EXPECT_FALSE(fs::exists(other + "/share"));

  // Purging takes every file it brought, and the machine settings an administrator's run made.
  WriteFile(root + "/etc/kadro/machine.reg", "REGEDIT4\n");
  const auto userFiles = FolderContents(user);
  Must(dpkg + "-P kadro");
  EXPECT_FALSE(fs::exists(root + "/usr"));
  EXPECT_FALSE(fs::exists(root + "/etc/kadro"));
  auto left = FolderContents(root);
  for (auto it = left.begin(); it != left.end();) it = it->first.rfind("var/", 0) == 0 ? left.erase(it) : std::next(it);
  EXPECT_THAT(left, ::testing::ElementsAre(::testing::Pair("etc/", "")));
  // The user's own files stay.
  EXPECT_EQ(FolderContents(user), userFiles);
}

}  // namespace
