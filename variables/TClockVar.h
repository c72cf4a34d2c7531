// The clock variable: kind 2 reads and writes the current date or time itself; kind 3 is a clock
// the label printer keeps, which prints its own date or time in the form of the output picture.
#pragma once

#include "variables/TVar.h"

class TClockVar : public TVar {
 public:
  explicit TClockVar(TLabelCore* label);
  TClockVar(TLabelCore* label, int id);
  TClockVar(const TClockVar& other);
  std::unique_ptr<TVar> Clone() const override;

  void ComputeValue(TKadroContents& out, int display, bool sample) override;
  int PrepareForPrint(int mode) override;
  int GetPrintText(TKadroContents& out, TObject* object) override;
  int SetDefinition(const TVarDefinitionXfer& record) override;

  // Reads the clock: the time through the input picture for the time format (7), else the date.
  int StampCurrentTime();

  SYSTEMTIME ClockDate{};
  SYSTEMTIME ClockTime{};

 private:
  // Whether the printer shows prefix and suffix around its own clock.
  bool FramesPrinterClock() const;
};
