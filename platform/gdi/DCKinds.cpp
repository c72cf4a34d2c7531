// The kinds of raster device contexts: memory, screen, window or view, and the recording one.
#include "platform/gdi/TDC.h"

TMemoryDC::TMemoryDC() : TDC(TDeviceCaps::Screen()) { Init(); }

TMemoryDC::TMemoryDC(const TDC& compatible) : TDC(compatible.Caps()) { Init(); }

void TMemoryDC::Init() {
  // A new memory device context holds a 1 x 1 monochrome bitmap until one is selected; it keeps
  // the resolution of the device it is compatible with, so text measures as it would there.
  stock_ = std::make_unique<TBitmap>(1, 1, 1, 1);
  bitmap_ = stock_.get();
  TDeviceCaps caps = Caps();
  caps.width = 1, caps.height = 1;
  SetCaps(caps);
}

TMemoryDC::~TMemoryDC() { DropCairo(); }

void TMemoryDC::SelectObject(TBitmap& bitmap) {
  previous_.push_back(bitmap_);
  bitmap_ = &bitmap;
  TDeviceCaps caps = Caps();
  caps.width = bitmap.Width(), caps.height = bitmap.Height();
  caps.bitsPixel = bitmap.IsMonochrome() ? 1 : 32;
  caps.planes = 1;
  caps.numColors = bitmap.IsMonochrome() ? 2 : -1;
  caps.physicalWidth = caps.physicalHeight = 0;
  SetCaps(caps);
  DropCairo();
}

void TMemoryDC::RestoreBitmap() {
  if (previous_.empty()) return;
  bitmap_ = previous_.front();
  previous_.clear();
  TDeviceCaps caps = Caps();
  caps.width = bitmap_->Width(), caps.height = bitmap_->Height();
  caps.bitsPixel = bitmap_->IsMonochrome() ? 1 : 32;
  caps.numColors = bitmap_->IsMonochrome() ? 2 : -1;
  SetCaps(caps);
  DropCairo();
}

TScreenDC::TScreenDC() : TDC(TDeviceCaps::Screen()) {}
TScreenDC::~TScreenDC() { DropCairo(); }

TBitmap* TScreenDC::Raster() const {
  if (!surface_) {
    surface_ = std::make_unique<TBitmap>(Caps().width, Caps().height, 1, 32);
    surface_->Fill(RGB(255, 255, 255));
  }
  return surface_.get();
}

namespace {
TDeviceCaps WindowCaps(const TBitmap& b, int dpi) {
  TDeviceCaps c = TDeviceCaps::Screen();
  c.width = b.Width(), c.height = b.Height(), c.dpiX = c.dpiY = dpi;
  c.bitsPixel = b.IsMonochrome() ? 1 : 32;
  c.numColors = b.IsMonochrome() ? 2 : -1;
  return c;
}
}  // namespace

TWindowDC::TWindowDC(TBitmap& backing, int dpi) : TDC(WindowCaps(backing, dpi)), backing_(&backing) {}
TWindowDC::~TWindowDC() { DropCairo(); }

TRecordingDC::TRecordingDC(const TDeviceCaps& caps) : TDC(caps) {
  surface_ = std::make_unique<TBitmap>(std::max(caps.width, 1), std::max(caps.height, 1), 1, caps.Monochrome() ? 1 : 32);
  surface_->Fill(RGB(255, 255, 255));
  SetRecorder(&calls_);
}

TRecordingDC::~TRecordingDC() { DropCairo(); }

std::vector<TDCCall> TRecordingDC::CallsNamed(const std::string& name) const {
  std::vector<TDCCall> out;
  for (const auto& c : calls_)
    if (c.name == name) out.push_back(c);
  return out;
}
