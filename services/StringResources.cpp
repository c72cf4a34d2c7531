/*
 * Finds numbered texts in a language module, falling back to a made-up message, and supplies fixed
 * font defaults for text objects.
 */
#include "services/StringResources.h"

#include <cstdio>

const TResourceModule* ResModule = nullptr;

int LoadResString(const TResourceModule* module, unsigned id, std::string& out) {
  if (!module) module = ResModule;
  if (module) {
    auto text = module->LoadString(id);
    // An empty text counts as absent, so a return of 0 means that out holds the fallback message.
    if (text && !text->empty()) {
      out = *text;
      return static_cast<int>(out.size());
    }
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "Unknown string %d.", static_cast<int>(id));
  out = buf;
  return 0;
}

std::string LoadResString(unsigned id) {
  std::string out;
  LoadResString(nullptr, id, out);
  return out;
}

std::string GetDefaultPrinterFontNameForLanguage(int printerLanguage) {
  switch (printerLanguage) {
    case 203:
      return "Orvek 4";
    case 231:
      return "Orvek Hlv (4-0)";
    default:
      return "ORVEK 0";
  }
}

int GetDefaultFontSize() { return 100; }
