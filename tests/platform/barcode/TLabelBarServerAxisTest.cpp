#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TBarServerBase.h"
#include "platform/barcode/TLabelBarServer.h"
#include "platform/utility/DeviceScale.h"

#include <gtest/gtest.h>

namespace {

// The allowed sizes the engine gives for a DataMatrix fill the object's vertical axis record as
// whole-module steps, and the label's 300 dpi scale is the engine's printer resolution.
TEST(TLabelBarServerAxisTest, EngineSizesFillTheObjectsAxisRecords) {
  TBarServerBase base(1, "", false, nullptr, false, 12);
  TLabelBarServer server(&base);
  server.SetDefaultBarcode(kadro::platform::barcode::TypeDataMatrix, 0);
  const TXY printer = MakeScale(300);
  TBarcodeData data;
  server.SetDefaults(printer, data);
  TAxisData x(true), y(false);
  SIZE size{};
  std::u16string text = u"SIZE";
  ASSERT_EQ(server.ProcessBarcode(printer, data, text.data(), 4, x, y, size), 0);
  EXPECT_EQ(data.DeviceDpi, 300);
  EXPECT_TRUE(x.horizontal);
  EXPECT_EQ(x.count, static_cast<int>(x.multipliers.size()));
  EXPECT_FALSE(y.horizontal);
  EXPECT_EQ(y.step, 14);
  ASSERT_EQ(y.count, static_cast<int>(y.multipliers.size()));
  EXPECT_EQ(y.multipliers[5], 6);
  // The size in label units is the printer dots converted back by the label's own scale.
  EXPECT_EQ(size.cx, ToLogical(printer, data.SymbolWidth, true));
}

}  // namespace
