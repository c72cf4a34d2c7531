/*
 * Answers questions about one label stock by looking its keys up in the profile text at each call;
 * no converted value is kept. Int, Text and Decimal do the reading, and the other methods turn
 * codes and lengths into values the set-up can use, up to a whole dialog page in FillPage.
 */
#include "labelsetup/TStockDefinition.h"

#include "labelsetup/TBaseLabelDlgXfer.h"

#include <charconv>

TStockDefinition::TStockDefinition(const std::string& text) : profile_(text) {}

int TStockDefinition::Int(const char* key, int def) const { return profile_.GetInt(key, def); }

std::string TStockDefinition::Text(const char* key, const char* def) const {
  return profile_.ReadString(key, def);
}

double TStockDefinition::Decimal(const char* key) const {
  const std::string text = profile_.ReadString(key, "0");
  const char* p = text.c_str();
  const char* end = p + text.size();
  while (p < end && *p == ' ') ++p;
  // from_chars reads the point whatever the locale says; it takes no plus sign.
  if (p < end && *p == '+') ++p;
  double value = 0.0;
  const auto result = std::from_chars(p, end, value, std::chars_format::fixed);
  // A number outside the range of double gives 0 too, since from_chars reports it as an error. The
  // fixed format leaves an exponent unread: "1e3" gives 1.
  return result.ec == std::errc() ? value : 0.0;
}

int TStockDefinition::Unit(int current) const {
  const int unit = Int("UnitType", current);
  // Negative values are caught first because % keeps the sign in C++ (-1 % 4 is -1); 6 gives 2.
  return unit < 0 ? 0 : unit % 4;
}

int TStockDefinition::PictureRotation() const {
  const int code = Int("BgPicRotation");
  return code >= 0 && code <= 3 ? code * 90 : 0;
}

bool TStockDefinition::PaperWithin(long minWidth, long minHeight, long maxWidth,
                                   long maxHeight) const {
  const long x = Int("PaperSizeX");
  const long y = Int("PaperSizeY");
  // The stock counts in 0.01 mm and the printer in 0.1 mm, hence the factor 10: a width of 21000
  // still passes a maximum of 2100, as the limits themselves count as inside.
  return x >= 10 * minWidth && x <= 10 * maxWidth && y >= 10 * minHeight && y <= 10 * maxHeight;
}

void TStockDefinition::FillPage(TBaseLabelDlgXfer& page, int unit) const {
  auto length = [this, unit](TUnit& u, const char* key) {
    // Each field keeps the resolution it already had; an absent key sets its length to 0.
    u = TUnit(unit, Decimal(key), u.GetRes());
  };
  length(page.PaperWidth, "UPaperSizeX");
  length(page.PaperHeight, "UPaperSizeY");
  length(page.LabelWidth, "ULabelSizeX");
  length(page.LabelHeight, "ULabelSizeY");
  length(page.LeftMargin, "ULabelOffsetX");
  length(page.TopMargin, "ULabelOffsetY");
  length(page.RightMargin, "ULabelOffsetR");
  length(page.BottomMargin, "ULabelOffsetB");
  length(page.GapAcross, "UGapX");
  length(page.GapDown, "UGapY");
  length(page.CornerRadiusX, "URadiusX");
  length(page.CornerRadiusY, "URadiusY");
  page.LabelsAcross = Int("WEBX");
  page.LabelsDown = Int("WEBY");
  const bool two = Int("Sheets", 1) != 0;
  page.TwoMargins = two ? 1 : 0;
  page.FourMargins = two ? 0 : 1;
  const bool landscape = Int("Orientation", 1) == 2;
  page.OrientLandscape = landscape ? 1 : 0;
  page.OrientPortrait = landscape ? 0 : 1;
}
