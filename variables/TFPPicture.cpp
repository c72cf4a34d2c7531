/*
 * Reads and writes numbers and money amounts through a picture text such as "9,999.99". The
 * picture is first turned into a TIntlFormat record holding separators, decimals and leading zero;
 * parsing and formatting then work from that record alone. Comparing, stepping, normalizing and
 * converting take the same path: text to double, then double back to text. The money picture adds
 * a currency symbol around the number and takes it off again before parsing. Both parsing and
 * formatting overwrite Current, so calls on one picture object share that state.
 */
#include "variables/TFPPicture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "services/TIO.h"
#include "variables/TKadroFilterValidator.h"
#include "variables/VarText.h"

namespace {

// Formatted numbers keep at most this many characters; longer ones lose their right end.
constexpr size_t kMaxNumberText = 49;
constexpr double kNumberSample = 12345.67;
constexpr double kMoneySample = 12345.5;

// Builds the picture from the settings in TIntlFormat(1): separators "," and ".", two digits and a
// leading zero give "999,999,999.99". With zero digits the text still ends in the decimal
// separator, which lets ApplyNumberPicture tell it from the thousands separators.
std::string DefaultNumberPicture() {
  const TIntlFormat intl(1);
  const std::string d = intl.LeadingZero ? "9" : "#";
  std::string text = d + d + d + intl.ThousandSep + d + d + d + intl.ThousandSep + d + d + d;
  text += intl.DecimalSep;
  for (int i = 0; i < intl.Digits; ++i) text += d;
  return text;
}

// Types 1 and 3 count up and 2 counts down; with any other type AddStep adds nothing and only
// reformats the value.
int StepSign(int incrementType) {
  if (incrementType == 1 || incrementType == 3) return 1;
  if (incrementType == 2) return -1;
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TFPPicture

TFPPicture::TFPPicture() : TFPPicture(DefaultNumberPicture()) {}

TFPPicture::TFPPicture(const std::string& text) {
  Type = PictureNumber;
  Text = text;
}

std::unique_ptr<TPicture> TFPPicture::Clone() const { return std::make_unique<TFPPicture>(*this); }

// Works out the role of "." and "," from the picture alone. If only one kind occurs, a single one
// is the decimal separator and a repeated one groups thousands: "999,99" has two decimals,
// "9.999.999" has none. If both occur, the later one is the decimal separator. The number of digit
// places before it sets no limit on the value.
void TFPPicture::ApplyNumberPicture(const std::string& picture, TIntlFormat& record) {
  const size_t r = picture.rfind('.');
  const size_t s = picture.rfind(',');
  const auto count = [&](char c) {
    int n = 0;
    for (char x : picture) n += x == c;
    return n;
  };
  std::string decimal, thousands;
  size_t decimalPos = std::string::npos;
  if (r != std::string::npos && s == std::string::npos) {
    if (count('.') == 1) {
      decimal = ".";
      decimalPos = r;
    } else {
      thousands = ".";
    }
  } else if (s != std::string::npos && r == std::string::npos) {
    if (count(',') == 1) {
      decimal = ",";
      decimalPos = s;
    } else {
      thousands = ",";
    }
  } else if (r != std::string::npos && s != std::string::npos) {
    if (r > s) {
      decimal = ".";
      thousands = ",";
      decimalPos = r;
    } else {
      decimal = ",";
      thousands = ".";
      decimalPos = s;
    }
  } else {
    // A picture without separators writes whole numbers, but ParseNumber still needs a decimal
    // separator to read "1.5" as 1.5 rather than 15.
    decimal = ".";
  }
  record.DecimalSep = decimal;
  record.ThousandSep = thousands;
  // Everything after the decimal separator counts: "999,999.99" has 10 characters with the point
  // at 7, so 10 - 7 - 1 = 2.
  record.Digits = decimalPos == std::string::npos ? 0 : static_cast<int>(picture.size() - decimalPos - 1);
  record.LeadingZero = picture.find('9') != std::string::npos ? 1 : 0;
}

// Writes the absolute value, groups it and puts the sign back last, so that the minus never counts
// as a digit in the grouping. A negative decimals argument means the record's own count. The
// result is 1 for zero and above, -1 below; with minus false it is the only trace of the sign.
int TFPPicture::FormatNumber(const TIntlFormat& record, double value, int decimals, bool minus,
                             std::string& out) {
  if (decimals < 0) decimals = record.Digits;
  // Keeps the text within the buffer: the largest double has 309 digits before the point, and 20
  // decimals, the point and the terminator bring that to 331.
  if (decimals > 20) decimals = 20;
  const double absolute = std::fabs(value);
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, absolute);
  std::string text = buffer;
  std::string intPart = text, fracPart;
  bool hasPoint = false;
  if (const size_t dot = text.find('.'); dot != std::string::npos) {
    intPart = text.substr(0, dot);
    fracPart = text.substr(dot + 1);
    hasPoint = true;
  }
  // Without a leading zero 0.5 is written as ".50"; at zero decimals nothing remains, so the
  // output is empty.
  if (!record.LeadingZero && absolute < 1) {
    intPart.clear();
    if (!hasPoint) {
      out.clear();
      return value >= 0 ? 1 : -1;
    }
  }
  std::string grouped;
  const int n = static_cast<int>(intPart.size());
  for (int i = 0; i < n; ++i) {
    // Separators are placed by the digits still to come: in "12345" only i = 2 leaves three,
    // giving "12,345". The test i > 0 prevents a separator in front of six digits.
    if (i > 0 && (n - i) % 3 == 0) grouped += record.ThousandSep;
    grouped += intPart[static_cast<size_t>(i)];
  }
  out = grouped;
  if (hasPoint) out += record.DecimalSep + fracPart;
  if (minus && value < 0) out = "-" + out;
  if (out.size() > kMaxNumberText) out = vartext::Left(out, static_cast<int>(kMaxNumberText));
  return value >= 0 ? 1 : -1;
}

// A minus or an opening parenthesis anywhere makes the value negative, so "(1,234.50)" reads as
// -1234.5 when the decimal separator is a point. Characters other than digits and the decimal
// separator are skipped.
double TFPPicture::ParseNumber(const TIntlFormat& record, const std::string& text) {
  const bool negative = text.find('-') != std::string::npos || text.find('(') != std::string::npos;
  std::string kept;
  const std::string& sep = record.DecimalSep;
  for (size_t i = 0; i < text.size();) {
    // An empty separator would match at every position without moving i forward, and the loop
    // would never end.
    if (!sep.empty() && text.compare(i, sep.size(), sep) == 0) {
      kept += '.';
      i += sep.size();
      continue;
    }
    if (text[i] >= '0' && text[i] <= '9') kept += text[i];
    ++i;
  }
  // strtod stops at a second point, so "1.2.3" yields 1.2. Text without digits yields 0.
  double value = kept.empty() ? 0 : std::strtod(kept.c_str(), nullptr);
  return negative ? -value : value;
}

// The record is built anew from Text on each call, so a changed picture takes effect at once. The
// value also stays behind in Current.
double TFPPicture::ParseNumberText(const std::string& text) {
  TIntlFormat record(0);
  ApplyNumberPicture(Text, record);
  Current = ParseNumber(record, text);
  Parsed = true;
  return Current;
}

std::string TFPPicture::NumberText(double value) const {
  TIntlFormat record(0);
  ApplyNumberPicture(Text, record);
  std::string out;
  FormatNumber(record, value, record.Digits, true, out);
  return out;
}

// Compares whole decoded characters, not bytes, so a multibyte currency symbol is matched as one
// unit. Empty text passes.
bool TFPPicture::IsValid(const TKadroContents& value) {
  const std::string text = value.Narrow();
  const std::string allowed = AllowedCharacters();
  for (uint32_t c : vartext::Decode(text))
    if (allowed.find(vartext::Encode(c)) == std::string::npos) return false;
  // The picture's decimal character: "." unless its last "," comes after its last "." (a
  // missing one counts as lying after every position).
  const size_t lastComma = Text.rfind(',');
  const size_t lastDot = Text.rfind('.');
  const char decimal = lastComma < lastDot ? '.' : ',';
  const char thousands = decimal == '.' ? ',' : '.';
  const size_t d = text.rfind(decimal), t = text.rfind(thousands);
  // With the picture "9,999.99", "1.234,5" fails because its last point stands before its last
  // comma.
  if (d != std::string::npos && t != std::string::npos && d < t) return false;
  return true;
}

// Where both separators occur, the last one is the decimal separator and may appear just once:
// "9.999.999,99" passes, "9,999.99.9" does not. The second argument has no effect.
bool TFPPicture::IsValidPicture(const std::string& picture, bool) {
  for (char c : picture)
    if (c != '9' && c != '#' && c != ',' && c != '.') return false;
  const size_t r = picture.rfind('.'), s = picture.rfind(',');
  if (r != std::string::npos && s != std::string::npos) {
    const char last = r > s ? '.' : ',';
    int n = 0;
    for (char c : picture) n += c == last;
    return n == 1;
  }
  return true;
}

int TFPPicture::GetSampleValue(TKadroContents& out, bool force) {
  if (LabelPreviewRendering || force) return FormatValue(out, TPictureValue::FromReal(kNumberSample));
  out = TKadroContents(Text);
  return 0;
}

// Compares the numbers read, not the texts, so "10" ranks above "9".
int TFPPicture::CompareValues(const TKadroContents& a, const TKadroContents& b) {
  const double va = ReadValue(a.Narrow());
  const double vb = ReadValue(b.Narrow());
  return va > vb ? 1 : (va < vb ? -1 : 0);
}

// The step is applied to the number and written back into the same argument: 9.5 with StepInt 2
// and type 2 becomes 7.5.
int TFPPicture::AddStep(TKadroContents& value, const TVarIncrement& increment, int incrementType) {
  const double v = ReadValue(value.Narrow());
  return FormatValue(value, TPictureValue::FromReal(v + StepSign(incrementType) * increment.StepInt));
}

int TFPPicture::FormatValue(TKadroContents& out, const TPictureValue& value) {
  Current = value.Number;
  out = TKadroContents(NumberText(value.Number));
  return 0;
}

int TFPPicture::Normalize(TKadroContents value, TKadroContents& out) {
  return FormatValue(out, TPictureValue::FromReal(ReadValue(value.Narrow())));
}

// The input is read through its own picture if that is a number or money picture, since the
// separators may be swapped: "1.234,50" from "9.999,99" becomes "1,234.50" through "9,999.99". Any
// other or null input picture falls back to this one.
int TFPPicture::Convert(const TKadroContents& in, TKadroContents& out, TPicture* inputPicture) {
  auto* source = dynamic_cast<TFPPicture*>(inputPicture);
  const double v = source ? source->ReadValue(in.Narrow()) : ReadValue(in.Narrow());
  return TFPPicture::FormatValue(out, TPictureValue::FromReal(v));
}

bool TFPPicture::PrintsAsTyped(const std::string& text) const {
  TIntlFormat record(0);
  ApplyNumberPicture(Text, record);
  const std::string& decimal = record.DecimalSep;
  const std::string& thousands = record.ThousandSep;
  bool seenDecimal = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') continue;
    // Reading makes any minus a sign and drops separators the picture does not have.
    if (c == '-') {
      if (i != 0) return false;
      continue;
    }
    const std::string one(1, c);
    if (!decimal.empty() && one == decimal) {
      if (seenDecimal) return false;  // reading stops at the second one
      seenDecimal = true;
    } else if (!thousands.empty() && one == thousands) {
      // A thousands separator after the decimals would vanish on reading: "1.2,3" would become
      // 1.23.
      if (seenDecimal) return false;
    } else {
      return false;
    }
  }
  return true;
}

std::unique_ptr<TValidator> TFPPicture::MakeValidator() {
  // Beyond the characters, the completed entry must read as it was typed: "1.2.3" or "1,5"
  // through 9.99 would print as something else.
  auto printable = [this](const std::string& text) { return PrintsAsTyped(text); };
  // The check holds a pointer to this picture, so the picture must outlive any validator that
  // keeps it.
  return std::make_unique<TKadroFilterValidator>(ValidatorSet(), printable);
}

// ---------------------------------------------------------------------------------------------
// TMoneyPicture

TMoneyPicture::TMoneyPicture() : TFPPicture() {
  // The base constructor has already set PictureNumber, so this has to come after it.
  Type = PictureMoney;
  Symbol = vartext::Left(TIntlFormat(1).CurrencySymbol, 4);
}

TMoneyPicture::TMoneyPicture(const std::string& text) : TFPPicture(text) {
  Type = PictureMoney;
  Symbol = vartext::Left(TIntlFormat(1).CurrencySymbol, 4);
}

std::unique_ptr<TPicture> TMoneyPicture::Clone() const { return std::make_unique<TMoneyPicture>(*this); }

// The sign belongs to the number, so a negative amount with placement 0 reads "$-5.00". A
// placement outside 0 to 3 shows no symbol.
std::string TMoneyPicture::Decorate(const std::string& number) const {
  switch (Placement) {
    case 0:
      return Symbol + number;
    case 1:
      return number + Symbol;
    case 2:
      return Symbol + " " + number;
    case 3:
      return number + " " + Symbol;
    default:
      return number;
  }
}

// The symbol must go before parsing because it may contain a separator: "Fr.12.50" would otherwise
// reach strtod as ".12.50" and read as 0.12. Just the first occurrence is removed, together with
// the space its placement adds.
double TMoneyPicture::StripMoney(const std::string& text) {
  std::string decoration = Symbol;
  if (Placement == 2) decoration = Symbol + " ";
  if (Placement == 3) decoration = " " + Symbol;
  std::string rest = text;
  if (!decoration.empty()) {
    if (const size_t at = rest.find(decoration); at != std::string::npos) rest.erase(at, decoration.size());
  }
  return ParseNumberText(rest);
}

std::string TMoneyPicture::AllowedCharacters() const {
  std::string set = "0123456789,.-";
  if (Placement == 2 || Placement == 3) set += " ";
  return set + Symbol;
}

// Must admit the same characters as AllowedCharacters, here with the digits written as a range.
std::string TMoneyPicture::ValidatorSet() const {
  // The minus goes last: before the symbol it would read as a range up to the symbol.
  std::string set = "0-9,.";
  if (Placement == 2 || Placement == 3) set += " ";
  return set + Symbol + "-";
}

// Removes the decoration just as StripMoney does, so a point inside the symbol is not taken for
// the decimal separator.
bool TMoneyPicture::PrintsAsTyped(const std::string& text) const {
  std::string rest = text;
  std::string decoration = Symbol;
  if (Placement == 2) decoration = Symbol + " ";
  if (Placement == 3) decoration = " " + Symbol;
  if (!decoration.empty())
    if (const size_t at = rest.find(decoration); at != std::string::npos) rest.erase(at, decoration.size());
  return TFPPicture::PrintsAsTyped(rest);
}

// Outside a preview the picture text itself is shown with its symbol; for a placement outside 0 to
// 3, out keeps what the caller passed in.
int TMoneyPicture::GetSampleValue(TKadroContents& out, bool force) {
  if (LabelPreviewRendering || force) return FormatValue(out, TPictureValue::FromReal(kMoneySample));
  if (Placement >= 0 && Placement <= 3) out = TKadroContents(Decorate(Text));
  return 0;
}

int TMoneyPicture::CompareValues(const TKadroContents& a, const TKadroContents& b) {
  // Parsing overwrites Current, so it is put back to keep a comparison from changing the picture's
  // value.
  const double kept = Current;
  const int r = TFPPicture::CompareValues(a, b);
  Current = kept;
  return r;
}

int TMoneyPicture::FormatValue(TKadroContents& out, const TPictureValue& value) {
  Current = value.Number;
  out = TKadroContents(Decorate(NumberText(value.Number)));
  return 0;
}

// Text from a picture that is neither number nor money is read as this picture's own money text,
// with the symbol stripped.
int TMoneyPicture::Convert(const TKadroContents& in, TKadroContents& out, TPicture* inputPicture) {
  auto* source = dynamic_cast<TFPPicture*>(inputPicture);
  const double v = source ? source->ReadValue(in.Narrow()) : StripMoney(in.Narrow());
  return FormatValue(out, TPictureValue::FromReal(v));
}

bool TMoneyPicture::Load(TIO& io) {
  TPicture::Load(io);
  // Room for the four characters the constructors keep, plus the terminator.
  char symbol[5] = {};
  io.ReadText(symbol, sizeof symbol);
  Symbol = symbol;
  int placement = 0;
  io.ReadInt(placement);
  Placement = placement;
  return true;
}

// The order of base data, symbol and placement must stay the same as in Load, which reads them
// back in sequence.
bool TMoneyPicture::Save(TIO& io, bool input) {
  TPicture::Save(io, input);
  io.WriteText(Symbol.c_str(), "InSymbol");
  io.WriteInt(Placement, "InPlacement");
  return true;
}
