/*
 * Checks a length that is kept in a display unit and can be read back in logical units of 0.01 mm.
 * Setup takes the logical length, GetValue and Format show it in the unit, and GetIntValue returns
 * to logical units. The resolution matters to the length only when the unit is dots. Several tests
 * change one object step by step, so their later expectations rest on the earlier calls.
 */
#include "platform/utility/TUnit.h"

#include <gtest/gtest.h>

namespace {

struct UnitCase {
  int unit;
  long logical;
  int resolution;
  double shown;
  const char* text;
};

class TUnitCases : public ::testing::TestWithParam<UnitCase> {};

TEST_P(TUnitCases, ShowsTheLengthInItsUnitAndGivesItBack) {
  const UnitCase& c = GetParam();
  TUnit u;
  u.Setup(c.unit, c.logical, c.resolution);
  EXPECT_NEAR(u.GetValue(), c.shown, 1e-9);
  EXPECT_EQ(u.Format(), c.text);
  // The value keeps its fraction and only the text is rounded. 7 units at 300 dpi are 0.83 dots
  // and show as 1, yet 7 comes back; a whole dot would give 8.
  EXPECT_EQ(u.GetIntValue(), c.logical);
}

INSTANTIATE_TEST_SUITE_P(Table, TUnitCases,
                         ::testing::Values(UnitCase{TUnit::Cm, 2540, 300, 2.54, "2.54"},
                                           UnitCase{TUnit::In, 2540, 300, 1.0, "1.000"},
                                           UnitCase{TUnit::Dot, 2540, 300, 300.0, "300"},
                                           UnitCase{TUnit::Dot, 2540, 203, 203.0, "203"},
                                           UnitCase{TUnit::Mm, 2540, 300, 25.4, "25.4"},
                                           UnitCase{TUnit::Mm, -1234, 300, -12.34, "-12.3"},
                                           UnitCase{TUnit::In, 100, 300, 100 / 2540.0, "0.039"},
                                           UnitCase{TUnit::Dot, 7, 300, 7 * 300 / 2540.0, "1"},
                                           UnitCase{TUnit::Cm, 0, 0, 0.0, "0.00"}));

TEST(TUnit, ConvertToKeepsTheLength) {
  TUnit u;
  u.Setup(TUnit::Mm, 1234, 203);
  // The conversions are chained without a new Setup, so a unit that rounded its value would spoil
  // the ones after it. In dots the length is 98.62, not 99.
  for (int unit : {TUnit::Cm, TUnit::In, TUnit::Dot, TUnit::Mm, TUnit::In, TUnit::Cm}) {
    u.ConvertTo(unit);
    EXPECT_EQ(u.GetUnit(), unit);
    EXPECT_EQ(u.GetIntValue(), 1234) << "unit " << unit;
  }
}

TEST(TUnit, IntegerViewRoundsHalfAwayFromZero) {
  // 0.125 is exact in binary, so this is a true half and not a value slightly beside it.
  TUnit u(TUnit::Mm, 0.125, 0);  // 12.5 logical units
  EXPECT_EQ(u.GetIntValue(), 13);
  u.SetValue(-0.125);
  EXPECT_EQ(u.GetIntValue(), -13);
  u.SetValue(0.124);
  EXPECT_EQ(u.GetIntValue(), 12);
}

TEST(TUnit, DotsFollowTheResolution) {
  TUnit u;
  u.Setup(TUnit::Dot, 2540, 300);
  // Converting to another resolution keeps the length and recounts the dots.
  u.ChangeRes(600);
  EXPECT_EQ(u.GetRes(), 600);
  EXPECT_DOUBLE_EQ(u.GetValue(), 600.0);
  EXPECT_EQ(u.GetIntValue(), 2540);
  // Taking a resolution without converting keeps the dot count, so the length changes.
  u.SetRes(1200);
  EXPECT_DOUBLE_EQ(u.GetValue(), 600.0);
  // 600 dots at 1200 per inch are half an inch, hence 1270.
  EXPECT_EQ(u.GetIntValue(), 1270);
  // No resolution given keeps the one the value has.
  u.Setup(TUnit::Dot, 2540, -1);
  EXPECT_EQ(u.GetRes(), 1200);
  EXPECT_DOUBLE_EQ(u.GetValue(), 1200.0);
  // A value that never had a resolution counts dots at the default one.
  TUnit fresh;
  fresh.Setup(TUnit::Dot, 2540, -1);
  // The default resolution is used for counting but not stored, so GetRes still reports 0.
  EXPECT_EQ(fresh.GetRes(), 0);
  EXPECT_DOUBLE_EQ(fresh.GetValue(), TUnit::DefaultResolution);
  EXPECT_EQ(fresh.GetIntValue(), 2540);
}

TEST(TUnit, SetIntValueKeepsUnitAndResolution) {
  TUnit u;
  u.Setup(TUnit::In, 0, 203);
  u.SetIntValue(5080);
  EXPECT_EQ(u.GetUnit(), TUnit::In);
  EXPECT_EQ(u.GetRes(), 203);
  EXPECT_DOUBLE_EQ(u.GetValue(), 2.0);
}

TEST(TUnit, UnknownUnitCodeCountsAsCentimetres) {
  TUnit u;
  u.Setup(9, 1500, 300);
  // The unknown code is replaced when it is set, so GetUnit never hands back the 9.
  EXPECT_EQ(u.GetUnit(), TUnit::Cm);
  EXPECT_DOUBLE_EQ(u.GetValue(), 1.5);
  EXPECT_EQ(TUnit::Format(9, 1.5), "1.50");
}

}  // namespace
