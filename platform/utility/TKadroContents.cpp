/*
 * Reads the text in either form, converting a copy and leaving the stored form unchanged. Each
 * std::get follows an IsWide check, because asking for the form not held throws.
 */
#include "platform/utility/TKadroContents.h"

#include "platform/core/TextConv.h"

bool TKadroContents::IsEmpty() const {
  return IsWide() ? std::get<std::u16string>(text_).empty() : std::get<std::string>(text_).empty();
}

std::string TKadroContents::Narrow() const {
  if (IsWide()) return kadro::platform::Utf16ToUtf8(std::get<std::u16string>(text_));
  return std::get<std::string>(text_);
}

std::u16string TKadroContents::Wide() const {
  if (IsWide()) return std::get<std::u16string>(text_);
  return kadro::platform::Utf8ToUtf16(std::get<std::string>(text_));
}
