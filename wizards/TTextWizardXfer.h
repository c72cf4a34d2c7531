// The transfer record of the text wizard: the shared source pages' fields and those of the
// text wizard's own controls (font, inverse print, currency input).
#pragma once

#include <cstdint>
#include <string>

#include "wizards/TSourcePagesXfer.h"

struct TTextWizardXfer : TSourcePagesXfer {
  std::string FontText;                      // 111
  uint16_t Inverse = 0;                      // 205
  uint16_t Currency = 0;                     // 337
  TComboBoxData SourceCurrency, TargetCurrency, Rounding;  // 338, 339, 340
};
