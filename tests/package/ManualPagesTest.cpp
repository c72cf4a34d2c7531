// The manual pages are made from the README's sections: what a README line says must reach the
// page as the reader typed it (dots, quotes and backslashes included), the sections that only
// concern a checkout must stay out, and the pages must render without a warning.
#include "tests/support/KadroFixture.h"
#include "tests/support/ShellCommands.h"

#include <gmock/gmock.h>

#include <sstream>

namespace {

using kadro::test::BuildDir;
using kadro::test::FixturesDir;
using kadro::test::RunCommand;
using kadro::test::ShellQuoted;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

const char* const kPages[] = {"man1/kadro.1", "man1/kadro-printer-setup.1", "man1/kadro-auto.1", "man1/kcheck.1",
                              "man5/kadro-job.5"};

class ManualPagesTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    if (RunCommand("command -v groff") != 0) GTEST_SKIP() << "groff is not installed (scripts/install-deps installs it)";
  }

  // A page as man shows it, on one long line per paragraph so that no word is hyphenated, with
  // what groff warned about.
  std::string Render(const std::string& page, std::string* warnings) {
    const std::string errors = InHome("groff.err");
    std::string text;
    RunCommand("LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -rLL=400n -rHY=0 -P-cbou " + ShellQuoted(page) + " 2>" +
                   ShellQuoted(errors),
               &text);
    *warnings = ReadFile(errors);
    return text;
  }

  static std::string SourceDir() { return FixturesDir() + "/../.."; }

  // The README's lines between a heading and the next one.
  static std::vector<std::string> ReadmeSection(const std::string& readme, const std::string& heading) {
    std::istringstream in(readme);
    std::vector<std::string> lines;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("#", 0) == 0) {
        inside = line == heading;
        continue;
      }
      if (inside) lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(ManualPagesTest, AReadmeLineReachesThePageAsItWasWritten) {
  const std::string out = InHome("man");
  std::string log;
  ASSERT_EQ(RunCommand("python3 " + ShellQuoted(SourceDir() + "/scripts/make-manpages") + " " +
                           ShellQuoted(FixturesDir() + "/manpages/README.md") + " " + ShellQuoted(out),
                       &log),
            0)
      << log;
  std::string warnings;
  const std::string kadro = Render(out + "/man1/kadro.1", &warnings);
  EXPECT_THAT(warnings, IsEmpty());
  for (const char* expected : {
           "kadro prints labels; this text stands for the README's opening paragraph.",
           // A paragraph that starts with a dot or a quote is text, not a roff request.
           ".lbl files open in a window of their own; a line of text may start with a dot.",
           "'Quoted' words may start a paragraph too, and \\n stands for a line break in C:\\labels.",
           "-LANG=XXX\n              uses the language module XXX",
           "• one point of a list that goes on on a second line",
           // The build tree's paths are the installed program's names.
           "The program is kadro.",
           // What the program leaves out has a section of its own.
           "LIMITATIONS",
           "• A point kadro leaves out, and why.",
           "~/.config/kadro/, per user",
       })
    EXPECT_THAT(kadro, HasSubstr(expected));
  EXPECT_THAT(kadro, Not(HasSubstr("Only in the README")));
  EXPECT_THAT(kadro, Not(HasSubstr("build/bin")));

  const std::string job = Render(out + "/man5/kadro-job.5", &warnings);
  EXPECT_THAT(warnings, IsEmpty());
  EXPECT_THAT(job, HasSubstr("    ; a comment\n           .DOTTED command\n           SET Path=\"C:\\labels\\shelf.lbl\"\n"));
  EXPECT_THAT(Render(out + "/man1/kadro-printer-setup.1", &warnings),
              HasSubstr("Declared with kadro-printer-setup --list."));

  // A README without a section a page is made of is an error, not a page with a hole.
  WriteFile(InHome("short/README.md"), "# kadro\n\nNothing more.\n");
  EXPECT_NE(RunCommand("python3 " + ShellQuoted(SourceDir() + "/scripts/make-manpages") + " " +
                       ShellQuoted(InHome("short/README.md")) + " " + ShellQuoted(InHome("short/man")), &log),
            0);
  EXPECT_THAT(log, HasSubstr("## Using kadro"));
}

TEST_F(ManualPagesTest, TheBuiltPagesSayWhatTheReadmeSays) {
  const std::string man = BuildDir() + "/share/man/";
  const std::string readme = ReadFile(SourceDir() + "/README.md");
  std::string warnings;
  for (const char* page : kPages) {
    SCOPED_TRACE(page);
    EXPECT_THAT(Render(man + page, &warnings), Not(IsEmpty()));
    EXPECT_THAT(warnings, IsEmpty());
    // The packaged page is the same text, compressed without a name or a time, so the same README
    // always makes the same package.
    std::string unpacked;
    EXPECT_EQ(RunCommand("gzip -dc " + ShellQuoted(man + page + ".gz"), &unpacked), 0);
    EXPECT_EQ(unpacked, ReadFile(man + page));
    const std::string gz = ReadFile(man + page + ".gz");
    ASSERT_GE(gz.size(), 10u);
    EXPECT_EQ(gz.substr(3, 5), std::string("\0\0\0\0\0", 5)) << "flags and time of the gzip header";
    // The strict checker of man pages finds nothing to say either (a page without its date, a
    // paragraph mark it would skip).
    if (RunCommand("command -v mandoc") == 0) {
      std::string lint;
      RunCommand("mandoc -Tlint -W warning " + ShellQuoted(man + page) + " 2>&1", &lint);
      EXPECT_THAT(lint, IsEmpty());
    }
  }

  // Every switch of the README's table is an option of kadro(1).
  const std::string kadro = Render(man + "man1/kadro.1", &warnings);
  // A table row that starts with a switch in backticks: "| `-log` | ...".
  int switches = 0;
  for (const std::string& line : ReadmeSection(readme, "## Using kadro")) {
    if (line.rfind("| `", 0) != 0) continue;
    const size_t end = line.find('`', 3);
    if (end == std::string::npos || end == 3) continue;
    EXPECT_THAT(kadro, HasSubstr("\n       " + line.substr(3, end - 3))) << line;
    ++switches;
  }
  EXPECT_GE(switches, 10);

  // The README's example job file stands in kadro-job(5) line for line.
  const std::string job = Render(man + "man5/kadro-job.5", &warnings);
  int lines = 0;
  for (const std::string& line : ReadmeSection(readme, "### Job files")) {
    if (line.rfind("    ", 0) != 0) continue;
    EXPECT_THAT(job, HasSubstr("\n           " + line.substr(4) + "\n"));
    ++lines;
  }
  EXPECT_GE(lines, 10);
}

}  // namespace
