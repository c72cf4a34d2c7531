// The run log ("KADRORUN.LOG") and the driver-communication error log: one line per call,
// appended with the file opened and closed each time so that lines survive a crash.
#pragma once

#include <string>

// Empty: the log is off.
extern std::string RunLogPath;
extern std::string ErrorLogPath;

// printf-style. The run log adds no line break; the caller ends its text with "\r\n".
void WriteRunLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// printf-style. Adds " Error ID: <last system error> " and "\r\n".
void WriteErrorLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Forgets the previous line's time, as at program start (tests).
void ResetLogClock();
