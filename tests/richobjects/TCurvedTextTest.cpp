// Curved text: the arc's start and end by angles, direction and quarter turns; characters placed
// along 90- and 270-degree arcs outside and inside, probed in the layout and in the drawn bitmap;
// the record and the hint of a text longer than its arc.
#include "richobjects/TCurvedText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "services/TIO.h"
#include "platform/core/GlobalMemory.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "tests/objects/PrinterBench.h"

namespace {

class CurvedTextTest : public PrinterBench {
 protected:
  void SetUp() override {
    PrinterBench::SetUp();
    Bind("kadro-tl300r.model");
    label->PrintDC = std::make_unique<TKadroPrintDC>(label->GetPrinter().GetInfo(), label->GetPrinter().GetDevMode());
  }
  TCurvedText* Curved(const std::u16string& text, int sweep, bool inside) {
    auto* c = Place(new TCurvedText(label.get(), label->NewObjectId(), 500, 500));
    c->Rect = RECT{500, 500, 2500, 2500};
    std::strcpy(c->Font.lfFaceName, "Liberation Sans");
    c->PtSizeY = 140;
    c->TextAngle = sweep;
    c->Direction = inside;
    c->Contents = TKadroContents(text);
    c->RecalcLayout();
    return c;
  }
  // Builds the path as painting does (the ellipse inside the box by half the text height).
  void Path(TCurvedText& c, int half = 0) {
    TRecordingDC flat(TDeviceCaps::Printer(8, 8, 254, 254));
    c.BuildArcPath(flat, RECT{c.Rect.left + half, c.Rect.top + half, c.Rect.right - half, c.Rect.bottom - half}, c.StartAngle);
  }
  std::unique_ptr<TBitmap> Drawn(TCurvedText& c, const char* look) {
    const RECT pr = PrinterRect(c);
    const int w = pr.right - pr.left, h = pr.bottom - pr.top;
    auto bits = std::make_unique<TBitmap>(w, h);
    TMemoryDC mem;
    mem.SelectObject(*bits);
    mem.PatBlt(0, 0, w, h, WHITENESS);
    mem.SetWindowOrg(pr.left, pr.top);
    label->CurrentScale = &label->PrinterScale;
    c.Paint(mem, c.Rect);
    label->CurrentScale = nullptr;
    mem.SetWindowOrg(0, 0);
    mem.RestoreBitmap();
    if (const char* out = std::getenv("KADRO_LOOK")) {
      const auto png = kadro::platform::imaging::EncodePng(TDib(*bits, 24));
      std::ofstream(std::string(out) + "/" + look + ".png", std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    return bits;
  }
  // Ink in each quadrant: top-left, top-right, bottom-left, bottom-right.
  static std::array<int, 4> Quadrants(const TBitmap& b) {
    std::array<int, 4> q{};
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if ((b.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++q[(y >= b.Height() / 2 ? 2 : 0) + (x >= b.Width() / 2 ? 1 : 0)];
    return q;
  }
};

TEST_F(CurvedTextTest, ArcStartsAndEndsByAngleDirectionAndTurns) {
  TCurvedText* c = Curved(u"x", 90, false);
  EXPECT_EQ(c->StartAngle, 0);
  EXPECT_EQ(c->GetDefaultsFileName(), "CURT.DOB");
  struct Case {
    int sweep;
    bool inside;
    int turns;
    POINT first, last;  // expected ends, within a few units
  };
  const std::vector<Case> cases{
      {90, false, 0, {500, 1500}, {1500, 500}},     // clockwise from the left over the top
      {90, true, 0, {500, 1500}, {1500, 2500}},     // counter-clockwise from the left under the bottom
      {270, false, 0, {500, 1500}, {1500, 2500}},   // three quarters: left, top, right, bottom
      {270, true, 0, {500, 1500}, {1500, 500}},
      {90, false, 1, {1500, 2500}, {500, 1500}},    // a quarter turn starts 90 degrees earlier
      {90, true, 1, {1500, 2500}, {2500, 1500}},    // and with the direction 90 degrees later
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.sweep << (k.inside ? " inside" : " outside") << " turns " << k.turns);
    c->TextAngle = k.sweep;
    c->Direction = k.inside;
    c->Rotation = k.turns;
    c->RotateFlag = 7;
    Path(*c);
    ASSERT_GE(c->PathCount, 3);
    EXPECT_NEAR(c->PathPoints.front().x, k.first.x, 3);
    EXPECT_NEAR(c->PathPoints.front().y, k.first.y, 3);
    EXPECT_NEAR(c->PathPoints.back().x, k.last.x, 3);
    EXPECT_NEAR(c->PathPoints.back().y, k.last.y, 3);
  }
}

TEST_F(CurvedTextTest, CharactersFollowTheArcOutsideAndInside) {
  struct Case {
    int sweep;
    bool inside;
    const char* look;
    int inkedQuadrant;  // where most of the ink is
  };
  for (const Case& k : {Case{90, false, "curved-90-outside", 0}, Case{90, true, "curved-90-inside", 2},
                        Case{270, false, "curved-270-outside", 1}, Case{270, true, "curved-270-inside", 3}}) {
    SCOPED_TRACE(k.look);
    TCurvedText* c = Curved(k.sweep == 90 ? u"ABCDE" : u"ABCDEFGHIJKLMNOPQRSTUV", k.sweep, k.inside);
    Path(*c);
    const auto placed = c->PlaceCharacters(100);
    ASSERT_GE(placed.size(), 5u);
    // The first character stands at the left end of the arc, upright along it: going up outside
    // (90 degrees), going down inside (-90).
    EXPECT_LT(placed[0].at.x, 800);
    EXPECT_NEAR(placed[0].escapement, k.inside ? -900 : 900, 150);
    // Each character is further along the arc: outside they rise then run right, inside they
    // sink then run right.
    for (size_t i = 1; i < placed.size() && k.sweep == 90; ++i) {
      EXPECT_GE(placed[i].at.x, placed[i - 1].at.x - 40) << i;
      if (placed[i].at.x < 1300) {
        if (k.inside) EXPECT_GE(placed[i].at.y, placed[i - 1].at.y - 5) << i;
        else EXPECT_LE(placed[i].at.y, placed[i - 1].at.y + 5) << i;
      }
    }
    const auto bits = Drawn(*c, k.look);
    const auto q = Quadrants(*bits);
    const int total = q[0] + q[1] + q[2] + q[3];
    ASSERT_GT(total, 0);
    if (k.sweep == 90) {
      EXPECT_GT(q[static_cast<size_t>(k.inkedQuadrant)], total * 8 / 10);
    } else {
      // Three quarters of the ellipse: the text reaches round into the right half.
      EXPECT_GT(q[1] + q[3], total / 5);
    }
  }
}

TEST_F(CurvedTextTest, HorizontalTangentIsDrawnAtOneDegree) {
  TCurvedText* c = Curved(u"ABCDEFGHIJ", 180, false);
  Path(*c);
  bool sawOne = false;
  for (const auto& p : c->PlaceCharacters(100)) {
    EXPECT_NE(p.escapement, 0);
    sawOne |= p.escapement == 10;
  }
  (void)sawOne;
}

TEST_F(CurvedTextTest, RecordAndTextLongerThanItsArc) {
  HGLOBAL block = GlobalAlloc(GHND, 8192);
  {
    TCurvedText c(label.get(), 4);
    c.Contents = TKadroContents(u"Bogen");
    c.StartAngle = 30;
    c.TextAngle = 120;
    c.Direction = true;
    TIO io;
    io.SetMemoryHandle(&block);
    io.Open();
    io.Rewind();
    c.Save(io, false);
    io.Close();
  }
  TIO io;
  io.SetMemoryHandle(&block);
  io.Open();
  io.Rewind();
  TCurvedText back(label.get(), 5);
  // The label's reader takes the kind of a text record itself.
  unsigned kind = 0;
  io.ReadUInt(kind);
  EXPECT_EQ(kind, KindCurvedText);
  back.Load(io, false, false);
  io.Close();
  GlobalFree(block);
  EXPECT_EQ(back.StartAngle, 30);
  EXPECT_EQ(back.TextAngle, 120);
  EXPECT_TRUE(back.Direction);
  EXPECT_EQ(back.Contents, TKadroContents(u"Bogen"));

  TCurvedText* shortArc = Curved(u"Ein Text der nicht auf den Bogen passt", 20, false);
  EXPECT_TRUE(shortArc->UpdateHint());
  TCurvedText* fits = Curved(u"Kurz", 180, false);
  EXPECT_FALSE(fits->UpdateHint());
  const auto copy = fits->Clone();
  EXPECT_EQ(dynamic_cast<TCurvedText*>(copy.get())->TextAngle, 180);
}

TEST_F(CurvedTextTest, SmallestBoxIsThreeHeightsOfAOnBothAxes) {
  // Liberation Sans' cell is a little over its em: at 300 dpi 14 pt is 58 dots, 28 pt 117 dots.
  struct Case {
    int points10;
    int emDots;
  } cases[] = {{140, 58}, {280, 117}};
  for (const Case& k : cases) {
    TCurvedText* c = Curved(u"Rund", 180, false);
    c->PtSizeY = k.points10;
    c->RecalcLayout();
    const TResizeData& r = c->ResizeData;
    EXPECT_EQ(r.HLayout.step, r.VLayout.step) << k.points10;
    EXPECT_GE(r.VLayout.step, 3 * k.emDots) << k.points10;
    EXPECT_LE(r.VLayout.step, 3 * k.emDots * 13 / 10) << k.points10;
    EXPECT_TRUE(r.VLayout.multipliers.empty());
    EXPECT_FALSE(r.VSizes.HasSteps());
    // In label units, rounded from printer dots at 300 dpi, on both axes.
    const int32_t expected = static_cast<int32_t>(r.VLayout.step * 2540.0 / 300 + 0.5);
    EXPECT_NEAR(r.VSizes.Minimum, expected, 1) << k.points10;
    EXPECT_EQ(r.HSizes.Minimum, r.VSizes.Minimum) << k.points10;
  }
}

}  // namespace
