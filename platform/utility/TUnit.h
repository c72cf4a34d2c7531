// A length as the user sees it: a value in one of the measurement units together with the
// printer resolution that gives a dot its size. Its integer view is the length in the label's
// logical units (0.01 mm), which is what the label model keeps.
#pragma once

#include <string>

class TUnit {
 public:
  // Unit kinds, as stored in label files and preferences.
  enum Kind : int { Cm = 0, In = 1, Dot = 2, Mm = 3 };

  // Resolution taken for dots when a value never got one.
  static constexpr int DefaultResolution = 300;
  // Logical units (0.01 mm) per inch.
  static constexpr double LogicalPerInch = 2540.0;

  TUnit() = default;
  // A value given in the unit itself (not in logical units).
  TUnit(int unit, double value, int resolution);

  // Sets the length from logical units, shown in unit. resolution <= 0 means none is given:
  // the value keeps the resolution it has.
  void Setup(int unit, long logical, int resolution);
  // The length in logical units, rounded half away from zero.
  long GetIntValue() const;
  // Sets the length in logical units, keeping unit and resolution.
  void SetIntValue(long logical);

  // Shows the same length in another unit.
  void ConvertTo(int unit);
  // Takes another resolution and keeps the length (a value in dots is recounted).
  void ChangeRes(int resolution);
  // Takes another resolution and keeps the number shown (a value in dots changes its length).
  void SetRes(int resolution);

  int GetUnit() const { return unit_; }
  // The number in the value's own unit.
  double GetValue() const { return value_; }
  void SetValue(double value) { value_ = value; }
  int GetRes() const { return resolution_; }
  // The resolution dots are counted in: the value's own, or the default when it has none.
  int EffectiveRes() const { return resolution_ > 0 ? resolution_ : DefaultResolution; }

  // Logical units in one unit of the given kind at a resolution (dots: 2540 / dpi).
  static double LogicalPerUnit(int unit, int resolution);
  // The value as text with the precision of its unit: cm "%.2f", in "%.3f", dot "%.0f", mm "%.1f".
  std::string Format() const;
  static std::string Format(int unit, double value);
  // Short unit name for labels next to edits: "cm", "in", "dot", "mm".
  static const char* UnitName(int unit);

  friend bool operator==(const TUnit& a, const TUnit& b) {
    return a.unit_ == b.unit_ && a.value_ == b.value_ && a.resolution_ == b.resolution_;
  }

 private:
  double LogicalValue() const;

  int unit_ = Cm;
  double value_ = 0.0;
  int resolution_ = 0;
};
