// One axis of a dialog template laid out at the sizes the display's controls need.
//
// A template places its controls on rows and columns in dialog units. Scaled by the dialog font,
// a caption or a field may need more room than its cell gives it. Every edge a control has in
// the template becomes a line of the axis; a control that needs more pixels between its two
// lines pushes every line from its far edge on by what it lacks. The order of the lines never
// changes, so controls apart in the template stay apart, a control inside another (a group
// box's) stays inside, and controls that shared a row or column still share it.
#pragma once

#include <map>
#include <vector>

class TGridAxis {
 public:
  // Pixels per dialog unit: `pixels` for every `units` (a font's base unit over 4 or 8).
  TGridAxis(int pixels, int units);

  // Makes a template edge a line of the axis.
  void AddLine(int du);
  // A control from line a to line b needs at least `pixels` between them (both lines added).
  void Require(int a, int b, int pixels);
  // Moves the lines until every requirement holds.
  void Solve();
  // Where a line (or any value between lines, scaled from the line before it) lies in pixels.
  int Map(int du) const;
  // The plain scale of a dialog unit, without growth.
  int Scale(int du) const;

 private:
  struct TNeed {
    int a, b, pixels;
  };
  int pixels_, units_;
  std::map<int, int> shift_;  // line -> pixels added before it
  std::vector<TNeed> needs_;
};
