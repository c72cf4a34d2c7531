/*
 * Converts an object's layout data per axis into minimum, maximum and step sizes in label units,
 * and settles which of those sizes applies. A resize record holds a layout and a size record for
 * each axis, and its Recalc derives one from the other with that axis' own resolution. Assign and
 * SwapAxes merely move data, so a changed layout or unit kind reaches the sizes at the next
 * Recalc.
 */
#include "objects/TResizeData.h"

#include <cmath>
#include <utility>
#include "variables/TLabelCore.h"

namespace {

int32_t RoundSize(long double x) { return static_cast<int32_t>(std::trunc(x + 0.5L)); }

}  // namespace

TWAxisData::TWAxisData(bool horizontal, TLabelCore* label) : Label(label), Horizontal(horizontal) {}

void TWAxisData::Recalc(const TAxisData& layout, int unitKind) {
  long double f = 1;
  if (unitKind == 2) {
    // There are 2540 label units to the inch: at 300 dpi a step of 24 dots is 24 * 8.4667 = 203.2,
    // rounded to 203.
    int dpi = Label ? (Horizontal ? Label->GetResX() : Label->GetResY()) : 0;
    // A label without a printer resolution yet has no dot size; label units stand in.
    f = dpi > 0 ? 2540.0L / dpi : 1;
  } else if (unitKind == 5) {
    f = 2.54L;
  }
  // The factor is part of the key because a new printer resolution changes the sizes while the
  // layout stays the same.
  if (!(last_.Valid && last_.Factor == f && last_.Step == layout.step && last_.Extent == layout.extent &&
        last_.Offset1 == layout.offset1 && last_.Offset2 == layout.offset2 && last_.Count == layout.count &&
        last_.Multipliers == layout.multipliers)) {
    const long double offsets = static_cast<long double>(layout.offset1) + layout.offset2;
    last_.Minimum = layout.step > 0 ? RoundSize((layout.step + offsets) * f) : 0;
    // Without an extent the maximum is 0, which Clamp takes as no maximum.
    last_.Maximum = layout.extent > 0 ? RoundSize((layout.extent + offsets) * f) : 0;
    const int count = layout.count > 0 ? layout.count : 0;
    last_.Steps.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      // A missing multiplier counts as 0 and leaves the offsets alone. Step 10, offsets 2 and 3
      // and multiplier 4 give 5 + 40 = 45 before conversion.
      const long double m = i < static_cast<int>(layout.multipliers.size()) ? layout.multipliers[i] : 0;
      last_.Steps[static_cast<size_t>(i)] = RoundSize((offsets + m * layout.step) * f);
    }
    last_.Valid = true;
    last_.Factor = f;
    last_.Step = layout.step, last_.Extent = layout.extent, last_.Offset1 = layout.offset1, last_.Offset2 = layout.offset2;
    last_.Count = layout.count;
    last_.Multipliers = layout.multipliers;
  }
  // The sizes may have been changed since (Assign, a swap of the axes): they are set every time.
  Minimum = last_.Minimum;
  Maximum = last_.Maximum;
  Steps = last_.Steps;
}

// The cached derivation is not copied: it is keyed by the inputs this record was last derived
// from.
void TWAxisData::Assign(const TWAxisData& other) {
  Minimum = other.Minimum;
  Maximum = other.Maximum;
  Current = other.Current;
  Steps = other.Steps;
}

int32_t TWAxisData::CurrentSize() const {
  if (Steps.empty()) return Current;
  int32_t i = Current;
  if (i < 0) i = 0;
  if (i >= StepCount()) i = StepCount() - 1;
  return Steps[static_cast<size_t>(i)];
}

int32_t TWAxisData::Clamp(int32_t size) const {
  if (size < Minimum) size = Minimum;
  if (Maximum != 0 && size > Maximum) size = Maximum;
  return size;
}

// Expects ascending steps. With steps 100 and 200, size 149 gives index 0 and 150 gives 1; without
// steps the result is -1.
int32_t TWAxisData::NearestStep(int32_t size) const {
  const int32_t n = StepCount();
  int32_t i = 0;
  while (i < n && Steps[static_cast<size_t>(i)] <= size) ++i;
  if (i == n) return n - 1;
  if (i > 0 && size - Steps[static_cast<size_t>(i - 1)] < Steps[static_cast<size_t>(i)] - size)
    return i - 1;
  return i;
}

TResizeData::TResizeData(TLabelCore* label)
    : HLayout(true), VLayout(false), HSizes(true, label), VSizes(false, label), Label(label) {}

void TResizeData::Assign(const TResizeData& other) {
  KeepProportionsAlways = other.KeepProportionsAlways;
  KeepProportionsAtCorners = other.KeepProportionsAtCorners;
  AxesFollowRotation = other.AxesFollowRotation;
  UnitKind = other.UnitKind;
  Label = other.Label;
  HLayout = other.HLayout;
  VLayout = other.VLayout;
  HSizes.Assign(other.HSizes);
  VSizes.Assign(other.VSizes);
}

void TResizeData::SwapAxes() {
  TAxisData layout(true);
  layout = HLayout;
  HLayout = VLayout;
  VLayout = layout;
  // Assign carries the sizes over without the label, direction and cache that operator= would copy
  // too.
  TWAxisData sizes(true, Label);
  sizes.Assign(HSizes);
  HSizes.Assign(VSizes);
  VSizes.Assign(sizes);
}

SIZE TResizeData::GetStepSize() const { return SIZE{HSizes.CurrentSize(), VSizes.CurrentSize()}; }

void TResizeData::Recalc() {
  HSizes.Recalc(HLayout, UnitKind);
  VSizes.Recalc(VLayout, UnitKind);
}
