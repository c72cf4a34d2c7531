// The escape path of a printer device context: what a program hands to the printer's driver
// beside the drawing. A printer DC owns one channel; the label-printer driver answers its
// private records through it, and any other printer refuses them.
#pragma once

#include "platform/gdi/PrinterEscapes.h"  // the escape numbers, shared with the printer DCs

#include <cstdint>
#include <span>

class PrinterEscapeChannel {
 public:
  virtual ~PrinterEscapeChannel() = default;

  // Escape with input only. A driver of the older kind answers PASSTHROUGH records in the
  // input bytes themselves, which is why they are writable. Below 0: failed; 0: not supported.
  virtual int Escape(int escape, std::span<uint8_t> input) = 0;
  // ExtEscape: the driver reads `input` and answers into `output`.
  virtual int ExtEscape(int escape, std::span<const uint8_t> input, std::span<uint8_t> output) = 0;
};
