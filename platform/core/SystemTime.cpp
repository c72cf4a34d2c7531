/*
 * Reads milliseconds from a replaceable clock, or from the system clock when none is set, and
 * splits them into UTC or local calendar fields through one shared conversion.
 */
#include "platform/core/SystemTime.h"

#include <chrono>
#include <ctime>

namespace kadro::platform {

namespace {
std::function<int64_t()>& Clock() {
  static std::function<int64_t()> clock;
  return clock;
}
}  // namespace

void SetClockForTesting(std::function<int64_t()> clock) { Clock() = std::move(clock); }

int64_t NowMilliseconds() {
  if (Clock()) return Clock()();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

SYSTEMTIME ToSystemTime(int64_t epochMs, bool local) {
  int64_t secs = epochMs / 1000;
  int64_t ms = epochMs % 1000;
  // Division truncates toward zero, so times before 1970 need a borrow: -1 ms becomes second -1
  // plus 999 ms, 23:59:59.999 UTC on 31 December 1969.
  if (ms < 0) {
    ms += 1000;
    --secs;
  }
  std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  if (local)
    localtime_r(&t, &tm);
  else
    gmtime_r(&t, &tm);
  SYSTEMTIME st;
  // tm counts years from 1900 and months from 0.
  st.wYear = static_cast<WORD>(tm.tm_year + 1900);
  st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
  st.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  st.wDay = static_cast<WORD>(tm.tm_mday);
  st.wHour = static_cast<WORD>(tm.tm_hour);
  st.wMinute = static_cast<WORD>(tm.tm_min);
  st.wSecond = static_cast<WORD>(tm.tm_sec);
  st.wMilliseconds = static_cast<WORD>(ms);
  return st;
}

SYSTEMTIME GetSystemTime() { return ToSystemTime(NowMilliseconds(), false); }
SYSTEMTIME GetLocalTime() { return ToSystemTime(NowMilliseconds(), true); }

}  // namespace kadro::platform
