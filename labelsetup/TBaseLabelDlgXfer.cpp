#include "labelsetup/TBaseLabelDlgXfer.h"

#include "services/MessageFormat.h"

#include <algorithm>
#include <cstdlib>

namespace {

// One axis of the page, seen as plain numbers in 0.01 mm so that both axes share one repair.
struct PageAxis {
  long paper;
  long size;
  long gap;
  long nearMargin;
  long farMargin;
  int count;
};

long AxisTotal(const PageAxis& a, bool fourMargins) {
  if (fourMargins)
    return a.nearMargin + a.farMargin + a.size + (a.size + a.gap) * (a.count - 1);
  return a.size * a.count + a.nearMargin + a.gap * (a.count - 1);
}

PageAxis AcrossAxis(const TBaseLabelDlgXfer& x) {
  return {x.PaperWidth.GetIntValue(), x.LabelWidth.GetIntValue(), x.GapAcross.GetIntValue(),
          x.LeftMargin.GetIntValue(), x.RightMargin.GetIntValue(), x.LabelsAcross};
}

PageAxis DownAxis(const TBaseLabelDlgXfer& x) {
  return {x.PaperHeight.GetIntValue(), x.LabelHeight.GetIntValue(), x.GapDown.GetIntValue(),
          x.TopMargin.GetIntValue(), x.BottomMargin.GetIntValue(), x.LabelsDown};
}

// Which value one repair step changed, so the caller writes only that one back.
enum class Repair { Gap, Count, FarMargin, NearMargin, Size };

// Applies the first repair step that holds. acrossAxis: lowering the count to one clears the gap
// in either margin mode; down the page only two-margin mode clears it, and the last resort of
// four-margin mode gives the label the whole paper height.
Repair RepairAxis(PageAxis& a, bool fourMargins, bool acrossAxis) {
  const long far = fourMargins ? a.farMargin : 0;
  if (a.gap > 0 && a.count > 1) {
    a.gap = std::max(0L, (a.paper - a.size * a.count - a.nearMargin - far) / (a.count - 1));
    return Repair::Gap;
  }
  if (a.count > 1) {
    --a.count;
    if (a.count == 1 && (acrossAxis || !fourMargins)) a.gap = 0;  // written with the count
    return Repair::Count;
  }
  if (fourMargins && a.farMargin > 0) {
    a.farMargin = std::max(0L, a.paper - a.size - a.nearMargin);
    return Repair::FarMargin;
  }
  if (a.nearMargin > 0) {
    a.nearMargin = std::max(0L, fourMargins ? a.paper - a.size - a.farMargin : a.paper - a.size);
    return Repair::NearMargin;
  }
  if (fourMargins)
    a.size = acrossAxis ? a.paper - a.nearMargin - a.farMargin : a.paper;
  else
    a.size = a.paper - a.nearMargin;
  return Repair::Size;
}

void WriteRepair(Repair r, const PageAxis& a, int unit, TUnit& size, TUnit& gap, TUnit& nearM,
                 TUnit& farM, int32_t& count) {
  switch (r) {
    case Repair::Gap:
      gap.Setup(unit, a.gap, -1);
      break;
    case Repair::Count:
      if (a.count == 1 && a.gap == 0 && gap.GetIntValue() != 0) gap.Setup(unit, 0, -1);
      count = a.count;
      break;
    case Repair::FarMargin:
      farM.Setup(unit, a.farMargin, -1);
      break;
    case Repair::NearMargin:
      nearM.Setup(unit, a.nearMargin, -1);
      break;
    case Repair::Size:
      size.Setup(unit, a.size, -1);
      break;
  }
}

}  // namespace

long TBaseLabelDlgXfer::TotalWidth() const { return AxisTotal(AcrossAxis(*this), IsFourMargins()); }

long TBaseLabelDlgXfer::TotalHeight() const { return AxisTotal(DownAxis(*this), IsFourMargins()); }

bool TBaseLabelDlgXfer::Overruns(long tolerance) const {
  return TotalWidth() > PaperWidth.GetIntValue() + tolerance ||
         TotalHeight() > PaperHeight.GetIntValue() + tolerance;
}

TBaseLabelDlgXfer::FitResult TBaseLabelDlgXfer::FitCheck(int unit) {
  FitResult result;
  const bool four = IsFourMargins();
  const long pw = PaperWidth.GetIntValue();
  const long ph = PaperHeight.GetIntValue();
  long tw = TotalWidth();
  long th = TotalHeight();
  bool firstPass = true;
  long prevW = 0;
  long prevH = 0;
  // Every step lowers a total or changes nothing, and a pass that gains nothing ends the loop.
  while (tw > pw + FitTolerance || th > ph + FitTolerance) {
    if (!firstPass && tw == prevW && th == prevH) break;
    firstPass = false;
    prevW = tw;
    prevH = th;
    if (tw > pw + FitTolerance) {
      PageAxis a = AcrossAxis(*this);
      const Repair r = RepairAxis(a, four, true);
      WriteRepair(r, a, unit, LabelWidth, GapAcross, LeftMargin, RightMargin, LabelsAcross);
      result.Repaired = true;
    }
    if (th > ph + FitTolerance) {
      PageAxis a = DownAxis(*this);
      const Repair r = RepairAxis(a, four, false);
      WriteRepair(r, a, unit, LabelHeight, GapDown, TopMargin, BottomMargin, LabelsDown);
      result.Repaired = true;
    }
    tw = TotalWidth();
    th = TotalHeight();
  }
  result.DoesNotFit = tw > pw + FitTolerance || th > ph + FitTolerance;
  return result;
}

bool TBaseLabelDlgXfer::FollowLabels(int unit, long minWidth, long minHeight, long maxWidth,
                                     long maxHeight, int resolutionX, int resolutionY) {
  bool clamped = false;
  // The printer's extents are in 0.1 mm.
  auto clamp = [&clamped](long total, long minExtent, long maxExtent) {
    if (total > 10 * maxExtent) {
      clamped = true;
      return 10 * maxExtent;
    }
    if (total < 10 * minExtent) {
      clamped = true;
      return 10 * minExtent;
    }
    return total;
  };
  const long tw = clamp(TotalWidth(), minWidth, maxWidth);
  const long th = clamp(TotalHeight(), minHeight, maxHeight);
  PaperWidth.Setup(unit, tw, resolutionX);
  PaperHeight.Setup(unit, th, resolutionY);
  return clamped;
}

void TBaseLabelDlgXfer::ChooseFourMargins() {
  const PageAxis x = AcrossAxis(*this);
  const PageAxis y = DownAxis(*this);
  // Labels wider than the paper leave no margin rather than a negative one: the paper of a
  // user-defined size is made from the margins next, and would shrink under the labels.
  const long availRight = std::max(0L, x.paper - (x.size * x.count + x.gap * (x.count - 1)) - x.nearMargin);
  const long availBottom = std::max(0L, y.paper - (y.size * y.count + y.gap * (y.count - 1)) - y.nearMargin);
  // Within 0.1 mm the user's own margin stays, so a rounding difference does not overwrite it.
  if (std::labs(x.farMargin - availRight) > 10) RightMargin.SetIntValue(availRight);
  if (std::labs(y.farMargin - availBottom) > 10) BottomMargin.SetIntValue(availBottom);
}

void TBaseLabelDlgXfer::ChooseTwoMargins() {
  RightMargin.SetIntValue(0);
  BottomMargin.SetIntValue(0);
}

void TBaseLabelDlgXfer::SwapAxes() {
  std::swap(LabelWidth, LabelHeight);
  std::swap(LeftMargin, TopMargin);
  std::swap(RightMargin, BottomMargin);
  std::swap(GapAcross, GapDown);
  std::swap(LabelsAcross, LabelsDown);
  std::swap(CornerRadiusX, CornerRadiusY);
}

void TBaseLabelDlgXfer::ConvertTo(int unit) {
  for (TUnit* u : {&PaperHeight, &PaperWidth, &LabelHeight, &LabelWidth, &LeftMargin, &RightMargin,
                   &TopMargin, &BottomMargin, &GapAcross, &GapDown, &CornerRadiusX,
                   &CornerRadiusY})
    u->ConvertTo(unit);
}

TBaseLabelDlgXfer::FinishError TBaseLabelDlgXfer::Validate() const {
  const long pw = PaperWidth.GetIntValue();
  const long ph = PaperHeight.GetIntValue();
  const long w = LabelWidth.GetIntValue();
  const long h = LabelHeight.GetIntValue();
  if (GapAcross.GetIntValue() > pw || GapDown.GetIntValue() > ph)
    return {MsgGapTooLarge, GapAcrossEditId};
  if (w > pw || h > ph) return {MsgLabelTooLarge, LabelWidthEditId};
  if (w <= 0 || h <= 0) return {MsgLabelEmpty, LabelWidthEditId};
  // Halves compared exactly: a radius of half an odd width still fits.
  if (w < 2 * CornerRadiusX.GetIntValue() || h < 2 * CornerRadiusY.GetIntValue())
    return {MsgRadiusTooLarge, 0};
  if (!IsFourMargins() && (LeftMargin.GetIntValue() > pw || TopMargin.GetIntValue() > ph))
    return {MsgMarginTooLarge, LeftMarginEditId};
  if (Overruns(IsFourMargins() ? FitTolerance : TwoMarginFinishTolerance))
    return {MsgDoesNotFit, 0};
  return {};
}

double TBaseLabelDlgXfer::LabelSizeBound(long paperExtent, int count, long gap, long nearMargin,
                                         long farMargin) {
  const long paper = 10 * paperExtent;
  if (count <= 1) return paper * 0.001;
  // n labels and n - 1 gaps between the margins.
  return ((paper - (count - 1) * gap - nearMargin - farMargin) / count) * 0.001;
}

double TBaseLabelDlgXfer::GapBound(long paperExtent, int count, long size, long nearMargin,
                                   long farMargin) {
  const long paper = 10 * paperExtent;
  if (count <= 1) return 10 * 0.001;
  // n - 1 gaps share what n labels and the margins leave.
  return std::max(10L, (paper - count * size - nearMargin - farMargin) / (count - 1)) * 0.001;
}

bool TBaseLabelDlgXfer::FillStoreLocations(const std::vector<std::string>& names,
                                           const std::vector<uint8_t>& flags,
                                           const std::string& labelLocation) {
  StoreLocations.Clear();
  for (size_t i = 0; i < names.size() && i < flags.size(); ++i) {
    if (!(flags[i] & 1)) continue;
    StoreLocations.AddString(names[i], names[i] == labelLocation);
    StoreLocations.ItemDatas.back() = static_cast<uint32_t>(i);
  }
  if (StoreLocations.Strings.empty()) {
    ChooseNormalPrinting();
    return false;
  }
  if (StoreLocations.SelIndex < 0) StoreLocations.Select(0);
  return true;
}

std::string TBaseLabelDlgXfer::StoreRecallHint(const std::string& format, bool multiLabel,
                                               bool anchoring,
                                               const std::string& multiLabelReason,
                                               const std::string& anchoringReason) {
  std::string reasons;
  if (multiLabel) reasons = multiLabelReason;
  if (anchoring) reasons += (reasons.empty() ? "" : ", ") + anchoringReason;
  return FormatMessageText(format, {reasons, reasons});
}
