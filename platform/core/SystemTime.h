// System time with milliseconds. Tests replace the clock to get fixed times.
#pragma once

#include "platform/core/WinTypes.h"

#include <functional>

namespace kadro::platform {

// UTC time of day and date.
SYSTEMTIME GetSystemTime();
// Local time of day and date.
SYSTEMTIME GetLocalTime();
// Milliseconds since the Unix epoch, UTC.
int64_t NowMilliseconds();

// A replacement clock answering UTC milliseconds since the epoch; an empty function restores
// the real clock. Local time follows the process time zone (TZ).
void SetClockForTesting(std::function<int64_t()> clock);

// The same SYSTEMTIME from milliseconds since the epoch.
SYSTEMTIME ToSystemTime(int64_t epochMs, bool local);

}  // namespace kadro::platform
