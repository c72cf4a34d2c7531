// Tools > Options: the folders, the unit of new labels and the switches reach the preferences and
// the settings; a folder that is not there keeps the dialog open and changes nothing.
#include "app/ModuleRegistration.h"
#include "app/TOptionsDialog.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "services/CommandIds.h"
#include "services/TRegProfile.h"
#include "tests/app/AppWindowFixture.h"

#include <filesystem>

namespace {

class TOptionsDialogTest : public kadro::test::AppWindowTest {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    labels = InHome("labels");
    std::filesystem::create_directories(labels);
    DeskTop.LabelsDir = DeskTop.DatabaseDir = DeskTop.ImportDir = DeskTop.ExportDir = labels;
    DeskTop.GraphicsDir = labels;
    DeskTop.CurrentUnit = TUnit::Cm;
    DeskTop.Loaded = true;
    SetMessageBoxResponder([this](const TMessageBoxInfo& box) {
      boxes.push_back(box.text);
      return IDOK;
    });
  }
  // Runs the command; edit fills in the dialog as a user would, then OK is pressed.
  // A dialog still open after that is cancelled.
  void RunOptions(const std::function<void(TOptionsDialog&)>& edit) {
    int answers = 0;
    SetDialogResponder([&](TWindow& w) {
      if (answers++ > 0) return IDCANCEL;
      auto& dialog = dynamic_cast<TOptionsDialog&>(w);
      shown = dialog.Xfer;
      edit(dialog);
      return IDOK;
    });
    Command(Cmd::Options);
    SetDialogResponder(nullptr);
  }
  static void Type(TOptionsDialog& d, int id, const std::string& text) {
    dynamic_cast<TEdit&>(*d.ChildWithId(id)).SetText(text);
  }
  std::string labels;
  std::vector<std::string> boxes;
  TOptionsDialogXfer shown;
};

TEST_F(TOptionsDialogTest, OkTakesTheFoldersUnitAndSwitchesAndSavesThem) {
  const std::string pictures = InHome("pictures");
  std::filesystem::create_directories(pictures);
  const bool printerCheck = DeskTop.PrinterCheckEnabled;
  RunOptions([&](TOptionsDialog& d) {
    d.Xfer.Unit.Select(2);
    d.TransferData(TTransferDirection::Set);
    Type(d, TOptionsDialog::FirstFolderId + 1, " " + pictures + "/ ");
    Type(d, TOptionsDialog::FirstFolderId + 2, "");  // databases: left empty
    dynamic_cast<TCheckBox&>(*d.ChildWithId(TOptionsDialog::FirstSwitchId + 4)).SetCheck(printerCheck ? 0 : 1);
  });
  // The dialog showed what the preferences held.
  EXPECT_EQ(shown.Folders[0], labels);
  ASSERT_EQ(shown.Unit.Strings, (std::vector<std::string>{"cm", "mm", "in"}));
  EXPECT_EQ(shown.Unit.SelIndex, 0);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(DeskTop.GraphicsDir, pictures);
  EXPECT_EQ(DeskTop.CurrentGraphicsDir, pictures);
  EXPECT_EQ(DeskTop.DatabaseDir, labels);  // empty means the labels folder
  EXPECT_EQ(DeskTop.CurrentUnit, static_cast<int>(TUnit::In));
  EXPECT_NE(DeskTop.PrinterCheckEnabled, printerCheck);
  EXPECT_EQ(GetLabelTemplate()->GetDirectory(), labels);
  // Saved: the next start reads them.
  EXPECT_EQ(TRegProfile("DESKTOP", true, true).GetString("Graphics directory", ""), pictures);
  EXPECT_EQ(TRegProfile("DESKTOP", true, true).GetInt("Current unit", -1), static_cast<long>(TUnit::In));
  EXPECT_EQ(TRegProfile("Production", true, false).GetString("PrinterCheckEnabled", ""), printerCheck ? "0" : "1");
}

TEST_F(TOptionsDialogTest, AFolderThatIsNotThereKeepsEverythingAsItWas) {
  const std::string missing = InHome("nowhere");
  RunOptions([&](TOptionsDialog& d) {
    d.Xfer.Unit.Select(1);
    d.TransferData(TTransferDirection::Set);
    Type(d, TOptionsDialog::FirstFolderId, missing);
  });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("\"" + missing + "\" does not exist"), std::string::npos) << boxes[0];
  EXPECT_EQ(DeskTop.LabelsDir, labels);
  EXPECT_EQ(DeskTop.CurrentUnit, static_cast<int>(TUnit::Cm));
  EXPECT_EQ(TRegProfile("DESKTOP", true, true).GetString("Labels directory", "unset"), "unset");
}

// A fresh user has no folders set: OK with the fields left empty is no error.
TEST_F(TOptionsDialogTest, EmptyFoldersStayEmpty) {
  DeskTop.LabelsDir = DeskTop.GraphicsDir = DeskTop.DatabaseDir = DeskTop.ImportDir = DeskTop.ExportDir = "";
  RunOptions([](TOptionsDialog&) {});
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(DeskTop.LabelsDir, "");
  EXPECT_EQ(TRegProfile("DESKTOP", true, true).GetString("Export directory", "unset"), "");
}

}  // namespace
