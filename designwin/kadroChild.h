// The window of one label (or stock) document inside the MDI client: the view as its client
// window, a ruler above and one at the left, a corner button that turns the label between
// portrait and landscape, and the label's dimensions panel. It tells the toolbar library when it
// becomes the active label window, hears the library's palette and zoom messages, and forwards
// its label's status texts to the status bar under its own identity, so that only the active
// window's texts are shown.
#pragma once

#include "platform/framework/TMDIClient.h"

#include <string>

class TBitmapButton;
class TCommonViewData;
class TDimensionsDialog;
class TLabel;
class TRuler;
class kadroView;

class kadroChild : public TMDIChild {
  DECLARE_RESPONSE_TABLE(kadroChild);

 public:
  // The corner button's command and picture.
  static constexpr UINT CmSwapOrientationId = 742;
  static constexpr unsigned CornerBitmap = 1595;

  kadroChild(TMDIClient& parent, const std::string& title = std::string(), TWindow* clientWnd = nullptr,
             bool shrinkToClient = false, TModule* module = nullptr);
  ~kadroChild() override;
  void CleanupWindow() override;

  TRuler* HorizontalRuler = nullptr;
  TRuler* VerticalRuler = nullptr;
  TBitmapButton* CornerButton = nullptr;
  // None when the program runs as an automation or embedding server.
  TDimensionsDialog* DimensionsPanel = nullptr;
  // The panel was shown and stepped back while another window is active.
  bool PanelAwayWhileInactive = false;
  // The label shown (owned by its document); none until SetLabel.
  TLabel* Label = nullptr;

  void SetLabel(TLabel* label);
  // Makes a label view this window's client as a new label window gets it: the corner button
  // works, view and window know each other, the rulers measure the view's label, the panel and
  // rulers are placed, the label is zoomed as the preferences say and the unit is the label's.
  void AttachLabelView(kadroView& view);
  // -1 the next unit, -2 the label's own, else 0 cm, 1 in, 2 dot, 3 mm.
  void SetUnit(int unit);
  void SetDimensionsLabel(TLabel* label);
  void HideDimensions();
  void UpdateDimensions();
  // Places the view, the corner button, the rulers and the panel in the client area.
  void Layout(bool show);
  void Layout() override { Layout(false); }

  // The label's status texts, shown only while this window owns the status bar.
  void ShowDimensions(double x, double y, int unitKind, double width, double height, int axes);
  void ShowPrinterText(const std::string& text);
  void ShowPageText(const std::string& text);
  void ShowMessageText(const std::string& text);
  static void ShowModifiedMark(TWindow* window, bool modified);

  // Command 742: turns the label a quarter between portrait and landscape, contents with it.
  void CmSwapOrientation();

  // Gives the toolbar library the label's printer and the number of the printer language its
  // driver speaks (1, 2, 3 for the three languages the bars know, else 0).
  static void TellBarsPrinter(TLabel& label);

  // The view data of the client window when it is a label or stock view, else null.
  TCommonViewData* ViewData() const;
  // Whether the client window is a label view (not a stock view).
  bool HasLabelView() const;

 protected:
  void SetupWindow() override;
  LRESULT EvChildSize(WPARAM wParam, LPARAM lParam);
  LRESULT EvMDIActivate(WPARAM wParam, LPARAM lParam);
  LRESULT EvPaletteColour(WPARAM wParam, LPARAM lParam);
  LRESULT EvDefaultBarcode(WPARAM wParam, LPARAM lParam);
  LRESULT EvLibraryZoom(WPARAM wParam, LPARAM lParam);

 private:
  // Tells the toolbar library the printer of the active label window and shows its name.
  void ReportPrinter();
  // A page view or stock fitted to the window is fitted again (the panel came or went).
  static void RefitSheet(TLabel& label);
  void CmSwapOrientationCommand() { CmSwapOrientation(); }
};
