// "kRichEdit5.RichTextEditor": the outside rich-text editor. Member 1 initialises it (product,
// language, help file); member 2 edits a text in place (parent window, title, RTF by reference)
// and answers 1 when the user accepted. Without a display it hands the text back as it was given,
// or the answer a test installed; with a display it shows a small editor for the RTF subset the
// label objects read.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ole/TAutoDispatch.h"

namespace kadro::platform {

class RichTextEditorServer : public TAutoDispatch {
 public:
  TAutoVal Invoke(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal>& args, bool& ok) override;

  // The answer of the next edits without display: the function gets the RTF and may change it,
  // and answers whether the user accepted. None installed: the text comes back unchanged, accepted.
  using Answer = std::function<bool(std::u16string& rtf)>;
  static void SetAnswer(Answer answer);

  // What the last client told the editor: the language and help file it was set up with, and the
  // window the last edit was opened over.
  struct Session {
    int32_t Language = 0;
    std::u16string HelpFile;
    int32_t Owner = 0;
  };
  static const Session& LastSession();

 private:
  int32_t language_ = 0;
  std::u16string helpFile_;
};

// Edits RTF in the editor dialog on the display; nullopt when there is none (or it was closed).
std::optional<std::u16string> EditRichTextOnDisplay(const std::u16string& rtf);
// The RTF as the editor's text buffer holds and gives it back, without showing anything: what an
// edit that changes nothing hands back.
std::u16string RichTextThroughEditorBuffer(const std::u16string& rtf);

}  // namespace kadro::platform
