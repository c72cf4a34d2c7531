// The label drawn on a device context: the page and its labels, the grid, the background
// picture, the objects in z-order, the selection handles, band limits and guide lines. One
// routine serves the design view, the printer, previews and the drag repaint; the current scale
// decides what it draws. The label holds one painter and keeps what is drawn; the painter keeps
// the switches that change how it is drawn.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/WinTypes.h"
#include "platform/gdi/TDib.h"
#include "platform/utility/DeviceScale.h"

class TDC;
class TLabel;
class TObject;

class TLabelPainter {
 public:
  explicit TLabelPainter(TLabel& label) : label_(label) {}
  TLabelPainter(const TLabelPainter&) = delete;
  TLabelPainter& operator=(const TLabelPainter&) = delete;

  // Draws the label, or the part inside `clip` (device units from the label's logical origin),
  // on any device context. What is drawn follows the current scale: on the printer scale only
  // the objects; on the screen and preview scales also the design aids, unless PlainRendering.
  void Paint(TDC& dc, const RECT& clip);
  // The page with its shadow, the label shapes, the RFID mark, the printable area and the
  // padlock of a locked label.
  void DrawPageBackground(TDC& dc, const RECT& logicalClip);
  // The background picture over the label's area, under the objects: on the screen unless a
  // print run that leaves it out is attached, on the printer when it is to be printed.
  void PaintBackgroundPicture(TDC& dc, const RECT& logicalClip);
  void DrawGridPoints(TDC& dc, const RECT& logicalClip);
  // The page view's lines of the label, its gaps and its corner radius, with their drag markers.
  void DrawLayoutGuides(TDC& dc);
  void PaintObjects(TDC& dc, const RECT& logicalClip);
  void PaintEditedText(TDC& dc, const RECT& logicalClip);
  void PaintInverseBoxes(TDC& dc, const RECT& logicalClip);
  void PaintSelectionHandles(TDC& dc, const RECT& logicalClip);
  void PaintDraggedObjects(TDC& dc, const RECT& logicalClip);

  // --- switches of the next paints ----------------------------------------------------------------
  // The design view's print-simulation pass (a SimulationPassKind: none, the sheet, one label
  // at a time, stopped) and the labels its sheet pass shows.
  int SimulationPass = 0;
  int SimulationCount = 0;
  // No design aids at all: the clipboard's and the previews' renderings.
  bool PlainRendering = false;
  // The file the RFID tag type's picture was last read from (empty for none).
  const std::string& RfidPictureFileShown() const { return RfidPictureFile; }

 private:
  bool StatusShown(const TObject* o) const;
  bool OverlapsClip(const TObject* o, const RECT& logicalClip) const;
  void PaintOneObject(TDC& dc, TObject* o, const RECT& logicalClip);
  // Paints the objects in their order; on a device that keeps stamps, each run of objects that
  // no value changes is drawn once a job and placed again on every label.
  void PaintObjectsStamped(TDC& dc, const std::vector<TObject*>& shown, const RECT& logicalClip);
  void DrawLabelShapes(TDC& dc);
  void DrawRfidMark(TDC& dc);
  void DrawBandLimits(TDC& dc);
  void DrawGuideLines(TDC& dc);

  TLabel& label_;
  // This paint draws the objects' outlines: the label's printer follows contours.
  bool Outline = false;
  // The picture of the RFID tag's type shown on the label, and the file it was read from.
  std::optional<TDib> RfidPicture;
  std::string RfidPictureFile;
};
