// What the label reader decides beyond the stored values: the printer the label is bound to, what
// a linked stock overrides, variables linked to objects by name and unused outputs dropped.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "functions/TOperator.h"
#include "label/TLabel.h"
#include "label/TLabelEditorHooks.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "platform/servers/ErrorHandlerServer.h"
#include "richobjects/TBarcode.h"
#include "richobjects/TGraphics.h"
#include "services/TExtKadroError.h"
#include "tests/support/MetafileWriter.h"
#include "services/TDeskTop.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "objects/TObject.h"
#include "platform/core/SharedMemory.h"
#include "platform/core/TextConv.h"
#include "platform/ole/AutoServerRegistry.h"
#include "services/JobState.h"
#include "services/TIStockManagerProxy.h"
#include "tests/labelfile/SampleLabel.h"
#include "tests/support/KadroFixture.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"

namespace {

using kadro::platform::RegisterAutoServer;
using kadro::platform::UnregisterAutoServer;
using kadro::platform::Utf16ToUtf8;
using kadro::test::FillSampleLabel;

// The stock-management server: answers its definition text and writes the stock's printer
// settings into the file it is given.
class StockServer : public TAutoDispatch {
 public:
  TAutoVal Invoke(int32_t dispId, TDispatchKind, std::vector<TAutoVal>& args, bool& ok) override {
    ok = true;
    if (dispId == 5) return TAutoVal(int32_t(1));  // initialised
    if (dispId == 201 && args.size() == 5) {
      devModeFile = Utf16ToUtf8(args[2].Get<std::u16string>());
      pictureFile = Utf16ToUtf8(args[3].Get<std::u16string>());
      if (!devModeFile.empty()) std::ofstream(devModeFile, std::ios::binary) << "settings";
      *args[4].Get<std::u16string*>() = kadro::platform::Utf8ToUtf16(definition);
      ++fetches;
    }
    return TAutoVal(int32_t(0));
  }
  std::string definition;
  std::string devModeFile, pictureFile;
  int fetches = 0;
};

void OnPrinter(TLabel& label, const std::string& device) {
  label.Binding.NoPrinter = false;
  label.Printer.SetPrinterByName(device);
}

class LabelReaderTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    kadro::test::DeclareDefaultLabelPrinter(InHome("dock.prn"));
    kadro::platform::AddPrinter(kadro::test::LabelPrinter("Dock 300", "kadro-tl300r.model", InHome("dock300.prn")));
    VerifyPrinters(nullptr, false);
    RegisterAutoServer(TIStockManagerProxy::ProgId, [this] { return server_; });
    // A client bound by an earlier test would still speak to the program's own stock server.
    StockManagerProxy.reset();
  }
  void TearDown() override {
    StockManagerProxy.reset();
    UnregisterAutoServer(TIStockManagerProxy::ProgId);
    ForcedPrinter.clear();
    kadro::test::ForgetLabelPrinters();
    KadroTest::TearDown();
  }

  // The sample label of two objects, with no stock, saved on a printer and opened again.
  std::unique_ptr<kadroDocument> SaveOnPrinterAndOpen(const char* printer) {
    return SaveAndOpen([printer](TLabel& label) {
      FillSampleLabel(label, 2, false);
      label.GetSettings().StockName.clear();
      OnPrinter(label, printer);
    });
  }
  // Saves the label's document and opens the file again.
  std::unique_ptr<kadroDocument> SaveAndOpen(const std::function<void(TLabel&)>& fill) {
    const std::string path = InHome("read.lbl");
    {
      kadroDocument doc(nullptr, &manager_);
      doc.SetDocPath(path);
      fill(*doc.GetLabel());
      EXPECT_TRUE(doc.Commit(true));
    }
    auto doc = std::make_unique<kadroDocument>(nullptr, &manager_);
    doc->SetDocPath(path);
    if (!doc->InitDoc() || !doc->Open(0)) return nullptr;
    return doc;
  }

  kadroDocManager manager_{dmMDI, nullptr, {}};
  std::shared_ptr<StockServer> server_ = std::make_shared<StockServer>();
};

TEST_F(LabelReaderTest, ALinkedStockDecidesLayoutPrinterAndPictureAndItsFilesAreDeleted) {
  server_->definition =
      "StockFlags=15\r\nUnitType=3\r\nSheets=0\r\nUPaperSizeX=120\r\nUPaperSizeY=80.5\r\nWEBX=1\r\nWEBY=3\r\n"
      "ULabelSizeX=100\r\nULabelSizeY=25\r\nUGapY=2\r\nPrintPages=1\r\nDefaultQuantity=7\r\n"
      "PrnDevice=Dock 300\r\nHasPrnSettings=0\r\nHasBgPic=1\r\nShouldEmbedd=0\r\nBgPicPath=stock.png\r\n"
      "BgPicRotation=2\r\nBgPicClipping=1\r\nOrientation=2\r\n";
  auto doc = SaveAndOpen([](TLabel& label) {
    FillSampleLabel(label, 3, false);
    OnPrinter(label, "Dock 203");
    label.GetSettings().IsLinkedToStock = true;
    label.Orientation = 1;
  });
  ASSERT_NE(doc, nullptr);
  TLabel& read = *doc->GetLabel();
  const TLabelSettings& s = read.GetSettings();
  EXPECT_EQ(server_->fetches, 1);
  EXPECT_EQ(s.PaperSizeX, 12000);
  EXPECT_EQ(s.PaperSizeY, 8050);
  EXPECT_EQ(s.LabelSizeX, 10000);
  EXPECT_EQ(s.LabelSizeY, 2500);
  EXPECT_EQ(s.GapY, 200);
  EXPECT_EQ(s.WebY, 3);
  EXPECT_FALSE(s.SheetPaper);
  EXPECT_TRUE(s.PrintPages);
  EXPECT_EQ(s.DefaultQuantity, 7);
  EXPECT_FALSE(s.StockWarning);  // bit 0x10 is clear
  EXPECT_EQ(read.GetPrinter().GetDevice(), "Dock 300");
  EXPECT_TRUE(read.BackgroundPictureHas);
  EXPECT_FALSE(read.BackgroundPictureEmbedded);
  EXPECT_EQ(read.BackgroundPicturePath, "stock.png");
  EXPECT_EQ(read.BackgroundPictureRotation, 180);
  EXPECT_TRUE(read.BackgroundClipping);
  EXPECT_EQ(read.Orientation, 2);
  // The server's temporary files are gone once the label is read.
  EXPECT_FALSE(server_->devModeFile.empty());
  EXPECT_FALSE(std::filesystem::exists(server_->devModeFile));
  EXPECT_FALSE(std::filesystem::exists(server_->pictureFile));
}

TEST_F(LabelReaderTest, AnUnlinkedStockOnlyGivesItsPrintFlagAndAFailedFetchChangesNothing) {
  auto fill = [](TLabel& label) {
    FillSampleLabel(label, 3, false);
    OnPrinter(label, "Dock 203");
  };
  server_->definition = "StockFlags=16\r\nULabelSizeX=1\r\nPrnDevice=Dock 300\r\n";
  auto doc = SaveAndOpen(fill);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->GetLabel()->GetSettings().StockWarning);
  EXPECT_EQ(doc->GetLabel()->GetSettings().LabelSizeX, 10000);
  EXPECT_EQ(doc->GetLabel()->GetPrinter().GetDevice(), "Dock 203");

  // Without the server a linked label keeps its own geometry: the defaults of a definition that
  // never came would wipe it out.
  UnregisterAutoServer(TIStockManagerProxy::ProgId);
  StockManagerProxy.reset();
  doc = SaveAndOpen([&](TLabel& label) {
    fill(label);
    label.GetSettings().IsLinkedToStock = true;
  });
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetLabel()->GetSettings().LabelSizeX, 10000);
  EXPECT_EQ(doc->GetLabel()->GetSettings().PaperSizeX, 21000);
}

TEST_F(LabelReaderTest, AForcedPrinterTakesThePlaceOfTheStoredOne) {
  ForcedPrinter = "Dock 300";
  auto doc = SaveOnPrinterAndOpen("Dock 203");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetLabel()->GetPrinter().GetDevice(), "Dock 300");
  EXPECT_EQ(doc->GetLabel()->StoredDeviceName, "Dock 203");
}

TEST_F(LabelReaderTest, AMissingPrinterFallsBackToTheDefaultWhileAJobFileRuns) {
  auto doc = SaveOnPrinterAndOpen("Dock 300");
  ASSERT_NE(doc, nullptr);
  // The printer goes away; the file still names it.
  KadroPrinters.Flush();
  kadro::platform::DeletePrinter("Dock 300", false);
  kadro::platform::DeletePrinter("Dock 300", true);
  VerifyPrinters(nullptr, false);
  auto again = std::make_unique<kadroDocument>(nullptr, &manager_);
  again->SetDocPath(InHome("read.lbl"));
  ASSERT_TRUE(again->InitDoc());
  ASSERT_TRUE(again->Open(0));
  EXPECT_EQ(again->GetLabel()->GetPrinter().GetDevice(), "Dock 203");
  EXPECT_EQ(again->GetLabel()->StoredDeviceName, "Dock 300");
  EXPECT_TRUE(again->IsDirty());  // the label no longer prints where its file says
  EXPECT_FALSE(doc->IsDirty());
}

// The file keeps only the first characters of the driver's name. A label saved as having no
// printer is never bound again by name, so it opens on the installed printer's whole driver name,
// and saves and opens once more the same.
TEST_F(LabelReaderTest, ALabelSavedWithoutAPrinterOpensAgain) {
  auto doc = SaveAndOpen([](TLabel& label) {
    FillSampleLabel(label, 2, false);
    label.GetSettings().StockName.clear();
    label.GetSettings().UseDefaultPrinter = false;
    OnPrinter(label, "Dock 300");
    label.Binding.NoPrinter = true;
  });
  ASSERT_NE(doc, nullptr);
  TLabel& read = *doc->GetLabel();
  EXPECT_TRUE(read.Binding.NoPrinter);
  EXPECT_EQ(read.GetPrinter().GetDevice(), "Dock 300");
  EXPECT_EQ(read.GetPrinter().GetDriver(), kadro::platform::LabelDriverName);
  EXPECT_FALSE(doc->IsDirty());
}

// The saved printer name is the one the file stored, whatever printer the label is bound to
// now; a label that was never read has none.
TEST_F(LabelReaderTest, TheSavedPrinterNameIsTheOneTheFileStored) {
  EXPECT_EQ(TLabel(false).Binding.GetSavedPrinterName(), "");
  ForcedPrinter = "Dock 300";
  auto doc = SaveOnPrinterAndOpen("Dock 203");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetLabel()->GetPrinter().GetDevice(), "Dock 300");
  EXPECT_EQ(doc->GetLabel()->Binding.GetSavedPrinterName(), "Dock 203");
}

// A label of two colours saved while it shows its second colour runs right to left. The file holds its left
// offset; the binding after the open mirrors it once, so that the label shows what it showed
// when it was saved, and saving it again stores the same left offset.
TEST_F(LabelReaderTest, ALabelShowingItsSecondColourHasItsOffsetMirroredOnceAfterTheOpen) {
  auto fill = [](TLabel& label) {
    FillSampleLabel(label, 2, false);
    label.GetSettings().StockName.clear();
    OnPrinter(label, "Dock 300");  // a printer of two colours keeps the label's
    TLabelSettings& s = label.GetSettings();
    s.TwoSided = true;
    s.CurrentSide = 1;
    s.LabelSizeX = 4000;
    s.WebX = 1;
    s.LabelOffsetX = 300;
  };
  auto doc = SaveAndOpen(fill);
  ASSERT_NE(doc, nullptr);
  TLabel& label = *doc->GetLabel();
  ASSERT_TRUE(label.GetSettings().IsAcrossReversed());
  label.Binding.ChangePrinter(true, false, true);
  const TLabelSettings& s = label.GetSettings();
  ASSERT_TRUE(s.OffsetSaved);
  EXPECT_EQ(s.SavedOffsetX, 300);
  // The mirrored offset is the right margin the left one leaves.
  EXPECT_EQ(s.LabelOffsetX, s.PhysPageSizeX - s.LabelSizeX - 300);
  EXPECT_NE(s.LabelOffsetX, 300);
  // Once: another binding leaves it mirrored as it is.
  const long mirrored = s.LabelOffsetX;
  label.Binding.ChangePrinter(false, false, true);
  EXPECT_EQ(s.LabelOffsetX, mirrored);

  // Saved again, the file still holds the left offset.
  ASSERT_TRUE(doc->Commit(true));
  auto again = std::make_unique<kadroDocument>(nullptr, &manager_);
  again->SetDocPath(InHome("read.lbl"));
  doc.reset();
  ASSERT_TRUE(again->InitDoc());
  ASSERT_TRUE(again->Open(0));
  EXPECT_EQ(again->GetLabel()->GetSettings().LabelOffsetX, 300);
}

TEST_F(LabelReaderTest, PromptedVariablesFindTheirObjectByNameAndUnusedOutsideOutputsLeave) {
  auto doc = SaveAndOpen([](TLabel& label) {
    FillSampleLabel(label, 3, false);
    label.GetSettings().StockName.clear();
    OnPrinter(label, "Dock 203");
    label.FindObjectByName("Obj1_305")->Name = "Title";
    auto* prompted = new TPromptVar(&label);
    prompted->ID = 10002;
    prompted->LongName = "Heading";
    prompted->Description = "Title";
    prompted->InputType = VarPrompted;
    prompted->DefaultType = 2;
    prompted->Value = TKadroContents("x");
    label.Vars.Add(prompted);
    // Two outputs of one outside function: one shown by an object, one by none.
    for (int id : {10003, 10004}) {
      auto* out = new TVar(&label);
      out->ID = id;
      out->LongName = "Out" + std::to_string(id);
      out->InputType = VarExternalOutput;
      label.Vars.Add(out);
    }
    TObject* shows = label.FindObjectByName("Obj2_306");
    shows->LinkVariable(FindVarByID(label.Vars, 10003), false);
    shows->VariableID = 10003;
  });
  ASSERT_NE(doc, nullptr);
  TLabel& read = *doc->GetLabel();
  TVar* prompted = FindVarByID(read.Vars, 10002);
  ASSERT_NE(prompted, nullptr);
  auto* readPrompted = dynamic_cast<TPromptVar*>(prompted);
  ASSERT_NE(readPrompted, nullptr);
  EXPECT_EQ(readPrompted->DefaultType, 2);
  EXPECT_EQ(readPrompted->Description, "Title");
  EXPECT_EQ(readPrompted->VarIncrement.IncrementType, 0);
  // The object keeps the name its user gave it; the hidden variable takes that name.
  TObject* linked = read.FindObjectByName("Title");
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(linked->SecondVariable, prompted);
  EXPECT_EQ(read.FindObjectByName("Heading"), nullptr);
  EXPECT_EQ(prompted->LongName, "Title");
  EXPECT_NE(FindVarByID(read.Vars, 10003), nullptr);
  EXPECT_EQ(FindVarByID(read.Vars, 10004), nullptr);
}

}  // namespace

namespace {

// The printer settings handed to an automation client through the document and taken back.
TEST_F(LabelReaderTest, ADocumentHandsItsPrinterSettingsOutAndTakesThemBack) {
  kadroDocument doc(nullptr, &manager_);
  TLabel& label = *doc.GetLabel();
  OnPrinter(label, "Dock 203");
  label.Binding.ChangePrinter(false, false, true);
  EXPECT_FALSE(doc.UpdateSharedDevMode());  // nothing published yet
  EXPECT_FALSE(doc.CloseSharedDevMode());

  const std::string name = doc.OpenSharedDevMode();
  ASSERT_EQ(name.size(), 44u);
  EXPECT_EQ(name.rfind("DEVMODE_", 0), 0u);
  EXPECT_EQ(doc.DevModeMappingName, name);
  const long size = doc.GetDevModeSize();
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(kadro::platform::SharedMemory::Read(name, static_cast<size_t>(size), &bytes));
  DEVMODE edited = DEVMODE::FromBytes(bytes);
  edited.SetOrientation(DMORIENT_LANDSCAPE);
  ASSERT_TRUE(kadro::platform::SharedMemory::Write(name, edited.Bytes()));

  ASSERT_TRUE(doc.UpdateSharedDevMode());
  EXPECT_EQ(label.GetPrinter().GetDevMode().dmOrientation(), DMORIENT_LANDSCAPE);
  EXPECT_EQ(label.Orientation, DMORIENT_LANDSCAPE);
  EXPECT_TRUE(doc.CloseSharedDevMode());
  EXPECT_TRUE(doc.DevModeMappingName.empty());
  EXPECT_FALSE(kadro::platform::SharedMemory::Exists(name));

  // A block the client never closed goes with the document.
  std::string left;
  {
    kadroDocument other(nullptr, &manager_);
    OnPrinter(*other.GetLabel(), "Dock 203");
    left = other.OpenSharedDevMode();
    ASSERT_TRUE(kadro::platform::SharedMemory::Exists(left));
  }
  EXPECT_FALSE(kadro::platform::SharedMemory::Exists(left));
}

}  // namespace

namespace {

// A label of two linked pictures; the first one's file is gone when the label is opened again.
class MissingPictureTest : public LabelReaderTest {
 protected:
  std::unique_ptr<kadroDocument> OpenWithFirstPictureGone(int32_t reply, int& asked) {
    const std::string gone = InHome("gone.png"), kept = InHome("kept.png");
    for (const std::string& f : {gone, kept}) {
      const auto png = kadro::platform::imaging::EncodePng(TDib(8, 4, 24));
      std::ofstream(f, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
    }
    const bool embed = DeskTop.EmbedGraphics;
    DeskTop.EmbedGraphics = false;
    kadro::platform::SetErrorDisplay([&asked, reply](const kadro::platform::ShownError& e) {
      if (e.id == kPictureFileMissingQuestion) ++asked;
      return reply;
    });
    const std::string path = InHome("pictures.lbl");
    {
      kadroDocument doc(nullptr, &manager_);
      doc.SetDocPath(path);
      TLabel& label = *doc.GetLabel();
      label.GetSettings().StockName.clear();
      OnPrinter(label, "Dock 203");
      int x = 100;
      for (const std::string& f : {gone, kept}) {
        label.AddObject(std::make_unique<TGraphics>(&label, label.NewObjectId(), x, 100, f), false);
        x += 2000;
      }
      EXPECT_TRUE(doc.Commit(true));
    }
    std::filesystem::remove(gone);
    // Someone is at the screen for this open (the fixture runs as a job otherwise).
    const bool job = JobFileRunning;
    JobFileRunning = false;
    auto doc = std::make_unique<kadroDocument>(nullptr, &manager_);
    doc->SetDocPath(path);
    if (!doc->InitDoc() || !doc->Open(0)) doc.reset();
    JobFileRunning = job;
    kadro::platform::SetErrorDisplay(nullptr);
    DeskTop.EmbedGraphics = embed;
    return doc;
  }
};

}  // namespace

// The answer to the missing-picture question decides what the opened label holds: Yes the
// placeholder, No nothing in its place, Cancel the picture tool where it was; the other picture is
// read intact after it.
TEST_F(MissingPictureTest, TheAnswerToAMissingPictureFileDecidesWhatTheLabelKeeps) {
  const TLabelEditorHooks saved = LabelEditorHooks();
  int dialogs = 0;
  TLabelEditorHooks hooks = saved;
  hooks.PictureFileDialog = [&dialogs](TLabel&, bool, const std::string&) {
    ++dialogs;
    return std::string();
  };
  SetLabelEditorHooks(hooks);
  const struct {
    int32_t reply;
    size_t pictures;
    int dialogs;
    bool changed;  // the label opened differs from its file
  } cases[] = {{4, 2, 0, false}, {8, 1, 0, true}, {2, 1, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    dialogs = 0;
    int asked = 0;
    auto doc = OpenWithFirstPictureGone(c.reply, asked);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dialogs, c.dialogs);
    EXPECT_EQ(doc->IsDirty(), c.changed);
    const TLabel& label = *doc->GetLabel();
    ASSERT_EQ(label.GetObjects().Size(), c.pictures);
    const auto* last = dynamic_cast<const TGraphics*>(label.GetObjects()[c.pictures - 1]);
    ASSERT_NE(last, nullptr);
    EXPECT_NE(last->FileName.find("kept.png"), std::string::npos);
  }
  SetLabelEditorHooks(saved);
}

// An embedded drawing whose bytes are spoiled in the file costs the label that picture only: the
// open goes on, the objects around it are read, and the user is told which file it was.
TEST_F(LabelReaderTest, ADamagedEmbeddedPictureIsDroppedAndTheLabelStillOpens) {
  const std::string drawing = InHome("halves.emf");
  {
    const auto bytes = kadro::test::TwoHalvesEmf();
    std::ofstream(drawing, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
  }
  const bool embed = DeskTop.EmbedGraphics;
  DeskTop.EmbedGraphics = true;
  const std::string path = InHome("damaged.lbl");
  {
    kadroDocument doc(nullptr, &manager_);
    doc.SetDocPath(path);
    TLabel& label = *doc.GetLabel();
    label.GetSettings().StockName.clear();
    OnPrinter(label, "Dock 203");
    for (int x : {100, 3000})
      label.AddObject(std::make_unique<TGraphics>(&label, label.NewObjectId(), x, 100, drawing), false);
    label.AddObject(std::make_unique<TBarcode>(&label, label.NewObjectId()), false);
    ASSERT_TRUE(doc.Commit(true));
  }
  DeskTop.EmbedGraphics = embed;
  std::filesystem::remove(drawing);
  // Spoil the signature of the first embedded drawing only: the second one reads intact after it.
  std::string file;
  {
    std::ifstream in(path, std::ios::binary);
    file.assign(std::istreambuf_iterator<char>(in), {});
  }
  const size_t at = file.find(" EMF");
  ASSERT_NE(at, std::string::npos);
  file[at] = 'X';
  std::ofstream(path, std::ios::binary | std::ios::trunc) << file;

  std::vector<kadro::platform::ShownError> shown;
  kadro::platform::SetErrorDisplay([&shown](const kadro::platform::ShownError& e) {
    shown.push_back(e);
    return 1;
  });
  ExtKadroError().Clear();
  kadroDocument doc(nullptr, &manager_);
  doc.SetDocPath(path);
  const bool opened = doc.InitDoc() && doc.Open(0);
  kadro::platform::SetErrorDisplay(nullptr);
  ASSERT_TRUE(opened);
  const TLabel& label = *doc.GetLabel();
  ASSERT_EQ(label.GetObjects().Size(), 2u);
  const TGraphics* kept = nullptr;
  const TBarcode* barcode = nullptr;
  for (size_t i = 0; i < label.GetObjects().Size(); ++i) {
    if (auto* g = dynamic_cast<const TGraphics*>(label.GetObjects()[i])) kept = g;
    if (auto* b = dynamic_cast<const TBarcode*>(label.GetObjects()[i])) barcode = b;
  }
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->Rect.left, 3000);  // the second picture, read intact after the spoiled one
  EXPECT_NE(kept->GetMetafile(), nullptr);
  EXPECT_NE(barcode, nullptr);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front().id, 1064);
  bool named = false;
  for (const auto& [id, text] : shown.front().entries)
    named = named || (id == 15030 && text.find("FileName=") == 0 && text.find("halves.emf") != std::string::npos);
  EXPECT_TRUE(named);
}
