// Our label-printer driver. A printer DC on a printer of this kind carries one LabelDriver as
// its escape channel: it answers every private driver record (information blocks, element and
// format tables, fonts, graphics, storage locations, colours, RFID tag types, queries) from the
// printer's model file, and records every record it receives, so that what a print sent can be
// read back. Writing the job to the printer's port and rendering it come on top of the records.
//
// Record framing (input of PASSTHROUGH): u16 length (bytes after this word, payload + 4), i16
// function code, i16 reply word, payload. The driver answers in place: the reply word and the
// payload as it left them. A driver whose interface version is above 500 is reached through
// ExtEscape and is then sent a release notice: the answered record again with the function
// code negated.
#pragma once

#include "platform/print/DevMode.h"
#include "platform/print/PrinterEscapeChannel.h"
#include "platform/print/labeldriver/LabelPrinterModel.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kadro::platform {

struct DriverRecord {
  int16_t Code = 0;
  std::vector<uint8_t> Payload;  // as received
  int16_t Reply = 0;             // the reply word the driver answered
  bool ByExtEscape = false;
  bool Released = false;         // a release notice followed
};

class LabelDriver : public PrinterEscapeChannel {
 public:
  // The DEVMODE is the one the DC was made with: settings kept in it answer the queries.
  LabelDriver(LabelPrinterModel model, DEVMODE devMode);

  int Escape(int escape, std::span<uint8_t> input) override;
  int ExtEscape(int escape, std::span<const uint8_t> input, std::span<uint8_t> output) override;

  const std::vector<DriverRecord>& Records() const { return records_; }
  // The records of one function code, in the order received.
  std::vector<const DriverRecord*> RecordsOf(int16_t code) const;
  void ClearRecords() { records_.clear(); }
  int ReleaseNotices() const { return releaseNotices_; }
  const LabelPrinterModel& Model() const { return model_; }
  const DEVMODE& DevMode() const { return devMode_; }

  // The DEVMODE a new printer of this model starts with: its public part from the default
  // label, the settings of the model's queries at their positions, the language block and the
  // tail with the driver's interface version and signature.
  static DEVMODE DefaultDevMode(const LabelPrinterModel& model, const std::string& printerName);

  // The raw rows of a bitmap record (function 6116) of format 0 or 1 (unpacked), when the
  // record's sizes agree with its data.
  static std::optional<std::vector<uint8_t>> BitmapRows(const DriverRecord& record);

 private:
  int Passthrough(std::span<const uint8_t> input, std::span<uint8_t> output, bool byExtEscape);
  int16_t Answer(int16_t code, std::span<uint8_t> payload);
  std::vector<uint8_t> BlockAnswer(int code) const;
  int CountFor(int code, size_t actual) const;
  int16_t AnswerQuery(std::span<uint8_t> p) const;
  int16_t AnswerFont(std::span<uint8_t> p) const;
  int DriverVersion() const { return model_.DataVersion > 500 ? model_.DataVersion - 500 : model_.DataVersion; }

  LabelPrinterModel model_;
  DEVMODE devMode_;
  std::vector<DriverRecord> records_;
  std::set<int> failedOnce_;
  int releaseNotices_ = 0;
  bool dialogueDone_ = false;
};

}  // namespace kadro::platform
