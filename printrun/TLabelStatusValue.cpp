/*
 * Sets up a sheet's states as Count entries of 1 and a trailing 0, taking a negative count as
 * zero.
 */
#include "printrun/TLabelStatusValue.h"

#include "platform/framework/TXOwl.h"
#include "services/MessageIds.h"

#include <algorithm>
#include <new>

TLabelStatusValue::TLabelStatusValue(int count) : Count(std::max(0, count)) {
  try {
    States.assign(static_cast<size_t>(Count) + 1, 0);
  } catch (const std::bad_alloc&) {
    throw TXOwl(Msg::NoMemoryForValues);
  }
  std::fill_n(States.begin(), Count, 1);
}
