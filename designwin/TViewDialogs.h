// The two small modal dialogs of the label view: the zoom dialog (a percentage or one of four
// fixed zooms) and the align dialog (how the selected objects line up, remembered in the
// preferences).
#pragma once

#include "platform/utility/THelpDialog.h"

#include <array>
#include <cstdint>

class TZoomDialog : public THelpDialog {
  DECLARE_RESPONSE_TABLE(TZoomDialog);

 public:
  // Results besides OK (1) and Cancel (2): 102 zoom 100 %, 103 fit the label, 104 fit the page,
  // 105 fit the selected objects.
  static constexpr int Zoom100 = 102, FitLabel = 103, FitPage = 104, FitObjects = 105;
  // The edit of the zoom in per cent.
  static constexpr int ZoomEditId = 101;
  static constexpr int MinZoom = 5, MaxZoom = 3000;

  // zoom: the label's zoom before, the entered one after OK.
  TZoomDialog(TWindow* parent, bool selectionPresent, int* zoom, unsigned resId = 27, TModule* module = nullptr);

  bool CanClose() override;

 protected:
  void SetupWindow() override;

 private:
  void CmZoom100() { CloseWindowWith(Zoom100); }
  void CmFitLabel() { CloseWindowWith(FitLabel); }
  void CmFitPage() { CloseWindowWith(FitPage); }
  void CmFitObjects() { CloseWindowWith(FitObjects); }
  void CloseWindowWith(int id) { Destroy(id); }

  bool SelectionPresent;
  int* zoom_;
  std::string text_;
};

class TAlignDialog : public THelpDialog {
 public:
  // The flags of the alignment: vertical 0x1 top, 0x2 centres, 0x4 bottom, 0x8 spread;
  // horizontal 0x10 left, 0x20 centres, 0x40 right, 0x80 spread; 0x1000 relative to the label.
  TAlignDialog(TWindow* parent, int* result, unsigned resId = 10, TModule* module = nullptr);

  bool CanClose() override;

  // The controls' states in control order (ids 112, 110, 109, 108, 111, 113, 107, 106, 104,
  // 105, 114), shared by every align dialog.
  static std::array<uint16_t, 11> Transfer;
  static const std::array<int, 11>& ControlIds();

 protected:
  void SetupWindow() override;

 private:
  int* result_;
};
