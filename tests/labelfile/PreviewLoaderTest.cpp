// The open dialog's preview: the label and stock loaders and what the dialog shows of a file.
#include "label/TLabel.h"
#include "services/TIO.h"
#include "labelfile/TKadroLoader.h"
#include "designwin/TLabelOpenDialog.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "labelfile/TStockDocument.h"
#include "platform/filelib/FileDialogs.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "services/TDeskTop.h"
#include "tests/labelfile/SampleLabel.h"
#include "tests/support/KadroFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class PreviewLoaderTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    DeskTop = TDeskTop();
    kadro::test::DeclareDefaultLabelPrinter(InHome("dock.prn"));
  }
  void TearDown() override {
    SetDialogResponder(nullptr);
    kadro::test::ForgetLabelPrinters();
    DeskTop = TDeskTop();
    KadroTest::TearDown();
  }
  std::string WriteLabel(const std::string& name, bool previews) {
    DeskTop.SavePreview = previews;
    const std::string path = InHome(name);
    kadroDocManager manager(dmMDI, nullptr, {});
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(path);
    TLabelSettings& s = doc.GetLabel()->GetSettings();
    s.Title = "Shelf";
    s.Description = "North store";
    s.Author = "Ana";
    kadro::test::AddSampleObject(*doc.GetLabel(), KindRectangle, 1);
    EXPECT_TRUE(doc.Commit(true));
    return path;
  }
  // A stock stream written by hand: magic (unless left out), version, the preview block of
  // versions above 20 (count and the bytes, which may disagree), the three texts.
  std::string WriteStock(const std::string& name, int version, unsigned long count, const std::string& bytes,
                         bool magic = true) {
    const std::string path = InHome(name);
    std::ofstream out(path, std::ios::binary);
    TIO io;
    io.AttachOutStream(0, &out);
    if (magic) {
      io.WriteText("KadroPowr");
      io.WriteInt(version);
    }
    if (magic && version > 20) {
      io.WriteULong(count);
      if (!bytes.empty()) io.WriteHugeBytes(bytes.data(), static_cast<long>(bytes.size()));
    }
    io.WriteText("A4 sheet");
    io.WriteText("Twenty-one per page");
    io.WriteText("Stock author");
    io.Flush();
    io.AttachOutStream(0, nullptr);
    return path;
  }
  static std::string SmallDib() {
    TDib dib(4, 3, 24);
    dib.SetPixel(1, 1, RGB(200, 10, 10));
    return std::string(dib.Packed().begin(), dib.Packed().end());
  }
  TLabelOpenDialog dialog{nullptr, "Label|*.lbl;*.lbt|", "", 1001, "Insert"};
};

TEST_F(PreviewLoaderTest, ALabelFileShowsItsPictureAndTextsAlsoUnderABackupName) {
  const std::string path = WriteLabel("shelf.lbl", true);
  const std::string backup = path + ".bak";
  std::filesystem::copy_file(path, backup);
  for (const std::string& name : {path, backup}) {
    dialog.Preview.reset();
    dialog.PreviewTexts = {};
    EXPECT_EQ(dialog.LoadPreview(name), 1);
    ASSERT_TRUE(dialog.Preview.has_value()) << name;
    EXPECT_GT(dialog.Preview->Width(), 0);
    EXPECT_EQ(dialog.PreviewTexts[TPreviewOpenDialog::AuthorText], "Ana");
    EXPECT_EQ(dialog.PreviewTexts[TPreviewOpenDialog::DescriptionText], "North store");
    EXPECT_EQ(dialog.PreviewTexts[TPreviewOpenDialog::TitleText], "Shelf");
  }

  // Saved without previews: the texts, no picture.
  const std::string plain = WriteLabel("plain.lbl", false);
  dialog.PreviewTexts = {};
  dialog.LoadPreview(plain);
  EXPECT_FALSE(dialog.Preview.has_value());
  EXPECT_EQ(dialog.PreviewTexts[TPreviewOpenDialog::TitleText], "Shelf");

  // A text label and a missing file show no picture and leave the texts.
  dialog.LoadPreview(path);
  dialog.LoadPreview(InHome("shelf.lbt"));
  EXPECT_FALSE(dialog.Preview.has_value());
  dialog.LoadPreview(path);
  { std::ofstream(InHome("x.lbt")) << "[GENERAL]\r\n"; }
  dialog.LoadPreview(InHome("x.lbt"));
  EXPECT_FALSE(dialog.Preview.has_value());
  EXPECT_EQ(dialog.PreviewTexts[TPreviewOpenDialog::TitleText], "Shelf");
}

TEST_F(PreviewLoaderTest, StockFilesByVersionAndPreviewCount) {
  struct Case {
    const char* name;
    int version;
    unsigned long count;
    std::string bytes;
    bool magic;
    bool picture;
    bool texts;
  } cases[] = {
      {"v20.stk", 20, 0, "", true, false, true},             // texts right after the version
      {"v21.stk", 21, 0, "", true, false, true},             // a count of 0: no picture
      {"dib.stk", 21, 0, SmallDib(), true, true, true},      // count filled in below
      {"huge.stk", 21, 0xFFFFFFFFul, "", true, false, true},  // beyond the cap: nothing is read for it
      {"past.stk", 21, 5000, "abc", true, false, false},     // more than the stream holds
      {"liar.stk", 21, 3, "abc", true, false, true},         // a count that matches bytes but no DIB
      {"old.stk", 0, 0, "", false, false, true},             // no magic: texts from the first byte
  };
  for (Case& c : cases) {
    if (c.picture) c.count = static_cast<unsigned long>(c.bytes.size());
    const std::string path = WriteStock(c.name, c.version, c.count, c.bytes, c.magic);
    TStockLoader loader;
    loader.SetDocPath(path);
    const bool ok = loader.Open(0);
    EXPECT_EQ(loader.Preview.has_value(), c.picture) << c.name;
    EXPECT_EQ(ok && loader.Title == "A4 sheet" && loader.Author == "Stock author", c.texts) << c.name;
    if (c.picture && loader.Preview) {
      EXPECT_EQ(loader.Preview->GetPixel(1, 1), RGB(200, 10, 10));
    }
  }
  TStockLoader missing;
  EXPECT_THROW(missing.Open(0, InHome("none.stk")), TXOwl);
}

// A saved stock file carries the 100 % preview of its label right after its version, where the
// open dialog's loader shows it; with previews switched off the block says there is none.
TEST_F(PreviewLoaderTest, ASavedStockCarriesItsPreviewForTheOpenDialog) {
  kadroDocManager manager(dmMDI, nullptr, {});
  for (bool previews : {true, false}) {
    SCOPED_TRACE(previews);
    DeskTop.SavePreview = previews;
    const std::string path = InHome(previews ? "with.stk" : "without.stk");
    std::vector<uint8_t> picture;
    {
      TStockDocument doc(nullptr, &manager);
      doc.SetDocPath(path);
      TLabelSettings& s = doc.GetLabel()->GetSettings();
      s.LabelSizeX = 6000, s.LabelSizeY = 3000;
      s.Title = "A4 sheet";
      ASSERT_TRUE(doc.Commit(true));
      if (previews) {
        auto dib = doc.GetLabel()->MakePreviewDib(100, 100, false, true);
        ASSERT_TRUE(dib.has_value());
        picture = dib->Packed();
      }
    }
    // The head of the file: magic, version, the count and the packed picture.
    std::ostringstream expected;
    {
      TIO io;
      io.AttachOutStream(0, &expected);
      io.WriteText("KadroPowr");
      io.WriteInt(29);
      io.WriteULong(static_cast<unsigned long>(picture.size()));
      if (!picture.empty()) io.WriteHugeBytes(picture.data(), static_cast<long>(picture.size()));
      io.Flush();
      io.AttachOutStream(0, nullptr);
    }
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GE(file.size(), expected.str().size());
    EXPECT_EQ(file.substr(0, expected.str().size()), expected.str());

    TStockLoader loader;
    loader.SetDocPath(path);
    ASSERT_TRUE(loader.Open(0));
    EXPECT_EQ(loader.Title, "A4 sheet");
    ASSERT_EQ(loader.Preview.has_value(), previews);
    if (previews) {
      EXPECT_EQ(loader.Preview->Width(), 100);
      EXPECT_EQ(loader.Preview->Height(), 100);
      EXPECT_EQ(loader.Preview->Packed(), picture);
    }
  }
}

TEST_F(PreviewLoaderTest, TheRunningDialogFollowsTheSelectionAndAnswersTheChosenFile) {
  const std::string label = WriteLabel("shelf.lbl", true);
  const std::string stock = WriteStock("sheet.STK", 20, 0, "");
  std::string titleSeen;
  SetDialogResponder([&](TWindow& w) {
    auto& chooser = dynamic_cast<kadro::platform::filelib::TFileChooser&>(w);
    chooser.SelectionChanged(stock);
    titleSeen = dialog.PreviewTexts[TPreviewOpenDialog::TitleText];
    // What the dialog's pane gets: the picture and the texts, one a line.
    const auto pane = chooser.SelectionChanged(label);
    EXPECT_TRUE(pane.picture.has_value());
    EXPECT_EQ(pane.text, "Ana\nNorth store\nShelf");
    chooser.Choose(label);
    return IDOK;
  });
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_EQ(titleSeen, "A4 sheet");
  EXPECT_EQ(dialog.PreviewTexts[TPreviewOpenDialog::TitleText], "Shelf");
  EXPECT_TRUE(dialog.Preview.has_value());
  EXPECT_EQ(dialog.GetFileName(), label);
}

}  // namespace
