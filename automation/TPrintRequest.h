// The print request text of a document's Print and SessionPrint: what a client writes to say how
// a label is to be printed, and what it becomes for the print run.
//
// Print:        quantity[,skip[,copies[,sets[,options]]]]
// SessionPrint: quantity[,skip]
// The quantity is "UNLIMITED" (-1), "VARIABLE" (-2) or a number. Options are words separated
// by commas: SIMULATE, DISABLERFID, STOPUPDATES, RECALLPRINTING, NORMALPRINTING, PUREPRINT and,
// after RECALLPRINTING, STORELOCATION=<rest of the text>.
#pragma once

#include "printrun/PrintCounts.h"

#include <string>

struct TPrintRequest {
  int Quantity = 0;
  int Skip = 0;
  int Copies = 1;
  int Sets = 1;
  bool Simulate = false;
  bool StopUpdates = false;
  bool DisableRFID = false;
  bool PurePrint = false;
  bool RecallPrinting = false;
  bool NormalPrinting = false;
  std::string StoreLocation;
  // The quantity field holds neither keyword nor any digit (" unlimited", "abc", ""): a client's
  // slip that would otherwise print nothing and answer success.
  bool QuantityUnreadable = false;
  // The quantity was UNLIMITED or VARIABLE; a number written below 1 (-1 among them) is a number.
  bool QuantityIsWord = false;
  // A number did not fit in 32 bits (it reads as the nearest end).
  bool TooLarge = false;

  // The counts, for the bounds every print road shares.
  TPrintCounts Counts() const { return TPrintCounts{Quantity, QuantityIsWord, Skip, Copies, Sets, TooLarge}; }
  // Print mode of the run: 7 simulates, 1 prints.
  int PrintMode() const { return Simulate ? 7 : 1; }
  // The key=value lines handed to the print run, each ended by CR LF.
  std::string JobLines() const;

  static TPrintRequest ParsePrint(const std::string& text);
  static TPrintRequest ParseSession(const std::string& text);
};
