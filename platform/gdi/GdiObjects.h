// Pens, brushes, fonts and regions: small values that share their description, so that one
// selected into a device context stays valid after the caller's copy is gone.
#pragma once

#include "platform/gdi/WinGdi.h"

#include <memory>
#include <string>
#include <vector>

class TPen {
 public:
  struct Data {
    DWORD style = PS_SOLID;  // style, end cap, join and type bits
    int width = 0;           // logical units; 0 and 1 are one device pixel for cosmetic pens
    COLORREF color = 0;
    std::vector<DWORD> userStyle;
    int stockId = -1;
  };

  TPen(COLORREF color, int width = 1, DWORD style = PS_SOLID);
  // A geometric or cosmetic pen with caps and joins (the extended pen of Windows).
  TPen(DWORD style, int width, const LOGBRUSH& brush, const std::vector<DWORD>& userStyle = {});
  explicit TPen(const LOGPEN& logPen);
  static TPen Stock(int stockObject);

  const Data& Get() const { return *data_; }
  DWORD Style() const { return data_->style & PS_STYLE_MASK; }
  bool IsNull() const { return Style() == PS_NULL; }
  LOGPEN GetObject() const;
  std::string Describe() const;
  HPEN Handle() const { return reinterpret_cast<HPEN>(data_.get()); }

 private:
  explicit TPen(std::shared_ptr<const Data> d) : data_(std::move(d)) {}
  std::shared_ptr<const Data> data_;
};

class TBrush {
 public:
  struct Data {
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    int stockId = -1;
  };

  explicit TBrush(COLORREF color);
  TBrush(COLORREF color, int hatchStyle);
  explicit TBrush(const LOGBRUSH& logBrush);
  static TBrush Stock(int stockObject);
  static TBrush Hollow() { return Stock(NULL_BRUSH); }

  const Data& Get() const { return *data_; }
  bool IsNull() const { return data_->style == BS_NULL; }
  LOGBRUSH GetObject() const;
  std::string Describe() const;
  HBRUSH Handle() const { return reinterpret_cast<HBRUSH>(data_.get()); }

 private:
  explicit TBrush(std::shared_ptr<const Data> d) : data_(std::move(d)) {}
  std::shared_ptr<const Data> data_;
};

// The 8 x 8 hatch pattern of a hatch style: row y, bit 0x80 >> x set where the hatch line runs.
const BYTE* HatchPattern(int hatchStyle);

class TFont {
 public:
  explicit TFont(const LOGFONT& logFont);
  TFont(const char* face, int height, int width = 0, int escapement = 0, int orientation = 0,
        int weight = FW_NORMAL, BYTE pitchAndFamily = DEFAULT_PITCH | FF_DONTCARE, BYTE italic = 0,
        BYTE underline = 0, BYTE strikeOut = 0, BYTE charSet = DEFAULT_CHARSET);
  static TFont Stock(int stockObject);

  const LOGFONT& GetObject() const { return *data_; }
  std::string Describe() const;
  HFONT Handle() const { return reinterpret_cast<HFONT>(data_.get()); }

 private:
  std::shared_ptr<const LOGFONT> data_;
};

// A region as a list of non-overlapping rectangles in device units.
class TRegion {
 public:
  TRegion() = default;
  explicit TRegion(const RECT& rect);
  TRegion(const RECT* rects, int count);
  // Rectangles known not to overlap (a scan of rows, for example) are taken as they are.
  static TRegion FromDisjoint(std::vector<RECT> rects);

  // Combines a and b into this region; answers NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Combine(const TRegion& a, const TRegion& b, int mode);
  TRegion& operator&=(const TRegion& other);
  TRegion& operator|=(const TRegion& other);
  TRegion& operator-=(const TRegion& other);
  TRegion& operator^=(const TRegion& other);
  void Offset(int dx, int dy);

  bool IsEmpty() const { return rects_.empty(); }
  bool Contains(int x, int y) const;
  RECT GetBox() const;
  int Kind() const;
  const std::vector<RECT>& Rects() const { return rects_; }
  friend bool operator==(const TRegion&, const TRegion&) = default;

 private:
  std::vector<RECT> rects_;
};
