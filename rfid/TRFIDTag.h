// The RFID tag of a label: the label objects that feed it, checked against the printer's RFID
// capability.
#pragma once

#include <cstdint>

class TLabel;
class TKadroPrinter;
class TIO;

class TRFIDTag {
 public:
  explicit TRFIDTag(TLabel* owner) : Owner(owner) {}

  // Checks the objects bound to the tag against the printer's RFID capability; without a
  // printer that can write tags, objects of the RFID data role go back to printing normally.
  // Sets the label's RFID-enabled flag; answers whether objects were changed.
  bool UpdateObjectsForPrinter(TKadroPrinter* printer);
  // Whether everything the tag holds can be exported to the printer (0), else a message id.
  uint32_t CheckExportSupport(int exportVariant) const;

  // The tag's own record of the label file. The tag keeps its type (-1: none) until the RFID
  // data blocks come with their own records. Failures raise the stream's exception.
  void Save(TIO& io);
  void Load(TIO& io);
  int GetTagType() const { return TagType; }

  TLabel* Owner;
  int TagType = -1;
  bool RfidEnabled = false;
  bool PrinterSupportsRfid = false;
};
