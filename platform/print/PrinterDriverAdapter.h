// The drawing layer's printer DCs reach the printers this system declares through here: the
// installed factory makes, for a declared printer, a driver whose escapes go to the printer's
// escape channel (our label driver for a label printer) and whose page, resolution and device
// fonts are the printer's.
#pragma once

#include "platform/gdi/TPrintDC.h"
#include "platform/print/PrinterEscapeChannel.h"
#include "platform/print/Printers.h"

#include <memory>
#include <string>
#include <vector>

namespace kadro::platform {

class LabelDriver;

class ChannelPrintDriver : public TPrintDriver {
 public:
  ChannelPrintDriver(const PrinterInfo& printer, const DEVMODE& devMode, std::unique_ptr<PrinterEscapeChannel> channel);

  TDeviceCaps Caps() const override { return caps_; }
  // PASSTHROUGH without room for a reply is the old Escape form: a label driver answers such a
  // record in place, so the answer is written back into the caller's record.
  int ExtEscape(int escape, const uint8_t* in, int inSize, uint8_t* out, int outSize) override;
  std::vector<TDeviceFont> DeviceFonts() const override { return fonts_; }
  // A plain printer's pages are drawn as PDF (a scheduler's queue receives them when the
  // document ends; a declared plain printer writes them to its port); a label printer's pages
  // reach it as records through the escapes.
  cairo_surface_t* Surface() override { return pages_ ? pages_->Surface() : nullptr; }
  int StartDoc(const std::string& docName, const std::string& output, bool append) override;
  int StartPage() override;
  int EndPage(const TBitmap* page) override;
  int EndDoc() override;
  int AbortDoc() override;
  // The paper of new settings for the pages still to come: a label printer's next label, a plain
  // printer's next page.
  bool Reset(const std::vector<uint8_t>& devMode) override;
  // The scheduler's job of the last document sent to a queue; 0 when none.
  int LastJobId() const { return lastJob_; }

  PrinterEscapeChannel* Channel() const { return channel_.get(); }

 private:
  std::unique_ptr<PrinterEscapeChannel> channel_;
  LabelDriver* label_ = nullptr;  // the channel, when it is our label driver
  TDeviceCaps caps_;
  std::vector<TDeviceFont> fonts_;
  PrinterInfo printer_;
  std::unique_ptr<TPrintDriver> pages_;
  std::string pdf_;        // a queue's document while it is drawn
  std::string title_;
  bool toFile_ = false;    // the document goes into a file given at its start, not to the queue
  int lastJob_ = 0;
};

// The driver of a printer made with these settings; null when a label printer's model cannot be
// read (the reason in *error).
std::unique_ptr<ChannelPrintDriver> CreatePrintDriver(const PrinterInfo& printer, const DEVMODE& devMode,
                                                      std::string* error = nullptr);
// The driver of a declared printer, made with these settings (the printer's own when devMode is
// empty or not valid); null for a printer nobody declared or whose label model cannot be read.
std::unique_ptr<TPrintDriver> CreatePrintDriver(const std::string& device, const std::vector<uint8_t>& devMode,
                                                std::string* error = nullptr);
// Installs CreatePrintDriver as the printer DCs' driver factory. Calling it again does no harm.
void InstallPrintDriverFactory();

}  // namespace kadro::platform
