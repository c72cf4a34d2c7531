// The rich-text editor's dialog on the display.
#include "platform/servers/RichTextEditorServer.h"

namespace kadro::platform {

std::optional<std::u16string> EditRichTextOnDisplay(const std::u16string& rtf) {
  (void)rtf;
  return std::nullopt;
}

}  // namespace kadro::platform
