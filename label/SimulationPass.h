// The passes of the design view's print simulation, kept in the label painter's SimulationPass while
// the view draws a simulated sheet.
#pragma once

enum SimulationPassKind : int {
  SimulationIdle = 0,
  SimulationSheet = 1,    // the sheet with its page, grid and background
  SimulationLabel = 2,    // the labels of the sheet, one by one
  SimulationStopped = 3,  // a label could not be drawn: the simulation stops
};
