// The label printer's DEVMODE published in a named shared-memory block, for an automation client
// that edits the printer settings with tools of its own and hands them back: Open publishes the
// DEVMODE under "DEVMODE_<uuid>", Update takes the client's changes back (never the paper), Close
// releases the block. The block is this user's only (see SharedMemory).
#pragma once

#include <string>

class TKadroPrinter;

class TSharedDevMode {
 public:
  TSharedDevMode() = default;
  // A block still published when its owner goes is released: a shared-memory object would
  // otherwise outlive the program.
  ~TSharedDevMode() { Close(); }
  TSharedDevMode(const TSharedDevMode&) = delete;
  TSharedDevMode& operator=(const TSharedDevMode&) = delete;
  // dmSize + dmDriverExtra of the printer's DEVMODE; message 1371 and 0 without one.
  static long GetDevModeSize(const TKadroPrinter& printer);
  // The block's name, or "" (message 1371 without a DEVMODE, 1372 when no block can be made).
  std::string Open(const TKadroPrinter& printer);
  // Applies the block's DEVMODE to the printer with the printer's own paper. orientationChanged
  // tells the caller to re-fit the view; the caller then binds the label to its printer again.
  // Messages 1373 (nothing published), 1371, 1372; TXOwl from the merge goes to the caller.
  bool Update(TKadroPrinter& printer, bool* orientationChanged, bool forceVersion = false);
  // Releases the block; false when there is none of the name.
  bool Close();

  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};
