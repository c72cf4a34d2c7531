// Finding a graphic in the printer's memory by its name.
#include "richobjects/TGraphics.h"
#include "tests/objects/PrinterBench.h"

#include <gtest/gtest.h>

namespace {

class StoredGraphicTest : public PrinterBench {};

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

}  // namespace
