// The program's grid and guide-line preferences as a test found them, put back when it ends:
// tests change them (labels read them at each snap), and the preferences are the program's own.
#pragma once

#include "services/TDeskTop.h"

namespace kadro::test {

class KeptSnapPreferences {
 public:
  KeptSnapPreferences()
      : snapToGrid_(DeskTop.SnapToGrid),
        guidelinesVisible_(DeskTop.GuidelinesVisible),
        snapToGuidelines_(DeskTop.SnapToGuidelines),
        gridXOffset_(DeskTop.GridXOffset),
        gridYOffset_(DeskTop.GridYOffset),
        gridXSize_(DeskTop.GridXSize),
        gridYSize_(DeskTop.GridYSize) {}
  ~KeptSnapPreferences() {
    DeskTop.SnapToGrid = snapToGrid_;
    DeskTop.GuidelinesVisible = guidelinesVisible_;
    DeskTop.SnapToGuidelines = snapToGuidelines_;
    DeskTop.GridXOffset = gridXOffset_;
    DeskTop.GridYOffset = gridYOffset_;
    DeskTop.GridXSize = gridXSize_;
    DeskTop.GridYSize = gridYSize_;
  }
  KeptSnapPreferences(const KeptSnapPreferences&) = delete;
  KeptSnapPreferences& operator=(const KeptSnapPreferences&) = delete;

 private:
  bool snapToGrid_, guidelinesVisible_, snapToGuidelines_;
  TUnit gridXOffset_, gridYOffset_, gridXSize_, gridYSize_;
};

}  // namespace kadro::test
