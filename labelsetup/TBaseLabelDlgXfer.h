// The page of one label as the set-up edits it: paper, label size, gaps, counts, margins, corner
// radii, orientation, stock, printer and store mode. The fields are laid out in the order in
// which the set-up creates its controls, each control exchanging data with one field.
//
// The page arithmetic lives here too, on the record alone, so that every caller (the set-up's
// handlers, a stock being applied, the finish) repairs and checks a layout the same way: the
// totals, the fit check that repairs a layout after the paper changed, the paper that follows
// the labels, the margin mode switch, the axis swap, the unit change, the allowed edit ranges
// and the finish validation. All lengths are compared in 0.01 mm.
#pragma once

#include "platform/framework/TControl.h"
#include "platform/utility/TUnit.h"

#include <cstdint>
#include <string>
#include <vector>

struct TBaseLabelDlgXfer {
  uint16_t UseDefaultPrinter = 0;
  uint16_t FourMargins = 0;
  uint16_t TwoMargins = 0;
  TUnit PaperHeight;
  TUnit PaperWidth;
  uint16_t ColourPrint = 0;
  TUnit GapAcross;
  TUnit GapDown;
  int32_t LabelsAcross = 0;
  int32_t LabelsDown = 0;
  TUnit LabelWidth;
  TUnit LabelHeight;
  TUnit LeftMargin;
  TUnit RightMargin;
  TUnit TopMargin;
  TUnit BottomMargin;
  TUnit CornerRadiusX;
  TUnit CornerRadiusY;
  uint16_t OrientPortrait = 0;
  uint16_t OrientLandscape = 0;
  TComboBoxData StockTypes;
  TComboBoxData StockNames;
  uint16_t UseStock = 0;
  std::string StockInfo;
  uint16_t FixedPrinter = 0;
  uint16_t FollowDefaultPrinter = 0;
  TComboBoxData Printers;
  uint16_t RotatedOutput = 0;
  uint16_t NormalPrinting = 0;
  uint16_t StoreAndRecall = 0;
  TComboBoxData StoreLocations;
  std::string StoreLocationText;

  // Room a layout may overrun the paper by when the fit check (and the four-margin finish)
  // judges it, and the smaller room of the two-margin finish; both in 0.01 mm.
  static constexpr long FitTolerance = 5;
  static constexpr long TwoMarginFinishTolerance = 1;

  // Messages of the finish validation, and the controls that get the focus.
  static constexpr int MsgGapTooLarge = 1006;
  static constexpr int MsgLabelTooLarge = 1007;
  static constexpr int MsgLabelEmpty = 1360;
  static constexpr int MsgRadiusTooLarge = 1009;
  static constexpr int MsgMarginTooLarge = 1005;
  static constexpr int MsgDoesNotFit = 1008;
  static constexpr int GapAcrossEditId = 213;
  static constexpr int LabelWidthEditId = 218;
  static constexpr int LeftMarginEditId = 872;

  bool IsFourMargins() const { return FourMargins != 0; }

  // Width and height of all labels with their gaps and margins, in 0.01 mm. Four-margin mode
  // counts both margins of an axis; two-margin mode only the near one.
  long TotalWidth() const;
  long TotalHeight() const;
  // Whether the totals exceed the paper by more than the tolerance.
  bool Overruns(long tolerance) const;

  struct FitResult {
    bool Repaired = false;
    bool DoesNotFit = false;
  };
  // Repairs a layout that overruns the paper, in passes, each changing at most one value per
  // axis in the order gap, count, far margin, near margin, label size, until it fits or a pass
  // gains nothing. Repaired lengths are shown in unit.
  FitResult FitCheck(int unit);

  // Four-margin mode with a user-defined paper: the paper takes the labels' totals, held within
  // the printer's extents (0.1 mm). Returns whether a total had to be clamped.
  bool FollowLabels(int unit, long minWidth, long minHeight, long maxWidth, long maxHeight,
                    int resolutionX, int resolutionY);

  // The margin mode switch: four margins give the right and bottom margins what is left of the
  // paper (unless they are within 0.1 mm of it already); two margins clear them.
  void ChooseFourMargins();
  void ChooseTwoMargins();

  // Orientation change: every across value trades places with its down value. The paper is not
  // swapped; the orientation change takes it from the paper list.
  void SwapAxes();

  // Shows every page length in unit; the lengths stay.
  void ConvertTo(int unit);
  // The unit after unit on the unit button: cm, in, dot, mm and back.
  static int NextUnit(int unit) { return (unit + 1) % 4; }

  struct FinishError {
    int Message = 0;  // 0: the page may be finished
    int Focus = 0;    // control to focus before the message, 0 to leave the focus
  };
  // The finish checks, in order; the first failing one is reported.
  FinishError Validate() const;

  // The printer's storage locations as the driver lists them: usable ones (flag bit 0) go into
  // the location list with their table index as item data, the label's own location selected
  // (exact name), else the first. Without a usable location the label prints normally. Returns
  // whether a location was listed.
  bool FillStoreLocations(const std::vector<std::string>& names, const std::vector<uint8_t>& flags,
                          const std::string& labelLocation);
  // Store and recall keeps one label in the printer: a layout of several labels (or one that
  // anchors objects to the page) cannot use it.
  bool IsMultiLabel() const { return LabelsAcross > 1 || LabelsDown > 1; }
  // The hint shown instead of the store-and-recall choice: the hint format (a translated text)
  // with the reasons (several labels, anchoring, joined by ", ") in its first two text
  // placeholders.
  static std::string StoreRecallHint(const std::string& format, bool multiLabel, bool anchoring,
                                     const std::string& multiLabelReason,
                                     const std::string& anchoringReason);
  // Forces normal printing.
  void ChooseNormalPrinting() {
    NormalPrinting = 1;
    StoreAndRecall = 0;
  }

  // Largest label width (or height) in centimetres that lets count labels with their gaps and
  // margins fit a paper extent given in 0.1 mm; for one label the extent itself.
  static double LabelSizeBound(long paperExtent, int count, long gap, long nearMargin,
                               long farMargin);
  // Largest gap in centimetres between count labels of the given size on a paper extent given
  // in 0.1 mm; never below 0.1 mm.
  static double GapBound(long paperExtent, int count, long size, long nearMargin, long farMargin);
};
