// The RFID work of a print run: encoding the EPC fields of the group being planned, checking
// that the tag's data fit, and the driver records that carry the data (6126) and the layout of
// a field encoded from one text (6140). The print-out and the production call these.
//
// The print records speak of blocks and items; they are the tag's own fields:
//
//   record's word                        tag field
//   block                                a data field (TRFIDTagData)
//   item                                 one of its blocks (TRFIDBlockData)
//   block from one text                  IsEPC
//   block's text, number, value          EPCBlock.Data, EPCBlock.nType, EPCBlock.nNum
//   block's sub-type mask                FieldTypeID
//   block's reserved length              nBlockStart
//   block's two layout words             nBlockLockStart, nBlockLockNumber
//   whole-tag flag                       bHasUnifiedBlocks
//   item's data format, text, value      nType, Data, nNum
//   item's variable                      Var
//   item's two layout words              nFieldNameID, nFieldLength
//   tag's first and second setting word  AntennaOffset, NumberOfRetries
//   tag's flag word                      RfidFlags
//   sub-type flags 0x800, 0x2000         the field type's OptionsFlags (identifier, user memory)
#pragma once

#include <memory>
#include <string>

class TLabelCore;
class TRFIDTagData;
class TRFIDBlockData;
class TIRFIDDialogProxy;
class PrinterEscapeChannel;

// Encodes every EPC field of the label's tag through the RFID server: the field's EPCBlock gets
// the EPC, its blocks the lengths of their parts. 0, or -1 on failure (reported). The proxy is
// bound on first use and kept by the caller for the rest of its run.
int PrepareRFIDData(TLabelCore& label, std::unique_ptr<TIRFIDDialogProxy>& proxy);

// Before the labels of a page: when the label uses its tag (its flag with the run allowing RFID
// data, objects reading the tag, or read-and-store data), completes the tag's settings with the
// tag type's defaults and sends them. False when the driver refused the record.
bool SendPageRFIDSettings(TLabelCore& label, PrinterEscapeChannel* dc, bool canSendRFIDData);

// 0 when the tag's data fit, else 1053 with the reasons as pending details.
int CheckRFIDData(TLabelCore& label, bool exporting);

// Sends the data records of every field; false when the driver refused one (the run then ends
// as on any other driver failure, or a tag would stay blank).
bool SendRFIDData(TLabelCore& label, PrinterEscapeChannel* dc, bool exporting);
bool SendRFIDBlockLayout(TLabelCore& label, PrinterEscapeChannel* dc, const TRFIDTagData& field);

// The text an item sends: a variable's ID while exporting or for a printer clock, else the
// variable's printed text or the fixed text; hexadecimal text of odd length gets a "0" before
// its last digit.
std::string RFIDItemText(const TRFIDBlockData& item, bool exporting, bool* sentAsId = nullptr);
