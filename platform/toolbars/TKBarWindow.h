// The library's bars: a row (top, bottom) or column (left, right) of buttons inside the
// program's side bar. The top bar holds the command buttons, the left bar the toolbox, the right
// bar the colour and barcode palettes, the bottom bar the zoom and print-layout displays and
// the window menu.
// Buttons show a picture of the library's own (a colour button its colour, a display its text)
// and a tooltip: a command's tip is the frame's hint text of the command, the others' the
// library's. Commands go to the frame, palette and zoom choices to the active label window.
#pragma once

#include "platform/framework/TControl.h"
#include "platform/framework/TWindow.h"

#include <string>
#include <vector>

namespace kadro::platform::toolbars {

class TKBarWindow : public TWindow {
  DECLARE_RESPONSE_TABLE(TKBarWindow);

 public:
  struct TButton {
    enum TAction { Command, Colour, Barcode, Zoom, Display, TextCommand, Justify, WindowMenu };
    TAction Action = Command;
    int Id = 0;          // command id; for palettes and zooms the value sent
    std::string Caption;
    bool Enabled = true;
    int Checked = 0;
    // The whole name where the caption is cut (a barcode kind, a Tools entry).
    std::string Name = {};
    // A colour of the printer's (not one of the palette's own).
    bool Custom = false;
  };
  static constexpr int ButtonSize = 24;
  static constexpr int Thickness = 28;

  TKBarWindow(TWindow* parent, int position, HWND frame);
  // The buttons a bar at a position starts with (0 top, 1 left, 2 right, 3 bottom).
  static std::vector<TButton> ButtonsAt(int position);

  int GetPosition() const { return position_; }
  std::vector<TButton>& Buttons() { return buttons_; }
  // Where a button lies in the bar's client area.
  RECT ButtonRect(size_t index) const;
  int ButtonAt(POINT p) const;
  // Applies a button state by command id; answers whether the bar has that button.
  bool SetButtonState(int id, bool enabled, int checked);
  // Shows the justification button down or up.
  void ShowJustification(bool on);
  void SetDisplay(const std::string& zoomText, const std::string& layoutText);
  void SetBarcodeNames(const std::vector<std::string>& names);
  // The printer's colours after the palette's fixed ones, in place of those shown before.
  void SetCustomColours(const std::vector<COLORREF>& colours);
  // The selection's colour: its colour buttons pressed (none when mixed).
  void ShowSelectedColour(COLORREF colour, bool mixed);
  // The palette's colours are numbered in the order they show, the printer's after the fixed
  // ones: the number a colour button sends, and the colour behind a number (false: none).
  int PaletteNumberOf(size_t index) const;
  bool ColourOfPaletteNumber(int number, COLORREF& colour) const;
  // Takes the command's buttons off the bar.
  void RemoveCommand(int commandId);
  // The window menu: the label windows the library lists, shown under the button at `at`
  // (client coordinates); the one chosen becomes the active label window.
  void ShowWindowMenu(POINT at);
  // An entry of the Tools menu: a button at the end of the bar that sends its command.
  void AddToolsEntry(int commandId, const std::string& text);

  void Paint(TDC& dc, bool erase, const RECT& rect) override;
  bool GetToolTip(POINT p, std::string& text, RECT& area) const override;
  bool HasToolTips() const override { return true; }
  // The tooltip of a button; empty when it has none.
  std::string ToolTipOf(size_t index) const;
  // The id of a button's picture among the library's pictures; 0: it shows no picture.
  static int PictureIdOf(const TButton& button);
  static constexpr int PictureSize = 16;

  // The text bar's lists on the top bar: they show the library's font and size lists, and a pick
  // in them is a choice in the text bar.
  TComboBox* FontCombo() const { return fontCombo_; }
  TComboBox* SizeCombo() const { return sizeCombo_; }
  void ShowTextLists(const std::vector<std::string>& fonts, int fontSel, const std::string& fontText,
                     const std::vector<std::string>& sizes, int sizeSel, const std::string& sizeText);
  void EvCommand(UINT id, HWND control, UINT notifyCode) override;
  static constexpr int FontComboId = 1, SizeComboId = 2;
  // The font list gives up width down to its least on a narrow bar, so that the size list after
  // it stays whole (its entry shows "10,5" beside its button).
  static constexpr int FontComboWidth = 160, MinFontComboWidth = 96, SizeComboWidth = 88;
  // Places the two lists after the buttons of a bar that wide.
  void PlaceTextLists(int barWidth);
  // The bottom bar's zoom display is a field with a list of zooms: a zoom typed there (a number,
  // its percent sign optional) or picked zooms the active label window, which gets the keys back.
  // Answers whether the window was zoomed; a text that is no zoom leaves the display as it was.
  TComboBox* ZoomCombo() const { return zoomCombo_; }
  bool TypeZoom(const std::string& text);
  static constexpr int ZoomComboId = 3;
  static constexpr int MinZoom = 5, MaxZoom = 3000;

 protected:
  void SetupWindow() override;
  LRESULT EvBarLButtonDown(WPARAM keys, LPARAM point);
  LRESULT EvBarTimer(WPARAM id, LPARAM);
  LRESULT EvBarSize(WPARAM type, LPARAM size);

 private:
  bool Horizontal() const { return position_ == 0 || position_ == 3; }
  int position_;
  HWND frame_;
  std::vector<TButton> buttons_;
  TComboBox* fontCombo_ = nullptr;
  TComboBox* sizeCombo_ = nullptr;
  TComboBox* zoomCombo_ = nullptr;
  bool showingLists_ = false;
  // The font list's rows that are the library's fonts (a face shown that is not one follows them).
  int listedFonts_ = 0;
  // While a modal dialog runs (the welcome wizard, a message) the program takes no command
  // from the bars: they show every button greyed. What the last paint showed.
  bool paintedModal_ = false;
};

// Whether the program runs a modal dialog now.
bool ModalDialogRunning();

}  // namespace kadro::platform::toolbars
