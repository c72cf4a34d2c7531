// Client of the outside rich-text editor ("kRichEdit5.RichTextEditor"), bound for one edit.
#pragma once

#include "platform/core/TextConv.h"
#include "platform/ole/TAutoProxy.h"

#include <string>

class TIRichEditorProxy : public TAutoProxy {
 public:
  static constexpr const char* ProgId = "kRichEdit5.RichTextEditor";
  // 1: product code, language id (both 16-bit), help file; right after binding.
  void Initialize(int16_t product, int16_t languageId, const std::string& helpFile) {
    Call(1, {product, languageId, kadro::platform::Utf8ToUtf16(helpFile)});
  }
  // 2: edits `text` in place over the parent window; true when the user accepted.
  bool EditText(long parentWindow, std::string& text) {
    std::u16string edited = kadro::platform::Utf8ToUtf16(text);
    const bool accepted = Call(2, {int32_t(parentWindow), std::u16string(), &edited}).AsLong() != 0;
    text = kadro::platform::Utf16ToUtf8(edited);
    return accepted;
  }
};
