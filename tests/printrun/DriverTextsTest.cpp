// How the print-out sends texts to a printer's driver, as the driver's information record says.
#include <gtest/gtest.h>

#include "printrun/PrintJobRecords.h"
#include "tests/printrun/PrintRunFixture.h"

namespace {

// Our label printers take the texts of variable records as UTF-8 (their room is counted in
// bytes, so a long accented value is never cut inside a character); a printer without our
// driver has no such record.
TEST_F(PrintRunTest, OurLabelPrintersTakeVariableTextsAsUtf8) {
  const struct {
    const char* model;
    bool utf8;
  } cases[] = {{"kadro-tl203.model", true}, {"kadro-tl300r.model", true}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(*c.model ? c.model : "office printer");
    MakeLabel(c.model, 1, 1, *c.model == '\0');
    EXPECT_EQ(DriverTakesUtf8Texts(label->GetVisor().GetDriverInfo()), c.utf8);
  }
}

}  // namespace
