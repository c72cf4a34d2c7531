/*
 * Stores two quick-print choices in the preferences and limits a slot's length.
 */
#include "services/QuickPrintReply.h"

#include "services/TDeskTop.h"
#include "platform/core/TextConv.h"

void RememberQuickPrintChoices(bool printToFile, bool closeAfterPrint) {
  // Other bits survive: 6 with only printToFile becomes 5.
  int bits = DeskTop.QuickPrintBits & ~3;
  if (printToFile) bits |= 1;
  if (closeAfterPrint) bits |= 2;
  DeskTop.QuickPrintBits = bits;
}

std::string QuickPrintSlot(const std::string& text) { return std::string(kadro::platform::CutUtf8(text, 259)); }
