// The file library's dialog block: fields at their fixed offsets, bounded writes, the chosen
// list, and the headless dialogs answered by the responder.
#include "platform/core/Folders.h"
#include "platform/filelib/FileDialogs.h"

#include "platform/core/TextConv.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"

#include <gtest/gtest.h>

namespace {

namespace fl = kadro::platform::filelib;

// Spells n bytes of the block from offset as lower-case hex, high nibble first, so a little-endian
// 0x1234 reads "3412". The caller must keep offset + n within the block.
std::string Hex(const std::vector<uint8_t>& block, size_t offset, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[block[offset + i] >> 4];
    s += digits[block[offset + i] & 15];
  }
  return s;
}

// The expected strings are read at literal offsets, not through the library's constants, so a
// shifted field shows up even if reader and writer shift together. Text takes two bytes a
// character plus a two-byte terminator: the eight characters of the filter fill 18 bytes.
TEST(FileDialogBlockTest, FieldsSitAtTheirOffsetsInLittleEndianUtf16) {
  std::vector<uint8_t> block = fl::NewDialogBlock();
  ASSERT_EQ(block.size(), 0x1183Cu);
  fl::PutBlockValue(block, fl::OwnerOffset, 0x1234);
  fl::PutBlockText(block, fl::FilterOffset, u"L|*.lbl|");
  fl::PutBlockText(block, fl::InitialFolderOffset, u"/d");
  fl::PutBlockText(block, fl::InitialNameOffset, u"é");
  fl::PutBlockText(block, fl::DefaultExtOffset, u"lbl");
  fl::PutBlockValue(block, fl::FlagsOffset, 0x204);
  fl::PutBlockValue(block, fl::FilterIndexOffset, 2);
  // The block opens with its own size, 0x1183C stored as 3c180100, which NewDialogBlock has
  // already filled in; the owner follows at once.
  EXPECT_EQ(Hex(block, 0x0, 8), "3c18010034120000");
  EXPECT_EQ(Hex(block, 0x10212, 18), "4c007c002a002e006c0062006c007c000000");
  EXPECT_EQ(Hex(block, 0x11212, 6), "2f0064000000");
  EXPECT_EQ(Hex(block, 0x1141C, 4), "e9000000");
  EXPECT_EQ(Hex(block, 0x11626, 8), "6c0062006c000000");
  // Flags and filter index are neighbours, so one read of eight bytes covers both.
  EXPECT_EQ(Hex(block, 0x11834, 8), "0402000002000000");
  EXPECT_EQ(fl::GetBlockText(block, fl::InitialFolderOffset), u"/d");
}

TEST(FileDialogBlockTest, WritesStayInsideTheirFieldAndTheChosenListEndsAtTheFirstNameThatDoesNotFit) {
  std::vector<uint8_t> block = fl::NewDialogBlock();
  // The default-extension field holds 0x107 characters, its terminator included.
  ASSERT_EQ(fl::FieldChars(fl::DefaultExtOffset), 0x107u);
  // The flags start right behind the default extension (0x11626 + 0x107 * 2 = 0x11834), so a
  // pattern put there first would be damaged by an overlong extension.
  fl::PutBlockValue(block, fl::FlagsOffset, 0xAABBCCDD);
  fl::PutBlockText(block, fl::DefaultExtOffset, std::u16string(5000, u'x'));
  EXPECT_EQ(fl::GetBlockText(block, fl::DefaultExtOffset), std::u16string(0x106, u'x'));
  EXPECT_EQ(fl::GetBlockValue(block, fl::FlagsOffset), 0xAABBCCDDu);  // the next field is untouched

  // The chosen field has room for 0x8000 characters: a folder, two names of 16000, and a third
  // that no longer fits with the list's closing empty name.
  const std::u16string folder = u"/labels", big(16000, u'a'), third(800, u'c');
  // Each name costs its length plus a terminator: 8 + 16001 + 16001 = 32010 of 32768 characters.
  // The third would need 801 more where 758 are left, so it is dropped whole instead of being cut.
  fl::PutChosenList(block, {folder, big, big, third});
  const std::vector<std::u16string> list = fl::GetChosenList(block);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], folder);
  EXPECT_EQ(fl::GetBlockValue(block, fl::FilterOffset), 0u);  // nothing spilled into the filter
}

// The responder outlives a test body, and the lambdas here capture locals by reference. Clearing
// it after each test keeps a later dialog from calling into variables that are gone.
class FileDialogTest : public ::testing::Test {
 protected:
  void TearDown() override { SetDialogResponder(nullptr); }
};

TEST_F(FileDialogTest, TheResponderSeesTheBlockAndItsAnswerComesBackInIt) {
  std::vector<uint8_t> block = fl::NewDialogBlock();
  fl::PutBlockText(block, fl::FilterOffset, u"Label (*.lbl)|*.lbl|Text (*.lbt)|*.lbt|");
  fl::PutBlockText(block, fl::InitialFolderOffset, u"/labels");
  fl::PutBlockValue(block, fl::FlagsOffset, fl::DialogMultiSelect);
  fl::PutBlockValue(block, fl::FilterIndexOffset, 2);
  std::vector<fl::TFileChooser::Filter> seen;
  // Runs inside the dialog call: what it reads was parsed from the block, and what it sets is
  // written back only once it returns IDOK.
  SetDialogResponder([&](TWindow& w) {
    auto& chooser = dynamic_cast<fl::TFileChooser&>(w);
    seen = chooser.Filters();
    EXPECT_FALSE(chooser.IsSave());
    EXPECT_TRUE(chooser.AllowsMany());
    EXPECT_EQ(chooser.InitialFolder(), "/labels");
    EXPECT_EQ(chooser.FilterPosition(), 2);
    chooser.ChooseMany("/labels", {"a.lbl", "b.lbl"});
    chooser.SelectFilter(1);
    chooser.SetReadOnly(true);
    return IDOK;
  });
  EXPECT_EQ(fl::KadroFileOpenDialog(block), 0);
  // Descriptions and patterns alternate between the bars, so four parts make two filters and the
  // closing bar adds no empty third.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].description, "Text (*.lbt)");
  EXPECT_EQ(seen[1].pattern, "*.lbt");
  // With several names the list starts with the folder and the names follow without it; a single
  // choice is one full path, as the save test below shows.
  EXPECT_EQ(fl::GetChosenList(block), (std::vector<std::u16string>{u"/labels", u"a.lbl", u"b.lbl"}));
  // Read-only is added to the flags the caller passed in; multi-select survives.
  EXPECT_EQ(fl::GetBlockValue(block, fl::FlagsOffset), fl::DialogMultiSelect | fl::DialogReadOnly);
  EXPECT_EQ(fl::GetBlockValue(block, fl::FilterIndexOffset), 1u);
}

// A dialog given no folder starts in the user's documents, not in the program's working folder.
TEST_F(FileDialogTest, WithoutAFolderTheDialogStartsInTheDocuments) {
  std::vector<uint8_t> block = fl::NewDialogBlock();
  // The marker tells a responder that never ran from one that was given an empty folder.
  std::string folder = "unset";
  SetDialogResponder([&](TWindow& w) {
    folder = dynamic_cast<fl::TFileChooser&>(w).InitialFolder();
    return IDCANCEL;
  });
  fl::KadroFileSaveDialog(block);
  EXPECT_EQ(folder, kadro::platform::DocumentsDir());
  EXPECT_FALSE(folder.empty());
}

// The dialogs return 0 for a choice, 1 for none and 2 for a block they do not accept. One block
// serves the first three calls, so the empty list at the end covers all of them.
TEST_F(FileDialogTest, CancelledEmptyOrMalformedAnswersChooseNothing) {
  std::vector<uint8_t> block = fl::NewDialogBlock();
  EXPECT_EQ(fl::KadroFileSaveDialog(block), 1);  // no responder, no display: cancelled
  SetDialogResponder([](TWindow&) { return IDOK; });
  EXPECT_EQ(fl::KadroFileSaveDialog(block), 1);  // OK without a name
  // A name was chosen before the cancel, yet it must not reach the block.
  SetDialogResponder([](TWindow& w) {
    dynamic_cast<fl::TFileChooser&>(w).Choose("/x.lbl");
    return IDCANCEL;
  });
  EXPECT_EQ(fl::KadroFileSaveDialog(block), 1);
  EXPECT_TRUE(fl::GetChosenList(block).empty());
  std::vector<uint8_t> small(100, 0);
  EXPECT_EQ(fl::KadroFileOpenDialog(small), 2);
  // Clearing the low byte turns the stored size 0x1183C into 0x11800. The vector still has its
  // full length, so it is the size field that gets the block refused.
  block[0] = 0;
  EXPECT_EQ(fl::KadroFileOpenDialog(block), 2);
}

// The extension comes from the pattern of the selected filter, "*.lbt" giving ".lbt"; "*.*" names
// none, so the default extension steps in, and if that is empty too the name stays bare.
TEST_F(FileDialogTest, ASavedNameWithoutExtensionTakesTheChosenFiltersOne) {
  struct Case {
    const char* typed;
    int filter;
    const char16_t* defaultExt;
    const char16_t* saved;
  };
  const Case cases[] = {
      {"/labels/gui1", 1, u"lbl", u"/labels/gui1.lbl"},
      {"/labels/gui1", 2, u"lbl", u"/labels/gui1.lbt"},       // the filter chosen in the dialog wins
      {"/labels/gui1.LBL", 2, u"lbl", u"/labels/gui1.LBL"},   // an extension of its own stays
      {"/labels/v1.2/gui1", 1, u"lbl", u"/labels/v1.2/gui1.lbl"},  // a dot in the folder is no extension
      {"/labels/gui1", 3, u"lbl", u"/labels/gui1.lbl"},       // "all files": the default extension
      {"/labels/gui1", 3, u"", u"/labels/gui1"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> block = fl::NewDialogBlock();
    fl::PutBlockText(block, fl::FilterOffset, u"Label (*.lbl)|*.lbl|Text (*.lbt)|*.lbt|All files|*.*|");
    fl::PutBlockText(block, fl::DefaultExtOffset, c.defaultExt);
    // Set anew on each pass because it refers to that pass's case.
    SetDialogResponder([&](TWindow& w) {
      auto& chooser = dynamic_cast<fl::TFileChooser&>(w);
      chooser.Choose(c.typed);
      chooser.SelectFilter(c.filter);
      return IDOK;
    });
    ASSERT_EQ(fl::KadroFileSaveDialog(block), 0) << c.typed;
    EXPECT_EQ(fl::GetChosenList(block), (std::vector<std::u16string>{c.saved})) << c.typed << " filter " << c.filter;
  }
  // An opened name is taken as it is.
  std::vector<uint8_t> block = fl::NewDialogBlock();
  fl::PutBlockText(block, fl::FilterOffset, u"Label (*.lbl)|*.lbl|");
  SetDialogResponder([](TWindow& w) {
    dynamic_cast<fl::TFileChooser&>(w).Choose("/labels/gui1");
    return IDOK;
  });
  ASSERT_EQ(fl::KadroFileOpenDialog(block), 0);
  EXPECT_EQ(fl::GetChosenList(block), (std::vector<std::u16string>{u"/labels/gui1"}));
}

}  // namespace
