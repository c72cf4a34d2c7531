/*
 * Sorts pointers to the variables by name length in bytes, replacing whatever the output vector
 * held; the list itself keeps its order.
 */
#include "variables/TLabelCore.h"

#include "variables/TVar.h"
#include "variables/TVars.h"

#include <algorithm>

void TLabelCore::FillByNameLength(const TVars& list, std::vector<TVar*>& out) {
  const auto length = [](const TVar* v) { return v->LongName.empty() ? std::string(v->Name).size() : v->LongName.size(); };
  out.assign(list.begin(), list.end());
  std::stable_sort(out.begin(), out.end(), [&](const TVar* a, const TVar* b) { return length(a) > length(b); });
}
