// The file library's open and save dialogs on the display are the desktop's file chooser, kept
// above the window they were opened for: a name typed into its field and confirmed with Return is
// the choice, as its button would make it.
#include "platform/core/TextConv.h"
#include "platform/filelib/FileDialogs.h"
#include "platform/framework/TFrameWindow.h"
#include "tests/platform/gtk/GtkFixture.h"

#include <filesystem>

namespace {

namespace fl = kadro::platform::filelib;
using kadro::test::GtkTest;

class FileChooserDisplayTest : public GtkTest {
 protected:
  void SetUp() override {
    // The chooser keeps its own settings; here in memory, not in the desktop's settings store.
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
    GtkTest::SetUp();
  }
  void TearDown() override {
    GtkTest::TearDown();
    ::unsetenv("GSETTINGS_BACKEND");
  }
  // Types into the dialog of that title once it shows, in the background while the dialog runs
  // here; Escape after a while, so that a Return that did nothing ends the dialog unanswered (the
  // first one closes the location field a path typed opened).
  // The dialog's owner, as the window manager hears it, goes to owner.txt.
  // pause: seconds between the last key typed and Return.
  void TypeIntoDialog(const std::string& title, const std::string& typed, const char* pause = "0.5") {
    Run("(w=$(findwin 20 '^" + title + "$') && xprop -id $w WM_TRANSIENT_FOR >'" + InHome("owner.txt") +
        "' && sleep 1 && xdotool windowfocus --sync $w type --delay 40 '" + typed + "' && sleep " + pause +
        " && xdotool key --window $w Return && sleep 4 && xdotool key --window $w Escape && sleep 0.5 &&"
        " xdotool key --window $w Escape) >/dev/null 2>&1 &");
  }
  std::vector<uint8_t> Block(const std::string& folder, HWND owner = 0) {
    std::vector<uint8_t> block = fl::NewDialogBlock();
    fl::PutBlockValue(block, fl::OwnerOffset, static_cast<uint32_t>(owner));
    fl::PutBlockText(block, fl::FilterOffset, u"kadro label (*.LBL)|*.lbl|");
    fl::PutBlockText(block, fl::InitialFolderOffset, kadro::platform::Utf8ToUtf16(folder));
    fl::PutBlockValue(block, fl::FlagsOffset, fl::DialogHideReadOnly);
    return block;
  }
};

TEST_F(FileChooserDisplayTest, ReturnInTheNameFieldSavesAndOpens) {
  const std::string folder = InHome("labels");
  std::filesystem::create_directories(folder);
  TFrameWindow owner(nullptr, "Owner frame");
  owner.Attr.X = 50, owner.Attr.Y = 50, owner.Attr.W = 300, owner.Attr.H = 200;
  owner.Attr.Style |= WS_VISIBLE;
  owner.Create();
  std::string ownerId;
  ASSERT_EQ(Run("findwin 10 '^Owner frame$'", &ownerId), 0);
  std::vector<uint8_t> save = Block(folder, owner.GetHandle());
  TypeIntoDialog("Save As", "shelf");
  ASSERT_EQ(fl::KadroFileSaveDialog(save), 0) << "Return in the name field saved nothing";
  EXPECT_EQ(fl::GetChosenList(save), std::vector<std::u16string>{kadro::platform::Utf8ToUtf16(folder + "/shelf.lbl")});
  // xprop names the owner in hex, findwin in decimal.
  const std::string transient = ReadFile(InHome("owner.txt"));
  const size_t hex = transient.find("0x");
  ASSERT_NE(hex, std::string::npos) << "the dialog belongs to no window: " << transient;
  EXPECT_EQ(std::stoul(transient.substr(hex), nullptr, 16), std::stoul(ownerId)) << transient;

  WriteFile(folder + "/box.lbl", "x");
  std::vector<uint8_t> open = Block(folder);
  // Typing in the open dialog goes to its location field.
  TypeIntoDialog("Open", "box.lbl");
  ASSERT_EQ(fl::KadroFileOpenDialog(open), 0) << "Return on a typed name opened nothing";
  EXPECT_EQ(fl::GetChosenList(open), std::vector<std::u16string>{kadro::platform::Utf8ToUtf16(folder + "/box.lbl")});
}

// A fast typist's Return comes before the chooser has looked at what was typed: while nothing was
// chosen its button is still off, yet the Return opens (a path into another folder) or saves the
// name at once, as a click a moment later would.
TEST_F(FileChooserDisplayTest, ReturnRightAfterTheTypingIsNotLost) {
  const std::string empty = InHome("empty");
  const std::string labels = InHome("labels");
  std::filesystem::create_directories(empty);
  std::filesystem::create_directories(labels);
  WriteFile(labels + "/crate.lbl", "x");

  std::vector<uint8_t> open = Block(empty);
  TypeIntoDialog("Open", labels + "/crate.lbl", "0");
  ASSERT_EQ(fl::KadroFileOpenDialog(open), 0) << "Return right after the path opened nothing";
  EXPECT_EQ(fl::GetChosenList(open), std::vector<std::u16string>{kadro::platform::Utf8ToUtf16(labels + "/crate.lbl")});

  std::vector<uint8_t> save = Block(empty);
  TypeIntoDialog("Save As", "pallet", "0");
  ASSERT_EQ(fl::KadroFileSaveDialog(save), 0) << "Return right after the name saved nothing";
  EXPECT_EQ(fl::GetChosenList(save), std::vector<std::u16string>{kadro::platform::Utf8ToUtf16(empty + "/pallet.lbl")});
}

}  // namespace
