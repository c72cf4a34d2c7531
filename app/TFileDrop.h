// One file of a list to open: dropped on the main window or named on the command line.
#pragma once

#include "platform/core/WinTypes.h"

#include <string>

class TModule;

struct TFileDrop {
  std::string FileName;
  POINT Point{};
  bool InClientArea = false;
  TModule* Module = nullptr;
};
