// The word-wrapped paragraph text (309): a box of fixed size in which the text breaks into lines at
// word boundaries, measured at the label printer's resolution. It can fit its font to the box (by
// point size or by character width), share a fitted size with other paragraphs of its face, grow
// its box to the text and justify its lines. Drawing and printer-font records are the text
// object's, fed with the wrapped lines.
#pragma once

#include <array>

#include "objects/TText.h"
#include "richobjects/TextFitting.h"

class TParagraph : public TText {
 public:
  TParagraph(TLabelCore* label, uint32_t id);
  TParagraph(TLabelCore* label, uint32_t id, int32_t x, int32_t y);
  TParagraph(const TParagraph& other);

  std::unique_ptr<TObject> Clone() override { return std::make_unique<TParagraph>(*this); }
  uint32_t GetPrintKind() override { return IsPrinterNative() ? KindText : KindPicture; }
  void GetStatusText(std::string& text) override;
  void Paint(TDC& dc, const RECT& clip) override;
  void AdjustDrag(POINT& delta) override;
  void RecalcLayout() override;
  void Load(TIO& io, bool defaultsOnly, bool keepNames) override;
  void Save(TIO& io, bool defaultsOnly) override;
  bool UpdateHint() override;
  void RestoreContents() override;
  bool SetContents(const TKadroContents& text, int valueNumber, int slot) override;
  int PrepareDriverData(bool) override { return 0; }
  std::string GetDefaultsFileName() override { return "DP.DOB"; }
  int CountPrintPackets(TDC* screenDc) override;
  RECT GetPrintPacketRect(int packetIndex) override;
  std::u16string PacketText(int packet) const override;

  // The wrap itself: lines, their advances, widths and offsets, and Overflow.
  void LayoutLines();
  // Fits by point height, or by character width, then shares the size with the partners.
  void FitBySize();
  void FitByStretch();
  // Turns the point size into positions of the size lists (does nothing when skip is set).
  void ApplyPointSize(bool skip);
  // The text family's size-step operation is the paragraph's ApplyPointSize.
  void PrepareRendering(bool skip) override { ApplyPointSize(skip); }
  // Renders the object into its print bitmap, as RenderToBitmap does, when it fits its text to the
  // box or the caller forces it; otherwise leaves the print bitmap alone.
  virtual void RenderIfFitting(TDC& dc, const RECT& rect, bool force, bool dither);

  TTextFitting GetFitting() const;
  // Takes the settings; the next layout fits the text anew.
  void SetFitting(const TTextFitting& fitting);

  // Break tests of the wrap.
  static bool IsWrapSpace(unsigned c) { return c == 9 || c == 10 || c == 13 || c == 32; }
  static bool IsExtraDelimiter(int c);
  static bool IsCJKBreak(const char16_t* lineStart, int n);

  // --- fields that the paragraph adds, in declaration order ------------------------------------
  uint8_t EditAfterCreate = 0;
  bool BestFit = false;
  bool ShareFitSize = false;
  int32_t MinSizeX = 0, MinSizeY = 40;
  int32_t MaxSizeX = 0, MaxSizeY = 480;
  POINT MinStretch{20, 20};
  POINT MaxStretch{200, 200};
  std::array<uint8_t, MaxLines> LineEndsHard{};
  bool FitPending = false;
  bool FitMode = true;
  bool ReservedFlag = false;
  bool GrowToText = false;
  std::array<int32_t, 6> ReservedInts{};
  bool Overflow = false;

 protected:
  bool KeepsAdvancesOnPrinter() const override { return true; }
  // A paragraph keeps its lines while moved or sized, unless it fits them to the box anew.
  bool DrawsTextWhileDragged() const override { return !BestFit; }
  COLORREF PrinterTextFrameColor() const override { return RGB(0, 255, 0); }

 private:
  void InitParagraph();
  void SharePass(bool bySize);
  // The line and word of a print packet: line index, first character and length (in the line).
  struct Packet {
    int line = -1, first = 0, length = 0, word = 0;
  };
  Packet FindPacket(int packet) const;
  bool IsLineJustified(int i) const;
};
