// Client of the outside form-converter server ("FormBridge.Application").
#pragma once

#include "platform/ole/TAutoProxy.h"

class TIApplicationProxy : public TAutoProxy {
 public:
  // Member 1: product code, language id, help file.
  void Initialize(int32_t product, int32_t languageId, const std::u16string& helpFile) {
    Call(1, {product, languageId, helpFile});
  }
  // Property 3: the converter's information text, read once after member 1.
  std::u16string GetInfoText() { return Get(3).AsText(); }
};

// The bound form converter, or null when binding failed.
extern TIApplicationProxy* FormConverter;
