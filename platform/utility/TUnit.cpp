/*
 * Converts lengths between units by way of logical units of 0.01 mm. A TUnit stores the number in
 * its own unit, and LogicalPerUnit gives the factor for both directions. Only dots depend on the
 * resolution, so changing it matters to them alone.
 */
#include "platform/utility/TUnit.h"

#include <cmath>
#include <cstdio>

namespace {

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
long RoundHalfAway(double v) { return static_cast<long>(v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5)); }

// An unknown unit code is treated as centimetres, the first kind, rather than dividing by 0.
int KnownUnit(int unit) { return unit >= TUnit::Cm && unit <= TUnit::Mm ? unit : TUnit::Cm; }

}  // namespace

TUnit::TUnit(int unit, double value, int resolution) : unit_(KnownUnit(unit)), value_(value), resolution_(resolution) {}

double TUnit::LogicalPerUnit(int unit, int resolution) {
  switch (KnownUnit(unit)) {
    case In:
      return LogicalPerInch;
    case Dot:
      // At 300 dpi a dot is 2540 / 300, about 8.47 logical units; the default resolution keeps the
      // divisor above zero.
      return LogicalPerInch / (resolution > 0 ? resolution : DefaultResolution);
    case Mm:
      return 100.0;
    default:
      return 1000.0;
  }
}

double TUnit::LogicalValue() const { return value_ * LogicalPerUnit(unit_, resolution_); }

void TUnit::Setup(int unit, long logical, int resolution) {
  unit_ = KnownUnit(unit);
  // The resolution is settled before the division, since a value in dots is counted with it.
  if (resolution > 0) resolution_ = resolution;
  value_ = static_cast<double>(logical) / LogicalPerUnit(unit_, resolution_);
}

long TUnit::GetIntValue() const { return RoundHalfAway(LogicalValue()); }

void TUnit::SetIntValue(long logical) { value_ = static_cast<double>(logical) / LogicalPerUnit(unit_, resolution_); }

void TUnit::ConvertTo(int unit) {
  // The length is taken while the old unit still applies: 1 in is 2540 logical units, which
  // becomes 2.54 cm.
  const double logical = LogicalValue();
  unit_ = KnownUnit(unit);
  value_ = logical / LogicalPerUnit(unit_, resolution_);
}

void TUnit::ChangeRes(int resolution) {
  if (resolution <= 0) return;
  // Also measured before the change: 300 dots at 300 dpi become 600 dots at 600 dpi, still one
  // inch. SetRes would leave 300 dots, now half an inch.
  const double logical = LogicalValue();
  resolution_ = resolution;
  value_ = logical / LogicalPerUnit(unit_, resolution_);
}

void TUnit::SetRes(int resolution) {
  if (resolution > 0) resolution_ = resolution;
}

std::string TUnit::Format(int unit, double value) {
  // Two decimals serve centimetres and also any unknown unit code, matching the "cm" that UnitName
  // gives for them.
  const char* format = "%.2f";
  switch (unit) {
    case In:
      format = "%.3f";
      break;
    case Dot:
      format = "%.0f";
      break;
    case Mm:
      format = "%.1f";
      break;
    default:
      break;
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string TUnit::Format() const { return Format(unit_, value_); }

const char* TUnit::UnitName(int unit) {
  switch (unit) {
    case In:
      return "in";
    case Dot:
      return "dot";
    case Mm:
      return "mm";
    default:
      return "cm";
  }
}
