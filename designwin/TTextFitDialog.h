// How a paragraph or a rich text fits its text into its frame: whether it fits at all, between
// which sizes, whether the frame follows the text's height, and for a paragraph also whether it
// fits by the size or by the width of the letters, between which widths, and whether it takes
// the size of the other fitted paragraphs of its font. Opened from the object's context menu.
#pragma once

#include "platform/utility/THelpDialog.h"
#include "richobjects/TextFitting.h"

class TTextFitDialog : public THelpDialog {
 public:
  static constexpr unsigned ResourceId = 4330;
  enum : int {
    FitId = 101,
    BySizeId = 102,
    ByWidthId = 103,
    MinSizeId = 104,
    MaxSizeId = 105,
    MinWidthId = 106,
    MaxWidthId = 107,
    ShareId = 108,
    GrowId = 109,
  };
  // Sizes in points, with one decimal for a paragraph and whole for a rich text; widths in whole
  // percent.
  static constexpr double MinPoints = 1, MaxPoints = 999.9;
  static constexpr int MinPercent = 1, MaxPercent = 1000;

  // fitting: the object's settings before, the chosen ones after OK. A rich text (paragraph
  // false) offers only what it has: the other controls are disabled and their fields kept.
  TTextFitDialog(TWindow* parent, TTextFitting* fitting, bool paragraph, TModule* module = nullptr);

  bool CanClose() override;

 protected:
  void SetupWindow() override;

 private:
  TTextFitting* fitting_;
  bool paragraph_;
};
