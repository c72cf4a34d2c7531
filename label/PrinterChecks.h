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
// mark. False when the printer cannot take a counter the label needs.
bool CheckLabelForPrinter(TSVisor& visor, bool countOnly, bool stopOn0x20);
// The checks a print run makes before its first label (job files, automation, the print switch
// and the window alike): the label's objects against its printer, stopping at an object whose
// printer asks for that, then the fixed contents of its objects. Answers 0 when the run may go
// on, else the message id it stops with: for the printer check the first pending error detail it
// left (the details are then cleared), for contents that cannot print the object's refusal with
// its explanation left as the pending details.
int CheckLabelBeforeRun(TLabel& label);
// Whether every object whose contents are fixed can print them: a barcode whose stored text its
// engine cannot encode (a wrong check digit, an odd length, a character its symbology lacks)
// would print nothing. Answers 0, or the message id of the first such object, with its
// explanation left as the pending error details.
int CheckLabelContentsForPrint(TLabel& label);
// Whether the printer can compute this variable for this object; with `explain` the reason is
// left as the pending error detail.
bool CheckObjectForPrinter(TSVisor& visor, TObject& object, TVar& variable, bool explain, bool newlyMarked,
                           int extraUses);
