// Graphics kept in the printer's memory: finding one by its name, and the size steps a graphic
// without a variable chooses from its own lists and prints at.
#include "richobjects/TGraphics.h"
#include "services/TExtKadroError.h"
#include "tests/objects/PrinterBench.h"

#include <gtest/gtest.h>

namespace {

using kadro::platform::GetU16;

class StoredGraphicTest : public PrinterBench {
 protected:
  // The printer's graphic of that name, placed on the label over `rect`.
  TGraphics* Stored(const std::string& name, const RECT& rect, int quarterTurns = 0) {
    auto* g = new TGraphics(label.get(), label->NewObjectId());
    label->AddObject(std::unique_ptr<TObject>(g), false);
    g->FileName = name;
    g->OnMemoryCard = true;
    g->RotateFlag = 7;
    g->Rotation = quarterTurns;
    g->Rect = rect;
    g->RecalcContents();
    g->RecalcLayout();
    return g;
  }
};

TEST_F(StoredGraphicTest, NamesAreFoundWhateverTheirCase) {
  Bind("kadro-tl203.model");  // keeps LOGO, CE_MARK and RECYCLE
  std::array<uint8_t, 266> entry{};
  ASSERT_TRUE(TGraphics::FindStoredGraphic(label->GetVisor(), "ce_mark", entry));
  EXPECT_EQ(kadro::platform::GetText(entry, 4, 262), "CE_MARK");
  EXPECT_EQ(entry, *label->GetVisor().GetStoredGraphicEntry(1)) << "the whole entry";
  EXPECT_FALSE(TGraphics::FindStoredGraphic(label->GetVisor(), "CE_MAR", entry));

  Bind(ModelWith("kadro-tl203.model", {{"GraphicMemory", "Stores = 0"}}));
  EXPECT_FALSE(TGraphics::FindStoredGraphic(label->GetVisor(), "LOGO", entry)) << "a printer that keeps none";
}

// LOGO is 40 x 20 dots at 203 dpi (about 5 x 2.5 mm); the printer draws it 1, 2, 3, 4, 6 or 8
// times over on each axis. A graphic without a variable takes, per axis, the step nearest to
// its place (the printer's own rule for variable graphics would take the largest that fits).
TEST_F(StoredGraphicTest, AGraphicWithoutAVariablePrintsAtTheStepsItChoseFromItsOwnLists) {
  struct Case {
    RECT rect;
    int turns;
    uint16_t x, y;
  } cases[] = {
      {{0, 0, 500, 250}, 0, 1, 1},      // its own size
      {{0, 0, 1300, 250}, 0, 3, 1},     // nearer 3 x 40 dots than 2 x 40
      {{0, 0, 500, 1800}, 0, 1, 8},     // nearer 8 x 20 dots than 6 x 20
      {{0, 0, 5000, 2200}, 0, 8, 8},    // beyond the largest step
      {{0, 0, 1800, 1300}, 1, 3, 8},    // a quarter turn: the graphic's width runs down the label
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rect.right << " x " << c.rect.bottom << ", turns " << c.turns);
    Bind("kadro-tl203.model");  // a fresh page for each
    TGraphics* g = Stored("LOGO", c.rect, c.turns);
    ASSERT_EQ(g->Status, StatusNormal);
    EXPECT_EQ(g->ResizeData.HLayout.multipliers, (std::vector<int32_t>{1, 2, 3, 4, 6, 8})) << "its own lists";
    Announce(*g);
    ASSERT_EQ(g->Print(*dc, PrinterRect(*g), 0), 0);
    const auto taken = Taken(DF_MemoryGraphic);
    ASSERT_EQ(taken.size(), 1u) << "refused: " << (driver->Records().empty() ? "" : driver->Records().back().Reason);
    EXPECT_EQ(GetU16(taken[0], 2), 1) << "the printer's number of LOGO";
    EXPECT_EQ(GetU16(taken[0], 6), c.turns);
    EXPECT_EQ(GetU16(taken[0], 12), c.x);
    EXPECT_EQ(GetU16(taken[0], 14), c.y);
    // The printer's page: the graphic's area from the announced corner, turned with the object.
    long w = 40 * c.x, h = 20 * c.y;
    if (c.turns % 2 == 1) std::swap(w, h);
    const RECT r = PrinterRect(*g);
    w = std::min<long>(w, driver->Page().Width() - r.left);
    h = std::min<long>(h, driver->Page().Height() - r.top);
    EXPECT_EQ(driver->Page().At(r.left + w - 1, r.top + h - 1), 0u);
    if (r.left + w < driver->Page().Width()) {
      EXPECT_EQ(driver->Page().At(r.left + w, r.top), 0xFFFFFFu);
    }
    if (r.top + h < driver->Page().Height()) {
      EXPECT_EQ(driver->Page().At(r.left, r.top + h), 0xFFFFFFu);
    }
  }
}

TEST_F(StoredGraphicTest, AGraphicThePrinterDoesNotKeepOrSizeHasNoListsOfItsOwn) {
  Bind("kadro-tl203.model");
  ExtKadroError().Clear();
  TGraphics* g = Stored("BANNER", RECT{0, 0, 500, 500});
  EXPECT_EQ(g->Status, StatusLoadFailed);
  EXPECT_TRUE(g->ResizeData.HLayout.multipliers.empty());
  long id = 0;
  TKadroContents text;
  ASSERT_EQ(ExtKadroError().GetEntryCount(), 1);
  ExtKadroError().GetEntry(0, id, text);
  EXPECT_EQ(id, 15022);
  EXPECT_EQ(text.Narrow(), "FileName=BANNER");
  ExtKadroError().Clear();

  // A printer that keeps LOGO without saying its size: the printer's steps are fitted to the
  // object's place when it prints.
  Bind(ModelWith("kadro-tl203.model", {{"Graphics", "Graphic = LOGO"}}));
  TGraphics* logo = Stored("LOGO", RECT{0, 0, 500, 250});
  EXPECT_EQ(logo->Status, StatusNormal);
  EXPECT_TRUE(logo->ResizeData.HLayout.multipliers.empty());
}

}  // namespace
