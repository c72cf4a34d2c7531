// What the base object adds when it is drawn: decorations only on the design view, and the
// screen form of its bitmap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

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

// The name badge sits in the middle of the box, in the largest font from 15 down that fits the
// box with its margins; a box that no font above 2 fits shows none.
TEST_F(ObjectPaintTest, TheNameBadgeIsCentredInTheBoxInTheLargestFontThatFits) {
  label->SetDrawOrigin(POINT{0, 0});
  struct Case {
    const char* name;
    RECT box;  // label units
    bool shown;
    bool fullSize;  // the font keeps its 15
  };
  const Case cases[] = {
      {"Parcel", {500, 500, 6500, 4500}, true, true},
      {"A rather long name for a narrow box", {500, 500, 3500, 4500}, true, false},
      {"Parcel", {500, 500, 700, 700}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" ") + std::to_string(c.box.right - c.box.left));
    TRectangle* box = Place(new TRectangle(label.get(), label->NewObjectId(), c.box.left, c.box.top,
                                           c.box.right - c.box.left, c.box.bottom - c.box.top, false, false, false));
    box->Name = c.name;
    const RECT r = box->DeviceRect();
    ASSERT_LE(r.right, 300);
    ASSERT_LE(r.bottom, 200);
    const auto decorated = Drawn(*box);
    label->NoDecorations = true;
    const auto plain = Drawn(*box);
    label->NoDecorations = false;
    RECT changed{300, 200, -1, -1};
    int yellow = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) {
        const size_t at = (static_cast<size_t>(y) * 300 + static_cast<size_t>(x)) * 4;
        if (std::memcmp(&decorated[at], &plain[at], 4) == 0) continue;
        changed = RECT{std::min<LONG>(changed.left, x), std::min<LONG>(changed.top, y), std::max<LONG>(changed.right, x + 1),
                       std::max<LONG>(changed.bottom, y + 1)};
        if (decorated[at] == 0 && decorated[at + 1] == 255 && decorated[at + 2] == 255) ++yellow;
      }
    if (!c.shown) {
      EXPECT_EQ(decorated, plain) << "no badge in a box that no font fits";
      label->RemoveObject(box, true);
      continue;
    }
    EXPECT_GT(yellow, 20) << "no badge";
    EXPECT_GE(changed.left, r.left);
    EXPECT_GE(changed.top, r.top);
    EXPECT_LE(changed.right, r.right);
    EXPECT_LE(changed.bottom, r.bottom);
    // In the middle: as far from the left edge as from the right, from the top as from the bottom.
    EXPECT_NEAR(changed.left - r.left, r.right - changed.right, 3);
    EXPECT_NEAR(changed.top - r.top, r.bottom - changed.bottom, 3);
    if (c.fullSize) {
      EXPECT_EQ(box->BadgeFont.lfHeight, 15);
    } else {
      EXPECT_LT(box->BadgeFont.lfHeight, 15);
      EXPECT_GT(box->BadgeFont.lfHeight, 2);
      EXPECT_LE(changed.right - changed.left, r.right - r.left) << "the badge fits across";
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
