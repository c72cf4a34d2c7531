// Client of the outside utilities server ("KUtilities5.Utilities"), bound for one call.
#pragma once

#include "platform/core/TextConv.h"
#include "platform/ole/TAutoProxy.h"

#include <string>

class TIUtilitiesProxy : public TAutoProxy {
 public:
  static constexpr const char* ProgId = "KUtilities5.Utilities";
  // 1: shortcut file, target, arguments, working folder, show command, description, icon index.
  void CreateShortcut(const std::string& link, const std::string& target, const std::string& arguments,
                      const std::string& folder, long show, const std::string& description, long icon) {
    using kadro::platform::Utf8ToUtf16;
    Call(1, {Utf8ToUtf16(link), Utf8ToUtf16(target), Utf8ToUtf16(arguments), Utf8ToUtf16(folder), int32_t(show),
             Utf8ToUtf16(description), int32_t(icon)});
  }
};
