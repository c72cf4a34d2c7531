/*
 * Asks for the file a print job is written to, and keeps asking until the user settles on a path
 * or cancels. Each round packs the folder, name, filter and default extension into a fresh dialog
 * block, then completes the answer with extension and folder. A declined replacement puts that
 * path back into folder_ and name_, so the next round starts there; path_ is set only on the way
 * to IDOK.
 */
#include "designwin/TPrintFileDialog.h"

#include "platform/core/FileAccess.h"
#include "platform/core/TextConv.h"
#include "platform/filelib/FileDialogs.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TWindow.h"
#include "services/DocFileAccess.h"

namespace fl = kadro::platform::filelib;

TPrintFileDialog::TPrintFileDialog(TWindow* parent, std::string folder, std::string initialName, std::string defaultExt)
    : parent_(parent), folder_(std::move(folder)), name_(std::move(initialName)), defaultExt_(std::move(defaultExt)) {}

int TPrintFileDialog::Execute() {
  for (;;) {
    std::vector<uint8_t> block = fl::NewDialogBlock();
    fl::PutBlockValue(block, fl::OwnerOffset, static_cast<uint32_t>(parent_ != nullptr ? parent_->GetHandle() : 0));
    fl::PutBlockText(block, fl::FilterOffset, kadro::platform::Utf8ToUtf16(GetFilter()));
    fl::PutBlockText(block, fl::InitialFolderOffset, kadro::platform::Utf8ToUtf16(folder_));
    fl::PutBlockText(block, fl::InitialNameOffset, kadro::platform::Utf8ToUtf16(name_));
    fl::PutBlockText(block, fl::DefaultExtOffset, kadro::platform::Utf8ToUtf16(defaultExt_));
    fl::PutBlockValue(block, fl::FlagsOffset, fl::DialogHideReadOnly);
    if (DocFileSaveDialog(block, "Print to file") != 0) return IDCANCEL;
    const std::vector<std::u16string> chosen = fl::GetChosenList(block);
    if (chosen.empty() || chosen.front().empty()) return IDCANCEL;
    std::string path = kadro::platform::Utf16ToUtf8(chosen.front());
    // The dot is searched from the last slash on, so dots in folder names do not count: with
    // "prn", /tmp/a.b/job becomes /tmp/a.b/job.prn, while /tmp/job.v2 stays as it is.
    const size_t slash = path.find_last_of('/');
    // A name without an extension gets the one of what the printer writes.
    if (path.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) path += "." + defaultExt_;
    // A relative answer is placed in the folder the dialog was given; without a folder it stays
    // relative.
    if (path.front() != '/' && !folder_.empty()) path = folder_ + "/" + path;
    if (kadro::platform::PathExists(path) &&
        kadro::platform::MessageBox(0, path + " already exists.\nDo you want to replace it?", "Print to file",
                                    MB_YESNO | MB_ICONWARNING) != IDYES) {
      // Asked again, where the user was.
      const size_t cut = path.find_last_of('/');
      if (cut != std::string::npos) folder_ = path.substr(0, cut), name_ = path.substr(cut + 1);
      continue;
    }
    path_ = std::move(path);
    return IDOK;
  }
}
