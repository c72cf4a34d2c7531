// What the base object adds when it is drawn: decorations only on the design view, and the
// screen form of its bitmap.
#include <gtest/gtest.h>

#include <cstring>

#include "objects/ObjectBadge.h"
#include "objects/TRectangle.h"
#include "platform/gdi/TDC.h"
#include "tests/objects/ObjectTestSupport.h"

namespace {

class ObjectPaintTest : public LabelTest {
 protected:
  // The object as the label draws it; the design view adds the handles.
  std::vector<uint8_t> Drawn(TObject& o, bool handles = false) {
    TBitmap target(300, 200, 1, 32);
    TMemoryDC memory;
    memory.SelectObject(target);
    memory.PatBlt(0, 0, 300, 200, WHITENESS);
    o.Paint(memory, RECT{0, 0, 300, 200});
    if (handles) o.PaintHandles(memory);
    memory.RestoreBitmap();
    return target.GetBitmapBits();
  }
};

TEST_F(ObjectPaintTest, DecorationsOnlyOnTheDesignView) {
  label->SetDrawOrigin(POINT{0, 0});
  TRectangle* box = Place(new TRectangle(label.get(), 1, 500, 500, 4000, 2000, false, false, false));
  box->Name = "Parcel";
  const auto decorated = Drawn(*box);
  label->NoDecorations = true;
  const auto plain = Drawn(*box);
  EXPECT_NE(decorated, plain) << "the name badge is drawn on the design view";
  // A selected object: the same picture for the clipboard, its handles on the design view.
  box->ViewState = ViewSelected;
  EXPECT_EQ(Drawn(*box), plain) << "the badge stays out of a clipboard picture";
  label->NoDecorations = false;
  EXPECT_EQ(Drawn(*box), decorated);
  EXPECT_NE(Drawn(*box, true), decorated) << "handles";
  // Drawn for the printer: neither.
  label->CurrentScale = &label->PrinterScale;
  label->PrinterScale = label->ScreenScale;
  EXPECT_EQ(Drawn(*box, true), plain);
  label->CurrentScale = &label->ScreenScale;
  // Hidden objects are pale, not absent.
  box->ViewState = ViewNormal;
  box->Status = StatusHidden;
  label->NoDecorations = true;
  EXPECT_NE(Drawn(*box), plain);
}

// The name badge sits above the box's top-left corner, so that a small object stays in sight:
// below a thin strip at its top the box shows as it does without decorations, whatever the
// length of the name; the badge stays within the margin the view repaints around the box.
TEST_F(ObjectPaintTest, TheNameBadgeSitsAboveTheBoxAndLeavesTheObjectInSight) {
  label->SetDrawOrigin(POINT{0, 0});
  const auto yellow = [](const std::vector<uint8_t>& bits, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * 300 + static_cast<size_t>(x)) * 4;
    return bits[at] == 0 && bits[at + 1] == 255 && bits[at + 2] == 255;
  };
  for (const char* name : {"Counter", "A much longer name than the box"}) {
    TRectangle* box = Place(new TRectangle(label.get(), label->NewObjectId(), 1500, 1500, 2000, 500, false, false, false));
    box->Name = name;
    const RECT r = box->DeviceRect();
    ASSERT_GT(r.top, BadgeRoomAbove);
    const auto decorated = Drawn(*box);
    label->NoDecorations = true;
    const auto plain = Drawn(*box);
    label->NoDecorations = false;
    int above = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) {
        const size_t at = (static_cast<size_t>(y) * 300 + static_cast<size_t>(x)) * 4;
        const bool changed = std::memcmp(&decorated[at], &plain[at], 4) != 0;
        const bool inBox = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        if (changed && inBox) {
          EXPECT_LT(y, r.top + BadgeOverlap) << name << " covers the box at " << x << "," << y;
        }
        if (changed) {
          const RECT room = BadgeArea(r);
          EXPECT_TRUE(x >= room.left && x < room.right && y >= room.top && y < room.bottom)
              << name << " draws outside its area at " << x << "," << y;
        }
        if (yellow(decorated, x, y) && y < r.top) ++above;
      }
    // A short name shows; a name the area cannot hold is left out rather than drawn over the box.
    if (std::string(name) == "Counter") {
      EXPECT_GT(above, 20) << "no badge above the box";
    }
    label->RemoveObject(box, true);
  }
}

TEST_F(ObjectPaintTest, LargeScreenRenderingsAreCappedAtAThousandPixels) {
  struct Case {
    int32_t w, h;
    int bw, bh;
  };
  for (const Case& c : {Case{2000, 500, 1000, 250}, Case{500, 2000, 250, 1000}, Case{800, 300, 800, 300}}) {
    TRectangle* box = Place(new TRectangle(label.get(), label->NewObjectId(), 0, 0, 100, 100, false, false, false));
    box->FillStyle = 2;
    box->RenderToBitmap(*std::make_unique<TMemoryDC>(), RECT{0, 0, c.w, c.h}, false, false, 0);
    ASSERT_TRUE(box->PrintBitmap);
    EXPECT_EQ(box->PrintBitmap->Width(), c.bw);
    EXPECT_EQ(box->PrintBitmap->Height(), c.bh);
    EXPECT_EQ(label->CurrentScale, &label->ScreenScale) << "the screen scale is current again";
    label->RemoveObject(box, true);
  }
}

}  // namespace
