#include "platform/barcode/BarSymbol.h"

#include "platform/barcode/Code128Sets.h"
#include "platform/checkdigit/TAlgo.h"
#include "platform/core/TextConv.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace kadro::platform::barcode {
namespace {

int32_t MmToDots(int32_t mm100, int dpi) {
  return static_cast<int32_t>(std::lround(static_cast<double>(mm100) * dpi / 2540.0));
}

struct ZintDeleter {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using ZintPtr = std::unique_ptr<zint_symbol, ZintDeleter>;

int Fail(std::string* error, int code, const std::string& text) {
  if (error) *error = text;
  return code;
}

// GS1 application identifiers whose data has a predefined length, by their first two digits
// (no FNC1 follows them); the value is the data length after the identifier.
int PredefinedDataLength(int prefix) {
  switch (prefix) {
    case 0: return 18;
    case 1: case 2: case 3: return 14;
    case 4: return 16;
    case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19: return 6;
    case 20: return 2;
    case 31: case 32: case 33: case 34: case 35: case 36: return 6;
    case 41: return 13;
    default: return -1;
  }
}

// Number of digits of an identifier, by its first two digits.
int IdentifierLength(int prefix) {
  if (prefix <= 22 || prefix == 30 || prefix == 37 || prefix >= 90) return 2;
  if ((prefix >= 23 && prefix <= 29) || (prefix >= 40 && prefix <= 42) || prefix == 71) return 3;
  return 4;
}

// FNC1-separated element strings (as the GS1-128 function composes them) into the bracketed
// form the encoder reads. False when an identifier is cut short.
bool Fnc1ToBrackets(const std::u16string& text, std::string& out, std::string* error) {
  out.clear();
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == Fnc1) {
      ++i;
      continue;
    }
    if (i + 2 > text.size() || text[i] < u'0' || text[i] > u'9' || text[i + 1] < u'0' || text[i + 1] > u'9') {
      if (error) *error = "GS1 data: an application identifier is expected at position " + std::to_string(i + 1);
      return false;
    }
    int prefix = (text[i] - u'0') * 10 + (text[i + 1] - u'0');
    size_t aiLen = static_cast<size_t>(IdentifierLength(prefix));
    if (i + aiLen > text.size()) {
      if (error) *error = "GS1 data: the application identifier at the end is incomplete";
      return false;
    }
    std::u16string ai = text.substr(i, aiLen);
    i += aiLen;
    size_t end;
    int fixed = PredefinedDataLength(prefix);
    if (fixed > 0) {
      end = std::min(text.size(), i + static_cast<size_t>(fixed));
    } else {
      end = text.find(Fnc1, i);
      if (end == std::u16string::npos) end = text.size();
    }
    std::u16string value = text.substr(i, end - i);
    if (value.find_first_of(u"[]") != std::u16string::npos) {
      if (error) *error = "GS1 data: brackets are not allowed inside element data";
      return false;
    }
    out += "[" + Utf16ToUtf8(ai) + "]" + Utf16ToUtf8(value);
    i = end;
  }
  return true;
}

// Empty when digit is the GS1 check digit of body; otherwise the right digit, with the
// explanation in *error.
std::string CheckDigitError(const std::string& body, char digit, std::string* error) {
  int err = 0;
  std::string check = kadro::platform::checkdigit::Gs1Mod10(body, &err);
  if (err == 0 && check[0] == digit) return {};
  if (error) *error = "The check digit " + std::string(1, digit) + " of " + body + " is wrong; it should be " + check;
  return err ? std::string("?") : check;
}

// Element strings whose data ends in a GS1 check digit: SSCC, GTIN, content GTIN, GLNs.
bool HasCheckDigit(const std::string& ai) {
  return ai == "00" || ai == "01" || ai == "02" || (ai.size() == 3 && ai[0] == '4' && ai[1] == '1' && ai[2] <= '7');
}

// Checks the check digits of bracketed element strings ("[01]...[10]..."); false with the
// explanation in *error when one is wrong.
bool Gs1CheckDigitsValid(const std::string& bracketed, char open, char close, std::string* error) {
  size_t i = 0;
  while ((i = bracketed.find(open, i)) != std::string::npos) {
    size_t e = bracketed.find(close, i);
    if (e == std::string::npos) return true;  // the encoder reports the syntax
    std::string ai = bracketed.substr(i + 1, e - i - 1);
    size_t next = bracketed.find(open, e);
    std::string value = bracketed.substr(e + 1, (next == std::string::npos ? bracketed.size() : next) - e - 1);
    if (HasCheckDigit(ai) && value.size() >= 2 &&
        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        !CheckDigitError(value.substr(0, value.size() - 1), value.back(), error).empty())
      return false;
    i = e;
  }
  return true;
}

// A surrogate without its partner is no character: encoding a replacement would print a
// symbol that says something else.
bool WellFormed(const std::u16string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

bool AllDigits(const std::u16string& s) {
  return std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// The text the human-readable line shows for GS1 data.
std::string ReadableGs1(const std::string& bracketed) {
  std::string s = bracketed;
  std::replace(s.begin(), s.end(), '[', '(');
  std::replace(s.begin(), s.end(), ']', ')');
  return s;
}

// Code 128 whose data names its code sets: the sets are the data's, so the bars are built here
// from the symbol characters rather than left to the encoder's own choice of sets.
int EncodeCode128WithSets(const TBarcodeData& data, const BarcodeType& type, const std::u16string& text, int dpi,
                          BarSymbol& out, std::string* error) {
  Code128Symbols symbols;
  std::string why;
  if (!EncodeCode128Sets(text, symbols, &why)) return Fail(error, BarInvalidData, why);
  const int32_t length = static_cast<int32_t>(symbols.readable.size());
  if (data.FixedLength && data.Length > 0 && length != data.Length)
    return Fail(error, BarWrongLength, "The data must have exactly " + std::to_string(data.Length) + " characters");
  if (!data.FixedLength && data.Length > 0 && length > data.Length)
    return Fail(error, BarTooLong, "The data may have at most " + std::to_string(data.Length) + " characters");
  if (type.maxLength > 0 && length > type.maxLength)
    return Fail(error, BarTooLong,
                std::string(type.name) + " takes at most " + std::to_string(type.maxLength) + " characters");
  const int32_t x = ModuleDots(data, type, dpi);
  if (x > kMaxModuleDots) return Fail(error, BarTooLarge, "The module width is larger than the engine draws");
  const bool withText = data.TextPosition != BarTextNone;
  const int32_t barHeight = BarHeightDots(data, type, dpi);
  out.module = x;
  out.readable = Utf16ToUtf8(symbols.readable);
  out.quietX = data.QuietZone ? type.quietModules * x : 0;
  out.quietY = data.QuietZone ? type.quietModulesV * x : 0;
  const int32_t textHeight = withText ? TextHeightDots(data, dpi) : 0;
  const int32_t textGap = withText ? std::max<int32_t>(1, x) : 0;
  const int32_t top = out.quietY + (data.TextPosition == BarTextAbove ? textHeight + textGap : 0);
  int32_t modules = 0;
  for (const int value : symbols.values) {
    bool bar = true;
    for (const char width : Code128Pattern(value)) {
      const int32_t n = width - '0';
      if (bar) out.bars.push_back(RECT{out.quietX + modules * x, top, out.quietX + (modules + n) * x, top + barHeight});
      modules += n;
      bar = !bar;
    }
  }
  out.widthModules = modules;
  out.heightModules = 0;
  out.width = modules * x + 2 * out.quietX;
  out.height = barHeight + 2 * out.quietY + textHeight + textGap;
  if (withText && !out.readable.empty()) {
    const int32_t textTop = data.TextPosition == BarTextAbove ? out.quietY : top + barHeight + textGap;
    out.texts.push_back(BarText{out.readable, out.quietX + modules * x / 2, textTop, textHeight, 1});
  }
  if (out.width > kMaxSymbolDots || out.height > kMaxSymbolDots)
    return Fail(error, BarTooLarge, "The symbol is larger than the engine draws");
  return BarOk;
}

}  // namespace

int32_t ModuleDots(const TBarcodeData& data, const BarcodeType& type, int dpi) {
  if (data.ModuleWidth > 0) return data.ModuleWidth;
  return std::max<int32_t>(1, MmToDots(type.moduleMm100, dpi));
}

int32_t BarHeightDots(const TBarcodeData& data, const BarcodeType& type, int dpi) {
  if (data.BarHeight > 0) return data.BarHeight;
  return std::max<int32_t>(1, MmToDots(type.heightMm100 > 0 ? type.heightMm100 : 1000, dpi));
}

int32_t TextHeightDots(const TBarcodeData& data, int dpi) {
  if (data.TextFont.Height > 0) return data.TextFont.Height;
  return std::max<int32_t>(6, MmToDots(275, dpi));  // about 8 points
}

int EncodeSymbol(const TBarcodeData& data, const std::u16string& input, int dpi, BarSymbol& out,
                 std::string* error) {
  out = BarSymbol{};
  if (error) error->clear();
  const BarcodeType* type = FindType(data.Type);
  if (!type) return Fail(error, BarUnknownType, "Unknown barcode type " + std::to_string(data.Type));
  if (dpi <= 0) dpi = 300;

  std::u16string text = input;
  // An EAN-14 value may come as a GS1 element string for identifier 01.
  if (type->id == TypeEan14 && text.size() >= 3 && text[0] == Fnc1 && text[1] == u'0' && text[2] == u'1')
    text = text.substr(3);
  // So may an SSCC for identifier 00, as the GS1-128 function composes it.
  if (type->id == TypeSscc18 && text.size() >= 3 && text[0] == Fnc1 && text[1] == u'0' && text[2] == u'0')
    text = text.substr(3);
  // Line ends only for the types that take them; elsewhere they are a data error below.
  if (text.empty()) return Fail(error, BarEmpty, "There is no data to encode");
  // The code-set tags are no data: the data's length is counted without them.
  if (type->id == TypeCode128 && HasCode128SetTags(text)) return EncodeCode128WithSets(data, *type, text, dpi, out, error);
  int32_t length = static_cast<int32_t>(text.size());
  // Wrong characters say more than a wrong length: they are named first.
  if (type->rule == DataRule::Digits && !AllDigits(text))
    return Fail(error, BarInvalidData, std::string(type->name) + " encodes digits only");
  // A fixed length without the check digit also takes the data with its check digit.
  const bool withCheck = type->checkLength > 0 && data.Length == type->checkLength - 1 && length == type->checkLength;
  if (data.FixedLength && data.Length > 0 && length != data.Length && !withCheck)
    return Fail(error, BarWrongLength,
                "The data must have exactly " + std::to_string(data.Length) + " characters");
  if (!data.FixedLength && data.Length > 0 && length > data.Length)
    return Fail(error, BarTooLong, "The data may have at most " + std::to_string(data.Length) + " characters");
  if (!WellFormed(text)) return Fail(error, BarInvalidData, "The data holds a broken character (a lone surrogate)");
  if (!type->multiLine && text.find_first_of(u"\r\n") != std::u16string::npos)
    return Fail(error, BarInvalidData, std::string(type->name) + " cannot encode line breaks");

  ZintPtr sym(ZBarcode_Create());
  if (!sym) return Fail(error, BarTooLarge, "Out of memory");
  sym->symbology = type->zint;
  sym->input_mode = UNICODE_MODE;
  std::string encoded;

  if (type->rule == DataRule::Gs1) {
    sym->input_mode = GS1_MODE;
    if (type->id == TypeGs1_128Unchecked) sym->input_mode |= GS1NOCHECK_MODE;
    if (text[0] == Fnc1) {
      if (!Fnc1ToBrackets(text, encoded, error)) return BarInvalidData;
    } else if (text[0] == u'(') {
      sym->input_mode |= GS1PARENS_MODE;
      encoded = Utf16ToUtf8(text);
    } else if (text[0] == u'[') {
      encoded = Utf16ToUtf8(text);
    } else {
      return Fail(error, BarInvalidData,
                  "GS1 data must start with FNC1 or with an application identifier in brackets");
    }
    if (encoded.empty()) return Fail(error, BarEmpty, "There is no data to encode");
    const bool parens = (sym->input_mode & GS1PARENS_MODE) != 0;
    if (type->id != TypeGs1_128Unchecked &&
        !Gs1CheckDigitsValid(encoded, parens ? '(' : '[', parens ? ')' : ']', error))
      return BarBadCheckDigit;
  } else {
    if (type->rule == DataRule::Digits && !AllDigits(text))
      return Fail(error, BarInvalidData, std::string(type->name) + " encodes digits only");
    if (length < type->minLength)
      return Fail(error, type->checkLength ? BarWrongLength : BarTooShort,
                  std::string(type->name) + " needs at least " + std::to_string(type->minLength) + " characters");
    if (type->maxLength > 0 && length > type->maxLength)
      return Fail(error, type->checkLength ? BarWrongLength : BarTooLong,
                  std::string(type->name) + " takes at most " + std::to_string(type->maxLength) + " characters");
    if (type->evenLength && length % 2 != 0)
      return Fail(error, BarWrongLength, std::string(type->name) + " needs an even number of digits");
    encoded = Utf16ToUtf8(text);
    if (type->checkLength && length == type->checkLength) {
      if (type->zintWithCheck) {
        // The encoder checks the digit itself (UPC-E computes it on the expanded number).
        sym->symbology = type->zintWithCheck;
      } else {
        // The data carries its own check digit: it must be the right one.
        std::string body = encoded.substr(0, encoded.size() - 1);
        std::string check = CheckDigitError(body, encoded.back(), error);
        if (!check.empty()) return BarBadCheckDigit;
        encoded = body;  // the encoder adds the same digit again
      }
    }
    if (type->id == TypeEan8 && length == 7) sym->symbology = BARCODE_EANX;
    if (type->id == TypeCodabar && !encoded.empty()) {
      // Codabar needs its start and stop characters; supply A ... A when the data has none.
      auto isStartStop = [](char c) { return (c >= 'A' && c <= 'D') || (c >= 'a' && c <= 'd'); };
      if (!isStartStop(encoded.front())) encoded = "A" + encoded + "A";
    }
    if (type->id == TypeCode39 || type->id == TypeCode39FullAscii)
      sym->option_2 = data.IncludeCD && data.AutoCD ? 1 : 0;
  }

  if (data.Option1) sym->option_1 = data.Option1;
  if (data.Option2) sym->option_2 = data.Option2;
  if (type->id == TypeMaxiCode && sym->option_1 == 0) sym->option_1 = 4;  // mode 4: standard symbol

  int32_t x = ModuleDots(data, *type, dpi);
  if (x > kMaxModuleDots) return Fail(error, BarTooLarge, "The module width is larger than the engine draws");
  const bool freeHeight = type->shape == SymbolShape::Linear;
  const bool withText = freeHeight && data.TextPosition != BarTextNone;
  int32_t barHeight = BarHeightDots(data, *type, dpi);
  sym->scale = 0.5f;  // one vector unit per module
  sym->show_hrt = withText ? 1 : 0;
  sym->output_options = BARCODE_NO_QUIET_ZONES;
  sym->whitespace_width = 0;
  if (freeHeight) sym->height = static_cast<float>(barHeight) / static_cast<float>(x);
  if (type->id == TypeItf14) {
    // Bearer bars above and below only: a closed box at the sides is read as bars by some
    // scanners.
    sym->output_options |= BARCODE_BIND;
    sym->border_width = 5;
  }

  int rc = ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char*>(encoded.data()),
                           static_cast<int>(encoded.size()));
  if (rc >= ZINT_ERROR) {
    std::string why = sym->errtxt;
    switch (rc) {
      case ZINT_ERROR_TOO_LONG: return Fail(error, BarTooLong, why);
      case ZINT_ERROR_INVALID_CHECK: return Fail(error, BarBadCheckDigit, why);
      default: return Fail(error, BarInvalidData, why);
    }
  }
  rc = ZBarcode_Buffer_Vector(sym.get(), 0);
  if (rc >= ZINT_ERROR || !sym->vector) return Fail(error, BarInvalidData, sym->errtxt);

  out.module = x;
  out.widthModules = sym->width;
  out.readable = type->rule == DataRule::Gs1 ? ReadableGs1(encoded) : reinterpret_cast<const char*>(sym->text);
  out.quietX = data.QuietZone ? type->quietModules * x : 0;
  out.quietY = data.QuietZone ? type->quietModulesV * x : 0;

  // Bars: zint's units are modules; placing each edge on a whole module keeps every bar on
  // whole dots. Free-height symbols get our bar height in dots.
  const zint_vector* v = sym->vector;
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
  auto grow = [&](double x0, double y0, double x1, double y1) {
    minX = std::min(minX, x0);
    minY = std::min(minY, y0);
    maxX = std::max(maxX, x1);
    maxY = std::max(maxY, y1);
  };
  for (auto* r = v->rectangles; r; r = r->next) grow(r->x, r->y, r->x + r->width, r->y + r->height);
  for (auto* h = v->hexagons; h; h = h->next)
    grow(h->x - h->diameter / 2, h->y - h->diameter / 2, h->x + h->diameter / 2, h->y + h->diameter / 2);
  for (auto* c = v->circles; c; c = c->next)
    grow(c->x - c->diameter / 2 - c->width / 2, c->y - c->diameter / 2 - c->width / 2,
         c->x + c->diameter / 2 + c->width / 2, c->y + c->diameter / 2 + c->width / 2);
  if (minX > maxX) return Fail(error, BarInvalidData, "The encoder gave an empty symbol");

  int32_t textHeight = withText ? TextHeightDots(data, dpi) : 0;
  int32_t textGap = withText ? std::max<int32_t>(1, x) : 0;
  int32_t top = out.quietY + (data.TextPosition == BarTextAbove ? textHeight + textGap : 0);
  auto dx = [&](double u) { return out.quietX + static_cast<int32_t>(std::lround((u - minX) * x)); };
  auto dy = [&](double u) { return top + static_cast<int32_t>(std::lround((u - minY) * x)); };
  for (auto* r = v->rectangles; r; r = r->next)
    out.bars.push_back(RECT{dx(r->x), dy(r->y), dx(r->x + r->width), dy(r->y + r->height)});
  for (auto* h = v->hexagons; h; h = h->next) {
    std::array<POINT, 6> p;
    const double radius = h->diameter / 2;
    for (int i = 0; i < 6; ++i) {
      double a = (90.0 + 60.0 * i) * M_PI / 180.0;
      double px = (h->x - minX + radius * std::cos(a)) * x + out.quietX;
      double py = (h->y - minY - radius * std::sin(a)) * x + top;
      p[static_cast<size_t>(i)] = POINT{static_cast<LONG>(std::lround(px)), static_cast<LONG>(std::lround(py))};
    }
    out.hexagons.push_back(p);
  }
  for (auto* c = v->circles; c; c = c->next) {
    double cx = (c->x - minX) * x + out.quietX, cy = (c->y - minY) * x + top;
    if (c->width > 0) {  // a ring: the outer disc in ink, the hollow in paper colour
      out.circles.push_back({cx, cy, (c->diameter / 2 + c->width / 2) * x, false});
      out.circles.push_back({cx, cy, (c->diameter / 2 - c->width / 2) * x, true});
    } else {
      out.circles.push_back({cx, cy, c->diameter / 2 * x, c->colour != 0});
    }
  }

  int32_t symbolW = dx(maxX) - out.quietX;
  int32_t symbolH = dy(maxY) - top;
  // The main bar height of free-height symbols: guard bars that reach lower run into the text.
  int32_t barsBottom = top + (freeHeight && type->id != TypeItf14 ? static_cast<int32_t>(std::lround(sym->height * x)) : symbolH);
  out.heightModules = freeHeight ? 0 : static_cast<int32_t>(std::lround(maxY - minY));
  out.width = symbolW + 2 * out.quietX;
  out.height = symbolH + 2 * out.quietY + textHeight + textGap;
  if (freeHeight) out.height = std::max(out.height, barsBottom - top + 2 * out.quietY + textHeight + textGap);

  if (withText) {
    int32_t textTop = data.TextPosition == BarTextAbove ? out.quietY : barsBottom + textGap;
    bool placed = false;
    for (auto* s = v->strings; s; s = s->next) {
      // zint splits EAN and UPC digits into groups under the bars; keep its places along the line.
      if (type->rule == DataRule::Gs1) break;
      BarText t;
      t.text = reinterpret_cast<const char*>(s->text);
      t.x = dx(s->x);
      t.align = s->halign == 0 ? 1 : (s->halign == 1 ? 0 : 2);
      t.top = textTop;
      t.height = textHeight;
      out.texts.push_back(t);
      placed = true;
    }
    if (!placed && !out.readable.empty())
      out.texts.push_back(BarText{out.readable, out.quietX + symbolW / 2, textTop, textHeight, 1});
  }

  if (out.width > kMaxSymbolDots || out.height > kMaxSymbolDots)
    return Fail(error, BarTooLarge, "The symbol is larger than the engine draws");
  return BarOk;
}

}  // namespace kadro::platform::barcode
