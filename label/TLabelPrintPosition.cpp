// One label position of a print run sent to our label-printer driver as announced objects.
#include <algorithm>

#include "label/TLabel.h"
#include "objects/TObject.h"
#include "platform/print/RecordBytes.h"
#include "printer/DriverCommand.h"
#include "printer/TKadroPrintDC.h"

// Walks ZOrder, announcing each printable object to the driver and then having it print itself at
// its device rectangle. Returns 0, or -1 at the first failure, leaving later objects unprinted. A
// dc that is no TKadroPrintDC, or has no channel, gives -1 before any label state changes.
int TLabel::RenderPrintRaster(TDC& dc, const std::vector<uint8_t>& kinds, int count, int position) {
  auto* printDc = dynamic_cast<TKadroPrintDC*>(&dc);
  PrinterEscapeChannel* channel = printDc != nullptr ? printDc->Channel() : nullptr;
  if (channel == nullptr) return -1;
  // Every kind the driver listed, for objects with and without a variable.
  std::vector<TPrintPass> passes;
  // Entries are three bytes long, and a cut-off last one is dropped: count 3 with 7 bytes yields
  // two passes, since 3 * 2 + 2 is not below 7.
  for (int i = 0; i < count && 3 * static_cast<size_t>(i) + 2 < kinds.size(); ++i)
    passes.push_back(TPrintPass{kadro::platform::GetI16(kinds, 3 * static_cast<size_t>(i)),
                                static_cast<uint8_t>(PassWithVariable | PassWithoutVariable)});
  const bool knows314 = std::any_of(passes.begin(), passes.end(), [](const TPrintPass& p) { return p.Kind == 314 || p.Kind == 315; });
  Visor.SetKnowsKinds314And315(knows314);
  const bool rendering = RenderingForPrint;
  RenderingForPrint = true;
  int number = 0;
  int result = 0;
  for (TObject* o : ZOrder) {
    // Counted before the printable test, so a skipped object still uses up its number: the third
    // object at position 2 is 203 either way.
    ++number;
    if (!o->IsPrintable(passes.data(), static_cast<int>(passes.size()))) continue;
    const RECT r = o->DeviceRect();
    // Zero-filled, so fields not set below go out as 0.
    std::vector<uint8_t> a(110, 0);
    using namespace kadro::platform;
    PutU16(a, 0, 110);
    // Object numbers are unique on the page: the position's block of numbers.
    PutU16(a, 4, static_cast<uint16_t>(position * 100 + number));
    PutU16(a, 6, static_cast<uint16_t>(position * 100 + number));
    PutI16(a, 8, static_cast<int16_t>(r.left));
    PutI16(a, 10, static_cast<int16_t>(r.top));
    PutI16(a, 12, static_cast<int16_t>(r.right));
    PutI16(a, 14, static_cast<int16_t>(r.bottom));
    PutU16(a, 16, static_cast<uint16_t>(o->GetPrintKind()));
    PutU32(a, 20, o->Color);
    int16_t reply = 0;
    if (Visor.SendEscape(channel, DF_ObjectAnnouncement, a, &reply) < 0) {
      result = -1;
      // Leaves the loop instead of returning, so that RenderingForPrint is still restored.
      break;
    }
    if (o->Print(dc, r, 0) < 0) {
      result = -1;
      break;
    }
  }
  RenderingForPrint = rendering;
  return result;
}
