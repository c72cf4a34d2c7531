// Single-line text (301) and the base of the paragraph, rich-text and curved-text objects: one or
// more lines without word wrap in one font, bound to a font of the label's printer. Lines are
// measured on the printer's device context at its resolution, so that the design view shows the
// advances that print; a printer-resident font prints as the driver's text record, any other font
// as a bitmap.
#pragma once

#include <array>
#include <vector>

#include "objects/TObject.h"

class TBitmap;

class TText : public TObject {
 public:
  static constexpr int MaxLines = 100;
  static constexpr size_t MaxStoredChars = 4095;
  // Point sizes of the font-size step for scalable fonts.
  static constexpr std::array<int, 19> FontSizeSteps{4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 36, 48, 72};
  // Font kinds: a printer font with a list of sizes, a printer font the printer scales, any other font.
  enum : uint32_t { SizeListFont = 1, ScalablePrinterFont = 2, WindowsFont = 3 };

  TText(TLabelCore* label, uint32_t id);
  TText(TLabelCore* label, uint32_t id, int32_t x, int32_t y);
  TText(const TText& other);
  ~TText() override;

  std::unique_ptr<TObject> Clone() override { return std::make_unique<TText>(*this); }
  bool IsPrinterNative() override { return PrinterFont; }
  uint32_t GetPrintKind() override { return IsPrinterNative() ? KindText : KindPicture; }
  std::string GetDefaultsFileName() override;
  HGLOBAL GetDefaultsBlock(bool create) override;
  void ApplyDefaults() override;
  uint32_t CheckVariableLink(int exportVariant) override;
  void Load(TIO& io, bool defaultsOnly, bool keepNames) override;
  void Save(TIO& io, bool defaultsOnly) override;

  // Layout, painting and printing.
  void SplitLines();
  void RecalcLayout() override;
  void Paint(TDC& dc, const RECT& clip) override;
  void PaintOutline(TDC& dc, const RECT& clip) override;
  int CountPrintPackets(TDC* screenDc) override;
  // A text of several lines sends each line to the driver in the place where it is drawn.
  RECT GetPrintPacketRect(int packetIndex) override;
  int Print(TDC& dc, const RECT& rect, int packetIndex) override;
  int PrepareDriverData(bool report) override;

  // Font binding and sizing.
  void RecalcContents() override;
  void RecalcSize() override;
  virtual void PrepareRendering(bool afterDrag);
  // Measures the text's frame again on the label's printer, after the printer, its scale or the
  // font it binds changed; the layout follows at the next recalculation.
  void RemeasureForPrinter(bool afterDrag);
  // Whether the printer put a raster font of its own in place of the scalable font the user
  // chose: such a text must be measured again whenever its contents change for the printer.
  bool PrinterReplacedFont() const;
  void Edit(bool grow) override;
  void AdjustDrag(POINT& delta) override;
  void SaveTrackRects() override;
  void Rotate90(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  bool HitTest(POINT point) override;
  void GetStatusText(std::string& text) override;

  // Contents.
  bool SetContents(const TKadroContents& text, int valueNumber, int slot) override;
  // The contents become n copies of the first sample character the format takes; no layout.
  void ApplyPicture(int n) override;
  void BackupContents() override;
  void RestoreContents() override;
  bool IsEmpty() override { return Contents.IsEmpty(); }
  bool CopyToClipboard(TClipboard& clipboard) override;

  // --- changes a client makes; most record an undo entry first (TTextEdit.cpp) -------------
  // The face name, cut on a character boundary to what the font record holds.
  void SetFontName(const std::string& name);
  void SetItalic(int32_t value);
  void SetBold(bool flag);
  void SetInverse(bool flag);
  void SetMirror(bool flag);
  // Callers keep point sizes within their ranges: they size fonts and the object.
  void SetPtSizeX(int32_t value);
  void SetPtSizeY(int32_t value);
  void SetSpacingX(int32_t value);
  void SetSpacingY(int32_t value);
  // Only when the label's printer reads right to left; false (nothing changed) otherwise.
  bool SupportsRTL() const;
  void SetRTL(bool flag);
  void SetStacked(bool flag);
  void SetScaleFactor(int32_t value);
  void SetCharSet(int32_t value);
  void SetUnderlined(int32_t value);
  void SetStrikeOut(int32_t value);
  void SetContentsMask(const std::string& mask);
  void SetMaskCharacter(const std::string& text);  // no undo entry
  void SetJustification(int32_t value);            // no undo entry
  int DerivedPrinterAlignment() const override { return Justification == 2 ? 1 : Justification == 3 ? 2 : 0; }
  // A client's contents: 0 when they were taken as they fit, -1 when the value format refused
  // them (unchanged) or the layout flagged them as not fitting (kept).
  int SetContentsFromClient(const std::u16string& text);

  // The text's option stored in its sub-stream 56.
  bool GetOptionFlag56() const { return OptionFlag56; }

  // The text of line i as it is drawn (wide), and the number of lines with characters.
  std::u16string LineText(int i) const;
  int CountNonEmptyLines() const;
  // The text a print packet sends as one driver record: by default the packet-th line that has
  // characters.
  virtual std::u16string PacketText(int packet) const;
  // The place of a run of line `line` on the label, as the text is drawn in its quarter turn:
  // `before` from the line's start along it, `length` long, one line high.
  RECT LineRunRect(int line, int32_t before, int32_t length) const;
  // Font height and width in device dots of a scale for this text's size (FontKind 2 and 3), or
  // from its size lists (FontKind 1); `forScale` is the printer scale when printing.
  void SizeFontFor(const TXY& scale, LOGFONT& font) const;

  // --- fields, in declaration order ------------------------------------------------------------
  TKadroContents Contents;
  TKadroContents DisplayText;
  TKadroContents ContentsBackup;
  int32_t SpacingX = 0;
  int32_t SpacingY = 0;
  int32_t MinCharSpacing = 0, MaxCharSpacing = 0;
  bool SpacingFollowsSize = false;
  int32_t PtSizeX = 0;
  int32_t PtSizeY = 100;
  int32_t DriverFontExtraHeight = 0;
  int32_t TextWidth = 0, TextHeight = 0;
  int32_t SavedTextWidth = 0, SavedTextHeight = 0;
  POINT ExtraSize{0, 0};
  POINT ExtraSizeAtDragStart{0, 0};
  char ScreenFaceName[32] = {};
  int16_t DriverFontFlags = 0;
  int16_t DriverFontFlags2 = 0;
  LOGFONT Font{};
  bool bInverse = false;
  bool bMirror = false;
  bool bRTL = false;
  bool PrinterFont = false;
  bool bStackedText = false;
  uint32_t FontKind = WindowsFont;
  int32_t Justification = 0;
  int32_t ScaleFactor = 100;
  bool RecomputeScale = true;
  bool ApplyScale = false;
  int32_t NumberOfLines = 0;
  std::array<int32_t, MaxLines> LineLength{}, SavedLineLength{};
  // Start of each line in the wide form of DisplayText (index, not pointer: the text may move).
  std::array<int32_t, MaxLines> LineStartW{};
  std::array<int32_t, MaxLines> LineWidth{}, LineOffset{};
  std::array<int32_t, MaxLines> SavedLineWidth{}, SavedLineOffset{};
  std::array<int32_t, MaxLines> LineSpaces{};
  std::array<std::vector<int32_t>, MaxLines> LineAdvances, SavedLineAdvances;
  int32_t LineHeight = 0;
  int32_t TextBlockOffset = 0;
  bool BackupValid = false;
  std::string ContentsMask;
  char MaskCharacter = '*';
  LOGFONT ChosenFont{};
  uint32_t ChosenFontKind = WindowsFont;
  bool ChosenFontKept = false;
  int32_t ChosenFontHeight = 0;
  bool RescaleByDrag = false;
  bool ContentsNeedCodePage = false;
  RECT RectBeforeLayout{};
  bool OptionFlag56 = false;

 protected:
  // Whether the per-character advances of the layout also place the characters on the printer
  // (a text whose layout spreads its lines keeps them everywhere).
  virtual bool KeepsAdvancesOnPrinter() const { return false; }
  // Whether the text shows while its object is moved or sized (else only its frame does).
  virtual bool DrawsTextWhileDragged() const { return false; }
  // The dotted frame around a text that the printer prints in its own font, on the design view.
  virtual COLORREF PrinterTextFrameColor() const { return RGB(255, 0, 0); }

 private:
  void InitDefaults();
  void CopyBoundSettings(const TText& other);
  // What the program keeps instead of the printer once the font binding decided it.
  void HandPrinterClocksToProgram();
  void DropPrinterCounterForCountedConcatInput();

 protected:
  // The device context the layout measures on: the label's printer, else one made for it.
  struct MeasureDC {
    TDC* dc = nullptr;
    std::unique_ptr<TDC> own;
    explicit MeasureDC(const TText& t);
    ~MeasureDC();
  };
  TXY FontScale() const;
  const TXY& PrinterScaleOf() const;
  void LayoutFontSize(TDC& dc);
  int AverageWidth720(TDC& dc, int32_t ptSizeY);
  void PaintLines(TDC& dc, const TXY& scale, bool toBitmap, const RECT& deviceRect, POINT origin, bool clipped);
  // Puts the text drawn into a bitmap (mirrored or inverse) onto the device at its box.
  void PutTextBitmap(TDC& dc, const TBitmap& bitmap, const TDC& memory, const RECT& deviceRect, bool forPrinter);
};

// Code page for widening narrow text written in a LOGFONT character set (0 for the system's).
unsigned CodePageOfCharset(int charSet, bool printerSide);

// Whether a line holds right-to-left or joining script that the font engine must shape.
bool LineNeedsShaping(std::u16string_view line);
// The driver's printer-font text record of one line for a driver interface version.
std::vector<uint8_t> BuildTextRecord(const TText& text, int version, const std::vector<uint8_t>& bytes, uint16_t flags,
                                     int16_t spacing, uint16_t variableLines);
