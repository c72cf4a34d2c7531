// The rich text (312): formatted text in RTF, edited in the outside rich-text editor, laid out
// off-screen at the label printer's resolution and kept as a recorded picture that plays onto the
// screen and the printer. It can scale its font sizes to fill the box (best fit) or grow the box
// to the height of the text (variable height).
#pragma once

#include <memory>

#include "objects/TText.h"
#include "richobjects/TextFitting.h"

namespace kadro::platform {
class RichPicture;
}

class TRTFText : public TText {
 public:
  TRTFText(TLabelCore* label, uint32_t id);
  TRTFText(TLabelCore* label, uint32_t id, int32_t x, int32_t y);
  TRTFText(const TRTFText& other);
  ~TRTFText() override;

  std::unique_ptr<TObject> Clone() override { return std::make_unique<TRTFText>(*this); }
  uint32_t GetPrintKind() override { return KindPicture; }
  bool IsPrinterNative() override { return false; }
  void Paint(TDC& dc, const RECT& clip) override;
  void PaintOutline(TDC& dc, const RECT& clip) override;
  void GetStatusText(std::string& text) override;
  int CountPrintPackets(TDC* screenDc) override { return TObject::CountPrintPackets(screenDc); }
  RECT GetPrintPacketRect(int packetIndex) override { return TObject::GetPrintPacketRect(packetIndex); }
  void AdjustDrag(POINT& delta) override;
  void RecalcContents() override;
  void RecalcLayout() override;
  void Load(TIO& io, bool defaultsOnly, bool keepNames) override;
  // The variable a rich text makes to carry its own words ("RTF") never renames it: the user's
  // name for the object stays through every save and open.
  bool TakesNameOfVariable(const TVar* variable) const override;
  void Save(TIO& io, bool defaultsOnly) override;
  bool UpdateHint() override;
  void RestoreContents() override;
  bool SetContents(const TKadroContents& text, int valueNumber, int slot) override;
  int Print(TDC& dc, const RECT& rect, int packetIndex) override;
  int PrepareDriverData(bool) override { return 0; }
  std::string GetDefaultsFileName() override { return "DRTF.DOB"; }
  int ExtraHook(int a, int b, int c) override { return TObject::ExtraHook(a, b, c); }

  // Edits the contents in the outside rich-text editor; false when nothing was taken.
  bool EditInEditor();
  // The text is the object's own words, typed into the editor, not a variable's value: no
  // variable, or only the one the label's reader gives a rich text to carry its own text.
  bool HasOwnWords() const;
  // The colour of all its text, picked in the palette: formatted contents take it in every run
  // (and keep it in the file); plain contents show in it.
  void SetTextColor(COLORREF color);
  // Best fit, its font sizes in whole points (as tenths) and variable height; the next layout
  // takes them.
  TTextFitting GetFitting() const;
  void SetFitting(const TTextFitting& fitting);
  bool IsVariableHeight() const { return VariableHeight; }
  bool IsBestFit() const { return BestFit; }
  const kadro::platform::RichPicture* GetMetafile() const { return Metafile.get(); }
  // Sets the current entries of the object's own size axes from the font size (nothing when skip
  // is set); the text family's size-step operation.
  void SyncSizeSteps(bool skip);
  void PrepareRendering(bool skip) override { SyncSizeSteps(skip); }
  // Gives an object read without a variable the label's variable "RTF" (made unique) of the
  // outside-output kind; the label's reader calls it once the object's variable is resolved.
  void LinkRtfVariable();

  // --- fields, in declaration order ------------------------------------------------------------
  int32_t MinFontSize = 4;
  int32_t MaxFontSize = 48;
  uint8_t TextFits = 1;
  bool VariableHeight = false;
  bool BestFit = false;
  uint8_t NewlyPlaced = 0;
  std::shared_ptr<kadro::platform::RichPicture> Metafile;
  TWAxisData HorzSizeAxis{true, Label};
  TWAxisData VertSizeAxis{false, Label};
  uint8_t UniformFace = 1, UniformSize = 1;
  uint8_t UniformBold = 0, UniformItalic = 0, UniformUnderline = 0, UniformAlignment = 0;
  uint16_t ParaFormatMask = 8;
  uint16_t ParaFormatAlignment = 1;
  uint8_t ParaFormatChanged = 0;
  COLORREF TextColor = RGB(0, 0, 0);
  uint8_t ColorChanged = 0;

 private:
  void InitRich();
};
