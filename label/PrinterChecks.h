// The checks of a label against its printer before it prints: which variables the printer
// computes itself (printer-side variables) and whether the label uses layout features a printing
// path cannot do. Problems travel as message ids with pending error details.
#pragma once

class TLabel;
class TObject;
class TSVisor;
class TVar;

// Over all objects of the visor's label: resets their printer-side state, counts the variables'
// uses and, unless only counting, checks each object that asks for or carries the printer-side
// mark. False when the printer cannot take a counter the label needs. Without `tell` nobody is
// told that a counter goes back to the program (a simulation, an export into the printer).
bool CheckLabelForPrinter(TSVisor& visor, bool countOnly, bool stopOn0x20, bool tell = true);
// Whether the printer can compute this variable for this object; with `explain` the reason is
// left as the pending error detail.
bool CheckObjectForPrinter(TSVisor& visor, TObject& object, TVar& variable, bool explain, bool newlyMarked,
                           int extraUses);
