/*
 * Formats one line per call and appends it to the run log or the error log, each switched on by a
 * non-empty path. Both go through ElapsedAndRemember, so the time shown in one log counts from the
 * last line written to either.
 */
#include "services/RunLog.h"

#include "platform/core/Process.h"
#include "platform/core/SystemTime.h"

#include "platform/core/FileAccess.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

std::string RunLogPath;
std::string ErrorLogPath;

namespace {

struct LogTime {
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};
LogTime previousLine;  // shared by both logs

// Milliseconds since the previous line of either log. The hour takes no part, so the value
// turns negative across an hour boundary, as the log format has always shown it.
long ElapsedAndRemember(const SYSTEMTIME& now) {
  // From 10:59:58.500 to 11:00:01.250 this gives -250 - 57000 - 3540000 = -3597250, which is the
  // true 2750 less one hour.
  const long elapsed = (now.wMilliseconds - previousLine.millisecond) +
                       (now.wSecond - previousLine.second) * 1000L +
                       (now.wMinute - previousLine.minute) * 60000L;
  previousLine = {now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
  return elapsed;
}

void AppendToFile(const std::string& path, const char* a, const char* b, const char* c, const char* d) {
  kadro::platform::TFile file(path, kadro::platform::TFile::Mode::Append);
  if (!file.IsOpen()) return;  // a line that cannot be written is dropped
  for (const char* part : {a, b, c, d}) {
    // The run log passes two parts and null for the others.
    if (!part) continue;
    const size_t n = std::strlen(part);
    if (n && !file.Write(part, n)) break;
  }
}

}  // namespace

// From the zero time the next line shows the time since the full hour: 123004 at 10:02:03.004.
void ResetLogClock() { previousLine = {}; }

void WriteRunLog(const char* format, ...) {
  // A log that is off returns before the shared clock is touched, so skipped lines do not shorten
  // the next elapsed time.
  if (RunLogPath.empty()) return;
  char text[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  const SYSTEMTIME now = kadro::platform::GetSystemTime();
  const long elapsed = ElapsedAndRemember(now);
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "%d:%02d:%02d:%04d:*%06ld* ", now.wHour, now.wMinute, now.wSecond,
                now.wMilliseconds, elapsed);
  AppendToFile(RunLogPath, prefix, text, nullptr, nullptr);
}

void WriteErrorLog(const char* format, ...) {
  if (ErrorLogPath.empty()) return;
  char text[1024];
  va_list ap;
  va_start(ap, format);
  // Text beyond 1023 characters is cut off; the error number and line break are separate parts and
  // stay.
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  const SYSTEMTIME now = kadro::platform::GetSystemTime();
  char errorPart[48];
  // Read before the log file is opened, so that opening it cannot replace the number being
  // reported.
  std::snprintf(errorPart, sizeof errorPart, " Error ID: %i ", static_cast<int>(kadro::platform::GetLastError()));
  const long elapsed = ElapsedAndRemember(now);
  char head[96];
  std::snprintf(head, sizeof head, "PID: %d  %d:%02d:%02d:%04d:*%06ld*",
                static_cast<int>(kadro::platform::GetCurrentProcessId()), now.wHour, now.wMinute, now.wSecond,
                now.wMilliseconds, elapsed);
  AppendToFile(ErrorLogPath, head, text, errorPart, "\r\n");
}
