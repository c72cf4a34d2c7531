// The printer of a label. This holds what the label model reads of its printer's DEVMODE (device
// name, paper code and size, orientation) and the paper-extent queries of the driver; binding
// to the installed printers and the driver's own data come with the printer subsystem.
#pragma once

#include <cstdint>
#include <string>

class TKadroPrinter {
 public:
  TKadroPrinter() = default;

  const std::string& GetDeviceName() const { return DeviceName; }
  bool HasDeviceName() const { return !DeviceName.empty(); }
  // Whether the printer runs the maker's label-printer driver.
  bool IsLabelDriver() const { return LabelDriver; }
  void ClearErrorCode() { ErrorCode = 0; }
  void SetUnattended(bool flag) { Unattended = flag; }

  // DeviceCapabilities with DC_MINEXTENT or DC_MAXEXTENT: the answer (negative on failure); the
  // extent in tenths of a millimetre in x and y, which stay -987 when the driver packs the extent
  // into the answer instead.
  long QueryExtent(bool maximum, long& x, long& y) const;
  // The printer maker's driver library's extent; false when it gives none.
  bool QueryMakerExtent(bool maximum, long& x, long& y) const;

  // Hands a changed paper width and length (tenths of a millimetre) to the DEVMODE.
  void SetPaperSize(long width, long length);

  std::string DeviceName;
  bool LabelDriver = false;
  int ErrorCode = 0;
  bool Unattended = false;
  // What the label reads of the DEVMODE.
  int PaperCode = 0;       // 256: a user-defined size
  long PaperWidth = 0;     // tenths of a millimetre
  long PaperLength = 0;    // tenths of a millimetre
  short Orientation = 1;   // 1 portrait, 2 landscape
  int ResX = 0, ResY = 0;  // dots per inch
  // Driver answers for the extents (tenths of a millimetre); negative answers mean failure.
  long MinExtentAnswer = -1, MaxExtentAnswer = -1;
  long MinExtentX = -987, MinExtentY = -987, MaxExtentX = -987, MaxExtentY = -987;
};
