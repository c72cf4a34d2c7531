// The device context: one drawing interface over a window or view, a memory bitmap, a plain
// printer (PDF or PostScript pages) and the label printer's driver (pages plus escapes). Calls
// have the names and the meaning of their Windows counterparts; coordinates are logical units of
// the current mapping mode and world transform, metrics integers in device units.
//
// Raster targets are drawn pixel-exactly: shapes without antialiasing, and every raster mode
// (ROP2) and raster operation of the blits computed on the pixels, so that drawing a figure twice
// with R2_NOT or R2_XORPEN gives back the original bits.
#pragma once

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/WinGdi.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;

class TDib;
// A drawing kept once by a document device and placed again where it recurs (see BeginStamp).
class TDrawingStamp;

namespace kadro::platform::gdi {
struct RealizedFont;
}

// What a device is: its resolution, its drawable area and the page around it, its colours.
struct TDeviceCaps {
  int width = 0;    // HORZRES, pixels
  int height = 0;   // VERTRES
  int dpiX = 96;    // LOGPIXELSX
  int dpiY = 96;
  int physicalWidth = 0;  // PHYSICALWIDTH (the whole page; 0 = the drawable area)
  int physicalHeight = 0;
  int offsetX = 0;  // PHYSICALOFFSETX
  int offsetY = 0;
  int bitsPixel = 32;
  int planes = 1;
  int numColors = -1;  // NUMCOLORS; -1 for more than 256 colours
  int technology = DT_RASDISPLAY;
  int rasterCaps = RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
  int driverVersion = 0x400;
  // The paper's exact size in points where it is known (0: the pixel size at the resolution
  // stands for it). A page in whole pixels is up to a pixel short: A4 at 300 dpi would be 595.2
  // points wide instead of 595.28.
  double paperWidthPt = 0, paperHeightPt = 0;

  bool Monochrome() const { return bitsPixel * planes == 1; }
  static TDeviceCaps Screen();
  // A printer page of the given size in device pixels at dpi (monochrome by default).
  static TDeviceCaps Printer(int width, int height, int dpiX, int dpiY, bool monochrome = true);
};

// A font that lives in a printer; font enumeration lists these first, as device fonts.
struct TDeviceFont {
  LOGFONT logFont{};
  TEXTMETRIC tm{};
};

// One call made on a recording device context, with the objects and modes it ran under.
struct TDCCall {
  std::string name;
  std::string args;
  std::string pen;
  std::string brush;
  std::string font;
  int rop2 = R2_COPYPEN;
  DWORD rop = 0;  // the raster operation of a blit
  std::string ToString() const;
};

class TDC {
 public:
  virtual ~TDC();
  TDC(const TDC&) = delete;
  TDC& operator=(const TDC&) = delete;

  HDC GetHDC() const { return reinterpret_cast<HDC>(this); }
  static TDC* FromHandle(HDC hdc) { return reinterpret_cast<TDC*>(hdc); }
  const TDeviceCaps& Caps() const { return caps_; }
  bool IsMonochrome() const { return caps_.Monochrome(); }
  int GetDeviceCaps(int index) const;

  // --- state ---
  int SaveDC();
  bool RestoreDC(int savedDC = -1);  // negative: relative to the top of the stack

  int SetMapMode(int mode);
  int GetMapMode() const { return st_.mapMode; }
  POINT SetWindowOrg(int x, int y);
  POINT SetViewportOrg(int x, int y);
  POINT OffsetWindowOrg(int dx, int dy);
  POINT OffsetViewportOrg(int dx, int dy);
  SIZE SetWindowExt(int cx, int cy);
  SIZE SetViewportExt(int cx, int cy);
  POINT GetWindowOrg() const { return st_.windowOrg; }
  POINT GetViewportOrg() const { return st_.viewportOrg; }
  SIZE GetWindowExt() const { return st_.windowExt; }
  SIZE GetViewportExt() const { return st_.viewportExt; }
  int SetGraphicsMode(int mode);
  int GetGraphicsMode() const { return st_.graphicsMode; }
  bool SetWorldTransform(const XFORM& xf);
  bool ModifyWorldTransform(const XFORM* xf, DWORD mode);
  XFORM GetWorldTransform() const { return st_.world; }
  bool LPtoDP(POINT* points, int count = 1) const;
  bool DPtoLP(POINT* points, int count = 1) const;
  bool LPtoDP(RECT& rect) const;
  bool DPtoLP(RECT& rect) const;

  // Clipping, in logical units except the region, which is in device units as in Windows.
  int SelectClipRgn(const TRegion* region);  // null removes the clip
  int ExtSelectClipRgn(const TRegion* region, int mode);
  int IntersectClipRect(int left, int top, int right, int bottom);
  int IntersectClipRect(const RECT& r) { return IntersectClipRect(r.left, r.top, r.right, r.bottom); }
  int ExcludeClipRect(int left, int top, int right, int bottom);
  int OffsetClipRgn(int dx, int dy);
  int GetClipBox(RECT& rect) const;
  bool GetClipRgn(TRegion& region) const;  // false when there is no clip
  bool PtVisible(int x, int y) const;

  COLORREF SetTextColor(COLORREF c);
  COLORREF GetTextColor() const { return st_.textColor; }
  COLORREF SetBkColor(COLORREF c);
  COLORREF GetBkColor() const { return st_.bkColor; }
  int SetBkMode(int mode);
  int GetBkMode() const { return st_.bkMode; }
  UINT SetTextAlign(UINT align);
  UINT GetTextAlign() const { return st_.textAlign; }
  int SetROP2(int rop2);
  int GetROP2() const { return st_.rop2; }
  int SetStretchBltMode(int mode);
  int GetStretchBltMode() const { return st_.stretchMode; }
  int SetPolyFillMode(int mode);
  int GetPolyFillMode() const { return st_.polyFillMode; }
  int SetArcDirection(int dir);
  int GetArcDirection() const { return st_.arcDirection; }
  int SetTextCharacterExtra(int extra);
  int GetTextCharacterExtra() const { return st_.charExtra; }
  bool SetTextJustification(int breakExtra, int breakCount);
  POINT SetBrushOrg(int x, int y);
  bool MoveTo(int x, int y, POINT* previous = nullptr);
  POINT GetCurrentPosition() const { return st_.current; }

  // --- objects ---
  void SelectObject(const TPen& pen);
  void SelectObject(const TBrush& brush);
  void SelectObject(const TFont& font);
  virtual void SelectObject(TBitmap& bitmap);  // memory device contexts only
  void SelectStockObject(int index);
  void RestorePen();
  void RestoreBrush();
  void RestoreFont();
  virtual void RestoreBitmap() {}
  void RestoreObjects();
  const TPen& GetCurrentPen() const { return st_.pen; }
  const TBrush& GetCurrentBrush() const { return st_.brush; }
  const TFont& GetCurrentFont() const { return st_.font; }

  // --- drawing ---
  bool LineTo(int x, int y);
  bool Polyline(const POINT* points, int count);
  bool PolylineTo(const POINT* points, int count);
  bool Polygon(const POINT* points, int count);
  bool PolyPolygon(const POINT* points, const INT* counts, int polygons);
  bool Rectangle(int left, int top, int right, int bottom);
  bool Rectangle(const RECT& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
  bool RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
  bool Ellipse(int left, int top, int right, int bottom);
  bool Ellipse(const RECT& r) { return Ellipse(r.left, r.top, r.right, r.bottom); }
  bool Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
  bool ArcTo(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
  bool Pie(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
  bool Chord(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
  bool PolyBezier(const POINT* points, int count);
  bool PolyBezierTo(const POINT* points, int count);
  bool PolyDraw(const POINT* points, const BYTE* types, int count);
  bool FillRect(const RECT& rect, const TBrush& brush);
  // Rectangles of one brush filled together, as one figure: what lies where they overlap is
  // filled once. Logged as one FillRect each.
  bool FillRects(const RECT* rects, size_t count, const TBrush& brush);
  bool FrameRect(const RECT& rect, const TBrush& brush);
  bool InvertRect(const RECT& rect);
  bool FillRgn(const TRegion& region, const TBrush& brush);  // region in device units
  COLORREF SetPixel(int x, int y, COLORREF color);
  COLORREF GetPixel(int x, int y) const;
  bool GradientFill(const TRIVERTEX* vertices, ULONG vertexCount, const void* mesh, ULONG meshCount, ULONG mode);

  // --- paths ---
  bool BeginPath();
  bool EndPath();
  bool AbortPath();
  bool CloseFigure();
  bool FlattenPath();
  // Points and types of the closed path in logical units. With count 0 answers the number of
  // points; with a smaller buffer than needed answers -1.
  int GetPath(POINT* points, BYTE* types, int count) const;
  bool StrokePath();
  bool FillPath();
  bool StrokeAndFillPath();
  bool SelectClipPath(int mode);

  // --- blits ---
  bool BitBlt(int x, int y, int width, int height, const TDC& source, int xSrc, int ySrc, DWORD rop);
  bool StretchBlt(int x, int y, int width, int height, const TDC& source, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, DWORD rop);
  bool PatBlt(int x, int y, int width, int height, DWORD rop);
  // Draws DIB rows (info = the header and colour table, bits = the rows) into the rectangle.
  int StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                    const void* bits, const void* info, UINT usage, DWORD rop);
  int StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                    const TDib& dib, DWORD rop);
  int SetDIBitsToDevice(int x, int y, const TDib& dib);

  // --- text ---
  // Narrow text is UTF-8; single-byte character codes (GetCharWidthA and friends) are those of
  // the font's Windows code page.
  bool TextOut(int x, int y, std::string_view text);
  bool ExtTextOut(int x, int y, UINT options, const RECT* rect, std::string_view text, const INT* dx = nullptr);
  bool ExtTextOutW(int x, int y, UINT options, const RECT* rect, std::u16string_view text, const INT* dx = nullptr);
  bool GetTextExtentPoint(std::string_view text, SIZE& size) const;
  bool GetTextExtentPointW(std::u16string_view text, SIZE& size) const;
  SIZE GetTextExtent(std::string_view text) const;
  bool GetTextExtentExPoint(std::string_view text, int maxExtent, int* fit, INT* dx, SIZE& size) const;
  bool GetTextExtentExPointW(std::u16string_view text, int maxExtent, int* fit, INT* dx, SIZE& size) const;
  bool GetCharWidth(UINT first, UINT last, INT* widths) const;
  bool GetCharWidthW(UINT first, UINT last, INT* widths) const;
  bool GetCharABCWidths(UINT first, UINT last, ABC* abc) const;
  bool GetCharABCWidthsW(UINT first, UINT last, ABC* abc) const;
  bool GetTextMetrics(TEXTMETRIC& tm) const;
  std::string GetTextFace() const;  // the face really selected, after fallback
  DWORD GetFontLanguageInfo() const;
  // Orders and shapes text the way it is displayed; answers width | height << 16, 0 on failure.
  DWORD GetCharacterPlacementW(std::u16string_view text, int maxExtent, GCP_RESULTS& results, DWORD flags) const;
  DWORD GetCharacterPlacement(std::string_view text, int maxExtent, GCP_RESULTS& results, DWORD flags) const;
  // Every font family (face empty) or every style of one family: (LOGFONT, TEXTMETRIC, font
  // type bits); the callback answers false to stop. Device fonts of a printer come first.
  int EnumFontFamilies(const char* face, const std::function<bool(const LOGFONT&, const TEXTMETRIC&, int)>& callback) const;
  // The older enumeration: one call per face, as EnumFontFamilies.
  int EnumFonts(const char* face, const std::function<bool(const LOGFONT&, const TEXTMETRIC&, int)>& callback) const {
    return EnumFontFamilies(face, callback);
  }
  // The newer enumeration: one call per face and character set it covers (with the set's script
  // name), device fonts first. match.lfFaceName empty: every face; match.lfCharSet
  // DEFAULT_CHARSET: every set. Answers the callback's last answer (0 when it stopped).
  int EnumFontFamiliesEx(const LOGFONT& match,
                         const std::function<bool(const ENUMLOGFONTEX&, const TEXTMETRIC&, int)>& callback) const;

  // --- printing (answered by printer device contexts) ---
  virtual int StartDoc(const DOCINFO& info);
  virtual int EndDoc();
  virtual int AbortDoc();
  virtual int StartPage();
  virtual int EndPage();
  virtual int Escape(int escape, int inSize, const void* in, void* out);
  virtual int ExtEscape(int escape, int inSize, const void* in, int outSize, void* out);

  // --- drawing that recurs ---
  // A document device (PDF pages) keeps a drawing that recurs on every label once and places it
  // again wherever it recurs: the document then holds it a single time. Between BeginStamp and
  // EndStamp the drawing goes into a stamp instead of the page. BeginStamp refuses (false) on a
  // device that cannot, outside a page, and under a clip or a mapping other than device pixels.
  // EndStamp answers none when the drawing combined its colours with what lay below it (an
  // inverting or multiplying mode): kept apart it would not look the same, so it is drawn each
  // time instead.
  virtual bool CanStamp() const { return false; }
  virtual bool BeginStamp() { return false; }
  virtual std::shared_ptr<const TDrawingStamp> EndStamp() { return nullptr; }
  // Places a stamp moved by (dx, dy) device pixels; false when it could not.
  virtual bool PlaceStamp(const TDrawingStamp& stamp, int dx, int dy) {
    (void)stamp, (void)dx, (void)dy;
    return false;
  }
  // Where a caller keeps its stamps for the life of this device context (one print job), under
  // keys of its own. Tried tells a stamp that was made (or refused) from one not made yet.
  struct StampSlot {
    bool Tried = false;
    std::shared_ptr<const TDrawingStamp> Stamp;
  };
  StampSlot& KeptStamp(const std::vector<uintptr_t>& key) { return stamps_[key]; }

  // --- recording for tests ---
  void SetRecorder(std::vector<TDCCall>* log) { recorder_ = log; }

  // The pixels the device draws into (null for vector devices such as PDF printers).
  virtual TBitmap* Raster() const = 0;

 protected:
  explicit TDC(const TDeviceCaps& caps);
  // Fonts resident in the device (printers with their own fonts answer them).
  virtual std::vector<TDeviceFont> DeviceFonts() const { return {}; }
  // The cairo context of the current target, device pixels as user units; null when nothing can
  // be drawn now (a printer outside a page). The default makes one over Raster().
  virtual cairo_t* Cairo();
  void DropCairo();
  void SetCaps(const TDeviceCaps& caps) { caps_ = caps; }
  void ResetState();
  // Counts the drawings that combined colours with what lay below them (see EndStamp).
  unsigned BlendsSoFar() const { return blends_; }
  // Whether drawing now lands on device pixels as given: no clip, no mapping, no transform.
  bool PlainDevice() const;

 private:
  struct State {
    TPen pen = TPen::Stock(BLACK_PEN);
    TBrush brush = TBrush::Stock(WHITE_BRUSH);
    TFont font = TFont::Stock(SYSTEM_FONT);
    std::vector<TPen> penStack;
    std::vector<TBrush> brushStack;
    std::vector<TFont> fontStack;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_TOP | TA_LEFT;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    int arcDirection = AD_COUNTERCLOCKWISE;
    int mapMode = MM_TEXT;
    int graphicsMode = GM_COMPATIBLE;
    POINT windowOrg{}, viewportOrg{};
    SIZE windowExt{1, 1}, viewportExt{1, 1};
    XFORM world{};
    std::optional<TRegion> clip;
    POINT current{};
    POINT brushOrg{};
    int charExtra = 0;
    int breakExtra = 0, breakCount = 0;
  };
  struct Matrix {
    double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;  // x' = xx*x + xy*y + x0
  };
  enum class Build { Fill, Stroke, Path };
  using PathBuilder = std::function<void(cairo_t*, Build)>;

  Matrix Transform() const;
  void DevPoint(double x, double y, double& dx, double& dy) const;
  double ScaleX() const;
  double ScaleY() const;
  RECT DeviceRect(int l, int t, int r, int b) const;  // normalised device rectangle
  double PenDeviceWidth() const;
  // Half a pixel for a pen of odd device width, which then covers whole pixels; else 0.
  double PenPixelOffset() const;
  // Fills device rectangles with a brush, clipped, without smoothing the edges.
  bool FillDeviceRects(const RECT* rects, size_t count, const TBrush& brush);
  // Whether device rectangles are a row of bars sharing their top and bottom, and that row drawn
  // as strokes (on page files, where it is the smaller form).
  static bool SameRow(const RECT* rects, size_t count);
  static void StrokeRow(cairo_t* cr, const RECT* rects, size_t count);
  // Draws the points after the current position, then moves it to the last point.
  bool DrawFromCurrent(const POINT* pts, int n, bool (TDC::*draw)(const POINT*, int));
  uint32_t DevColor(COLORREF c) const;
  void ApplyClip(cairo_t* cr, double dx = 0, double dy = 0) const;
  cairo_pattern_t* BrushPattern(const TBrush& brush, double dx = 0, double dy = 0) const;
  void SetPenSource(cairo_t* cr) const;
  bool DrawFigure(const PathBuilder& build, bool fill, bool stroke);
  bool ShapeInRect(int l, int t, int r, int b, const std::function<void(cairo_t*, double, double, double, double)>& shape);
  void ArcPath(cairo_t* cr, int l, int t, int r, int b, int xs, int ys, int xe, int ye, int closeKind, bool lineToStart);
  // An arc, chord (closeKind 1) or pie (2) as a figure of its own, recorded under `name`.
  bool ArcFigure(const char* name, int l, int t, int r, int b, int xs, int ys, int xe, int ye, int closeKind,
                 bool fill);
  bool StrokeFillPath(bool fill, bool stroke);
  void AfterDraw();
  void Record(const char* name, const std::string& args, DWORD rop = 0) const;
  bool Blit(const RECT& dst, const TBitmap* src, const RECT& srcRect, DWORD rop, bool srcMono, COLORREF srcBk);
  std::shared_ptr<const kadro::platform::gdi::RealizedFont> Font() const;
  std::u32string CodesFromNarrow(std::string_view text) const;
  char32_t CharFromCode(UINT code) const;
  bool TextExtent(const std::u32string& text, int maxExtent, int* fit, INT* dx, SIZE& size) const;
  bool DrawText32(int x, int y, UINT options, const RECT* rect, const std::u32string& text, const INT* dx);
  DWORD CharacterPlacement(const std::u32string& text, GCP_RESULTS& results, DWORD flags) const;

  TDeviceCaps caps_;
  State st_;
  std::vector<State> saved_;
  cairo_t* cr_ = nullptr;
  const TBitmap* crBitmap_ = nullptr;
  cairo_t* pathCr_ = nullptr;  // path bracket open while set
  std::vector<std::pair<BYTE, std::pair<double, double>>> path_;  // closed path, device units
  std::vector<TDCCall>* recorder_ = nullptr;
  unsigned blends_ = 0;
  std::map<std::vector<uintptr_t>, StampSlot> stamps_;
};

// A memory device context: draws into the bitmap selected into it (a 1 x 1 monochrome one at first).
class TMemoryDC : public TDC {
 public:
  TMemoryDC();                           // compatible with the screen
  explicit TMemoryDC(const TDC& compatible);  // same resolution and colour depth as another device
  ~TMemoryDC() override;
  void SelectObject(TBitmap& bitmap) override;
  using TDC::SelectObject;
  void RestoreBitmap() override;
  TBitmap* Raster() const override { return bitmap_; }

 private:
  void Init();
  std::unique_ptr<TBitmap> stock_;
  TBitmap* bitmap_ = nullptr;
  std::vector<TBitmap*> previous_;
};

// The screen (96 dpi, 32 bits). Drawing on it goes to a screen-sized surface made on first use.
class TScreenDC : public TDC {
 public:
  TScreenDC();
  ~TScreenDC() override;
  TBitmap* Raster() const override;

 private:
  mutable std::unique_ptr<TBitmap> surface_;
};

// A window or view: draws into the window's backing bitmap at screen resolution.
class TWindowDC : public TDC {
 public:
  explicit TWindowDC(TBitmap& backing, int dpi = 96);
  ~TWindowDC() override;
  TBitmap* Raster() const override { return backing_; }

 private:
  TBitmap* backing_;
};

// A memory device context that logs every drawing call with its pen, brush, font and raster mode.
class TRecordingDC : public TDC {
 public:
  explicit TRecordingDC(const TDeviceCaps& caps = TDeviceCaps::Screen());
  ~TRecordingDC() override;
  const std::vector<TDCCall>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  // Calls whose name is the given one.
  std::vector<TDCCall> CallsNamed(const std::string& name) const;
  TBitmap* Raster() const override { return surface_.get(); }

 private:
  std::unique_ptr<TBitmap> surface_;
  std::vector<TDCCall> calls_;
};
