// Picture objects: every raster kind loaded and drawn for the printer, linked and embedded
// pictures through the label record, pictures named by a variable, damaged and missing files.
#include "richobjects/TGraphics.h"

#include <gtest/gtest.h>

#include "services/StringResources.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "services/TIO.h"
#include "platform/core/GlobalMemory.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDib.h"
#include "printer/TKadroPrintDC.h"
#include "platform/gdi/DibMetafiles.h"
#include "platform/framework/TClipboard.h"
#include "platform/gdi/TDC.h"
#include "platform/framework/TXOwl.h"
#include "platform/imaging/ImageLibrary.h"
#include "platform/servers/ErrorHandlerServer.h"
#include "services/PrintRunMode.h"
#include "services/StartState.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "platform/gdi/MetafilePlayer.h"
#include "platform/utility/DeviceScale.h"
#include "tests/objects/PrinterBench.h"
#include "tests/support/MetafileWriter.h"
#include "variables/TVar.h"

namespace imaging = kadro::platform::imaging;

namespace {

std::vector<uint8_t> Fixture(const std::string& name) {
  std::ifstream in(kadro::test::FixturesDir() + "/imaging/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string s = ss.str();
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Four quadrants of known colours: red, green / blue, black.
TDib Quadrants(int w, int h) {
  TDib dib(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool right = x >= w / 2, bottom = y >= h / 2;
      dib.SetPixel(x, y, !bottom ? (right ? RGB(0, 255, 0) : RGB(255, 0, 0)) : (right ? RGB(0, 0, 0) : RGB(0, 0, 255)));
    }
  return dib;
}

bool Near(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) < 40 && std::abs(GetGValue(a) - GetGValue(b)) < 40 &&
         std::abs(GetBValue(a) - GetBValue(b)) < 40;
}

class PictureTest : public PrinterBench {
 protected:
  void SetUp() override {
    PrinterBench::SetUp();
    savedEmbed = DeskTop.EmbedGraphics;
    savedCompress = DeskTop.CompressGraphics;
  }
  void TearDown() override {
    DeskTop.EmbedGraphics = savedEmbed;
    DeskTop.CompressGraphics = savedCompress;
    if (block) GlobalFree(block);
    PrinterBench::TearDown();
  }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = InHome(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return path;
  }
  TGraphics* Picture(const std::string& file) { return Place(new TGraphics(label.get(), label->NewObjectId(), 500, 500, file)); }

  // The picture as the printer gets it: one bitmap dot per printer dot.
  std::shared_ptr<TBitmap> Rendered(TGraphics& g) {
    g.RenderToBitmap(*dc, PrinterRect(g), true, false, CLR_INVALID);
    return g.PrintBitmap;
  }
  // The corners of the drawing hold the corners of the picture.
  void ExpectCorners(TGraphics& g) {
    const TDib& dib = *g.GetDib();
    auto bitmap = Rendered(g);
    ASSERT_TRUE(bitmap);
    const int w = bitmap->Width(), h = bitmap->Height();
    ASSERT_GE(w, dib.Width());
    ASSERT_GE(h, dib.Height());
    const int dw = dib.Width(), dh = dib.Height();
    // Away from the edge where a picture dot spans several printer dots.
    const int i = w >= 2 * dw ? 1 : 0, j = h >= 2 * dh ? 1 : 0;
    const std::pair<POINT, POINT> probes[] = {{{i, j}, {0, 0}},
                                              {{w - 1 - i, j}, {dw - 1, 0}},
                                              {{i, h - 1 - j}, {0, dh - 1}},
                                              {{w - 1 - i, h - 1 - j}, {dw - 1, dh - 1}}};
    for (const auto& [at, source] : probes)
      EXPECT_TRUE(Near(bitmap->GetPixel(at.x, at.y) & 0xFFFFFF, dib.GetPixel(source.x, source.y)))
          << at.x << "," << at.y << ": " << std::hex << bitmap->GetPixel(at.x, at.y) << " vs "
          << dib.GetPixel(source.x, source.y);
  }

  std::unique_ptr<TIO> OpenBlock() {
    if (block == 0) block = GlobalAlloc(GHND, 4096);
    auto t = std::make_unique<TIO>();
    t->SetMemoryHandle(&block);
    t->Open();
    t->Rewind();
    return t;
  }
  TGraphics* RoundTrip(TGraphics& g) {
    {
      auto w = OpenBlock();
      g.Save(*w, false);
      w->Close();
    }
    auto* read = Place(new TGraphics(label.get(), label->NewObjectId()));
    auto r = OpenBlock();
    read->Load(*r, false, false);
    return read;
  }

  bool savedEmbed = false, savedCompress = true;
  HGLOBAL block = 0;
};

TEST_F(PictureTest, EveryRasterKindLoadsAndDrawsItsCorners) {
  Bind("kadro-tl300r.model");
  const TDib quadrants = Quadrants(40, 20);
  const std::pair<std::string, std::vector<uint8_t>> files[] = {
      {"q.bmp", imaging::EncodeBmp(quadrants)}, {"q.png", imaging::EncodePng(quadrants)},
      {"q.pcx", imaging::EncodePcx24(quadrants)}, {"quadrants.jpg", Fixture("quadrants.jpg")},
      {"palette.gif", Fixture("palette.gif")}, {"rgb.tif", Fixture("rgb.tif")},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    TGraphics* g = Picture(Write(name, bytes));
    ASSERT_NE(g->GetDib(), nullptr);
    EXPECT_EQ(g->ImageType, 1);
    EXPECT_EQ(g->PictureSize.cx, g->GetDib()->Width());
    EXPECT_EQ(g->OriginalFileName, g->FileName);
    EXPECT_FALSE(g->IsEmpty());
    ExpectCorners(*g);
    label->RemoveObject(g, true);
  }
}

TEST_F(PictureTest, TurnedAndMirroredPicturesMoveTheirCorners) {
  Bind("kadro-tl300r.model");
  TGraphics* g = Picture(Write("q.png", imaging::EncodePng(Quadrants(40, 20))));
  g->HorzMirror = true;
  g->RecalcLayout();
  auto bitmap = Rendered(*g);
  ASSERT_TRUE(bitmap);
  EXPECT_TRUE(Near(bitmap->GetPixel(1, 1) & 0xFFFFFF, RGB(0, 255, 0)));
  EXPECT_TRUE(Near(bitmap->GetPixel(bitmap->Width() - 2, 1) & 0xFFFFFF, RGB(255, 0, 0)));
  ASSERT_NE(g->GetTransformedDib(), nullptr);
  // A copy starts without the turned bitmap and makes it when drawn.
  TGraphics copy(*g);
  EXPECT_EQ(copy.GetTransformedDib(), nullptr);
}

// Turning and mirroring give the picture the library's turned and mirrored pixels, turned first;
// a quarter turn goes counter-clockwise, the way a text turns (the red top-left quadrant ends at
// the bottom left, the green top-right one at the top left).
TEST_F(PictureTest, TheTransformedPictureIsTheLibrarysTurnThenMirror) {
  Bind("kadro-tl300r.model");
  const std::string file = Write("q.png", imaging::EncodePng(Quadrants(40, 20)));
  const struct {
    int turns;
    bool horizontal, vertical;
  } cases[] = {{1, false, false}, {2, true, false}, {3, false, true}, {1, true, true}, {0, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.turns << " turns, mirrors " << c.horizontal << c.vertical);
    TGraphics* g = Picture(file);
    g->Rotation = c.turns * 90;
    g->HorzMirror = c.horizontal;
    g->VertMirror = c.vertical;
    g->RecalcLayout();
    ASSERT_TRUE(Rendered(*g));
    ASSERT_NE(g->GetTransformedDib(), nullptr);
    if (c.turns == 1 && !c.horizontal && !c.vertical) {
      const TDib* t = g->GetTransformedDib();
      ASSERT_EQ(t->Width(), 20);
      EXPECT_EQ(t->GetPixel(2, 37), RGB(255, 0, 0));
      EXPECT_EQ(t->GetPixel(2, 2), RGB(0, 255, 0));
    }
    TDib expected = imaging::Rotate(*g->GetDib(), c.turns * 90);
    expected = imaging::Mirror(expected, c.horizontal, c.vertical);
    EXPECT_TRUE(g->GetTransformedDib()->Packed() == expected.Packed());
    label->RemoveObject(g, true);
  }
}

// A picture a client mirrors or turns after it was drawn is drawn mirrored or turned from then on.
TEST_F(PictureTest, MirroringOrTurningADrawnPictureRedrawsIt) {
  Bind("kadro-tl300r.model");
  const std::string file = Write("q.png", imaging::EncodePng(Quadrants(40, 20)));
  const struct {
    const char* name;
    void (*change)(TGraphics&);
    long degrees;
    bool horizontal, vertical;
  } cases[] = {
      {"mirrored across", [](TGraphics& g) { g.SetHorzMirror(true); }, 0, true, false},
      {"mirrored upside down", [](TGraphics& g) { g.SetVertMirror(true); }, 0, false, true},
      {"turned a quarter", [](TGraphics& g) { g.SetRotation(90); }, 90, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TGraphics* g = Picture(file);
    ASSERT_TRUE(Rendered(*g));
    c.change(*g);
    ASSERT_TRUE(Rendered(*g));
    ASSERT_NE(g->GetTransformedDib(), nullptr);
    const TDib expected = imaging::Mirror(imaging::Rotate(*g->GetDib(), c.degrees), c.horizontal, c.vertical);
    EXPECT_TRUE(g->GetTransformedDib()->Packed() == expected.Packed());
    label->RemoveObject(g, true);
  }
}

// A picture a client turns sideways stands its frame on its side, as the view's rotate command
// does, so the turned picture is printed in its own proportions. The frame keeps its anchor
// corner: a picture at the label's corner stays on the label.
TEST_F(PictureTest, TurningSidewaysExchangesTheFrameAndKeepsTheProportions) {
  Bind("kadro-tl300r.model");
  TGraphics* g = Picture(Write("q.png", imaging::EncodePng(Quadrants(40, 20))));
  ASSERT_TRUE(Rendered(*g));
  const RECT upright = g->Rect;
  const LONG w = g->Width(), h = g->Height();
  ASSERT_GT(w, h);
  struct Step {
    int32_t degrees;
    bool sideways;
  } steps[] = {{90, true}, {180, false}, {270, true}, {0, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.degrees);
    g->SetRotation(s.degrees);
    EXPECT_EQ(g->Width(), s.sideways ? h : w);
    EXPECT_EQ(g->Height(), s.sideways ? w : h);
    if (s.degrees == 90) {
      EXPECT_EQ(g->Rect.left, upright.left);
      EXPECT_EQ(g->Rect.top, upright.top);
    }
    auto bitmap = Rendered(*g);
    ASSERT_TRUE(bitmap);
    // The drawing holds the turned picture's corners, each a quarter of the drawing in colour.
    const TDib turned = imaging::Rotate(*g->GetDib(), s.degrees);
    const int bw = bitmap->Width(), bh = bitmap->Height();
    EXPECT_EQ(bw > bh, turned.Width() > turned.Height());
    const std::pair<POINT, POINT> probes[] = {{{bw / 4, bh / 4}, {0, 0}},
                                              {{bw - 1 - bw / 4, bh / 4}, {turned.Width() - 1, 0}},
                                              {{bw / 4, bh - 1 - bh / 4}, {0, turned.Height() - 1}},
                                              {{bw - 1 - bw / 4, bh - 1 - bh / 4}, {turned.Width() - 1, turned.Height() - 1}}};
    for (const auto& [at, source] : probes)
      EXPECT_TRUE(Near(bitmap->GetPixel(at.x, at.y) & 0xFFFFFF, turned.GetPixel(source.x, source.y)))
          << at.x << "," << at.y << ": " << std::hex << bitmap->GetPixel(at.x, at.y);
  }
}

TEST_F(PictureTest, PrintsThroughTheDriverAsABitmap) {
  Bind("kadro-tl300r.model");
  TGraphics* g = Picture(Write("q.png", imaging::EncodePng(Quadrants(40, 20))));
  Announce(*g);
  EXPECT_EQ(g->Print(*dc, PrinterRect(*g), 0), 0);
  ASSERT_EQ(Taken(DF_Bitmap).size(), 1u);
  const RECT r = PrinterRect(*g);
  EXPECT_TRUE(Near(driver->Page().At(r.left + 1, r.top + 1), 0xFF0000)) << std::hex << driver->Page().At(r.left + 1, r.top + 1);
  EXPECT_TRUE(Near(driver->Page().At(r.right - 2, r.bottom - 2), 0));
}

TEST_F(PictureTest, ExportWritesPngAndBmpThatReadBackAlike) {
  const TDib quadrants = Quadrants(40, 20);
  TGraphics* g = Picture(Write("q.bmp", imaging::EncodeBmp(quadrants)));
  for (const char* name : {"out.png", "out.bmp"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(g->ExportPicture(InHome(name)));
    auto back = imaging::ReadImageFile(InHome(name));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Width(), 40);
    for (int y = 0; y < 20; y += 19)
      for (int x = 0; x < 40; x += 39) EXPECT_EQ(back->GetPixel(x, y), quadrants.GetPixel(x, y));
  }
  TGraphics empty(label.get(), 90);
  EXPECT_FALSE(empty.ExportPicture(InHome("none.png")));
}

TEST_F(PictureTest, LinkedAndEmbeddedPicturesComeBackFromTheRecord) {
  const TDib quadrants = Quadrants(40, 20);
  const std::string file = Write("linked.png", imaging::EncodePng(quadrants));
  TGraphics* linked = Picture(file);
  linked->HorzMirror = true;
  linked->ResizeMode = 2;
  TGraphics* read = RoundTrip(*linked);
  EXPECT_EQ(read->FileName, file);
  EXPECT_TRUE(read->HorzMirror);
  EXPECT_EQ(read->ResizeMode, 2);
  ASSERT_NE(read->GetDib(), nullptr);
  EXPECT_EQ(read->GetDib()->Packed(), linked->GetDib()->Packed());

  for (bool compress : {true, false}) {
    SCOPED_TRACE(compress);
    DeskTop.EmbedGraphics = true;
    DeskTop.CompressGraphics = compress;
    const std::string source = Write(compress ? "packed.png" : "plain.png", imaging::EncodePng(quadrants));
    TGraphics* embedded = Picture(source);
    // While the original file is there, opening the label reads it again.
    TGraphics* reread = RoundTrip(*embedded);
    EXPECT_TRUE(embedded->FileName.empty()) << "embedding empties the name in the object too";
    EXPECT_EQ(reread->FileName, source);
    std::remove(source.c_str());
    TGraphics* back = RoundTrip(*embedded);
    EXPECT_TRUE(back->IsEmpty());
    ASSERT_NE(back->GetDib(), nullptr);
    EXPECT_EQ(back->GetDib()->GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(back->GetDib()->GetPixel(39, 19), RGB(0, 0, 0));
    DeskTop.EmbedGraphics = false;
  }
}

// A graphic the printer keeps has no bytes of its own to embed: a label saved with embedding
// on still opens with the printer's name, the stored entry and the kind that prints it.
TEST_F(PictureTest, AStoredGraphicKeepsItsNameThroughAnEmbeddingSave) {
  Bind("kadro-tl203.model");  // keeps LOGO
  auto* g = Place(new TGraphics(label.get(), label->NewObjectId()));
  g->OnMemoryCard = true;
  g->FileName = "LOGO";
  ASSERT_TRUE(TGraphics::FindStoredGraphic(label->GetVisor(), "LOGO", g->StoredGraphic));
  try {
    g->LoadPicture(false);
  } catch (const xmsg&) {
  }
  for (bool embed : {true, false}) {
    SCOPED_TRACE(embed);
    DeskTop.EmbedGraphics = embed;
    TGraphics* back = RoundTrip(*g);
    EXPECT_EQ(back->FileName, "LOGO");
    EXPECT_EQ(back->OriginalFileName, "LOGO");
    EXPECT_TRUE(back->OnMemoryCard);
    EXPECT_EQ(back->StoredGraphic, g->StoredGraphic);
    EXPECT_EQ(back->GetPrintKind(), 308u);
    // Saved again from what was read, the name still holds.
    EXPECT_EQ(RoundTrip(*back)->FileName, "LOGO");
  }
}

// Someone at the screen is asked about a missing picture file: Yes keeps the placeholder, No and
// Cancel reach the label reader as "drop" and "look for the file"; a program started for automation
// is not asked and drops it. The record is read whole either way.
TEST_F(PictureTest, AMissingPictureFileIsAskedAboutAndTheAnswerReachesTheReader) {
  const std::string file = Write("asked.png", imaging::EncodePng(Quadrants(40, 20)));
  TGraphics* g = Picture(file);
  {
    auto w = OpenBlock();
    g->Save(*w, false);
    w->Close();
  }
  std::remove(file.c_str());
  const struct {
    int32_t reply;
    bool automation;
    unsigned thrown;  // 0: kept with the placeholder (a program started for another is not asked)
    int asked;
  } cases[] = {{4, false, 0, 1}, {8, false, 128, 1}, {2, false, 256, 1}, {8, true, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    int asked = 0;
    std::string shown;
    UINT style = 0;
    kadro::platform::SetErrorDisplay([&](const kadro::platform::ShownError& e) {
      ++asked;
      if (e.id == kPictureFileMissingQuestion) {
        shown = e.insert;
        style = e.style;
      }
      return c.reply;
    });
    AutomationStart = c.automation;
    TGraphics read(label.get(), 90);
    auto r = OpenBlock();
    unsigned thrown = 0;
    try {
      read.Load(*r, false, false);
    } catch (const TXGraphLoad& e) {
      thrown = e.Code();
      EXPECT_NE(e.Text().find("asked.png"), std::string::npos);
    }
    AutomationStart = false;
    kadro::platform::SetErrorDisplay(nullptr);
    ExtKadroError().Clear();
    EXPECT_EQ(thrown, c.thrown);
    EXPECT_EQ(asked, c.asked);
    if (c.asked == 0) continue;
    EXPECT_NE(shown.find("asked.png"), std::string::npos);
    EXPECT_EQ(style & 0xF, static_cast<UINT>(MB_YESNOCANCEL));
    if (c.thrown == 0) {
      EXPECT_TRUE(read.Missing);
      EXPECT_NE(read.GetDib(), nullptr);
    }
  }
}

TEST_F(PictureTest, MissingLinkedPictureShowsThePlaceholder) {
  const std::string file = Write("gone.png", imaging::EncodePng(Quadrants(40, 20)));
  TGraphics* g = Picture(file);
  {
    auto w = OpenBlock();
    g->Save(*w, false);
    w->Close();
  }
  std::remove(file.c_str());
  ExtKadroError().Clear();
  TGraphics read(label.get(), 77);
  auto r = OpenBlock();
  // Nobody is asked in an unattended run: the placeholder, and the file's name left for the report.
  DeskTop.UnattendedStart = true;
  read.Load(*r, false, false);
  DeskTop.UnattendedStart = false;
  EXPECT_TRUE(read.Missing);
  ASSERT_NE(read.GetDib(), nullptr);
  EXPECT_EQ(read.FileName, file) << "the name stays so that saving keeps the link";
  EXPECT_EQ(ExtKadroError().GetTextPairCount(), 1);
  ExtKadroError().Clear();

  // The refresh marks it invalid with its hint, inside the label too, so that it is held back
  // from print unless invalid elements may print.
  static const TResourceModule english("ENG");
  ResModule = &english;
  auto kept = std::make_unique<TGraphics>(label.get(), 78);
  TGraphics* placed = kept.get();
  auto again = OpenBlock();
  placed->Load(*again, false, false);
  placed->Rect = RECT{0, 0, 100, 100};
  label->AddObject(std::move(kept), false);
  label->UpdateObjects();
  EXPECT_EQ(placed->Status, StatusWarning);
  EXPECT_EQ(placed->HintText, "The picture file could not be loaded.");
  ResModule = nullptr;
}

TEST_F(PictureTest, AnUnlinkedPictureShowsTheUnknownStandInWhereItStood) {
  const std::string red = Write("linked.png", imaging::EncodePng(Quadrants(40, 20)));
  auto* variable = new TVar(label.get(), 1);
  label->Vars.Add(variable);
  TGraphics* g = Place(new TGraphics(label.get(), label->NewObjectId()));
  g->Variable = variable;
  ++variable->UseCount;
  ASSERT_TRUE(g->SetContents(TKadroContents(red), -1, 0));
  g->ResizeMode = 0;  // a picture of its own size would move with a new picture: it must not
  const RECT place = g->Rect;

  ExtKadroError().Clear();
  g->UnlinkVariable();
  EXPECT_EQ(g->Variable, nullptr);
  EXPECT_EQ(variable->UseCount, 0);
  EXPECT_EQ(g->Rect, place);
  EXPECT_EQ(g->FileName, TGraphics::UnknownPicturePath());
  ASSERT_NE(g->GetDib(), nullptr);
  EXPECT_NE(g->GetDib()->GetPixel(0, 0), RGB(255, 0, 0)) << "the variable's last picture is gone";
  EXPECT_EQ(ExtKadroError().GetEntryCount(), 0);

  // Saved (linked) and read again it is the stand-in still, with no missing-file question.
  DeskTop.EmbedGraphics = false;
  TGraphics* back = RoundTrip(*g);
  EXPECT_FALSE(back->Missing);
  EXPECT_EQ(back->FileName, TGraphics::UnknownPicturePath());
  ASSERT_NE(back->GetDib(), nullptr);
  EXPECT_EQ(back->GetDib()->GetPixel(0, 0), g->GetDib()->GetPixel(0, 0));
  EXPECT_EQ(ExtKadroError().GetTextPairCount(), 0);
}

TEST_F(PictureTest, DamagedFilesAreRefusedWithTXGraphLoad) {
  const auto png = imaging::EncodePng(Quadrants(40, 20));
  const std::pair<std::string, std::vector<uint8_t>> files[] = {
      {"cut.png", std::vector<uint8_t>(png.begin(), png.begin() + long(png.size() / 2))},
      {"cut.bmp", std::vector<uint8_t>(20, 'B')},
      {"huge.png", [&] {
         auto p = png;
         p[16] = 0x7F;  // width 2^31 - 1 in the header
         p[17] = p[18] = p[19] = 0xFF;
         return p;
       }()},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const std::string path = Write(name, bytes);
    TGraphics* g = Picture(path);
    EXPECT_TRUE(g->FileName.empty());
    EXPECT_EQ(g->GetDib(), nullptr);
    g->FileName = path;
    try {
      g->LoadPicture(false);
      ADD_FAILURE() << "loaded";
    } catch (const TXGraphLoad& e) {
      EXPECT_EQ(e.Code(), 1064u);
      EXPECT_NE(std::string(e.why()).find(path), std::string::npos) << e.why();
    }
  }
  TGraphics* g = Picture("");
  g->FileName = InHome("nowhere.png");
  EXPECT_THROW(g->LoadPicture(true), TXGraphLoad);
  g->FileName = InHome("kind.xyz");
  EXPECT_THROW(g->LoadPicture(true), TXOwl);
}

TEST_F(PictureTest, VariablePictureChangesFromLabelToLabel) {
  const std::string red = Write("red.png", imaging::EncodePng(Quadrants(40, 20)));
  TDib blue(10, 10, 24);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) blue.SetPixel(x, y, RGB(0, 0, 255));
  const std::string other = Write("blue.png", imaging::EncodePng(blue));
  auto* variable = new TVar(label.get(), 1);
  label->Vars.Add(variable);
  TGraphics* g = Place(new TGraphics(label.get(), label->NewObjectId()));
  g->Variable = variable;
  const RECT place = g->Rect;
  EXPECT_TRUE(g->SetContents(TKadroContents(red), -1, 0));
  EXPECT_EQ(g->GetDib()->GetPixel(0, 0), RGB(255, 0, 0));
  EXPECT_TRUE(g->SetContents(TKadroContents("  " + other + " "), -1, 0));
  EXPECT_EQ(g->FileName, other);
  EXPECT_EQ(g->GetDib()->GetPixel(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(g->Rect, place) << "a fitted picture keeps the object's place";
  // A value that names no file shows the placeholder while designing.
  EXPECT_TRUE(g->SetContents(TKadroContents(InHome("absent.png")), -1, 0));
  EXPECT_EQ(g->FileName, other);
  ASSERT_NE(g->GetDib(), nullptr);
  // Without a variable the same value is refused and explained.
  g->Variable = nullptr;
  ExtKadroError().Clear();
  EXPECT_FALSE(g->SetContents(TKadroContents(InHome("absent.png")), -1, 0));
  long id = 0;
  TKadroContents text;
  ASSERT_EQ(ExtKadroError().GetEntryCount(), 1);
  ExtKadroError().GetEntry(0, id, text);
  EXPECT_EQ(id, 15030);
  EXPECT_EQ(text.Narrow(), "FileName=" + InHome("absent.png"));
}

TEST_F(PictureTest, MetafilePicturesAreSizedPlayedStoredAndExported) {
  Bind("kadro-tl300r.model");
  const std::pair<std::string, std::vector<uint8_t>> files[] = {
      {"halves.wmf", kadro::test::TwoHalvesWmf()},
      // 200 x 100 units at 1000 per inch: 0.2 x 0.1 inch, 60 x 30 dots at 300 dpi.
      {"placeable.wmf", kadro::platform::MakePlaceableWmf(kadro::test::TwoHalvesWmf(), 200, 100, 1000)},
      // 20 x 10 mm: 236 x 118 dots.
      {"halves.emf", kadro::test::TwoHalvesEmf()},
  };
  const SIZE sizes[] = {{60, 30}, {60, 30}, {236, 118}};
  for (size_t i = 0; i < 3; ++i) {
    const auto& [name, bytes] = files[i];
    SCOPED_TRACE(name);
    TGraphics* g = Picture(Write(name, bytes));
    ASSERT_NE(g->GetMetafile(), nullptr);
    EXPECT_EQ(g->ImageType, name.ends_with(".emf") ? 4 : 2);
    EXPECT_EQ(g->PictureSize, sizes[i]);
    auto bitmap = Rendered(*g);
    ASSERT_TRUE(bitmap);
    const int w = bitmap->Width(), h = bitmap->Height();
    EXPECT_TRUE(Near(bitmap->GetPixel(2, 2) & 0xFFFFFF, RGB(255, 0, 0)));
    EXPECT_TRUE(Near(bitmap->GetPixel(3 * w / 4, h / 2) & 0xFFFFFF, RGB(0, 0, 255)));
    EXPECT_TRUE(Near(bitmap->GetPixel(w - 2, 1) & 0xFFFFFF, RGB(255, 255, 255)));

    // Embedded: the bytes travel in the record.
    DeskTop.EmbedGraphics = true;
    RoundTrip(*g);
    DeskTop.EmbedGraphics = false;
    std::remove(g->OriginalFileName.c_str());
    TGraphics* back = RoundTrip(*g);
    ASSERT_NE(back->GetMetafile(), nullptr);
    EXPECT_EQ(*back->GetMetafile(), bytes);
    EXPECT_EQ(back->PictureSize, sizes[i]);

    // Export: an enhanced metafile goes out byte for byte; a plain one (a placeable one loses
    // its own header first) gets the placeable header with the size on the label in thousandths
    // of an inch (60 x 30 dots at 300 dpi: 200 x 100) and 200 units to the inch.
    const std::string out = InHome("export-" + name);
    ASSERT_TRUE(g->ExportPicture(out));
    std::ifstream in(out, std::ios::binary);
    const std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (name.ends_with(".emf")) {
      EXPECT_EQ(written, bytes);
    } else {
      std::vector<uint8_t> header = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 200, 0, 100, 0, 200, 0, 0, 0, 0, 0};
      uint16_t sum = 0;
      for (size_t k = 0; k < 20; k += 2) sum ^= static_cast<uint16_t>(header[k] | header[k + 1] << 8);
      header.push_back(static_cast<uint8_t>(sum));
      header.push_back(static_cast<uint8_t>(sum >> 8));
      std::vector<uint8_t> expected = header;
      const std::vector<uint8_t> plain = kadro::test::TwoHalvesWmf();
      expected.insert(expected.end(), plain.begin(), plain.end());
      EXPECT_EQ(written, expected);
    }
  }
}

TEST_F(PictureTest, PicturesFromAMarkedFolderAreNamedAsCutWhenMadeAndWhenRead) {
  DeskTop.GraphicsCutFolder = "elsewhere;cutouts-";
  // Made from a file of a marked folder.
  TGraphics* made = Picture(Write("cutouts-a.png", imaging::EncodePng(Quadrants(4, 4))));
  EXPECT_EQ(made->Name.rfind("CUT_", 0), 0u) << made->Name;
  // Not marked: the ordinary name.
  TGraphics* plain = Picture(Write("plain.png", imaging::EncodePng(Quadrants(4, 4))));
  EXPECT_NE(plain->Name.rfind("CUT_", 0), 0u) << plain->Name;
  // Read from a label written before the folder was marked: named as cut, and a name that
  // already carries the mark is kept.
  DeskTop.GraphicsCutFolder.clear();
  TGraphics* older = Picture(Write("cutouts-b.png", imaging::EncodePng(Quadrants(4, 4))));
  older->Name = "Logo";
  DeskTop.GraphicsCutFolder = "cutouts-";
  TGraphics* read = RoundTrip(*older);
  EXPECT_EQ(read->Name.rfind("CUT_", 0), 0u) << read->Name;
  DeskTop.GraphicsCutFolder.clear();
}

TEST_F(PictureTest, AnExportThatCannotBeWrittenSaysSoForADrawing) {
  Bind("kadro-tl300r.model");
  // A folder stands where the file should go.
  const std::string folder = InHome("taken");
  std::filesystem::create_directories(folder);
  TGraphics* emf = Picture(Write("halves.emf", kadro::test::TwoHalvesEmf()));
  try {
    emf->ExportPicture(folder);
    ADD_FAILURE() << "no exception";
  } catch (const TXOwl& e) {
    EXPECT_EQ(e.ResId(), 1013u);
  }
  // A plain metafile writes nothing and answers false.
  TGraphics* wmf = Picture(Write("halves.wmf", kadro::test::TwoHalvesWmf()));
  EXPECT_FALSE(wmf->ExportPicture(folder));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(PictureTest, DamagedEmbeddedMetafileIsRefused) {
  TGraphics* g = Picture(Write("halves.emf", kadro::test::TwoHalvesEmf()));
  ASSERT_NE(g->GetMetafile(), nullptr);
  DeskTop.EmbedGraphics = true;
  {
    auto w = OpenBlock();
    g->Save(*w, false);
    w->Close();
  }
  DeskTop.EmbedGraphics = false;
  // Spoil the embedded metafile's signature, found by its bytes in the stored block.
  uint8_t* data = static_cast<uint8_t*>(GlobalLock(block));
  const size_t n = GlobalSize(block);
  const uint8_t sig[4] = {0x20, 0x45, 0x4D, 0x46};
  uint8_t* at = std::search(data, data + n, sig, sig + 4);
  ASSERT_NE(at, data + n);
  at[0] = 'X';
  GlobalUnlock(block);
  std::remove(g->OriginalFileName.c_str());
  TGraphics read(label.get(), 80);
  auto r = OpenBlock();
  try {
    read.Load(*r, false, false);
    ADD_FAILURE() << "loaded";
  } catch (const TXGraphLoad& e) {
    EXPECT_EQ(e.Code(), 1581u);
  }
  EXPECT_EQ(read.GetMetafile(), nullptr);
}

TEST_F(PictureTest, PrinterStoredGraphicPrintsByReference) {
  Bind("kadro-tl203.model");
  TGraphics* g = Picture(Write("logo.png", imaging::EncodePng(Quadrants(40, 20))));
  g->OnMemoryCard = true;
  g->StoredGraphic[0] = 10;  // entry length
  g->StoredGraphic[2] = 7;   // graphic number
  g->StoredGraphic[264] = 0x34;
  g->StoredGraphic[265] = 0x12;
  g->VertMirror = true;
  EXPECT_EQ(g->GetPrintKind(), 308u);
  Announce(*g);
  EXPECT_EQ(g->Print(*dc, PrinterRect(*g), 0), 0);
  EXPECT_TRUE(Taken(DF_Bitmap).empty());
  ASSERT_EQ(Taken(DF_MemoryGraphic).size(), 1u);
  // At its own size the printer draws it once over (the first of the printer's size steps).
  EXPECT_EQ(Taken(DF_MemoryGraphic)[0], kadro::test::HexBytes("10 00 07 00 34 12 00 00 00 00 01 00 01 00 01 00"));
  // A larger place takes the larger steps that still fit; kept in shape unless resized freely,
  // and with a quarter turn the steps follow the turned graphic.
  const RECT place{0, 0, 130, 45};
  struct Case {
    int resizeMode, rotation;
    long x, y;
  } cases[] = {{1, 0, 2, 2}, {0, 0, 3, 2}, {0, 1, 6, 1}};
  for (const Case& c : cases) {
    g->ResizeMode = c.resizeMode;
    g->Rotation = c.rotation;
    const auto f = g->MemoryGraphicFactors(place);
    EXPECT_EQ(f.X, c.x) << c.resizeMode << "/" << c.rotation;
    EXPECT_EQ(f.Y, c.y) << c.resizeMode << "/" << c.rotation;
  }
  g->ResizeMode = 1;
  g->Rotation = 0;
  // The entry travels with the label.
  TGraphics* back = RoundTrip(*g);
  EXPECT_TRUE(back->OnMemoryCard);
  EXPECT_EQ(back->StoredGraphic[2], 7);
  EXPECT_EQ(back->RotateFlag, 7);
}

// A graphic stored in the printer is marked invalid, with the reason, on a printer that keeps no
// graphics and when turned in a way the printer cannot draw it; a picture of a file never is.
TEST_F(PictureTest, APrinterStoredGraphicTheDriverCannotDrawIsMarkedWithTheReason) {
  struct Case {
    const char* name;
    const char* stores;
    const char* turns;  // the printer's quarter turns (bit n for n turns), with the flag bit 0x10
    int rotation;
    unsigned hint;  // 0: valid
  } const cases[] = {
      {"kept, upright", "Stores = 1", "Capabilities = 0x001F", 0, 0},
      {"kept, turned once", "Stores = 1", "Capabilities = 0x001F", 1, 0},
      {"printer keeps none", "Stores = 0", "Capabilities = 0x001F", 0, 15029},
      {"upright and half turn only, turned once", "Stores = 1", "Capabilities = 0x0015", 1, 15028},
      {"upright and half turn only, half turn", "Stores = 1", "Capabilities = 0x0015", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bind(ModelWith("kadro-tl203.model", {{"GraphicMemory", c.stores}, {"GraphicMemory", c.turns}}));
    TGraphics* g = Picture(Write("logo.png", imaging::EncodePng(Quadrants(40, 20))));
    EXPECT_FALSE(g->UpdateHint());
    g->OnMemoryCard = true;
    g->RotateFlag = 7;
    g->Rotation = c.rotation;
    EXPECT_EQ(g->UpdateHint(), c.hint != 0);
    if (c.hint != 0) {
      EXPECT_EQ(g->Status, StatusWarning);
      EXPECT_EQ(g->HintText, LoadResString(c.hint));
    }
  }
}

// A value for a graphic the printer keeps names one of the printer's graphics: its entry is taken
// and the object, with no file of that name here, shows the download placeholder at the
// graphic's size. A name the printer does not keep is refused with the reason; while preview
// values are filled it shows the placeholder instead.
TEST_F(PictureTest, AValueForAPrinterStoredGraphicNamesOneOfThePrintersGraphics) {
  Bind("kadro-tl203.model");
  TGraphics* g = Picture(Write("logo.png", imaging::EncodePng(Quadrants(40, 20))));
  g->OnMemoryCard = true;
  TLabelRun run;
  label->Production = &run;
  ExtKadroError().Clear();
  EXPECT_TRUE(g->SetContents(TKadroContents(std::string("CE_MARK")), -1, -1));
  EXPECT_EQ(g->StoredGraphicName(), "CE_MARK");
  EXPECT_EQ(g->FileName, "CE_MARK");
  EXPECT_EQ(g->PictureSize, (SIZE{24, 24}));
  EXPECT_EQ(ExtKadroError().GetEntryCount(), 0);

  EXPECT_FALSE(g->SetContents(TKadroContents(std::string("NO_SUCH")), -1, -1));
  EXPECT_EQ(g->FileName, "CE_MARK");
  long id = 0;
  TKadroContents text;
  ASSERT_GE(ExtKadroError().GetEntryCount(), 1);
  ExtKadroError().GetEntry(0, id, text);
  EXPECT_EQ(id, 15017);
  EXPECT_EQ(text.Narrow(), "FileName=NO_SUCH");
  ExtKadroError().Clear();
  label->Production = nullptr;

  label->FillingPreview = true;
  EXPECT_TRUE(g->SetContents(TKadroContents(std::string("NO_SUCH")), -1, -1));
  EXPECT_EQ(g->FileName, "CE_MARK");
  label->FillingPreview = false;
}

// A run fits each value of a variable's picture into the place the object had when the run began:
// keeping its proportions (the default resize mode, at the object's anchor point) or stretched
// over it; one picture's shape never narrows the next one's, and the run's end gives the place
// back. The design view draws the picture as the run will print it, inside the object.
TEST_F(PictureTest, AVariablePictureTakesItsPlaceByItsResizeMode) {
  Bind("kadro-tl203.model");
  const std::string square = Write("square.png", imaging::EncodePng(Quadrants(20, 20)));
  const std::string wide = Write("wide.png", imaging::EncodePng(Quadrants(40, 10)));
  auto* variable = new TVar(label.get(), 1);
  label->Vars.Add(variable);
  TGraphics* g = Place(new TGraphics(label.get(), label->NewObjectId()));
  g->Variable = variable;
  const RECT box{500, 500, 4500, 2500};
  g->Rect = box;
  ASSERT_TRUE(g->SetContents(TKadroContents(wide), -1, 0));
  EXPECT_EQ(g->Rect, box) << "outside a run the place stays";

  // On the design view: the wide picture across the top of the box, white under it.
  TXY* const savedScale = label->CurrentScale;
  label->CurrentScale = &label->ScreenScale;
  TBitmap backing(400, 300, 1, 32);
  TWindowDC screen(backing, 96);
  screen.PatBlt(0, 0, 400, 300, WHITENESS);
  g->Paint(screen, RECT{0, 0, 400, 300});
  const auto dot = [&](int32_t x, int32_t y) {
    const POINT p = ToDevicePoint(label->ScreenScale, x, y);
    const POINT o = label->GetOrigin();
    return backing.GetPixel(p.x - o.x, p.y - o.y) & 0xFFFFFF;
  };
  EXPECT_TRUE(Near(dot(1000, 700), RGB(255, 0, 0)));
  EXPECT_EQ(dot(1000, 2200), RGB(255, 255, 255)) << "the picture is not stretched over the box";
  EXPECT_EQ(g->Rect, box);
  label->CurrentScale = savedScale;

  TLabelRun run;
  label->Production = &run;
  g->BackupContents();
  struct Case {
    int mode;
    int anchor;
    const std::string& file;
    RECT place;
  } const cases[] = {
      {1, 0, square, {500, 500, 2500, 2500}},
      {1, 0, wide, {500, 500, 4500, 1500}},
      {1, 4, square, {1500, 500, 3500, 2500}},
      {2, 0, square, box},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " mode " + std::to_string(c.mode) + " anchor " + std::to_string(c.anchor));
    g->ResizeMode = c.mode;
    g->AnchorPoint = c.anchor;
    ASSERT_TRUE(g->SetContents(TKadroContents(c.file), -1, 0));
    EXPECT_EQ(g->Rect, c.place);
  }
  g->RestoreContents();
  label->Production = nullptr;
  EXPECT_EQ(g->Rect, box);
  EXPECT_EQ(g->FileName, wide);
}

TEST_F(PictureTest, FitPictureSize) {
  const RECT r{0, 0, 200, 100};
  EXPECT_EQ(TGraphics::FitPictureSize(0, r, 40, 20, 0), (SIZE{40, 20}));
  EXPECT_EQ(TGraphics::FitPictureSize(0, r, 40, 20, 90), (SIZE{20, 40}));
  EXPECT_EQ(TGraphics::FitPictureSize(1, r, 40, 40, 0), (SIZE{100, 100}));
  EXPECT_EQ(TGraphics::FitPictureSize(1, r, 80, 20, 0), (SIZE{200, 50}));
  EXPECT_EQ(TGraphics::FitPictureSize(2, r, 7, 9, 0), (SIZE{200, 100}));
}

}  // namespace

#include <filesystem>

#include "platform/framework/TDocManager.h"

namespace {

// A label that travelled without its pictures at their stored paths finds them again in the
// graphics folder of the preferences or beside the label, and refers to them there from then on.
TEST_F(PictureTest, AMovedPictureIsFoundAgainBesideTheLabel) {
  namespace fs = std::filesystem;
  const std::string png = [] {
    auto bytes = imaging::EncodePng(Quadrants(8, 4));
    return std::string(bytes.begin(), bytes.end());
  }();
  const auto put = [&](const std::string& relative) {
    const std::string path = InHome(relative);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << png;
    return path;
  };
  const std::string savedGraphics = DeskTop.GraphicsDir;
  TDocument document;
  document.SetDocPath(InHome("labels/shop/a.lbl"));
  label->Document = &document;
  const struct {
    const char* stored;    // where the label says the picture is
    const char* lies;      // where it is now (nothing: nowhere)
    const char* graphics;  // the preferences' graphics folder
  } cases[] = {
      {"old/beside.png", "labels/shop/beside.png", ""},
      {"old/moved.png", "labels/graphics/moved.png", ""},
      {"old/kept.png", "pictures/kept.png", "pictures"},
      {"old/lost.png", nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const std::string found = c.lies ? put(c.lies) : std::string();
    DeskTop.GraphicsDir = *c.graphics ? InHome(c.graphics) : std::string();
    TGraphics* g = Picture("");
    g->FileName = InHome(c.stored);
    if (c.lies) {
      g->LoadPicture(false);
      ASSERT_NE(g->GetDib(), nullptr);
      EXPECT_EQ(g->GetDib()->Width(), 8);
      EXPECT_EQ(g->FileName, found);
      EXPECT_EQ(g->OriginalFileName, found);
    } else {
      EXPECT_THROW(g->LoadPicture(true), TXGraphLoad);
      EXPECT_EQ(g->FileName, InHome(c.stored));
    }
  }
  // A picture where the label says it is keeps its path.
  const std::string here = put("old/here.png");
  TGraphics* g = Picture("");
  g->FileName = here;
  g->LoadPicture(false);
  EXPECT_EQ(g->FileName, here);
  DeskTop.GraphicsDir = savedGraphics;
  label->Document = nullptr;
}

// A picture goes onto the page as the label printer lays pictures over what it has: inverted
// onto an inverting printer's page and the place inverted back, copied, or anded. Every way the
// page shows the picture itself.
TEST_F(PictureTest, APictureGoesOntoThePageAsThePrinterLaysItOver) {
  struct Case {
    int printMode;
    DWORD rop;
    int inversions;
  };
  const Case cases[] = {{1, SRCINVERT, 1}, {2, SRCCOPY, 0}, {0, SRCAND, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printMode);
    Bind(ModelWith("kadro-tl203.model", {{"PrintMode", "Mode = " + std::to_string(c.printMode)}}));
    TGraphics* g = Picture(Write("q.png", imaging::EncodePng(Quadrants(40, 20))));
    TXY* const saved = label->CurrentScale;
    label->CurrentScale = &label->PrinterScale;
    TRecordingDC page(TDeviceCaps::Printer(2000, 1000, label->PrinterScale.dpiX, label->PrinterScale.dpiY, false));
    g->Paint(page, g->Rect);
    label->CurrentScale = saved;
    const auto blits = page.CallsNamed("StretchDIBits");
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].rop, c.rop);
    int inversions = 0;
    for (const TDCCall& call : page.CallsNamed("PatBlt")) inversions += call.rop == DSTINVERT;
    EXPECT_EQ(inversions, c.inversions);
    const auto printed = Rendered(*g);
    ASSERT_TRUE(printed);
    const RECT r = PrinterRect(*g);
    // Black where the picture is black, white beside it (the printer prints black and white).
    EXPECT_EQ(printed->GetPixel(r.right - r.left - 2, r.bottom - r.top - 2) & 0xFFFFFF, RGB(0, 0, 0));
  }
}

// The design marks are the view's: each that applies frames the picture (a variable's picture,
// one the printer keeps, one that is missing), drawn with the plain pen; a page gets none.
TEST_F(PictureTest, EveryDesignMarkThatAppliesFramesThePictureOnTheViewOnly) {
  Bind("kadro-tl203.model");
  TGraphics* g = Picture(Write("q.png", imaging::EncodePng(Quadrants(40, 20))));
  auto* v = new TVar(label.get(), 9);
  label->Vars.Add(v);
  g->Variable = v;
  g->OnMemoryCard = true;
  g->Missing = true;
  auto framesOn = [&](TXY& scale) {
    TXY* const saved = label->CurrentScale;
    label->CurrentScale = &scale;
    TRecordingDC dc;
    dc.SetROP2(R2_NOTXORPEN);
    g->Paint(dc, RECT{0, 0, 800, 600});
    label->CurrentScale = saved;
    std::vector<std::string> frames;
    for (const TDCCall& call : dc.CallsNamed("Rectangle"))
      if (call.rop2 == R2_COPYPEN) frames.push_back(call.pen);
    return frames;
  };
  // Light cyan, light blue, light red (the recorded colours read blue, green, red).
  EXPECT_EQ(framesOn(label->ScreenScale),
            (std::vector<std::string>{"solid 1 #FFFF80", "solid 1 #FF8080", "solid 1 #8080FF"}));
  EXPECT_TRUE(framesOn(label->PrinterScale).empty());
  g->Variable = nullptr;
  g->OnMemoryCard = false;
  g->Missing = false;
}

// On a label printer the picture is also rendered as that printer prints it, black and white at
// its resolution; a simulation shows that rendering, the design view the picture itself.
TEST_F(PictureTest, ASimulationShowsThePictureAsTheLabelPrinterPrintsIt) {
  Bind("kadro-tl203.model");
  label->PrintDC = std::make_unique<TKadroPrintDC>(label->GetPrinter().GetInfo(), label->GetPrinter().GetDevMode());
  TDib ramp(64, 16, 24);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 64; ++x) ramp.SetPixel(x, y, RGB(x * 4, x * 4, x * 4));
  TGraphics* g = Picture(Write("ramp.png", imaging::EncodePng(ramp)));
  g->RecalcLayout();
  const TDib* printed = g->GetPrinterDib();
  ASSERT_NE(printed, nullptr);
  const RECT r = PrinterRect(*g);
  EXPECT_EQ(printed->Width(), r.right - r.left);
  EXPECT_EQ(printed->Height(), r.bottom - r.top);
  // Dark on the left, light on the right, nothing between black and white.
  for (int y = 0; y < printed->Height(); ++y)
    for (int x = 0; x < printed->Width(); ++x) {
      const COLORREF c = printed->GetPixel(x, y) & 0xFFFFFF;
      ASSERT_TRUE(c == RGB(0, 0, 0) || c == RGB(255, 255, 255)) << x << "," << y;
    }
  EXPECT_EQ(printed->GetPixel(1, printed->Height() / 2) & 0xFFFFFF, RGB(0, 0, 0));
  EXPECT_EQ(printed->GetPixel(printed->Width() - 2, printed->Height() / 2) & 0xFFFFFF, RGB(255, 255, 255));
  auto drawnFrom = [&] {
    TRecordingDC view;
    g->Paint(view, RECT{0, 0, 800, 600});
    const auto blits = view.CallsNamed("StretchDIBits");
    return blits.empty() ? std::string() : blits[0].args.substr(blits[0].args.find(" from "));
  };
  EXPECT_EQ(drawnFrom().rfind(" from 0,0,64,16", 0), 0u) << drawnFrom();
  TLabelRun run;
  run.RunMode = RunSimulate;
  label->Production = &run;
  const std::string simulated = drawnFrom();
  label->Production = nullptr;
  const std::string expected = " from 0,0," + std::to_string(printed->Width()) + "," + std::to_string(printed->Height());
  EXPECT_EQ(simulated.rfind(expected, 0), 0u) << simulated;
}

// A picture copied alone gives another program what it holds: the bitmap as it is turned and
// mirrored, a drawing with its size on the label (hundredths of a millimetre).
TEST_F(PictureTest, APictureOnTheClipboardIsWhatItHolds) {
  Bind("kadro-tl300r.model");
  TGraphics* g = Picture(Write("q.png", imaging::EncodePng(Quadrants(40, 20))));
  g->HorzMirror = true;
  g->RecalcLayout();
  {
    TClipboard clipboard;
    clipboard.EmptyClipboard();
    EXPECT_TRUE(g->CopyToClipboard(clipboard));
  }
  const auto dibBytes = TClipboard().GetClipboardData(CF_DIB);
  ASSERT_TRUE(dibBytes);
  const auto dib = TDib::FromPacked(std::vector<uint8_t>(dibBytes->begin(), dibBytes->end()));
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->GetPixel(0, 0) & 0xFFFFFF, RGB(0, 255, 0));  // mirrored: green at the left

  TGraphics* drawing = Picture(Write("halves.wmf", kadro::test::TwoHalvesWmf()));
  {
    TClipboard clipboard;
    clipboard.EmptyClipboard();
    EXPECT_TRUE(drawing->CopyToClipboard(clipboard));
  }
  const auto pict = TClipboard().GetClipboardData(CF_METAFILEPICT);
  ASSERT_TRUE(pict);
  ASSERT_GE(pict->size(), 12u);
  const auto s32 = [&](size_t at) {
    return static_cast<int32_t>(static_cast<uint8_t>((*pict)[at]) | static_cast<uint8_t>((*pict)[at + 1]) << 8 |
                                static_cast<uint8_t>((*pict)[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>((*pict)[at + 3])) << 24);
  };
  const SIZE onLabel = ToLogicalSize(label->PrinterScale, drawing->PictureSize.cx, drawing->PictureSize.cy);
  EXPECT_EQ(s32(0), 8);  // anisotropic
  EXPECT_EQ(s32(4), onLabel.cx);
  EXPECT_EQ(s32(8), onLabel.cy);
  EXPECT_EQ(kadro::platform::MetafileOfMetafilePict(std::vector<uint8_t>(pict->begin(), pict->end())),
            kadro::test::TwoHalvesWmf());
}

// A picture held in the label whose file is still where it came from is read from that file
// again, and links to it; a file that no longer reads leaves the held picture.
TEST_F(PictureTest, AHeldPictureLinksToItsFileAgainWhileTheFileReads) {
  const std::string source = Write("held.png", imaging::EncodePng(Quadrants(40, 20)));
  TGraphics* g = Picture(source);
  g->FileName.clear();  // held in the label, not linked
  DeskTop.EmbedGraphics = false;
  TGraphics* linked = RoundTrip(*g);
  EXPECT_EQ(linked->FileName, source);
  ASSERT_NE(linked->GetDib(), nullptr);
  EXPECT_EQ(linked->GetDib()->Width(), 40);
  std::ofstream(source, std::ios::binary | std::ios::trunc) << "not a picture";
  TGraphics* held = RoundTrip(*g);
  EXPECT_TRUE(held->FileName.empty());
  ASSERT_NE(held->GetDib(), nullptr);
  EXPECT_EQ(held->GetDib()->GetPixel(0, 0) & 0xFFFFFF, RGB(255, 0, 0));
}

}  // namespace
