// A variable's step record: how far one count moves a plain, date or time value.
#pragma once

#include <cstdint>

struct TVarIncrement {
  int32_t StepKind = 0;  // 0 plain, 1 date, 2 time steps
  int32_t StepInt = 1;
  int32_t StepDay = 1;
  int32_t StepMon = 0;
  int32_t StepYear = 0;
  uint8_t StepHour = 1;
  uint8_t StepMin = 0;
  uint8_t StepSec = 0;
  int32_t IncrementType = 0;  // 0 none, 1 up, 2 down, 3 up for the printed text only

  friend bool operator==(const TVarIncrement&, const TVarIncrement&) = default;
};
