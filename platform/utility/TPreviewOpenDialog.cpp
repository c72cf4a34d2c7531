/*
 * Runs the file library's open dialog through a byte block: Execute writes owner, filter, folder
 * and flags into it, and reads the chosen name back out. While the dialog is up, the callback
 * feeds its pane from Preview and PreviewTexts.
 */
#include "platform/utility/TPreviewOpenDialog.h"

#include "platform/core/TextConv.h"
#include "platform/filelib/FileDialogs.h"
#include "platform/framework/Messages.h"

namespace fl = kadro::platform::filelib;

TPreviewOpenDialog::TPreviewOpenDialog(TWindow* parent, const std::string& filter, const std::string& folder,
                                       unsigned templateId, const std::string& title, TModule* module, unsigned flags)
    : TWindow(parent, title, module), filter_(filter), folder_(folder), templateId_(templateId), flags_(flags) {}

int TPreviewOpenDialog::Execute() {
  std::vector<uint8_t> block = fl::NewDialogBlock();
  fl::PutBlockValue(block, fl::OwnerOffset, static_cast<uint32_t>(GetParent() ? GetParent()->GetHandle() : 0));
  fl::PutBlockText(block, fl::FilterOffset, kadro::platform::Utf8ToUtf16(filter_));
  fl::PutBlockText(block, fl::InitialFolderOffset, kadro::platform::Utf8ToUtf16(folder_));
  fl::PutBlockValue(block, fl::FlagsOffset, flags_ | fl::DialogHideReadOnly);
  // SelectionChanged has to come first: it calls LoadPreview, and the pane is copied from what
  // that leaves in the public members.
  const auto preview = [this](const std::string& name) {
    SelectionChanged(name);
    fl::TFileChooser::Preview pane;
    pane.picture = Preview;
    // Empty texts are skipped together with their line break, so an author and a title without a
    // description give two adjoining lines.
    for (const std::string& line : PreviewTexts)
      if (!line.empty()) pane.text += (pane.text.empty() ? "" : "\n") + line;
    return pane;
  };
  // A non-zero result or an empty list counts as cancelled and leaves fileName_ as it was.
  if (fl::KadroFileOpenDialog(block, preview) != 0) return IDCANCEL;
  const std::vector<std::u16string> chosen = fl::GetChosenList(block);
  if (chosen.empty()) return IDCANCEL;
  fileName_ = kadro::platform::Utf16ToUtf8(chosen.front());
  return IDOK;
}
