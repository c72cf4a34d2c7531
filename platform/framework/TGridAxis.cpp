#include "platform/framework/TGridAxis.h"

#include <algorithm>
#include <iterator>

TGridAxis::TGridAxis(int pixels, int units) : pixels_(pixels > 0 ? pixels : 1), units_(units > 0 ? units : 1) {}

int TGridAxis::Scale(int du) const {
  // Rounded to the nearest pixel, halves away from zero, like the system's own conversion.
  const long long n = static_cast<long long>(du) * pixels_;
  return static_cast<int>(n >= 0 ? (n + units_ / 2) / units_ : -((-n + units_ / 2) / units_));
}

void TGridAxis::AddLine(int du) { shift_.emplace(du, 0); }

void TGridAxis::Require(int a, int b, int pixels) {
  if (b < a) std::swap(a, b);
  AddLine(a);
  AddLine(b);
  if (pixels > 0) needs_.push_back(TNeed{a, b, pixels});
}

void TGridAxis::Solve() {
  // Nearer far edges first: growth pushes what lies beyond, so a row that grows early carries
  // the rows after it along instead of each of them growing again.
  std::stable_sort(needs_.begin(), needs_.end(), [](const TNeed& x, const TNeed& y) {
    return x.b != y.b ? x.b < y.b : x.a > y.a;
  });
  for (const TNeed& n : needs_) {
    const int lack = n.pixels - (Map(n.b) - Map(n.a));
    if (lack <= 0) continue;
    for (auto it = shift_.find(n.b); it != shift_.end(); ++it) it->second += lack;
  }
}

int TGridAxis::Map(int du) const {
  // The shift of the nearest line at or before the value: a value past the last line moves with it.
  auto it = shift_.upper_bound(du);
  const int shift = it == shift_.begin() ? 0 : std::prev(it)->second;
  return Scale(du) + shift;
}
