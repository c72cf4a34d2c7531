/*
 * Fills DeskTop's language list from the LANGUAGE section, settles which entry is current, and
 * converts the allowed-languages text between plain and scrambled hexadecimal form.
 * ReadLanguageList has to run before ChooseCurrentLanguage, which searches the list and relies on
 * the CurrentModule and CurrentIndex left behind by it. CurrentIndex counts from 1, while the
 * vectors count from 0. The two scrambling functions share only the seed.
 */
#include "app/LanguageSelection.h"

#include "app/StartFlags.h"
#include "services/TDeskTop.h"
#include "services/TRegProfile.h"
#include "platform/core/TextConv.h"

#include <cstdio>

namespace {

// The scrambling of "OEMLanguages": each plain character c (32..255) is stored as the byte
// (c - 32 + previous) mod 224 + 32, where previous is the plain character before it, or the
// seed for the first one. Unscrambling runs the sum backwards.
constexpr int kOemSeed = 'K';

// One-based position, so that 0 can mean "not found" and callers can test the result directly.
int PositionOf(const std::string& module) {
  for (int i = 0; i < DeskTop.LanguageCount; ++i)
    if (kadro::platform::EqualsNoCase(DeskTop.LanguageModules[i], module)) return i + 1;
  return 0;
}

}  // namespace

void ReadLanguageList() {
  TRegProfile language("LANGUAGE", true, true);
  int count = static_cast<int>(language.GetInt("Number of languages", 1));
  if (count > TDeskTop::MaxLanguages) count = TDeskTop::MaxLanguages;
  // A negative count would turn into a huge vector size in the assigns below.
  if (count < 0) count = 0;
  DeskTop.LanguageCount = count;
  DeskTop.LanguageNames.assign(count, {});
  DeskTop.LanguageModules.assign(count, {});
  DeskTop.LanguageIds.assign(count, 0);
  for (int i = 1; i <= count; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "Language%d", i);
    DeskTop.LanguageNames[i - 1] = language.GetString(key, "ENGLISH").substr(0, 255);
    std::snprintf(key, sizeof key, "Module%d", i);
    DeskTop.LanguageModules[i - 1] = language.GetString(key, "RESENG.DLL");
    std::snprintf(key, sizeof key, "ID%d", i);
    DeskTop.LanguageIds[i - 1] = static_cast<int>(language.GetInt(key, i));
  }
  DeskTop.CurrentModule = count > 0 ? language.GetString("Current Module", "RESENG.DLL") : std::string();
  DeskTop.CurrentIndex = 1;
}

void ChooseCurrentLanguage() {
  if (!CommandLineLanguage.empty()) {
    DeskTop.CurrentIndex = -1;
    for (int i = 0; i < DeskTop.LanguageCount; ++i) {
      // Only the module name is upper-cased, so letters in CommandLineLanguage must already be
      // capitals to match; the first hit wins.
      const std::string module = kadro::platform::ToUpperAscii(DeskTop.LanguageModules[i].substr(0, 259));
      if (module.find(CommandLineLanguage) != std::string::npos) {
        DeskTop.CurrentIndex = i + 1;
        DeskTop.CurrentModule = DeskTop.LanguageModules[i];
        break;
      }
    }
    if (DeskTop.CurrentIndex == -1) {
      DeskTop.CurrentIndex = 1;
      if (const int pos = PositionOf(DeskTop.CurrentModule)) DeskTop.CurrentIndex = pos;
    }
  } else if (const int pos = PositionOf(DeskTop.CurrentModule)) {
    DeskTop.CurrentIndex = pos;
  }
  // Brings the module in line with the index, so a stored module missing from the list gives way
  // to entry 1. With an empty list the test fails and CurrentModule stays as read.
  if (DeskTop.CurrentIndex >= 1 && DeskTop.CurrentIndex <= DeskTop.LanguageCount)
    DeskTop.CurrentModule = DeskTop.LanguageModules[DeskTop.CurrentIndex - 1];
}

std::string UnscrambleOemLanguages(const std::string& hexText) {
  std::string plain;
  int previous = kOemSeed;
  for (size_t i = 0; i + 1 < hexText.size() && plain.size() < 255; i += 2) {
    unsigned byte = 0;
    if (std::sscanf(hexText.substr(i, 2).c_str(), "%2x", &byte) != 1 || byte == 0) break;
    if (byte < 32) byte = 32;
    // Adding 224 keeps the unsigned difference from wrapping below zero. First byte 6C (108) after
    // the seed 75: (76 + 224 - 43) mod 224 + 32 = 65, an 'A'.
    const int c = static_cast<int>((byte - 32 + 224 - static_cast<unsigned>(previous - 32) % 224) % 224) + 32;
    plain += static_cast<char>(c);
    previous = c;
  }
  return plain;
}

std::string ScrambleOemLanguages(const std::string& plain) {
  std::string hex;
  int previous = kOemSeed;
  for (unsigned char ch : plain) {
    const int c = ch < 32 ? 32 : ch;
    // The text "AB" gives 33 + 43 + 32 = 108, then 34 + 33 + 32 = 99, hence "6C63".
    const int byte = (c - 32 + previous - 32) % 224 + 32;
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", byte);
    hex += buf;
    previous = c;
  }
  return hex;
}
