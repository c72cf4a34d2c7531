// A barcode (304): the text the label's barcode engine encodes, sizes, paints and stores, with
// what the label adds around it: the linked variable and its checks, stepped sizes in whole
// printer dots, the record in the label file, and the two printing roads (the label-printer
// driver's own barcode record, or a picture).
#pragma once

#include "objects/TObject.h"
#include "platform/barcode/TBarcodeData.h"

class TLabelBarServer;

class TBarcode : public TObject {
 public:
  TBarcode(TLabelCore* label, uint32_t id);
  // Placed at a position; the engine sizes it at the first encoding.
  TBarcode(TLabelCore* label, uint32_t id, int32_t x, int32_t y);
  // Takes the object part, the text, the description and the placeholder flag; the kept text and
  // the print-time text start empty.
  TBarcode(const TBarcode& other);

  std::unique_ptr<TObject> Clone() override { return std::make_unique<TBarcode>(*this); }
  void RecalcSize() override;
  void Paint(TDC& dc, const RECT& clip) override;
  void GetStatusText(std::string& text) override;
  int GetDataLength() override { return Description.Length; }
  bool HasFixedDataLength() override { return Description.FixedLength; }
  bool IsPrinterNative() override { return !Description.ForcePicture; }
  // A barcode the printer draws whose readable line prints as a text object of its own (chosen in
  // the barcode's definition; a symbol without a line has none to give).
  bool IsEngineKind() override {
    return GetPrintKind() == KindBarcode && Description.SeparateText && Description.TextPosition != BarTextNone &&
           Description.TextSizeY > 0;
  }
  // That text object: the barcode's text (and variable) in the line's font, turned with the
  // barcode and placed at the line's side of it.
  void RefreshEngineData(std::vector<std::unique_ptr<TObject>>& extra) override;
  RECT GetPrintPacketRect(int packetIndex) override;
  void AdjustDrag(POINT& delta) override;
  void FitToNewSize() override;
  void Rotate90(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void RecalcContents() override;
  void RecalcLayout() override;
  void Load(TIO& io, bool defaultsOnly, bool keepNames) override;
  void Save(TIO& io, bool defaultsOnly) override;
  COLORREF GetDrawColor() override;
  bool LinkVariable(TVar* variable, bool checkContents) override;
  void BackupContents() override;
  void RestoreContents() override;
  bool IsEmpty() override { return Contents.IsEmpty(); }
  bool SetContents(const TKadroContents& text, int valueNumber, int slot) override;
  void ApplyPicture(int n) override;
  // 304 when the label-printer driver prints it from its own record, else 303 (a picture).
  uint32_t GetPrintKind() override { return IsNative() ? KindBarcode : KindPicture; }
  int Print(TDC& dc, const RECT& rect, int plane) override;
  bool CopyToClipboard(TClipboard&) override { return true; }
  int PrepareDriverData(bool report) override;
  std::string GetDefaultsFileName() override { return "DB.DOB"; }
  HGLOBAL GetDefaultsBlock(bool create) override;
  void SaveContentsForPrint() override { PrintText = Contents; }
  void PrepareContentsForPrint() override;
  void RestoreContentsAfterPrint() override;
  // A fixed text the engine cannot encode marks the object as invalid, with the engine's reason;
  // so do bars that run past the label's edge, which would print cut off.
  bool UpdateHint() override;

  // The driver prints this barcode itself.
  bool IsNative() const { return Description.Native && !Description.ForcePicture; }
  // 0 when the object's contents encode (or it has none); else the message id of the engine's
  // refusal, with the contents and the engine's explanation added to the pending error details,
  // as for a value the object refuses: printing would leave the barcode out.
  int ContentsPrintError();
  // Whether the bars lie on the label across their run (a cut there makes the symbol unreadable).
  bool BarsInsideLabel() const;
  // Whether a print of the barcode as it is now would put it on the label: an invalid object
  // prints only when the user lets invalid elements print.
  bool WouldPrint() const;
  // Whether a clock the printer keeps can be shown: its values have the fixed length, the engine
  // lets the type take a printer-side value and the clock's values keep to the barcode's
  // characters. A refusal leaves its reason (15004, 15039, 15011) in the pending error details.
  bool CanShowPrinterClock(TVar& clock);
  // Whether the engine lets this barcode's type take a printer-side value.
  bool EngineAllowsVariable() const;
  // The label's engine, or null without a label.
  TLabelBarServer* Engine() const;
  // Whether the value keeps to the barcode's characters (for a clock the printer keeps: the
  // clock's sample with and without prefix and suffix). Always while the label is exported to
  // the printer's storage.
  bool FitsFormat(const TKadroContents& value);

  // --- changes a client makes, each recorded for undo first (TBarcodeEdit.cpp) ---------------
  void SetPrintAsGraphics(bool flag);
  void SetQuietZone(bool flag);
  void SetIncludeCD(bool flag);
  void SetAutoCDCalculation(bool flag);
  // Only for a type that takes a mask and keeps its readable line at placement 0; else nothing.
  void SetContentsMask(const std::string& mask);
  // 0 when taken; -1 when the engine refused (contents kept, reasons pending as error details).
  int SetContentsFromClient(const std::u16string& value);
  // The engine's text for a named property of this barcode; "" without an engine.
  std::string GetProperty(const std::string& name) const;

  TKadroContents Contents;
  TKadroContents KeptText;
  TBarcodeData Description;
  RECT LastEncoded{0, 0, 0, 0};
  bool PlaceholderShown = false;
  bool Substituted = false;
  TKadroContents PrintText;

 private:
  // Encodes text with the device scale; answers the engine's result code and leaves the object's
  // size untouched.
  int Encode(const std::u16string& text, SIZE& size);
  // Raises the engine's failure code as the message exception the callers expect.
  static void RaiseFailure(int code);
  // The message id of an engine's failure code (0 for a code without one).
  static unsigned FailureId(int code);
  // The engine's result code for the object's contents as they are now, and its explanation.
  int ContentsError(std::string* why) const;
  // The step of one axis that fits its extent (see RecalcLayout).
  void ChooseSteps();
  // The text as the engine gets it: a value starting with FNC1 in narrow code-page bytes is read
  // through code page 1252.
  std::u16string EngineText(const TKadroContents& value) const;
  void MarkStale() { LastEncoded = RECT{-1, -1, -1, -1}; }
  // A record that stored no length takes the length of its type from the engine's table.
  void TakeTypeLengthWhenNoneStored();
  // A clock the printer would keep stays the printer's only when its driver keeps clocks, knows
  // the clock's picture and computes what the clock feeds; otherwise the program computes it.
  void BindPrinterClock();
  // A counting prompted value that a printer-computed concatenation takes cannot be left to the
  // printer when the driver cannot count inside such a concatenation.
  void DropPrinterSideForCountedConcatInput();
  // The design view's mark on a barcode the label printer draws itself.
  void PaintNativeMark(TDC& dc);
  bool SizePending = false;
};
