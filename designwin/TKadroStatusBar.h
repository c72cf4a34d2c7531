// The status bar of the main frame: the message area for menu hints and editing messages, and
// four text fields: the page and file name, the printer, the mouse position with the selection
// size, and the document's modified mark. Only the window that owns the bar (the active label
// window) may write to it, so a label in the background never overwrites the active one's texts.
#pragma once

#include "platform/framework/TStatusBar.h"

#include <array>
#include <string>

class TKadroStatusBar : public TStatusBar {
  DECLARE_RESPONSE_TABLE(TKadroStatusBar);

 public:
  // The field ids.
  static constexpr int PositionId = 1, ModifiedId = 2, PrinterId = 3, PageId = 4;
  // Commands a double-click posts to the main window: the printer's properties, with Ctrl its
  // set-up, and the page field's command.
  static constexpr UINT CmPrinterProperties = 24342, CmPrinterSetup = 24338, CmPageField = 197;

  TKadroStatusBar(TWindow* frame, const std::string& fontFace, int fontHeight, int fontWeight);
  ~TKadroStatusBar() override;

  // The program's status bar, through which the label windows reach it (the last one made).
  static TKadroStatusBar* Instance;

  struct TGadget {
    int Id = 0;
    int WidthChars = 0;
    std::string Text;
    bool Enabled = true;
    // The widest text the field has shown, in pixels: the field grows to it and keeps that
    // width, so a long position with the selection's size is never cut and the fields do not
    // jump as the numbers change.
    int ShownWidth = 0;
  };

  // Makes a window (a label window, or null for none) the owner.
  void SetActiveView(TWindow* window);
  TWindow* GetOwner() const { return Owner; }
  // Each setter does nothing unless the window is the owner. unitKind 2 shows dots.
  void ShowPosition(TWindow* window, double x, double y, int unitKind, double width, double height, int axes);
  void ShowModified(TWindow* window, bool modified);
  void ShowPrinterText(TWindow* window, const std::string& text);
  void ShowPageText(TWindow* window, const std::string& text);
  void ShowMessage(TWindow* window, const std::string& text);
  // Empties the message area and every field, whoever owns the bar.
  void ClearAll();

  // The texts as the fields show them.
  const std::string& GadgetText(int id) const;
  // The fields left to right: page, printer, (message area), position, modified.
  const std::array<TGadget, 4>& Gadgets() const { return gadgets_; }
  // Where a field lies in the bar's client area; an empty rectangle for an unknown id.
  RECT GadgetRect(int id) const;
  // The field under a client point, or 0.
  int GadgetAt(POINT p) const;

  // The texts, formatted as the fields show them (pure).
  static std::string FormatPosition(double x, double y, int unitKind, double width, double height, int axes);
  static std::string FormatPageText(const std::string& text);

  void Paint(TDC& dc, bool erase, const RECT& rect) override;

 protected:
  LRESULT EvLButtonDblClk(WPARAM keys, LPARAM point);

 private:
  TGadget* Find(int id);
  int CharWidth() const;
  int GadgetWidth(const TGadget& g) const;
  // The width a text takes in the bar's font.
  int TextWidth(const std::string& text) const;
  void SetGadgetText(int id, const std::string& text);

  TWindow* Owner = nullptr;
  // Left to right: page, printer | message area | position, modified.
  std::array<TGadget, 4> gadgets_;
};
