#include "objects/TGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "services/TIO.h"
#include "objects/TRectangle.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "platform/framework/TWindow.h"
#include "platform/utility/DeviceScale.h"
#include "services/TDeskTop.h"
#include "tests/objects/ObjectTestSupport.h"

namespace {

class GroupTest : public LabelTest {
 protected:
  TRectangle* Box(uint32_t id, const std::string& name, RECT r) {
    auto* o = Place(new TRectangle(label.get(), id, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                   false, false, false));
    o->Name = name;
    o->Rect = r;
    return o;
  }
  static std::string Write(TGroup& source) {
    std::stringstream bytes;
    TIO io;
    io.AttachOutStream(0, &bytes);
    source.Save(io, false);
    return bytes.str();
  }
  // A group record read into a fresh group of the label.
  TGroup* Read(const std::string& record, uint32_t id) {
    std::stringstream bytes(record);
    auto* g = Place(new TGroup(label.get(), id));
    TIO in;
    in.AttachInStream(0, &bytes);
    g->Load(in, false, false);
    return g;
  }
};

TEST_F(GroupTest, MembersRoundTripByNameAndAMissingOneIsSkipped) {
  TRectangle* a = Box(1, "A", {0, 0, 100, 100});
  TRectangle* b = Box(2, "B", {200, 0, 300, 50});
  TRectangle* c = Box(3, "C", {0, 300, 50, 400});
  TGroup source(label.get(), 10);
  ASSERT_TRUE(source.AddMember(a));
  ASSERT_TRUE(source.AddMember(b));
  ASSERT_TRUE(source.AddMember(c));
  const std::string record = Write(source);
  source.ReleaseMembers();

  c->Name = "Renamed";  // the third stored name now names nothing
  TGroup* loaded = Read(record, 11);
  EXPECT_EQ(loaded->MemberNames, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(loaded->LinkMembersByName(), 1);
  EXPECT_EQ(loaded->Members, (std::vector<TObject*>{a, b}));
  EXPECT_EQ(a->Group, loaded);
  EXPECT_EQ(c->Group, nullptr);
  // Saving again writes only the members it has.
  TGroup* again = Read(Write(*loaded), 12);
  EXPECT_EQ(again->MemberNames, (std::vector<std::string>{"A", "B"}));

  // Deleting a member leaves the group; deleting the group unlinks the members.
  label->RemoveObject(b, true);
  EXPECT_EQ(loaded->Members, (std::vector<TObject*>{a}));
  label->RemoveObject(loaded, true);
  EXPECT_EQ(a->Group, nullptr);
}

TEST_F(GroupTest, SelectingAGroupSelectsItsMembersAndLayoutCoversThem) {
  TRectangle* a = Box(1, "A", {100, 100, 300, 200});
  TRectangle* b = Box(2, "B", {500, 400, 600, 900});
  auto* g = Place(new TGroup(label.get(), 3));
  g->AddMember(a);
  g->AddMember(b);
  g->RecalcLayout();
  EXPECT_EQ(g->Rect.left, 100);
  EXPECT_EQ(g->Rect.top, 100);
  EXPECT_EQ(g->Rect.right, 600);
  EXPECT_EQ(g->Rect.bottom, 900);

  g->Select(true);
  label->GetSelection().Add(g);
  EXPECT_TRUE(a->IsSelected());
  EXPECT_TRUE(label->GetSelection().Contains(a));
  EXPECT_TRUE(label->GetSelection().Contains(b));
  g->Select(false);
  EXPECT_FALSE(b->IsSelected());
  EXPECT_FALSE(label->GetSelection().Contains(a));
}

// A member that changes repaints the group's area too: the group's frame and handles stand around
// every member, also one far from the changed one.
TEST_F(GroupTest, AChangedMemberRepaintsItsGroupsArea) {
  TRectangle* a = Box(1, "A", {100, 100, 300, 200});
  TRectangle* b = Box(2, "B", {2500, 2400, 2600, 2900});
  auto* g = Place(new TGroup(label.get(), 3));
  g->AddMember(a);
  g->AddMember(b);
  g->RecalcLayout();
  TWindow view(nullptr, "view");
  label->View = &view;
  label->InvalidAreas.clear();
  a->SetColor(RGB(255, 0, 0));
  const RECT far = label->ToViewRect(b->Rect);
  const bool covered = std::any_of(label->InvalidAreas.begin(), label->InvalidAreas.end(), [&](const RECT& r) {
    return r.left <= far.left && r.top <= far.top && r.right >= far.right && r.bottom >= far.bottom;
  });
  EXPECT_TRUE(covered) << "the group's area, with its far member, is repainted";
  label->View = nullptr;
}

TEST_F(GroupTest, ARectangleMemberSetsTheGroupMinimumFromItsThickness) {
  TRectangle* a = Box(1, "A", {0, 0, 1000, 1000});
  a->ThicknessY = 200;
  TRectangle* b = Box(2, "B", {1000, 0, 2000, 1000});
  auto* g = Place(new TGroup(label.get(), 3));
  g->AddMember(a);
  g->AddMember(b);
  g->Rect = RECT{0, 0, 2000, 1000};
  g->RecalcLayout();
  EXPECT_GE(g->ResizeData.HSizes.Minimum, 800);
}

// Member shifts and size changes of a group drag, truncated toward zero.
struct DragCase {
  int handle;
  int dx;
  RECT member;
  POINT shift;  // expected change of the member's left/top
  POINT grow;   // expected change of its width/height
};

TEST_F(GroupTest, DraggingAHandleMovesAndResizesMembersInProportion) {
  const DragCase cases[] = {
      // Right-middle handle, the group grows by its own width.
      {5, 1000, {1400, 0, 1600, 1000}, {400, 0}, {200, 0}},
      // Top-left corner, the group grows by half to the left: a member 700 from the right edge
      // moves 350 left and grows by half its width.
      {0, -500, {1300, 0, 1500, 1000}, {-350, 0}, {100, 0}},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.handle);
    label->DeselectAll();
    label->GetObjects();
    TRectangle* m = Box(label->NewObjectId(), "M", c.member);
    m->ResizeData.KeepProportionsAtCorners = false;
    TGroup g(label.get(), label->NewObjectId());
    g.ResizeData.KeepProportionsAtCorners = false;
    g.ResizeData.HSizes.Minimum = g.ResizeData.VSizes.Minimum = 1;
    g.Rect = RECT{1000, 0, 2000, 1000};
    g.AddMember(m);
    g.DragHandle = c.handle;
    m->DragHandle = 8;
    g.SaveTrackRects();
    POINT d{c.dx, 0};
    g.AdjustDrag(d);
    EXPECT_EQ(m->Rect.left - c.member.left, c.shift.x);
    EXPECT_EQ((m->Rect.right - m->Rect.left) - (c.member.right - c.member.left), c.grow.x);
    EXPECT_EQ(m->ViewState, ViewResizing);
    EXPECT_TRUE(label->GetObjects().Contains(m));
    label->RemoveObject(m, true);
  }
}

}  // namespace

namespace {

// Whether any pixel of the device rectangle (within the bitmap) is darker than light grey.
bool AnyDark(const TBitmap& bitmap, RECT r) {
  for (int y = std::max<int>(0, r.top); y < std::min<int>(bitmap.Height(), r.bottom); ++y)
    for (int x = std::max<int>(0, r.left); x < std::min<int>(bitmap.Width(), r.right); ++x) {
      const COLORREF c = bitmap.GetPixel(x, y);
      if (GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100) return true;
    }
  return false;
}

// The picture a dragged group shows holds the members that do not draw themselves while
// dragged (a line here) and leaves out those that do (a rectangle): the view draws those itself.
// Brightened, nothing of it stays dark.
TEST_F(GroupTest, TheGroupsDragPictureHoldsOnlyTheMembersThatCannotDrawThemselves) {
  label->SetDrawOrigin(POINT{0, 0});
  auto* line = Place(new TRectangle(label.get(), 1, 0, 0, 3000, 100, true, false, false));
  line->ThicknessY = 100;
  TRectangle* box = Box(2, "Box", {0, 1500, 3000, 3000});
  box->ThicknessX = box->ThicknessY = 100;
  auto* g = Place(new TGroup(label.get(), 3));
  g->AddMember(line);
  g->AddMember(box);
  g->RecalcLayout();
  const RECT device = ToDeviceRect(label->ScreenScale, g->Rect);
  TMemoryDC screen;
  const auto boxAt = [&](TBitmap& b) {
    // The box's place in the picture, less a pixel all round.
    const RECT r = ToDeviceRect(label->ScreenScale, box->Rect);
    return RECT{r.left - device.left + 1, r.top - device.top + 1, b.Width(), b.Height()};
  };
  g->RenderToBitmap(screen, device, false, false, 0);
  ASSERT_TRUE(g->PrintBitmap);
  TBitmap& plain = *g->PrintBitmap;
  EXPECT_EQ(plain.Width(), device.right - device.left);
  EXPECT_TRUE(AnyDark(plain, RECT{0, 0, plain.Width(), 3})) << "the line";
  EXPECT_FALSE(AnyDark(plain, boxAt(plain))) << "the rectangle draws itself";
  g->RenderToBitmap(screen, device, false, true, 0);
  ASSERT_TRUE(g->PrintBitmap);
  EXPECT_FALSE(AnyDark(*g->PrintBitmap, RECT{0, 0, g->PrintBitmap->Width(), g->PrintBitmap->Height()}))
      << "brightened";
  // A group wider than a thousand pixels is drawn at most a thousand wide, in proportion.
  g->RenderToBitmap(screen, RECT{0, 0, 4000, 2000}, false, false, 0);
  ASSERT_TRUE(g->PrintBitmap);
  EXPECT_EQ(g->PrintBitmap->Width(), 1000);
  EXPECT_EQ(g->PrintBitmap->Height(), 500);
}

// A locked group shows a padlock in its bottom-right corner while locked objects are shown, on
// the design view only.
TEST_F(GroupTest, ALockedGroupShowsItsMarkOnlyWhenAskedAndOnTheDesignView) {
  label->SetDrawOrigin(POINT{0, 0});
  TRectangle* a = Box(1, "A", {500, 500, 3000, 2000});
  auto* g = Place(new TGroup(label.get(), 2));
  g->AddMember(a);
  g->RecalcLayout();
  const RECT r = g->DeviceRect();
  const RECT corner{r.right - 16, r.bottom - 16, r.right, r.bottom};
  const auto drawn = [&] {
    auto target = std::make_unique<TBitmap>(300, 200, 1, 32);
    TMemoryDC memory;
    memory.SelectObject(*target);
    memory.PatBlt(0, 0, 300, 200, WHITENESS);
    g->Paint(memory, RECT{0, 0, 300, 200});
    memory.RestoreBitmap();
    return target;
  };
  const bool savedView = DeskTop.ViewLocked;
  struct Case {
    const char* name;
    bool locked, shown, plain;
    bool mark;
  };
  const Case cases[] = {
      {"locked and shown", true, true, false, true},
      {"not locked", false, true, false, false},
      {"locked, marks not shown", true, false, false, false},
      {"locked, drawn without decorations", true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g->bLocked = c.locked;
    DeskTop.ViewLocked = c.shown;
    label->NoDecorations = c.plain;
    const auto picture = drawn();
    EXPECT_EQ(AnyDark(*picture, corner), c.mark);
    EXPECT_EQ(g->MarkOffset, c.mark ? 16 : 0);
  }
  DeskTop.ViewLocked = savedView;
  label->NoDecorations = false;
}

}  // namespace
