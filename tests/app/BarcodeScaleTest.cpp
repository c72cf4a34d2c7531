#include "app/BarcodeScale.h"

#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TBarServerBase.h"

#include <gtest/gtest.h>

namespace {

// The allowed sizes the engine gives for a DataMatrix reach the object's vertical axis record as
// whole-module steps, and the label's 300 dpi scale is the engine's printer resolution.
TEST(BarcodeScaleTest, EngineSizesReachTheObjectsAxisRecords) {
  TBarServerBase base(1, "", false, nullptr, false, 12);
  TLabelBarServer server(&base);
  server.SetDefaultBarcode(kadro::platform::barcode::TypeDataMatrix, 0);
  const TXY printer = MakeScale(300);
  TBarcodeData data;
  server.SetDefaults(ToBarScale(printer), data);
  TBarAxisData ax, ay;
  SIZE size{};
  std::u16string text = u"SIZE";
  ASSERT_EQ(server.ProcessBarcode(ToBarScale(printer), data, text.data(), 4, ax, ay, size), 0);
  EXPECT_EQ(data.DeviceDpi, 300);
  TAxisData x(true), y(false);
  CopyAxis(ax, x);
  CopyAxis(ay, y);
  EXPECT_FALSE(y.horizontal);
  EXPECT_EQ(y.step, 14);
  ASSERT_EQ(y.count, static_cast<int>(ay.Multipliers.size()));
  EXPECT_EQ(y.multipliers[5], 6);
  // The size in label units is the printer dots converted back by the label's own scale.
  EXPECT_EQ(size.cx, ToLogical(printer, data.SymbolWidth, true));
}

}  // namespace
