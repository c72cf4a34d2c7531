/*
 * Checks that a label is mailed by writing a copy named after its title and passing that copy's
 * path to xdg-email. The fixture confines program lookup to a folder in the test's home, so there
 * is no mail program until InstallFakeMailer puts a script there. The script records what it
 * received in mail-args and mail-body for the tests to read back, while reported error ids collect
 * in shown_.
 */
#include "app/TLabelMail.h"

#include "platform/core/Folders.h"
#include "platform/servers/ErrorHandlerServer.h"
#include "services/ErrorReport.h"
#include "tests/support/KadroFixture.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace kadro::platform;

namespace {

class TLabelMailTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    bin_ = ProgramsOnlyFromHome();
    SetErrorDisplay([this](const ShownError& e) {
      shown_.push_back(e.id);
      return 1;
    });
  }
  void TearDown() override {
    SetErrorDisplay(nullptr);
    ReleaseErrorHandlerProxy();
    KadroTest::TearDown();
  }
  // A mail program that writes its arguments, one a line, and the attachment's text, with the
  // shell's own commands only: PATH holds nothing else.
  void InstallFakeMailer() {
    // The second argument is taken as the attachment's path. Without a final newline read returns
    // failure but still fills body, so the one-line label text comes through.
    WriteProgram(JoinPath(bin_, "xdg-email"),
                 "#!/bin/sh\n"
                 "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$KADRO_HOME/mail-args\"; done\n"
                 "IFS= read -r body < \"$2\"; printf '%s' \"$body\" > \"$KADRO_HOME/mail-body\"\n");
  }
  // The script appends, so the arguments of earlier mails come first; without a mail the result is
  // empty.
  std::vector<std::string> MailArguments() {
    std::vector<std::string> lines;
    std::ifstream in(InHome("mail-args"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The temporary stream closes at the end of its statement, so the bytes are in the file before
  // the mailer reads it.
  static bool WriteLabel(const std::string& path) {
    std::ofstream(path) << "label bytes";
    return true;
  }

  std::string bin_;
  std::vector<int32_t> shown_;
};

TEST(MailAttachmentName, TitlesBecomeNamesThatStayInTheirFolder) {
  const struct {
    const char* title;
    const char* name;
    const char* file;
  } cases[] = {
      {"Title", "Title.lbl", "Title.lbl"},
      {"Shelf.lbl", "Shelf.lbl", "Shelf.lbl"},
      {"", "Document.lbl", "Document.lbl"},
      {"../../x", "../../x.lbl", ".._.._x.lbl"},
      {"a\nb;c", "a\nb;c.lbl", "a_b_c.lbl"},
      {"..", "...lbl", "...lbl"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MailAttachmentName(c.title), c.name) << c.title;
    // Takes the expected name rather than the first function's result, so each step is checked by
    // itself.
    EXPECT_EQ(MailAttachmentFileName(c.name), c.file) << c.title;
  }
  // No title leads here, since the suffix is added first; unchanged, this name would mean the
  // parent folder.
  EXPECT_EQ(MailAttachmentFileName(".."), "_..");
}

TEST_F(TLabelMailTest, TheLabelGoesUnderItsTitleIntoAPrivateFolder) {
  InstallFakeMailer();
  TLabelMail mail;
  EXPECT_TRUE(mail.CanSend(true));
  EXPECT_FALSE(mail.CanSend(false));
  ASSERT_TRUE(mail.Send("../../x", WriteLabel));
  const auto args = MailArguments();
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0], "--attach");
  const std::filesystem::path copy(args[1]);
  EXPECT_EQ(copy.filename(), ".._.._x.lbl");
  EXPECT_EQ(copy.parent_path().parent_path(), std::filesystem::path(TempDir()));
  struct stat info {};
  ASSERT_EQ(stat(copy.parent_path().c_str(), &info), 0);
  // The mask drops the file type bits; 0700 leaves access to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(ReadFile(InHome("mail-body")), "label bytes");
  EXPECT_TRUE(shown_.empty());

  // A second mail gets a folder of its own.
  ASSERT_TRUE(mail.Send("Title", WriteLabel));
  const auto again = MailArguments();
  // Two arguments from each mail, so index 3 is the second copy's path.
  ASSERT_EQ(again.size(), 4u);
  EXPECT_EQ(std::filesystem::path(again[3]).filename(), "Title.lbl");
  EXPECT_NE(std::filesystem::path(again[3]).parent_path(), copy.parent_path());
}

TEST_F(TLabelMailTest, WithoutAMailProgramTheFirstUseReportsAndTheCommandIsOff) {
  TLabelMail mail;
  EXPECT_FALSE(mail.Send("Title", WriteLabel));
  EXPECT_FALSE(mail.Send("Title", WriteLabel));
  // Two failed sends, one report: the second fails silently.
  EXPECT_EQ(shown_, std::vector<int32_t>{1269});
  EXPECT_FALSE(mail.CanSend(true));

  // A mailer that goes away later is reported at every use.
  InstallFakeMailer();
  TLabelMail later;
  // Finds the script while it still exists, so that its removal comes after a successful lookup.
  ASSERT_NE(later.MailerForUse(), nullptr);
  std::filesystem::remove(JoinPath(bin_, "xdg-email"));
  EXPECT_FALSE(later.CanSend(true));
  EXPECT_EQ(later.MailerForUse(), nullptr);
  EXPECT_EQ(later.MailerForUse(), nullptr);
  // One report is left from the first object and two come from the MailerForUse calls; CanSend
  // adds none.
  EXPECT_EQ(shown_, (std::vector<int32_t>{1269, 1269, 1269}));
}

}  // namespace
