// A print run attached to a label; the label model reads only the run's mode.
#pragma once

class TProduction {
 public:
  // 2 and 3 are the modes that only simulate or preview a run.
  int GetRunMode() const { return RunMode; }
  int RunMode = 0;
};
