// Where the start-up reports its progress while it works (the printer check among others). The
// program's splash window shows it; a start without a user passes no reporter.
#pragma once

#include <string>

class TStartupProgress {
 public:
  virtual ~TStartupProgress() = default;
  // Shows first followed by second as the current step.
  virtual bool ShowStatus(const std::string& first, const std::string& second) = 0;
};
