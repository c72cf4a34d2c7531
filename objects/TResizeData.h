// Resize rules of a label object: per axis the layout data in the object's own units and the
// sizes derived from it in label units (minimum, maximum, the allowed steps and the chosen one).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/utility/DeviceScale.h"

class TLabelCore;

// Sizes of one axis in label units.
class TWAxisData {
 public:
  TWAxisData(bool horizontal, TLabelCore* label);
  TWAxisData(const TWAxisData&) = default;
  TWAxisData& operator=(const TWAxisData&) = default;

  // Derives minimum, maximum and steps from the layout data; leaves the current value alone.
  void Recalc(const TAxisData& layout, int unitKind);
  // Copies minimum, maximum, current and the steps; keeps its own label and direction.
  void Assign(const TWAxisData& other);

  int32_t StepCount() const { return static_cast<int32_t>(Steps.size()); }
  bool HasSteps() const { return !Steps.empty(); }
  // The size chosen now: the current step's size with steps, else the current value.
  int32_t CurrentSize() const;
  // A size clamped to the minimum and, when set, the maximum.
  int32_t Clamp(int32_t size) const;
  // The index of the step nearest to a size (ties go to the larger step).
  int32_t NearestStep(int32_t size) const;

  int32_t Minimum = 10;
  int32_t Maximum = 0;  // 0: no maximum
  std::vector<int32_t> Steps;
  int32_t Current = 0;  // step index with steps, else the size itself
  TLabelCore* Label;
  bool Horizontal;

 private:
  // What the last derivation started from and gave. A barcode derives its axes again for every
  // label it prints, from the same layout nearly always, and the derivation's arithmetic in long
  // double was a tenth of a label's time on the job's thread.
  struct Derived {
    bool Valid = false;
    long double Factor = 0;
    int32_t Step = 0, Extent = 0, Offset1 = 0, Offset2 = 0;
    int Count = 0;
    std::vector<int32_t> Multipliers;
    int32_t Minimum = 0, Maximum = 0;
    std::vector<int32_t> Steps;
  };
  Derived last_;
};

class TResizeData {
 public:
  explicit TResizeData(TLabelCore* label);
  TResizeData(const TResizeData&) = default;
  TResizeData& operator=(const TResizeData&) = default;

  // Copies flags, unit kind, label, both layouts (keeping each target's direction) and sizes.
  void Assign(const TResizeData& other);
  // Exchanges the two axes' data; each record keeps its own direction and label, so the former
  // y data is then converted with the horizontal resolution. Twice restores the former state.
  void SwapAxes();
  // The chosen sizes of both axes (width, height).
  SIZE GetStepSize() const;
  TLabelCore* GetLabel() const { return Label; }
  // Both size records derived again from their layouts.
  void Recalc();

  int32_t UnitKind = 6;  // 2 printer dots, 5 thousandths of an inch, else label units
  TAxisData HLayout;
  TAxisData VLayout;
  bool KeepProportionsAlways = false;
  bool KeepProportionsAtCorners = true;
  bool AxesFollowRotation = true;
  TWAxisData HSizes;
  TWAxisData VSizes;
  TLabelCore* Label;
};
