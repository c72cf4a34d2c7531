// The picture wizard: where a large picture goes on the label, the printer's stored graphics
// in their list, and the refusals that leave the label as it was.
#include "wizards/TDeGraphWizard.h"

#include "platform/filelib/FileDialogs.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TControl.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "platform/imaging/TPictureOpenDialog.h"
#include "platform/servers/ErrorHandlerServer.h"
#include "platform/servers/OutsideServers.h"
#include "richobjects/TGraphics.h"
#include "tests/objects/PrinterBench.h"
#include "variables/TVar.h"

#include <fstream>
#include <functional>

namespace {

using kadro::platform::ShownError;

// Each row holds a picture size and turn against paper of 1200 x 900 and a label of 1000 x 800.
// The shorter side scales from the full label and is centred: 3000 x 1000 gives 1000 * 1000 / 3000
// = 333 high, top (800 - 333) / 2 = 233, bottom 566. The filled side is drawn in from the edges,
// to 1..998 across or 1..798 down. For 2000 x 1900, full width would need 950 of 800, so the
// height rules: 800 * 2000 / 1900 = 842 wide, from 79 to 921.
TEST(PictureFitTest, ALargePictureFillsTheLabelAcrossOrDown) {
  const struct {
    long w, h;
    int rotation;
    // False when the picture already fits the paper, which is the measure here, not the label: 800
    // x 850 is taller than the 800 of the label but within the 900 of the paper, so it stays.
    bool fitted;
    RECT box;
  } cases[] = {
      {3000, 1000, 0, true, {1, 233, 998, 566}},    // full width, centred down
      {1000, 3000, 0, true, {367, 1, 633, 798}},    // full height, centred across
      {1000, 3000, 90, true, {1, 233, 998, 566}},   // turned: wide again
      {800, 850, 0, false, {}},                     // fits the paper: stays
      {2000, 1900, 0, true, {79, 1, 921, 798}},     // too tall at full width: full height
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "@" + std::to_string(c.rotation));
    RECT box{};
    POINT offset{};
    const bool fitted = TDeGraphWizard::FitPicture(c.w, c.h, c.rotation, 1200, 900, 1000, 800, POINT{1, 1},
                                                   POINT{2, 2}, box, offset);
    ASSERT_EQ(fitted, c.fitted);
    // An unfitted row has no expected box, so only the returned flag counts for it.
    if (!fitted) continue;
    EXPECT_EQ(box.left, c.box.left);
    EXPECT_EQ(box.top, c.box.top);
    EXPECT_EQ(box.right, c.box.right);
    EXPECT_EQ(box.bottom, c.box.bottom);
    // The offset is taken from the box's right and bottom edges, not from its width and height:
    // right 998 gives 500 - 499 = 1, and bottom 566 gives 400 - 283 = 117.
    EXPECT_EQ(offset.x, 500 - box.right / 2);
    EXPECT_EQ(offset.y, 400 - box.bottom / 2);
  }
}

// A short path comes back unchanged. The 41-character one keeps its drive, its last folder and its
// file name, with the folders between replaced by dots.
TEST(PictureFitTest, StoredNamesAreShortenedToDriveFolderAndFile) {
  EXPECT_EQ(TMCGraphicsDialog::DisplayName("C:\\LOGOS\\LOGO.BMP"), "C:\\LOGOS\\LOGO.BMP");
  const std::string deep = "C:\\GRAPHICS\\COMPANY\\LOGOS\\KADRO_20245.BMP";
  ASSERT_EQ(deep.size(), 41u);
  EXPECT_EQ(TMCGraphicsDialog::DisplayName(deep), "C:\\...\\LOGOS\\KADRO_20245.BMP");
}

// Drives the wizard without a user: a responder stands in for each modal dialog and answers with a
// button id, while refused input is collected in shown instead of appearing on screen. Tests then
// compare the label's objects with what was reported.
class PictureWizardTest : public PrinterBench {
 protected:
  void SetUp() override {
    // The base goes first because the lines below already write to label.
    PrinterBench::SetUp();
    kadro::platform::RegisterOutsideServers();
    kadro::platform::SetErrorDisplay([this](const ShownError& e) {
      shown.push_back(e);
      return 1;
    });
    app_ = std::make_unique<TApplication>("test");
    // A label of 100 x 80 mm on paper of 120 x 90 mm.
    label->Settings.LabelSizeX = 10000;
    label->Settings.LabelSizeY = 8000;
    label->Settings.PageSizeX = 12000;
    label->Settings.PageSizeY = 9000;
  }
  void TearDown() override {
    // Responders hold references to locals of a test or of Run, and the error display holds this
    // fixture, so both are taken out before anything they point to goes away.
    SetDialogResponder(nullptr);
    kadro::platform::SetErrorDisplay(nullptr);
    app_.reset();
    PrinterBench::TearDown();
  }
  // Writes a 40 x 20 PNG of a single colour into the test's home folder and returns its full path.
  // With one colour throughout, reading any pixel later tells which file a picture came from.
  std::string PictureFile(const std::string& name, COLORREF colour = RGB(0, 0, 0)) {
    TDib dib(40, 20, 24);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) dib.SetPixel(x, y, colour);
    const std::string path = InHome(name);
    const auto bytes = kadro::platform::imaging::EncodePng(dib);
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be opened as soon as the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // Runs the wizard once with the script; the script answers the button to press.
  int Run(TGraphics* existing, const std::function<int(TWindow&)>& script) {
    bool first = true;
    SetDialogResponder([&](TWindow& w) {
      if (!first || dynamic_cast<TDeGraphWizard*>(&w) == nullptr) return script(w);
      first = false;
      return script(w);
    });
    TDeGraphWizard wizard(nullptr, label.get(), nullptr);
    // These are screen coordinates; the stored-size test converts the same 10, 10 through
    // ScreenScale to find where the object should lie.
    wizard.InsertionPoint = POINT{10, 10};
    if (existing) wizard.SetGraphic(existing);
    const int result = wizard.Execute();
    // Read while the wizard still exists. Tests use the pointer after Run returns, so the object
    // must outlive the wizard.
    added = wizard.Result();
    return result;
  }
  // Finishes the wizard on the picture with the name typed; a refusal cancels the second try.
  int ChooseFor(TGraphics* g, const std::string& name) {
    int attempts = 0;
    return Run(g, [&](TWindow& w) {
      if (attempts++ > 0) return IDCANCEL;
      dynamic_cast<TDeGraphWizard&>(w).NameEdit()->SetText(name);
      return TWizzard::FinishId;
    });
  }
  // Comparing the whole list of ids checks the number and order of messages too, so a second,
  // unexpected message fails the test.
  std::vector<int> ShownIds() const {
    std::vector<int> ids;
    for (const ShownError& e : shown) ids.push_back(e.id);
    return ids;
  }

  std::unique_ptr<TApplication> app_;
  std::vector<ShownError> shown;
  TGraphics* added = nullptr;
};

TEST_F(PictureWizardTest, AMissingFileIsRefusedWithItsName) {
  const std::string missing = InHome("nowhere.png");
  for (const std::string& name : {std::string(), missing}) {
    // Both names run in one fixture, so the first name's message must go before the second is
    // counted.
    shown.clear();
    int attempts = 0;
    Run(nullptr, [&](TWindow& w) {
      auto& wizard = dynamic_cast<TDeGraphWizard&>(w);
      if (attempts++ > 0) return IDCANCEL;
      wizard.NameEdit()->SetText(name);
      return TWizzard::FinishId;
    });
    // An empty name is no existing file either: the file message, not the name message.
    ASSERT_EQ(ShownIds(), std::vector<int>{15030});
    EXPECT_EQ(shown[0].insert, "FileName=" + name);
    EXPECT_TRUE(label->GetObjects().Size() == 0u);
  }
}

TEST_F(PictureWizardTest, ANewPictureFromAFileJoinsTheLabelSelected) {
  const std::string file = PictureFile("small.png");
  const int result = Run(nullptr, [&](TWindow& w) {
    dynamic_cast<TDeGraphWizard&>(w).NameEdit()->SetText(file);
    return TWizzard::FinishId;
  });
  EXPECT_EQ(result, IDOK);
  ASSERT_EQ(label->GetObjects().Size(), 1u);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->FileName, file);
  EXPECT_EQ(added->ViewState, ViewSelected);
  // The folder is remembered with its trailing slash, and on TLabel itself rather than on one
  // label.
  EXPECT_EQ(TLabel::LastPictureFolder, Home() + "/");
}

TEST_F(PictureWizardTest, StoredGraphicsAreListedShortAndChosenWhole) {
  const std::string deep = "C:\\GRAPHICS\\COMPANY\\LOGOS\\KADRO_20245.BMP";
  // The replaced Graphics section names only the long path, yet the list below also shows CE_MARK
  // and RECYCLE after it.
  Bind(ModelWith("kadro-tl203.model", {{"Graphics", "Graphic = " + deep}}));
  std::vector<std::string> listed;
  std::string chosen;
  SetDialogResponder([&](TWindow& w) {
    auto& dialog = dynamic_cast<TMCGraphicsDialog&>(w);
    for (int i = 0; i < dialog.List()->GetCount(); ++i) listed.push_back(dialog.List()->GetString(i));
    // The row is picked by position: its text has lost the middle folders, so the full name must
    // come from what the dialog keeps for row 0, not from the displayed string.
    dialog.List()->Pick(0);
    return IDOK;
  });
  // The dialog takes chosen by reference and leaves the full stored name in it after OK.
  TMCGraphicsDialog dialog(nullptr, label.get(), chosen);
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_EQ(listed, (std::vector<std::string>{"C:\\...\\LOGOS\\KADRO_20245.BMP", "CE_MARK", "RECYCLE"}));
  EXPECT_EQ(chosen, deep);
}

// A graphic of the printer placed anew takes its stored size where it was put (it was a point,
// which no printer prints).
TEST_F(PictureWizardTest, ANewStoredGraphicTakesItsStoredSize) {
  Bind("kadro-tl203.model");  // LOGO is 40 x 20 dots
  const int result = Run(nullptr, [&](TWindow& w) {
    auto& wizard = dynamic_cast<TDeGraphWizard&>(w);
    wizard.StoredBox()->Check();
    wizard.NameEdit()->SetText("LOGO");
    return TWizzard::FinishId;
  });
  ASSERT_EQ(result, IDOK);
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(added->OnMemoryCard);
  // Two scales meet here: the size comes from printer dots through PrinterScale, the position from
  // screen coordinates through ScreenScale. Mixing them up would give a wrong size or place.
  const SIZE stored = ToLogicalSize(label->PrinterScale, 40, 20);
  const POINT at = ToLogicalPoint(label->ScreenScale, 10, 10);
  EXPECT_EQ(added->Rect.left, at.x);
  EXPECT_EQ(added->Rect.top, at.y);
  EXPECT_EQ(added->Width(), stored.cx);
  EXPECT_EQ(added->Height(), stored.cy);
}

TEST_F(PictureWizardTest, AnUnknownStoredGraphicLeavesThePictureAsItWas) {
  Bind("kadro-tl203.model");
  const std::string file = PictureFile("kept.png");
  auto* g = Place(new TGraphics(label.get(), label->NewObjectId(), 100, 100, file));
  // Copied before the run so that the rectangle can be compared after the refusal.
  const RECT before = g->Rect;
  int attempts = 0;
  Run(g, [&](TWindow& w) {
    auto& wizard = dynamic_cast<TDeGraphWizard&>(w);
    if (attempts++ > 0) return IDCANCEL;
    wizard.StoredBox()->Check();
    wizard.NameEdit()->SetText("NO_SUCH_GRAPHIC");
    return TWizzard::FinishId;
  });
  EXPECT_EQ(ShownIds(), std::vector<int>{1176});
  ASSERT_EQ(label->GetObjects().Size(), 1u);
  // The same pointer is expected, so a refusal may not swap the object for a fresh one even if its
  // values match.
  EXPECT_EQ(label->GetObjects()[0], g);
  EXPECT_EQ(g->FileName, file);
  EXPECT_FALSE(g->OnMemoryCard);
  EXPECT_EQ(g->Rect.left, before.left);
  EXPECT_EQ(g->Rect.right, before.right);

  // A graphic the printer keeps is taken.
  shown.clear();
  // The script below shares this counter; left at its old value, the first call would cancel at
  // once.
  attempts = 0;
  EXPECT_EQ(Run(g, [&](TWindow& w) {
              auto& wizard = dynamic_cast<TDeGraphWizard&>(w);
              if (attempts++ > 0) return IDCANCEL;
              wizard.StoredBox()->Check();
              // Typed in lower case on purpose: the name is matched regardless of case and the
              // object reports the printer's own spelling, CE_MARK.
              wizard.NameEdit()->SetText("ce_mark");
              return TWizzard::FinishId;
            }),
            IDOK);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(g->OnMemoryCard);
  EXPECT_EQ(g->StoredGraphicName(), "CE_MARK");
}

// A graphic the printer keeps has no picture here: the new object takes the size the printer
// keeps the graphic at, not a dot.
TEST_F(PictureWizardTest, ANewGraphicStoredInThePrinterTakesItsStoredSize) {
  Bind("kadro-tl203.model");  // RECYCLE: 32 x 32 dots
  EXPECT_EQ(Run(nullptr, [&](TWindow& w) {
              auto& wizard = dynamic_cast<TDeGraphWizard&>(w);
              wizard.StoredBox()->Check();
              wizard.NameEdit()->SetText("RECYCLE");
              return TWizzard::FinishId;
            }),
            IDOK);
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(added->OnMemoryCard);
  const SIZE stored = ToLogicalSize(label->PrinterScale, 32, 32);
  EXPECT_EQ(added->Width(), stored.cx);
  EXPECT_EQ(added->Height(), stored.cy);
  // Checks the conversion itself, since the two comparisons above would also pass if it gave
  // nearly nothing. 32 / 203 inch is about 4.0 mm, or 400 hundredths, so 300 leaves room for
  // rounding.
  EXPECT_GT(added->Width(), 300) << "32 dots at 203 dpi are 4 mm";
}

TEST_F(PictureWizardTest, TheFileChooserTakesOnlyAnExistingFile) {
  const std::string file = PictureFile("pick.png");
  for (const auto& [typed, expected] : std::vector<std::pair<std::string, std::string>>{
           {"pick.png", file}, {"missing.png", ""}}) {
    SCOPED_TRACE(typed);
    int asked = 0;
    SetDialogResponder([&](TWindow& w) {
      auto& dialog = dynamic_cast<TPictureOpenDialog&>(w);
      // Reached only for missing.png: its OK is refused and the dialog asks again, and the cancel
      // makes the call return false with name still empty.
      if (asked++ > 0) return IDCANCEL;
      EXPECT_GE(dialog.FilesList()->FindExactString("pick.png"), 0);
      dialog.NameEdit()->SetText(typed);
      return IDOK;
    });
    std::string name;
    EXPECT_EQ(dedoz4Open(nullptr, name, Home(), 6, "ENG", 0), !expected.empty());
    EXPECT_EQ(name, expected);
  }
}

TEST_F(PictureWizardTest, ThePictureOfAnExistingObjectIsExportedToTheChosenFile) {
  const std::string file = PictureFile("source.png");
  auto* g = Place(new TGraphics(label.get(), label->NewObjectId(), 100, 100, file));
  const std::string target = InHome("copy");  // no extension: the picture's own is added
  bool offered = false;
  std::string suggested;
  SetDialogResponder([&](TWindow& w) {
    // Clicking export opens the file chooser while the wizard is still up, so this responder is
    // entered a second time from inside the first call. The chooser is tested for first because
    // the reference cast to the wizard below throws on any other window.
    if (auto* chooser = dynamic_cast<kadro::platform::filelib::TFileChooser*>(&w)) {
      suggested = chooser->InitialName();
      chooser->Choose(target);
      return IDOK;
    }
    auto& wizard = dynamic_cast<TDeGraphWizard&>(w);
    TWindow* button = wizard.ChildWithId(TDeGraphWizard::ExportId);
    offered = button != nullptr && button->IsWindowVisible();
    if (offered) static_cast<TButton*>(button)->Click();
    // The wizard is cancelled after the export, so the written file does not depend on finishing
    // it.
    return IDCANCEL;
  });
  TDeGraphWizard wizard(nullptr, label.get(), nullptr);
  wizard.SetGraphic(g);
  wizard.Execute();
  EXPECT_TRUE(offered);
  EXPECT_EQ(suggested, "source.png");
  auto back = kadro::platform::imaging::ReadImageFile(target + ".png");
  ASSERT_TRUE(back);
  // 40 is the width of the source file, so the picture is exported at its own size, not at the
  // object's 100 x 100.
  EXPECT_EQ(back->Width(), 40);
  EXPECT_TRUE(shown.empty());

  // A new picture has nothing to export yet.
  offered = true;
  Run(nullptr, [&](TWindow& w) {
    TWindow* button = w.ChildWithId(TDeGraphWizard::ExportId);
    offered = button != nullptr && button->IsWindowVisible();
    return IDCANCEL;
  });
  EXPECT_FALSE(offered);
}

TEST_F(PictureWizardTest, AVariablesPictureKeepsItsLinkUntilAReadableFileIsChosen) {
  const std::string red = PictureFile("red.png", RGB(255, 0, 0));
  const std::string blue = PictureFile("blue.png", RGB(0, 0, 255));
  const std::string broken = InHome("broken.png");
  // The file exists but holds no image, so it gets past the check for a missing file and fails on
  // reading, with a different message id from the missing-file test.
  std::ofstream(broken, std::ios::binary) << "not a picture at all";
  auto* variable = new TVar(label.get(), 1);
  label->Vars.Add(variable);
  auto* g = Place(new TGraphics(label.get(), label->NewObjectId()));
  g->Variable = variable;
  // The link is set by hand, so the count is raised by hand as well; the wizard is expected to
  // bring it back to 0 when it ends the link.
  ++variable->UseCount;
  ASSERT_TRUE(g->SetContents(TKadroContents(red), -1, 0));

  // Refused while the picture is whole: still linked, still red, still on the label.
  EXPECT_EQ(ChooseFor(g, broken), IDCANCEL);
  EXPECT_EQ(ShownIds(), std::vector<int>{1013});
  EXPECT_EQ(g->Variable, variable);
  EXPECT_EQ(variable->UseCount, 1);
  EXPECT_EQ(g->FileName, red);
  EXPECT_EQ(g->GetDib()->GetPixel(0, 0), RGB(255, 0, 0));
  ASSERT_EQ(label->GetObjects().Size(), 1u);

  // The link ends before the chosen file is taken: the file shows, not the unknown stand-in.
  shown.clear();
  EXPECT_EQ(ChooseFor(g, blue), IDOK);
  EXPECT_TRUE(shown.empty());
  // Link and count must change together: a cleared pointer with the count still at 1 would leave
  // the variable looking used.
  EXPECT_EQ(g->Variable, nullptr);
  EXPECT_EQ(variable->UseCount, 0);
  EXPECT_EQ(g->FileName, blue);
  ASSERT_NE(g->GetDib(), nullptr);
  EXPECT_EQ(g->GetDib()->GetPixel(0, 0), RGB(0, 0, 255));
}

TEST_F(PictureWizardTest, AMissingPictureReadsTheFileFoundForIt) {
  const std::string found = PictureFile("found.png", RGB(0, 255, 0));
  auto* g = Place(new TGraphics(label.get(), label->NewObjectId()));
  // As the label reader leaves a picture whose file was gone: the stand-in, marked missing.
  g->FileName = InHome("gone.png");
  g->Status = StatusPictureError;
  g->LoadPicture(true);
  // Both conditions are confirmed before the run; were the picture already green or not marked
  // missing, the checks at the end would prove nothing.
  ASSERT_TRUE(g->Missing);
  ASSERT_NE(g->GetDib()->GetPixel(5, 5), RGB(0, 255, 0));

  EXPECT_EQ(ChooseFor(g, found), IDOK);
  EXPECT_TRUE(shown.empty());
  EXPECT_FALSE(g->Missing);
  EXPECT_EQ(g->FileName, found);
  EXPECT_EQ(g->GetDib()->GetPixel(5, 5), RGB(0, 255, 0));
}

}  // namespace
