#include "objects/TOleObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "labelfile/OlePartList.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "platform/gdi/TDib.h"
#include "platform/framework/TWindow.h"
#include "platform/ole/TOcStorage.h"
#include "tests/objects/ObjectTestSupport.h"
#include "tests/support/MetafileWriter.h"

namespace {

constexpr DWORD kCreate = STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE;

void Put32(std::string& b, uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }

// A presentation stream, 20 x 10 mm large: by default a packed DIB of 4 x 4 red pixels.
std::string DibPresentation(uint32_t format = kPresDib, std::vector<uint8_t> data = {}) {
  TDib dib(4, 4, 24);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) dib.SetPixel(x, y, RGB(255, 0, 0));
  const std::vector<uint8_t>& packed = format == kPresDib ? dib.Packed() : data;
  std::string b;
  Put32(b, 0xFFFFFFFFu);
  Put32(b, format);
  Put32(b, 4);  // no target device
  Put32(b, 1);  // aspect: content
  Put32(b, 0xFFFFFFFFu);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 2000);  // 20 mm in 0.01 mm
  Put32(b, 1000);
  Put32(b, static_cast<uint32_t>(packed.size()));
  b.append(reinterpret_cast<const char*>(packed.data()), packed.size());
  return b;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class OleTest : public LabelTest {
 protected:
  std::string Path(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

  // A label file with one part: the list stream and the part's storage with a presentation, a
  // native data stream and a nested storage.
  std::string WriteDocument(const std::string& path, const std::string& presentation = DibPresentation()) {
    auto root = TOcStorage::Create(path, kCreate);
    EXPECT_TRUE(root);
    {
      auto list = root->CreateStream("OcDocument", kCreate);
      const int16_t counter = 1, length = 9;
      const int32_t count = 1;
      list->write(reinterpret_cast<const char*>(&counter), 2);
      list->write(reinterpret_cast<const char*>(&count), 4);
      list->write(reinterpret_cast<const char*>(&length), 2);
      list->write("OcPart.1", 8);
      list->write("x", 1);  // makes the name "OcPart.1x"
    }
    auto part = root->CreateStorage("OcPart.1x", kCreate);
    {
      auto pres = part->CreateStream("\x02OlePres000", kCreate);
      const std::string& p = presentation;
      pres->write(p.data(), static_cast<std::streamsize>(p.size()));
      auto native = part->CreateStream("CONTENTS", kCreate);
      native->write("native bytes \0\1\2", 16);
      auto nested = part->CreateStorage("Inner", kCreate);
      auto deep = nested->CreateStream("Deep", kCreate);
      deep->write("deep", 4);
    }
    part.reset();
    EXPECT_TRUE(root->Commit());
    root.reset();
    return FileBytes(path);
  }
};

TEST_F(OleTest, ThePresentationIsDrawnAtTheObjectsRectangle) {
  // Each picture is red in its left quarter: the DIB all over, the metafiles a red square left
  // and a blue circle right.
  const struct {
    const char* name;
    uint32_t format;
    std::vector<uint8_t> data;
  } cases[] = {
      {"bitmap", kPresDib, {}},
      {"metafile", kPresMetafilePict, kadro::test::TwoHalvesWmf()},
      {"enhanced metafile", kPresEnhMetafile, kadro::test::TwoHalvesEmf()},
      {"unknown format: a framed placeholder", 2, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("kadro-ole-draw.lbl");
    WriteDocument(path, DibPresentation(c.format, c.data));
    auto root = TOcStorage::Open(path, STGM_READ | STGM_SHARE_EXCLUSIVE);
    ASSERT_TRUE(root);
    TOcDocument doc(root.get());
    ASSERT_TRUE(LoadOlePartList(doc));
    ASSERT_EQ(doc.Count(), 1);
    EXPECT_EQ(doc.Part(0)->GetName(), "OcPart.1x");
    EXPECT_EQ(doc.Part(0)->PresentationFormat(), c.format);
    EXPECT_EQ(doc.Part(0)->GetSize().cx, 200);
    label = std::make_unique<TLabel>(false);
    auto* o = Place(new TOleObject(label.get(), 1));
    o->AttachPart(doc.Part(0));
    o->Rect = RECT{0, 0, 0, 0};
    label->SetDrawOrigin(POINT{0, 0});
    label->NoDecorations = true;
    TBitmap target(200, 200, 1, 32);
    TMemoryDC memory;
    memory.SelectObject(target);
    memory.PatBlt(0, 0, 200, 200, WHITENESS);
    // The first paint takes the part's size: 20 x 10 mm at the part's place.
    o->Paint(memory, RECT{0, 0, 200, 200});
    EXPECT_EQ(o->Rect.right, 2000);
    EXPECT_EQ(o->Rect.bottom, 1000);
    const RECT d = o->DeviceRect();
    ASSERT_GT(d.right - d.left, 8);
    const COLORREF inside = target.GetPixel(d.left + (d.right - d.left) / 4, (d.top + d.bottom) / 2) & 0xFFFFFF;
    const COLORREF edge = target.GetPixel(d.left, (d.top + d.bottom) / 2) & 0xFFFFFF;
    if (c.format == 2) {
      EXPECT_EQ(inside, RGB(255, 255, 255));
      EXPECT_EQ(edge, RGB(0, 0, 0));
    } else {
      EXPECT_EQ(inside, RGB(255, 0, 0));
    }
    EXPECT_EQ(target.GetPixel(d.right + 3, d.bottom + 3) & 0xFFFFFF, RGB(255, 255, 255));
    memory.RestoreBitmap();

    // No server: activation answers with a message and changes nothing.
    std::string message;
    EXPECT_FALSE(o->Activate(message));
    EXPECT_FALSE(message.empty());
    EXPECT_FALSE(doc.InsertPart(message));
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(doc.Count(), 1);
    root.reset();
    std::filesystem::remove(path);
  }
}

// The frames around parts follow the design view's show-objects switch: none while it is off,
// none without a view or in a picture without decorations.
TEST_F(OleTest, PartFramesFollowTheViewsShowObjectsSwitch) {
  const std::string path = Path("kadro-ole-frame.lbl");
  WriteDocument(path);
  auto root = TOcStorage::Open(path, STGM_READ | STGM_SHARE_EXCLUSIVE);
  ASSERT_TRUE(root);
  TOcDocument doc(root.get());
  ASSERT_TRUE(LoadOlePartList(doc));
  ASSERT_EQ(doc.Count(), 1);
  auto* o = Place(new TOleObject(label.get(), 1));
  o->AttachPart(doc.Part(0));
  o->Rect = RECT{0, 0, 2000, 1000};
  label->SetDrawOrigin(POINT{0, 0});
  TWindow view(nullptr, "view");
  const RECT d = o->DeviceRect();
  const auto edge = [&] {
    TBitmap target(200, 200, 1, 32);
    TMemoryDC memory;
    memory.SelectObject(target);
    memory.PatBlt(0, 0, 200, 200, WHITENESS);
    o->Paint(memory, RECT{0, 0, 200, 200});
    memory.RestoreBitmap();
    return target.GetPixel(d.left, (d.top + d.bottom) / 2) & 0xFFFFFF;
  };
  struct Case {
    const char* name;
    bool view, on, plain;
    bool framed;
  };
  const Case cases[] = {
      {"switch off", true, false, false, false},
      {"switch on", true, true, false, true},
      {"no view", false, true, false, false},
      {"drawn without decorations", true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    label->View = c.view ? &view : nullptr;
    label->ShowPartFrames = c.on;
    label->NoDecorations = c.plain;
    EXPECT_EQ(edge() == RGB(0, 0, 0), c.framed);
  }
  label->View = nullptr;
  label->RemoveObject(o, true);
  root.reset();
  std::filesystem::remove(path);
}

TEST_F(OleTest, PartUnitsTruncateTowardZeroAndCopiesShareThePart) {
  TOcDocument doc;
  TOcPart* part = doc.MakePart("OcPart.1");
  auto* o = Place(new TOleObject(label.get(), 1));
  o->AttachPart(part);
  part->SetPos(POINT{3, 7});
  part->SetSize(SIZE{20, 5});
  o->TakePartRect();
  EXPECT_EQ(o->Rect.left, 30);
  EXPECT_EQ(o->Rect.top, 70);
  EXPECT_EQ(o->Rect.right, 230);
  EXPECT_EQ(o->Rect.bottom, 120);
  o->Rect = RECT{19, 0, 21, 10};
  o->GivePartRect();
  EXPECT_EQ(part->GetPos().x, 1);
  EXPECT_EQ(part->GetPos().y, 0);
  EXPECT_EQ(part->GetSize().cx, 1);
  EXPECT_EQ(part->GetSize().cy, 1);
  o->Rect = RECT{-19, -5, -1, 5};
  o->GivePartRect();
  EXPECT_EQ(part->GetPos().x, -1);
  EXPECT_EQ(part->GetSize().cx, 1);

  // A copy shares the part: destroying it leaves the part in the document; the last one closes it.
  {
    std::unique_ptr<TObject> copy = o->Clone();
    EXPECT_EQ(static_cast<TOleObject*>(copy.get())->GetPart(), part);
    EXPECT_EQ(o->PartHolder->UseCount, 2);
  }
  EXPECT_EQ(doc.Count(), 1);
  std::unique_ptr<TObject> copy = o->Clone();
  label->RemoveObject(o, true);
  EXPECT_EQ(doc.Count(), 1);
  copy.reset();
  EXPECT_EQ(doc.Count(), 0);
  EXPECT_THROW(TOleObject(label.get(), 5).AttachPart(nullptr), TXOwl);

  // Two objects linked to the part by name, each with its own holder: the part stays in the
  // document while either of them shows it.
  TOcPart* named = doc.MakePart("OcPart.2");
  auto* first = Place(new TOleObject(label.get(), 6));
  auto* second = Place(new TOleObject(label.get(), 7));
  first->AttachPart(named);
  second->AttachPart(named);
  EXPECT_NE(first->PartHolder, second->PartHolder);
  label->RemoveObject(first, true);
  ASSERT_EQ(doc.Count(), 1);
  EXPECT_EQ(doc.Part(0), named);
  label->RemoveObject(second, true);
  EXPECT_EQ(doc.Count(), 0);
}

TEST_F(OleTest, APartWithoutAreaEndsItsObjectAfterThePaint) {
  TOcDocument doc;
  TOcPart* part = doc.MakePart("OcPart.1");
  TOcPart* flat = doc.MakePart("OcPart.2");
  flat->SetSize(SIZE{40, 0});  // 4 mm wide, no height
  auto* kept = Place(new TOleObject(label.get(), 1));
  kept->AttachPart(part);
  kept->Rect = RECT{0, 0, 500, 500};
  auto* empty = Place(new TOleObject(label.get(), 2));
  empty->AttachPart(flat);
  empty->Rect = RECT{0, 0, 0, 0};
  TBitmap target(50, 50, 1, 32);
  TMemoryDC memory;
  memory.SelectObject(target);
  label->Painter.Paint(memory, RECT{0, 0, 50, 50});
  memory.RestoreBitmap();
  EXPECT_FALSE(kept->EmptyPart);
  ASSERT_EQ(label->GetObjects().Size(), 1u);
  EXPECT_EQ(label->FindObjectById(1), kept);
  // The part without area went with its object; the other stays with the object showing it.
  ASSERT_EQ(doc.Count(), 1);
  EXPECT_EQ(doc.Part(0), part);
  EXPECT_EQ(kept->GetPart(), part);
}

}  // namespace
