// The window of a stock document: the sheet of label stock, whose layout (label size, gaps,
// margins, corner radii) is changed by dragging its markers with the mouse, with a position
// display in the chosen unit and the zoom commands.
#pragma once

#include "labelfile/TCommonDocData.h"
#include "platform/framework/TWindowView.h"

#include <memory>

class TClientDC;
class TLabel;
class TStockDocument;

class TStockView : public TWindowView, public TCommonViewData {
  DECLARE_RESPONSE_TABLE(TStockView);

 public:
  TStockView(TStockDocument& document, TWindow* parent);
  ~TStockView() override;

  const char* GetViewName() const override { return "stockView"; }
  void SetupWindow() override;
  // A modal dialog over the stock keeps its window open.
  bool CanClose() override;
  void Paint(TDC& dc, bool erase, const RECT& rect) override;
  // The workspace around the stock's sheet, in the "Background" preference as the label windows
  // show theirs (a colour, or a system colour that a change of the system's colours gives anew).
  void SetBackground(COLORREF colour);
  COLORREF GetBackground() const { return Background; }
  LRESULT EvEraseBkgnd(WPARAM dc, LPARAM);

  // -2 the label's own unit, -1 the next one (after 3 comes 0), else the unit itself; then the
  // position display follows.
  void SetPositionUnit(int unit);
  int GetPositionUnit() const { return PositionUnit; }
  void ShowPosition();
  // A logical point (0.01 mm) in the position unit: 0 cm, 1 inch, 2 dots at the printer's
  // resolution, 3 mm.
  static void ConvertPosition(int unit, POINT logical, int dpiX, int dpiY, double& x, double& y);
  // What the position display was last given.
  struct TPosition {
    double x = 0, y = 0;
    int unit = 0;
  };
  const TPosition& LastPosition() const { return lastPosition_; }
  // The scroller's position less the label's drawing origin: device points of the label.
  POINT GetScrollOffset() const;
  int GetDragMarker() const { return DragMarker; }

  void EvLButtonDown(UINT modKeys, POINT point);
  void EvMouseMove(UINT modKeys, POINT point);
  void EvLButtonUp(UINT modKeys, POINT point);
  void EvLButtonDblClk(UINT modKeys, POINT point);
  void EvHScroll(UINT code, int pos);
  void EvVScroll(UINT code, int pos);
  void EvSetFocus();
  // A saved stock loses its modified mark.
  void DocumentCommitted() override;
  void DocumentModifiedChanged() override;
  void FitPage();
  void FitLabel();
  void CmZoomIn();
  void CmZoomOut();
  void CmLabelSetup();

 private:
  TLabel* Label() const { return GetLabel(false); }
  TStockDocument& Doc() const;
  void AfterScroll(UINT code, bool horizontal);
  bool HelpInstead(unsigned commandId);

  int DragMarker = 0;
  std::unique_ptr<TClientDC> DragDC;
  int SavedRop = 0;
  POINT DragStart{0, 0};
  int PositionUnit = 0;
  COLORREF Background = RGB(192, 192, 192);
  POINT MousePos{0, 0};
  TPosition lastPosition_;
};
